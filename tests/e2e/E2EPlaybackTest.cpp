// Listening: choosing a station, the next-track loop against the service with the reports
// it receives, skipping up to the hourly limit, ratings and bans, every refusal of the
// next-track request, search and station building, and an incoming call.
#include "tests/e2e/E2EDriver.h"

#include "app/OVAppStateMachine.h"
#include "model/OVAccountState.h"
#include "model/OVStation.h"
#include "model/OVStationCategory.h"
#include "model/OVStationListing.h"
#include "model/OVTrack.h"
#include "platform/device/NetworkMonitor.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryValue.h"
#include "resources/OVCommand.h"
#include "ui/OVScreenStack.h"
#include "ui/OVViewController.h"
#include "ui/screens/OVCategoriesViewController.h"
#include "ui/screens/OVNowPlayingViewController.h"
#include "ui/screens/OVSearchViewController.h"
#include "ui/screens/OVStationsViewController.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <regex>

namespace {

// Credentials that signIn() caches, so launch signs in without showing the sign-in screen.
constexpr const char* kBasicUser = "basic@orvella.localhost";
constexpr const char* kBasicPassword = "basic123";
// Path prefix of the next-track request; nextRequests() keeps the targets that start with it.
constexpr const char* kNext = "/wsv1/session/next2";

// Keeps the low byte of each UTF-16 unit, which is enough for the ASCII ids and names compared
// here.
std::string narrow(const OVAutoPtr<OVString>& text) {
    std::string out;
    for (char16_t c : OVString::viewOf(text.get())) {
        out += static_cast<char>(c);
    }
    return out;
}

// Splits the part after '?' at '&', and each pair at its first '='. A pair without '=' maps to an
// empty value, a repeated key keeps its last value, and nothing is percent-decoded. For example,
// "/x?sid=7&end=skip&flag" gives {sid: 7, end: skip, flag: ""}, and a target without '?' gives an
// empty map.
std::map<std::string, std::string> queryOf(const std::string& target) {
    std::map<std::string, std::string> out;
    size_t start = target.find('?');
    if (start == std::string::npos) {
        return out;
    }
    std::string rest = target.substr(start + 1);
    size_t at = 0;
    // The loop ends after the last pair, when no '&' follows it; a trailing '&' adds an entry with
    // an empty key and value.
    while (at <= rest.size()) {
        size_t end = rest.find('&', at);
        std::string pair = rest.substr(at, end == std::string::npos ? std::string::npos : end - at);
        size_t eq = pair.find('=');
        out[pair.substr(0, eq)] = eq == std::string::npos ? "" : pair.substr(eq + 1);
        if (end == std::string::npos) {
            break;
        }
        at = end + 1;
    }
    return out;
}

// Sets the audio sink before the player exists: silent, but at the real pace.
struct SilentAudio {
    SilentAudio() { ::setenv("ORVELLA_AUDIO_SINK", "fakesink sync=true", 1); }
};

class PlaybackFixture : public ::testing::Test {
protected:
    // trackSeconds reaches the service as its trackSeconds option before the service is built.
    explicit PlaybackFixture(int trackSeconds) : service(options(trackSeconds)) {}

    static testsupport::ServiceProcess::Options options(int trackSeconds) {
        testsupport::ServiceProcess::Options o;
        o.trackSeconds = trackSeconds;
        return o;
    }

    // With the credentials cached, launch is expected to sign in by itself and end on now-playing
    // under categories. settle() then lets the work that follows sign-in finish.
    void signIn() {
        driver.setCachedCredentials(kBasicUser, kBasicPassword);
        driver.launch();
        ASSERT_TRUE(driver.waitForSignedIn()) << driver.stackText();
        driver.settle();
    }

    // Goes through the controller, so it may only be used after launch().
    OVAccountState* account() { return driver.controller()->accountState(); }

    void chooseStation(int stationRow = 0) {
        ASSERT_TRUE(driver.chooseStation(stationRow)) << driver.stackText();
    }

    // The number of handleNewTrackAvailable lines so far; tests store it and then wait for it to
    // grow.
    size_t newTracks() const {
        return driver.logCount("OVAppStateMachine: handleNewTrackAvailable");
    }
    bool waitForNewTrack(size_t before) {
        return driver.waitUntil([&] { return newTracks() > before; });
    }
    // The next-track requests the service received, oldest first.
    std::vector<nlohmann::json> nextRequests() const {
        std::vector<nlohmann::json> out;
        for (const auto& entry : service.requests()) {
            if (entry.value("target", "").rfind(kNext, 0) == 0) {
                out.push_back(entry);
            }
        }
        return out;
    }
    // Rating requests are recognised by the /wsv1/ratings/ target prefix and kept in the service's
    // log order.
    std::vector<nlohmann::json> ratingRequests() const {
        std::vector<nlohmann::json> out;
        for (const auto& entry : service.requests()) {
            if (entry.value("target", "").rfind("/wsv1/ratings/", 0) == 0) {
                out.push_back(entry);
            }
        }
        return out;
    }

    // A station other than the current one.
    OVAutoPtr<OVStation> otherStation() {
        // Stations compare by pointer, in listing order. An empty pointer comes back when no
        // listed station differs from the current one.
        OVAutoPtr<OVStation> current = account()->currentStation();
        for (const auto& category : *account()->stationListing()->allCategories()) {
            OVAutoPtr<OVStationArray> list = category->stations();
            for (size_t s = 0; list && s < list->count(); ++s) {
                if ((*list)[s].get() != current.get()) {
                    return (*list)[s];
                }
            }
        }
        return {};
    }
    // Counts next-track requests whose sid parameter equals sid exactly. A request without sid
    // reads as an empty string.
    size_t requestsFor(const std::string& sid) const {
        size_t n = 0;
        for (const auto& request : nextRequests()) {
            n += queryOf(request.value("target", ""))["sid"] == sid ? 1 : 0;
        }
        return n;
    }

