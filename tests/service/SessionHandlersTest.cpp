/*
 * Drives the session endpoints of a live service process end to end through ServiceTestClient:
 * sign-in, next-track requests carrying play reports, ad slots, ratings, stop and the station
 * builder. Each test gets a fresh ServiceProcess and a client bound to it. A test walks a session
 * by turning each answer's "Next" track into the report sent with the following request. Behaviour
 * is steered with configure() before the requests, and outcomes are checked both in the XML
 * answers and in the service's recorded state().
 */
#include "tests/service/ServiceTestClient.h"

#include <gtest/gtest.h>

namespace {

using servicetest::ServiceTestClient;
using Elements = std::vector<service::SimpleXml::Element>;

// The two "Track" elements of a next-track answer: the next one and the one on deck.
struct Pair {
    // Each map holds one Track element's attributes, such as tid, tlen, fid, type and pid, which
    // report() and the assertions read back with at().
    std::map<std::string, std::string> next, onDeck;
    // skips stays empty when NextTrack carries no skips attribute, which is what a plus account
    // gets.
    std::string nextUrl, onDeckUrl, skips, impTracking;
};

// Walks the flat element list in document order, and "inside" remembers the last Next or OnDeck
// seen, so a Track or URL is filed under the container that precedes it. Before any container,
// inside is "" and the element lands in onDeck. A body that is not XML yields an empty Pair, and
// later at() calls on it throw.
Pair tracksOf(const ServiceTestClient::Response& answer) {
    Pair pair;
    std::string inside;
    for (const auto& element : answer.xml()) {
        if (element.name == "NextTrack") {
            auto it = element.attributes.find("skips");
            // A missing attribute gives "", so the answers of plus accounts compare equal to "".
            pair.skips = it == element.attributes.end() ? "" : it->second;
        } else if (element.name == "Next" || element.name == "OnDeck") {
            inside = element.name;
        } else if (element.name == "Track") {
            (inside == "Next" ? pair.next : pair.onDeck) = element.attributes;
        } else if (element.name == "URL") {
            (inside == "Next" ? pair.nextUrl : pair.onDeckUrl) = element.text;
        } else if (element.name == "ImpTracking") {
            // ImpTracking is not tied to a container, and a later one overwrites an earlier one.
            pair.impTracking = element.text;
        }
    }
    return pair;
}

// service is declared before client, so the client's reference is bound to an already constructed
// service and is destroyed before it.
class SessionHandlersTest : public ::testing::Test {
protected:
    testsupport::ServiceProcess service;
    ServiceTestClient client{service};
    std::string account;

