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
