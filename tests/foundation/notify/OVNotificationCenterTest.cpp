/*
 * Tests a notification centre that queues posted ids, each with an optional object argument, and
 * later delivers them to observers registered per id as an object plus member-function pair. A
 * post only queues its entry and calls a wake handler. dispatchPendingNotifications delivers the
 * entries queued before that pass, in posting order, to each id's observers in registration order.
 * The fixture swaps the wake handler for a counter so passes are run by hand, while the last tests
 * let platform::MainLoop dispatch. Handlers here post, add, remove and even dispatch again in the
 * middle of a pass, and workers post from other threads.
 */
#include "foundation/notify/OVNotificationCenter.h"
#include "foundation/OVInteger.h"
#include "foundation/OVString.h"
#include "platform/loop/MainLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// One delivered notification: which recorder (with ".other" for its second handler), the id and
// the argument pointer.
struct Call {
    std::string who;
    uint32_t id;
    OVObject* argument;
};

// An observer whose handler records each call and then runs an optional action.
class Recorder : public OVNotificationDelegate {
public:
    // Several recorders share calls so order across them can be checked; the vector must outlive
    // every recorder writing to it.
    Recorder(std::string name, std::vector<Call>* calls) : name_(std::move(name)), calls_(calls) {}

    void handle(uint32_t id, OVObject* argument) {
        calls_->push_back({name_, id, argument});
        // The action runs after the call is recorded, so the record exists even when the action
        // posts, removes or dispatches.
        if (action) {
            action(id, argument);
        }
    }
    void other(uint32_t id, OVObject* argument) {
        calls_->push_back({name_ + ".other", id, argument});
    }

    // A test sets this to make a handler act on the centre while a pass is under way.
    std::function<void(uint32_t, OVObject*)> action;

private:
    std::string name_;
    std::vector<Call>* calls_;
};

// Reports its own lifetime through a flag the test owns, showing when the centre lets go of an
// argument.
struct Tracked : OVObject {
    explicit Tracked(bool* flag) : alive(flag) { *alive = true; }
    ~Tracked() override { *alive = false; }
    bool* alive;
};

class OVNotificationCenterTest : public ::testing::Test {
protected:
    OVNotificationCenterTest() {
        // Dispatch is driven by hand here; one test below checks the loop wake-up.
        center.setWakeHandler([this] { ++wakes; });
    }
    // Renders calls as "name:id" so a whole sequence compares in one expectation.
    std::vector<std::string> who() const {
        std::vector<std::string> names;
        for (const Call& c : calls) {
            names.push_back(c.who + ":" + std::to_string(c.id));
        }
        return names;
    }

    OVNotificationCenter center;
    std::vector<Call> calls;
    // Atomic because posts from worker threads can call the wake handler on those threads.
    std::atomic<int> wakes{0};
};

TEST_F(OVNotificationCenterTest, ARunRegistrationCoversExactlyItsIds) {
    Recorder signIn("signIn", &calls);
    // The last argument registers a run of four ids starting at SignInSuccess. Both sign-in
    // failures fall inside that run and the token fetch falls outside it, so exactly two calls
    // arrive.
    ASSERT_TRUE(center.addObserver(SignInSuccess, &signIn, &Recorder::handle, 4));
    center.postNotification(SignInFailureRevoked);
    center.postNotification(WSTokenFetchSuccess);
    center.postNotification(SignInFailureNetwork);
    center.dispatchPendingNotifications();
    EXPECT_EQ(who(), (std::vector<std::string>{"signIn:7", "signIn:8"}));
}

