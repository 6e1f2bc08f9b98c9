#include "platform/http/HttpSession.h"

#include "platform/fs/File.h"
#include "platform/http/HttpError.h"
#include "platform/http/HttpShare.h"
#include "platform/http/HttpUrl.h"

#include <curl/curl.h>

#include <cstdlib>
#include <cstring>
#include <optional>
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

bool isRedirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

struct Transfer {
    const HttpRequest* request = nullptr;
    HttpResponse* response = nullptr;
    bool tooLarge = false;
    // The response being received: its status and whether it names a Location.
    long status = 0;
    bool hasLocation = false;

    // A redirect that will be followed: its body belongs to nobody.
    bool redirecting() const { return isRedirect(status) && hasLocation; }
};

size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    size_t length = size * count;
    std::string_view line(data, length);
    constexpr std::string_view kLocation = "location:";
    if (line.rfind("HTTP/", 0) == 0) {
        // A new response starts (also after an interim 1xx one): "HTTP/1.1 302 Found".
        transfer->status = 0;
        transfer->hasLocation = false;
        size_t at = line.find(' ');
        while (at != std::string_view::npos && ++at < line.size() && line[at] >= '0' &&
               line[at] <= '9') {
            transfer->status = transfer->status * 10 + (line[at] - '0');
        }
    } else if (line.size() > kLocation.size() &&
               equalsNoCase(line.substr(0, kLocation.size()), kLocation)) {
        std::string_view value = line.substr(kLocation.size());
        transfer->hasLocation = value.find_first_not_of(" \t\r\n") != std::string_view::npos;
    }
    return length;
}

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    size_t length = size * count;
    if (transfer->redirecting()) {
        return length;
    }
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

// The header lines of one hop: the caller's lines (without the credential ones when the
// hop goes to another host), no "Expect: 100-continue" round trip and no "Accept"; a POST
// carries no content type unless the caller names one.
Slist hopHeaders(const HttpRequest& request, bool withCredentials, bool post, bool& ok) {
    Slist headers;
    for (const std::string& line : request.headerLines) {
        bool credential = false;
        for (const std::string& name : request.credentialHeaders) {
            credential = credential || hasHeader({line}, name);
        }
        if (withCredentials || !credential) {
            ok = ok && append(headers, line);
        }
    }
    ok = ok && append(headers, "Expect:");
    // libcurl would add "Accept: */*" on its own; the client never asked for one.
    if (!hasHeader(request.headerLines, "Accept")) {
        ok = ok && append(headers, "Accept:");
    }
    if (post && !hasHeader(request.headerLines, "Content-Type")) {
        ok = ok && append(headers, "Content-Type:");
    }
    return headers;
}

