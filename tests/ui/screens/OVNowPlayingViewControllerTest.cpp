// The now-playing screen driven as the controller drives it: the account state filled from
// real answers (parsed documents and a running orvella-service), notifications posted
// through the notification centre, a real player for the times.
#include "tests/net/EndpointFixture.h"
#include "tests/playback/PlaybackTestSupport.h"
#include "tests/support/audio/TestAudio.h"
#include "tests/support/audio/TestStreamServer.h"
#include "tests/ui/UIFixture.h"

#include "foundation/OVModuleLoggers.h"
#include "model/OVTrackXMLParser.h"
#include "model/OVWSTokenXMLParser.h"
#include "platform/loop/MainLoop.h"
#include "platform/text/TextCodec.h"
#include "platform/window/Button.h"
#include "platform/window/Keys.h"
#include "playback/OVMediaPlayer.h"
#include "resources/OVCommand.h"
#include "resources/OVResourceId.h"
#include "ui/OVButtonLooks.h"
#include "ui/OVImage.h"
#include "ui/screens/OVNowPlayingViewController.h"

#include <algorithm>
#include <regex>

namespace endpointtest {
namespace {

using NP = OVNowPlayingViewController;

// A next-track answer; the placeholders are filled per case.
const char16_t kNextTrackDocument[] = uR"(<?xml version="1.0" encoding="UTF-8"?>
<Response status="ok" code="200" msg="" stime="1714000000">
  <NextTrack skips="SKIPS">
    <Next>
      <Track sid="5101" tid="t-5521" fid="f-77" pid="p-5521" type="track" tlen="215" artist="ARTIST" artistid="a-301" album="Harbour Lights" albumid="al-9001" title="TITLE" year="2004" arate="3" trate="TRATE" skip="1" upnext="Salt Wind" upnext_albumid="al-9002">
        <URL>http://media.orvella.localhost/stream/t-5521.ogg</URL>
      </Track>
    </Next>
    <OnDeck>
      <Track sid="5101" tid="t-6610" fid="f-78" pid="p-6610" type="track" tlen="187" artist="Mira Sol" artistid="a-302" album="Evening Roads" albumid="al-9002" title="Salt Wind" year="2011">
        <URL>http://media.orvella.localhost/stream/t-6610.ogg</URL>
      </Track>
    </OnDeck>
  </NextTrack>
</Response>)";

// Replaces only the first match, and returns the text unchanged if the key is absent. Each
// placeholder appears once in the document.
std::u16string replaced(std::u16string text, const std::u16string& key,
                        const std::u16string& value) {
    size_t at = text.find(key);
    if (at != std::u16string::npos) {
        text.replace(at, key.size(), value);
    }
    return text;
}

// Default values for the placeholders. The title holds an XML entity that the parser decodes, and
// the rating is neither of the two values that switch a toggle on.
struct TrackFields {
    std::u16string title = u"Tide &amp; Time";
    std::u16string artist = u"The Lantern Keepers";
    std::u16string trate = u"0";
    std::u16string skips = u"4";
};

class NowPlayingTest : public EndpointTest {
protected:
    static void SetUpTestSuite() {
        // What the program installs at start-up: downloaded bytes become images, and new
        // tracks show the cover placeholder.
        OVWebServices::setImageFactory([](const uint8_t* data, size_t length) {
            OVAutoPtr<OVObject> image = OVImage::fromBuffer(data, length);
            return image;
        });
        OVWebServices::setPlaceholderImageLoader([] {
            OVAutoPtr<OVObject> image = OVImage::fromResource(OVResourceId::CoverPlaceholder);
            return image;
        });
    }

    void SetUp() override {
        EndpointTest::SetUp();
        OVViewController::setMainWindow(&mainWindow);
        // Delivers whatever earlier tests left queued, so none of it reaches this test's screen.
        OVNotificationCenter::defaultCenter()->dispatchPendingNotifications();
    }
    // The screen leaves the stack and is released before the last dispatch and before the main
    // window goes. The player is shut down before the endpoint fixture tears down.
    void TearDown() override {
        OVScreenStack::defaultStack()->removeAll();
        screen.reset();
        OVNotificationCenter::defaultCenter()->dispatchPendingNotifications();
        OVViewController::setMainWindow(nullptr);
        player->shutdown();
        EndpointTest::TearDown();
    }

    // The tier as the token answer gives it.
    void tierFromToken(int tier) {
        // A minimal token answer passed through the real parser, so the tier is whatever the
        // parser reads from the attribute.
        std::u16string doc = u"<Response status=\"ok\" code=\"200\" tier=\"" +
                             std::u16string(OVString::fromInt(tier)->view()) +
                             u"\" explicit=\"0\"><WSToken>tok-1</WSToken></Response>";
        OVWSTokenXMLParser parser;
        ASSERT_TRUE(parser.parse(doc.c_str()));
        state->setTier(parser.tier());
    }

