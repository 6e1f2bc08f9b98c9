/*
 * Exercises the process-wide MainLoop and the Timer built on it. post queues work for later.
 * runUntil pumps the loop until a predicate holds or a millisecond limit passes, and returns
 * whether the predicate was met. run and quit nest, and drain runs whatever is still queued.
 * Timers fire through the same loop, so every callback here runs only while the test thread is
 * pumping through one of those calls.
 */
#include "platform/loop/MainLoop.h"
#include "platform/loop/Timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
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
    // Still empty right after both posts, which shows post queues the work instead of calling it.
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
    // Joined before pumping, so the post comes from a thread that has already ended and the loop
    // must still pick it up.
    worker.join();
    EXPECT_TRUE(MainLoop::runUntil([&] { return ran.load(); }, 5000));
    // ranOn is written inside the callback and read only after runUntil saw ran, so the value is
    // settled.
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
        // A nested run inside a posted callback blocks until the inner quit at the second post.
        // The trace is 1, then 2 from the inner run, then 3 once it returns, and the second quit
        // ends the outer run.
        MainLoop::run();
        order.push_back(3);
        MainLoop::quit();
    });
    MainLoop::run();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

// Work that keeps posting more work must not keep the loop from its other sources.
TEST(MainLoop, PostingWorkLeavesTheLoopToOtherSources) {
    bool keepGoing = true;
    int reposts = 0;
    // The callback posts itself again for as long as keepGoing holds, so the queue is never empty.
    std::function<void()> again = [&] {
        ++reposts;
        if (keepGoing) {
            MainLoop::post(again);
        }
    };
    MainLoop::post(again);
    Timer timer;
    bool fired = false;
    // A 2 ms one-shot timer that can only fire if the loop still turns to timer sources between
    // reposts.
    timer.start(
        2, [&] { fired = true; }, false);
    EXPECT_TRUE(MainLoop::runUntil([&] { return fired; }, 5000));
    keepGoing = false;
    // Runs the last queued copy of again, which now stops, so no queued work outlives the locals
    // it captures by reference.
    MainLoop::drain();
    EXPECT_GT(reposts, 1);
}

// Many threads posting at once: every piece of work runs exactly once, on the main thread,
// and each thread's work in the order it was posted.
TEST(MainLoop, PostsFromManyThreadsAllRunInEachThreadsOrder) {
    constexpr int kThreads = 4;
    constexpr int kEach = 2000;
    std::vector<std::vector<int>> seen(kThreads);
    int total = 0;
    const auto mainThread = std::this_thread::get_id();
    bool offMain = false;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                MainLoop::post([&, t, i] {
                    // A plain bool is enough because only main-thread callbacks write it, and the
                    // test thread reads it only after the loop has finished.
                    offMain = offMain || std::this_thread::get_id() != mainThread;
                    seen[static_cast<size_t>(t)].push_back(i);
                    ++total;
                });
            }
        });
    }
    // 4 threads times 2000 posts means 8000 callbacks before total matches; the limit is 20 s.
    EXPECT_TRUE(MainLoop::runUntil([&] { return total == kThreads * kEach; }, 20000));
    for (std::thread& thread : threads) {
        thread.join();
    }
    // Run anything posted after the predicate was last checked, so the lists below are final.
    MainLoop::drain();
    EXPECT_EQ(total, kThreads * kEach);
    EXPECT_FALSE(offMain);
    for (const std::vector<int>& list : seen) {
        ASSERT_EQ(list.size(), static_cast<size_t>(kEach));
        for (int i = 0; i < kEach; ++i) {
            EXPECT_EQ(list[static_cast<size_t>(i)], i);
        }
    }
}

TEST(Timer, RepeatsUntilStopped) {
    Timer timer;
    int fired = 0;
    // The two-argument start repeats; the callback stops the timer from inside itself on the third
    // firing.
    timer.start(5, [&] {
        if (++fired == 3) {
            timer.stop();
        }
    });
    EXPECT_TRUE(timer.isActive());
    EXPECT_TRUE(MainLoop::runUntil([&] { return !timer.isActive(); }, 5000));
    // Pump 30 ms more to show no firing follows the stop.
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
    // The callback destroys the Timer it is running from; the test requires the loop to cope with
    // that.
    doomed->start(1, [&] {
        doomed.reset();
        destroyed = true;
    });
    EXPECT_TRUE(MainLoop::runUntil([&] { return destroyed; }, 5000));

    Timer restarted;
    int first = 0, second = 0;
    restarted.start(1, [&] {
        ++first;
        // Restarting from within the callback replaces the repeating timer with a one-shot, so
        // first stays at 1.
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
        // The timer is destroyed at the end of this block before the loop ever pumps, so it must
        // never fire.
        timer.start(1, [&] { ++fired; });
    }
    MainLoop::runUntil([] { return false; }, 20);
    EXPECT_EQ(fired, 0);
}

} // namespace
