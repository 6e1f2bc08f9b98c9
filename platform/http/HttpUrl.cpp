/*
 * Splits and builds absolute http and https URLs by handing text to libcurl's URL parser and
 * reading its parts back. split parses the text, then pulls scheme, host, port, path and query
 * through getPart and rejects anything that is not http or https with a host. compose glues the
 * pieces together, optionally escaping path and extra, and re-parses the result so that only text
 * libcurl accepts, with the host unchanged, comes back in libcurl's normalised form. escapeUnsafe
 * and escapeForRequest share one routine and differ only in whether "%" is escaped.
 */
#include "platform/http/HttpUrl.h"

#include <curl/curl.h>

#include <cctype>
#include <memory>

namespace platform {

namespace {

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

struct CurlTextDeleter {
    void operator()(char* text) const { curl_free(text); }
};
using CurlText = std::unique_ptr<char, CurlTextDeleter>;

// The returned text is owned by CurlText at once, so it is freed even when libcurl reports an
// error but still set raw; an error or a null part both give nothing.
std::optional<std::string> getPart(CURLU* url, CURLUPart part, unsigned flags) {
    char* raw = nullptr;
    CURLUcode rc = curl_url_get(url, part, &raw, flags);
    CurlText text(raw);
    if (rc != CURLUE_OK || raw == nullptr) {
        return std::nullopt;
    }
    return std::string(raw);
}

// Bytes up to 0x20 (controls and blank), DEL and every byte from 0x80 up are always unsafe;
// keepPercent lets escapes already in the text pass through.
bool unsafe(unsigned char c, bool keepPercent) {
    if (c <= 0x20 || c >= 0x7F) {
        return true;
    }
    switch (c) {
    case '"':
    case '<':
    case '>':
    case '[':
    case ']':
    case '\\':
    case '^':
    case '`':
    case '{':
    case '|':
    case '}':
        return true;
    case '%':
        return !keepPercent;
    default:
        return false;
    }
}

// Each unsafe byte becomes "%" plus its high and low nibble in upper-case hex: a blank 0x20 gives
// "%20", the UTF-8 lead byte 0xC3 gives "%C3". The output is never shorter than the input.
std::string escape(std::string_view text, bool keepPercent) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        if (unsafe(c, keepPercent)) {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
        } else {
            out.push_back(ch);
        }
    }
    return out;
}

bool sameHost(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

} // namespace

std::string HttpUrl::escapeUnsafe(std::string_view text) {
    return escape(text, false);
}

std::string HttpUrl::escapeForRequest(std::string_view text) {
    return escape(text, true);
}

std::optional<HttpUrl::Parts> HttpUrl::split(std::string_view url) {
    UrlHandle handle(curl_url());
    if (!handle) {
        return std::nullopt;
    }
    // curl_url_set takes a C string, so an embedded NUL would silently cut the URL short; such
    // text is refused instead.
    std::string text(url);
    if (text.find('\0') != std::string::npos ||
        curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) {
        return std::nullopt;
    }
    Parts parts;
    auto scheme = getPart(handle.get(), CURLUPART_SCHEME, 0);
    if (!scheme || (*scheme != "http" && *scheme != "https")) {
        return std::nullopt;
    }
    parts.https = *scheme == "https";
    auto host = getPart(handle.get(), CURLUPART_HOST, 0);
    if (!host || host->empty()) {
        return std::nullopt;
    }
    parts.host = *host;
    // CURLU_DEFAULT_PORT makes libcurl report the scheme's default when the URL names no port; if
    // the text cannot be read as a number, the default set on the next line stays.
    auto port = getPart(handle.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    parts.port = parts.https ? 443 : 80;
    if (port) {
        try {
            parts.port = static_cast<uint16_t>(std::stoul(*port));
        } catch (...) {
        }
    }
    auto path = getPart(handle.get(), CURLUPART_PATH, 0);
    parts.pathAndQuery = path ? *path : "/";
    if (parts.pathAndQuery.empty() || parts.pathAndQuery[0] != '/') {
        parts.pathAndQuery.insert(0, "/");
    }
    // Only the query is appended; a fragment never reaches pathAndQuery.
    if (auto query = getPart(handle.get(), CURLUPART_QUERY, 0)) {
        parts.pathAndQuery += "?" + *query;
    }
    return parts;
}

std::optional<std::string> HttpUrl::compose(bool https, std::string_view host, uint16_t port,
                                            std::string_view path, std::string_view extra,
                                            bool escapeText) {
    if (host.empty()) {
        return std::nullopt;
    }
    // Path and extra are escaped as one string with "%" kept, so escapes the caller already wrote
    // are not doubled.
    std::string tail = std::string(path) + std::string(extra);
    if (escapeText) {
        tail = escapeForRequest(tail);
    }
    if (tail.empty() || tail[0] != '/') {
        tail.insert(0, "/");
    }
    std::string text = https ? "https://" : "http://";
    text += host;
    if (port != (https ? 443 : 80)) {
        text += ":" + std::to_string(port);
    }
    text += tail;
    // Let the URL parser judge the result, and hand back its normalised form.
    UrlHandle handle(curl_url());
    if (!handle || text.find('\0') != std::string::npos ||
        curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) {
        return std::nullopt;
    }
    auto hostBack = getPart(handle.get(), CURLUPART_HOST, 0);
    // A host holding URL punctuation ("a/b", "x@y") would parse as something else.
    if (!hostBack || !sameHost(*hostBack, host)) {
        return std::nullopt;
    }
    std::optional<std::string> url = getPart(handle.get(), CURLUPART_URL, 0);
    // The parser drops a query that is empty, but the request line keeps its "?"
    // ("Upgrade.do?"): the composed address says what goes on the wire.
    size_t mark = tail.find('?');
    std::optional<std::string> query = getPart(handle.get(), CURLUPART_QUERY, 0);
    if (url && mark != std::string::npos && tail.find('#') > mark && (!query || query->empty()) &&
        url->find('?') == std::string::npos) {
        size_t fragment = url->find('#');
        url->insert(fragment == std::string::npos ? url->size() : fragment, "?");
    }
    return url;
}

} // namespace platform