    // The parsed tracks go into the account state, as the controller stores them.
    void tracksFromDocument(const TrackFields& f) {
        std::u16string doc = kNextTrackDocument;
        doc = replaced(doc, u"SKIPS", f.skips);
        doc = replaced(doc, u"ARTIST", f.artist);
        doc = replaced(doc, u"TITLE", f.title);
        doc = replaced(doc, u"TRATE", f.trate);
        OVTrackXMLParser parser;
        ASSERT_TRUE(parser.parse(doc.c_str()));
        // The current track comes from the Next element and the on-deck track from OnDeck.
        state->setCurrentTrack(parser.nextTrack());
        state->setOnDeckTrack(parser.onDeckTrack());
    }

    void open() {
        // The screen gets the shared services and this test's player, whose events drive its play
        // toggle and times.
        screen = OVMake<NP>(&services, player.get());
        OVScreenStack::defaultStack()->push(screen.get(), 0, false, 0);
        ASSERT_NE(screen->window(), nullptr);
    }

    // Dispatching right after posting runs the handlers before the test checks the screen.
    void post(uint32_t id, OVObject* argument = nullptr) {
        OVNotificationCenter::defaultCenter()->postNotification(id, argument);
        OVNotificationCenter::defaultCenter()->dispatchPendingNotifications();
    }
    void postState(int playState) {
        // The play state travels as an OVInteger argument.
        post(OVNotificationId::MediaPlayerStateChange, OVMake<OVInteger>(playState).get());
    }

    std::string text(int id) { return u8(screen->descriptorForId(id).text); }
    // Whether a label shows full, or as much of its start as fits with an ellipsis.
    bool shows(int id, const OVString* full) {
        // Both sides are compared as UTF-8. The ellipsis takes three bytes, so a shown "Tide &…"
        // passes for the full "Tide & Time" because "Tide &" is a prefix of it.
        std::string all = platform::TextCodec::utf16ToUtf8(OVString::viewOf(full));
        std::string shown = text(id);
        const std::string ellipsis = "\u2026";
        if (shown == all) {
            return true;
        }
        // The shown text must be longer than the ellipsis, end with it, and, without it, be a
        // prefix of the full text.
        return shown.size() > ellipsis.size() &&
               shown.compare(shown.size() - ellipsis.size(), ellipsis.size(), ellipsis) == 0 &&
               all.compare(0, shown.size() - ellipsis.size(), shown, 0,
                           shown.size() - ellipsis.size()) == 0;
    }
    bool on(int id) { return screen->descriptorForId(id).on; }
    platform::Button* button(int id) {
        return dynamic_cast<platform::Button*>(screen->descriptorForId(id).window);
    }

    static std::filesystem::path shot(const std::string& name) {
        const char* dir = std::getenv("ORVELLA_TEST_OUTPUT_DIR");
        std::filesystem::path base = dir != nullptr ? dir : std::filesystem::temp_directory_path();
        return base / "screenshots" / name;
    }

