/*
 * Masks secrets by scanning the text once, from left to right. Wherever a key may start, it checks
 * for the authorization header (ignoring case) and then for the listed parameter names (exact
 * case). On a match it copies the key and replaces the value. Anywhere else it copies one
 * character and moves on.
 */
#include "foundation/OVLogMask.h"

#include <array>

namespace {

enum class Kind { Password, Token };

struct SecretKey {
    std::u16string_view name; // with its "="
    Kind kind;
};

constexpr std::array<SecretKey, 4> kKeys{{
    {u"pw=", Kind::Password},
    {u"password=", Kind::Password},
    {u"wstoken=", Kind::Token},
    {u"ws=", Kind::Token},
}};

constexpr std::u16string_view kAuthorization = u"VUZ-Authorization:";

// Only ASCII letters fold, so the header match ignores case for those alone.
char16_t lower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool startsWithNoCase(std::u16string_view text, size_t at, std::u16string_view prefix) {
    if (text.size() - at < prefix.size()) {
        return false;
    }
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (lower(text[at + i]) != lower(prefix[i])) {
            return false;
        }
    }
    return true;
}

bool endsValue(char16_t c) {
    return c == u'&' || c == u'#' || c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

bool endsLine(char16_t c) {
    return c == u'\r' || c == u'\n';
}

// Where the value starting at "at" ends.
size_t valueEnd(std::u16string_view text, size_t at, bool toLineEnd) {
    while (at < text.size() && !(toLineEnd ? endsLine(text[at]) : endsValue(text[at]))) {
        ++at;
    }
    return at;
}

} // namespace

std::u16string OVLogMask::token(std::u16string_view token) {
    if (token.empty()) {
        return {};
    }
    std::u16string masked;
    // E.g. "abcdef" gives "abcd…", while "abcd" gives "…" alone.
    if (token.size() > kTokenPrefix) {
        masked = token.substr(0, kTokenPrefix);
    }
    masked += kEllipsis;
    return masked;
}

std::u16string OVLogMask::text(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    size_t at = 0;
    while (at < text.size()) {
        // A key counts only at the start of the text, or after "?", "&", a line feed or a blank.
        bool keyMayStart = at == 0 || text[at - 1] == u'?' || text[at - 1] == u'&' ||
                           text[at - 1] == u'\n' || text[at - 1] == u' ';
        if (keyMayStart && startsWithNoCase(text, at, kAuthorization)) {
            size_t valueAt = at + kAuthorization.size();
            // Blanks after the colon are copied as they are. The value then runs to the line end,
            // blanks included, so "VUZ-Authorization: Bearer xyz" keeps only "Bear…".
            while (valueAt < text.size() && text[valueAt] == u' ') {
                ++valueAt;
            }
            size_t end = valueEnd(text, valueAt, true);
            out += text.substr(at, valueAt - at);
            out += token(text.substr(valueAt, end - valueAt));
            at = end;
            continue;
        }
        const SecretKey* found = nullptr;
        if (keyMayStart) {
            for (const SecretKey& key : kKeys) {
                // Parameter names match in exact case, unlike the header.
                if (text.compare(at, key.name.size(), key.name) == 0) {
                    found = &key;
                    break;
                }
            }
        }
        if (found == nullptr) {
            out += text[at++];
            continue;
        }
        size_t valueAt = at + found->name.size();
        // An empty value still gets its mask: "pw=&a" becomes "pw=***&a", while "ws=&a" stays as
        // it is, since an empty token masks to nothing.
        size_t end = valueEnd(text, valueAt, false);
        out += found->name;
        std::u16string_view value = text.substr(valueAt, end - valueAt);
        if (found->kind == Kind::Password) {
            // Even the length of a password says something: every one looks alike.
            out += kHiddenPassword;
        } else {
            out += token(value);
        }
        at = end;
    }
    return out;
}

std::u16string OVLogMask::replacingToken(std::u16string_view text, std::u16string_view secret) {
    if (secret.empty()) {
        return std::u16string(text);
    }
    const std::u16string masked = token(secret);
    std::u16string out;
    out.reserve(text.size());
    size_t at = 0;
    for (;;) {
        // The search resumes after each match and never inside the mask, so secret "aa" in "aaaa"
        // is replaced twice, not three times.
        size_t found = text.find(secret, at);
        if (found == std::u16string_view::npos) {
            out += text.substr(at);
            return out;
        }
        out += text.substr(at, found - at);
        out += masked;
        at = found + secret.size();
    }
}
