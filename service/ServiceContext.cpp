/*
 * Holds state shared by handlers and helpers built on it. It builds URLs, parses numbers from
 * request text, and finds the caller's account from the token header or the "A" cookie through the
 * database. Stream bases are stored without trailing slashes so that joining them with "/" gives
 * exactly one slash.
 */
#include "service/ServiceContext.h"

#include "service/Base64.h"
#include "service/CookieHeader.h"

#include <charconv>
#include <chrono>

namespace service {

ServiceContext::ServiceContext(std::string serviceDomain, ServiceDatabase& db, AudioSynth& synth)
    : domain(std::move(serviceDomain)), database(db), audio(synth) {}

std::string ServiceContext::url(const std::string& prefix, const std::string& path,
                                bool https) const {
    // path is joined after one '/', so it should not start with '/'.
    return std::string(https ? "https://" : "http://") + host(prefix) + "/" + path;
}

std::string ServiceContext::streamUrl(const std::string& path) const {
    // If no stream base has been set, the result is just "/" followed by path.
    return streamBase + "/" + path;
}

namespace {

std::string withoutTrailingSlashes(std::string base) {
    while (!base.empty() && base.back() == '/') {
        base.pop_back();
    }
    return base;
}

} // namespace

void ServiceContext::setStreamBase(std::string base) {
    streamBase = withoutTrailingSlashes(std::move(base));
}

std::string ServiceContext::secureStreamUrl(const std::string& path) const {
    // Without a secure base, the plain stream base is used.
    return (secureStreamBase.empty() ? streamBase : secureStreamBase) + "/" + path;
}

void ServiceContext::setSecureStreamBase(std::string base) {
    secureStreamBase = withoutTrailingSlashes(std::move(base));
}

long long ServiceContext::nowMs() {
    // Wall-clock milliseconds since the epoch, compared with token expiry times.
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::optional<long long> ServiceContext::number(const std::string& text) {
    long long value = 0;
    // At most 18 characters, such as "999999999999999999", always fits in long long. from_chars
    // must match the whole text, so " 1", "+1" and "1x" are refused.
    if (text.empty() || text.size() > 18) {
        return std::nullopt;
    }
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<long long> ServiceContext::numberIn(const std::string& text, long long lowest,
                                                  long long highest) {
    // A count that cannot be negative carries no sign at all ("-0" is malformed too).
    if (lowest >= 0 && !text.empty() && text.front() == '-') {
        return std::nullopt;
    }
    // Both bounds are inclusive: numberIn("5", 1, 10) gives 5, and "11" gives nothing.
    auto value = number(text);
    if (!value || *value < lowest || *value > highest) {
        return std::nullopt;
    }
    return value;
}

ServiceContext::Authorisation ServiceContext::authorise(const ServiceRequest& request) const {
    return authoriseToken(request.header("vuz-authorization"));
}

ServiceContext::Authorisation ServiceContext::authoriseToken(const std::string& token) const {
    Authorisation result;
    // 401 covers a missing, unknown or expired token and a token whose account no longer exists.
    if (token.empty()) {
        result.failureCode = 401;
        return result;
    }
    auto record = database.token(token);
    // A token that expires exactly now counts as expired.
    if (!record || record->expiresAtMs <= nowMs()) {
        result.failureCode = 401;
        return result;
    }
    auto account = database.accountById(record->accountId);
    if (!account) {
        result.failureCode = 401;
        return result;
    }
    // 444 is given only when the account's loginGeneration differs from the generation the token
    // was issued with.
    if (account->loginGeneration != record->generation) {
        result.failureCode = 444;
        return result;
    }
    result.account = std::move(account);
    return result;
}

std::optional<ServiceDatabase::Account>
ServiceContext::accountFromCookie(const ServiceRequest& request) const {
    // Cookie "A" holds the account id in Base64 decimal, so "NDI=" decodes to "42". A failure at
    // any step below gives nothing.
    auto cookies = CookieHeader::parse(request.header("cookie"));
    auto cookie = cookies.find("A");
    if (cookie == cookies.end()) {
        return std::nullopt;
    }
    auto decoded = Base64::decode(cookie->second);
    if (!decoded) {
        return std::nullopt;
    }
    auto id = number(*decoded);
    if (!id) {
        return std::nullopt;
    }
    return database.accountById(*id);
}

} // namespace service