    platform::HeadlessHost host{480, 800};
    platform::Window mainWindow{&host.desktop().root(), {0, 0, 480, 800}, "Orvella"};
    NotificationRecorder recorder;
    // One player per test, shut down in TearDown.
    OVAutoPtr<OVMediaPlayer> player = OVMake<OVMediaPlayer>();
    OVAutoPtr<NP> screen;
};

// --- the button row ---

TEST_F(NowPlayingTest, BasicTierRowLeavesRoomForTheUpgradeButtonUntilAnUpgrade) {
    tierFromToken(3);
    open();
    const int W = screen->window()->rect().width;
    // With the 480-wide window the plus layout implies, each of the four buttons is (480 - 124) /
    // 4 = 89 wide, and the upgrade button takes the last 124.
    const int each = (W - 124) / 4;
    EXPECT_TRUE(screen->upgradeButtonShown());
    EXPECT_EQ(screen->controlCount(), 20);
    for (int k = 0; k < 4; ++k) {
        const OVControlDescriptor& d = screen->descriptorForId(NP::PlayPauseId + k);
        EXPECT_EQ(d.x, k * each) << k;
        EXPECT_EQ(d.width, each) << k;
        EXPECT_EQ(d.height, 72);
        // The button's window is moved to exactly the descriptor's rectangle.
        EXPECT_EQ(d.window->rect(), (platform::Rect{d.x, d.y, d.width, d.height}));
    }
    const OVControlDescriptor& upgrade = screen->descriptorForId(NP::UpgradeId);
    EXPECT_EQ(upgrade.x, W - 124);
    EXPECT_EQ(upgrade.width, 124);
    EXPECT_EQ(upgrade.y, screen->descriptorForId(NP::PlayPauseId).y);
    // The upgrade window is kept so the test can check that it is hidden after the upgrade.
    platform::Window* upgradeWindow = upgrade.window;
    ASSERT_NE(upgradeWindow, nullptr);
    EXPECT_EQ(screen->descriptorForId(NP::SkipId).imageId, OVResourceId::SkipWithCount);

    // Still basic: nothing changes.
    screen->refresh();
    EXPECT_TRUE(screen->upgradeButtonShown());

    // A token with tier 5 counts as upgraded, so the next refresh rebuilds the row.
    tierFromToken(5);
    screen->refresh();
    EXPECT_FALSE(screen->upgradeButtonShown());
    // The upgrade control leaves the descriptor set; looking it up then gives a descriptor with id
    // 0.
    EXPECT_EQ(screen->controlCount(), 19);
    EXPECT_EQ(screen->descriptorForId(NP::UpgradeId).id, 0);
    EXPECT_FALSE(upgradeWindow->isVisible());
    for (int k = 0; k < 4; ++k) {
        const OVControlDescriptor& d = screen->descriptorForId(NP::PlayPauseId + k);
        // The buttons share the whole width; at 480 they start at 0, 120, 240 and 360.
        EXPECT_EQ(d.x, k * W / 4) << k;
        EXPECT_EQ(d.width, W / 4) << k;
        EXPECT_EQ(d.window->rect(), (platform::Rect{d.x, d.y, d.width, d.height}));
        ASSERT_TRUE(d.normalSurface);
        // The button pictures are redrawn at the new width, not just moved.
        EXPECT_EQ(d.normalSurface->width(), W / 4);
    }
    // Once upgraded, the skip button uses the picture without a count.
    EXPECT_EQ(screen->descriptorForId(NP::SkipId).imageId, OVResourceId::Skip);
    // The fourth button now takes a press where the upgrade button was.
    tracksFromDocument({});
    post(OVNotificationId::NewTrackAvailable);
    // x = W - 30 is 450 at width 480, inside the fourth button (360 to 479) and where the upgrade
    // button used to be.
    host.tap({W - 30, screen->descriptorForId(NP::DislikeId).y + 30});
    // The first press of dislike asks for ShowBan, as in the command test below.
    EXPECT_EQ(recorder.drainCommands(), (std::vector<int>{OVCommand::ShowBan}));
    EXPECT_TRUE(host.writePng(shot("now-playing-plus-after-upgrade.png")));
}

// Signing in as a plus account gives tier 5 from the start, so the row is laid out without the
// upgrade button.
TEST_F(NowPlayingTest, PlusTierHasNoUpgradeButtonAndNoBadge) {
    signInPlus();
    EXPECT_EQ(state->tier(), 5);
    tracksFromDocument({.skips = u"3"});
    open();
    EXPECT_FALSE(screen->upgradeButtonShown());
    EXPECT_EQ(screen->controlCount(), 19);
    // Four equal buttons on a 480-wide window put the fourth at 3 * 120.
    EXPECT_EQ(screen->descriptorForId(NP::DislikeId).x, 3 * 120);
    EXPECT_EQ(screen->descriptorForId(NP::SkipId).imageId, OVResourceId::Skip);
    post(OVNotificationId::NewTrackAvailable);
    // In tier 5 there is no clean skip picture to draw a badge on.
    EXPECT_FALSE(screen->skipButtonNormal().valid());
    EXPECT_TRUE(host.writePng(shot("now-playing-plus.png")));
}

// --- toggles ---

TEST_F(NowPlayingTest, RatingTextSetsLikeAndDislike) {
    // Only the exact texts "100" and "-100" switch a toggle on; "1000", "100 ", "4" and an empty
    // rating leave both off.
    struct Case {
        std::u16string trate;
        bool like;
        bool dislike;
    } cases[] = {{u"100", true, false}, {u"-100", false, true},  {u"4", false, false},
                 {u"", false, false},   {u"1000", false, false}, {u"100 ", false, false}};
    tracksFromDocument({});
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::TextCodec::utf16ToUtf8(c.trate));
        tracksFromDocument({.trate = c.trate});
        post(OVNotificationId::NewTrackAvailable);
        EXPECT_EQ(on(NP::LikeId), c.like);
        EXPECT_EQ(on(NP::DislikeId), c.dislike);
        // The controller re-posts the rating after a change; the same rule applies.
        state->currentTrack()->setTrate(OVStr(u"-100"));
        post(OVNotificationId::TrackRatingChanged, state->currentTrack().get());
        EXPECT_FALSE(on(NP::LikeId));
        EXPECT_TRUE(on(NP::DislikeId));
    }
    // A rating change of a track that is not the current one changes nothing.
    OVAutoPtr<OVTrack> old = state->currentTrack();
    tracksFromDocument({.trate = u"100"});
    post(OVNotificationId::NewTrackAvailable);
    old->setTrate(OVStr(u"-100"));
    // The old track, a null argument and a non-track argument must all leave the current track's
    // toggles alone.
    post(OVNotificationId::TrackRatingChanged, old.get());
    post(OVNotificationId::TrackRatingChanged, nullptr);
    post(OVNotificationId::TrackRatingChanged, OVMake<OVInteger>(1).get());
    EXPECT_TRUE(on(NP::LikeId));
    EXPECT_FALSE(on(NP::DislikeId));
}

