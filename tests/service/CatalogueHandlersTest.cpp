/*
 * Drives a running service process over HTTP as a signed-in basic account and checks the catalogue
 * pages: the station tree, station descriptions with pictures and sliders, track, album and artist
 * info pages, generated PNG pictures, and search. Each test gets a fresh service and client from
 * the fixture. SetUp signs in first, so every www() call carries that account's authorization.
 * Tests that need another account build a second client on the same service.
 */
#include "tests/service/ServiceTestClient.h"

#include <gtest/gtest.h>
#include <map>
#include <set>

namespace {

using servicetest::ServiceTestClient;

class CatalogueHandlersTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(client.signIn("basic@orvella.localhost", "basic123"), "1001");
    }
    ServiceTestClient::Response www(const std::string& path, bool https = false) {
        return client.get(client.url("www.", path, https), client.auth());
    }
    // Declared before client so it already exists when client is built from it, since members are
    // constructed in declaration order.
    testsupport::ServiceProcess service;
    ServiceTestClient client{service};
};

// Walks the flat element list of the tree: Category names are kept in order, and every Station is
// tallied by sid and by its type attribute, with a missing type recorded as empty.
TEST_F(CatalogueHandlersTest, StationListHasTheSpecialCategoriesThenGenresAndEveryStationKind) {
    auto list = www("xslt/stationTreeFull?domain=www.orvella.localhost&acctId=1001");
    ASSERT_EQ(list.attribute("Response", "status"), "ok");
    std::vector<std::string> categories;
    std::map<std::string, int> appearances;
    std::set<std::string> types;
    for (const auto& element : list.xml()) {
        if (element.name == "Category") {
            categories.push_back(element.attributes.at("name"));
        } else if (element.name == "Station") {
            ++appearances[element.attributes.at("sid")];
            auto type = element.attributes.find("type");
            types.insert(type == element.attributes.end() ? "" : type->second);
        }
    }
    // Only the first five categories are fixed; at least one more, a genre, must follow them.
    ASSERT_GE(categories.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(categories.begin(), categories.begin() + 5),
              (std::vector<std::string>{"Favorites", "Custom Stations", "Top Stations",
                                        "Recently Played", "Orvella Spotlight"}));
    // The client decodes category names once more, so markup arrives escaped twice.
    EXPECT_NE(std::find(categories.begin(), categories.end(), "Hip-Hop &amp; Rap"),
              categories.end());
    // appearances counts sid 5101 once for each category that lists it.
    EXPECT_GE(appearances["5101"], 2) << "a station in two categories";
    EXPECT_TRUE(types.count(""));                        // kind 1
    EXPECT_TRUE(types.count("artist:20001"));            // kind 2
    EXPECT_TRUE(types.count("artistMix"));               // kind 3
    EXPECT_TRUE(types.count("stations/editorial/8001")); // kind 4
    EXPECT_TRUE(types.count("talk"));                    // kind 0

    // Account 1002 is not the signed-in one, so its tree is refused with code 404; after the token
    // is cleared, the request for 1001 itself gets 401.
    EXPECT_EQ(www("xslt/stationTreeFull?domain=www.orvella.localhost&acctId=1002")
                  .attribute("Response", "code"),
              "404");
    client.setToken("");
    EXPECT_EQ(www("xslt/stationTreeFull?domain=www.orvella.localhost&acctId=1001")
                  .attribute("Response", "code"),
              "401");
}

TEST_F(CatalogueHandlersTest, RecentlyPlayedFollowsListening) {
    // Asking for the next track of station 5131 counts as listening, after which that station must
    // appear under Recently Played.
    www("wsv1/session/next2?aid=1001&sid=5131&format=WMAPv10_64&client=x", true);
    auto list = www("xslt/stationTreeFull?domain=www.orvella.localhost&acctId=1001");
    bool inRecent = false;
    bool found = false;
    for (const auto& element : list.xml()) {
        if (element.name == "Category") {
            // inRecent is reset at every Category, so only stations listed under the Recently
            // Played heading can match.
            inRecent = element.attributes.at("name") == "Recently Played";
        } else if (element.name == "Station" && inRecent &&
                   element.attributes.at("sid") == "5131") {
            found = true;
        }
    }
    EXPECT_TRUE(found) << list.body;
}

TEST_F(CatalogueHandlersTest, StationDescriptionsCarryPictureAndSliders) {
    // Each case pairs a station id with whether its description must contain an Artist element;
    // the last id is a station path under account 1001.
    struct Case {
        std::string sid;
        bool artist;
    } cases[] = {{"5101", false},
                 {"6000", true},
                 {"7001", true},
                 {"8001", false},
                 {"stations/1001/a20002", true}};
    for (const auto& c : cases) {
        auto answer = www("wsv1/" + c.sid, true);
        ASSERT_EQ(answer.status, 200) << c.sid;
        EXPECT_EQ(answer.attribute("Station", "sid"), c.sid);
        EXPECT_FALSE(answer.text("Description").empty());
        std::string image = answer.text("StationImage");
        // The picture is fetched from the images host without the sign-in, and its first eight
        // bytes must be the PNG signature.
        auto picture = client.get("http://images.orvella.localhost/" + image);
        EXPECT_EQ(picture.status, 200) << image;
        EXPECT_EQ(picture.body.substr(0, 8), "\x89PNG\r\n\x1a\n");
        EXPECT_EQ(answer.body.find("<Artist") != std::string::npos, c.artist) << c.sid;
        int sliders = 0;
        for (const auto& element : answer.xml()) {
            // The bool adds as 0 or 1, so this counts Slider elements; every station must have
            // exactly five.
            sliders += element.name == "Slider";
        }
        EXPECT_EQ(sliders, 5);
    }
    EXPECT_EQ(www("wsv1/nosuchstation", true).status, 404);
}

