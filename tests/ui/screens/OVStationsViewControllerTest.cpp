/*
 * Tests the stations screen, which shows a category of stations in a grid and fetches each missing
 * station picture from the test service. Before each test the fixture signs in and fetches the
 * station listing. The helpers build categories from listed stations by id and read back both the
 * picture notifications received and the request targets the service logged. The tests check that
 * pictures are requested one at a time in grid order, that a failed picture is not asked for
 * again, and that stations with nothing to ask for are skipped. They also check that an answer
 * arriving after the screen has left changes nothing. Pictures are judged by sampling grid pixels
 * against a freshly drawn placeholder.
 */
#include "ScreenServiceFixture.h"

#include "platform/loop/MainLoop.h"
#include "resources/OVResourceId.h"
#include "ui/OVGridView.h"
#include "ui/screens/OVCategoriesViewController.h"
#include "ui/screens/OVStationsViewController.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace {

using endpointtest::str;
using endpointtest::u8;

// Logged targets add a leading slash and the station id plus ".jpg" to this prefix, for example
// "/webplayer/images/stations/5101.jpg". requestsTo matches on the prefix alone.
const std::string kPicturePath = "webplayer/images/stations/";

class StationsTest : public ScreenServiceTest {
protected:
    // Sign-in must come first. The listing fetched here supplies every station and category that
    // the helpers below look up.
    void SetUp() override {
        ScreenServiceTest::SetUp();
        signInBasic();
        fetchStations();
    }

    OVAutoPtr<OVStation> station(const char16_t* sid) {
        return state->stationListing()->stationForId(str(sid).get());
    }
    OVAutoPtr<OVStationCategory> listed(const char16_t* name) {
        return state->stationListing()->categoriesByName()->valueForKey(name);
    }
    // A category of listed stations, in the order given.
    OVAutoPtr<OVStationCategory> categoryOf(const char16_t* name,
                                            std::initializer_list<const char16_t*> sids) {
        auto category = OVMake<OVStationCategory>();
        category->setName(str(name));
        for (const char16_t* sid : sids) {
            OVAutoPtr<OVStation> s = station(sid);
            // EXPECT rather than ASSERT, so a missing id is reported by name and the loop goes on
            // to the remaining ids.
            EXPECT_TRUE(s) << "no station " << u8(str(sid));
            category->addStation(s);
        }
        return category;
    }

    // The picture answers received so far, in order.
    std::vector<endpointtest::Received> pictureAnswers() const {
        std::vector<endpointtest::Received> found;
        for (const auto& r : received) {
            // Picture answers are picked out by id range. This relies on the picture notification
            // ids running contiguously from StationImageSuccess to StationImageFailureNetwork; any
            // other id in that range would be counted too.
            if (r.id >= StationImageSuccess && r.id <= StationImageFailureNetwork) {
                found.push_back(r);
            }
        }
        return found;
    }
    bool waitForPictureAnswers(size_t count) {
        // Spins the main loop until at least count picture answers exist. It returns false once
        // runUntil's limit of 20000 runs out, which makes the caller's ASSERT fail.
        return platform::MainLoop::runUntil([&] { return pictureAnswers().size() >= count; },
                                            20000);
    }
    // Every request the service saw, as targets, in the order it saw them.
    std::vector<std::string> targets() const {
        std::vector<std::string> all;
        for (const auto& request : service().requests()) {
            all.push_back(request.at("target").get<std::string>());
        }
        return all;
    }

    OVGridView* grid(OVStationsViewController& screen) {
        return screen.gridForId(OVStationsViewController::kGridId);
    }
    // Whether cell i still shows the placeholder picture.
    bool showsPlaceholder(OVStationsViewController& screen, int i) {
        OVGridView* g = grid(screen);
        platform::Rect t = g->tileRect(i);
        OVSurface placeholder(140, 140, 0);
        placeholder.drawImage(OVImage::fromResource(OVResourceId::StationPlaceholder).get(),
                              {0, 0, 140, 140});
        for (int y = 0; y < 140; y += 7) {
            for (int x = 0; x < 140; x += 7) {
                if (g->content().canvas().pixel(t.x + x, t.y + y) !=
                    placeholder.canvas().pixel(x, y)) {
                    return false;
                }
            }
        }
        return true;
    }
};

} // namespace

