/*
 * Checks the media player's static second formatter, its behaviour when no audio backend can be
 * built, and real playback. Playback uses a generated two-second Ogg Vorbis stream served over
 * local HTTP. Those tests drive play, pause, resume, stop and shutdown, then wait on the main loop
 * for the play states and ticks posted to PlaybackNotifications. They then check the player's log
 * lines. Unplayable streams must end with exactly one state 8 and one MediaError line.
 */
#include "playback/OVMediaPlayer.h"
#include "foundation/OVModuleLoggers.h"
#include "platform/loop/MainLoop.h"
#include "playback/OVMediaPlayerCreated.h"
#include "tests/playback/PlaybackTestSupport.h"
#include "tests/support/audio/TestAudio.h"
#include "tests/support/audio/TestStreamServer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

using platform::MainLoop;

namespace {

// size may be smaller than the real 64-unit buffer to test truncation, and the prefilled text
// would show if nothing were written.
std::u16string formatted(double seconds, size_t size = 64) {
    char16_t buffer[64] = u"untouched";
    OVMediaPlayer::formatSeconds(seconds, buffer, size);
    return buffer;
}

struct FormatCase {
    double seconds;
    const char16_t* text;
};

// Rounds to the nearest second with halves going up, so 119.5 gives 2:00 and 119.4 gives 1:59.
// Minutes never carry into hours, so 3600 gives 60:00, and negatives give 0:00. 1e12 comes out as
// 35791394 × 60 + 7 = 2147483647 seconds, the largest 32-bit signed value.
const FormatCase kFormatCases[] = {
    {0.2, u"0:00"},  {61.6, u"1:02"}, {3600.0, u"60:00"}, {119.5, u"2:00"}, {119.4, u"1:59"},
    {59.5, u"1:00"}, {0.0, u"0:00"},  {599.4, u"9:59"},   {-3.0, u"0:00"},  {1e12, u"35791394:07"},
};

TEST(OVMediaPlayerFormatTest, RoundsToTheNearestSecondWithoutHours) {
    for (const FormatCase& c : kFormatCases) {
        EXPECT_EQ(formatted(c.seconds), std::u16string(c.text)) << c.seconds;
    }
}

// size counts the terminator. 1:02 needs 5 units, so with 4 the fallback 0:00 is cut to 0:0. 60:00
// needs 6, so with 5 the fallback 0:00 fits whole. NaN also gives 0:00.
TEST(OVMediaPlayerFormatTest, ABufferTooSmallGetsTheFallbackCutToFit) {
    EXPECT_EQ(formatted(61.6, 4), u"0:0");
    EXPECT_EQ(formatted(61.6, 5), u"1:02");
    EXPECT_EQ(formatted(3600.0, 5), u"0:00");
    EXPECT_EQ(formatted(std::nan(""), 64), u"0:00");
    char16_t one[1] = {u'x'};
    // With room for one unit, only the terminator is written.
    OVMediaPlayer::formatSeconds(5.0, one, 1);
    EXPECT_EQ(one[0], u'\0');
}

// A player whose backend could not be created.
class OVMediaPlayerWithoutBackendTest : public ::testing::Test {
protected:
    // Naming a sink element that does not exist makes backend creation fail; the previous value is
    // kept for TearDown.
    void SetUp() override {
        const char* sink = std::getenv("ORVELLA_AUDIO_SINK");
        saved_ = sink != nullptr ? sink : "";
        setenv("ORVELLA_AUDIO_SINK", "nosuchaudiosinkelement", 1);
    }
    void TearDown() override { setenv("ORVELLA_AUDIO_SINK", saved_.c_str(), 1); }
    std::string saved_;
};

TEST_F(OVMediaPlayerWithoutBackendTest, EveryOperationDoesNothing) {
    LogCapture log({gLogMediaPlayer.get()});
    PlaybackNotifications notes;
    auto player = OVMake<OVMediaPlayer>();
    EXPECT_FALSE(player->hasPlayer());
    // The global flag stays false when construction fails.
    EXPECT_FALSE(mediaPlayerCreated);
    EXPECT_EQ(player->eventSink(), nullptr);

    // Every control call is a no-op; stop still logs that it was called, but play does not.
    player->play(OVStr(u"http://127.0.0.1:9/x.ogg").get());
    player->pause();
    player->resume();
    player->stop();
    // Without a backend, position and duration read 0 and formatDuration writes 0:00.
    EXPECT_EQ(player->currentPosition(), 0.0);
    EXPECT_EQ(player->duration(), 0.0);
    char16_t buffer[64] = u"x";
    player->formatDuration(buffer, 64);
    EXPECT_EQ(std::u16string(buffer), u"0:00");
    // formatPosition is given a null buffer here, and the test carries on.
    player->formatPosition(nullptr, 64);
    OVAutoPtr<OVString> status;
    // statusText reports false when there is no backend.
    EXPECT_FALSE(player->statusText(status));
    MainLoop::runUntil([] { return false; }, 100);
    EXPECT_TRUE(notes.states.empty());

    EXPECT_TRUE(log.has("debug", "OVMediaPlayer", "OVMediaPlayer::stop called"));
    EXPECT_EQ(log.countContaining("OVMediaPlayer::play called"), 0u);
    EXPECT_EQ(log.countContaining("created successfully"), 0u);
    player->shutdown();
    // A second shutdown must also do nothing.
    player->shutdown();
}

class OVMediaPlayerTest : public ::testing::Test {
protected:
    // The audio is generated once per suite and shared, and each test gets its own server over it.
    static void SetUpTestSuite() { audio_ = new std::string(TestAudio::oggVorbis(2.0)); }
    static void TearDownTestSuite() {
        delete audio_;
        audio_ = nullptr;
    }
    void SetUp() override {
        ASSERT_FALSE(audio_->empty());
        // A fresh server and player per test; notes_ is cleared so notifications from construction
        // do not count.
        server_ = std::make_unique<TestStreamServer>(*audio_);
        ASSERT_TRUE(server_->isRunning());
        player_ = OVMake<OVMediaPlayer>();
        ASSERT_TRUE(player_->hasPlayer());
        notes_.reset();
    }
    // The player is shut down before it is released, and the server goes last.
    void TearDown() override {
        player_->shutdown();
        player_.reset();
        server_.reset();
    }

