/*
 * Tests the next-track parser. It reads the status and code of the answer, and fills a next track
 * and an on-deck track from Track elements found inside Next and OnDeck. Both tracks are non-null
 * after any parse, with fields left null where nothing was read. Each parse makes new track
 * objects.
 */
#include "model/OVTrackXMLParser.h"
#include "tests/model/ModelTestSupport.h"

#include <gtest/gtest.h>

using modeltest::fixture;
using modeltest::utf8;

TEST(OVTrackXMLParserTest, ReadsNextAndOnDeckTracks) {
    OVTrackXMLParser parser;
    std::u16string body = fixture("track/next_track.xml");
    ASSERT_TRUE(parser.parse(body.c_str()));
    EXPECT_EQ(utf8(parser.status()), "ok");
    // The code is kept as text and converted with intValueOf.
    EXPECT_EQ(OVBaseXMLParser::intValueOf(parser.code().get()), 200);

    OVAutoPtr<OVTrack> next = parser.nextTrack();
    ASSERT_TRUE(next);
    EXPECT_EQ(utf8(next->sid()), "st/881");
    EXPECT_EQ(utf8(next->tid()), "t-5521");
    EXPECT_EQ(utf8(next->fid()), "f-77");
    EXPECT_EQ(utf8(next->pid()), "p-5521");
    EXPECT_EQ(utf8(next->type()), "track");
    EXPECT_EQ(utf8(next->tlen()), "215");
    EXPECT_EQ(next->trackLength(), 215);
    // The audio gain is a signed number and can be negative.
    EXPECT_EQ(next->audioGain(), -6);
    EXPECT_EQ(utf8(next->artist()), "The Lantern Keepers");
    EXPECT_EQ(utf8(next->artistid()), "a-301");
    EXPECT_EQ(utf8(next->album()), "Harbour Lights");
    EXPECT_EQ(utf8(next->albumid()), "al-9001");
    EXPECT_EQ(utf8(next->title()), "Tide & Time");
    EXPECT_EQ(utf8(next->year()), "2004");
    EXPECT_EQ(utf8(next->arate()), "3");
    EXPECT_EQ(utf8(next->trate()), "4");
    EXPECT_EQ(utf8(next->skip()), "1");
    EXPECT_EQ(utf8(next->copyright()), "(p) 2004 Quay Records");
    EXPECT_EQ(utf8(next->upnext()), "Salt Wind");
    EXPECT_EQ(utf8(next->upnext_albumid()), "al-9002");
    EXPECT_EQ(utf8(next->URL()), "http://media.orvella.localhost/stream/t-5521.ogg?s=881");
    EXPECT_EQ(utf8(next->ImpTracking()), "http://www.orvella.localhost/imp?id=5521");
    EXPECT_EQ(utf8(next->skips()), "4");

    OVAutoPtr<OVTrack> onDeck = parser.onDeckTrack();
    ASSERT_TRUE(onDeck);
    EXPECT_EQ(utf8(onDeck->tid()), "t-6610");
    EXPECT_EQ(onDeck->trackLength(), 187);
    EXPECT_EQ(onDeck->audioGain(), 2);
    EXPECT_EQ(utf8(onDeck->URL()), "http://media.orvella.localhost/stream/t-6610.ogg?s=881");
    // Absent attributes stay null; the next-track-only fields never reach the on-deck track.
    EXPECT_EQ(utf8(onDeck->arate()), "<null>");
    EXPECT_EQ(utf8(onDeck->ImpTracking()), "<null>");
    EXPECT_EQ(utf8(onDeck->skips()), "<null>");
}

