/*
 * Checks the rating request reader. A Request with acct and exactly one TrackRating or
 * ArtistRating yields the account, the kind, the item id from pid or artistid, the rating, the
 * station id and ctime. Refusals cover an unclosed Request, a missing acct, an unknown element, a
 * missing pid, a rating of 101 or with trailing text, and a non-numeric ctime. They also cover a
 * sid whose prefix is not the account or whose station part is empty, and two ratings in one
 * request.
 */
#include "service/RatingBody.h"

#include <gtest/gtest.h>

namespace {

using service::RatingBody;

TEST(RatingBodyTest, ReadsTrackAndArtistRatings) {
    auto track = RatingBody::parse("<Request acct=\"42\"><TrackRating pid=\"777\" rating=\"-100\" "
                                   "sid=\"42/5101\" ctime=\"1700000000\" /></Request>");
    ASSERT_TRUE(track);
    EXPECT_EQ(track->account, "42");
    EXPECT_FALSE(track->isArtist);
    EXPECT_EQ(track->itemId, "777");
    // A rating of -100 is accepted here and 0 for the artist below, while 101 is refused among the
    // bad bodies.
    EXPECT_EQ(track->rating, -100);
    // The sid is kept whole, with its account prefix.
    EXPECT_EQ(track->sid, "42/5101");
    EXPECT_EQ(track->ctime, 1700000000);

    auto artist =
        RatingBody::parse("<Request acct=\"42\"><ArtistRating artistid=\"9\" rating=\"0\" "
                          "sid=\"42/stations/42/a9\" ctime=\"5\" /></Request>");
    ASSERT_TRUE(artist);
    EXPECT_TRUE(artist->isArtist);
    EXPECT_EQ(artist->itemId, "9");
}

TEST(RatingBodyTest, RefusesAnythingElse) {
    for (const char* body : {
             "",
             "<Request acct=\"42\"><TrackRating pid=\"7\" rating=\"1\" sid=\"42/1\" ctime=\"5\" />",
             "<Request><TrackRating pid=\"7\" rating=\"1\" sid=\"42/1\" ctime=\"5\" /></Request>",
             "<Request acct=\"42\"><Rating pid=\"7\" rating=\"1\" sid=\"42/1\" ctime=\"5\" "
             "/></Request>",
             "<Request acct=\"42\"><TrackRating rating=\"1\" sid=\"42/1\" ctime=\"5\" /></Request>",
             "<Request acct=\"42\"><TrackRating pid=\"7\" rating=\"101\" sid=\"42/1\" ctime=\"5\" "
             "/></Request>",
             "<Request acct=\"42\"><TrackRating pid=\"7\" rating=\"1x\" sid=\"42/1\" ctime=\"5\" "
             "/></Request>",
             "<Request acct=\"42\"><TrackRating pid=\"7\" rating=\"1\" sid=\"43/1\" ctime=\"5\" "
             "/></Request>",
             "<Request acct=\"42\"><TrackRating pid=\"7\" rating=\"1\" sid=\"42/\" ctime=\"5\" "
             "/></Request>",
             "<Request acct=\"42\"><TrackRating pid=\"7\" rating=\"1\" sid=\"42/1\" ctime=\"soon\" "
             "/></Request>",
             "<Request acct=\"42\"><TrackRating pid=\"7\" rating=\"1\" sid=\"42/1\" ctime=\"5\" />"
             "<TrackRating pid=\"8\" rating=\"1\" sid=\"42/1\" ctime=\"5\" /></Request>",
         }) {
        EXPECT_FALSE(RatingBody::parse(body)) << body;
    }
}

} // namespace
