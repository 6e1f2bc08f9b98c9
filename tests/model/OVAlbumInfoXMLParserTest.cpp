/*
 * Feeds album documents to the album info parser and checks the four fields it extracts. utf8
 * shows a null field as "<null>", so an absent field differs from an empty one.
 */
#include "model/OVAlbumInfoXMLParser.h"
#include "tests/model/ModelTestSupport.h"

#include <gtest/gtest.h>

using modeltest::fixture;
using modeltest::utf8;

TEST(OVAlbumInfoXMLParserTest, Cases) {
    struct Case {
        const char* name;
        std::u16string document;
        const char* id;
        const char* copyright;
        const char* review;
        const char* author;
    };
    const Case cases[] = {
        {"Fixture", fixture("album_info/album.xml"), "al-9001", "(c) 2004 Quay Records",
         "A warm, unhurried record about harbours and the people who wait in them.", "R. Marsh"},
        {"CopyrightNeedsId", u"<album copyright=\"c\"><albumReview>r</albumReview></album>",
         "<null>", "<null>", "r", "<null>"},
        {"LaterReviewReplaces",
         u"<r><albumReview author=\"a\">one</albumReview><albumReview>two</albumReview></r>",
         "<null>", "<null>", "two", "a"},
        {"Nothing", u"<Response/>", "<null>", "<null>", "<null>", "<null>"},
        {"WrongCase", u"<Album id=\"1\"><AlbumReview>x</AlbumReview></Album>", "<null>", "<null>",
         "<null>", "<null>"},
        {"NotXml", u"{\"album\":1}", "<null>", "<null>", "<null>", "<null>"},
    };
    for (const Case& c : cases) {
        OVAlbumInfoXMLParser parser;
        // Parsing reports success and yields album info even for a document with no album, or one
        // that is not XML.
        ASSERT_TRUE(parser.parse(c.document.c_str())) << c.name;
        OVAutoPtr<OVAlbumInfo> info = parser.albumInfo();
        ASSERT_TRUE(info) << c.name;
        EXPECT_EQ(utf8(info->id()), c.id) << c.name;
        EXPECT_EQ(utf8(info->copyright()), c.copyright) << c.name;
        EXPECT_EQ(utf8(info->albumReview()), c.review) << c.name;
        EXPECT_EQ(utf8(info->author()), c.author) << c.name;
    }
}
