/*
 * Tests the search results parser. It turns each direct child of a root results element into one
 * item with a type number and an id, keeps document order, matches names case-sensitively and
 * stops adding at kMaxResults. The first test reads the fields of typed items through dynamicCast.
 * The case table checks what opens a result list at all.
 */
#include "model/OVSearchResultsXMLParser.h"
#include "model/OVSearchResultsItemArtist.h"
#include "model/OVSearchResultsItemSong.h"
#include "tests/model/ModelTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using modeltest::fixture;
using modeltest::utf8;

namespace {

// "type:id" for each result.
std::vector<std::string> summary(const OVSearchResultsArray& results) {
    std::vector<std::string> out;
    for (const OVAutoPtr<OVSearchResultsItem>& item : results) {
        out.push_back(std::to_string(item->itemType()) + ":" + utf8(item->id()));
    }
    return out;
}

} // namespace

TEST(OVSearchResultsXMLParserTest, ReadsDirectChildrenInOrder) {
    OVSearchResultsXMLParser parser;
    std::u16string body = fixture("search_results/results.xml");
    ASSERT_TRUE(parser.parse(body.c_str()));
    OVAutoPtr<OVSearchResultsArray> results = parser.results();
    EXPECT_EQ(summary(*results),
              (std::vector<std::string>{"0:a-301", "1:t-5521", "2:stations/200/777", "0:a-404"}));

    // dynamicCast yields null for another item type, so the ASSERT stops before a wrong-typed
    // dereference. Index 0 being an artist and index 1 a song matches type numbers 0 and 1 in the
    // summary.
    auto artist = results->objectAtIndex(0).dynamicCast<OVSearchResultsItemArtist>();
    ASSERT_TRUE(artist);
    EXPECT_EQ(utf8(artist->score()), "0.98");
    EXPECT_EQ(utf8(artist->name()), "The Lantern Keepers");
    EXPECT_EQ(utf8(artist->popularity()), "71");
    EXPECT_EQ(utf8(artist->trackCount()), "54");
    EXPECT_EQ(utf8(artist->releaseYear()), "1999");

    auto song = results->objectAtIndex(1).dynamicCast<OVSearchResultsItemSong>();
    ASSERT_TRUE(song);
    EXPECT_EQ(utf8(song->name()), "Tide & Time");
    EXPECT_EQ(utf8(song->artistId()), "a-301");
    EXPECT_EQ(utf8(song->artistName()), "The Lantern Keepers");

    // Fields whose element is missing stay null rather than empty.
    auto bare = results->objectAtIndex(3).dynamicCast<OVSearchResultsItemArtist>();
    ASSERT_TRUE(bare);
    EXPECT_EQ(utf8(bare->trackCount()), "<null>");
    EXPECT_EQ(utf8(bare->score()), "<null>");
}

// Truncated keeps the artist whose tag closed before the cut and drops the unfinished song tag.
// DeeperIgnored shows that a song inside another element or inside a song is not taken, only the
// direct child with id 2. parse returns true and results() is non-null even when nothing matched.
TEST(OVSearchResultsXMLParserTest, OnlyTheRootResultsOpensAnything) {
    struct Case {
        const char* name;
        std::u16string document;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"WrappedInResponse", fixture("search_results/wrong_root.xml"), {}},
        {"EmptyResults", u"<results/>", {}},
        {"WrongCaseRoot", u"<Results><artist id=\"1\"/></Results>", {}},
        {"WrongCaseChild", u"<results><Artist id=\"1\"/><SONG id=\"2\"/></results>", {}},
        {"Truncated", u"<results><artist id=\"1\"/><song id=\"2\"", {"0:1"}},
        {"NotXml", u"no results", {}},
        {"DeeperIgnored",
         u"<results><x><song id=\"1\"/></x><song id=\"2\"><song id=\"3\"/></song></results>",
         {"1:2"}},
    };
    for (const Case& c : cases) {
        OVSearchResultsXMLParser parser;
        ASSERT_TRUE(parser.parse(c.document.c_str())) << c.name;
        ASSERT_TRUE(parser.results()) << c.name;
        EXPECT_EQ(summary(*parser.results()), c.expected) << c.name;
    }
}

// Ten elements past kMaxResults are built, and the count stops at exactly kMaxResults.
TEST(OVSearchResultsXMLParserTest, ResultCountIsCapped) {
    std::string document = "<results>";
    for (size_t i = 0; i < OVSearchResultsXMLParser::kMaxResults + 10; ++i) {
        document += "<station/>";
    }
    document += "</results>";
    std::u16string body = modeltest::widen(document);
    OVSearchResultsXMLParser parser;
    ASSERT_TRUE(parser.parse(body.c_str()));
    EXPECT_EQ(parser.results()->count(), OVSearchResultsXMLParser::kMaxResults);
}
