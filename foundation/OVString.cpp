/*
 * Implements OVString's storage, builders, queries and edits. Every owned string goes through
 * adopt, which puts text of under 24 units in the object's inline array and longer text in a heap
 * buffer, and zero-fills through capacity. A wrapped string has no owned buffer and points at its
 * caller's text. Edits build the whole new text in a temporary std::u16string and then adopt it,
 * and both number readers share one parser.
 */
#include "foundation/OVString.h"

#include "platform/text/TextCodec.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <vector>

const char16_t OVString::kEmpty[1] = {u'\0'};

OVString::~OVString() {
    // A wrapping string has owned_ null, and delete[] of null does nothing; the inline array is
    // part of the object and is never deleted.
    if (owned_ != inline_) {
        delete[] owned_;
    }
}

void OVString::adopt(std::u16string_view text, size_t capacity) {
    // The buffer holds capacity units plus a terminator: withCapacity(10) gets the inline array
    // with 11 zeroed units, while a 24-unit text needs 25 and goes to the heap. The zero fill
    // keeps text filled in place through mutableText terminated at any length up to capacity.
    capacity = std::max(capacity, text.size());
    // Every edit builds its new text apart from this string first, so text never points
    // into the inline room it may be copied to.
    char16_t* buffer = capacity < kInlineUnits ? inline_ : new char16_t[capacity + 1];
    std::copy(text.begin(), text.end(), buffer);
    std::fill(buffer + text.size(), buffer + capacity + 1, u'\0');
    if (owned_ != nullptr && owned_ != inline_) {
        delete[] owned_;
    }
    owned_ = buffer;
    text_ = buffer;
    capacity_ = capacity;
}

OVAutoPtr<OVString> OVString::wrap(const char16_t* text) {
    OVAutoPtr<OVString> string(new OVString);
    // owned_ stays null, so owned() reports false and mutableText() returns null for this string.
    string->text_ = text != nullptr ? text : kEmpty;
    return string;
}

OVAutoPtr<OVString> OVString::copy(const char16_t* text) {
    return copy(text != nullptr ? std::u16string_view(text) : std::u16string_view());
}

OVAutoPtr<OVString> OVString::copy(std::u16string_view text) {
    OVAutoPtr<OVString> string(new OVString);
    string->adopt(text, text.size());
    return string;
}

OVAutoPtr<OVString> OVString::fromNarrow(std::string_view text) {
    return copy(platform::TextCodec::utf8ToUtf16(text));
}

OVAutoPtr<OVString> OVString::withCapacity(size_t capacity) {
    OVAutoPtr<OVString> string(new OVString);
    string->adopt({}, capacity);
    return string;
}

OVAutoPtr<OVString> OVString::fromInt(int32_t value, int radix) {
    if (radix < 2 || radix > 36) {
        radix = 10;
    }
    const bool negative = radix == 10 && value < 0;
    // 0u minus the value gives the magnitude without signed overflow, so INT32_MIN becomes
    // 2147483648; other radixes keep the bits, so fromInt(-5, 16) yields fffffffb.
    uint32_t magnitude =
        negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    // Forty units cover the longest case, 32 binary digits.
    char16_t digits[40];
    size_t n = 0;
    do {
        uint32_t digit = magnitude % static_cast<uint32_t>(radix);
        // fromInt(255, 16): 255 % 16 = 15 gives f, then 15 gives f and the loop ends, reversed to
        // ff; the do-while makes zero give 0.
        digits[n++] = static_cast<char16_t>(digit < 10 ? u'0' + digit : u'a' + (digit - 10));
        magnitude /= static_cast<uint32_t>(radix);
    } while (magnitude != 0);
    if (negative) {
        digits[n++] = u'-';
    }
    std::reverse(digits, digits + n);
    return copy(std::u16string_view(digits, n));
}

OVAutoPtr<OVString> OVString::fromInt64(int64_t value) {
    char buffer[32];
    // Thirty-two bytes hold the sign and up to 20 digits of any 64-bit value, so n is the full
    // length.
    int n = std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(value));
    return fromNarrow(std::string_view(buffer, static_cast<size_t>(n)));
}

