/*
 * Exercises a UTF-16 string type that either refers to a caller's buffer or owns its own text. It
 * covers building strings from wide, narrow and numeric input, reading numbers back out of them,
 * and editing them in place. Every case compares view() with the expected UTF-16, so that view is
 * the common yardstick throughout. Ownership runs through several cases: wrapped text tracks the
 * caller's buffer until an edit makes the string take a copy, while a copy is unaffected by later
 * changes to its source.
 */
#include "foundation/OVString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

namespace {

TEST(OVString, WrapRefersToTheCallersBufferWithoutCopying) {
    char16_t buffer[] = u"0:00";
    OVAutoPtr<OVString> label = OVString::wrap(buffer);
    EXPECT_FALSE(label->owned());
    // Pointer equality, not text equality: text() hands back the very array that was wrapped.
    EXPECT_EQ(label->text(), buffer);
    // The owner rewrites its buffer in place; the string shows the new text.
    buffer[0] = u'1';
    buffer[3] = u'5';
    EXPECT_EQ(label->view(), u"1:05");
}

TEST(OVString, CopyOwnsItsText) {
    std::u16string source = u"Orvella";
    OVAutoPtr<OVString> copy = OVString::copy(source.c_str());
    // Changing the source after the copy shows the string holds its own characters.
    source[0] = u'X';
    EXPECT_TRUE(copy->owned());
    EXPECT_EQ(copy->view(), u"Orvella");
    // A null source gives an empty string rather than a null result.
    EXPECT_EQ(OVString::copy(static_cast<const char16_t*>(nullptr))->length(), 0u);
}

TEST(OVString, FromNarrowConvertsUtf8) {
    // A two-byte and a three-byte UTF-8 sequence each become one UTF-16 unit.
    EXPECT_EQ(OVString::fromNarrow("Bj\xc3\xb6rk \xe2\x99\xaa")->view(), u"Bj\u00f6rk \u266a");
    EXPECT_EQ(OVString::fromNarrow("")->length(), 0u);
}

TEST(OVString, WithCapacityIsEmptyAndWritable) {
    OVAutoPtr<OVString> s = OVString::withCapacity(5);
    EXPECT_EQ(s->length(), 0u);
    EXPECT_GE(s->capacity(), 5u);
    // The writable room starts zeroed: after two characters are written, view() ends at the
    // untouched third slot.
    char16_t* buffer = s->mutableText();
    buffer[0] = u'a';
    buffer[1] = u'b';
    EXPECT_EQ(s->view(), u"ab");
}

// Short text is kept inside the string and longer text in a buffer of its own; text of
// every length around that limit, and edits that move it from one to the other either
// way, keep exactly their characters and a writable room of the asked size.
TEST(OVString, TextOfAnyLengthSurvivesCopiesAndEdits) {
    // The lengths sit on both sides of the limit the comment above describes, so each storage
    // path, and a crossing by edit in either direction, is taken.
    for (size_t length : {0u, 1u, 22u, 23u, 24u, 25u, 47u, 48u, 200u}) {
        SCOPED_TRACE(length);
        std::u16string text;
        for (size_t i = 0; i < length; ++i) {
            text.push_back(static_cast<char16_t>(u'a' + i % 26));
        }
        OVAutoPtr<OVString> copy = OVString::copy(text);
        EXPECT_EQ(copy->view(), text);

        OVAutoPtr<OVString> grown = OVString::copy(text);
        // Appending ten characters pushes the shorter texts across the limit.
        grown->append(u"0123456789");
        EXPECT_EQ(grown->view(), text + u"0123456789");
        // Replacing those ten characters with one brings the text back below it.
        grown->replaceAll(u"0123456789", u"!");
        EXPECT_EQ(grown->view(), text + u"!");

        OVAutoPtr<OVString> room = OVString::withCapacity(length);
        ASSERT_GE(room->capacity(), length);
        std::copy(text.begin(), text.end(), room->mutableText());
        EXPECT_EQ(room->view(), text);
        // The room has one slot past capacity(), and that slot is a terminator even when every
        // writable slot is filled.
        EXPECT_EQ(room->text()[room->capacity()], u'\0');
    }
    // A long string edited down to a short one.
    OVAutoPtr<OVString> shrinking = OVString::copy(std::u16string(100, u'x'));
    // A single replacement shrinks a hundred characters to one.
    shrinking->replaceAll(std::u16string(100, u'x'), u"y");
    EXPECT_EQ(shrinking->view(), u"y");
}

TEST(OVString, FromIntFollowsTheClassicConversion) {
    struct Case {
        int32_t value;
        int radix;
        std::u16string_view expected;
    };
    // Negative values print with a sign in radix 10 but as their 32-bit two's-complement pattern
    // in radix 16, as -1 gives ffffffff. Digits above 9 are lowercase, up to z in radix 36, and
    // INT32_MIN converts without overflowing.
    const Case cases[] = {
        {10, 16, u"a"},
        {0, 10, u"0"},
        {0, 16, u"0"},
        {255, 16, u"ff"},
        {-42, 10, u"-42"},
        {-1, 16, u"ffffffff"},
        {INT32_MIN, 10, u"-2147483648"},
        {INT32_MAX, 10, u"2147483647"},
        {35, 36, u"z"},
        {5, 2, u"101"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OVString::fromInt(c.value, c.radix)->view(), c.expected)
            << c.value << " in radix " << c.radix;
    }
}

TEST(OVString, FromInt64IsDecimal) {
    // 1234567890123 is beyond the 32-bit range, so this needs the wider conversion, and INT64_MIN
    // keeps its full magnitude.
    EXPECT_EQ(OVString::fromInt64(1234567890123LL)->view(), u"1234567890123");
    EXPECT_EQ(OVString::fromInt64(INT64_MIN)->view(), u"-9223372036854775808");
}

TEST(OVString, ConcatStopsAtTheFirstNullPieceAndTakesAtMostTen) {
    auto a = OVStr(u"a"), b = OVStr(u"b"), c = OVStr(u"c");
    // Pieces after the first null are ignored, so c never appears, and a leading null gives the
    // empty string.
    EXPECT_EQ(OVString::concat({a.get(), b.get(), nullptr, c.get()})->view(), u"ab");
    EXPECT_EQ(OVString::concat({nullptr, a.get()})->view(), u"");
    const OVString* eleven[11];
    for (auto& piece : eleven) {
        piece = a.get();
    }
    // Eleven one-character pieces give length 10: the eleventh is dropped.
    EXPECT_EQ(OVString::concat({eleven[0], eleven[1], eleven[2], eleven[3], eleven[4], eleven[5],
                                eleven[6], eleven[7], eleven[8], eleven[9], eleven[10]})
                  ->length(),
              10u);
}

TEST(OVString, PrefixTakesAtMostTheWholeString) {
    auto s = OVStr(u"Orvella");
    EXPECT_EQ(OVString::prefix(s.get(), 3)->view(), u"Orv");
    // A count beyond the length is clamped to the whole string, and a null source gives an empty
    // string rather than null.
    EXPECT_EQ(OVString::prefix(s.get(), 100)->view(), u"Orvella");
    EXPECT_EQ(OVString::prefix(nullptr, 3)->view(), u"");
}

TEST(OVString, IsNumeric) {
    struct Case {
        std::u16string_view text;
        bool numeric;
    };
    // Only ASCII digits count: empty text, a sign, a leading blank and an Arabic-Indic digit each
    // make the text non-numeric.
    const Case cases[] = {{u"", false},   {u"2010", true}, {u"20a0", false},  {u"-1", false},
                          {u" 1", false}, {u"0", true},    {u"\u0661", false}};
    for (const Case& c : cases) {
        EXPECT_EQ(OVStr(c.text)->isNumeric(), c.numeric) << OVStr(c.text)->utf8();
    }
}

TEST(OVString, IntValueReadsLikeTheStandardConversion) {
    struct Case {
        std::u16string_view text;
        int32_t value;
    };
    // ASCII whitespace is skipped, one sign may follow, and digits are read until the first
    // non-digit. Values beyond 32 bits clamp, as 99999999999 gives INT32_MAX. "- 5" gives 0
    // because the sign must be followed at once by a digit.
    const Case cases[] = {
        {u"42", 42},
        {u"  -17xyz", -17},
        {u"+8", 8},
        {u"", 0},
        {u"abc", 0},
        {u"\t\n 5", 5},
        {u"99999999999", INT32_MAX},
        {u"-99999999999", INT32_MIN},
        {u"- 5", 0},
        {u"2147483647", INT32_MAX},
        {u"-2147483648", INT32_MIN},
        {u"\u00a07", 0},   // a non-ASCII blank is not a blank
        {u"12\u0663", 12}, // nor is a non-ASCII digit a digit
        {u"\u00e9", 0},
    };
    for (const Case& c : cases) {
        const OVAutoPtr<OVString> text = OVStr(c.text);
        EXPECT_EQ(text->intValue(), c.value) << text->utf8();
        // Its UTF-8 bytes read the same.
        EXPECT_EQ(OVString::intValueOf(std::string_view(text->utf8())), c.value) << text->utf8();
    }
    // A null narrow input reads as 0.
    EXPECT_EQ(OVString::intValueOf(nullptr), 0);
    // The view's length of 3 includes an embedded NUL, and reading stops there, so the result is
    // 7, not 79.
    EXPECT_EQ(OVString::intValueOf(std::string_view("7\0"
                                                    "9",
                                                    3)),
              7);
}

TEST(OVString, AppendMakesAWrappedStringOwnItsText) {
    static const char16_t literal[] = u"Sign";
    // The wrapped text is a const literal, so append must not write into it.
    OVAutoPtr<OVString> s = OVString::wrap(literal);
    s->append(u" in");
    EXPECT_TRUE(s->owned());
    EXPECT_EQ(s->view(), u"Sign in");
    // The literal itself is left unchanged.
    EXPECT_EQ(std::u16string_view(literal), u"Sign");
    auto dots = OVStr(u"..");
    // This overload takes a null-terminated list of strings.
    s->append(dots.get(), nullptr);
    EXPECT_EQ(s->view(), u"Sign in..");
    // Appending a null string adds nothing.
    s->append(static_cast<const OVString*>(nullptr));
    EXPECT_EQ(s->view(), u"Sign in..");
}

TEST(OVString, ReplaceAllFillsTemplates) {
    struct Case {
        std::u16string_view text, search, replacement, expected;
    };
    // Inserted text is not searched again, so "aaa" with a replaced by aa gives six a's instead of
    // looping. An empty search string leaves the text as it is, and placeholders other than the
    // search are left alone.
    const Case cases[] = {
        {u"http://$storedomain$/x?u=$username$", u"$username$", u"bob",
         u"http://$storedomain$/x?u=bob"},
        {u"aaa", u"a", u"aa", u"aaaaaa"},
        {u"abc", u"x", u"y", u"abc"},
        {u"$a$$a$", u"$a$", u"", u""},
        {u"abc", u"", u"y", u"abc"},
    };
    for (const Case& c : cases) {
        auto s = OVStr(c.text);
        s->replaceAll(c.search, c.replacement);
        EXPECT_EQ(s->view(), c.expected);
    }
}

TEST(OVString, FormatProducesUtf16) {
    // The format string is narrow and printf-style; a %s argument is read as UTF-8, so its two
    // bytes become a single é.
    EXPECT_EQ(OVString::format("WM_SIZE: (%d, %d)", 480, 800)->view(), u"WM_SIZE: (480, 800)");
    EXPECT_EQ(OVString::format("%s", "\xc3\xa9")->view(), u"\u00e9");
}

} // namespace