// Both documents run through one parser, which also checks that the second parse replaces the
// first one's tracks.
TEST(OVTrackXMLParserTest, SpotAndAdDocuments) {
    OVTrackXMLParser parser;
    std::u16string spot = fixture("track/spot.xml");
    ASSERT_TRUE(parser.parse(spot.c_str()));
    EXPECT_EQ(utf8(parser.nextTrack()->type()), "spot");
    EXPECT_EQ(utf8(parser.nextTrack()->URL()), "http://www.orvella.localhost/ad/resolve?slot=1");
    EXPECT_EQ(utf8(parser.nextTrack()->tlen()), "<null>");
    // A null tlen gives length 0; further down, an empty tlen also gives 0.
    EXPECT_EQ(parser.nextTrack()->trackLength(), 0);
    // No "OnDeck": an empty track, never null.
    ASSERT_TRUE(parser.onDeckTrack());
    EXPECT_EQ(utf8(parser.onDeckTrack()->type()), "<null>");

    std::u16string ad = fixture("track/ad.xml");
    ASSERT_TRUE(parser.parse(ad.c_str()));
    OVAutoPtr<OVTrack> next = parser.nextTrack();
    EXPECT_EQ(utf8(next->type()), "ad");
    // "ImpTracking" before the track, outside it but inside "Next", is read.
    EXPECT_EQ(utf8(next->ImpTracking()), "http://www.orvella.localhost/ad/impression?id=ad-7");
    EXPECT_EQ(utf8(next->tlen()), "");
    EXPECT_EQ(next->trackLength(), 0);
}

// A failure answer still yields non-null, empty tracks alongside its status and code.
TEST(OVTrackXMLParserTest, FailureAnswerLeavesEmptyTracksAndTheCode) {
    OVTrackXMLParser parser;
    std::u16string body = fixture("track/skip_limit.xml");
    ASSERT_TRUE(parser.parse(body.c_str()));
    EXPECT_EQ(utf8(parser.status()), "fail");
    EXPECT_EQ(OVBaseXMLParser::intValueOf(parser.code().get()), 445);
    ASSERT_TRUE(parser.nextTrack());
    EXPECT_EQ(utf8(parser.nextTrack()->type()), "<null>");
}

// A Track outside Next and OnDeck fills neither track, while the skips attribute of NextTrack is
// still read.
TEST(OVTrackXMLParserTest, TrackOutsideNextAndOnDeckFillsNothing) {
    OVTrackXMLParser parser;
    std::u16string body = fixture("track/stray_track.xml");
    ASSERT_TRUE(parser.parse(body.c_str()));
    for (const OVAutoPtr<OVTrack>& track : {parser.nextTrack(), parser.onDeckTrack()}) {
        EXPECT_EQ(utf8(track->tid()), "<null>");
        EXPECT_EQ(utf8(track->URL()), "<null>");
        EXPECT_EQ(utf8(track->ImpTracking()), "<null>");
    }
    EXPECT_EQ(utf8(parser.nextTrack()->skips()), "1");
}

// Each row gives a document and what the next and on-deck tracks must hold after it is parsed.
struct TrackCase {
    const char* name;
    const char16_t* document;
    const char* nextTid;
    const char* nextUrl;
    const char* skips;
    const char* onDeckTid;
    int32_t nextLength;
    int32_t nextGain;
};

// Lets gtest print a failing parameter by its case name instead of its raw bytes.
void PrintTo(const TrackCase& c, std::ostream* os) {
    *os << c.name;
}

class TrackCaseTest : public ::testing::TestWithParam<TrackCase> {};

TEST_P(TrackCaseTest, Reads) {
    const TrackCase& c = GetParam();
    OVTrackXMLParser parser;
    ASSERT_TRUE(parser.parse(c.document));
    EXPECT_EQ(utf8(parser.nextTrack()->tid()), c.nextTid);
    EXPECT_EQ(utf8(parser.nextTrack()->URL()), c.nextUrl);
    EXPECT_EQ(utf8(parser.nextTrack()->skips()), c.skips);
    EXPECT_EQ(utf8(parser.onDeckTrack()->tid()), c.onDeckTid);
    EXPECT_EQ(parser.nextTrack()->trackLength(), c.nextLength);
    EXPECT_EQ(parser.nextTrack()->audioGain(), c.nextGain);
}

