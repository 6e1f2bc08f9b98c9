/*
 * Tests the listening session against the scripted endpoint: next-track requests and the play
 * reports they carry, failure codes, advertisement slots and their impressions, station-change and
 * stop reports, ratings, and building stations. The Session fixture holds one station with sid
 * 5101. next() clears received, asks for the track after an optional last track, and returns the
 * single notification that call ends in. A successful answer is a dictionary, and trackIn pulls
 * its nextTrack and onDeckTrack entries out of it. Faults and service().configure shape the
 * endpoint's answers, while requestsTo and waitForRequests read what was sent, including reports
 * that post no notification.
 */
#include "tests/net/EndpointFixture.h"

#include "model/OVSearchResultsItemArtist.h"
#include "model/OVSearchResultsItemStation.h"

#include <regex>

namespace endpointtest {
namespace {

// Gives nullptr when the outcome has no dictionary or the key does not name an OVTrack.
OVAutoPtr<OVTrack> trackIn(const Received& outcome, const char16_t* key) {
    auto result = outcome.argument.dynamicCast<OVDictionary>();
    return result ? result->valueForKey(key).dynamicCast<OVTrack>() : nullptr;
}

class Session : public EndpointTest {
protected:
    void SetUp() override {
        EndpointTest::SetUp();
        // Only the sid is set; the test is about what the client sends for a station given just
        // its id.
        station = OVMake<OVStation>();
        station->setSid(str(u"5101"));
    }
    // Asks for the next track and returns the one notification it ends in.
    Received next(OVTrack* last = nullptr) {
        received.clear();
        services.fetchNextTrack(station.get(), last);
        return only();
    }
    OVAutoPtr<OVStation> station;
};

TEST_F(Session, FirstRequestOfAStationSendsOnlyTheStationKeys) {
    signInPlus();
    Received outcome = next();
    ASSERT_EQ(outcome.id, NextTrackFetchSuccess);
    OVAutoPtr<OVTrack> now = trackIn(outcome, u"nextTrack");
    OVAutoPtr<OVTrack> onDeck = trackIn(outcome, u"onDeckTrack");
    ASSERT_TRUE(now && onDeck);
    EXPECT_EQ(u8(now->type()), "track");
    EXPECT_EQ(u8(onDeck->type()), "track");
    // The posted dictionary is the very object the client keeps as nextTrackResult.
    EXPECT_EQ(outcome.argument, services.nextTrackResult);

    auto sent = requestsTo("wsv1/session/next2");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["scheme"], "https");
    // The first request of a station has the account, the station, the format and the client, with
    // no last-track fields. aid 1002 is the plus account.
    EXPECT_EQ(sent[0]["target"], "/wsv1/session/next2?aid=1002&sid=5101&format=WMAPv10_64"
                                 "&client=winmo_en_1.0.154_ORV000");
    EXPECT_EQ(header(sent[0], "vuz-authorization"), u8(services.token()));
}

TEST_F(Session, TheLastTrackIsReportedAsEndedOrSkipped) {
    signInPlus();
    Received first = next();
    ASSERT_EQ(first.id, NextTrackFetchSuccess);
    OVAutoPtr<OVTrack> played = trackIn(first, u"nextTrack");
    std::string tid = u8(played->tid());
    std::string fid = u8(played->fid());
    std::string tlen = u8(played->tlen());
    service().clearRequests();

    ASSERT_EQ(next(played.get()).id, NextTrackFetchSuccess);
    auto ended = requestsTo("wsv1/session/next2");
    ASSERT_EQ(ended.size(), 1u);
    // The track was neither skipped nor given an elapsed time, so it is reported as end=end and
    // its elapsed value equals its full length tlen.
    EXPECT_EQ(ended[0]["target"], "/wsv1/session/next2?aid=1002&sid=5101&format=WMAPv10_64"
                                  "&client=winmo_en_1.0.154_ORV000&last=" +
                                      tid + "&end=end&len=" + tlen + "&fid=" + fid +
                                      "&elapsed=" + tlen);

    // Marked as skipped after one second. The report then reads end=skip and elapsed=1, and only
    // that part of the target is checked.
    played->setSkipped(true);
    played->setElapsedSeconds(1);
    service().clearRequests();
    ASSERT_EQ(next(played.get()).id, NextTrackFetchSuccess);
    auto skipped = requestsTo("wsv1/session/next2");
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_NE(skipped[0]["target"].get<std::string>().find(
                  "&last=" + tid + "&end=skip&len=" + tlen + "&fid=" + fid + "&elapsed=1"),
              std::string::npos);
}

TEST_F(Session, FailureCodesReachTheController) {
    signInPlus();
    struct Case {
        const char* name;
        nlohmann::json fault;
        uint32_t id;
        int32_t code;
    } cases[] = {
        {"not XML", {{"malformed", true}}, NextTrackFetchFailure, 0},
        {"no track",
         {{"body", "<Response status=\"ok\" code=\"200\"/>"}},
         NextTrackFetchFailure,
         200},
        {"maintenance", {{"code", 302}}, NextTrackFetchFailure, 302},
        {"bad request", {{"code", 400}}, NextTrackFetchFailure, 400},
        {"token expired", {{"code", 401}}, NextTrackFetchFailure, 401},
        {"skip limit", {{"code", 403}}, NextTrackFetchFailure, 403},
        {"unknown station", {{"code", 404}}, NextTrackFetchFailure, 404},
        {"signed in elsewhere", {{"code", 444}}, NextTrackFetchFailure, 444},
        {"free track limit", {{"code", 445}}, NextTrackFetchFailure, 445},
        {"free daily limit", {{"code", 446}}, NextTrackFetchFailure, 446},
        {"server error", {{"status", 500}, {"malformed", true}}, NextTrackFetchFailure, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nlohmann::json armed = c.fault;
        // The path is added per case so that every fault hits next2.
        armed["path"] = "wsv1/session/next2";
        fault(armed);
        Received outcome = next();
        EXPECT_EQ(outcome.id, c.id);
        EXPECT_EQ(outcome.code(), c.code);
    }
    // Only a dropped connection gives the network failure, and its code is non-zero.
    fault({{"path", "wsv1/session/next2"}, {"drop", true}});
    Received dropped = next();
    EXPECT_EQ(dropped.id, NextTrackFetchFailureNetwork);
    EXPECT_NE(dropped.code(), 0);
}

TEST_F(Session, TheServiceItselfReportsMaintenanceAndSkipLimit) {
    signInBasic();
    // Here the failures come from the service's own configuration rather than from armed faults.
    service().configure({{"maintenance", true}, {"adInterval", 0}});
    Received maintenance = next();
    EXPECT_EQ(maintenance.id, NextTrackFetchFailure);
    EXPECT_EQ(maintenance.code(), 302);

    // With skipLimit 0, the first skip reported in the next request is refused with 403.
    service().configure({{"maintenance", false}, {"skipLimit", 0}});
    Received first = next();
    ASSERT_EQ(first.id, NextTrackFetchSuccess);
    OVAutoPtr<OVTrack> skipped = trackIn(first, u"nextTrack");
    skipped->setSkipped(true);
    Received limit = next(skipped.get());
    EXPECT_EQ(limit.id, NextTrackFetchFailure);
    EXPECT_EQ(limit.code(), 403);
}

TEST_F(Session, WithoutAStationNothingIsSent) {
    signInPlus();
    // A null station fails at once with code 0 and never reaches the network.
    services.fetchNextTrack(nullptr, nullptr);
    Received outcome = only();
    EXPECT_EQ(outcome.id, NextTrackFetchFailure);
    EXPECT_EQ(outcome.code(), 0);
    EXPECT_EQ(requestsTo("wsv1/session/next2").size(), 0u);
}

// The token goes into an advertisement's address only when the player will fetch it over
// TLS; an address in clear plays without it.
TEST_F(Session, AnAdvertisementInClearGetsNoToken) {
    signInBasic();
    service().configure({{"adInterval", 2}});
    // Every slot answer names an advertisement whose address is plain http.
    service().setFault({{"path", "wsv1/ads/spot"},
                        {"sticky", true},
                        {"body", "<Response status=\"ok\" code=\"200\"><NextTrack><Next><Track "
                                 "tid=\"ad1\" type=\"ad\" tlen=\"5\" skip=\"no\"><URL>"
                                 "http://127.0.0.1:9/media/ads/1.ogg?slot=1</URL></Track>"
                                 "</Next></NextTrack></Response>"}});
    Received first = next();
    ASSERT_EQ(first.id, NextTrackFetchSuccess);
    OVAutoPtr<OVTrack> ad = trackIn(first, u"onDeckTrack");
    ASSERT_TRUE(ad);
    ASSERT_EQ(u8(ad->type()), "ad");
    // The address comes back unchanged, with no &ws= token added, unlike the https slot in the
    // next test.
    EXPECT_EQ(u8(ad->URL()), "http://127.0.0.1:9/media/ads/1.ogg?slot=1");
}

TEST_F(Session, OnDeckAdvertisementIsReportedOnlyWhenItBecomesTheNextTrack) {
    signInBasic();
    // With adInterval 2, the first answer plays a track and puts an advertisement on deck.
    service().configure({{"adInterval", 2}});
    std::string token = u8(services.token());

    // Position 0 plays a track; position 1, on deck, is a slot resolved at once.
    Received first = next();
    ASSERT_EQ(first.id, NextTrackFetchSuccess);
    EXPECT_EQ(u8(trackIn(first, u"nextTrack")->type()), "track");
    OVAutoPtr<OVTrack> ad = trackIn(first, u"onDeckTrack");
    ASSERT_TRUE(ad);
    EXPECT_EQ(u8(ad->type()), "ad");
    std::string url = u8(ad->URL());
    EXPECT_EQ(url.rfind("https://", 0), 0u) << url;
    // The last token.size() + 4 characters must be "&ws=" followed by the token; the 4 is the
    // length of "&ws=".
    EXPECT_EQ(url.substr(url.size() - token.size() - 4), "&ws=" + token);
    auto slot = requestsTo("wsv1/ads/spot");
    ASSERT_EQ(slot.size(), 1u);
    EXPECT_EQ(header(slot[0], "vuz-authorization"), token);
    // An advertisement that is only on deck is not reported yet.
    EXPECT_EQ(requestsTo("wsv1/ads/impression").size(), 0u);

    // Now the slot is due: the advertisement resolved before plays, and is reported.
    Received second = next(trackIn(first, u"nextTrack").get());
    ASSERT_EQ(second.id, NextTrackFetchSuccess);
    // The on-deck advertisement is handed back as the same object, and no second slot request is
    // made for it.
    EXPECT_EQ(trackIn(second, u"nextTrack"), ad);
    EXPECT_EQ(u8(trackIn(second, u"onDeckTrack")->type()), "track");
    EXPECT_EQ(requestsTo("wsv1/ads/spot").size(), 1u);
    // The impression is sent without a notification, so the test waits for the request rather than
    // for received.
    auto impressions = waitForRequests("wsv1/ads/impression", 1);
    ASSERT_EQ(impressions.size(), 1u);
    // The impression target is the ImpTracking address from "wsv1/" onward, with "/" in front.
    EXPECT_EQ(impressions[0]["target"],
              "/" + u8(ad->ImpTracking()).substr(u8(ad->ImpTracking()).find("wsv1/")));
    // After settling there is still one impression, so the report is sent once.
    settle();
    EXPECT_EQ(requestsTo("wsv1/ads/impression").size(), 1u);
}

TEST_F(Session, AdvertisementArrivingAsTheNextTrackIsReportedAtOnce) {
    signInBasic();
    // With adInterval 1, the very first answer's next track is the advertisement itself.
    service().configure({{"adInterval", 1}});
    Received outcome = next();
    ASSERT_EQ(outcome.id, NextTrackFetchSuccess);
    OVAutoPtr<OVTrack> ad = trackIn(outcome, u"nextTrack");
    EXPECT_EQ(u8(ad->type()), "ad");
    EXPECT_EQ(u8(ad->skips()), "6");
    EXPECT_EQ(u8(ad->tlen()).empty(), false);
    // An advertisement that arrives as the next track is reported without waiting for another
    // next-track request.
    EXPECT_EQ(waitForRequests("wsv1/ads/impression", 1).size(), 1u);
    EXPECT_EQ(requestsTo("wsv1/ads/spot").size(), 1u);
}

TEST_F(Session, SlotAnswersThatCannotBeRead) {
    signInBasic();
    struct Case {
        const char* name;
        int adInterval;
        nlohmann::json fault;
        uint32_t id;
    } cases[] = {
        {"on deck, not XML", 2, {{"malformed", true}}, NextTrackFetchSuccess},
        {"next, not XML", 1, {{"malformed", true}}, NextTrackFetchFailure},
        {"next, error code", 1, {{"code", 404}}, NextTrackFetchFailure},
        {"on deck, dropped", 2, {{"drop", true}}, NextTrackFetchFailureNetwork},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Service state, sign-in and the kept result are reset so that each case starts a station
        // from scratch.
        service().reset();
        signInBasic();
        services.nextTrackResult = nullptr;
        service().configure({{"adInterval", c.adInterval}});
        nlohmann::json armed = c.fault;
        armed["path"] = "wsv1/ads/spot";
        fault(armed);
        Received outcome = next();
        EXPECT_EQ(outcome.id, c.id);
        if (c.id == NextTrackFetchSuccess) {
            OVAutoPtr<OVTrack> now = trackIn(outcome, u"nextTrack");
            OVAutoPtr<OVTrack> empty = trackIn(outcome, u"onDeckTrack");
            ASSERT_TRUE(now && empty);
            // The on-deck entry is an empty track whose type prints as "<null>". Its albumid is
            // taken from the playing track's upnext_albumid.
            EXPECT_EQ(u8(empty->type()), "<null>");
            EXPECT_EQ(u8(empty->albumid()), u8(now->upnext_albumid()));
        } else if (c.id == NextTrackFetchFailure) {
            // Only the error-code case carries 404; the malformed slot gives 0.
            EXPECT_EQ(outcome.code(), c.fault.contains("code") ? 404 : 0);
        }
        // A slot that was never answered leaves the half-built result as it was.
        EXPECT_EQ(services.pendingTrack == nullptr, c.id != NextTrackFetchFailureNetwork);
        EXPECT_EQ(requestsTo("wsv1/ads/impression").size(), 0u);
    }
}

TEST_F(Session, StationChangeAndStopReports) {
    signInPlus();
    Received first = next();
    ASSERT_EQ(first.id, NextTrackFetchSuccess);
    OVAutoPtr<OVTrack> track = trackIn(first, u"nextTrack");
    track->setElapsedSeconds(1);
    std::string tid = u8(track->tid());
    // trackLength() is numeric, so the expected len is formatted with std::to_string.
    std::string len = std::to_string(track->trackLength());
    service().clearRequests();
    received.clear();

    services.changeStation(station.get(), track.get());
    EXPECT_EQ(only().id, StationChangeSuccess);
    services.stopSession(station.get(), track.get());
    // Both reports are sent without a notification and their order is not fixed. They are sorted,
    // and "&end=ChangeStation" sorts before "&end=Stop".
    auto reports = waitForRequests("wsv1/session/stop", 2);
    ASSERT_EQ(reports.size(), 2u);
    std::string common = "/wsv1/session/stop?aid=1002&sid=5101&last=" + tid;
    std::string tail = "&len=" + len + "&elapsed=1&client=winmo_en_1.0.154_ORV000";
    std::vector<std::string> targets{reports[0]["target"], reports[1]["target"]};
    std::sort(targets.begin(), targets.end());
    EXPECT_EQ(targets[0], common + "&end=ChangeStation" + tail);
    EXPECT_EQ(targets[1], common + "&end=Stop" + tail);
    // The reports carry the authorization header: over TLS.
    EXPECT_EQ(reports[0]["scheme"], "https");
    settle();
    // The one notification is StationChangeSuccess. The stop report adds nothing.
    EXPECT_EQ(received.size(), 1u) << "a stop report posts nothing";

    received.clear();
    service().clearRequests();
    // Without a last track, a station change sends no report but still posts success. A stop with
    // a null station sends nothing.
    services.changeStation(station.get(), nullptr);
    services.stopSession(nullptr, track.get());
    EXPECT_EQ(only().id, StationChangeSuccess);
    EXPECT_EQ(requestsTo("wsv1/session/stop").size(), 0u);

    received.clear();
    // When the change report is dropped, the change posts a network failure with a non-zero code.
    fault({{"path", "wsv1/session/stop"}, {"drop", true}});
    services.changeStation(station.get(), track.get());
    Received dropped = only();
    EXPECT_EQ(dropped.id, StationChangeFailureNetwork);
    EXPECT_NE(dropped.code(), 0);
}

TEST_F(Session, RatingsPostAnXmlBodyAndPostNothing) {
    signInPlus();
    Received first = next();
    ASSERT_EQ(first.id, NextTrackFetchSuccess);
    OVAutoPtr<OVTrack> track = trackIn(first, u"nextTrack");
    service().clearRequests();
    received.clear();

    services.rateTrack(track->pid().get(), str(u"5101").get(), str(u"-100").get());
    // Ratings go to a path of account and station, here wsv1/ratings/1002/5101.
    auto track_ratings = waitForRequests("wsv1/ratings/1002/5101", 1);
    ASSERT_EQ(track_ratings.size(), 1u);
    EXPECT_EQ(track_ratings[0]["method"], "POST");
    EXPECT_EQ(track_ratings[0]["scheme"], "https");
    // ctime varies from run to run, so it is matched as digits. The sid in the body is
    // account/station.
    std::regex trackBody("<Request acct=\"1002\"><TrackRating pid=\"" + u8(track->pid()) +
                         "\" rating=\"-100\" sid=\"1002/5101\" ctime=\"[0-9]+\" /></Request>");
    EXPECT_TRUE(std::regex_match(track_ratings[0]["body"].get<std::string>(), trackBody))
        << track_ratings[0]["body"];

    services.rateArtist(track->artistid().get(), str(u"5101").get(), str(u"50").get());
    // The prefix covers both rating paths, and the artist rating is the second request.
    auto all = waitForRequests("wsv1/ratings/", 2);
    ASSERT_EQ(all.size(), 2u);
    std::regex artistBody("<Request acct=\"1002\"><ArtistRating artistid=\"" +
                          u8(track->artistid()) +
                          "\" rating=\"50\" sid=\"1002/5101\" ctime=\"[0-9]+\" /></Request>");
    EXPECT_TRUE(std::regex_match(all[1]["body"].get<std::string>(), artistBody)) << all[1]["body"];
    settle();
    // The service kept both ratings, so both bodies were accepted.
    auto ratings = service().state()["ratings"];
    EXPECT_EQ(ratings.size(), 2u) << ratings.dump();

    // Values are escaped so that they cannot change the document.
    services.rateTrack(str(u"a\"<b&").get(), str(u"5101").get(), str(u"1").get());
    auto escaped = waitForRequests("wsv1/ratings/", 3);
    ASSERT_EQ(escaped.size(), 3u);
    EXPECT_NE(escaped[2]["body"].get<std::string>().find("pid=\"a&quot;&lt;b&amp;\""),
              std::string::npos);

    service().clearRequests();
    // An empty pid, an empty station or a null rating sends nothing and posts nothing.
    services.rateTrack(str(u"").get(), str(u"5101").get(), str(u"1").get());
    services.rateTrack(track->pid().get(), str(u"").get(), str(u"1").get());
    services.rateArtist(track->artistid().get(), str(u"5101").get(), nullptr);
    settle();
    EXPECT_EQ(requestsTo("wsv1/ratings/").size(), 0u);
    EXPECT_TRUE(received.empty());
}

TEST_F(Session, BuildingAStation) {
    signInBasic();
    fetchStations();
    auto stationItem = OVMake<OVSearchResultsItemStation>();
    stationItem->setId(str(u"7001"));
    // A station item whose id is found in the fetched list is answered from the list, as the
    // station with that id under the account path. The builder is never asked.
    services.buildStation(stationItem.get());
    Received known = only();
    EXPECT_EQ(known.id, BuildStationSuccess);
    auto found = known.argument.dynamicCast<OVStation>();
    ASSERT_TRUE(found);
    EXPECT_EQ(u8(found->sid()), "stations/1001/7001");
    EXPECT_EQ(requestsTo("wsv1/stationbuilder").size(), 0u);

    received.clear();
    auto artist = OVMake<OVSearchResultsItemArtist>();
    OVAutoPtr<OVTrack> track;
    {
        Received first = next();
        ASSERT_EQ(first.id, NextTrackFetchSuccess);
        track = trackIn(first, u"nextTrack");
    }
    received.clear();
    service().clearRequests();
    artist->setId(track->artistid());
    artist->setName(track->artist());
    services.buildStation(artist.get());
    // The new station has no sliders yet: its description is asked for, whose answer
    // then brings the station's picture.
    ASSERT_TRUE(waitForNotifications(2));
    settle();
    ASSERT_EQ(received.size(), 2u);
    Received built = received[0];
    ASSERT_EQ(built.id, BuildStationSuccess);
    auto made = built.argument.dynamicCast<OVStation>();
    EXPECT_EQ(received[1].id, StationImageSuccess);
    EXPECT_EQ(received[1].argument, made);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->kind(), OVStationKindArtist);
    EXPECT_EQ(u8(made->type()), "artist:" + u8(track->artistid()));
    EXPECT_EQ(u8(made->name()), u8(track->artist()));
    // The built station is added to the account's listing, so it can be looked up by its sid.
    EXPECT_EQ(state->stationListing()->stationForId(made->sid().get()), made);
    auto sent = requestsTo("wsv1/stationbuilder");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["target"], "/wsv1/stationbuilder?artistid=" + u8(track->artistid()));
    auto description = requestsTo("wsv1/" + u8(made->sid()));
    ASSERT_EQ(description.size(), 1u);
    EXPECT_EQ(description[0]["scheme"], "https");
    EXPECT_FALSE(u8(made->description()).empty());
    ASSERT_TRUE(made->sliders());
    EXPECT_NE(made->stationImage(), nullptr);

