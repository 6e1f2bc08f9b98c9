// Every operation whose request cannot be started or cannot be addressed still ends in
// exactly one notification of its group (its FailureNetwork id), so that nobody waits
// for an answer that will never come.
#include "foundation/OVDeviceIdentity.h"
#include "model/OVSearchResultsItemArtist.h"
#include "model/OVStationListing.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/fs/File.h"
#include "tests/net/EndpointFixture.h"

#include <sys/resource.h>
#include <unistd.h>

#include <functional>

namespace endpointtest {
namespace {

// What the FailureNetwork notification carries.
enum class Argument { ErrorZero, Requester, Nothing };

// A row of the start-failure table: the name shown by SCOPED_TRACE, the notification id that must
// be the only outcome, what that notification must carry, and a starter that issues the request
// against the given services object.
struct Operation {
    const char* name;
    uint32_t failureNetwork;
    Argument argument;
    // Starts the operation; returns the requester object the notification names (if any).
    std::function<OVAutoPtr<OVObject>(OVWebServices&)> start;
};

// Builds a fresh track with its track, album and artist ids set, for every track-based start below
// and for stopSession. Each call returns a new object, so no table row shares a track with
// another.
OVAutoPtr<OVTrack> trackWithIds() {
    auto track = OVMake<OVTrack>();
    track->setTid(str(u"t1"));
    track->setAlbumid(str(u"al1"));
    track->setArtistid(str(u"ar1"));
    return track;
}

// Builds a fresh station of the given kind with a fixed sid and artist id. The picture address is
// set only when imageURL is non-null, so the default leaves it unset, which the "description
// first" row relies on.
OVAutoPtr<OVStation> station(int32_t kind, const char16_t* imageURL = nullptr) {
    auto station = OVMake<OVStation>();
    station->setSid(str(u"stations/1001/5101"));
    station->setKind(kind);
    station->setArtistId(str(u"ar1"));
    if (imageURL != nullptr) {
        station->setStationImageURL(str(imageURL));
    }
    return station;
}

// The table is a function-local static built on the first call. Its lambdas create their arguments
// anew on each start, so running the table in both tests starts from equal inputs.
const std::vector<Operation>& operations() {
    static const std::vector<Operation> table = {
        {"signIn", SignInFailureNetwork, Argument::ErrorZero,
         [](OVWebServices& s) {
             s.signIn(str(u"basic@orvella.localhost").get(), str(u"basic123").get());
             return OVAutoPtr<OVObject>();
         }},
        {"fetchWSToken", WSTokenFetchFailureNetwork, Argument::ErrorZero,
         [](OVWebServices& s) {
             s.fetchWSToken();
             return OVAutoPtr<OVObject>();
         }},
        {"signUp", SignUpFailureNetwork, Argument::ErrorZero,
         [](OVWebServices& s) {
             auto fields = OVMake<OVArguments>();
             fields->add(u"un", u"new@orvella.localhost");
             s.signUp(fields.get());
             return OVAutoPtr<OVObject>();
         }},
        {"fetchSettings", FetchSettingsFailureNetwork, Argument::Nothing,
         [](OVWebServices& s) {
             s.fetchSettings();
             return OVAutoPtr<OVObject>();
         }},
        {"fetchUpdateInfo", CheckUpdateFailureNetwork, Argument::Nothing,
         [](OVWebServices& s) {
             s.fetchUpdateInfo();
             return OVAutoPtr<OVObject>();
         }},
        {"setExplicit", SetExplicitFailureNetwork, Argument::Nothing,
         [](OVWebServices& s) {
             s.setExplicit(true);
             return OVAutoPtr<OVObject>();
         }},
        {"fetchNextTrack", NextTrackFetchFailureNetwork, Argument::ErrorZero,
         [](OVWebServices& s) {
             s.fetchNextTrack(station(OVStationKindPlain).get(), trackWithIds().get());
             return OVAutoPtr<OVObject>();
         }},
        {"changeStation", StationChangeFailureNetwork, Argument::ErrorZero,
         [](OVWebServices& s) {
             s.changeStation(station(OVStationKindPlain).get(), trackWithIds().get());
             return OVAutoPtr<OVObject>();
         }},
        {"buildStation", BuildStationFailureNetwork, Argument::Nothing,
         [](OVWebServices& s) {
             // The account state gets an empty station listing before the artist station is built,
             // so the call runs with a listing in place rather than none.
             s.accountState()->setStationListing(OVMake<OVStationListing>());
             auto artist = OVMake<OVSearchResultsItemArtist>();
             artist->setId(str(u"ar1"));
             s.buildStation(artist.get());
             return OVAutoPtr<OVObject>();
         }},
        {"fetchStationList", StationListFetchFailureNetwork, Argument::ErrorZero,
         [](OVWebServices& s) {
             s.fetchStationList();
             return OVAutoPtr<OVObject>();
         }},
        // The pictures of plain and artist stations are asked for by URL.
        {"fetchStationImage (plain)", StationImageFailureNetwork, Argument::Requester,
         [](OVWebServices& s) {
             // The station is held as OVObject and cast back only for the call. The very object
             // passed to fetchStationImage is then returned, so expectOneFailure can compare the
             // notification's argument with it by identity.
             OVAutoPtr<OVObject> requester = station(OVStationKindPlain);
             s.fetchStationImage(requester.dynamicCast<OVStation>().get());
             return requester;
         }},
        {"fetchStationImage (artist)", StationImageFailureNetwork, Argument::Requester,
         [](OVWebServices& s) {
             OVAutoPtr<OVObject> requester = station(OVStationKindArtist);
             s.fetchStationImage(requester.dynamicCast<OVStation>().get());
             return requester;
         }},
        // A picture address the service handed out with a scheme the client cannot fetch.
        {"fetchStationImage (other scheme)", StationImageFailureNetwork, Argument::Requester,
         [](OVWebServices& s) {
             OVAutoPtr<OVObject> requester =
                 station(OVStationKindArtistMix, u"ftp://images.orvella.localhost/mix.jpg");
             s.fetchStationImage(requester.dynamicCast<OVStation>().get());
             return requester;
         }},
        // Without a picture address the description is asked for first.
        {"fetchStationImage (description first)", StationImageFailureNetwork, Argument::Requester,
         [](OVWebServices& s) {
             OVAutoPtr<OVObject> requester = station(OVStationKindArtistMix);
             s.fetchStationImage(requester.dynamicCast<OVStation>().get());
             return requester;
         }},
        {"fetchAlbumArt", AlbumArtFailureNetwork, Argument::Requester,
         [](OVWebServices& s) {
             // Same identity pattern as the station rows: the track returned is the one passed in,
             // so the Requester check compares the same pointer.
             OVAutoPtr<OVObject> track = trackWithIds();
             s.fetchAlbumArt(track.dynamicCast<OVTrack>().get());
             return track;
         }},
        {"fetchArtistImage", ArtistImageFailureNetwork, Argument::Requester,
         [](OVWebServices& s) {
             OVAutoPtr<OVObject> track = trackWithIds();
             s.fetchArtistImage(track.dynamicCast<OVTrack>().get());
             return track;
         }},
        {"fetchTrackInfo", TrackInfoFailureNetwork, Argument::Requester,
         [](OVWebServices& s) {
             OVAutoPtr<OVObject> track = trackWithIds();
             s.fetchTrackInfo(track.dynamicCast<OVTrack>().get());
             return track;
         }},
        {"fetchAlbumInfo", AlbumInfoFailureNetwork, Argument::Requester,
         [](OVWebServices& s) {
             OVAutoPtr<OVObject> track = trackWithIds();
             s.fetchAlbumInfo(track.dynamicCast<OVTrack>().get());
             return track;
         }},
        {"fetchArtistInfo", ArtistInfoFailureNetwork, Argument::Requester,
         [](OVWebServices& s) {
             OVAutoPtr<OVObject> track = trackWithIds();
             s.fetchArtistInfo(track.dynamicCast<OVTrack>().get());
             return track;
         }},
        {"fetchSearchResults", SearchResultsFailureNetwork, Argument::Nothing,
         [](OVWebServices& s) {
             s.fetchSearchResults(str(u"abba").get());
             return OVAutoPtr<OVObject>();
         }},
        {"fetchUpgradeOffers", UpgradeOffersFailureNetwork, Argument::Nothing,
         [](OVWebServices& s) {
             s.fetchUpgradeOffers(false);
             return OVAutoPtr<OVObject>();
         }},
        {"upgrade", UpgradeResponseFailureNetwork, Argument::Nothing,
         [](OVWebServices& s) {
             // The arguments are (parameters, false, useHttps, cancel). This row asks for HTTPS
             // without cancelling and expects the upgrade id. The next row asks for plain HTTP
             // with cancel set and expects the cancel id.
             s.upgrade(str(u"offer=1").get(), false, true, false);
             return OVAutoPtr<OVObject>();
         }},
        {"upgrade (cancel)", CancelUpgradeResponseFailureNetwork, Argument::Nothing,
         [](OVWebServices& s) {
             s.upgrade(str(u"offer=1").get(), false, false, true);
             return OVAutoPtr<OVObject>();
         }},
        {"uploadLog", UploadLogFailureNetwork, Argument::Nothing,
         [](OVWebServices& s) {
             s.uploadLog();
             return OVAutoPtr<OVObject>();
         }},
    };
    return table;
}

// Requests nobody waits for: whatever becomes of them, nothing is posted.
const std::vector<std::pair<const char*, std::function<void(OVWebServices&)>>>& fireAndForget() {
    // Each entry pairs a trace name with a starter. Unlike operations(), the starters return
    // nothing, because the tests only check that no notification arrives.
    static const std::vector<std::pair<const char*, std::function<void(OVWebServices&)>>> table = {
        {"stopSession",
         [](OVWebServices& s) {
             // The station and track are built fresh on each call, the same way as for
             // fetchNextTrack and changeStation.
             s.stopSession(station(OVStationKindPlain).get(), trackWithIds().get());
         }},
        {"rateTrack",
         [](OVWebServices& s) {
             s.rateTrack(str(u"p1").get(), str(u"5101").get(), str(u"1").get());
         }},
        {"rateArtist",
         [](OVWebServices& s) {
             s.rateArtist(str(u"ar1").get(), str(u"5101").get(), str(u"-1").get());
         }},
        {"fetchStationDescription",
         [](OVWebServices& s) {
             s.fetchStationDescription(station(OVStationKindPlain).get());
         }},
    };
    return table;
}

// While it exists, this process cannot create threads: the limit on the number of
// processes of the real user is 0. The superuser is not held to that limit, so it drops
// to an unprivileged user for the while, keeping the saved id to come back.
class NoNewThreads {
public:
    // Saves the current limit first so the destructor can restore it unchanged. As superuser, it
    // sets the real and effective ids to 65534 but leaves the saved id at 0, which is what later
    // permits the return to 0. It then lowers only the soft limit to 0 and keeps the hard limit
    // from saved_. dropped_ and limited_ record which steps succeeded.
    NoNewThreads() {
        getrlimit(RLIMIT_NPROC, &saved_);
        if (getuid() == 0) {
            dropped_ = setresuid(65534, 65534, 0) == 0;
        }
        rlimit none = saved_;
        none.rlim_cur = 0;
        limited_ = setrlimit(RLIMIT_NPROC, &none) == 0;
    }
    // Undoes the constructor: the ids go back to 0 only if they were dropped, then the saved limit
    // is restored. A failure of either call is ignored.
    ~NoNewThreads() {
        if (dropped_) {
            (void)setresuid(0, 0, 0);
        }
        setrlimit(RLIMIT_NPROC, &saved_);
    }
    // True only when the limit was set and the process is not the superuser, either because it
    // dropped its ids or because it never ran as 0. A superuser whose drop failed is not held to
    // the limit, so the test must not rely on it then.
    bool active() const { return limited_ && (dropped_ || getuid() != 0); }

private:
    // The limits in force before the constructor ran, restored by the destructor.
    rlimit saved_{};
    bool dropped_ = false;
    bool limited_ = false;
};

class StartFailure : public EndpointTest {
protected:
    void SetUp() override {
        EndpointTest::SetUp();
        // The store requests name the device's number; a known one keeps them off the
        // modem service (and its threads).
        OVDeviceIdentity::setPropertyReader([](std::u16string_view key) {
            // Any other key, the carrier included, reads as empty.
            return key == u"phonenumber" ? std::u16string(u"15550100") : std::u16string();
        });
    }
    // Fixture teardown runs first. Then the property reader is cleared and the properties file
    // removed, so later tests read their default domain. The error_code overload keeps remove from
    // throwing when the file was never written, as in tests that never call useUnusableDomain.
    void TearDown() override {
        EndpointTest::TearDown();
        OVDeviceIdentity::setPropertyReader(nullptr);
        std::error_code ec;
        std::filesystem::remove(platform::DeviceRoot::resolve("\\orvella.properties"), ec);
    }