    // Members are built in declaration order. audio sets the sink variable first, service starts
    // next, and driver comes last because its constructor reads the service's address and CA file.
    SilentAudio audio;
    testsupport::ServiceProcess service;
    E2EDriver driver{service};
};

class E2EPlaybackTest : public PlaybackFixture {
protected:
    // One-second tracks, so tracks end on their own while the test waits.
    E2EPlaybackTest() : PlaybackFixture(1) {}
};

// Tracks long enough that nothing ends by itself while the test acts.
class E2EPlaybackLongTrackTest : public PlaybackFixture {
protected:
    E2EPlaybackLongTrackTest() : PlaybackFixture(30) {}
};

TEST_F(E2EPlaybackTest, FiveTracksInARowWithAnAdEachReportedWhenItEnds) {
    signIn();
    chooseStation();
    // The request that starts the station plus at least six more that report a finished item; up
    // to 60 s are allowed for them.
    ASSERT_TRUE(driver.waitUntil([&] { return nextRequests().size() >= 7; }, 60000))
        << nextRequests().size();
    std::vector<nlohmann::json> requests = nextRequests();
    // The request that starts the station reports no finished track.
    EXPECT_EQ(queryOf(requests[0].value("target", "")).count("last"), 0u);
    std::vector<std::string> finished;
    for (size_t i = 1; i < requests.size(); ++i) {
        auto query = queryOf(requests[i].value("target", ""));
        SCOPED_TRACE(requests[i].value("target", ""));
        ASSERT_EQ(query.count("last"), 1u);
        // An item that ended on its own is reported with end=end and an elapsed time equal to its
        // length.
        EXPECT_EQ(query["end"], "end");
        EXPECT_FALSE(query["len"].empty());
        EXPECT_EQ(query["elapsed"], query["len"]);
        finished.push_back(query["last"]);
    }
    // Nothing was played twice.
    for (size_t i = 1; i < finished.size(); ++i) {
        EXPECT_NE(finished[i], finished[i - 1]);
    }
    EXPECT_TRUE(driver.requested("/wsv1/ads/spot"));
    EXPECT_TRUE(driver.requested("/wsv1/ads/impression"));
    // The advertisement, whose address carries the token, is played over TLS.
    bool adOverTls = false;
    for (const std::string& line : driver.logLines()) {
        adOverTls = adOverTls ||
                    (line.find("URL being launched: https://127.0.0.1:") != std::string::npos &&
                     line.find("/media/ads/") != std::string::npos &&
                     line.find("&ws=") != std::string::npos);
    }
    EXPECT_TRUE(adOverTls);
    // The count is cumulative since launch, so it covers every item that reached that player
    // state.
    EXPECT_GE(driver.logCount("OVAppStateMachine: handleMediaPlayerStateChange (8)"), 5u);
    for (const char* line : {"handleUIStationSelection", "handleStationChangeNotification: Success",
                             "handleNextTrackFetchNotification: Success"}) {
        EXPECT_TRUE(driver.logHas(std::string("OVAppStateMachine: ") + line)) << line;
    }
    EXPECT_EQ(driver.stackText(), E2EDriver::kNowPlaying);
}

TEST_F(E2EPlaybackTest, AnUnplayableStreamEndsTheMediaAndTheNextTrackIsAskedFor) {
    signIn();
    // Armed before the station is chosen, so the track streams are answered with 404 from the very
    // first track.
    service.setFault({{"path", "media/tracks/"}, {"status", 404}, {"sticky", true}});
    size_t before = driver.logCount("OVAppStateMachine: handleMediaPlayerStateChange (8)");
    chooseStation();
    // Three next-track requests show that playback went on past the failed streams, with no
    // message on screen.
    ASSERT_TRUE(driver.waitUntil([&] { return nextRequests().size() >= 3; })) << driver.stackText();
    EXPECT_GT(driver.logCount("OVAppStateMachine: handleMediaPlayerStateChange (8)"), before);
    EXPECT_EQ(driver.stackText(), E2EDriver::kNowPlaying);
}

TEST_F(E2EPlaybackLongTrackTest, SkipsAreReportedUntilTheSeventhMeetsTheLimit) {
    service.configure({{"adInterval", 0}});
    signIn();
    chooseStation();
    // Each of six skips must send exactly one next-track request that reports the skipped track;
    // the seventh skip meets the limit.
    for (int skip = 1; skip <= 6; ++skip) {
        size_t tracks = newTracks();
        size_t asked = nextRequests().size();
        int32_t elapsed = 0;
        if (skip == 1) {
            // The tick keeps the elapsed seconds; the report carries them.
            ASSERT_TRUE(
                driver.waitUntil([&] { return account()->currentTrack()->elapsedSeconds() >= 2; }));
        }
        // The second command finds the skip under way and does nothing.
        OVAutoPtr<OVTrack> skipped = account()->currentTrack();
        driver.postCommand(OVCommand::Skip);
        driver.postCommand(OVCommand::Skip);
        ASSERT_TRUE(waitForNewTrack(tracks)) << "skip " << skip << " " << driver.stackText();
        // Read from the skipped track only after the next track has arrived, so the value matches
        // the one the report carried.
        elapsed = skipped->elapsedSeconds();
        driver.settle();
        std::vector<nlohmann::json> requests = nextRequests();
        ASSERT_EQ(requests.size(), asked + 1);
        auto query = queryOf(requests.back().value("target", ""));
        EXPECT_EQ(query["end"], "skip");
        EXPECT_TRUE(std::regex_match(query["elapsed"], std::regex("[0-9]+"))) << query["elapsed"];
        EXPECT_LE(std::stoi(query["elapsed"]), std::stoi(query["len"]));
        // The reported seconds must equal what the track object itself counted, and last must
        // carry the skipped track's tid.
        EXPECT_EQ(query["elapsed"], std::to_string(elapsed));
        EXPECT_EQ(query["last"], narrow(skipped->tid()));
        if (skip == 1) {
            EXPECT_GE(elapsed, 2);
        }
    }
    // The seventh skip: a message opens over now-playing. upgradeFromSkipLimit stays set while it
    // shows and is cleared once No Thanks closes it.
    driver.postCommand(OVCommand::Skip);
    ASSERT_TRUE(driver.waitUntil([&] {
        return driver.stack().back() == E2EDriver::kMessage &&
               driver.showsText("Skip Limit Reached");
    })) << driver.describe();
    EXPECT_TRUE(driver.showsText("No Thanks"));
    EXPECT_TRUE(driver.showsText("Upgrade"));
    EXPECT_EQ(driver.softKeys(), (std::vector<std::string>{"Back", "Settings"}));
    EXPECT_TRUE(driver.controller()->upgradeFromSkipLimit());
    driver.screenshot("skip-limit");
    ASSERT_TRUE(driver.tapText("No Thanks"));
    ASSERT_TRUE(driver.waitForStack({E2EDriver::kNowPlaying})) << driver.stackText();
    driver.settle();
    EXPECT_FALSE(driver.controller()->upgradeFromSkipLimit());
}

TEST_F(E2EPlaybackLongTrackTest, RatingsAndBansSendTheirBodiesAndBansSkip) {
    service.configure({{"adInterval", 0}});
    signIn();
    chooseStation();
    std::string station = narrow(account()->currentStation()->sid());
    // Waits until the index-th rating request exists, then checks its method, target and body. The
    // account number 1001 is fixed in the pattern; ctime may be any number.
    auto expectBody = [&](size_t index, const std::string& element, const std::string& idName,
                          const std::string& id, const std::string& rating) {
        ASSERT_TRUE(driver.waitUntil([&] { return ratingRequests().size() > index; }));
        nlohmann::json request = ratingRequests()[index];
        EXPECT_EQ(request.value("method", ""), "POST");
        EXPECT_EQ(request.value("target", ""), "/wsv1/ratings/1001/" + station);
        std::string pattern = "<Request acct=\"1001\"><" + element + " " + idName + "=\"" + id +
                              "\" rating=\"" + rating + "\" sid=\"1001/" + station +
                              "\" ctime=\"[0-9]+\" /></Request>";
        EXPECT_TRUE(std::regex_match(request.value("body", ""), std::regex(pattern)))
            << request.value("body", "");
    };
    std::string pid = narrow(account()->currentTrack()->pid());
    driver.postCommand(OVCommand::Like);
    // A like sends rating 100 for the playing track's pid as the first rating request.
    expectBody(0, "TrackRating", "pid", pid, "100");
    // Liking again changes nothing and sends nothing.
    driver.postCommand(OVCommand::Like);
    // RefreshRating is posted as well, yet only one rating request exists afterwards and the track
    // still holds 100.
    driver.postCommand(OVCommand::RefreshRating);
    driver.settle();
    EXPECT_EQ(ratingRequests().size(), 1u);
    EXPECT_EQ(narrow(account()->currentTrack()->trate()), "100");
    // Going neutral sends rating 0 as the second request.
    driver.postCommand(OVCommand::RateNeutral);
    expectBody(1, "TrackRating", "pid", pid, "0");

    // The dislike button's screen: banning the track closes it, rates and skips.
    size_t tracks = newTracks();
    // The track count was taken before the ban screen opened, so the wait below is for the track
    // that follows the ban.
    driver.postCommand(OVCommand::ShowBan);
    ASSERT_TRUE(driver.waitForStack({E2EDriver::kNowPlaying, "OVBanViewController"}));
    driver.settle();
    driver.screenshot("ban-screen");
    ASSERT_TRUE(driver.tapText("Ban Track")) << driver.describe();
    expectBody(2, "TrackRating", "pid", pid, "-100");
    ASSERT_TRUE(driver.waitForStack({E2EDriver::kNowPlaying})) << driver.stackText();
    ASSERT_TRUE(waitForNewTrack(tracks));
    // A ban moves to the next track and is reported to the next-track request as a skip.
    EXPECT_EQ(queryOf(nextRequests().back().value("target", ""))["end"], "skip");

    std::string artist = narrow(account()->currentTrack()->artistid());
    tracks = newTracks();
    // Banning the artist opens no screen: it sends an ArtistRating of -100 and also moves on with
    // end=skip.
    driver.postCommand(OVCommand::BanArtist);
    expectBody(3, "ArtistRating", "artistid", artist, "-100");
    ASSERT_TRUE(waitForNewTrack(tracks));
    EXPECT_EQ(queryOf(nextRequests().back().value("target", ""))["end"], "skip");

    // Cancelling the ban screen rates nothing; the track information opens over the
    // now-playing screen.
    driver.postCommand(OVCommand::ShowBan);
    ASSERT_TRUE(driver.waitForStack({E2EDriver::kNowPlaying, "OVBanViewController"}));
    driver.settle();
    ASSERT_TRUE(driver.tapText("Cancel"));
    ASSERT_TRUE(driver.waitForStack({E2EDriver::kNowPlaying}));
    driver.settle();
    // Four rating requests in all; the cancelled ban screen added none.
    EXPECT_EQ(ratingRequests().size(), 4u);
    driver.postCommand(OVCommand::ShowTrackInfo);
    ASSERT_TRUE(driver.waitForStack({E2EDriver::kNowPlaying, "OVTrackInfoViewController"}))
        << driver.stackText();
}

// Each case arms one fault on the next-track path and switches station to trigger a request. It
// then checks the message and its soft keys, and goes Back.
TEST_F(E2EPlaybackLongTrackTest, EveryNextTrackRefusalShowsItsMessage) {
    signIn();
    chooseStation();
    OVAutoPtr<OVStation> stations[2] = {account()->currentStation(), nullptr};
    // A second station to switch between.
    for (const auto& category : *account()->stationListing()->allCategories()) {
        OVAutoPtr<OVStationArray> list = category->stations();
        // Stops at the first station that is not the current one.
        for (size_t s = 0; list && s < list->count() && !stations[1]; ++s) {
            if ((*list)[s].get() != stations[0].get()) {
                stations[1] = (*list)[s];
            }
        }
    }
    ASSERT_TRUE(stations[1]);
    // There are two spaces after the first sentence because showsText matches exactly.
    const std::string exhausted = "Due to licensing restrictions, this station cannot continue.  "
                                  "Please pick a different station and try this one later.";
    struct Case {
        nlohmann::json fault;
        std::string log;
        std::string title;
        std::string text;
        std::string button;
        std::vector<std::string> keys;
    };
    const std::vector<std::string> back = {"Back"};
    // Each case pairs a fault with the logged line, message title, text, button and soft keys. A
    // code of 200 and a code of 404 both end as Station Exhausted, and the 403 case has empty
    // text, so its text is not checked.
    const std::vector<Case> cases = {
        {{{"malformed", true}},
         "NextTrack 0: XML parsing error",
         "Oops!",
         "Something went wrong. Skip to the next track.",
         "Back",
         back},
        {{{"code", 200}},
         "NextTrack 404: Station exhausted",
         "Station Exhausted",
         exhausted,
         "Choose Station",
         {"Choose Station", "Settings"}},
        {{{"code", 302}},
         "NextTrack 302: Maintenance window; try again later",
         "Maintenance In Progress",
         "We are currently performing maintenance on our service. Please try again in a few "
         "minutes.",
         "Back",
         back},
        {{{"code", 400}},
         "NextTrack 400: Geofenced",
         "Outside of Orvella Service Area",
         "We have detected that you are outside the United States. Orvella does not currently "
         "have licenses to play music outside the U.S. If our determination is incorrect, please "
         "contact Customer Support via email.",
         "Back",
         back},
        {{{"code", 403}},
         "NextTrack 403: Skip limit reached",
         "Skip Limit Reached",
         "",
         "Upgrade",
         {"Back", "Settings"}},
        {{{"code", 404}},
         "NextTrack 404: Station exhausted",
         "Station Exhausted",
         exhausted,
         "Choose Station",
         {"Choose Station", "Settings"}},
        {{{"code", 444}},
         "NextTrack 444: Bump/revoked",
         "Please Sign In Again",
         "We have detected that you are currently signed in to our service on another device. "
         "Please sign in again to continue using our service from this device.",
         "Sign In",
         {"Sign In", "Settings"}},
        {{{"code", 445}},
         "NextTrack 445: Free user track limit reached (must register)",
         "Registration Required",
         "You have reached the track limit for free users. In order to keep using Orvella Radio "
         "you must sign up for a free account.",
         "Sign In",
         {"Sign In", "Settings"}},
        {{{"code", 446}},
         "NextTrack 446: Free user track limit reached (daily, must register)",
         "Registration Required",
         "You have reached the time limit for free users. In order to keep using Orvella Radio "
         "you must sign up for a free account.",
         "Sign In",
         {"Sign In", "Settings"}},
        {{{"code", 500}},
         "NextTrack: unknown error",
         "Oops!",
         "Something went wrong (error 500). Skip to the next track.",
         "Back",
         back},
    };
    // turn starts at 1, so the first switch goes to stations[1], the next to stations[0], and so
    // on. Each switch really changes station, because choosing the playing station only goes back.
    int turn = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.log);
        nlohmann::json fault = c.fault;
        fault["path"] = "wsv1/session/next2";
        service.setFault(fault);
        // Counted before the switch, so the check below needs a new line from this case and cannot
        // be met by an earlier case with the same text, such as the first Station Exhausted.
        size_t logged = driver.logCount("OVAppStateMachine: " + c.log);
        driver.controller()->switchToStation(stations[turn++ % 2].get());
        ASSERT_TRUE(driver.waitUntil([&] {
            return driver.stack().back() == E2EDriver::kMessage && driver.showsText(c.title) &&
                   driver.showsText(c.button);
        })) << driver.describe();
        // settle() lets the message finish before its text and soft keys are read.
        driver.settle();
        if (!c.text.empty()) {
            EXPECT_TRUE(driver.showsText(c.text)) << driver.describe();
        }
        EXPECT_EQ(driver.softKeys(), c.keys);
        EXPECT_GT(driver.logCount("OVAppStateMachine: " + c.log), logged);
        // The message sits over now-playing, two screens in all.
        EXPECT_EQ(driver.stack().size(), 2u) << driver.stackText();
        if (c.title == "Station Exhausted") {
            driver.screenshot("station-exhausted");
        }
        // Back closes the message and leaves now-playing alone for the next case.
        driver.postCommand(OVCommand::Back);
        ASSERT_TRUE(driver.waitForStack({E2EDriver::kNowPlaying})) << driver.stackText();
    }
}