TEST_F(OVNotificationCenterTest, RegisteringTwiceLeavesOneRegistration) {
    Recorder a("a", &calls);
    center.addObserver(UICommand, &a, &Recorder::handle);
    center.addObserver(UICommand, &a, &Recorder::handle);
    // The same object and handler a second time still counts once, but a different member function
    // is a separate registration.
    center.addObserver(UICommand, &a, &Recorder::other); // another handler is another registration
    EXPECT_EQ(center.observerCount(UICommand), 2u);
    center.postNotification(UICommand);
    center.dispatchPendingNotifications();
    EXPECT_EQ(who(), (std::vector<std::string>{"a:39", "a.other:39"}));
}

TEST_F(OVNotificationCenterTest, RemovingWhatIsNotRegisteredChangesNothing) {
    Recorder a("a", &calls), b("b", &calls);
    center.addObserver(PlaybackTick, &a, &Recorder::handle);
    // For an id inside the table, removing a registration that does not exist still reports
    // success; only the count shows nothing changed.
    EXPECT_TRUE(center.removeObserver(PlaybackTick, &b, &Recorder::handle));
    EXPECT_TRUE(center.removeObserver(UICommand, &a, &Recorder::handle));
    EXPECT_EQ(center.observerCount(PlaybackTick), 1u);
    EXPECT_TRUE(center.removeObserver(PlaybackTick, &a, &Recorder::handle));
    EXPECT_EQ(center.observerCount(PlaybackTick), 0u);
}

TEST_F(OVNotificationCenterTest, HandlersRunInRegistrationOrderWithTheSameArgument) {
    Recorder first("first", &calls), second("second", &calls);
    center.addObserver(MediaPlayerStateChange, &first, &Recorder::handle);
    center.addObserver(MediaPlayerStateChange, &second, &Recorder::handle);
    // Both handlers receive this same pointer.
    OVAutoPtr<OVInteger> state = OVMake<OVInteger>(3);
    center.postNotification(MediaPlayerStateChange, state.get());
    center.dispatchPendingNotifications();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].who, "first");
    EXPECT_EQ(calls[1].who, "second");
    EXPECT_EQ(calls[0].argument, state.get());
    EXPECT_EQ(calls[1].argument, state.get());
}

TEST_F(OVNotificationCenterTest, APostFromAHandlerWaitsForTheNextPass) {
    Recorder a("a", &calls), b("b", &calls);
    a.action = [this](uint32_t id, OVObject*) {
        if (id == UICommand) {
            center.postNotification(NewTrackAvailable);
        }
    };
    center.addObserver(UICommand, &a, &Recorder::handle);
    center.addObserver(NewTrackAvailable, &b, &Recorder::handle);
    center.addObserver(PlaybackTick, &b, &Recorder::handle);
    center.postNotification(UICommand);
    center.postNotification(PlaybackTick);

    // This pass runs the UICommand and PlaybackTick queued before it; the NewTrackAvailable posted
    // by a's handler stays queued.
    center.dispatchPendingNotifications();
    EXPECT_EQ(who(), (std::vector<std::string>{"a:39", "b:47"}));
    EXPECT_EQ(center.pendingCount(), 1u);

    center.dispatchPendingNotifications();
    EXPECT_EQ(who(), (std::vector<std::string>{"a:39", "b:47", "b:45"}));
}

TEST_F(OVNotificationCenterTest, TheArgumentLivesUntilTheLastHandlerReturns) {
    bool alive = false;
    bool aliveInSecond = false;
    Recorder first("first", &calls), second("second", &calls);
    second.action = [&](uint32_t, OVObject*) {
        aliveInSecond = alive;
    };
    center.addObserver(UIStationSelection, &first, &Recorder::handle);
    center.addObserver(UIStationSelection, &second, &Recorder::handle);
    {
        OVAutoPtr<Tracked> station = OVMake<Tracked>(&alive);
        center.postNotification(UIStationSelection, station.get());
    } // the poster lets go at once
    // The centre holds its own reference, so the argument outlives the poster's.
    EXPECT_TRUE(alive);
    center.dispatchPendingNotifications();
    // The argument is still alive while the second and last handler runs, and is released once
    // that handler returns.
    EXPECT_TRUE(aliveInSecond);
    EXPECT_FALSE(alive);
}