    // A domain from the properties file that makes no valid URL: every host is
    // "<prefix>orvella.localhost:99999", whose port is out of range.
    void useUnusableDomain() {
        auto path = platform::DeviceRoot::resolve("\\orvella.properties");
        ASSERT_TRUE(platform::DeviceRoot::ensureParentFolders(path));
        ASSERT_TRUE(platform::File::writeAll(path, "domain = orvella.localhost:99999\n"));
        ASSERT_TRUE(domains.readPropertiesFile());
        ASSERT_EQ(u8(domains.wwwHost()), "www.orvella.localhost:99999");
        ASSERT_EQ(u8(OVWebServices::buildURL(OVURLConnection::SchemeHTTP, domains.wwwHost().get(),
                                             str(u"x").get(), nullptr)),
                  "");
    }

    // Calls settle(), then requires exactly one notification, so both a missing and a duplicate
    // failure are caught. The ASSERT stops before an empty list is indexed. The argument check
    // depends on the row: ErrorZero expects code 0, Requester expects the very object the starter
    // returned, and Nothing expects a null argument.
    void expectOneFailure(const Operation& operation, const OVAutoPtr<OVObject>& requester) {
        SCOPED_TRACE(operation.name);
        settle();
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0].id, operation.failureNetwork);
        switch (operation.argument) {
        case Argument::ErrorZero:
            EXPECT_EQ(received[0].code(), 0);
            break;
        case Argument::Requester:
            EXPECT_EQ(received[0].argument, requester);
            break;
        case Argument::Nothing:
            EXPECT_EQ(received[0].argument, nullptr);
            break;
        }
    }
};