TEST_F(E2EPlaybackLongTrackTest, AnExpiredTokenIsRenewedAndTheStationPlaysWithoutAMessage) {
    signIn();
    chooseStation();
    OVAutoPtr<OVStation> first = account()->currentStation();
    // The skip's next-track request finds the token expired. The token is renewed and a track
    // still arrives, with no message.
    service.setFault({{"path", "wsv1/session/next2"}, {"code", 401}});
    size_t tracks = newTracks();
    driver.postCommand(OVCommand::Skip);
    ASSERT_TRUE(waitForNewTrack(tracks)) << driver.stackText();
    EXPECT_TRUE(driver.logHas("OVAppStateMachine: NextTrack 401: Ws-token expired: re-auth"));
    EXPECT_TRUE(driver.logHas("OVAppStateMachine: handleWSTokenFetchNotification: Success"));
    EXPECT_EQ(driver.stackText(), E2EDriver::kNowPlaying);
    // The same station object, so the renewal did not change station.
    EXPECT_EQ(account()->currentStation().get(), first.get());

    // The first track of a station refused the same way: the station starts all the same,
    // and the station list is not asked for again.
    OVAutoPtr<OVStation> next = otherStation();
    // Armed again, this time for the first request of the new station.
    service.setFault({{"path", "wsv1/session/next2"}, {"code", 401}});
    size_t refusals =
        driver.logCount("OVAppStateMachine: NextTrack 401: Ws-token expired: re-auth");
    tracks = newTracks();
    driver.controller()->switchToStation(next.get());
    ASSERT_TRUE(waitForNewTrack(tracks)) << driver.stackText();
    driver.settle();
    EXPECT_GT(driver.logCount("OVAppStateMachine: NextTrack 401: Ws-token expired: re-auth"),
              refusals);
    EXPECT_EQ(account()->currentStation().get(), next.get());
    EXPECT_EQ(driver.stackText(), E2EDriver::kNowPlaying);
    // Counted over the whole test: exactly one listing request, so neither renewal asked for the
    // listing again.
    size_t listings = 0;
    for (const std::string& request : driver.requests()) {
        listings += request.find("stationTreeFull") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(listings, 1u);
}

TEST_F(E2EPlaybackLongTrackTest, SearchBuildsAStationThatPlaysUnderItsName) {
    service.configure({{"adInterval", 0}});
    signIn();
    chooseStation();
    std::string artist = narrow(account()->currentTrack()->artist());
    OVAutoPtr<OVStation> before = account()->currentStation();
    driver.postCommand(OVCommand::ShowCategories);
    ASSERT_TRUE(driver.waitForStack({E2EDriver::kNowPlaying, E2EDriver::kCategories}));
    driver.settle();
    // Row 0 of the categories list opens the search screen.
    ASSERT_TRUE(driver.selectRow(OVCategoriesViewController::kListId, 0));
    ASSERT_TRUE(
        driver.waitForStack({E2EDriver::kNowPlaying, E2EDriver::kCategories, E2EDriver::kSearch}));
    driver.settle();
    // The query is the artist of the playing track, so results are expected.
    ASSERT_TRUE(driver.typeInto(OVSearchViewController::kQueryId, artist));
    ASSERT_TRUE(driver.tapId(OVSearchViewController::kSearchButtonId));
    ASSERT_TRUE(driver.waitForLog("OVAppStateMachine: handleNewSearchResults: Success"));
    // Waits for the list to have rows as well as for the log line.
    ASSERT_TRUE(driver.waitUntil([&] {
        OVAutoPtr<OVViewController> top;
        return OVScreenStack::defaultStack()->screenAtDepth(0, top) && top &&
               top->rowCount(OVSearchViewController::kListId) > 0;
    }));
    driver.settle();
    EXPECT_EQ(driver.stackText(),
              "OVNowPlayingViewController < OVCategoriesViewController < OVSearchViewController");
    driver.screenshot("search-results");
    size_t tracks = newTracks();
    // Choosing the first result builds a station, returns to now-playing alone and plays the new
    // station.
    ASSERT_TRUE(driver.selectRow(OVSearchViewController::kListId, 0));
    ASSERT_TRUE(driver.waitForLog("OVAppStateMachine: handleBuildStation: Success"));
    ASSERT_TRUE(driver.waitForStack({E2EDriver::kNowPlaying})) << driver.stackText();
    ASSERT_TRUE(waitForNewTrack(tracks));
    OVAutoPtr<OVStation> built = account()->currentStation();
    ASSERT_NE(built.get(), before.get());
    EXPECT_TRUE(driver.requested("/wsv1/stationbuilder"));
    std::string sid = narrow(built->sid());
    // Only the part of the built station's sid after its last '/' is looked for in the sid
    // parameter. For a sid without '/', rfind gives npos, npos + 1 wraps to 0, and the whole sid
    // is used.
    EXPECT_EQ(queryOf(nextRequests().back().value("target", ""))["sid"].find(
                  sid.substr(sid.rfind('/') + 1)) != std::string::npos,
              true)
        << nextRequests().back().value("target", "");
    driver.settle();
    // controlById's pointer is used at once, before any other call refills its vector.
    const platform::ControlInfo* title =
        driver.controlById(OVNowPlayingViewController::StationTitleId);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text, narrow(built->name()));
    driver.screenshot("built-station-playing");
}