TEST_F(OVNotificationCenterTest, AnUnobservedNotificationReleasesItsArgument) {
    bool alive = false;
    // The temporary is released at once, so only the queued entry keeps the argument alive; a pass
    // with no observers still releases it.
    center.postNotification(FetchSettingsSuccess, OVMake<Tracked>(&alive).get());
    EXPECT_TRUE(alive);
    center.dispatchPendingNotifications();
    EXPECT_FALSE(alive);
    EXPECT_EQ(center.pendingCount(), 0u);
}

TEST_F(OVNotificationCenterTest, QueuedArgumentsAreReleasedWhenTheCentreGoes) {
    bool alive = false;
    {
        OVNotificationCenter local;
        // The no-op wake handler keeps this post from being handed to the main loop.
        local.setWakeHandler([] {});
        local.postNotification(DoUpgrade, OVMake<Tracked>(&alive).get());
        EXPECT_TRUE(alive);
    }
    // Destroying the centre with an undelivered entry releases that entry's argument.
    EXPECT_FALSE(alive);
}

TEST_F(OVNotificationCenterTest, IdsOutsideTheTableAreRefusedAndChangeNothing) {
    Recorder a("a", &calls);
    // A run must lie wholly within the table: 80 to 83 reaches past it, so nothing is registered.
    EXPECT_FALSE(center.addObserver(80, &a, &Recorder::handle, 4)); // 80..83
    EXPECT_EQ(center.observerCount(80), 0u);
    EXPECT_FALSE(center.addObserver(83, &a, &Recorder::handle));
    // A count of 0xFFFFFFFF from id 1 runs far past the end of the table and is refused.
    EXPECT_FALSE(center.addObserver(1, &a, &Recorder::handle, 0xFFFFFFFFu));
    EXPECT_EQ(center.observerCount(1), 0u);
    // Unlike removing a pair that was never registered, removing with an id outside the table
    // reports failure.
    EXPECT_FALSE(center.removeObserver(100, &a, &Recorder::handle));

    bool alive = false;
    {
        OVAutoPtr<Tracked> argument = OVMake<Tracked>(&alive);
        // A refused post neither queues an entry nor keeps its argument.
        EXPECT_FALSE(center.postNotification(83, argument.get()));
    }
    EXPECT_FALSE(alive) << "a refused post must not keep the argument";
    EXPECT_EQ(center.pendingCount(), 0u);
    // Zero wakes: the refused post did not call the wake handler.
    EXPECT_EQ(wakes.load(), 0);
    // UploadLogFailureNetwork is the last id in the table, so a post of it is still accepted.
    EXPECT_TRUE(center.postNotification(UploadLogFailureNetwork));
}

TEST_F(OVNotificationCenterTest, AHandlerThatRemovesALaterObserverStopsItBeingCalled) {
    Recorder first("first", &calls), second("second", &calls), third("third", &calls);
    // During the walk, first removes the later observer second, and then itself.
    first.action = [&](uint32_t, OVObject*) {
        center.removeObserver(AlbumArtSuccess, &second, &Recorder::handle);
        center.removeObserver(AlbumArtSuccess, &first, &Recorder::handle);
    };
    center.addObserver(AlbumArtSuccess, &first, &Recorder::handle);
    center.addObserver(AlbumArtSuccess, &second, &Recorder::handle);
    center.addObserver(AlbumArtSuccess, &third, &Recorder::handle);
    center.postNotification(AlbumArtSuccess);
    center.postNotification(AlbumArtSuccess);
    center.dispatchPendingNotifications();
    // second never runs, not even in the pass already under way. first handles only the first
    // post, and third handles both.
    EXPECT_EQ(who(), (std::vector<std::string>{"first:23", "third:23", "third:23"}));
    EXPECT_EQ(center.observerCount(AlbumArtSuccess), 1u);
}

