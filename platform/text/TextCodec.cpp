#include "platform/text/TextCodec.h"

#include <glib.h>

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

void TextCodec::appendUtf8AsUtf16(std::string_view utf8, std::u16string& out) {
    const size_t start = out.size();
    // No sequence gives more UTF-16 units than it has bytes, so the text is written straight
    // into room made once, and the string is cut to what was written at the end.
    out.resize(start + utf8.size());
    char16_t* const first = out.data() + start;
    char16_t* w = first;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* end = p + utf8.size();
    while (p < end) {
        unsigned char b = *p;
        if (b < 0x80) {
            *w++ = static_cast<char16_t>(b);
            ++p;
            continue;
        }
        // The shortest form only, no surrogates, nothing past U+10FFFF: anything else takes
        // the repairing conversion so that the result stays exactly that conversion's.
        char32_t c = 0;
        size_t n = 0;
        char32_t min = 0;
        if (b >= 0xC2 && b <= 0xDF) {
            c = b & 0x1F, n = 1, min = 0x80;
        } else if (b >= 0xE0 && b <= 0xEF) {
            c = b & 0x0F, n = 2, min = 0x800;
        } else if (b >= 0xF0 && b <= 0xF4) {
            c = b & 0x07, n = 3, min = 0x10000;
        } else {
            break;
        }
        if (static_cast<size_t>(end - p) <= n) {
            break;
        }
        bool ok = true;
        for (size_t i = 1; i <= n; ++i) {
            if ((p[i] & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            c = (c << 6) | (p[i] & 0x3F);
        }
        if (!ok || c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            break;
        }
        if (c >= 0x10000) {
            c -= 0x10000;
            *w++ = static_cast<char16_t>(0xD800 + (c >> 10));
            *w++ = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            *w++ = static_cast<char16_t>(c);
        }
        p += n + 1;
    }
    if (p < end) {
        out.resize(start);
        out += utf8ToUtf16(utf8);
        return;
    }
    out.resize(start + static_cast<size_t>(w - first));
}

namespace {

// How many bytes from p on (at most the next block's worth, and never past end) are ASCII
// and not NUL; such bytes need no further look.
size_t plainAsciiRun(const char* p, const char* end) {
#if defined(__SSE2__)
    size_t run = 0;
    while (end - p >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const unsigned flagged =
            static_cast<unsigned>(_mm_movemask_epi8(bytes) |
                                  _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128())));
        if (flagged != 0) {
            return run + static_cast<size_t>(__builtin_ctz(flagged));
        }
        p += 16;
        run += 16;
    }
    return run;
#else
    constexpr uint64_t kHigh = 0x8080808080808080ULL;
    constexpr uint64_t kLow = 0x0101010101010101ULL;
    size_t run = 0;
    while (end - p >= 8) {
        uint64_t word;
        std::memcpy(&word, p, sizeof word);
        if (((word & kHigh) | ((word - kLow) & ~word & kHigh)) != 0) {
            break;
        }
        p += 8;
        run += 8;
    }
    return run;
#endif
}

} // namespace

bool TextCodec::isPlainUtf8(std::string_view utf8) {
    // Documents are mostly ASCII with a few other characters: runs of ASCII are passed over
    // a block at a time, and GLib checks each other character on its own. GLib's check
    // refuses NUL bytes, which is what is wanted.
    const char* p = utf8.data();
    const char* const end = p + utf8.size();
    while (p < end) {
        p += plainAsciiRun(p, end);
        if (p == end) {
            break;
        }
        const auto lead = static_cast<unsigned char>(*p);
        if (lead == 0) {
            return false;
        }
        if (lead < 0x80) {
            ++p;
            continue;
        }
        // A lead byte announces its length; GLib refuses a bad lead, a short or overlong
        // sequence and surrogates.
        const ptrdiff_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        if (end - p < length || !g_utf8_validate_len(p, static_cast<gsize>(length), nullptr)) {
            return false;
        }
        p += length;
    }
    return true;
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
