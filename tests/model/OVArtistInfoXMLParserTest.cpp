/*
 * Tests that the artist info parser keeps the text of the first artistBio element that has any
 * text, matching the name case-sensitively. When there is no such element the bio stays null and
 * is expected as "<null>". An empty artistBio gives "".
 */
#include "model/OVArtistInfoXMLParser.h"
#include "tests/model/ModelTestSupport.h"

#include <gtest/gtest.h>

using modeltest::fixture;
using modeltest::utf8;

TEST(OVArtistInfoXMLParserTest, FirstBiographyWithTextWins) {
    struct Case {
        const char* name;
        std::u16string document;
        const char* bio;
    };
    // In the last case the second artistBio holds another one inside it, yet "one" stays because a
    // bio with text was already taken.
    const Case cases[] = {
        {"FixtureFirstEmpty", fixture("artist_info/artist.xml"),
         "The Lantern Keepers formed in a fishing town in 1998 and have made five albums since."},
        {"FirstWithTextStays", u"<r><artistBio>one</artistBio><artistBio>two</artistBio></r>",
         "one"},
        {"FirstEmptySecondTaken", u"<r><artistBio/><artistBio>two</artistBio></r>", "two"},
        {"OnlyEmpty", u"<r><artistBio></artistBio></r>", ""},
        {"None", u"<r/>", "<null>"},
        {"WrongCase", u"<r><artistbio>x</artistbio></r>", "<null>"},
        {"IgnoredLaterOneInsideCollectedText",
         u"<r><artistBio>one</artistBio><artistBio>a<artistBio>b</artistBio>c</artistBio></r>",
         "one"},
    };
    for (const Case& c : cases) {
        OVArtistInfoXMLParser parser;
        ASSERT_TRUE(parser.parse(c.document.c_str())) << c.name;
        ASSERT_TRUE(parser.artistInfo()) << c.name;
        EXPECT_EQ(utf8(parser.artistInfo()->artistBio()), c.bio) << c.name;
    }
}