    void play(const std::string& path) {
        player_->play(OVString::fromNarrow(server_->url(path)).get());
    }
    // Waits for the most recently posted state to match, up to 15 s by default.
    bool waitForState(int32_t state, int ms = 15000) {
        return MainLoop::runUntil([&] { return notes_.lastState() == state; }, ms);
    }
    void pump(int ms) {
        MainLoop::runUntil([] { return false; }, ms);
    }

    static std::string* audio_;
    LogCapture log_{gLogMediaPlayer.get(), gLogMediaPlayerEvents.get(), gLogWMPEventSink.get()};
    PlaybackNotifications notes_;
    std::unique_ptr<TestStreamServer> server_;
    OVAutoPtr<OVMediaPlayer> player_;
};

std::string* OVMediaPlayerTest::audio_ = nullptr;

TEST_F(OVMediaPlayerTest, PlaysATrackToItsEndWithTicksWhilePlaying) {
    // The global flag is set once a backend is built.
    EXPECT_TRUE(mediaPlayerCreated);
    EXPECT_TRUE(
        log_.has("debug", "OVMediaPlayer", "OVMediaPlayer::OVMediaPlayer -- created successfully"));
    play("/track.ogg");
    ASSERT_TRUE(waitForState(3));
    EXPECT_TRUE(player_->tickTimer().isActive());
    pump(600);
    EXPECT_GT(player_->currentPosition(), 0.1);
    EXPECT_GT(player_->duration(), 1.0);
    char16_t text[64];
    player_->formatDuration(text, 64);
    EXPECT_TRUE(std::u16string(text) == u"0:01" || std::u16string(text) == u"0:02");

    // At state 8 the tick is already stopped and stays stopped over the next 1.2 s.
    ASSERT_TRUE(waitForState(8));
    EXPECT_FALSE(player_->tickTimer().isActive());
    const int ticksAtEnd = notes_.ticks;
    pump(1200);
    EXPECT_EQ(notes_.ticks, ticksAtEnd) << "the tick goes on after the end";
    // About two per second for a track of a second and a half or two.
    EXPECT_GE(ticksAtEnd, 2);
    EXPECT_LE(ticksAtEnd, 6);

    // The first posted state is 9, and states 3 and 8 each come exactly once.
    EXPECT_EQ(notes_.states.front(), 9);
    EXPECT_EQ(notes_.count(3), 1u);
    EXPECT_EQ(notes_.count(8), 1u);
    EXPECT_NE(std::find(notes_.statuses.begin(), notes_.statuses.end(), "Playing"),
              notes_.statuses.end());

    const std::string url = server_->url("/track.ogg");
    EXPECT_TRUE(log_.has("debug", "OVMediaPlayer", "OVMediaPlayer::play called"));
    EXPECT_TRUE(log_.has("info", "OVMediaPlayer", "URL being launched: " + url));
    EXPECT_TRUE(log_.has("debug", "OVMediaPlayer", "OVMediaPlayer::play calling controls->play"));
    EXPECT_TRUE(log_.has("debug", "OVMediaPlayerEvents",
                         "OVMediaPlayer::OVMediaPlayerEvents::PlayStateChange NewState(3)"));
    EXPECT_TRUE(log_.has("debug", "OVMediaPlayerEvents",
                         "OVMediaPlayer::OVMediaPlayerEvents::PlayStateChange NewState(8)"));
    EXPECT_TRUE(log_.has("debug", "OVMediaPlayerEvents",
                         "OVMediaPlayer::OVMediaPlayerEvents::StatusChange status(Playing)"));
    EXPECT_TRUE(log_.has("debug", "CWMPEventSink", "EndOfStream Result(0)"));
    EXPECT_TRUE(log_.has("debug", "CWMPEventSink", "OpenStateChange NewState(13)"));
    EXPECT_EQ(log_.countContaining("MediaError"), 0u);
}

TEST_F(OVMediaPlayerTest, PauseStopsTheTickAndResumeStartsItAgain) {
    play("/track.ogg");
    ASSERT_TRUE(waitForState(3));
    player_->pause();
    ASSERT_TRUE(waitForState(2));
    EXPECT_FALSE(player_->tickTimer().isActive());
    const int ticksWhenPaused = notes_.ticks;
    const double held = player_->currentPosition();
    pump(1100);
    EXPECT_EQ(notes_.ticks, ticksWhenPaused);
    // Over 1.1 s paused, the position stays within 0.05 of where pause left it.
    EXPECT_NEAR(player_->currentPosition(), held, 0.05);

    player_->resume();
    ASSERT_TRUE(waitForState(3));
    pump(600);
    // Ticks start again once state 3 returns.
    EXPECT_GT(notes_.ticks, ticksWhenPaused);

    player_->stop();
    // State 1 follows stop within 2 s, and no state 8 comes afterwards.
    EXPECT_TRUE(waitForState(1, 2000));
    EXPECT_FALSE(player_->tickTimer().isActive());
    EXPECT_TRUE(log_.has("debug", "OVMediaPlayer", "OVMediaPlayer::stop called"));
    pump(1500);
    EXPECT_EQ(notes_.count(8), 0u);
}

struct BadStream {
    const char* name;
    const char* path;
};

class OVMediaPlayerBadStreamTest : public OVMediaPlayerTest,
                                   public ::testing::WithParamInterface<BadStream> {};

TEST_P(OVMediaPlayerBadStreamTest, LogsTheMediaErrorAndEndsSoTheControllerMovesOn) {
    const std::string path = GetParam().path;
    // Paths that start with http are used as given; others are served by the test server.
    const std::string url = path.rfind("http", 0) == 0 ? path : server_->url(path);
    player_->play(OVString::fromNarrow(url).get());
    // The wait allows 30 s here instead of the default 15.
    ASSERT_TRUE(waitForState(8, 30000));
    pump(200);
    EXPECT_EQ(notes_.count(8), 1u);
    EXPECT_EQ(notes_.count(3), 0u);
    EXPECT_FALSE(player_->tickTimer().isActive());
    // Exactly one MediaError line, with a hex code and a known description rather than unknown.
    EXPECT_EQ(log_.countContaining("error: CWMPEventSink (THREAD) MediaError code(0x"), 1u);
    EXPECT_EQ(log_.countContaining("description(unknown)"), 0u);
}

const BadStream kBadStreams[] = {
    {"Unreachable", "http://127.0.0.1:9/track.ogg"},
    {"NotAudio", "/page.html"},
    {"BrokenOff", "/truncated.ogg"},
};

INSTANTIATE_TEST_SUITE_P(Cases, OVMediaPlayerBadStreamTest, ::testing::ValuesIn(kBadStreams),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(OVMediaPlayerTest, AnEmptyUrlIsLoggedAndStillPlayed) {
    // An empty URL is logged but still handed to controls->play, which ends in state 8 with one
    // MediaError line.
    player_->play(OVStr(u"").get());
    EXPECT_TRUE(log_.has("info", "OVMediaPlayer", "OVMediaPlayer::play: empty URL!!!"));
    EXPECT_TRUE(log_.has("debug", "OVMediaPlayer", "OVMediaPlayer::play calling controls->play"));
    ASSERT_TRUE(waitForState(8));
    EXPECT_EQ(log_.countContaining("MediaError code("), 1u);
}

TEST_F(OVMediaPlayerTest, ShutdownDetachesTheSinkAndIsHarmlessTwice) {
    play("/track.ogg");
    ASSERT_TRUE(waitForState(3));
    player_->shutdown();
    // Shutdown clears the global flag, drops the backend and stops the tick, and no further states
    // are posted over 500 ms.
    EXPECT_FALSE(mediaPlayerCreated);
    EXPECT_FALSE(player_->hasPlayer());
    EXPECT_FALSE(player_->tickTimer().isActive());
    const size_t states = notes_.states.size();
    pump(500);
    EXPECT_EQ(notes_.states.size(), states);
    // After shutdown, another shutdown, play and currentPosition do nothing, and the position
    // reads 0.
    player_->shutdown();
    player_->play(OVStr(u"http://127.0.0.1:9/").get());
    EXPECT_EQ(player_->currentPosition(), 0.0);
}

TEST(OVMediaPlayerInstanceTest, IsOneObjectForTheProcess) {
    // instance() returns the same object each time, and that object has a backend.
    OVMediaPlayer* first = OVMediaPlayer::instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, OVMediaPlayer::instance());
    EXPECT_TRUE(first->hasPlayer());
}

} // namespace
