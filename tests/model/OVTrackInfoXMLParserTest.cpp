/*
 * Tests the track-info parser. It fills one OVTrackInfo with the lyrics text and the writers,
 * publishers and type attributes, and it makes a new object on every parse.
 */
#include "model/OVTrackInfoXMLParser.h"
#include "tests/model/ModelTestSupport.h"

#include <gtest/gtest.h>

using modeltest::fixture;
using modeltest::utf8;

TEST(OVTrackInfoXMLParserTest, ReadsLyricsAfterTheLastNestedTag) {
    OVTrackInfoXMLParser parser;
    std::u16string body = fixture("track_info/lyrics.xml");
    ASSERT_TRUE(parser.parse(body.c_str()));
    OVAutoPtr<OVTrackInfo> info = parser.trackInfo();
    ASSERT_TRUE(info);
    // The empty line-break element empties what came before it.
    EXPECT_EQ(utf8(info->lyrics()), "and every boat that leaves here\nis a promise carried on.");
    EXPECT_EQ(utf8(info->writers()), "A. Quay; M. Sol");
    EXPECT_EQ(utf8(info->publishers()), "Quay Songs");
    EXPECT_EQ(utf8(info->type()), "full");
}

TEST(OVTrackInfoXMLParserTest, Cases) {
    struct Case {
        const char* name;
        const char16_t* document;
        const char* lyrics;
        const char* writers;
        const char* type;
    };
    // A later lyrics element replaces the text and the attributes it carries, but "t1" stays
    // because the second element has no type. A self-closing element gives empty text. A cut
    // document keeps the attributes but not the text. With nesting, only the inner "b" is kept.
    const Case cases[] = {
        {"LaterLyricsReplaceTextAndPresentAttributes",
         u"<r><lyrics writers=\"w1\" type=\"t1\">one</lyrics><lyrics "
         u"writers=\"w2\">two</lyrics></r>",
         "two", "w2", "t1"},
        {"NoLyrics", u"<Response status=\"ok\"/>", "<null>", "<null>", "<null>"},
        {"EmptyLyrics", u"<lyrics/>", "", "<null>", "<null>"},
        {"WrongCase", u"<Lyrics writers=\"w\">x</Lyrics>", "<null>", "<null>", "<null>"},
        {"Truncated", u"<r><lyrics writers=\"w\">half a li", "<null>", "w", "<null>"},
        {"NestedLyricsOuterGivesNothingMore", u"<lyrics>a<lyrics>b</lyrics>c</lyrics>", "b",
         "<null>", "<null>"},
    };
    for (const Case& c : cases) {
        OVTrackInfoXMLParser parser;
        ASSERT_TRUE(parser.parse(c.document)) << c.name;
        ASSERT_TRUE(parser.trackInfo()) << c.name;
        EXPECT_EQ(utf8(parser.trackInfo()->lyrics()), c.lyrics) << c.name;
        EXPECT_EQ(utf8(parser.trackInfo()->writers()), c.writers) << c.name;
        EXPECT_EQ(utf8(parser.trackInfo()->type()), c.type) << c.name;
    }
}

// The first object keeps "one" after the second parse, so the parser never writes into an object
// it has already handed out.
TEST(OVTrackInfoXMLParserTest, EveryParseMakesANewObject) {
    OVTrackInfoXMLParser parser;
    ASSERT_TRUE(parser.parse(u"<lyrics>one</lyrics>"));
    OVAutoPtr<OVTrackInfo> first = parser.trackInfo();
    ASSERT_TRUE(parser.parse(u"<r/>"));
    EXPECT_NE(parser.trackInfo().get(), first.get());
    EXPECT_EQ(utf8(parser.trackInfo()->lyrics()), "<null>");
    EXPECT_EQ(utf8(first->lyrics()), "one");
}
