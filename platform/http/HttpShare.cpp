#include "platform/http/HttpShare.h"

#include "platform/fs/DeviceRoot.h"

#include <curl/curl.h>
#include <openssl/crypto.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace platform {

namespace {

// A trust bundle is a few hundred kilobytes; anything far larger is not one.
constexpr uintmax_t kMaxBundleBytes = 8u << 20;

bool readSmallFile(const std::string& path, std::string& out) {
    std::error_code ec;
    uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size > kMaxBundleBytes) {
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream content;
    content << in.rdbuf();
    out = content.str();
    return true;
}

// Worker threads may still be inside a TLS exchange when the program ends, and OpenSSL's
// own clean-up at exit would pull its state from under them. The first initialisation
// decides whether that clean-up is registered, so it is made while the program's static
// objects are built, before any thread exists; the system reclaims the rest at exit.
const bool kTlsStateKeptAtExit = OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr) == 1;

} // namespace

std::shared_ptr<HttpShare> HttpShare::instance() {
    static std::shared_ptr<HttpShare> shared = std::make_shared<HttpShare>();
    return shared;
}

HttpShare::HttpShare() {
    (void)kTlsStateKeptAtExit;
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        return;
    }
    share_ = curl_share_init();
    if (share_ == nullptr) {
        return;
    }
    bool ok = curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, &HttpShare::lock) == CURLSHE_OK &&
              curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &HttpShare::unlock) == CURLSHE_OK &&
              curl_share_setopt(share_, CURLSHOPT_USERDATA, this) == CURLSHE_OK;
    for (curl_lock_data data : {CURL_LOCK_DATA_COOKIE, CURL_LOCK_DATA_DNS,
                                CURL_LOCK_DATA_SSL_SESSION, CURL_LOCK_DATA_CONNECT}) {
        ok = ok && curl_share_setopt(share_, CURLSHOPT_SHARE, data) == CURLSHE_OK;
    }
    if (!ok) {
        curl_share_cleanup(share_);
        share_ = nullptr;
    }
}

HttpShare::~HttpShare() {
    if (share_ != nullptr) {
        curl_share_cleanup(share_);
    }
    curl_global_cleanup();
}

void HttpShare::lock(CURL*, int data, int, void* user) {
    auto* self = static_cast<HttpShare*>(user);
    self->locks_[static_cast<size_t>(data) % self->locks_.size()].lock();
}

void HttpShare::unlock(CURL*, int data, void* user) {
    auto* self = static_cast<HttpShare*>(user);
    self->locks_[static_cast<size_t>(data) % self->locks_.size()].unlock();
}

bool HttpShare::attach(CURL* handle, bool forTransfers) const {
    if (share_ == nullptr) {
        return false;
    }
    // An empty cookie file name turns on sending and keeping cookies in transfers. The
    // name stays queued on the handle until a transfer reads it, so handles that only
    // look at the store do without.
    return (!forTransfers || curl_easy_setopt(handle, CURLOPT_COOKIEFILE, "") == CURLE_OK) &&
           curl_easy_setopt(handle, CURLOPT_SHARE, share_) == CURLE_OK;
}

std::shared_ptr<const std::string> HttpShare::caBundle(CURL* handle) {
    const char* extra = std::getenv("ORVELLA_CA_FILE");
    if (extra == nullptr || *extra == '\0') {
        return nullptr;
    }
    std::error_code ec;
    auto time = std::filesystem::last_write_time(extra, ec);
    uintmax_t size = ec ? 0 : std::filesystem::file_size(extra, ec);
    if (ec) {
        return nullptr;
    }
    std::lock_guard<std::mutex> guard(caMutex_);
    if (caBundle_ && caPath_ == extra && caTime_ == time && caSize_ == size) {
        return caBundle_;
    }
    std::string extraText;
    if (!readSmallFile(extra, extraText)) {
        return nullptr;
    }
    // The extra bundle adds to the system's trust; it never replaces it. libcurl uses an
    // in-memory bundle instead of its default file, so the default file goes in first.
    std::string bundle;
    char* systemPath = nullptr;
    if (curl_easy_getinfo(handle, CURLINFO_CAINFO, &systemPath) == CURLE_OK &&
        systemPath != nullptr && readSmallFile(systemPath, bundle)) {
        bundle.push_back('\n');
    }
    bundle += extraText;
    caPath_ = extra;
    caTime_ = time;
    caSize_ = size;
    caBundle_ = std::make_shared<const std::string>(std::move(bundle));
    return caBundle_;
}

std::string HttpShare::caBundleFile() {
    std::shared_ptr<const std::string> bundle;
    {
        // A handle only to learn where libcurl's default bundle is.
        std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> probe(curl_easy_init(),
                                                                  &curl_easy_cleanup);
        if (!probe) {
            return {};
        }
        bundle = caBundle(probe.get());
    }
    if (!bundle) {
        return {};
    }
    std::lock_guard<std::mutex> guard(caMutex_);
    if (bundle == caFileWritten_) {
        return caFilePath_;
    }
    if (!DeviceRoot::ensure()) {
        return {};
    }
    std::error_code ec;
    const std::filesystem::path folder = DeviceRoot::path() / "Temp";
    std::filesystem::create_directories(folder, ec);
    const std::filesystem::path path = folder / "trusted-certificates.pem";
    const std::filesystem::path partial = folder / "trusted-certificates.pem.part";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(bundle->data(), static_cast<std::streamsize>(bundle->size()));
        if (!out) {
            return {};
        }
    }
    std::filesystem::permissions(
        partial, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
        std::filesystem::perm_options::replace, ec);
    std::filesystem::rename(partial, path, ec);
    if (ec) {
        return {};
    }
    caFileWritten_ = bundle;
    caFilePath_ = path.string();
    return caFilePath_;
}

} // namespace platform