// The first picture is delayed in every case, so requests sent side by side would all reach the
// log before any answer. After each answer k the log may hold at most k + 1 pictures, which allows
// only one request waiting ahead. The fault on the second picture changes that station's answer id
// and leaves its placeholder. The full target list must still name each picture exactly once.
TEST_F(StationsTest, PicturesComeOneAtATimeInGridOrderAndAFailedOneIsNotAskedForAgain) {
    struct Case {
        const char* name;
        nlohmann::json fault; // on the second station's picture
        std::vector<uint32_t> answers;
    } cases[] = {
        {"all found", nullptr, {15, 15, 15, 15, 15}},
        {"second not found",
         {{"path", kPicturePath + "5102.jpg"}, {"status", 404}},
         {15, 16, 15, 15, 15}},
        {"second dropped",
         {{"path", kPicturePath + "5102.jpg"}, {"drop", true}},
         {15, 17, 15, 15, 15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the stations would keep the pictures stored during the previous case, and
        // no request would be made at all.
        fetchStations(); // stations without pictures again
        const char16_t* sids[] = {u"5101", u"5102", u"5103", u"5111", u"5112"};
        auto category = categoryOf(u"Mixed", {sids[0], sids[1], sids[2], sids[3], sids[4]});
        // The first answer is slow: pictures asked for side by side would all be logged
        // before it arrives.
        nlohmann::json faults = nlohmann::json::array();
        faults.push_back({{"path", kPicturePath + "5101.jpg"}, {"delayMs", 300}});
        if (!c.fault.is_null()) {
            faults.push_back(c.fault);
        }
        fault(faults);

        auto screen = OVMake<OVStationsViewController>(category, &services);
        show(screen.get());
        EXPECT_TRUE(screen->fetchingImage());
        for (size_t k = 1; k <= 5; ++k) {
            ASSERT_TRUE(waitForPictureAnswers(k));
            // For example, after the first answer the second picture may already have been asked
            // for, but the third may not.
            EXPECT_LE(requestsTo(kPicturePath).size(), k + 1) << "after answer " << k;
        }
        settle();
        std::vector<std::string> expected;
        for (const char16_t* sid : sids) {
            expected.push_back("/" + kPicturePath + u8(str(sid)) + ".jpg");
        }
        // This compares every request the service saw, so it also shows that a 404 or a dropped
        // picture was not retried and that no other request was made.
        EXPECT_EQ(targets(), expected);
        auto answers = pictureAnswers();
        ASSERT_EQ(answers.size(), 5u);
        for (size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(answers[i].id, c.answers[i]) << i;
            EXPECT_EQ(answers[i].argument.get(), category->stations()->objectAtIndex(i).get());
            // A cell keeps the placeholder exactly when its picture's answer was not a success.
            EXPECT_EQ(showsPlaceholder(*screen, int(i)), c.answers[i] != StationImageSuccess) << i;
        }
        EXPECT_FALSE(screen->fetchingImage());
        if (c.answers[1] == StationImageFailure) {
            EXPECT_TRUE(host.writePng(outputPath("stations-second-missing.png")));
        }
        // The stack, the received notifications and the service's request log are all cleared, so
        // the next case counts from zero.
        OVScreenStack::defaultStack()->removeAll();
        received.clear();
        service().clearRequests();
    }
}

// Uses a listed category as the service describes it. Every station's picture must arrive
// successfully and replace its placeholder, and the grid must have one tile per station.
TEST_F(StationsTest, ARealCategoryGetsItsPicturesAndNamesAndHandsOverTheChosenStation) {
    OVAutoPtr<OVStationCategory> rock = listed(u"Rock");
    ASSERT_TRUE(rock);
    auto screen = OVMake<OVStationsViewController>(rock, &services);
    show(screen.get());
    size_t count = rock->stations()->count();
    ASSERT_TRUE(waitForPictureAnswers(count));
    settle();
    EXPECT_EQ(grid(*screen)->tileCount(), int(count));
    for (size_t i = 0; i < count; ++i) {
        EXPECT_EQ(pictureAnswers()[i].id, StationImageSuccess);
        EXPECT_FALSE(showsPlaceholder(*screen, int(i))) << i;
    }
    std::string shown = host.desktop().describeText();
    // The desktop's text description must show the category name in quotes and the two softkeys
    // with these ids.
    EXPECT_NE(shown.find("\"Rock\""), std::string::npos) << shown;
    EXPECT_NE(shown.find("SOFTKEY id=40001"), std::string::npos) << shown;
    EXPECT_NE(shown.find("SOFTKEY id=40007"), std::string::npos) << shown;
    EXPECT_TRUE(host.writePng(outputPath("stations.png")));

    // A tap on the third picture, then the digit key of the second cell; a digit past the
    // last cell chooses nothing.
    received.clear();
    OVGridView* g = grid(*screen);
    platform::Rect origin = g->window()->desktopRect();
    platform::Rect third = g->tileRect(2);
    // The tile rect is relative to the grid's window, so the window's desktop origin is added. The
    // +70 offsets land in the middle of the 140-pixel tile.
    host.tap({origin.x + third.x + 70, origin.y + third.y + 70});
    host.pressKey('1');
    host.pressKey('9');
    settle();
    auto chosen = receivedWith(OVNotificationId::UIStationSelection);
    // The tap and the '1' key each choose one station. The '9' key adds nothing, so exactly two
    // selections arrive, in input order.
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_EQ(chosen[0].argument.get(), rock->stations()->objectAtIndex(2).get());
    EXPECT_EQ(chosen[1].argument.get(), rock->stations()->objectAtIndex(1).get());
}

TEST_F(StationsTest, StationsWithoutAPictureToAskForArePassedOver) {
    // A talk station has no picture at all; a mix whose description named no picture has
    // none to ask for either. Neither may hold up the stations after it.
    OVAutoPtr<OVStation> mix = station(u"8001");
    ASSERT_TRUE(mix);
    // The new description names no picture, so the mix has nothing to ask for. No request for it
    // appears among the targets below.
    mix->setDescription(str(u"Songs our editors cannot stop playing."));
    auto category = categoryOf(u"Assorted", {u"9001", u"8001", u"5101", u"6000"});
    // The first station must be of the other kind, which has no picture to ask for, for the test
    // to mean what it says.
    ASSERT_EQ(category->stations()->objectAtIndex(0)->kind(), OVStationKindOther);
    auto screen = OVMake<OVStationsViewController>(category, &services);
    show(screen.get());
    // Only the third and fourth stations are asked for, so exactly two answers are expected.
    // Waiting for more would only time out.
    ASSERT_TRUE(waitForPictureAnswers(2));
    settle();
    auto answers = pictureAnswers();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].argument.get(), station(u"5101").get());
    EXPECT_EQ(answers[1].argument.get(), station(u"6000").get());
    std::vector<std::string> sent = targets();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], "/" + kPicturePath + "5101.jpg");
    // rfind with position 0 is a starts-with test. The last station's picture comes from a
    // different path prefix than the station pictures.
    EXPECT_EQ(sent[1].rfind("/portraits/200xy/", 0), 0u) << sent[1];
    EXPECT_FALSE(screen->fetchingImage());
    EXPECT_TRUE(showsPlaceholder(*screen, 0));
    EXPECT_TRUE(showsPlaceholder(*screen, 1));
    EXPECT_FALSE(showsPlaceholder(*screen, 2));
    EXPECT_FALSE(showsPlaceholder(*screen, 3));
}