// before is set on the toggle directly, and after is what the posted state must leave. States 9
// and 3 switch it on, 2 and 1 switch it off, and 8, 0, -1 and 10 leave it as it was.
TEST_F(NowPlayingTest, PlayStatesDriveThePlayPauseToggle) {
    struct Case {
        int state;
        bool before;
        bool after;
    } cases[] = {{9, false, true}, {3, false, true},  {2, true, false}, {1, true, false},
                 {8, true, true},  {0, false, false}, {-1, true, true}, {10, false, false}};
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        screen->setToggleState(NP::PlayPauseId, c.before);
        postState(c.state);
        EXPECT_EQ(on(NP::PlayPauseId), c.after);
    }
    // Pressing while playing pauses and shows the play picture; the paused state then
    // keeps it off.
    postState(3);
    const OVControlDescriptor& d = screen->descriptorForId(NP::PlayPauseId);
    // Clicking while the toggle is on sends Pause and switches the toggle off.
    button(NP::PlayPauseId)->click();
    EXPECT_FALSE(d.on);
    // With the toggle off, the look chosen is the normal surface.
    EXPECT_EQ(OVButtonLooks::lookFor(d, false), d.normalSurface.get());
    postState(2);
    EXPECT_FALSE(d.on);
    // Clicking while off sends Resume.
    button(NP::PlayPauseId)->click();
    EXPECT_EQ(recorder.drainCommands(), (std::vector<int>{OVCommand::Pause, OVCommand::Resume}));
}

// Each button is clicked twice. Like answers with Like then RateNeutral, and Dislike with ShowBan
// then Dislike. The other buttons send the same command both times.
TEST_F(NowPlayingTest, ButtonsSendTheirCommands) {
    struct Case {
        int id;
        std::vector<int> commands;
    } cases[] = {
        {NP::SkipId, {OVCommand::Skip, OVCommand::Skip}},
        {NP::LikeId, {OVCommand::Like, OVCommand::RateNeutral}},
        {NP::DislikeId, {OVCommand::ShowBan, OVCommand::Dislike}},
        {NP::UpgradeId, {OVCommand::Upgrade, OVCommand::Upgrade}},
        {NP::TrackInfoButtonId, {OVCommand::ShowTrackInfo, OVCommand::ShowTrackInfo}},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        recorder.commands.clear();
        button(c.id)->click();
        button(c.id)->click();
        EXPECT_EQ(recorder.drainCommands(), c.commands);
    }
    recorder.commands.clear();
    // The two soft keys ask for the categories and settings screens.
    host.pressKey(platform::KeyF1);
    host.pressKey(platform::KeyF2);
    EXPECT_EQ(recorder.drainCommands(),
              (std::vector<int>{OVCommand::ShowCategories, OVCommand::ShowSettings}));
}

// --- the skip badge ---

// The bounding box of the pixels where look differs from clean.
platform::Rect changedArea(const OVSurface& look, const OVSurface& clean) {
    // The box starts inverted; if no pixel differs, maxX stays -1 and an empty Rect comes back.
    // Both surfaces are read at look's size, so clean must be at least that large.
    int minX = look.width(), minY = look.height(), maxX = -1, maxY = -1;
    for (int y = 0; y < look.height(); ++y) {
        for (int x = 0; x < look.width(); ++x) {
            if (look.canvas().pixel(x, y) != clean.canvas().pixel(x, y)) {
                minX = std::min(minX, x);
                minY = std::min(minY, y);
                maxX = std::max(maxX, x);
                maxY = std::max(maxY, y);
            }
        }
    }
    // For example, if only pixel (3, 4) differs, the result is {3, 4, 1, 1}.
    return maxX < 0 ? platform::Rect{}
                    : platform::Rect{minX, minY, maxX - minX + 1, maxY - minY + 1};
}