// Runs every table row against the unusable domain, clearing received before each row so one row's
// notifications cannot count toward the next. The fire-and-forget requests must then post nothing,
// and the final check expects no recorded request under the empty path filter.
TEST_F(StartFailure, UnusableDomainEndsEveryOperationInItsNetworkFailure) {
    useUnusableDomain();
    for (const Operation& operation : operations()) {
        received.clear();
        // The requester is kept alive until expectOneFailure compares it with the notification's
        // argument.
        OVAutoPtr<OVObject> requester = operation.start(services);
        expectOneFailure(operation, requester);
    }
    for (const auto& [name, start] : fireAndForget()) {
        SCOPED_TRACE(name);
        received.clear();
        start(services);
        settle();
        // settle() runs first, so a late notification would still be seen and fail this check.
        EXPECT_TRUE(received.empty());
    }
    EXPECT_EQ(requestsTo("").size(), 0u);
}

// The same checks as above, but with the default domain and thread creation blocked while each
// request is started.
TEST_F(StartFailure, NoWorkerThreadEndsEveryOperationInItsNetworkFailure) {
    for (const Operation& operation : operations()) {
        received.clear();
        // Declared outside the block so the requester outlives the limit and can be compared after
        // settle().
        OVAutoPtr<OVObject> requester;
        {
            // The limit exists only while the operation is started. Leaving the block restores the
            // ids and the limit before settle(), so the waiting and the checks run without it.
            NoNewThreads limit;
            if (!limit.active()) {
                // GTEST_SKIP returns from the test body, so limit's destructor still runs and
                // restores ids and limit.
                GTEST_SKIP() << "the thread limit cannot be set here";
            }
            requester = operation.start(services);
        }
        expectOneFailure(operation, requester);
    }
    for (const auto& [name, start] : fireAndForget()) {
        SCOPED_TRACE(name);
        received.clear();
        {
            // active() is not checked here: the first loop has already skipped the whole test when
            // the limit could not be set.
            NoNewThreads limit;
            start(services);
        }
        settle();
        EXPECT_TRUE(received.empty());
    }
    // Not one request found a thread to run on.
    EXPECT_EQ(connection.threadCount(), 0u);
    EXPECT_EQ(requestsTo("").size(), 0u);
}