TEST_F(E2EPlaybackLongTrackTest, AnIncomingCallPausesAndResumeGoesOn) {
    // The player's unattended-playback preference: off before listening starts.
    platform::Registry& registry = platform::Registry::shared();
    const char16_t* key = u"Software\\Microsoft\\MediaPlayer\\Preferences";
    // value_or(99) makes a missing value read as 99, which matches neither 0 nor 1.
    auto unattended = [&] {
        platform::RegistryValue value;
        registry.queryValue(platform::RegistryRoot::LocalMachine, key, u"UnattendedPlayback",
                            value);
        return value.dword().value_or(99);
    };
    // Set to 0 first, so the 1 seen after the station starts comes from the program.
    registry.setValue(platform::RegistryRoot::LocalMachine, key, u"UnattendedPlayback",
                      platform::RegistryValue::fromDWord(0));
    signIn();
    chooseStation();
    EXPECT_EQ(unattended(), 1u);
    ASSERT_TRUE(driver.waitForLog("OVAppStateMachine: handleMediaPlayerStateChange (3)"));
    // The phone status write is the incoming call. The program answers with a UI command and a
    // player state change, and the preference drops back to 0.
    registry.setValue(platform::RegistryRoot::LocalMachine, u"System\\State\\Phone", u"Status",
                      platform::RegistryValue::fromDWord(0x00010000));
    ASSERT_TRUE(driver.waitForLog("OVAppStateMachine: handleUICommand (40014)"));
    ASSERT_TRUE(driver.waitForLog("OVAppStateMachine: handleMediaPlayerStateChange (2)"));
    EXPECT_EQ(unattended(), 0u);
    // Clearing the status ends the call. Resume must then bring back the playing state line and
    // the preference 1.
    registry.setValue(platform::RegistryRoot::LocalMachine, u"System\\State\\Phone", u"Status",
                      platform::RegistryValue::fromDWord(0));
    size_t playing = driver.logCount("OVAppStateMachine: handleMediaPlayerStateChange (3)");
    // Counted before Resume, so any request that the pause or resume caused would show below.
    size_t asked = nextRequests().size();
    driver.postCommand(OVCommand::Resume);
    ASSERT_TRUE(driver.waitUntil([&] {
        return driver.logCount("OVAppStateMachine: handleMediaPlayerStateChange (3)") > playing;
    }));
    EXPECT_EQ(unattended(), 1u);
    // Player states other than the end of the media never ask for a track.
    driver.settle();
    EXPECT_EQ(nextRequests().size(), asked);
    EXPECT_EQ(driver.stackText(), E2EDriver::kNowPlaying);
}