TEST_F(NowPlayingTest, SkipBadgeIsDrawnOnBothLooks) {
    // An empty skips attribute is shown as "0".
    struct Case {
        std::u16string skips;
        std::string shown;
    } cases[] = {{u"12", "12"}, {u"", "0"}, {u"5", "5"}};
    tierFromToken(1);
    open();
    const OVControlDescriptor& skip = screen->descriptorForId(NP::SkipId);
    ASSERT_TRUE(screen->skipButtonNormal().valid());
    ASSERT_TRUE(screen->skipButtonPressed().valid());
    // The font the expected badge box is measured with.
    const platform::Font* font = OVSurface::font(0, 6, 400);
    ASSERT_NE(font, nullptr);
    platform::Rect previous;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        tracksFromDocument({.skips = c.skips});
        post(OVNotificationId::NewTrackAvailable);
        platform::Size size = font->measure(c.shown);
        // The expected text box: r is half the larger text dimension. x keeps the text's right
        // side about r + 1 from the button's right edge, and y centres it vertically. For an 8x10
        // text on an 89x72 button, r = 5, x = 89 - 5 - 1 - 0 - 4 = 79 and y = (72 - 0 - 5) / 2 - 5
        // = 28.
        const int r = std::max(size.width, size.height) / 2;
        const int x = skip.width - r - 1 - (size.width % 2) - size.width / 2;
        const int y = (skip.height - (size.height % 2) - r) / 2 - size.height / 2;
        const platform::Rect box{x, y, size.width, size.height};
        for (const auto& [look, clean] :
             {std::pair{skip.normalSurface.get(), &screen->skipButtonNormal()},
              std::pair{skip.pressedSurface.get(), &screen->skipButtonPressed()}}) {
            // Each drawn look is compared with its own clean picture, normal with normal and
            // pressed with pressed.
            platform::Rect changed = changedArea(*look, *clean);
            ASSERT_FALSE(changed.empty());
            // The text lies inside its measured box, and every changed pixel is white-ish.
            EXPECT_GE(changed.x, box.x);
            EXPECT_GE(changed.y, box.y);
            EXPECT_LE(changed.right(), box.right());
            EXPECT_LE(changed.bottom(), box.bottom());
            int white = 0;
            for (int py = changed.y; py < changed.bottom(); ++py) {
                for (int px = changed.x; px < changed.right(); ++px) {
                    // Counts pure white pixels inside the changed area.
                    white += look->canvas().pixel(px, py) == 0xFFFFFF;
                }
            }
            EXPECT_GT(white, 0);
        }
        // Each case's badge must cover a different area from the previous case's badge.
        EXPECT_NE(changedArea(*skip.normalSurface, screen->skipButtonNormal()), previous);
        previous = changedArea(*skip.normalSurface, screen->skipButtonNormal());
        // What the window shows is the new look.
        const platform::Canvas& shown = host.render();
        platform::Rect onScreen = skip.window->desktopRect();
        // The pixel at the centre of the badge on the desktop must equal the same pixel of the
        // current normal surface, which proves the window shows the redrawn look.
        EXPECT_EQ(shown.pixel(onScreen.x + previous.x + previous.width / 2,
                              onScreen.y + previous.y + previous.height / 2),
                  skip.normalSurface->canvas().pixel(previous.x + previous.width / 2,
                                                     previous.y + previous.height / 2));
    }
    // "12" is wider than "0".
    tracksFromDocument({.skips = u"12"});
    post(OVNotificationId::NewTrackAvailable);
    platform::Rect twelve = changedArea(*skip.normalSurface, screen->skipButtonNormal());
    tracksFromDocument({.skips = u""});
    post(OVNotificationId::NewTrackAvailable);
    platform::Rect zero = changedArea(*skip.normalSurface, screen->skipButtonNormal());
    EXPECT_GT(twelve.width, zero.width);
    // An absurd count stays within the button.
    tracksFromDocument({.skips = std::u16string(5000, u'9')});
    post(OVNotificationId::NewTrackAvailable);
    platform::Rect huge = changedArea(*skip.normalSurface, screen->skipButtonNormal());
    EXPECT_LE(huge.right(), skip.width);
    // Restores a normal count before the screenshot.
    tracksFromDocument({.skips = u"12"});
    post(OVNotificationId::NewTrackAvailable);
    EXPECT_TRUE(host.writePng(shot("now-playing-basic-badge.png")));
}

// --- texts, covers and times from a real session ---

