/*
 * Converts cookies between three forms: libcurl's tab-separated store line, the cookie data a page
 * script sets (a value followed by semicolon-separated attributes), and the decision whether a
 * stored cookie goes with a request. fromStoreLine reads what toStoreLine writes, with the
 * "#HttpOnly_" prefix and the leading "." on the domain carrying httpOnly and includeSubdomains.
 * fromCookieData rejects control characters and tabs in what it keeps, so that its result fits on
 * one store line. The file-local helpers do the case folding, trimming and domain matching the
 * three paths share.
 */
#include "platform/http/CookieLine.h"

#include <curl/curl.h>

#include <cctype>
#include <charconv>
#include <limits>
#include <vector>

namespace platform {

namespace {

// ASCII lowercase byte by byte; the cast to unsigned char keeps bytes above 0x7F from reaching
// tolower as negative values.
std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

// Strips only spaces and tabs at both ends, so " a=b\t" becomes "a=b".
std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

// True for any byte below 0x20, tab and line ends included, or for DEL; such bytes would split a
// store field or line.
bool hasControl(std::string_view text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            return true;
        }
    }
    return false;
}

// The directory of a request path, as the default path of a cookie.
std::string defaultPath(std::string_view requestPath) {
    // The query is cut off first, then the last segment: "/a/b/c?x=/y" gives "/a/b"; "/a" has its
    // only slash at 0 and gives "/"; an empty or relative path gives "/".
    size_t query = requestPath.find('?');
    if (query != std::string_view::npos) {
        requestPath = requestPath.substr(0, query);
    }
    if (requestPath.empty() || requestPath[0] != '/') {
        return "/";
    }
    size_t slash = requestPath.rfind('/');
    return slash == 0 ? "/" : std::string(requestPath.substr(0, slash));
}

bool domainCovers(std::string_view domain, std::string_view host) {
    if (host == domain) {
        return true;
    }
    return host.size() > domain.size() && host.substr(host.size() - domain.size()) == domain &&
           host[host.size() - domain.size() - 1] == '.';
}

