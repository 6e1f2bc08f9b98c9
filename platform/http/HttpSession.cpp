#include "platform/http/HttpSession.h"

#include "platform/fs/File.h"
#include "platform/http/HttpError.h"
#include "platform/http/HttpShare.h"
#include "platform/http/HttpUrl.h"

#include <curl/curl.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace platform {

namespace {

struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// Appends text to list; false when libcurl could not allocate.
bool append(Slist& list, const std::string& text) {
    curl_slist* grown = curl_slist_append(list.get(), text.c_str());
    if (grown == nullptr) {
        return false;
    }
    (void)list.release();
    list.reset(grown);
    return true;
}

struct Transfer {
    const HttpRequest* request = nullptr;
    HttpResponse* response = nullptr;
    bool tooLarge = false;
};

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    size_t length = size * count;
    switch (transfer->request->bodyHandling) {
    case HttpRequest::Body::Keep:
        if (transfer->response->body.size() + length > HttpRequest::kMaxBodyBytes) {
            transfer->tooLarge = true;
            return 0; // ends the transfer with a write error
        }
        transfer->response->body.append(data, length);
        break;
    case HttpRequest::Body::ToFile:
        if (transfer->request->file != nullptr) {
            // A file that cannot take the bytes loses them; the exchange goes on, as it
            // does when the file could not be created at all.
            (void)transfer->request->file->write(data, length);
        }
        break;
    case HttpRequest::Body::Discard:
        break;
    }
    return length;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* transfer = static_cast<Transfer*>(user);
    const std::atomic<bool>* abort = transfer->request->abort;
    return abort != nullptr && abort->load(std::memory_order_relaxed) ? 1 : 0;
}

Slist connectToList(bool& ok) {
    Slist list;
    const char* value = std::getenv("ORVELLA_CONNECT_TO");
    if (value == nullptr) {
        return list;
    }
    std::string_view rest(value);
    while (!rest.empty()) {
        size_t comma = rest.find(',');
        std::string_view entry = rest.substr(0, comma);
        while (!entry.empty() && entry.front() == ' ') {
            entry.remove_prefix(1);
        }
        while (!entry.empty() && entry.back() == ' ') {
            entry.remove_suffix(1);
        }
        if (!entry.empty() && !append(list, std::string(entry))) {
            ok = false;
        }
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    return list;
}

bool hasHeader(const std::vector<std::string>& lines, std::string_view name) {
    for (const std::string& line : lines) {
        if (line.size() > name.size() && line[name.size()] == ':' &&
            strncasecmp(line.c_str(), name.data(), name.size()) == 0) {
            return true;
        }
    }
    return false;
}

HttpResponse failure(uint32_t error, std::string detail) {
    HttpResponse response;
    response.error = error;
    response.detail = std::move(detail);
    return response;
}

} // namespace

HttpSession::HttpSession() : share_(HttpShare::instance()) {
    if (!share_->valid()) {
        return;
    }
    handle_ = curl_easy_init();
    if (handle_ != nullptr && !share_->attach(handle_, true)) {
        curl_easy_cleanup(handle_);
        handle_ = nullptr;
    }
}

HttpSession::~HttpSession() {
    if (handle_ != nullptr) {
        curl_easy_cleanup(handle_);
    }
}