    struct Case {
        nlohmann::json fault;
        uint32_t id;
    } cases[] = {
        {{{"path", "wsv1/stationbuilder"}, {"status", 500}}, BuildStationFailure},
        {{{"path", "wsv1/stationbuilder"}, {"malformed", true}}, BuildStationFailure},
        {{{"path", "wsv1/stationbuilder"}, {"body", "<Station><sid></sid></Station>"}},
         BuildStationFailure},
        {{{"path", "wsv1/stationbuilder"}, {"drop", true}}, BuildStationFailureNetwork},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault.dump());
        // Lets any late work from the previous call finish before received is cleared for this
        // case.
        settle();
        received.clear();
        fault(c.fault);
        services.buildStation(artist.get());
        Received outcome = only();
        EXPECT_EQ(outcome.id, c.id);
        // Every failure posts no station.
        EXPECT_EQ(outcome.argument, nullptr);
    }
}

TEST_F(Session, BuildingWithoutAStationListFails) {
    signInBasic();
    auto stationItem = OVMake<OVSearchResultsItemStation>();
    stationItem->setId(str(u"7001"));
    // A station item cannot be resolved before the list is fetched, so the call fails without
    // sending any wsv1 request.
    services.buildStation(stationItem.get());
    Received outcome = only();
    EXPECT_EQ(outcome.id, BuildStationFailure);
    EXPECT_EQ(requestsTo("wsv1/").size(), 0u);
}

} // namespace
} // namespace endpointtest