TEST_F(OVNotificationCenterTest, AnObserverAddedDuringAWalkWaitsForTheNextPost) {
    Recorder first("first", &calls), late("late", &calls);
    first.action = [&](uint32_t, OVObject*) {
        // The observer is added while PlaybackTick is being walked.
        center.addObserver(PlaybackTick, &late, &Recorder::handle);
    };
    center.addObserver(PlaybackTick, &first, &Recorder::handle);
    center.postNotification(PlaybackTick);
    center.dispatchPendingNotifications();
    // The late observer is not called for the post already under way.
    EXPECT_EQ(who(), (std::vector<std::string>{"first:47"}));
    center.postNotification(PlaybackTick);
    center.dispatchPendingNotifications();
    EXPECT_EQ(who(), (std::vector<std::string>{"first:47", "first:47", "late:47"}));
}

TEST_F(OVNotificationCenterTest, ANestedDispatchDoesNotRunAnEntryTwice) {
    Recorder a("a", &calls);
    // The nested pass delivers the queued PlaybackTick, and the outer pass must then skip that
    // entry, so each call appears once.
    a.action = [&](uint32_t id, OVObject*) {
        if (id == UICommand) {
            center.dispatchPendingNotifications(); // e.g. a handler that runs the loop
        }
    };
    center.addObserver(UICommand, &a, &Recorder::handle);
    center.addObserver(PlaybackTick, &a, &Recorder::handle);
    center.postNotification(UICommand);
    center.postNotification(PlaybackTick);
    center.dispatchPendingNotifications();
    EXPECT_EQ(who(), (std::vector<std::string>{"a:39", "a:47"}));
}

// A handler runs with nothing held: a worker posting meanwhile is not held up (a handler may
// be waiting for that very worker), and its entry waits for the next pass.
TEST_F(OVNotificationCenterTest, AWorkerPostsWhileAHandlerRunsAndWaitsForTheNextPass) {
    Recorder a("a", &calls);
    std::atomic<bool> workerPosted{false};
    bool postedWhileHandlerRan = false;
    std::thread worker;
    a.action = [&](uint32_t id, OVObject*) {
        if (id != UICommand) {
            return;
        }
        // The worker posts on its own thread; the join below would never return if the centre held
        // a lock across the handler.
        worker = std::thread([&] {
            center.postNotification(ConnectionComplete);
            workerPosted = true;
        });
        // The handler waits for the worker, as a connection's destructor joins its workers.
        worker.join();
        postedWhileHandlerRan = workerPosted.load();
    };
    center.addObserver(UICommand, &a, &Recorder::handle);
    center.addObserver(ConnectionComplete, &a, &Recorder::handle);
    center.postNotification(UICommand);
    center.dispatchPendingNotifications();
    EXPECT_TRUE(postedWhileHandlerRan);
    // The worker's ConnectionComplete arrived after this pass took its entries, so it waits for
    // the next pass.
    EXPECT_EQ(center.pendingCount(), 1u);
    EXPECT_EQ(who(), (std::vector<std::string>{"a:39"}));
    center.dispatchPendingNotifications();
    EXPECT_EQ(who(), (std::vector<std::string>{"a:39", "a:1"}));
}

TEST_F(OVNotificationCenterTest, SurplusWakeUpsFindNothingToDo) {
    Recorder a("a", &calls);
    center.addObserver(UICommand, &a, &Recorder::handle);
    center.postNotification(UICommand);
    center.postNotification(UICommand);
    // Each post calls the wake handler once, even though the first pass handles both; the later
    // passes find the queue empty.
    EXPECT_EQ(wakes.load(), 2);
    center.dispatchPendingNotifications();
    center.dispatchPendingNotifications();
    center.dispatchPendingNotifications();
    EXPECT_EQ(calls.size(), 2u);
}