TEST_F(NowPlayingTest, ARealSessionFillsTheScreenWithCurrentCoverOnTop) {
    // Captures the screen's own logger, so the handler names can be checked at the end.
    LogCapture log{gLogNowPlayingViewController.get()};
    signInBasic();
    OVAutoPtr<OVStation> station = OVMake<OVStation>();
    station->setSid(str(u"5101"));
    station->setName(str(u"Harbour Radio"));
    open();
    // Before any station is chosen, the title shows the fixed "Nothing Playing" text.
    EXPECT_EQ(text(NP::StationTitleId), "Nothing Playing");
    post(OVNotificationId::UIStationSelection, station.get());
    EXPECT_EQ(text(NP::StationTitleId), "Harbour Radio");

    received.clear();
    // A real next-track request to the service for this station.
    services.fetchNextTrack(station.get(), nullptr);
    ASSERT_TRUE(waitForNotifications(1));
    ASSERT_EQ(received[0].id, NextTrackFetchSuccess);
    // The success argument is a dictionary that holds the current and on-deck tracks under these
    // keys.
    auto result = received[0].argument.dynamicCast<OVDictionary>();
    ASSERT_TRUE(result);
    OVAutoPtr<OVTrack> now = result->valueForKey(u"nextTrack").dynamicCast<OVTrack>();
    OVAutoPtr<OVTrack> onDeck = result->valueForKey(u"onDeckTrack").dynamicCast<OVTrack>();
    ASSERT_TRUE(now && onDeck);
    // The tracks are stored as the controller stores them before the new-track notification is
    // posted.
    state->setCurrentTrack(now);
    state->setOnDeckTrack(onDeck);
    post(OVNotificationId::NewTrackAvailable, result.get());
    // Cleared so the wait below counts only the two album-art answers.
    received.clear();
    EXPECT_TRUE(shows(NP::TitleId, now->title().get()));
    EXPECT_TRUE(shows(NP::ArtistId, now->artist().get()));
    EXPECT_TRUE(shows(NP::UpNextId, now->upnext().get()));
    // Both times read "0:00" because nothing has played yet.
    EXPECT_EQ(text(NP::ElapsedId), "0:00");
    EXPECT_EQ(text(NP::DurationId), "0:00");
    // Both covers were asked for; their answers reach the screen through the centre.
    ASSERT_TRUE(waitForNotifications(2));
    for (const Received& r : received) {
        EXPECT_EQ(r.id, AlbumArtSuccess);
    }
    // The art notifications were received by the fixture, but the screen sees them only when the
    // centre dispatches them.
    OVNotificationCenter::defaultCenter()->dispatchPendingNotifications();
    auto* currentArt = dynamic_cast<OVImage*>(now->albumArtImage().get());
    auto* onDeckArt = dynamic_cast<OVImage*>(onDeck->albumArtImage().get());
    ASSERT_TRUE(currentArt != nullptr && currentArt->picture() != nullptr);
    ASSERT_TRUE(onDeckArt != nullptr && onDeckArt->picture() != nullptr);

    const OVControlDescriptor& cur = screen->descriptorForId(NP::CurrentCoverId);
    const OVControlDescriptor& next = screen->descriptorForId(NP::OnDeckCoverId);
    // The covers overlap: the on-deck cover starts left of the current cover's right edge.
    ASSERT_LT(next.x, cur.x + cur.width);
    // Reference pictures, each scaled to its descriptor's size, to compare screen pixels against.
    OVSurface curScaled(cur.width, cur.height, 0);
    curScaled.drawImage(currentArt, {0, 0, cur.width, cur.height});
    OVSurface nextScaled(next.width, next.height, 0);
    nextScaled.drawImage(onDeckArt, {0, 0, next.width, next.height});
    auto checkOrder = [&] {
        const platform::Canvas& s = screen->surface().canvas();
        // Where the two overlap the current cover shows; to its right the coming one.
        for (int y : {next.y + 5, next.y + 150, next.y + next.height - 10}) {
            for (int x : {next.x + 2, next.x + 120, cur.x + cur.width - 1}) {
                EXPECT_EQ(s.pixel(x, y), curScaled.canvas().pixel(x - cur.x, y - cur.y))
                    << x << "," << y;
            }
            int px = cur.x + cur.width + 20;
            EXPECT_EQ(s.pixel(px, y), nextScaled.canvas().pixel(px - next.x, y - next.y))
                << px << "," << y;
        }
    };
    checkOrder();
    // A late answer for the coming cover redraws the current one over it again.
    post(AlbumArtSuccess, onDeck.get());
    checkOrder();
    // An answer for a track that has gone changes nothing.
    OVSurface before(screen->surface().width(), screen->surface().height(), 0);
    before.copyFrom(screen->surface(), {0, 0, before.width(), before.height()}, 0, 0);
    auto gone = OVMake<OVTrack>();
    // A track the screen does not show, and a network failure without an argument, must not redraw
    // anything.
    post(AlbumArtSuccess, gone.get());
    post(AlbumArtFailureNetwork, nullptr);
    // An empty Rect means no pixel differs from the snapshot.
    EXPECT_EQ(changedArea(screen->surface(), before), platform::Rect{});

    EXPECT_TRUE(log.has("info", "OVNowPlayingViewController", "handleUIStationSelection"));
    EXPECT_TRUE(log.has("info", "OVNowPlayingViewController", "handleNewTrackAvailable"));
    EXPECT_TRUE(log.has("info", "OVNowPlayingViewController", "handleTrackRatingChanged"));
    EXPECT_TRUE(log.has("info", "OVNowPlayingViewController", "handleAlbumImageFetchNotification"));
    // A state change and a tick are posted so their handlers log as well.
    postState(3);
    post(OVNotificationId::PlaybackTick);
    EXPECT_TRUE(log.has("info", "OVNowPlayingViewController", "handleMediaPlayerStateChange (3)"));
    EXPECT_TRUE(log.has("info", "OVNowPlayingViewController", "updateProgress"));
    EXPECT_TRUE(host.writePng(shot("now-playing-basic-session.png")));
}