TEST_F(E2EPlaybackLongTrackTest, ChoosingThePlayingStationOnlyGoesBack) {
    signIn();
    chooseStation();
    OVAutoPtr<OVTrack> track = account()->currentTrack();
    driver.postCommand(OVCommand::ShowCategories);
    ASSERT_TRUE(driver.waitForStack({E2EDriver::kNowPlaying, E2EDriver::kCategories}));
    driver.settle();
    OVAutoPtr<OVViewController> top;
    ASSERT_TRUE(OVScreenStack::defaultStack()->screenAtDepth(0, top));
    // The last category and grid row 0 are what chooseStation() picked, so this chooses the
    // station already playing.
    ASSERT_TRUE(driver.selectRow(OVCategoriesViewController::kListId,
                                 top->rowCount(OVCategoriesViewController::kListId) - 1));
    ASSERT_TRUE(driver.waitForStack(
        {E2EDriver::kNowPlaying, E2EDriver::kCategories, E2EDriver::kStations}));
    driver.settle();
    // Counted before the choice, so any player stop or session request it caused would show.
    size_t stopped = driver.logCount("OVAppStateMachine: handleMediaPlayerStateChange (1)");
    size_t sessionRequests = 0;
    for (const std::string& request : driver.requests()) {
        sessionRequests += request.find("/wsv1/session/") != std::string::npos ? 1 : 0;
    }
    ASSERT_TRUE(driver.selectRow(OVStationsViewController::kGridId, 0));
    ASSERT_TRUE(driver.waitForStack({E2EDriver::kNowPlaying})) << driver.stackText();
    driver.settle();
    // The same track object: playback went on untouched.
    EXPECT_EQ(account()->currentTrack().get(), track.get());
    EXPECT_EQ(driver.logCount("OVAppStateMachine: handleMediaPlayerStateChange (1)"), stopped);
    size_t after = 0;
    for (const std::string& request : driver.requests()) {
        after += request.find("/wsv1/session/") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(after, sessionRequests);
}

TEST_F(E2EPlaybackLongTrackTest, AnAnswerForAStationLeftIsDroppedAndTheNewStationPlaysOnce) {
    service.configure({{"adInterval", 0}});
    signIn();
    chooseStation();
    std::string left = narrow(account()->currentStation()->sid());
    OVAutoPtr<OVStation> next = otherStation();
    ASSERT_TRUE(next);
    // Each next-track answer is held back 1.5 s, which leaves time to switch station while the
    // skip's request is still open.
    service.setFault({{"path", "wsv1/session/next2"}, {"delayMs", 1500}});
    size_t asked = requestsFor(left);
    driver.postCommand(OVCommand::Skip);
    // Waits until the skip's request for the left station has reached the service.
    ASSERT_TRUE(driver.waitUntil([&] { return requestsFor(left) > asked; }));
    size_t tracks = newTracks();
    driver.controller()->switchToStation(next.get());
    ASSERT_TRUE(waitForNewTrack(tracks));
    // The late answer for the left station arrives after the switch and is logged as ignored.
    ASSERT_TRUE(driver.waitForLog("OVAppStateMachine: handleNextTrackFetchNotification: answer "
                                  "for a station no longer playing ignored"));
    // One more second of loop time, so a second new track or a repeated request would show before
    // the counts are checked.
    driver.waitUntil([] { return false; }, 1000);
    driver.settle();
    // Exactly one new track, one more request for the left station, and one request for the new
    // station.
    EXPECT_EQ(newTracks(), tracks + 1);
    EXPECT_EQ(requestsFor(left), asked + 1);
    EXPECT_EQ(requestsFor(narrow(next->sid())), 1u);
    EXPECT_EQ(account()->currentStation().get(), next.get());
    EXPECT_EQ(driver.stackText(), E2EDriver::kNowPlaying);
}

TEST_F(E2EPlaybackLongTrackTest, TheNextTrackTakesOverTheCoverOfTheAnnouncedTrack) {
    service.configure({{"adInterval", 0}});
    signIn();
    chooseStation();
    // Waits until the on-deck track has its own cover rather than the shared placeholder image.
    ASSERT_TRUE(driver.waitUntil([&] {
        OVAutoPtr<OVTrack> onDeck = account()->onDeckTrack();
        return onDeck && onDeck->albumArtImage() &&
               onDeck->albumArtImage().get() != OVTrack::placeholderImage().get();
    }));
    OVAutoPtr<OVTrack> announced = account()->onDeckTrack();
    std::string album = narrow(announced->albumid());
    size_t tracks = newTracks();
    driver.postCommand(OVCommand::Skip);
    ASSERT_TRUE(waitForNewTrack(tracks));
    driver.settle();
    OVAutoPtr<OVTrack> current = account()->currentTrack();
    ASSERT_EQ(narrow(current->albumid()), album);
    // The same image object, and the album's cover was requested once, so the current track did
    // not download it again.
    EXPECT_EQ(current->albumArtImage().get(), announced->albumArtImage().get());
    size_t covers = 0;
    for (const std::string& request : driver.requests()) {
        covers += request.find("/covers/383/" + album) != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(covers, 1u);
}

TEST_F(E2EPlaybackLongTrackTest, FaultsOfEveryRequestLeaveTheListenerAbleToGoOn) {
    service.configure({{"adInterval", 0}});
    signIn();
    chooseStation();

    // A station-change report that fails still starts the station.
    service.setFault({{"path", "wsv1/session/stop"}, {"drop", true}});
    size_t tracks = newTracks();
    // switchToStation goes through the state machine directly, not through the screens.
    driver.controller()->switchToStation(otherStation().get());
    ASSERT_TRUE(waitForNewTrack(tracks));
    EXPECT_TRUE(
        driver.logHas("OVAppStateMachine: handleStationChangeNotification: FailureNetwork"));

    // A next-track request that fails shows nothing or a message; skipping again goes on.
    for (const nlohmann::json& fault :
         {nlohmann::json{{"drop", true}}, nlohmann::json{{"malformed", true}},
          nlohmann::json{{"status", 500}, {"body", "<x"}}}) {
        // Three next-track faults in turn: a dropped connection, a malformed answer, and a 500
        // with a broken body.
        SCOPED_TRACE(fault.dump());
        nlohmann::json armed = fault;
        armed["path"] = "wsv1/session/next2";
        service.setFault(armed);
        // logCount matches exactly, so the two counts never cover the same line, and their sum
        // grows once for each failure of either kind.
        size_t failures = driver.logCount("OVAppStateMachine: handleNextTrackFetchNotification: "
                                          "FailureNetwork") +
                          driver.logCount("OVAppStateMachine: handleNextTrackFetchNotification: "
                                          "Failure");
        tracks = newTracks();
        driver.postCommand(OVCommand::Skip);
        ASSERT_TRUE(driver.waitUntil([&] {
            return driver.logCount("OVAppStateMachine: handleNextTrackFetchNotification: "
                                   "FailureNetwork") +
                       driver.logCount(
                           "OVAppStateMachine: handleNextTrackFetchNotification: Failure") >
                   failures;
        }));
        driver.settle();
        // A failure may or may not bring a message; when it does, Back closes it.
        if (driver.stack().back() == E2EDriver::kMessage) {
            EXPECT_TRUE(driver.showsText("Oops!"));
            ASSERT_TRUE(driver.tapText("Back"));
            ASSERT_TRUE(driver.waitForStack({E2EDriver::kNowPlaying}));
        }
        // The failed request brought no track. The next Skip is expected to get one, so each fault
        // here is expected to hit a single request.
        EXPECT_EQ(newTracks(), tracks);
        driver.postCommand(OVCommand::Skip);
        ASSERT_TRUE(waitForNewTrack(tracks)) << driver.stackText();
    }

    // A rating that is lost is only lost.
    service.setFault({{"path", "wsv1/ratings/"}, {"drop", true}});
    // The rating is lost on the way, yet the track holds 100 and no message opens.
    driver.postCommand(OVCommand::Like);
    driver.settle();
    EXPECT_EQ(narrow(account()->currentTrack()->trate()), "100");
    EXPECT_EQ(driver.stackText(), E2EDriver::kNowPlaying);

    // Search and station building: failures are logged, the screen stays for another try.
    driver.postCommand(OVCommand::ShowCategories);
    ASSERT_TRUE(driver.waitForStack({E2EDriver::kNowPlaying, E2EDriver::kCategories}));
    driver.settle();
    ASSERT_TRUE(driver.selectRow(OVCategoriesViewController::kListId, 0));
    ASSERT_TRUE(
        driver.waitForStack({E2EDriver::kNowPlaying, E2EDriver::kCategories, E2EDriver::kSearch}));
    driver.settle();
    // The query stays in the field for all the tries below.
    ASSERT_TRUE(driver.typeInto(OVSearchViewController::kQueryId,
                                narrow(account()->currentTrack()->artist())));
    // Every failure must leave exactly this stack, so the listener can try again.
    const std::vector<std::string> searching = {E2EDriver::kNowPlaying, E2EDriver::kCategories,
                                                E2EDriver::kSearch};
    struct Case {
        nlohmann::json fault;
        std::string log;
    };
    // A 500, a dropped connection and a malformed answer; only the dropped connection logs
    // FailureNetwork.
    for (const Case& c : std::vector<Case>{
             {{{"status", 500}}, "handleNewSearchResults: Failure"},
             {{{"drop", true}}, "handleNewSearchResults: FailureNetwork"},
             {{{"malformed", true}}, "handleNewSearchResults: Failure"},
         }) {
        SCOPED_TRACE(c.log);
        nlohmann::json armed = c.fault;
        armed["path"] = "search/search.do";
        service.setFault(armed);
        size_t before = driver.logCount("OVAppStateMachine: " + c.log);
        ASSERT_TRUE(driver.tapId(OVSearchViewController::kSearchButtonId));
        ASSERT_TRUE(driver.waitUntil(
            [&] { return driver.logCount("OVAppStateMachine: " + c.log) > before; }));
        driver.settle();
        EXPECT_EQ(driver.stack(), searching);
    }
    // Without a fault the search succeeds and fills the list that the build cases choose from.
    ASSERT_TRUE(driver.tapId(OVSearchViewController::kSearchButtonId));
    ASSERT_TRUE(driver.waitForLog("OVAppStateMachine: handleNewSearchResults: Success"));
    driver.settle();
    ASSERT_EQ(driver.stack(), searching);
    // Choosing a result sends the station-builder request, which fails here in three ways.
    for (const Case& c : std::vector<Case>{
             {{{"status", 500}}, "handleBuildStation: Failure"},
             {{{"drop", true}}, "handleBuildStation: FailureNetwork"},
             {{{"malformed", true}}, "handleBuildStation: Failure"},
         }) {
        SCOPED_TRACE(c.log);
        nlohmann::json armed = c.fault;
        armed["path"] = "wsv1/stationbuilder";
        service.setFault(armed);
        size_t before = driver.logCount("OVAppStateMachine: " + c.log);
        ASSERT_TRUE(driver.selectRow(OVSearchViewController::kListId, 0));
        ASSERT_TRUE(driver.waitUntil(
            [&] { return driver.logCount("OVAppStateMachine: " + c.log) > before; }));
        driver.settle();
        EXPECT_EQ(driver.stack(), searching);
    }
    // The last choice, with no fault, builds the station and plays it.
    tracks = newTracks();
    ASSERT_TRUE(driver.selectRow(OVSearchViewController::kListId, 0));
    ASSERT_TRUE(driver.waitForStack({E2EDriver::kNowPlaying}));
    ASSERT_TRUE(waitForNewTrack(tracks));
}

TEST_F(E2EPlaybackLongTrackTest, AnExhaustedStationChosenAgainIsAskedForAgain) {
    service.configure({{"adInterval", 0}});
    signIn();
    chooseStation();
    OVAutoPtr<OVStation> station = account()->currentStation();
    // The 404 code refuses the skip's request as Station Exhausted. Choose Station opens the
    // categories, and choosing the same station again asks for it once more and plays it.
    service.setFault({{"path", "wsv1/session/next2"}, {"code", 404}});
    driver.postCommand(OVCommand::Skip);
    // The button's caption is also the text looked for.
    ASSERT_TRUE(driver.waitForMessage("Station Exhausted", "Choose Station", "Choose Station"));
    ASSERT_TRUE(driver.tapText("Choose Station"));
    ASSERT_TRUE(driver.waitForStack({E2EDriver::kNowPlaying, E2EDriver::kCategories}))
        << driver.stackText();
    size_t tracks = newTracks();
    driver.controller()->switchToStation(station.get());
    ASSERT_TRUE(waitForNewTrack(tracks));
    EXPECT_EQ(account()->currentStation().get(), station.get());
}

TEST_F(E2EPlaybackLongTrackTest, AnAdvertisementCannotBeSkipped) {
    signIn();
    chooseStation();
    // Skips until the current item is an advertisement, at most five times.
    for (int i = 0; i < 5 && narrow(account()->currentTrack()->type()) != "ad"; ++i) {
        size_t tracks = newTracks();
        driver.postCommand(OVCommand::Skip);
        ASSERT_TRUE(waitForNewTrack(tracks));
    }
    ASSERT_EQ(narrow(account()->currentTrack()->type()), "ad");
    EXPECT_TRUE(driver.requested("/wsv1/ads/impression"));
    // The refused skip must send no next-track request and must leave upgradeFromSkipLimit unset.
    size_t asked = nextRequests().size();
    driver.postCommand(OVCommand::Skip);
    ASSERT_TRUE(driver.waitForMessage(
        "Cannot Skip", "Orvella Basic Radio is free and supported by this sponsor.", "Back"))
        << driver.describe();
    EXPECT_EQ(driver.softKeys(), (std::vector<std::string>{"Back", "Settings"}));
    EXPECT_FALSE(driver.controller()->upgradeFromSkipLimit());
    EXPECT_EQ(nextRequests().size(), asked);
    ASSERT_TRUE(driver.tapText("Back"));
    ASSERT_TRUE(driver.waitForStack({E2EDriver::kNowPlaying}));
}

} // namespace

namespace {

// The token is renewed after the next-track request found it expired; when the renewal
// itself fails while a station plays, the message offers to sign in again over the
// now-playing screen, and its "Sign In" signs out.
struct TokenWhilePlayingCase {
    // Suffix of the test name, and what PrintTo prints.
    const char* name;
    // Fault for the token request; the test adds its path.
    nlohmann::json tokenFault;
    // The whole log line expected, as logHas matches it.
    const char* logged;
    const char* title;
    const char* text;
};

// gtest prints a parameter through PrintTo; printing only the name keeps the failure output short.
void PrintTo(const TokenWhilePlayingCase& c, std::ostream* os) {
    *os << c.name;
}

class E2ETokenWhilePlayingTest : public PlaybackFixture,
                                 public ::testing::WithParamInterface<TokenWhilePlayingCase> {
protected:
    // 30-second tracks, so only the skip asks for the next track.
    E2ETokenWhilePlayingTest() : PlaybackFixture(30) {}
};

TEST_P(E2ETokenWhilePlayingTest, OffersToSignInAgainOverNowPlaying) {
    const TokenWhilePlayingCase& c = GetParam();
    signIn();
    chooseStation();
    // Both faults are armed. The skip's next-track request is refused with 401, and the token
    // renewal that follows gets this case's fault.
    nlohmann::json tokenFault = c.tokenFault;
    tokenFault["path"] = "wsv1/auth/wstoken";
    service.setFault(tokenFault);
    service.setFault({{"path", "wsv1/session/next2"}, {"code", 401}});
    driver.postCommand(OVCommand::Skip);
    ASSERT_TRUE(driver.waitForMessage(c.title, c.text, "Sign In")) << driver.describe();
    EXPECT_TRUE(driver.logHas(c.logged));
    // Nothing is replaced: the station's screen stays under the message.
    EXPECT_EQ(driver.stack(),
              (std::vector<std::string>{E2EDriver::kNowPlaying, E2EDriver::kMessage}));
    EXPECT_EQ(driver.softKeys(), (std::vector<std::string>{"Sign In", "Settings"}));

    ASSERT_TRUE(driver.tapText("Sign In"));
    // The stack then holds the sign-in screen alone, and the UI command is logged.
    ASSERT_TRUE(driver.waitForStack({E2EDriver::kSignIn})) << driver.stackText();
    EXPECT_TRUE(driver.logHas("OVAppStateMachine: handleUICommand (40035)"));
}

// Each case is named by its name field, e.g.
// Outcomes/E2ETokenWhilePlayingTest.OffersToSignInAgainOverNowPlaying/locked.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, E2ETokenWhilePlayingTest,
    ::testing::Values(
        TokenWhilePlayingCase{"expired",
                              {{"code", 401}},
                              "OVAppStateMachine: WSToken 401: Sign in again (bad cookies)",
                              "Your Session Has Expired",
                              "Please sign in again to continue using Orvella Radio."},
        TokenWhilePlayingCase{"locked",
                              {{"code", 403}},
                              "OVAppStateMachine: WSToken 403: Account is locked",
                              "Account Is Locked",
                              "Your account has been flagged by our system for excessive "
                              "traffic. Visit www.orvella.localhost in a browser and sign in to "
                              "unlock it."},
        TokenWhilePlayingCase{"unknown",
                              {{"code", 500}},
                              "OVAppStateMachine: WSToken: unknown error",
                              "Oops!",
                              "An unknown error (token 500) has occurred. Please sign in again."},
        TokenWhilePlayingCase{"network",
                              {{"drop", true}},
                              "OVAppStateMachine: handleWSTokenFetchNotification: FailureNetwork",
                              "Network Error",
                              "There is a problem with the network connection. Check your "
                              "network connection and sign in again."}),
    [](const ::testing::TestParamInfo<TokenWhilePlayingCase>& param) { return param.param.name; });

} // namespace