TEST(OVNotificationCenter, APostWakesTheMainLoopWhichDispatches) {
    std::vector<Call> calls;
    Recorder a("a", &calls);
    OVNotificationCenter* center = OVNotificationCenter::defaultCenter();
    // defaultCenter returns the same centre on every call.
    EXPECT_EQ(center, OVNotificationCenter::defaultCenter());
    center->addObserver(CheckUpdateSuccess, &a, &Recorder::handle);
    std::thread worker([center] { center->postNotification(CheckUpdateSuccess); });
    worker.join();
    // A post from a worker only queues its entry: nothing is delivered until the main loop runs.
    EXPECT_TRUE(calls.empty());
    // Runs the loop until the call arrives, giving up after 5000.
    EXPECT_TRUE(platform::MainLoop::runUntil([&] { return !calls.empty(); }, 5000));
    // The default centre outlives this test's Recorder, so the registration must go before a goes
    // out of scope.
    center->removeObserver(CheckUpdateSuccess, &a, &Recorder::handle);
}

// The loop wake-up is attached once per burst: every post of a burst, from workers and
// from handlers alike, must still be delivered, in posting order, by the loop alone.
TEST(OVNotificationCenter, ABurstOfPostsIsDeliveredInOrderByTheLoop) {
    constexpr int kPosts = 500;
    OVNotificationCenter center; // its default wake-up is the loop's
    std::vector<Call> calls;
    Recorder a("a", &calls);
    std::vector<int> seen;
    bool handlerPosted = false;
    // Each ConnectionComplete argument carries its post index, so delivery order can be checked.
    a.action = [&](uint32_t id, OVObject* argument) {
        if (id == ConnectionComplete) {
            seen.push_back(static_cast<OVInteger*>(argument)->intValue());
        } else if (id == UICommand && !handlerPosted) {
            // Posted while a pass runs: that pass has taken its wake-up, so this post
            // must attach a new one.
            handlerPosted = true;
            center.postNotification(PlaybackTick);
        }
    };
    center.addObserver(ConnectionComplete, &a, &Recorder::handle);
    center.addObserver(UICommand, &a, &Recorder::handle);
    center.addObserver(PlaybackTick, &a, &Recorder::handle);
    std::thread worker([&center] {
        for (int i = 0; i < kPosts; ++i) {
            // The temporary reference to each argument ends at once, so the queued entry alone
            // keeps it alive.
            center.postNotification(ConnectionComplete, OVMake<OVInteger>(i).get());
        }
    });
    worker.join();
    // Posted after every worker post, so its call and the PlaybackTick it triggers come last.
    center.postNotification(UICommand);
    ASSERT_TRUE(platform::MainLoop::runUntil(
        [&] { return !calls.empty() && calls.back().id == PlaybackTick; }, 5000));
    // All 500 worker posts arrived, in the order 0 to 499.
    ASSERT_EQ(seen.size(), static_cast<size_t>(kPosts));
    for (int i = 0; i < kPosts; ++i) {
        EXPECT_EQ(seen[i], i);
    }
    EXPECT_EQ(center.pendingCount(), 0u);
    // The main loop is drained before the local centre is destroyed.
    platform::MainLoop::drain();
}

TEST(OVNotificationId, NamesMatchTheTable) {
    // Each name matches the spelling of its identifier.
    EXPECT_STREQ(OVNotificationName(ConnectionComplete), "ConnectionComplete");
    EXPECT_STREQ(OVNotificationName(SignInFailureRevoked), "SignInFailureRevoked");
    EXPECT_STREQ(OVNotificationName(UploadLogFailureNetwork), "UploadLogFailureNetwork");
    // 83 lies outside the table, so it has no name.
    EXPECT_EQ(OVNotificationName(83), nullptr);
    // UploadLogFailureNetwork is the last id, one below the count.
    EXPECT_EQ(UploadLogFailureNetwork + 1, OVNotificationCount);
}

} // namespace