TEST_F(CatalogueHandlersTest, InfoPagesForATrackItsAlbumAndArtist) {
    // The basic account gets a lyrics excerpt; later, the plus account on a second client must get
    // the full, longer text for the same track.
    auto track = www("search/showTrackInfo.do?trackId=40001");
    ASSERT_EQ(track.status, 200);
    EXPECT_FALSE(track.attribute("lyrics", "writers").empty());
    EXPECT_FALSE(track.attribute("lyrics", "publishers").empty());
    EXPECT_EQ(track.attribute("lyrics", "type"), "excerpt");
    EXPECT_NE(track.text("lyrics").find('\n'), std::string::npos)
        << "lyrics keep their line breaks";

    auto album = www("search/showAlbumInfo.do?albumId=30001");
    EXPECT_EQ(album.attribute("album", "id"), "30001");
    EXPECT_FALSE(album.attribute("album", "copyright").empty());
    EXPECT_FALSE(album.attribute("albumReview", "author").empty());
    EXPECT_NE(album.text("albumReview").find("& the best"), std::string::npos)
        << "markup survives escaping";

    auto artist = www("search/showArtistInfo.do?artistId=20001");
    EXPECT_FALSE(artist.text("artistBio").empty());

    // A non-existent track id, a non-numeric album id, an artist page with no id and an unknown
    // cover all give 404.
    for (const char* path :
         {"search/showTrackInfo.do?trackId=1", "search/showAlbumInfo.do?albumId=x",
          "search/showArtistInfo.do", "covers/383/1"}) {
        EXPECT_EQ(www(path).status, 404) << path;
    }

    ServiceTestClient plus(service);
    plus.signIn("plus@orvella.localhost", "plus1234");
    auto full = plus.get(plus.url("www.", "search/showTrackInfo.do?trackId=40001"), plus.auth());
    EXPECT_EQ(full.attribute("lyrics", "type"), "full");
    EXPECT_GT(full.text("lyrics").size(), track.text("lyrics").size());
}

// Each picture URL is fetched twice and must be the same PNG both times; a different album id must
// give different bytes, and station picture 0 must not exist.
TEST_F(CatalogueHandlersTest, PicturesAreDeterministicPngs) {
    struct Case {
        std::string url;
    } cases[] = {{"http://images.orvella.localhost/covers/383/30001"},
                 {"http://images.orvella.localhost/portraits/200xy/20001"},
                 {"http://www.orvella.localhost/webplayer/images/stations/5101.jpg"}};
    for (const auto& c : cases) {
        auto first = client.get(c.url);
        auto second = client.get(c.url);
        ASSERT_EQ(first.status, 200) << c.url;
        EXPECT_EQ(first.header("Content-Type"), "image/png");
        EXPECT_EQ(first.body.substr(0, 8), "\x89PNG\r\n\x1a\n");
        EXPECT_EQ(first.body, second.body);
    }
    EXPECT_NE(client.get(cases[0].url).body,
              client.get("http://images.orvella.localhost/covers/383/30002").body);
    EXPECT_EQ(client.get("http://www.orvella.localhost/webplayer/images/stations/0.jpg").status,
              404);
}

TEST_F(CatalogueHandlersTest, SearchFindsArtistsSongsAndStations) {
    // Asks for all three kinds at once, as a comma list encoded as %2C, and checks that a station
    // result carries its score, id, name and popularity.
    auto answer =
        www("search/search.do?query=radio&searchFor=artist%2Csong%2Cstation&maxResults=200");
    ASSERT_EQ(answer.status, 200);
    auto elements = answer.xml();
    ASSERT_FALSE(elements.empty());
    EXPECT_EQ(elements[0].name, "results");
    const auto* station = service::SimpleXml::find(elements, "station");
    ASSERT_NE(station, nullptr);
    for (const char* key : {"score", "id", "name", "popularity"}) {
        EXPECT_TRUE(station->attributes.count(key)) << key;
    }

    auto songs = www("search/search.do?query=the&searchFor=song&maxResults=3");
    int count = 0;
    for (const auto& element : songs.xml()) {
        // Elements at depth 2 are counted as results; each must be a song with its artist's id and
        // name, and maxResults=3 must yield exactly three.
        if (element.depth == 2) {
            EXPECT_EQ(element.name, "song");
            EXPECT_TRUE(element.attributes.count("artistId"));
            EXPECT_TRUE(element.attributes.count("artistName"));
            ++count;
        }
    }
    EXPECT_EQ(count, 3);

    auto artists = www("search/search.do?query=the&searchFor=artist&maxResults=200");
    auto artistElements = artists.xml();
    const auto* artist = service::SimpleXml::find(artistElements, "artist");
    ASSERT_NE(artist, nullptr);
    EXPECT_TRUE(artist->attributes.count("trackCount"));
    EXPECT_TRUE(artist->attributes.count("releaseYear"));

    // A query that matches nothing returns only the root element; a request with maxResults=9999
    // is answered with 400.
    EXPECT_EQ(www("search/search.do?query=zzzzzz&searchFor=artist&maxResults=5").xml().size(), 1u);
    EXPECT_EQ(www("search/search.do?query=a&maxResults=9999").status, 400);
}

} // namespace
