/*
 * Checks the built-in catalogue without a service. Two instances must hold the same artists,
 * lyrics and station pools. Stations must cover five kinds of type, each with a non-empty pool,
 * and every artist, album and track record must be filled in. Explicit tracks must drop out when
 * not allowed, and station ids must resolve only within the given account.
 */
#include "service/Catalogue.h"

#include <gtest/gtest.h>
#include <set>

namespace {

using service::Catalogue;

TEST(CatalogueTest, IsTheSameOnEveryStart) {
    Catalogue a, b;
    ASSERT_EQ(a.artists().size(), b.artists().size());
    for (size_t i = 0; i < a.artists().size(); ++i) {
        EXPECT_EQ(a.artists()[i].name, b.artists()[i].name);
    }
    EXPECT_EQ(a.track("40010")->lyrics, b.track("40010")->lyrics);
    EXPECT_EQ(a.station("5101")->pool, b.station("5101")->pool);
}

TEST(CatalogueTest, HasStationsOfEveryKindAndFullRecords) {
    Catalogue catalogue;
    std::set<std::string> types;
    for (const auto& station : catalogue.stations()) {
        // Artist stations carry an id after "artist:", so they are folded into one kind before the
        // set is compared.
        types.insert(station.type.rfind("artist:", 0) == 0 ? "artist:" : station.type);
        EXPECT_FALSE(station.pool.empty()) << station.sid;
    }
    EXPECT_EQ(types, (std::set<std::string>{"", "artist:", "artistMix", "stations/editorial/8001",
                                            "talk"}));
    for (const auto& artist : catalogue.artists()) {
        EXPECT_FALSE(artist.bio.empty());
        for (const auto& albumId : artist.albumIds) {
            const auto* album = catalogue.album(albumId);
            EXPECT_FALSE(album->review.empty());
            EXPECT_FALSE(album->reviewAuthor.empty());
            for (const auto& trackId : album->trackIds) {
                const auto* track = catalogue.track(trackId);
                EXPECT_NE(track->lyrics.find('\n'), std::string::npos);
                EXPECT_FALSE(track->writers.empty());
                EXPECT_FALSE(track->publishers.empty());
            }
        }
    }
}

TEST(CatalogueTest, ExplicitTracksAreLeftOutWhenNotAllowed) {
    Catalogue catalogue;
    const auto& station = *catalogue.station("5101");
    bool sawExplicit = false;
    // Every pool position is tried both ways: with explicit off no track may be explicit, and with
    // it on at least one must be, so the filter is known to change something.
    for (std::uint64_t position = 0; position < station.pool.size(); ++position) {
        EXPECT_FALSE(catalogue.trackAt(station, position, false)->explicitContent);
        sawExplicit = sawExplicit || catalogue.trackAt(station, position, true)->explicitContent;
    }
    EXPECT_TRUE(sawExplicit);
}

TEST(CatalogueTest, ResolvesStationsOfAnAccount) {
    Catalogue catalogue;
    // Plain ids and paths under the same account resolve; "a" plus an artist id and "s" plus a
    // track id give a station of that artist. A path under another account, an unknown artist and
    // an empty id give nothing.
    EXPECT_EQ(catalogue.resolveStation("7", "5101")->sid, "5101");
    EXPECT_EQ(catalogue.resolveStation("7", "stations/7/5101")->sid, "stations/7/5101");
    EXPECT_EQ(catalogue.resolveStation("7", "stations/7/a20001")->artistId, "20001");
    EXPECT_EQ(catalogue.resolveStation("7", "stations/7/s40001")->artistId, "20001");
    EXPECT_FALSE(catalogue.resolveStation("7", "stations/8/5101"));
    EXPECT_FALSE(catalogue.resolveStation("7", "stations/7/a1"));
    EXPECT_FALSE(catalogue.resolveStation("7", ""));
}

} // namespace