    // Stores the returned account id that nextQuery and the ratings use. An ASSERT failure inside
    // this void helper returns only from the helper.
    void signIn(const std::string& user = "basic@orvella.localhost",
                const std::string& password = "basic123") {
        account = client.signIn(user, password);
        ASSERT_FALSE(account.empty());
    }
    // account must be set by signIn first, or aid= goes out empty.
    std::string nextQuery(const std::string& sid) {
        return "wsv1/session/next2?aid=" + account + "&sid=" + sid +
               "&format=WMAPv10_64&client=winmo_en_1.0.154_ORV000";
    }
    // last is appended verbatim, so it must begin with "&". The auth header is built at each call,
    // so a setToken takes effect on the next request.
    ServiceTestClient::Response next(const std::string& sid, const std::string& last = {}) {
        return client.get(client.url("www.", nextQuery(sid) + last, true), client.auth());
    }
    // Reports the played entry as the previous answer's next track. For example, tid 40001, tlen
    // 2, end "end" and elapsed 2 give "&last=40001&end=end&len=2&fid=…&elapsed=2".
    static std::string report(const Pair& played, const std::string& end, int elapsed) {
        return "&last=" + played.next.at("tid") + "&end=" + end + "&len=" + played.next.at("tlen") +
               "&fid=" + played.next.at("fid") + "&elapsed=" + std::to_string(elapsed);
    }
    // The code is the Response element's attribute as text, so every check compares it with a
    // string such as "200".
    static std::string code(const ServiceTestClient::Response& answer) {
        return answer.attribute("Response", "code");
    }
};

TEST_F(SessionHandlersTest, ListeningWalkFromSignInToStop) {
    signIn();
    // The station list provides the sid used for the whole walk.
    auto list = client.get(
        client.url("www.", "xslt/stationTreeFull?domain=www.orvella.localhost&acctId=" + account),
        client.auth());
    ASSERT_EQ(list.attribute("Response", "status"), "ok");
    const std::string sid = list.attribute("Station", "sid");

    // Ad slots come every fourth entry for a basic account: entries 0-2 are music.
    auto first = next(sid);
    ASSERT_EQ(code(first), "200") << first.body;
    Pair one = tracksOf(first);
    EXPECT_EQ(one.next.at("type"), "track");
    EXPECT_EQ(one.next.at("tlen"), "2");
    // A basic account starts with six skips, and a reported skip lowers the count by one.
    EXPECT_EQ(one.skips, "6");
    // Music is served over plain HTTP on the service's http port, named by track id.
    EXPECT_EQ(one.nextUrl, "http://127.0.0.1:" + std::to_string(service.httpPort()) +
                               "/media/tracks/" + one.next.at("tid") + ".ogg");
    // upnext_albumid on the next track announces the album of the track on deck.
    EXPECT_EQ(one.next.at("upnext_albumid"), one.onDeck.at("albumid"));

    // Reporting a natural end uses no skip.
    auto second = next(sid, report(one, "end", 2));
    Pair two = tracksOf(second);
    EXPECT_EQ(two.next.at("tid"), one.onDeck.at("tid")) << "the track on deck comes next";
    // After a skip the count drops from 6 to 5, and the fourth entry, on deck here, is the first
    // ad slot.
    auto third = next(sid, report(two, "skip", 1));
    Pair three = tracksOf(third);
    EXPECT_EQ(three.skips, "5");
    EXPECT_EQ(three.onDeck.at("type"), "spot");

    // The slot on deck becomes the next entry; its URL answers an advertisement.
    auto fourth = next(sid, report(three, "end", 2));
    // The spot is not audio: its URL is a service endpoint that answers with another track pair.
    Pair four = tracksOf(fourth);
    ASSERT_EQ(four.next.at("type"), "spot");
    EXPECT_EQ(four.nextUrl.rfind("http://www.orvella.localhost/wsv1/ads/spot?", 0), 0u)
        << four.nextUrl;
    // The ad answer's next track has type "ad" and an HTTPS media URL.
    auto ad = client.get(four.nextUrl, client.auth());
    Pair advert = tracksOf(ad);
    EXPECT_EQ(advert.next.at("type"), "ad");
    EXPECT_NE(advert.nextUrl.find('?'), std::string::npos) << "the client appends &ws=";
    // The client puts the token into this address: it is served over TLS.
    EXPECT_EQ(advert.nextUrl.rfind(
                  "https://127.0.0.1:" + std::to_string(service.httpsPort()) + "/media/ads/", 0),
              0u)
        << advert.nextUrl;
    ASSERT_FALSE(advert.impTracking.empty());
    // The token travels in the query, as the client does, with no auth header.
    auto advertAudio = client.get(advert.nextUrl + "&ws=" + client.token());
    EXPECT_EQ(advertAudio.status, 200);
    EXPECT_EQ(advertAudio.header("Content-Type"), "audio/ogg");
    // Fetching the impression URL is what records the single impression checked below.
    EXPECT_EQ(client.get(advert.impTracking, client.auth()).status, 200);

    // Rate the music track, then stop.
    const std::string rating = "<Request acct=\"" + account + "\"><TrackRating pid=\"" +
                               two.next.at("pid") + "\" rating=\"100\" sid=\"" + account + "/" +
                               sid + "\" ctime=\"1700000000\" /></Request>";
    // The path carries account and sid, and the body repeats them as "account/sid" in the sid
    // attribute.
    auto rated = client.post(client.url("www.", "wsv1/ratings/" + account + "/" + sid), rating,
                             client.auth());
    EXPECT_EQ(rated.status, 200) << rated.body;
    // Stop reports the music track with end=Stop, adding the fourth play.
    auto stop = client.get(client.url("www.", "wsv1/session/stop?aid=" + account + "&sid=" + sid +
                                                  "&last=" + two.next.at("tid") +
                                                  "&end=Stop&len=2&elapsed=1&client=x"),
                           client.auth());
    EXPECT_EQ(code(stop), "200");

    // The service's recorded state shows what the walk left behind. The ad and impression fetches
    // add no plays.
    auto state = service.state();
    ASSERT_EQ(state["impressions"].size(), 1u);
    // 1001 is the account id the basic sign-in returns.
    EXPECT_EQ(state["impressions"][0]["account_id"], 1001);
    ASSERT_EQ(state["ratings"].size(), 1u);
    EXPECT_EQ(state["ratings"][0]["item_id"], two.next.at("pid"));
    EXPECT_EQ(state["ratings"][0]["rating"], 100);
    EXPECT_EQ(state["ratings"][0]["ctime"], 1700000000);
    std::vector<std::string> ends;
    for (const auto& play : state["plays"]) {
        ends.push_back(play["end_kind"]);
    }
    // Plays are kept in report order: second (end), third (skip), fourth (end), stop (Stop). Only
    // the third was a skip.
    EXPECT_EQ(ends, (std::vector<std::string>{"end", "skip", "end", "Stop"}));
    EXPECT_EQ(state["skips"].size(), 1u);
}

// Each iteration reports the current entry as skipped. After skip k the remaining count is 6−k, so
// the sixth answer shows "0" and the seventh skip is refused.
TEST_F(SessionHandlersTest, SixSkipsPerHourPerStationThenTheSeventhIs403) {
    signIn();
    service.configure({{"adInterval", 0}});
    Pair current = tracksOf(next("5101"));
    // Six skips succeed, counting down 5, 4, …, 0.
    for (int skip = 1; skip <= 6; ++skip) {
        auto answer = next("5101", report(current, "skip", 1));
        ASSERT_EQ(code(answer), "200") << "skip " << skip;
        current = tracksOf(answer);
        EXPECT_EQ(current.skips, std::to_string(6 - skip));
    }
    // The seventh skip is refused with code 403 and status "fail".
    auto seventh = next("5101", report(current, "skip", 1));
    EXPECT_EQ(code(seventh), "403");
    EXPECT_EQ(seventh.attribute("Response", "status"), "fail");
    // Another station has its own count, and a track that ended is no skip.
    EXPECT_EQ(code(next("5111", "")), "200");
    EXPECT_EQ(code(next("5101", report(current, "end", 2))), "200");
}

// A plus account passes eight skips, more than a basic account's six. Every entry is a music
// track, and no skips attribute is sent.
TEST_F(SessionHandlersTest, PlusAccountsSkipWithoutLimitAndHearNoAds) {
    signIn("plus@orvella.localhost", "plus1234");
    Pair current = tracksOf(next("5101"));
    for (int skip = 1; skip <= 8; ++skip) {
        auto answer = next("5101", report(current, "skip", 1));
        ASSERT_EQ(code(answer), "200") << "skip " << skip;
        current = tracksOf(answer);
        EXPECT_EQ(current.next.at("type"), "track");
        EXPECT_EQ(current.skips, "");
    }
}

// For each case, the test resets, applies the settings, signs in and plays requestsBefore entries,
// each reported as ended after 2 s. The next request must then give the expected code. For
// example, with freeDailySeconds 3 the reported total reaches 4 s on the final request, giving
// 446.
TEST_F(SessionHandlersTest, FailureCodesOfTheNextTrackRequest) {
    struct Case {
        const char* name;
        nlohmann::json settings;
        const char* user;
        const char* password;
        const char* sid;
        int requestsBefore;
        const char* code;
    } cases[] = {
        {"free track limit",
         {{"freeTrackLimit", 2}},
         "guest@orvella.localhost",
         "guest123",
         "5101",
         2,
         "445"},
        {"free daily limit",
         {{"freeDailySeconds", 3}},
         "guest@orvella.localhost",
         "guest123",
         "5101",
         2,
         "446"},
        {"station exhausted",
         {{"stationTrackLimit", 1}},
         "basic@orvella.localhost",
         "basic123",
         "5101",
         1,
         "404"},
        {"unknown station", {}, "basic@orvella.localhost", "basic123", "nosuchstation", 0, "404"},
        {"maintenance",
         {{"maintenance", true}},
         "basic@orvella.localhost",
         "basic123",
         "5101",
         0,
         "302"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.reset();
        // A case written with {} leaves settings as a null json, so configure is skipped.
        if (!c.settings.is_null()) {
            service.configure(c.settings);
        }
        // The case signs in again after the reset, so the client holds a token valid for the reset
        // service.
        signIn(c.user, c.password);
        std::string last;
        for (int i = 0; i < c.requestsBefore; ++i) {
            auto answer = next(c.sid, last);
            ASSERT_EQ(code(answer), "200") << answer.body;
            // The answer's next track becomes the report of the following request.
            last = report(tracksOf(answer), "end", 2);
        }
        EXPECT_EQ(code(next(c.sid, last)), c.code);
    }
}

// A second client has its own handle and cookies, so it signs in independently to the same
// account, 1001. That sign-in makes the first client's token answer 444, while the new token is
// accepted.
TEST_F(SessionHandlersTest, SigningInElsewhereMakesTheOldToken444) {
    signIn();
    ServiceTestClient elsewhere(service);
    ASSERT_EQ(elsewhere.signIn("basic@orvella.localhost", "basic123"), "1001");
    EXPECT_EQ(code(next("5101")), "444");
    auto fresh = elsewhere.get(elsewhere.url("www.", nextQuery("5101"), true), elsewhere.auth());
    EXPECT_EQ(code(fresh), "200");
}

// With a token lifetime of zero, the freshly issued token is already expired. An empty token and a
// made-up one are refused the same way.
TEST_F(SessionHandlersTest, ExpiredMissingOrForeignTokensAre401) {
    service.configure({{"tokenLifetimeSeconds", 0}});
    signIn();
    EXPECT_EQ(code(next("5101")), "401");
    client.setToken("");
    EXPECT_EQ(code(next("5101")), "401");
    client.setToken("0123456789abcdef");
    EXPECT_EQ(code(next("5101")), "401");
}

// An unknown end kind and a non-numeric len give 422, and an aid that differs from the signed-in
// account gives 409.
TEST_F(SessionHandlersTest, MalformedReportsAndRatingsAreRefused) {
    signIn();
    EXPECT_EQ(code(next("5101", "&last=40001&end=sideways&len=2&elapsed=1")), "422");
    EXPECT_EQ(code(next("5101", "&last=40001&end=end&len=two&elapsed=1")), "422");
    auto wrongAccount =
        client.get(client.url("www.", "wsv1/session/next2?aid=1002&sid=5101", true), client.auth());
    EXPECT_EQ(code(wrongAccount), "409");

    // Only the first two rating bodies are valid: a track rating of 0 and an artist rating of
    // −100. The others are refused for being unclosed, having a rating of 900, naming a foreign
    // account, having an unknown pid or being empty.
    const std::string target = client.url("www.", "wsv1/ratings/1001/5101");
    struct Case {
        std::string body;
        long status;
    } ratings[] = {
        {"<Request acct=\"1001\"><TrackRating pid=\"40001\" rating=\"0\" sid=\"1001/5101\" "
         "ctime=\"1\" /></Request>",
         200},
        {"<Request acct=\"1001\"><ArtistRating artistid=\"20001\" rating=\"-100\" "
         "sid=\"1001/5101\" ctime=\"1\" /></Request>",
         200},
        {"<Request acct=\"1001\"><TrackRating pid=\"40001\" rating=\"0\" sid=\"1001/5101\" "
         "ctime=\"1\" />",
         400},
        {"<Request acct=\"1001\"><TrackRating pid=\"40001\" rating=\"900\" sid=\"1001/5101\" "
         "ctime=\"1\" /></Request>",
         400},
        {"<Request acct=\"1002\"><TrackRating pid=\"40001\" rating=\"0\" sid=\"1002/5101\" "
         "ctime=\"1\" /></Request>",
         400},
        {"<Request acct=\"1001\"><TrackRating pid=\"99999\" rating=\"0\" sid=\"1001/5101\" "
         "ctime=\"1\" /></Request>",
         404},
        {"", 400},
    };
    for (const auto& c : ratings) {
        EXPECT_EQ(client.post(target, c.body, client.auth()).status, c.status) << c.body;
    }
    // A station part of the path that is not a station id is refused with 400.
    EXPECT_EQ(
        client.post(client.url("www.", "wsv1/ratings/1001/nosuch"), ratings[0].body, client.auth())
            .status,
        400);
    // Exactly the two accepted ratings are stored.
    EXPECT_EQ(service.state()["ratings"].size(), 2u) << "nothing of a refused rating is kept";
    // "Pause" is not an accepted end kind for stop.
    auto stop = client.get(
        client.url("www.", "wsv1/session/stop?aid=1001&sid=5101&end=Pause&len=2&elapsed=1&last=1"),
        client.auth());
    EXPECT_EQ(code(stop), "422");
}

TEST_F(SessionHandlersTest, OutOfRangeReportedTimesAreRefusedAndNothingIsStored) {
    // A tier-0 account with a daily allowance: a wrapped negative play time must not be
    // stored, or it would lift the free-listening limit.
    service.configure({{"freeDailySeconds", 5}});
    signIn("guest@orvella.localhost", "guest123");
    // The first request carries no report. Its next track supplies the tid and fid for the bad
    // reports.
    auto first = tracksOf(next("5101"));
    ASSERT_FALSE(first.next.empty());
    struct Case {
        const char* name;
        std::string len, elapsed;
    } cases[] = {
        {"elapsed wrapped from a negative 32-bit value", "2", "4294967196"},
        {"elapsed past 32 bits", "2", "99999999999"},
        {"negative elapsed", "2", "-100"},
        {"elapsed longer than a day", "2", "86401"},
        {"length wrapped", "4294967295", "1"},
        {"negative length", "-2", "1"},
        {"length with a sign", "+2", "1"},
    };
    // Each bad length or elapsed value is sent both as a next-track report and as a stop, and both
    // must answer 422.
    for (const auto& c : cases) {
        const std::string report = "&last=" + first.next.at("tid") + "&end=skip&len=" + c.len +
                                   "&fid=" + first.next.at("fid") + "&elapsed=" + c.elapsed;
        EXPECT_EQ(code(next("5101", report)), "422") << c.name;
        auto stop = client.get(client.url("www.", "wsv1/session/stop?aid=" + account +
                                                      "&sid=5101&end=Stop&len=" + c.len +
                                                      "&elapsed=" + c.elapsed + "&last=40001"),
                               client.auth());
        EXPECT_EQ(code(stop), "422") << c.name;
    }
    // No refused report adds a play.
    EXPECT_EQ(service.state()["plays"].size(), 0u) << "nothing of a refused report is kept";
    // The limit still holds: a day's worth of real listening ends the allowance.
    EXPECT_EQ(code(next("5101", report(first, "skip", 86400))), "446");
}

// Building from artist 20003 gives the sid "stations/1001/a20003", and building from song 40007
// gives "…/s40007". The built station plays, and it appears in the station list. An unknown artist
// gives 404, no parameter gives 400, and a request without an auth header gives 401.
TEST_F(SessionHandlersTest, StationBuilderMakesACustomStationThatPlays) {
    signIn();
    auto built =
        client.get(client.url("www.", "wsv1/stationbuilder?artistid=20003"), client.auth());
    ASSERT_EQ(built.status, 200);
    const std::string sid = built.text("sid");
    EXPECT_EQ(sid, "stations/1001/a20003");
    EXPECT_FALSE(built.text("Description").empty());
    // find returns a pointer that is dereferenced at once, so the answer must contain a Slider
    // element.
    EXPECT_EQ(service::SimpleXml::find(built.xml(), "Slider")->attributes.at("id"), "9");
    EXPECT_EQ(code(next(sid)), "200");

    auto list = client.get(
        client.url("www.", "xslt/stationTreeFull?domain=www.orvella.localhost&acctId=1001"),
        client.auth());
    EXPECT_NE(list.body.find("sid=\"stations/1001/a20003\""), std::string::npos);

    auto song = client.get(client.url("www.", "wsv1/stationbuilder?songid=40007"), client.auth());
    EXPECT_EQ(song.text("sid"), "stations/1001/s40007");
    EXPECT_EQ(
        client.get(client.url("www.", "wsv1/stationbuilder?artistid=1"), client.auth()).status,
        404);
    EXPECT_EQ(client.get(client.url("www.", "wsv1/stationbuilder"), client.auth()).status, 400);
    EXPECT_EQ(client.get(client.url("www.", "wsv1/stationbuilder?artistid=20003")).status, 401);
}

} // namespace