// For a mix, the screen first fetches the description, which names the picture, and then the
// picture itself. The four targets show each mix's two steps completing before the next mix
// begins.
TEST_F(StationsTest, PicturesOfMixesComeThroughTheirDescriptions) {
    OVAutoPtr<OVStationCategory> spotlight = listed(u"Orvella Spotlight");
    ASSERT_TRUE(spotlight);
    auto screen = OVMake<OVStationsViewController>(spotlight, &services);
    show(screen.get());
    // Only the two mixes produce picture answers, so waiting for two covers the whole category.
    ASSERT_TRUE(waitForPictureAnswers(2));
    settle();
    std::vector<std::string> sent = targets();
    // Each mix: its description (which names the picture), then the picture; the talk
    // station has none.
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0], "/wsv1/7001");
    EXPECT_EQ(sent[1].rfind("/stationart/", 0), 0u) << sent[1];
    EXPECT_EQ(sent[2], "/wsv1/8001");
    EXPECT_EQ(sent[3].rfind("/stationart/", 0), 0u) << sent[3];
    EXPECT_FALSE(screen->fetchingImage());
    EXPECT_TRUE(host.writePng(outputPath("stations-spotlight.png")));
}

// When every station already holds a picture, showing the screen must send no request. The screen
// must not be left fetching, and each cell must show the stored picture rather than the
// placeholder.
TEST_F(StationsTest, NoRequestWhenEveryStationHasItsPicture) {
    OVAutoPtr<OVStationCategory> rock = listed(u"Rock");
    ASSERT_TRUE(rock);
    OVAutoPtr<OVImage> picture = OVImage::fromResource(OVResourceId::LogoMedium);
    for (size_t i = 0; i < rock->stations()->count(); ++i) {
        rock->stations()->objectAtIndex(i)->setStationImage(picture);
    }
    auto screen = OVMake<OVStationsViewController>(rock, &services);
    show(screen.get());
    settle();
    EXPECT_TRUE(targets().empty());
    EXPECT_TRUE(pictureAnswers().empty());
    EXPECT_FALSE(screen->fetchingImage());
    for (size_t i = 0; i < rock->stations()->count(); ++i) {
        EXPECT_FALSE(showsPlaceholder(*screen, int(i))) << i;
    }
}

