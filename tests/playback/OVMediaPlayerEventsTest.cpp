/*
 * Checks the player's event sink on its own by calling PlayStateChange and StatusChange directly,
 * with no media. Play-state calls start or stop the player's 500 ms tick timer. States, statuses
 * and ticks are posted through the main loop to PlaybackNotifications, so tests pump the loop
 * before reading them. A sink made without a player still posts states but gives no status text
 * and no ticks.
 */
#include "playback/OVMediaPlayerEvents.h"
#include "foundation/OVModuleLoggers.h"
#include "platform/loop/MainLoop.h"
#include "playback/OVMediaPlayer.h"
#include "tests/playback/PlaybackTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using platform::MainLoop;

namespace {

// Drives the player's sink directly, as the backend would, without any media.
class OVMediaPlayerEventsTest : public ::testing::Test {
protected:
    // eventSink() is null when no backend exists, so both are asserted; notes_ is cleared so only
    // the test's own notifications count.
    void SetUp() override {
        player_ = OVMake<OVMediaPlayer>();
        ASSERT_TRUE(player_->hasPlayer());
        sink_ = player_->eventSink();
        ASSERT_NE(sink_, nullptr);
        notes_.reset();
    }
    // Shutdown stops the tick and detaches the sink before the player is released.
    void TearDown() override { player_->shutdown(); }
    // The predicate never succeeds, so the loop runs the full ms, delivering posted work and timer
    // ticks.
    void pump(int ms) {
        MainLoop::runUntil([] { return false; }, ms);
    }

    LogCapture log_{gLogMediaPlayerEvents.get(), gLogWMPEventSink.get()};
    PlaybackNotifications notes_;
    OVAutoPtr<OVMediaPlayer> player_;
    OVMediaPlayer::OVMediaPlayerEvents* sink_ = nullptr;
};

struct TickCase {
    std::vector<int32_t> states;
    bool tickRunsAfter;
};

// Each case starts with the tick stopped. After state 3, the states 0, 3, 4, 5, 10 and 12 leave it
// running, and 1, 2, 6, 7, 8, 9 and 11 stop it. State 1 or 10 alone never starts it.
const TickCase kTickCases[] = {
    {{3}, true},     {{3, 6}, false}, {{3, 6, 3}, true}, {{3, 10}, true},  {{3, 4}, true},
    {{3, 5}, true},  {{3, 0}, true},  {{3, 12}, true},   {{3, 1}, false},  {{3, 2}, false},
    {{3, 7}, false}, {{3, 8}, false}, {{3, 9}, false},   {{3, 11}, false}, {{3, 3}, true},
    {{1}, false},    {{10}, false},
};

TEST_F(OVMediaPlayerEventsTest, PlayStatesStartAndStopTheTick) {
    for (const TickCase& c : kTickCases) {
        for (int32_t state : c.states) {
            sink_->PlayStateChange(state);
        }
        EXPECT_EQ(player_->tickTimer().isActive(), c.tickRunsAfter)
            << "after " << ::testing::PrintToString(c.states);
        EXPECT_EQ(player_->tickTimer().interval(), 500u);
        // State 1 stops the tick, so the next case starts from a stopped timer.
        sink_->PlayStateChange(1);
    }
}

TEST_F(OVMediaPlayerEventsTest, EveryStateIsPostedWithItsNumber) {
    const std::vector<int32_t> states = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    for (int32_t state : states) {
        sink_->PlayStateChange(state);
    }
    // States arrive only once the loop runs, in the order sent, with none dropped or merged.
    ASSERT_TRUE(MainLoop::runUntil([&] { return notes_.states.size() == states.size(); }, 2000));
    EXPECT_EQ(notes_.states, states);
    EXPECT_TRUE(log_.has("debug", "OVMediaPlayerEvents",
                         "OVMediaPlayer::OVMediaPlayerEvents::PlayStateChange NewState(0)"));
    EXPECT_TRUE(log_.has("debug", "OVMediaPlayerEvents",
                         "OVMediaPlayer::OVMediaPlayerEvents::PlayStateChange NewState(12)"));
}

// A second state 3 must not add another timer.
TEST_F(OVMediaPlayerEventsTest, TwoPlayingEventsLeaveOneTick) {
    sink_->PlayStateChange(3);
    sink_->PlayStateChange(3);
    pump(1150);
    sink_->PlayStateChange(2);
    // One timer ticks twice in 1.15 s; two would have ticked four times.
    EXPECT_GE(notes_.ticks, 1);
    EXPECT_LE(notes_.ticks, 3);
    const int ticks = notes_.ticks;
    // State 2 stopped the tick, so another 600 ms adds none.
    pump(600);
    EXPECT_EQ(notes_.ticks, ticks);
}

TEST_F(OVMediaPlayerEventsTest, StatusChangePostsTheStatusText) {
    sink_->StatusChange();
    ASSERT_TRUE(MainLoop::runUntil([&] { return !notes_.statuses.empty(); }, 2000));
    // With no media, the status text is empty, and the log shows status() with nothing inside the
    // brackets.
    EXPECT_EQ(notes_.statuses.front(), "");
    EXPECT_TRUE(log_.has("debug", "OVMediaPlayerEvents",
                         "OVMediaPlayer::OVMediaPlayerEvents::StatusChange"));
    EXPECT_TRUE(log_.has("debug", "OVMediaPlayerEvents",
                         "OVMediaPlayer::OVMediaPlayerEvents::StatusChange status()"));
}

TEST(OVMediaPlayerEventsDetachedTest, WithoutAPlayerOnlyTheStateIsPosted) {
    LogCapture log{gLogMediaPlayerEvents.get()};
    PlaybackNotifications notes;
    // Made on its own rather than taken from a player.
    auto sink = OVMake<OVMediaPlayer::OVMediaPlayerEvents>();
    sink->PlayStateChange(3);
    sink->StatusChange();
    MainLoop::runUntil([] { return false; }, 200);
    EXPECT_EQ(notes.states, std::vector<int32_t>{3});
    EXPECT_TRUE(notes.statuses.empty());
    // No status( line means the status text is never read.
    EXPECT_EQ(log.countContaining("status("), 0u);
    EXPECT_EQ(notes.ticks, 0);
}

} // namespace