// Advertisement addresses come from the service's answers; one with a scheme the client
// cannot fetch still ends the next-track request in exactly one notification.
TEST_F(StartFailure, AdvertisementAddressesOfAnotherScheme) {
    // A spot advertisement whose address uses ftp, and an ordinary track with an http media
    // address. Both carry sid 5101, like the station below.
    const std::string spot =
        R"(<Track sid="5101" tid="spot0" type="spot" skip="no" )"
        R"(upnext="Next Up" upnext_albumid="al9">)"
        R"(<URL>ftp://www.orvella.localhost/wsv1/ads/spot?slot=0</URL></Track>)";
    const std::string track = R"(<Track sid="5101" tid="t1" fid="f1" pid="t1" type="track" )"
                              R"(tlen="30" albumid="al1" artistid="ar1" title="One">)"
                              R"(<URL>http://www.orvella.localhost/media/t1.ogg</URL></Track>)";
    // Wraps two track elements into a successful next-track response, one as Next and one as
    // OnDeck. The argument order decides which position holds the spot.
    auto answer = [](const std::string& next, const std::string& onDeck) {
        return R"(<?xml version="1.0"?><Response status="ok" code="200"><NextTrack skips="6">)"
               "<Next>" +
               next + "</Next><OnDeck>" + onDeck + "</OnDeck></NextTrack></Response>";
    };
    // One scenario. next2 replaces the next-track body when non-empty, and slot replaces the spot
    // answer when non-empty. id is the expected notification, and nextType is the type of the
    // delivered next track, or null when no result is inspected.
    struct Case {
        const char* name;
        std::string next2;
        std::string slot; // the slot's answer; empty for the service's own
        uint32_t id;
        const char* nextType;
    } cases[] = {
        // A slot due now that cannot be asked for resolves to nothing: no track to play.
        {"slot next", answer(spot, track), "", NextTrackFetchFailure, nullptr},
        // On deck, the real track plays and the slot stays empty.
        {"slot on deck", answer(track, spot), "", NextTrackFetchSuccess, "track"},
        // The advertisement plays; its impression report cannot be sent and is only logged.
        {"impression report", "",
         R"(<?xml version="1.0"?><Response status="ok" code="200"><NextTrack><Next>)"
         R"(<Track tid="ad1" type="ad" tlen="15" skip="no"><URL>http://x/ad.ogg</URL></Track>)"
         R"(<ImpTracking>ftp://www.orvella.localhost/wsv1/ads/impression</ImpTracking>)"
         R"(</Next></NextTrack></Response>)",
         NextTrackFetchSuccess, "ad"},
    };
    // The sid "5101" matches the sid in the canned tracks.
    auto station = OVMake<OVStation>();
    station->setSid(str(u"5101"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a reset service and a fresh sign-in, with the previous result
        // cleared and adInterval set to 1 before any fault is installed, so no case inherits
        // another's faults or state.
        service().reset();
        signInBasic();
        services.nextTrackResult = nullptr;
        service().configure({{"adInterval", 1}});
        if (!c.next2.empty()) {
            fault({{"path", "wsv1/session/next2"}, {"body", c.next2}});
        }
        if (!c.slot.empty()) {
            fault({{"path", "wsv1/ads/spot"}, {"body", c.slot}});
        }
        received.clear();
        services.fetchNextTrack(station.get(), nullptr);
        Received outcome = only();
        EXPECT_EQ(outcome.id, c.id);
        if (c.nextType != nullptr) {
            auto result = outcome.argument.dynamicCast<OVDictionary>();
            ASSERT_TRUE(result);
            auto next = result->valueForKey(u"nextTrack").dynamicCast<OVTrack>();
            ASSERT_TRUE(next);
            EXPECT_EQ(u8(next->type()), c.nextType);
        }
        // In every case nothing is left pending, and no impression report is recorded, even when
        // the advertisement plays.
        EXPECT_EQ(services.pendingTrack, nullptr);
        EXPECT_EQ(requestsTo("wsv1/ads/impression").size(), 0u);
    }
}

} // namespace
} // namespace endpointtest