// The screen adds one observer for StationImageSuccess while it is shown. A late answer must
// neither reach a destroyed screen nor make a kept screen ask for the next picture.
TEST_F(StationsTest, AnAnswerAfterTheScreenLeftIsIgnored) {
    struct Case {
        const char* name;
        bool keepScreen; // someone still holds the screen, whose window is gone
    } cases[] = {{"screen destroyed", false}, {"screen kept", true}};
    const size_t observersBefore =
        OVNotificationCenter::defaultCenter()->observerCount(StationImageSuccess);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fetchStations();
        // The 400 delay keeps the first picture's answer from arriving until after the screen has
        // been popped.
        fault({{"path", kPicturePath + "5101.jpg"}, {"delayMs", 400}});
        // The categories screen is pushed first, so that popping the stations screen leaves a
        // screen below it.
        auto below = OVMake<OVCategoriesViewController>(state);
        show(below.get());
        auto screen = OVMake<OVStationsViewController>(listed(u"Rock"), &services);
        show(screen.get());
        EXPECT_EQ(OVNotificationCenter::defaultCenter()->observerCount(StationImageSuccess),
                  observersBefore + 1);
        // The pop waits until the first picture request is logged, so that request is certainly
        // waiting when the screen leaves.
        ASSERT_EQ(waitForRequests(kPicturePath, 1).size(), 1u);
        ASSERT_TRUE(OVScreenStack::defaultStack()->pop(false, 0));
        EXPECT_EQ(screen->window(), nullptr);
        OVStation* first = listed(u"Rock")->stations()->objectAtIndex(0).get();
        if (!c.keepScreen) {
            // Dropping this reference while the request is waiting checks that the screen's
            // observers for all three picture answer ids go away with it.
            screen = nullptr;
            for (uint32_t id :
                 {StationImageSuccess, StationImageFailure, StationImageFailureNetwork}) {
                EXPECT_EQ(OVNotificationCenter::defaultCenter()->observerCount(id),
                          observersBefore);
            }
        }
        ASSERT_TRUE(waitForPictureAnswers(1));
        settle();
        EXPECT_EQ(pictureAnswers()[0].argument.get(), first);
        // Only one picture request means the answer did not start a fetch for the next station.
        EXPECT_EQ(requestsTo(kPicturePath).size(), 1u) << "nothing more is asked for";
        if (c.keepScreen) {
            EXPECT_FALSE(screen->fetchingImage());
        }
        OVScreenStack::defaultStack()->removeAll();
        received.clear();
        service().clearRequests();
    }
}
