#include "platform/loop/MainLoop.h"
#include "platform/loop/Timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

using platform::MainLoop;
using platform::Timer;

TEST(MainLoop, PostNeverRunsInlineAndKeepsOrder) {
    std::vector<int> order;
    MainLoop::post([&order] { order.push_back(1); });
    MainLoop::post([&order] { order.push_back(2); });
    EXPECT_TRUE(order.empty());
    EXPECT_TRUE(MainLoop::runUntil([&] { return order.size() == 2; }, 5000));
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(MainLoop, PostFromAnotherThreadWakesTheLoopAndRunsOnTheMainThread) {
    const auto mainThread = std::this_thread::get_id();
    std::atomic<bool> ran{false};
    std::thread::id ranOn;
    std::thread worker([&] {
        MainLoop::post([&] {
            ranOn = std::this_thread::get_id();
            ran = true;
        });
    });
    worker.join();
    EXPECT_TRUE(MainLoop::runUntil([&] { return ran.load(); }, 5000));
    EXPECT_EQ(ranOn, mainThread);
}

TEST(MainLoop, RunEndsOnQuitAndRunsNest) {
    std::vector<int> order;
    MainLoop::post([&] {
        order.push_back(1);
        MainLoop::post([&] {
            order.push_back(2);
            MainLoop::quit(); // ends the inner run only
        });
        MainLoop::run();
        order.push_back(3);
        MainLoop::quit();
    });
    MainLoop::run();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(Timer, RepeatsUntilStopped) {
    Timer timer;
    int fired = 0;
    timer.start(5, [&] {
        if (++fired == 3) {
            timer.stop();
        }
    });
    EXPECT_TRUE(timer.isActive());
    EXPECT_TRUE(MainLoop::runUntil([&] { return !timer.isActive(); }, 5000));
    MainLoop::runUntil([] { return false; }, 30);
    EXPECT_EQ(fired, 3);
}

TEST(Timer, OneShotFiresOnce) {
    Timer timer;
    int fired = 0;
    timer.start(
        1, [&] { ++fired; }, false);
    MainLoop::runUntil([&] { return fired > 0; }, 5000);
    MainLoop::runUntil([] { return false; }, 20);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(timer.isActive());
}

TEST(Timer, CallbackMayDestroyOrRestartItsOwnTimer) {
    auto doomed = std::make_unique<Timer>();
    bool destroyed = false;
    doomed->start(1, [&] {
        doomed.reset();
        destroyed = true;
    });
    EXPECT_TRUE(MainLoop::runUntil([&] { return destroyed; }, 5000));

    Timer restarted;
    int first = 0, second = 0;
    restarted.start(1, [&] {
        ++first;
        restarted.start(
            1, [&] { ++second; }, false);
    });
    MainLoop::runUntil([&] { return second > 0; }, 5000);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

TEST(Timer, DestructionStopsIt) {
    int fired = 0;
    {
        Timer timer;
        timer.start(1, [&] { ++fired; });
    }
    MainLoop::runUntil([] { return false; }, 20);
    EXPECT_EQ(fired, 0);
}

} // namespace
