/*
 * Derives a per-application device identifier from the machine id, and also offers an MD5 helper.
 * The one-argument forApplication tries the systemd machine-id file, then the D-Bus one, and
 * returns the first that yields a digest. The two-argument form reads one file, trims it and HMACs
 * it.
 */
#include "platform/device/DeviceIdentifier.h"

#include "platform/fs/File.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <string>

namespace platform {

std::optional<std::vector<uint8_t>>
DeviceIdentifier::forApplication(std::string_view applicationData) {
    // A file that is missing, blank or fails to digest only moves the search on to the next
    // candidate. Nothing is returned only when both candidates fail.
    for (const char* candidate : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        if (auto id = forApplication(applicationData, candidate)) {
            return id;
        }
    }
    return std::nullopt;
}

std::optional<std::vector<uint8_t>>
DeviceIdentifier::forApplication(std::string_view applicationData,
                                 const std::filesystem::path& machineIdFile) {
    auto content = File::readAll(machineIdFile, 256);
    if (!content) {
        return std::nullopt;
    }
    std::string machineId = *content;
    // Trailing newlines and spaces are trimmed so the file's line ending does not change the
    // identifier. A file holding nothing but such whitespace counts as unreadable.
    while (!machineId.empty() && (machineId.back() == '\n' || machineId.back() == ' ')) {
        machineId.pop_back();
    }
    if (machineId.empty()) {
        return std::nullopt;
    }
    std::vector<uint8_t> out(EVP_MAX_MD_SIZE);
    unsigned int length = 0;
    // The application data is the HMAC key and the trimmed machine id is the message. Any digest
    // length other than kLength is treated as a failure.
    if (HMAC(EVP_sha1(), applicationData.data(), static_cast<int>(applicationData.size()),
             reinterpret_cast<const unsigned char*>(machineId.data()), machineId.size(), out.data(),
             &length) == nullptr ||
        length != kLength) {
        return std::nullopt;
    }
    out.resize(length);
    return out;
}

std::optional<std::vector<uint8_t>> DeviceIdentifier::md5(const std::vector<uint8_t>& data) {
    std::vector<uint8_t> digest(EVP_MAX_MD_SIZE);
    unsigned int length = 0;
    // The buffer is sized to EVP_MAX_MD_SIZE first and then cut to the length actually written,
    // which is 16 bytes for MD5.
    if (EVP_Digest(data.data(), data.size(), digest.data(), &length, EVP_md5(), nullptr) != 1) {
        return std::nullopt;
    }
    digest.resize(length);
    return digest;
}

} // namespace platform
