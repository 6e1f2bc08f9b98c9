#include "platform/text/TextCodec.h"

#include <gtest/gtest.h>

namespace {

using platform::TextCodec;

TEST(TextCodec, RoundTripsEveryPlane) {
    const std::u16string text = u"a\u00e9\u266a\U0001F3B5z";
    EXPECT_EQ(TextCodec::utf8ToUtf16(TextCodec::utf16ToUtf8(text)), text);
    EXPECT_EQ(TextCodec::utf16ToUtf8(text), "a\xc3\xa9\xe2\x99\xaa\xf0\x9f\x8e\xb5z");
}

TEST(TextCodec, BadInputBecomesReplacementCharactersNotFailure) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
    };
    const Case cases[] = {
        {"ok\xff!", u"ok\ufffd!"},
        {"cut\xe2\x99", u"cut\ufffd\ufffd"}, // one per byte of the cut sequence
        {"\xc0\x80", u"\ufffd\ufffd"},
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"", u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextCodec::utf8ToUtf16(c.utf8), c.utf16);
    }
    // Lone surrogates on the way out.
    EXPECT_EQ(TextCodec::utf16ToUtf8(std::u16string(1, u'\xd800') + u"x"), "\xef\xbf\xbdx");
    EXPECT_EQ(TextCodec::utf16ToUtf8(std::u16string(1, u'\xdc00')), "\xef\xbf\xbd");
}

} // namespace

namespace {

// Inputs where a hand decoder could part from the repairing conversion.
const std::string kAwkwardInputs[] = {
    "",
    "plain ascii",
    "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5", // two, three and four bytes
    std::string("nul\0inside", 10),              // NUL kept as a unit
    "\xC0\xAF",                                  // overlong slash
    "\xE0\x80\xAF",                              // overlong, three bytes
    "\xED\xA0\x80",                              // a surrogate written out
    "\xF4\x90\x80\x80",                          // past U+10FFFF
    "\xF5\x80\x80\x80",                          // no such lead byte
    "cut \xE2\x82",                              // sequence cut short at the end
    "\xE2\x82 then more",                        // and in the middle
    "\x80 lone continuation",
    "\xEF\xBF\xBE\xEF\xBF\xBF", // noncharacters are well-formed
    "\xEF\xBB\xBF"
    "BOM",
};

} // namespace

TEST(TextCodec, AppendingGivesExactlyTheConversion) {
    for (const std::string& input : kAwkwardInputs) {
        SCOPED_TRACE(testing::PrintToString(input));
        std::u16string out = u"kept:";
        platform::TextCodec::appendUtf8AsUtf16(input, out);
        EXPECT_EQ(out, u"kept:" + platform::TextCodec::utf8ToUtf16(input));
    }
}

TEST(TextCodec, PlainUtf8IsWhatARoundTripLeavesUnchanged) {
    for (const std::string& input : kAwkwardInputs) {
        SCOPED_TRACE(testing::PrintToString(input));
        std::string back =
            platform::TextCodec::utf16ToUtf8(platform::TextCodec::utf8ToUtf16(input));
        bool noNul = input.find('\0') == std::string::npos;
        if (platform::TextCodec::isPlainUtf8(input)) {
            EXPECT_EQ(back, input);
            EXPECT_TRUE(noNul);
        } else {
            EXPECT_TRUE(back != input || !noNul);
        }
    }
}

// The check passes long ASCII runs a block at a time and looks at other characters one by
// one: a fault at any position of a block, or a character split by the end, is still found.
TEST(TextCodec, PlainUtf8FindsAFaultWhereverItSits) {
    const std::string run(41, 'a'); // more than two blocks, not a multiple of eight
    struct Case {
        std::string text;
        bool plain;
    };
    std::vector<Case> cases = {
        {"", true},
        {run, true},
        {run + "\xC3\xA9" + run + "\xF0\x9F\x8E\xB5" + run, true},
        {"\xF4\x8F\xBF\xBF", true},  // the last code point
        {"\xF4\x90\x80\x80", false}, // past it
        {"\xED\xA0\x80", false},     // a surrogate
        {"\xC0\xAF", false},         // overlong
        {"\x80" + run, false},       // a lone continuation byte
        {run + "\xE2\x82", false},   // cut short by the end
        {run + "\xC3", false},
        {run + "\xFF" + run, false},
    };
    for (size_t at = 0; at + 1 < run.size(); ++at) {
        std::string withNul = run;
        withNul[at] = '\0';
        cases.push_back({withNul, false});
        std::string withBad = run;
        withBad[at] = '\xFE';
        cases.push_back({withBad, false});
        std::string withGood = run;
        withGood.replace(at, 2, "\xC3\xA9");
        cases.push_back({withGood, true});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(platform::TextCodec::isPlainUtf8(c.text), c.plain);
        // The same as a round trip says.
        if (c.plain) {
            EXPECT_EQ(platform::TextCodec::utf16ToUtf8(platform::TextCodec::utf8ToUtf16(c.text)),
                      c.text);
        }
    }
}
