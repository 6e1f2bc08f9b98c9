/*
 * Exercises the intrusive reference counting of OVAutoPtr over OVObject: a count that starts at
 * zero and rises with each handle, self-assignment, assignment that retains before releasing,
 * moves, upcasts and dynamic downcasts, and copies from several threads. Tracked objects bump a
 * counter owned by the test in their destructor, so each test can check that an object dies
 * exactly once.
 */
#include "foundation/OVAutoPtr.h"
#include "foundation/OVInteger.h"
#include "foundation/OVObject.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Counts destructions so that tests can see an object die exactly once.
struct Tracked : OVObject {
    explicit Tracked(int* counter) : destroyed(counter) {}
    // Writes through the pointer into a local of the test, which outlives the object.
    ~Tracked() override { ++*destroyed; }
    int* destroyed;
};

struct Derived : Tracked {
    using Tracked::Tracked;
};

TEST(OVAutoPtr, NewObjectStartsAtZeroAndTheCreatingHandleAdoptsIt) {
    int destroyed = 0;
    auto* raw = new Tracked(&destroyed);
    EXPECT_EQ(raw->refCount(), 0u);
    {
        OVAutoPtr<Tracked> handle(raw);
        EXPECT_EQ(raw->refCount(), 1u);
        OVAutoPtr<Tracked> copy = handle;
        EXPECT_EQ(raw->refCount(), 2u);
    }
    EXPECT_EQ(destroyed, 1);
}

TEST(OVAutoPtr, SelfAssignmentKeepsTheObject) {
    int destroyed = 0;
    OVAutoPtr<Tracked> handle = OVMake<Tracked>(&destroyed);
    OVAutoPtr<Tracked>& alias = handle;
    // Assigning through an alias, or from the handle's own raw pointer, must not drop the only
    // reference before taking it again; the count stays at 1.
    handle = alias;
    handle = handle.get();
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(handle->refCount(), 1u);
}

TEST(OVAutoPtr, AssigningTakesTheNewReferenceBeforeDroppingTheOld) {
    // The new object is reachable only through a field of the old one: releasing the old
    // first would destroy the new one before it is retained.
    struct Holder : OVObject {
        OVAutoPtr<OVInteger> inner;
    };
    OVAutoPtr<OVObject> handle = OVMake<Holder>();
    auto* holder = static_cast<Holder*>(handle.get());
    holder->inner = OVMake<OVInteger>(7);
    OVInteger* inner = holder->inner.get();
    // A second handle keeps the holder alive so that the later assignment is what drops its last
    // reference.
    OVAutoPtr<OVObject> moved = handle;
    handle = nullptr;
    moved = inner; // drops the holder, which held the only other reference to inner
    ASSERT_TRUE(moved);
    EXPECT_EQ(static_cast<OVInteger*>(moved.get())->intValue(), 7);
}

TEST(OVAutoPtr, MoveLeavesTheSourceEmptyWithoutChangingTheCount) {
    int destroyed = 0;
    OVAutoPtr<Tracked> a = OVMake<Tracked>(&destroyed);
    OVAutoPtr<Tracked> b = std::move(a);
    EXPECT_FALSE(a);
    EXPECT_EQ(b->refCount(), 1u);
    OVAutoPtr<Tracked> c;
    c = std::move(b);
    EXPECT_EQ(c->refCount(), 1u);
    c.reset();
    EXPECT_EQ(destroyed, 1);
}

TEST(OVAutoPtr, ConvertsToBaseAndCastsBack) {
    int destroyed = 0;
    OVAutoPtr<Derived> derived = OVMake<Derived>(&destroyed);
    OVAutoPtr<OVObject> base = derived;
    EXPECT_EQ(base->refCount(), 2u);
    EXPECT_EQ(base.dynamicCast<Derived>().get(), derived.get());
    // dynamicCast yields an empty handle when the object is not of the requested type.
    EXPECT_FALSE(base.dynamicCast<OVInteger>());
}

TEST(OVAutoPtr, ReleasesFromManyThreadsDestroyOnce) {
    int destroyed = 0;
    {
        OVAutoPtr<Tracked> shared = OVMake<Tracked>(&destroyed);
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            // Each thread keeps a captured copy and repeatedly adds and drops one more. The count
            // can only end at 1 after the joins if no concurrent increment or decrement is lost.
            threads.emplace_back([shared] {
                for (int i = 0; i < 10000; ++i) {
                    OVAutoPtr<Tracked> copy = shared;
                }
            });
        }
        for (auto& thread : threads) {
            thread.join();
        }
        EXPECT_EQ(shared->refCount(), 1u);
    }
    EXPECT_EQ(destroyed, 1);
}

} // namespace