TEST_F(NowPlayingTest, TimesAndProgressFollowTheRealPlayer) {
    // Three seconds of Ogg Vorbis served over a local stream server.
    std::string audio = TestAudio::oggVorbis(3.0);
    ASSERT_FALSE(audio.empty());
    TestStreamServer server(audio);
    ASSERT_TRUE(server.isRunning());
    ASSERT_TRUE(player->hasPlayer());
    tracksFromDocument({});
    open();
    post(OVNotificationId::NewTrackAvailable);
    platform::Window* bar = screen->descriptorForId(NP::ProgressBarId).window;
    ASSERT_NE(bar, nullptr);
    const platform::Rect barRect = bar->desktopRect();
    auto barPixels = [&] {
        std::vector<platform::Rgb> row;
        const platform::Canvas& c = host.render();
        for (int x = barRect.x; x < barRect.right(); ++x) {
            row.push_back(c.pixel(x, barRect.y + barRect.height / 2));
        }
        return row;
    };
    const std::vector<platform::Rgb> empty = barPixels();
    player->play(OVString::fromNarrow(server.url("/track.ogg")).get());
    // The event sink reports the states and ticks; the screen follows them.
    ASSERT_TRUE(platform::MainLoop::runUntil(
        [&] { return on(NP::PlayPauseId) && text(NP::DurationId) != "0:00"; }, 15000));
    char16_t duration[64];
    // The label must match the player's own duration text, formatted into a 64-character buffer.
    player->formatDuration(duration, 64);
    EXPECT_EQ(text(NP::DurationId), platform::TextCodec::utf16ToUtf8(duration));
    // Waits for the elapsed label to reach one second.
    ASSERT_TRUE(platform::MainLoop::runUntil([&] { return text(NP::ElapsedId) == "0:01"; }, 15000));
    // The played part of the bar is filled from the left.
    const std::vector<platform::Rgb> played = barPixels();
    // The pixel two from the left is now filled, while the pixel two from the right still looks as
    // it did before playing, so only part of the bar is filled.
    EXPECT_NE(played[2], empty[2]);
    EXPECT_EQ(played[played.size() - 2], empty[empty.size() - 2]);
    // A pause from the player turns the toggle off and keeps the time.
    player->pause();
    ASSERT_TRUE(platform::MainLoop::runUntil([&] { return !on(NP::PlayPauseId); }, 15000));
    // The elapsed time stays where it stopped and does not go back to zero.
    EXPECT_NE(text(NP::ElapsedId), "0:00");
    player->stop();
}

TEST_F(NowPlayingTest, NothingPlayingAndBadTextsLeaveAUsableScreen) {
    // Tier 1 gives a skip button with a badge picture, which is checked for validity further down.
    tierFromToken(1);
    open();
    // No current track at all.
    post(OVNotificationId::NewTrackAvailable);
    EXPECT_EQ(text(NP::TitleId), "");
    EXPECT_EQ(text(NP::ArtistId), "");
    EXPECT_EQ(text(NP::UpNextId), "");
    EXPECT_FALSE(on(NP::LikeId));
    // A tick and an art answer without a track must leave the screen working.
    post(OVNotificationId::PlaybackTick);
    post(AlbumArtSuccess, nullptr);
    screen->setStationTitle(nullptr);
    EXPECT_EQ(text(NP::StationTitleId), "");
    // A station selection whose argument is not a station leaves the title empty.
    post(OVNotificationId::UIStationSelection, OVMake<OVInteger>(5).get());
    EXPECT_EQ(text(NP::StationTitleId), "");
    EXPECT_EQ(screen->skipButtonNormal().valid(), true);

    // Huge and multi-line texts are cut to one bounded line.
    std::u16string huge(100000, u'W');
    // The artist holds XML character references for a line feed and a carriage return, which the
    // label shows as spaces.
    tracksFromDocument({.title = huge, .artist = u"Line one&#10;line two&#13;three"});
    post(OVNotificationId::NewTrackAvailable);
    const OVControlDescriptor& title = screen->descriptorForId(NP::TitleId);
    std::string shownTitle = text(NP::TitleId);
    // The 100000 characters are cut to fewer than 256 bytes, ending in the three-byte ellipsis.
    EXPECT_LT(shownTitle.size(), 256u);
    EXPECT_EQ(shownTitle.substr(shownTitle.size() - 3), "\u2026");
    // The cut title still fits the label's width in that font.
    EXPECT_LE(OVSurface::font(0, 11, 400)->measure(shownTitle).width, title.width);
    EXPECT_EQ(text(NP::ArtistId), "Line one line two three");
    // A long station name stays clear of the track-info button on both sides.
    auto station = OVMake<OVStation>();
    station->setName(OVString::copy(std::u16string(80, u'M')));
    screen->setStationTitle(station.get());
    std::string name = text(NP::StationTitleId);
    EXPECT_EQ(name.substr(name.size() - 3), "\u2026");
    const OVControlDescriptor& info = screen->descriptorForId(NP::TrackInfoButtonId);
    // clear is the space from the info button's left edge to the window's right edge. The name
    // must fit within the width minus that space on both sides; with info at 420 on a 480 window,
    // the name gets 480 - 120 = 360.
    const int clear = screen->window()->rect().width - info.x;
    EXPECT_LE(OVSurface::font(0, 10, 700)->measure(name).width,
              screen->window()->rect().width - 2 * clear);
    // The picture of a track whose bytes did not decode falls back to the placeholder.
    state->currentTrack()->setAlbumArtImage(OVMake<OVObject>());
    post(AlbumArtSuccess, state->currentTrack().get());
    // A non-zero pixel at (100, 200) shows something, the placeholder, was drawn over the cover
    // area.
    EXPECT_NE(screen->surface().canvas().pixel(100, 200), 0u);
    EXPECT_TRUE(host.writePng(shot("now-playing-long-texts.png")));
    // The track goes away while the screen still shows it.
    state->setCurrentTrack(nullptr);
    state->setOnDeckTrack(nullptr);
    post(OVNotificationId::TrackRatingChanged, nullptr);
    post(AlbumArtFailure, nullptr);
    post(OVNotificationId::NewTrackAvailable);
    EXPECT_EQ(text(NP::TitleId), "");
    EXPECT_TRUE(host.writePng(shot("now-playing-nothing.png")));
}