HttpResponse HttpSession::perform(const HttpRequest& request) {
    if (handle_ == nullptr) {
        return failure(kErrorInternetInternalError, "no HTTP handle");
    }
    // Every option an exchange uses is set afresh below, so nothing of the previous
    // exchange carries over. (Resetting the handle instead would also drop its cookie
    // engine setting, and re-enabling that on every exchange leaks inside libcurl.)
    std::string path = request.path;
    if (path.empty() || path[0] != '/') {
        path.insert(0, "/");
    }
    std::string text = request.https ? "https://" : "http://";
    text += request.host + ":" + std::to_string(request.port) + HttpUrl::escapeForRequest(path);
    std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
    if (!url) {
        return failure(kErrorNotEnoughMemory, "cannot create a URL");
    }
    if (request.host.empty() || text.find('\0') != std::string::npos ||
        curl_url_set(url.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) {
        return failure(kErrorInternetInvalidUrl, "invalid URL " + text);
    }

    HttpResponse response;
    Transfer transfer{&request, &response, false};

    bool ok = true;
    Slist headers;
    for (const std::string& line : request.headerLines) {
        ok = ok && append(headers, line);
    }
    // No "Expect: 100-continue" round trip, and a POST carries no content type unless
    // the caller names one.
    ok = ok && append(headers, "Expect:");
    if (request.post && !hasHeader(request.headerLines, "Content-Type")) {
        ok = ok && append(headers, "Content-Type:");
    }
    Slist connectTo = connectToList(ok);
    std::shared_ptr<const std::string> caBundle = share_->caBundle(handle_);

    auto set = [&](CURLoption option, auto value) {
        ok = ok && curl_easy_setopt(handle_, option, value) == CURLE_OK;
    };
    set(CURLOPT_CURLU, url.get());
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    set(CURLOPT_FOLLOWLOCATION, 1L);
    set(CURLOPT_MAXREDIRS, kMaxRedirects);
    set(CURLOPT_USERAGENT, request.userAgent.c_str());
    set(CURLOPT_HTTPHEADER, headers.get());
    set(CURLOPT_CONNECTTIMEOUT_MS, kTimeoutMs);
    // A send or receive that makes no progress for 25 s ends the exchange.
    set(CURLOPT_LOW_SPEED_LIMIT, 1L);
    set(CURLOPT_LOW_SPEED_TIME, kTimeoutMs / 1000);
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    set(CURLOPT_WRITEFUNCTION, &onBody);
    set(CURLOPT_WRITEDATA, &transfer);
    set(CURLOPT_XFERINFOFUNCTION, &onProgress);
    set(CURLOPT_XFERINFODATA, &transfer);
    set(CURLOPT_NOPROGRESS, 0L);
    set(CURLOPT_CONNECT_TO, connectTo.get());
    if (caBundle) {
        curl_blob blob{const_cast<char*>(caBundle->data()), caBundle->size(), CURL_BLOB_COPY};
        set(CURLOPT_CAINFO_BLOB, &blob);
    } else {
        set(CURLOPT_CAINFO_BLOB, static_cast<curl_blob*>(nullptr));
    }
    if (request.post) {
        set(CURLOPT_POST, 1L);
        set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        set(CURLOPT_POSTFIELDS, request.body.data());
    } else {
        set(CURLOPT_POSTFIELDS, static_cast<const char*>(nullptr));
        set(CURLOPT_HTTPGET, 1L);
    }
    if (!ok) {
        return failure(kErrorInternetInternalError, "cannot configure the request");
    }

    CURLcode rc = curl_easy_perform(handle_);
    if (rc == CURLE_OK) {
        long status = 0;
        if (curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK) {
            status = 0;
        }
        response.received = true;
        response.status = static_cast<uint32_t>(status);
    } else {
        long verify = 0;
        if (curl_easy_getinfo(handle_, CURLINFO_SSL_VERIFYRESULT, &verify) != CURLE_OK) {
            verify = -1;
        }
        response.received = false;
        response.body.clear();
        response.error = HttpError::fromCurl(rc, verify, transfer.tooLarge);
        response.detail = curl_easy_strerror(rc);
    }
    // The lists and the URL handle die with this frame: detach them from the handle.
    (void)curl_easy_setopt(handle_, CURLOPT_HTTPHEADER, nullptr);
    (void)curl_easy_setopt(handle_, CURLOPT_CONNECT_TO, nullptr);
    (void)curl_easy_setopt(handle_, CURLOPT_CURLU, nullptr);
    (void)curl_easy_setopt(handle_, CURLOPT_POSTFIELDS, nullptr);
    (void)curl_easy_setopt(handle_, CURLOPT_WRITEDATA, nullptr);
    (void)curl_easy_setopt(handle_, CURLOPT_XFERINFODATA, nullptr);
    return response;
}

} // namespace platform
