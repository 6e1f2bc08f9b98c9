#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

typedef void CURLSH;
typedef void CURL;

namespace platform {

// What every exchange of the process shares: one cookie store (so cookies set by any
// answer go out with every later request to the same site), one DNS cache, one TLS
// session cache and one connection cache (so connections stay up between requests).
// Every easy handle holds a reference, so the share outlives the last handle using it
// whatever the order of destruction at exit.
class HttpShare {
public:
    static std::shared_ptr<HttpShare> instance();

    HttpShare();
    ~HttpShare();
    HttpShare(const HttpShare&) = delete;
    HttpShare& operator=(const HttpShare&) = delete;

    bool valid() const { return share_ != nullptr; }

    // Attaches handle to the share (and so to the shared cookie store); forTransfers
    // also turns on the cookie engine for the handle's transfers. False on failure.
    bool attach(CURL* handle, bool forTransfers) const;

    // The trusted certificates when ORVELLA_CA_FILE names an extra bundle: the system
    // bundle followed by that file. Null when no extra bundle is configured (or it cannot
    // be read), in which case the system's trust store applies unchanged.
    std::shared_ptr<const std::string> caBundle(CURL* handle);

    // The same bundle as a file, for libraries that take a path (the media player's HTTPS
    // source). Empty when no extra bundle is configured or the file cannot be written. It
    // lives in the device root's Temp folder, readable by its owner alone, and is written
    // again when the bundle changes.
    std::string caBundleFile();

private:
    static void lock(CURL* handle, int data, int access, void* user);
    static void unlock(CURL* handle, int data, void* user);

    CURLSH* share_ = nullptr;
    // One lock per kind of shared data; libcurl asks for them by kind.
    std::array<std::mutex, 16> locks_;

    std::mutex caMutex_;
    std::string caPath_;
    std::filesystem::file_time_type caTime_{};
    uintmax_t caSize_ = 0;
    std::shared_ptr<const std::string> caBundle_;
    std::shared_ptr<const std::string> caFileWritten_;
    std::string caFilePath_;
};

} // namespace platform