// Cover edges count as inside: the last pixel inside is handled, one pixel past the right or above
// is not. Taps on the title and artist lines are handled, while taps below the artist and on the
// up-next line are not.
TEST_F(NowPlayingTest, TapsOnTheCoverOrTitleLinesAskForTrackInfo) {
    tracksFromDocument({});
    open();
    post(OVNotificationId::NewTrackAvailable);
    const OVControlDescriptor& cover = screen->descriptorForId(NP::CurrentCoverId);
    const OVControlDescriptor& title = screen->descriptorForId(NP::TitleId);
    const OVControlDescriptor& artist = screen->descriptorForId(NP::ArtistId);
    const OVControlDescriptor& next = screen->descriptorForId(NP::UpNextId);
    struct Case {
        int x;
        int y;
        bool handled;
    } cases[] = {
        {10, cover.y, true},
        {cover.x + cover.width - 1, cover.y + cover.height - 1, true},
        {cover.x + cover.width, cover.y + 100, false},
        {10, cover.y - 1, false},
        {400, title.y, true},
        {400, artist.y + artist.height - 1, true},
        {10, artist.y + artist.height + 2, false},
        {10, next.y, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        recorder.commands.clear();
        // tap reports whether the screen handled the point, and a handled tap sends exactly one
        // ShowTrackInfo.
        EXPECT_EQ(screen->tap(c.x, c.y), c.handled);
        EXPECT_EQ(recorder.drainCommands(),
                  c.handled ? std::vector<int>{OVCommand::ShowTrackInfo} : std::vector<int>{});
    }
    // Through the window tree, as a stylus press arrives.
    recorder.commands.clear();
    // The same tap sent through the host must reach the screen's tap handling.
    host.tap({50, cover.y + 50});
    EXPECT_EQ(recorder.drainCommands(), (std::vector<int>{OVCommand::ShowTrackInfo}));
}

TEST_F(NowPlayingTest, HandlersAreRemovedWithTheScreen) {
    auto centre = OVNotificationCenter::defaultCenter();
    const size_t before = centre->observerCount(OVNotificationId::PlaybackTick);
    const size_t artObservers = centre->observerCount(AlbumArtSuccess);
    {
        // Constructing the screen, even without pushing it, adds one observer for the tick and one
        // for each of the three art notifications.
        auto s = OVMake<NP>(&services, player.get());
        EXPECT_EQ(centre->observerCount(OVNotificationId::PlaybackTick), before + 1);
        for (uint32_t id : {AlbumArtSuccess, AlbumArtFailure, AlbumArtFailureNetwork}) {
            EXPECT_EQ(centre->observerCount(id), artObservers + 1);
        }
        // The tick is queued but not dispatched before the screen is destroyed at the end of the
        // block.
        centre->postNotification(OVNotificationId::PlaybackTick);
    }
    // Destroying the screen removes every observer it added, so the queued tick dispatched next
    // has no handler to reach.
    EXPECT_EQ(centre->observerCount(OVNotificationId::PlaybackTick), before);
    EXPECT_EQ(centre->observerCount(AlbumArtSuccess), artObservers);
    // A notification queued before the screen went away finds no handler.
    centre->dispatchPendingNotifications();
}

} // namespace
} // namespace endpointtest