std::optional<std::string> urlPart(CURLU* url, CURLUPart part) {
    char* raw = nullptr;
    if (curl_url_get(url, part, &raw, 0) != CURLUE_OK || raw == nullptr) {
        return std::nullopt;
    }
    std::string text(raw);
    curl_free(raw);
    return text;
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
    Transfer transfer{&request, &response};

    bool ok = true;
    Slist headers;
    Slist connectTo = connectToList(ok);
    std::shared_ptr<const std::string> caBundle = share_->caBundle(handle_);

    // The lists and the URL handle die with this frame: whatever way it is left, they
    // are detached from the handle first.
    struct Detach {
        CURL* handle;
        ~Detach() {
            (void)curl_easy_setopt(handle, CURLOPT_HTTPHEADER, nullptr);
            (void)curl_easy_setopt(handle, CURLOPT_CONNECT_TO, nullptr);
            (void)curl_easy_setopt(handle, CURLOPT_CURLU, nullptr);
            (void)curl_easy_setopt(handle, CURLOPT_POSTFIELDS, nullptr);
            (void)curl_easy_setopt(handle, CURLOPT_WRITEDATA, nullptr);
            (void)curl_easy_setopt(handle, CURLOPT_HEADERDATA, nullptr);
            (void)curl_easy_setopt(handle, CURLOPT_XFERINFODATA, nullptr);
        }
    } detach{handle_};

    auto set = [&](CURLoption option, auto value) {
        ok = ok && curl_easy_setopt(handle_, option, value) == CURLE_OK;
    };
    set(CURLOPT_CURLU, url.get());
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are ours to follow (see the class comment): libcurl would carry every
    // custom header, the token among them, to whatever host a redirect names.
    set(CURLOPT_FOLLOWLOCATION, 0L);
    set(CURLOPT_UNRESTRICTED_AUTH, 0L);
    set(CURLOPT_USERAGENT, request.userAgent.c_str());
    set(CURLOPT_CONNECTTIMEOUT_MS, kTimeoutMs);
    // A send or receive that makes no progress for 25 s ends the exchange.
    set(CURLOPT_LOW_SPEED_LIMIT, 1L);
    set(CURLOPT_LOW_SPEED_TIME, kTimeoutMs / 1000);
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    set(CURLOPT_WRITEFUNCTION, &onBody);
    set(CURLOPT_WRITEDATA, &transfer);
    set(CURLOPT_HEADERFUNCTION, &onHeader);
    set(CURLOPT_HEADERDATA, &transfer);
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

    bool post = request.post;
    bool https = request.https;
    bool sameHost = true;
    for (long hop = 0;; ++hop) {
        headers = hopHeaders(request, sameHost, post, ok);
        set(CURLOPT_HTTPHEADER, headers.get());
        if (post) {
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

        transfer.status = 0;
        transfer.hasLocation = false;
        CURLcode rc = curl_easy_perform(handle_);
        if (rc != CURLE_OK) {
            long verify = 0;
            if (curl_easy_getinfo(handle_, CURLINFO_SSL_VERIFYRESULT, &verify) != CURLE_OK) {
                verify = -1;
            }
            response.received = false;
            response.body.clear();
            response.error = HttpError::fromCurl(rc, verify, transfer.tooLarge);
            response.detail = curl_easy_strerror(rc);
            return response;
        }
        long status = 0;
        if (curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK) {
            status = 0;
        }
        char* location = nullptr;
        if (curl_easy_getinfo(handle_, CURLINFO_REDIRECT_URL, &location) != CURLE_OK) {
            location = nullptr;
        }
        if (!isRedirect(status) || location == nullptr || *location == '\0' ||
            !transfer.hasLocation) {
            response.received = true;
            response.status = static_cast<uint32_t>(status);
            curl_off_t announced = -1;
            if (curl_easy_getinfo(handle_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) ==
                CURLE_OK) {
                response.announcedLength = announced;
            }
            return response;
        }

        if (hop == kMaxRedirects) {
            return failure(HttpError::fromCurl(CURLE_TOO_MANY_REDIRECTS, 0, false),
                           "too many redirects");
        }
        if (curl_url_set(url.get(), CURLUPART_URL, location, 0) != CURLUE_OK) {
            return failure(kErrorInternetInvalidUrl, "invalid redirect address");
        }
        std::optional<std::string> scheme = urlPart(url.get(), CURLUPART_SCHEME);
        std::optional<std::string> host = urlPart(url.get(), CURLUPART_HOST);
        if (!scheme || (*scheme != "http" && *scheme != "https") || !host) {
            return failure(kErrorInternetUnrecognizedScheme, "redirect to another scheme");
        }
        // What went over TLS so far would go out in the clear.
        if (https && *scheme == "http") {
            return failure(kErrorInternetHttpsToHttpOnRedirect,
                           "redirect from https to http refused");
        }
        https = *scheme == "https";
        sameHost = equalsNoCase(*host, request.host);
        if (post && (status == 301 || status == 302 || status == 303)) {
            post = false;
        }
        set(CURLOPT_CURLU, url.get());
    }
}

} // namespace platform
