#include "platform/text/TextCodec.h"

#include <glib.h>

namespace platform {

namespace {

// GLib refuses malformed input outright, so conversions go through its validating
// repair first; the result is always well-formed.
std::string validUtf8(std::string_view utf8) {
    if (g_utf8_validate_len(utf8.data(), utf8.size(), nullptr)) {
        return std::string(utf8);
    }
    gchar* repaired = g_utf8_make_valid(utf8.data(), static_cast<gssize>(utf8.size()));
    std::string result(repaired);
    g_free(repaired);
    return result;
}

} // namespace

std::u16string TextCodec::utf8ToUtf16(std::string_view utf8) {
    if (utf8.empty()) {
        return {};
    }
    // Embedded NULs are kept by converting piece by piece around them.
    std::u16string result;
    size_t start = 0;
    while (start <= utf8.size()) {
        size_t end = utf8.find('\0', start);
        if (end == std::string_view::npos) {
            end = utf8.size();
        }
        if (end > start) {
            std::string piece = validUtf8(utf8.substr(start, end - start));
            glong written = 0;
            gunichar2* converted = g_utf8_to_utf16(piece.data(), static_cast<glong>(piece.size()),
                                                   nullptr, &written, nullptr);
            if (converted != nullptr) {
                result.append(reinterpret_cast<const char16_t*>(converted),
                              static_cast<size_t>(written));
                g_free(converted);
            }
        }
        if (end < utf8.size()) {
            result.push_back(u'\0');
        }
        start = end + 1;
    }
    return result;
}

std::string TextCodec::utf16ToUtf8(std::u16string_view utf16) {
    std::string result;
    result.reserve(utf16.size());
    // Hand-rolled because lone surrogates must become U+FFFD instead of failing the whole
    // conversion, and the encoding itself is fixed and small.
    auto put = [&result](char32_t c) {
        if (c < 0x80) {
            result.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            result.push_back(static_cast<char>(0xC0 | (c >> 6)));
            result.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            result.push_back(static_cast<char>(0xE0 | (c >> 12)));
            result.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            result.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            result.push_back(static_cast<char>(0xF0 | (c >> 18)));
            result.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            result.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            result.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    };
    for (size_t i = 0; i < utf16.size(); ++i) {
        char16_t unit = utf16[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            put(0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            put(0xFFFD);
        } else {
            put(unit);
        }
    }
    return result;
}

} // namespace platform