// An address names one machine; a domain attribute can never widen it.
bool isAddress(std::string_view host) {
    if (host.find(':') != std::string_view::npos) {
        return true;
    }
    for (char c : host) {
        if (c != '.' && !std::isdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

} // namespace

std::optional<CookieLine> CookieLine::fromStoreLine(std::string_view line) {
    CookieLine cookie;
    constexpr std::string_view kHttpOnly = "#HttpOnly_";
    // Lines beginning with "#HttpOnly_" are cookies marked httpOnly; any other line beginning with
    // "#" is a comment.
    if (line.substr(0, kHttpOnly.size()) == kHttpOnly) {
        cookie.httpOnly = true;
        line.remove_prefix(kHttpOnly.size());
    } else if (!line.empty() && line[0] == '#') {
        return std::nullopt;
    }
    std::vector<std::string_view> fields;
    size_t start = 0;
    // Exactly six tab-terminated fields are taken and the rest of the line becomes the seventh, so
    // a line with fewer than six tabs is rejected.
    while (fields.size() < 6) {
        size_t tab = line.find('\t', start);
        if (tab == std::string_view::npos) {
            return std::nullopt;
        }
        fields.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
    fields.push_back(line.substr(start)); // the value may be empty and holds no tabs
    std::string_view domain = fields[0];
    // Leading dots are dropped because includeSubdomains is kept in its own field.
    while (!domain.empty() && domain[0] == '.') {
        domain.remove_prefix(1);
    }
    // A domain starting with "#" could never be written back: the line would read as a
    // comment. No host name starts with one, so such a line is skipped.
    if (domain.empty() || domain[0] == '#' || fields[5].empty()) {
        return std::nullopt;
    }
    cookie.domain = lower(domain);
    cookie.includeSubdomains = fields[1] == "TRUE";
    cookie.path = fields[2].empty() ? "/" : std::string(fields[2]);
    cookie.secure = fields[3] == "TRUE";
    auto [end, ec] =
        std::from_chars(fields[4].data(), fields[4].data() + fields[4].size(), cookie.expires);
    // The expiry must parse as an integer over the whole field; "12x" or an empty field rejects
    // the line.
    if (ec != std::errc() || end != fields[4].data() + fields[4].size()) {
        return std::nullopt;
    }
    cookie.name = fields[5];
    cookie.value = fields[6];
    return cookie;
}

std::string CookieLine::toStoreLine() const {
    std::string line;
    if (httpOnly) {
        line += "#HttpOnly_";
    }
    // Fields go out in the order fromStoreLine reads them: domain "example.com" with subdomains,
    // path "/", not secure, expiry 0, name "a", value "1" gives
    // ".example.com\tTRUE\t/\tFALSE\t0\ta\t1".
    line += includeSubdomains ? "." + domain : domain;
    line += includeSubdomains ? "\tTRUE\t" : "\tFALSE\t";
    line += path;
    line += secure ? "\tTRUE\t" : "\tFALSE\t";
    line += std::to_string(expires);
    line += "\t" + name + "\t" + value;
    return line;
}

std::optional<CookieLine> CookieLine::fromCookieData(std::string_view host,
                                                     std::string_view requestPath,
                                                     std::string_view name, std::string_view data,
                                                     int64_t now) {
    name = trim(name);
    // A name that is empty after trimming, or holds '=', ';' or a tab, is rejected, as is a
    // control byte in name, data or host.
    if (host.empty() || name.empty() || name.find_first_of("=;\t") != std::string_view::npos ||
        hasControl(name) || hasControl(data) || hasControl(host)) {
        return std::nullopt;
    }
    CookieLine cookie;
    cookie.name = name;
    cookie.domain = lower(host);
    // Without a path attribute the cookie takes the directory of the request path.
    cookie.path = defaultPath(requestPath);

    size_t semicolon = data.find(';');
    cookie.value = trim(data.substr(0, semicolon));
    if (cookie.value.find('\t') != std::string::npos) {
        return std::nullopt;
    }
    // Once a valid max-age has been read, later expires attributes are ignored, and a max-age read
    // after an expires overrides it.
    bool sawMaxAge = false;
    // Each pass drops the text up to the semicolon just found and takes the next attribute up to
    // the following one; an attribute without '=' gets an empty value, and keys compare
    // case-insensitively.
    while (semicolon != std::string_view::npos) {
        data.remove_prefix(semicolon + 1);
        semicolon = data.find(';');
        std::string_view attribute = trim(data.substr(0, semicolon));
        size_t equals = attribute.find('=');
        std::string key = lower(trim(attribute.substr(0, equals)));
        std::string_view value = equals == std::string_view::npos
                                     ? std::string_view()
                                     : trim(attribute.substr(equals + 1));
        if (key == "expires" && !sawMaxAge) {
            std::string date(value);
            // curl_getdate gives -1 for a date it cannot read, which leaves the expiry as it was.
            time_t when = curl_getdate(date.c_str(), nullptr);
            if (when != -1) {
                // A session cookie is written with expiry 0, so a real date never is.
                cookie.expires = when > 0 ? static_cast<int64_t>(when) : 1;
            }
        } else if (key == "max-age") {
            int64_t seconds = 0;
            auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), seconds);
            if (ec == std::errc() && end == value.data() + value.size()) {
                sawMaxAge = true;
                // Zero or negative max-age gives expiry 1, already past; a positive one counts
                // from now, e.g. now 1000 and max-age 60 give 1060, capped at the int32 maximum in
                // seconds.
                cookie.expires = seconds <= 0 ? 1
                                 : seconds > std::numeric_limits<int32_t>::max()
                                     ? now + std::numeric_limits<int32_t>::max()
                                     : now + seconds;
            }
        } else if (key == "domain" && !value.empty()) {
            std::string_view domain = value;
            while (!domain.empty() && domain[0] == '.') {
                domain.remove_prefix(1);
            }
            std::string wanted = lower(domain);
            // A site may only set cookies for itself or a domain above it, and never
            // for a bare top-level name.
            if (wanted.empty() || wanted.find('.') == std::string::npos ||
                wanted.find('\t') != std::string::npos || !domainCovers(wanted, cookie.domain) ||
                (isAddress(cookie.domain) && wanted != cookie.domain)) {
                return std::nullopt;
            }
            cookie.domain = wanted;
            cookie.includeSubdomains = true;
        } else if (key == "path" && !value.empty() && value[0] == '/') {
            if (value.find('\t') != std::string_view::npos) {
                return std::nullopt;
            }
            cookie.path = value;
        } else if (key == "secure") {
            cookie.secure = true;
        } else if (key == "httponly") {
            cookie.httpOnly = true;
        }
    }
    return cookie;
}

bool CookieLine::matches(std::string_view host, std::string_view requestPath, bool https,
                         int64_t now) const {
    // Expiry 0 marks a session cookie, which never expires here.
    if (secure && !https) {
        return false;
    }
    if (expires != 0 && expires <= now) {
        return false;
    }
    std::string lowerHost = lower(host);
    if (includeSubdomains ? !domainCovers(domain, lowerHost) : lowerHost != domain) {
        return false;
    }
    // The query is cut off before comparing, and an empty request path counts as "/".
    std::string_view wanted = requestPath.substr(0, requestPath.find('?'));
    if (wanted.empty()) {
        wanted = "/";
    }
    if (wanted.substr(0, path.size()) != path) {
        return false;
    }
    // The cookie path must end on a segment boundary of the request path: "/a" matches "/a" and
    // "/a/b" but not "/ab", while "/a/" matches "/a/x".
    return wanted.size() == path.size() || path.back() == '/' || wanted[path.size()] == '/';
}

} // namespace platform