OVAutoPtr<OVString> OVString::concat(std::initializer_list<const OVString*> pieces) {
    std::u16string joined;
    size_t taken = 0;
    for (const OVString* piece : pieces) {
        if (piece == nullptr || taken == 10) {
            break;
        }
        joined.append(piece->view());
        ++taken;
    }
    return copy(joined);
}

OVAutoPtr<OVString> OVString::prefix(const OVString* text, size_t n) {
    std::u16string_view whole = viewOf(text);
    return copy(whole.substr(0, std::min(n, whole.size())));
}

OVAutoPtr<OVString> OVString::format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    va_list again;
    // The first vsnprintf consumes args, so the second pass needs its own copy.
    va_copy(again, args);
    int needed = std::vsnprintf(nullptr, 0, fmt, args);
    va_end(args);
    std::string text;
    // A format that produces nothing, or fails with a negative count, yields an empty string.
    if (needed > 0) {
        std::vector<char> buffer(static_cast<size_t>(needed) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), fmt, again);
        text.assign(buffer.data(), static_cast<size_t>(needed));
    }
    va_end(again);
    return fromNarrow(text);
}

const char16_t* OVString::textOf(const OVString* string) {
    return string != nullptr ? string->text() : kEmpty;
}

std::u16string_view OVString::viewOf(const OVString* string) {
    return string != nullptr ? string->view() : std::u16string_view();
}

size_t OVString::length() const {
    return std::char_traits<char16_t>::length(text_);
}

std::string OVString::utf8() const {
    return platform::TextCodec::utf16ToUtf8(view());
}

bool OVString::isNumeric() const {
    std::u16string_view text = view();
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

namespace {

// The classic wide-string conversion: leading blanks (space and \t \n \v \f \r), a sign,
// then digits, clamped to the 32-bit range; anything else ends the number.
template <typename Char>
int32_t leadingInt(std::basic_string_view<Char> text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Clamping at INT32_MAX + 1 keeps the value within 64 bits and still lets -2147483648
        // reach INT32_MIN after negation, while a positive 2147483648 clamps down to INT32_MAX;
        // -99999999999 gives INT32_MIN.
        if (value > static_cast<int64_t>(INT32_MAX) + 1) {
            value = static_cast<int64_t>(INT32_MAX) + 1; // clamp; keeps reading digits
        }
    }
    if (negative) {
        value = -value;
    }
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

} // namespace

int32_t OVString::intValue() const {
    // The text ends at its first NUL, as a C string does.
    std::u16string_view text(text_);
    return leadingInt(text);
}

int32_t OVString::intValueOf(std::string_view utf8) {
    // The bytes end at the first NUL, as the UTF-16 reading does; without one, find gives npos and
    // substr keeps everything.
    return leadingInt(utf8.substr(0, utf8.find('\0')));
}

int32_t OVString::intValueOf(const OVString* string) {
    return string != nullptr ? string->intValue() : 0;
}

void OVString::append(std::u16string_view piece) {
    // An empty piece leaves the string untouched, so a wrapping string stays wrapping; the
    // two-piece append always adopts, even when both pieces are null.
    if (piece.empty()) {
        return;
    }
    std::u16string joined(view());
    joined.append(piece);
    adopt(joined, joined.size());
}

void OVString::append(const OVString* first, const OVString* second) {
    std::u16string joined(view());
    joined.append(viewOf(first));
    joined.append(viewOf(second));
    adopt(joined, joined.size());
}

void OVString::replaceAll(std::u16string_view search, std::u16string_view replacement) {
    if (search.empty()) {
        return;
    }
    std::u16string_view source = view();
    std::u16string result;
    size_t start = 0;
    bool changed = false;
    // Matches are found left to right and do not overlap: replacing aa by b in aaa gives ba.
    for (size_t hit = source.find(search); hit != std::u16string_view::npos;
         hit = source.find(search, start)) {
        result.append(source.substr(start, hit - start));
        result.append(replacement);
        start = hit + search.size();
        changed = true;
    }
    if (!changed) {
        // Without a match nothing is reallocated, and a wrapping string keeps pointing at its
        // text.
        return;
    }
    result.append(source.substr(start));
    adopt(result, result.size());
}
