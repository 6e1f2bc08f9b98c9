/*
 * Tests the client's catalogue fetches against the scripted endpoint: the station list, station
 * pictures and descriptions, album art and portraits, info pages and search. Each test signs in,
 * calls one OVWebServices fetch, takes the single notification with only(), and then checks the
 * recorded requests (target, scheme, host, authorization header) and the model object the fetch
 * filled in. A call to fault() arms the next matching request to fail by HTTP status, a response
 * code, a malformed or replaced body, or a dropped connection. The tests then check which failure
 * id is posted and that state held from before is kept. The Catalogue fixture installs an image
 * factory that wraps the raw picture bytes in a RecordedImage, so isPng can see what was handed
 * over, and clears it on teardown.
 */
#include "tests/net/EndpointFixture.h"

#include "model/OVSearchResultsItem.h"

namespace endpointtest {
namespace {

// What the image factory made of a picture's bytes.
class RecordedImage : public OVObject {
public:
    // Keeps the bytes exactly as the factory received them, so a test can check how they start.
    explicit RecordedImage(std::string data) : bytes(std::move(data)) {}
    const std::string bytes;
};

// dynamicCast gives null for a nullptr or for any object that is not a RecordedImage. A
// placeholder OVObject therefore never counts as a picture. rfind from position 0 can only match
// at the start, so this is a prefix test.
bool isPng(const OVAutoPtr<OVObject>& image) {
    auto recorded = image.dynamicCast<RecordedImage>();
    return recorded && recorded->bytes.rfind("\x89PNG", 0) == 0;
}

class Catalogue : public EndpointTest {
protected:
    void SetUp() override {
        EndpointTest::SetUp();
        // Copies length bytes from data into a string, so every picture decoded while the fixture
        // is up becomes a RecordedImage.
        OVWebServices::setImageFactory([](const uint8_t* data, size_t length) {
            return OVAutoPtr<OVObject>(
                OVMake<RecordedImage>(std::string(reinterpret_cast<const char*>(data), length)));
        });
    }
    void TearDown() override {
        EndpointTest::TearDown();
        // Cleared after the base teardown so that the recording factory is not left installed for
        // later tests.
        OVWebServices::setImageFactory(nullptr);
    }
    // A track of station 5101 as the next-track answer names it.
    OVAutoPtr<OVTrack> playedTrack() {
        auto station = OVMake<OVStation>();
        station->setSid(str(u"5101"));
        // Cleared first so that only() sees just the next-track outcome.
        received.clear();
        services.fetchNextTrack(station.get(), nullptr);
        Received outcome = only();
        // Notifications and requests are cleared again, so the calling test starts with only its
        // own.
        received.clear();
        service().clearRequests();
        auto result = outcome.argument.dynamicCast<OVDictionary>();
        // Gives nullptr when the argument is not a dictionary or its nextTrack entry is not an
        // OVTrack. Callers assert on the result before using it.
        return result ? result->valueForKey(u"nextTrack").dynamicCast<OVTrack>() : nullptr;
    }
};

TEST_F(Catalogue, StationListIsStoredInTheAccountState) {
    signInBasic();
    services.fetchStationList();
    Received outcome = only();
    EXPECT_EQ(outcome.id, StationListFetchSuccess);
    // A successful list fetch posts no argument. The listing is read back from the account state
    // instead.
    EXPECT_EQ(outcome.argument, nullptr);
    OVAutoPtr<OVStationListing> listing = state->stationListing();
    ASSERT_TRUE(listing);
    EXPECT_GT(listing->allCategories()->count(), 5u);
    auto sent = requestsTo("xslt/stationTreeFull");
    ASSERT_EQ(sent.size(), 1u);
    // It carries the authorization header: over TLS.
    EXPECT_EQ(sent[0]["scheme"], "https");
    // The target carries the domain and the account id of the signed-in basic account (1001).
    EXPECT_EQ(sent[0]["target"], "/xslt/stationTreeFull?domain=www.orvella.localhost&acctId=1001");
    EXPECT_EQ(header(sent[0], "vuz-authorization"), u8(services.token()));

    // Each case arms one fault. The expected code comes from the response: 401 from the armed
    // code, 0 when nothing can be parsed, and 200 from the Response attribute of the truncated
    // document, even though that document fails.
    struct Case {
        nlohmann::json fault;
        uint32_t id;
        int32_t code;
    } cases[] = {
        {{{"path", "xslt/stationTreeFull"}, {"code", 401}}, StationListFetchFailure, 401},
        {{{"path", "xslt/stationTreeFull"}, {"malformed", true}}, StationListFetchFailure, 0},
        {{{"path", "xslt/stationTreeFull"},
          {"body", "<Response status=\"ok\" code=\"200\"><Category name=\"cut off\">"}},
         StationListFetchFailure,
         200},
    };
    // After every failure the state still holds the very same listing pointer, so a failed fetch
    // neither replaces nor clears what was stored.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault.dump());
        received.clear();
        fault(c.fault);
        services.fetchStationList();
        Received failed = only();
        EXPECT_EQ(failed.id, c.id);
        EXPECT_EQ(failed.code(), c.code);
        EXPECT_EQ(state->stationListing(), listing);
    }
    received.clear();
    // A dropped connection is reported as a network failure, and it carries a non-zero code,
    // unlike the parse failure above.
    fault({{"path", "xslt/stationTreeFull"}, {"drop", true}});
    services.fetchStationList();
    Received dropped = only();
    EXPECT_EQ(dropped.id, StationListFetchFailureNetwork);
    EXPECT_NE(dropped.code(), 0);
    EXPECT_EQ(state->stationListing(), listing);
}

// Each station kind is fetched from its own path. Kinds without a case here are expected to send
// no request and post nothing at all.
TEST_F(Catalogue, StationPicturesByKind) {
    signInBasic();
    fetchStations();
    OVAutoPtr<OVStation> plain = stationOfKind(OVStationKindPlain);
    OVAutoPtr<OVStation> artist = stationOfKind(OVStationKindArtist);
    OVAutoPtr<OVStation> mix = stationOfKind(OVStationKindStations, true);
    OVAutoPtr<OVStation> other = stationOfKind(OVStationKindOther);
    ASSERT_TRUE(plain && artist && mix && other);

    struct Case {
        OVStation* station;
        // Each target is compared as a prefix of the request's target, so query strings or file
        // suffixes after it are not checked.
        std::vector<std::string> targets; // in the order they are sent
    } cases[] = {
        {plain.get(), {"/webplayer/images/stations/" + u8(plain->stationImageId()) + ".jpg"}},
        {artist.get(), {"/portraits/200xy/" + u8(artist->artistId())}},
        {mix.get(), {"/wsv1/" + u8(mix->sid()), "/stationart/"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(u8(c.station->sid()));
        received.clear();
        // Requests are cleared on every pass so that sent holds only this station's requests, in
        // the order they were made.
        service().clearRequests();
        services.fetchStationImage(c.station);
        Received outcome = only();
        EXPECT_EQ(outcome.id, StationImageSuccess);
        EXPECT_EQ(outcome.argument.get(), c.station);
        // The picture is stored on the station itself, and the notification's argument is that
        // same station.
        EXPECT_TRUE(isPng(c.station->stationImage()));
        auto sent = service().requests();
        ASSERT_EQ(sent.size(), c.targets.size());
        for (size_t i = 0; i < sent.size(); ++i) {
            EXPECT_EQ(sent[i]["target"].get<std::string>().rfind(c.targets[i], 0), 0u)
                << sent[i]["target"];
            EXPECT_EQ(header(sent[i], "vuz-authorization"), u8(services.token()));
        }
    }
    // The requests were last cleared before the mix case, so index 0 here is that station's
    // description request.
    EXPECT_EQ(service().requests()[0]["scheme"], "https") << "the description goes over HTTPS";

    received.clear();
    service().clearRequests();
    // Neither the other kind nor a null station sends anything or posts anything. settle() waits
    // long enough for a late notification to show up.
    services.fetchStationImage(other.get());
    services.fetchStationImage(nullptr);
    settle();
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(service().requests().size(), 0u);
}

TEST_F(Catalogue, StationPictureFailures) {
    signInBasic();
    fetchStations();
    OVAutoPtr<OVStation> plain = stationOfKind(OVStationKindPlain);
    // A mix station is used here because its picture depends on a description fetched first.
    OVAutoPtr<OVStation> mix = stationOfKind(OVStationKindArtistMix, true);
    ASSERT_TRUE(plain && mix);
    struct Case {
        const char* name;
        OVStation* station;
        nlohmann::json fault;
        uint32_t id;
    } cases[] = {
        {"not found",
         plain.get(),
         {{"path", "webplayer/images"}, {"status", 404}},
         StationImageFailure},
        {"dropped",
         plain.get(),
         {{"path", "webplayer/images"}, {"drop", true}},
         StationImageFailureNetwork},
        {"description dropped",
         mix.get(),
         {{"path", "wsv1/"}, {"drop", true}},
         StationImageFailureNetwork},
        {"description without a picture",
         mix.get(),
         {{"path", "wsv1/"},
          {"body", "<Response status=\"ok\"><Station sid=\"" + u8(mix->sid()) +
                       "\"><Description>words</Description></Station></Response>"}},
         StationImageFailure},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        received.clear();
        fault(c.fault);
        // The station goes in as the argument of every failure notification as well as of success,
        // and its picture stays null.
        services.fetchStationImage(c.station);
        Received outcome = only();
        EXPECT_EQ(outcome.id, c.id);
        EXPECT_EQ(outcome.argument.get(), c.station);
        EXPECT_EQ(c.station->stationImage(), nullptr);
    }
    // The description now held says there is no picture: nothing more is asked.
    EXPECT_EQ(u8(mix->description()), "words");
    // Requests are cleared so the zero count below covers only the fetch that follows.
    received.clear();
    service().clearRequests();
    services.fetchStationImage(mix.get());
    settle();
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(service().requests().size(), 0u);
}

TEST_F(Catalogue, StationDescriptionFillsTheListedStation) {
    signInBasic();
    fetchStations();
    OVAutoPtr<OVStation> plain = stationOfKind(OVStationKindPlain);
    // A picture is already held, so the description's answer has no picture left to fetch. That
    // lets the test expect no notification at all.
    plain->setStationImage(OVMake<OVObject>());
    services.fetchStationDescription(plain.get());
    settle();
    EXPECT_TRUE(received.empty()) << "a description posts nothing of its own";
    EXPECT_FALSE(u8(plain->description()).empty());
    ASSERT_TRUE(plain->sliders());
    // The answer fills one slider per slot, kSlotCount in all.
    EXPECT_EQ(plain->sliders()->count(), OVStationSlider::kSlotCount);

    // A dropped description is silent too: no failure notification is posted.
    fault({{"path", "wsv1/"}, {"drop", true}});
    services.fetchStationDescription(plain.get());
    settle();
    EXPECT_TRUE(received.empty());
}

TEST_F(Catalogue, AlbumArtAndPortraits) {
    signInBasic();
    // Member pointers let one loop run both picture kinds: the fetch to call, the id it uses, a
    // setter to change that id, and the getter of the stored image.
    struct Case {
        const char* name;
        void (OVWebServices::*fetch)(OVTrack*);
        OVAutoPtr<OVString> (OVTrack::*id)() const;
        void (OVTrack::*setId)(OVAutoPtr<OVString>);
        OVAutoPtr<OVObject> (OVTrack::*image)() const;
        std::string path;
        uint32_t success;
    } cases[] = {
        {"album art", &OVWebServices::fetchAlbumArt, &OVTrack::albumid, &OVTrack::setAlbumid,
         &OVTrack::albumArtImage, "covers/383/", AlbumArtSuccess},
        {"portrait", &OVWebServices::fetchArtistImage, &OVTrack::artistid, &OVTrack::setArtistid,
         &OVTrack::artistImage, "portraits/200xy/", ArtistImageSuccess},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each kind starts from a newly fetched track, so no image is held yet.
        OVAutoPtr<OVTrack> track = playedTrack();
        ASSERT_TRUE(track);
        (services.*c.fetch)(track.get());
        Received fetched = only();
        EXPECT_EQ(fetched.id, c.success);
        EXPECT_EQ(fetched.argument, track);
        EXPECT_TRUE(isPng((track.get()->*c.image)()));
        auto sent = requestsTo(c.path);
        ASSERT_EQ(sent.size(), 1u);
        // For example, album art for album id A is asked for at /covers/383/A on the image host,
        // not on the service host.
        EXPECT_EQ(sent[0]["target"], "/" + c.path + u8((track.get()->*c.id)()));
        EXPECT_EQ(sent[0]["host"].get<std::string>().rfind("images.orvella.localhost", 0), 0u);

        // Held already: answered at once.
        received.clear();
        service().clearRequests();
        (services.*c.fetch)(track.get());
        EXPECT_EQ(only().id, c.success);
        EXPECT_EQ(requestsTo(c.path).size(), 0u);

        struct Failure {
            nlohmann::json fault; // null: the track has no id
            uint32_t id;
        } failures[] = {
            {nullptr, c.success + 1},
            {{{"path", c.path}, {"status", 404}}, c.success + 1},
            {{{"path", c.path}, {"drop", true}}, c.success + 2},
        };
        for (const Failure& f : failures) {
            SCOPED_TRACE(f.fault.dump());
            OVAutoPtr<OVTrack> fresh = playedTrack();
            ASSERT_TRUE(fresh);
            // With a null fault, the track's id is set to an empty string. The fetch must then
            // fail without any fault being armed.
            if (f.fault.is_null()) {
                (fresh.get()->*c.setId)(str(u""));
            } else {
                // Pictures may be kept in the HTTP cache: every faulted request asks for
                // a picture of its own.
                (fresh.get()->*c.setId)(OVString::fromInt(static_cast<int32_t>(f.id)));
                fault(f.fault);
            }
            (services.*c.fetch)(fresh.get());
            Received outcome = only();
            EXPECT_EQ(outcome.id, f.id);
            EXPECT_EQ(outcome.argument, fresh);
            EXPECT_EQ((fresh.get()->*c.image)(), nullptr);
        }
        received.clear();
        (services.*c.fetch)(nullptr);
        EXPECT_EQ(only().id, c.success + 1);
        received.clear();
    }
}

TEST_F(Catalogue, InfoPages) {
    // Signs in with the plus account; the info pages are fetched under it.
    signInPlus();
    struct Case {
        const char* name;
        void (OVWebServices::*fetch)(OVTrack*);
        OVAutoPtr<OVString> (OVTrack::*id)() const;
        void (OVTrack::*setId)(OVAutoPtr<OVString>);
        // A captureless lambda turns the page held on the track into a bool, since each page has
        // its own getter.
        bool (*hasPage)(const OVTrack&);
        std::string path;
        std::string key;
        uint32_t success;
    } cases[] = {
        {"track", &OVWebServices::fetchTrackInfo, &OVTrack::tid, &OVTrack::setTid,
         [](const OVTrack& t) { return static_cast<bool>(t.trackInfo()); },
         "search/showTrackInfo.do", "trackId", TrackInfoSuccess},
        {"album", &OVWebServices::fetchAlbumInfo, &OVTrack::albumid, &OVTrack::setAlbumid,
         [](const OVTrack& t) { return static_cast<bool>(t.albumInfo()); },
         "search/showAlbumInfo.do", "albumId", AlbumInfoSuccess},
        {"artist", &OVWebServices::fetchArtistInfo, &OVTrack::artistid, &OVTrack::setArtistid,
         [](const OVTrack& t) { return static_cast<bool>(t.artistInfo()); },
         "search/showArtistInfo.do", "artistId", ArtistInfoSuccess},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OVAutoPtr<OVTrack> track = playedTrack();
        ASSERT_TRUE(track);
        (services.*c.fetch)(track.get());
        Received fetched = only();
        EXPECT_EQ(fetched.id, c.success);
        EXPECT_EQ(fetched.argument, track);
        EXPECT_TRUE(c.hasPage(*track));
        auto sent = requestsTo(c.path);
        ASSERT_EQ(sent.size(), 1u);
        // For example, the track page for tid T is /search/showTrackInfo.do?trackId=T, sent over
        // https with the token header.
        EXPECT_EQ(sent[0]["target"], "/" + c.path + "?" + c.key + "=" + u8((track.get()->*c.id)()));
        EXPECT_EQ(sent[0]["scheme"], "https");
        EXPECT_EQ(header(sent[0], "vuz-authorization"), u8(services.token()));

        // A page already held is answered from the track, with no new request.
        received.clear();
        service().clearRequests();
        (services.*c.fetch)(track.get());
        EXPECT_EQ(only().id, c.success);
        EXPECT_EQ(requestsTo(c.path).size(), 0u);

        struct Failure {
            nlohmann::json fault; // null: the track has no id
            uint32_t id;
        } failures[] = {
            {nullptr, c.success + 1},
            {{{"path", c.path}, {"status", 500}}, c.success + 1},
            {{{"path", c.path}, {"drop", true}}, c.success + 2},
        };
        for (const Failure& f : failures) {
            SCOPED_TRACE(f.fault.dump());
            OVAutoPtr<OVTrack> fresh = playedTrack();
            ASSERT_TRUE(fresh);
            if (f.fault.is_null()) {
                (fresh.get()->*c.setId)(nullptr);
            } else {
                fault(f.fault);
            }
            (services.*c.fetch)(fresh.get());
            Received outcome = only();
            EXPECT_EQ(outcome.id, f.id);
            EXPECT_EQ(outcome.argument, fresh);
            EXPECT_FALSE(c.hasPage(*fresh));
        }
        // A page that does not parse still counts as the page the service gave.
        OVAutoPtr<OVTrack> odd = playedTrack();
        fault({{"path", c.path}, {"malformed", true}});
        (services.*c.fetch)(odd.get());
        EXPECT_EQ(only().id, c.success);
        received.clear();
    }
}

TEST_F(Catalogue, Search) {
    signInBasic();
    services.fetchSearchResults(str(u"the band").get());
    Received outcome = only();
    ASSERT_EQ(outcome.id, SearchResultsSuccess);
    auto results = outcome.argument.dynamicCast<OVSearchResultsArray>();
    ASSERT_TRUE(results);
    auto sent = requestsTo("search/search.do");
    ASSERT_EQ(sent.size(), 1u);
    // The query is percent-encoded, with space as %20 and commas as %2C. Artists, songs and
    // stations are all searched, up to 200 results.
    EXPECT_EQ(
        sent[0]["target"],
        "/search/search.do?query=the%20band&searchFor=artist%2Csong%2Cstation&maxResults=200");

    struct Case {
        nlohmann::json fault;
        uint32_t id;
    } cases[] = {
        {{{"path", "search/search.do"}, {"status", 500}}, SearchResultsFailure},
        {{{"path", "search/search.do"}, {"malformed", true}}, SearchResultsFailure},
        {{{"path", "search/search.do"}, {"body", "<other/>"}}, SearchResultsSuccess},
        {{{"path", "search/search.do"}, {"drop", true}}, SearchResultsFailureNetwork},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault.dump());
        received.clear();
        fault(c.fault);
        services.fetchSearchResults(str(u"x").get());
        Received failed = only();
        EXPECT_EQ(failed.id, c.id);
        // Successes always carry a results array, and failures carry no argument.
        if (c.id == SearchResultsSuccess) {
            auto empty = failed.argument.dynamicCast<OVSearchResultsArray>();
            ASSERT_TRUE(empty);
            EXPECT_EQ(empty->count(), 0u);
        } else {
            EXPECT_EQ(failed.argument, nullptr);
        }
    }
}

} // namespace
} // namespace endpointtest