// In "SecondTrackInNextWritesOverTheFirst", the second Track overwrites tid and gain but keeps
// tlen 10, because it has no tlen of its own. A Next inside OnDeck fills the next track. Text
// after a nested child replaces the URL text before it. A cut document keeps the attributes read
// before the break.
const TrackCase kTrackCases[] = {
    {"SkipsBeforeNext", u"<NextTrack skips=\"3\"><Next><Track tid=\"a\"/></Next></NextTrack>", "a",
     "<null>", "3", "<null>", 0, 0},
    {"TrackInBothCountsAsNext", u"<r><OnDeck><Next><Track tid=\"a\"/></Next></OnDeck></r>", "a",
     "<null>", "<null>", "<null>", 0, 0},
    {"SecondTrackInNextWritesOverTheFirst",
     u"<Next><Track tid=\"a\" tlen=\"10\"/><Track tid=\"b\" audiogain=\"3\"/></Next>", "b",
     "<null>", "<null>", "<null>", 10, 3},
    {"NonNumericLengthKeepsText",
     u"<Next><Track tid=\"a\" tlen=\"long\" audiogain=\"loud\"/></Next>", "a", "<null>", "<null>",
     "<null>", 0, 0},
    {"WrongCaseIgnored",
     u"<next><track tid=\"a\"><url>x</url></track></next><NEXTTRACK skips=\"1\"/>", "<null>",
     "<null>", "<null>", "<null>", 0, 0},
    {"UrlOutsideTrackIgnored", u"<Next><URL>x</URL><Track tid=\"a\"/></Next>", "a", "<null>",
     "<null>", "<null>", 0, 0},
    {"UrlTextAfterNestedChild", u"<Next><Track tid=\"a\"><URL>http://x/<b/>y</URL></Track></Next>",
     "a", "y", "<null>", "<null>", 0, 0},
    {"TruncatedKeepsWhatWasRead",
     u"<Response status=\"ok\"><NextTrack skips=\"5\"><Next><Track tid=\"a\" tlen=\"99\"><URL>ht",
     "a", "<null>", "5", "<null>", 99, 0},
    {"NotXml", u"this is not a document", "<null>", "<null>", "<null>", "<null>", 0, 0},
    {"Empty", u"", "<null>", "<null>", "<null>", "<null>", 0, 0},
    {"OnDeckOnly", u"<OnDeck><Track tid=\"d\"><URL>u</URL></Track></OnDeck>", "<null>", "<null>",
     "<null>", "d", 0, 0},
};

// The case name becomes the test name, so names must be unique and contain only letters, digits
// and underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Cases, TrackCaseTest, ::testing::ValuesIn(kTrackCases),
                         [](const ::testing::TestParamInfo<TrackCase>& param) {
                             return std::string(param.param.name);
                         });

// Both the next and the on-deck tracks are new after the second parse, and the old next track
// keeps "first".
TEST(OVTrackXMLParserTest, EverySecondParseMakesNewTracksAndLeavesOldOnesAlone) {
    OVTrackXMLParser parser;
    ASSERT_TRUE(parser.parse(u"<Next><Track tid=\"first\"/></Next>"));
    OVAutoPtr<OVTrack> first = parser.nextTrack();
    OVAutoPtr<OVTrack> firstOnDeck = parser.onDeckTrack();
    ASSERT_TRUE(parser.parse(u"<Next><Track tid=\"second\"/></Next>"));
    EXPECT_NE(parser.nextTrack().get(), first.get());
    EXPECT_NE(parser.onDeckTrack().get(), firstOnDeck.get());
    EXPECT_EQ(utf8(first->tid()), "first");
    EXPECT_EQ(utf8(parser.nextTrack()->tid()), "second");
}

TEST(OVTrackXMLParserTest, NewTracksShowThePlaceholderPicture) {
    OVAutoPtr<OVObject> placeholder = OVMake<OVObject>();
    // The placeholder is a static setting: it must be set before the parse so that new tracks pick
    // it up, and it is reset to null at the end so that it does not reach other tests.
    OVTrack::setPlaceholderImage(placeholder);
    OVTrackXMLParser parser;
    ASSERT_TRUE(parser.parse(u"<Next><Track tid=\"a\"/></Next>"));
    EXPECT_EQ(parser.nextTrack()->albumArtImage().get(), placeholder.get());
    EXPECT_EQ(parser.nextTrack()->artistImage().get(), placeholder.get());
    EXPECT_FALSE(parser.nextTrack()->trackInfo());
    EXPECT_FALSE(parser.nextTrack()->skipped());
    EXPECT_EQ(parser.nextTrack()->elapsedSeconds(), 0);
    OVTrack::setPlaceholderImage(nullptr);
}
