#pragma once

#include "foundation/OVAutoPtr.h"
#include "foundation/OVObject.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

// A heap string of UTF-16 text with a terminating NUL. A string either owns its buffer or
// wraps text that belongs to someone else (literals, or a buffer its owner rewrites in
// place and redraws). Lengths count UTF-16 units.
class OVString : public OVObject {
public:
    ~OVString() override;

    // --- construction; each returns a new string held by the caller's handle ---

    // Refers to text without copying or owning it; text must outlive the string.
    static OVAutoPtr<OVString> wrap(const char16_t* text);
    // An owned copy of text (a null text gives an empty string).
    static OVAutoPtr<OVString> copy(const char16_t* text);
    static OVAutoPtr<OVString> copy(std::u16string_view text);
    // Text in the narrow (UTF-8) encoding, converted.
    static OVAutoPtr<OVString> fromNarrow(std::string_view text);
    // An empty string with room for capacity characters, to be filled in place.
    static OVAutoPtr<OVString> withCapacity(size_t capacity);
    // The digits of value in radix (2 to 36), lower-case, no leading zeros. As with the
    // classic integer-to-text conversion, only radix 10 shows a minus sign; other radixes
    // show the value's 32-bit two's-complement pattern.
    static OVAutoPtr<OVString> fromInt(int32_t value, int radix = 10);
    // Decimal digits of a 64-bit value.
    static OVAutoPtr<OVString> fromInt64(int64_t value);
    // The pieces joined in order; the list ends at the first null piece, and at most ten
    // pieces are taken.
    static OVAutoPtr<OVString> concat(std::initializer_list<const OVString*> pieces);
    // The first n characters of text, or all of it when it is shorter.
    static OVAutoPtr<OVString> prefix(const OVString* text, size_t n);
    // printf-style formatting of UTF-8 text ("%s" takes UTF-8 char pointers).
    static OVAutoPtr<OVString> format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

    // --- queries ---

    const char16_t* text() const { return text_; }
    // The text of a possibly-null string: empty text for null.
    static const char16_t* textOf(const OVString* string);
    size_t length() const;
    std::u16string_view view() const { return {text_, length()}; }
    static std::u16string_view viewOf(const OVString* string);
    std::string utf8() const;
    bool owned() const { return owned_ != nullptr; }
    size_t capacity() const { return capacity_; }
    // The buffer of an owned string, to be filled in place (at most capacity() units
    // before the terminator). Null for a wrapping string.
    char16_t* mutableText() { return owned_; }

    bool equals(std::u16string_view other) const { return view() == other; }
    // True when the string is not empty and every character is a decimal digit.
    bool isNumeric() const;
    // The text read as a signed decimal number: leading blanks and a sign allowed,
    // reading stops at the first non-digit, values beyond 32 bits are clamped.
    int32_t intValue() const;
    static int32_t intValueOf(const OVString* string);
    // The same reading of UTF-8 bytes: only ASCII blanks, sign and digits count, so the
    // bytes give the number their converted text would.
    static int32_t intValueOf(std::string_view utf8);

    // --- edits; each allocates a new buffer of exactly the new length ---

    void append(std::u16string_view piece);
    void append(const OVString* piece) { append(viewOf(piece)); }
    void append(const OVString* first, const OVString* second);
    // Replaces every occurrence of search (non-empty) by replacement.
    void replaceAll(std::u16string_view search, std::u16string_view replacement);

private:
    OVString() = default;
    void adopt(std::u16string_view text, size_t capacity);

    static const char16_t kEmpty[1];
    // Room for short text inside the string itself. Most strings (ids, numbers, names,
    // flags read from a response) are short, and keeping them here makes one allocation
    // of a string instead of two.
    static constexpr size_t kInlineUnits = 24;

    const char16_t* text_ = kEmpty;
    char16_t* owned_ = nullptr;
    size_t capacity_ = 0;
    char16_t inline_[kInlineUnits];
};

// Text for log and UI code that already holds UTF-16 literals.
inline OVAutoPtr<OVString> OVStr(std::u16string_view text) {
    return OVString::copy(text);
}