namespace {

// A next-track request lost to the network shows no message: the play toggle goes off and
// the request is made again after 2, 4, 8 ... seconds, or at once when the network comes
// back, for as long as the same station is chosen and the listener signed in.
const char* const kLost = "OVAppStateMachine: handleNextTrackFetchNotification: FailureNetwork";

// For example, retryLine(4) is "OVAppStateMachine: Next track asked for again in 4 s"; logCount
// needs the whole line.
std::string retryLine(int seconds) {
    return "OVAppStateMachine: Next track asked for again in " + std::to_string(seconds) + " s";
}

// True when the play toggle's state reads "on"; false when the control is not on screen.
bool toggleShowsPlaying(const E2EDriver& driver) {
    const platform::ControlInfo* toggle =
        driver.controlById(OVNowPlayingViewController::PlayPauseId);
    return toggle != nullptr && toggle->state == "on";
}

// Runs the loop for a while, for "nothing more happens" checks.
void idle(E2EDriver& driver, int ms) {
    // The check never holds, so the loop runs for the full ms.
    driver.waitUntil([] { return false; }, ms);
}

TEST_F(E2EPlaybackTest, ATrackLostToTheNetworkIsAskedForAgainWithGrowingWaits) {
    service.configure({{"adInterval", 0}});
    signIn();
    chooseStation();
    // The toggle must be on first, so that its going off can be seen.
    ASSERT_TRUE(driver.waitUntil([&] { return toggleShowsPlaying(driver); }));
    size_t tracks = newTracks();
    size_t asked = nextRequests().size();
    // The request at the end of this track and its first retry break off.
    service.setFault({{"path", "wsv1/session/next2"}, {"drop", true}, {"times", 2}});
    // The second loss schedules the 4 s wait. The third request succeeds, so no 8 s line is
    // written.
    ASSERT_TRUE(driver.waitForLog(retryLine(2))) << driver.stackText();
    EXPECT_TRUE(driver.waitUntil([&] { return !toggleShowsPlaying(driver); }));
    EXPECT_TRUE(driver.controller()->nextTrackRetryPending());
    driver.screenshot("next-track-lost-to-network");
    ASSERT_TRUE(driver.waitForLog(retryLine(4)));
    ASSERT_TRUE(waitForNewTrack(tracks)) << driver.stackText();
    EXPECT_TRUE(driver.waitUntil([&] { return toggleShowsPlaying(driver); }));
    EXPECT_FALSE(driver.controller()->nextTrackRetryPending());
    EXPECT_EQ(driver.logCount(kLost), 2u);
    EXPECT_FALSE(driver.logHas(retryLine(8)));
    // No message at any point; the three requests reported the same finished track.
    EXPECT_EQ(driver.stackText(), E2EDriver::kNowPlaying);
    EXPECT_FALSE(driver.logHas("OVAppStateMachine: NextTrack: unknown error"));
    std::vector<nlohmann::json> requests = nextRequests();
    // requests[asked] is the first request after the fault was armed; it and its two retries must
    // report the same last.
    ASSERT_GE(requests.size(), asked + 3);
    const std::string finished = queryOf(requests[asked].value("target", ""))["last"];
    EXPECT_FALSE(finished.empty());
    for (size_t i = asked; i < asked + 3; ++i) {
        EXPECT_EQ(queryOf(requests[i].value("target", ""))["last"], finished) << i;
    }
    // A later loss starts the waits over.
    tracks = newTracks();
    // One more loss: a second 2 s line shows the waits started over instead of going on to 8.
    service.setFault({{"path", "wsv1/session/next2"}, {"drop", true}});
    ASSERT_TRUE(driver.waitUntil([&] { return driver.logCount(retryLine(2)) == 2; }));
    ASSERT_TRUE(waitForNewTrack(tracks));
}

TEST_F(E2EPlaybackLongTrackTest, TheNetworkComingBackOrPlayAsksAtOnce) {
    service.configure({{"adInterval", 0}});
    signIn();
    chooseStation();
    // Every next-track request is dropped until clearFaults().
    service.setFault({{"path", "wsv1/session/next2"}, {"drop", true}, {"sticky", true}});
    driver.postCommand(OVCommand::Skip);
    ASSERT_TRUE(driver.waitForLog(retryLine(2)));
    ASSERT_TRUE(driver.waitForLog(retryLine(4)));
    // Losing the network asks for nothing.
    size_t asked = nextRequests().size();
    // announceChange(false) reports the network gone. No request may follow, and the retry stays
    // pending.
    platform::NetworkMonitor::announceChange(false);
    driver.settle();
    EXPECT_EQ(nextRequests().size(), asked);
    EXPECT_TRUE(driver.controller()->nextTrackRetryPending());
    // Its return asks at once, well before the four seconds are up.
    service.clearFaults();
    size_t tracks = newTracks();
    platform::NetworkMonitor::announceChange(true);
    // The check does not wait, so the line must already be written when announceChange(true)
    // returns.
    EXPECT_TRUE(driver.logHas("OVAppStateMachine: Network back: next track asked for at once"));
    ASSERT_TRUE(waitForNewTrack(tracks));
    // Exactly one request, well before the pending 4 s wait would have run out.
    EXPECT_EQ(nextRequests().size(), asked + 1);
    EXPECT_FALSE(driver.controller()->nextTrackRetryPending());
    EXPECT_FALSE(driver.logHas(retryLine(8)));

    // The listener's Play does the same while a retry waits.
    service.setFault({{"path", "wsv1/session/next2"}, {"drop", true}});
    driver.postCommand(OVCommand::Skip);
    // A second 2 s line means this loss is waiting for its retry.
    ASSERT_TRUE(driver.waitUntil([&] { return driver.logCount(retryLine(2)) == 2; }));
    tracks = newTracks();
    // logCount matches exactly, so this counts only the line for a retry actually being made, not
    // the "again in N s" lines.
    size_t again = driver.logCount("OVAppStateMachine: Next track asked for again");
    driver.postCommand(OVCommand::Resume);
    ASSERT_TRUE(driver.waitUntil(
        [&] { return driver.logCount("OVAppStateMachine: Next track asked for again") > again; }));
    ASSERT_TRUE(waitForNewTrack(tracks));
    EXPECT_EQ(driver.stackText(), E2EDriver::kNowPlaying);
}

TEST_F(E2EPlaybackLongTrackTest, AnotherStationOrSigningOutEndsTheRetries) {
    service.configure({{"adInterval", 0}});
    signIn();
    chooseStation();
    const std::string lostSid = narrow(account()->currentStation()->sid());
    service.setFault({{"path", "wsv1/session/next2"}, {"drop", true}});
    driver.postCommand(OVCommand::Skip);
    ASSERT_TRUE(driver.waitForLog(retryLine(2)));
    // Another station: it plays, and the lost one is never asked for again.
    size_t tracks = newTracks();
    // Requests for the lost station are counted before switching; the 2.5 s of idling that follows
    // covers the pending 2 s retry.
    size_t forLost = requestsFor(lostSid);
    driver.controller()->switchToStation(otherStation().get());
    ASSERT_TRUE(waitForNewTrack(tracks));
    EXPECT_FALSE(driver.controller()->nextTrackRetryPending());
    idle(driver, 2500);
    EXPECT_EQ(requestsFor(lostSid), forLost);
    // No retry request was made at any point in this test.
    EXPECT_EQ(driver.logCount("OVAppStateMachine: Next track asked for again"), 0u);

    // Signing out while a retry waits: nothing more is asked for.
    service.setFault({{"path", "wsv1/session/next2"}, {"drop", true}, {"sticky", true}});
    driver.postCommand(OVCommand::Skip);
    ASSERT_TRUE(driver.waitUntil([&] { return driver.logCount(retryLine(2)) == 2; }));
    // Signs out while the second 2 s wait is running.
    driver.postCommand(OVCommand::SignOut);
    ASSERT_TRUE(driver.waitUntil([&] {
        return !driver.stack().empty() && driver.stack().back() == E2EDriver::kSignIn;
    })) << driver.stackText();
    EXPECT_FALSE(driver.controller()->nextTrackRetryPending());
    // Counted after sign-out; 2.5 s then pass with nothing more asked for.
    size_t asked = nextRequests().size();
    idle(driver, 2500);
    EXPECT_EQ(nextRequests().size(), asked);
}

} // namespace
