/*
 * Tests the screen stack through a stack object of its own. It covers pushes with and without a
 * slide, pushes that replace screens beneath the top, pops, and the report of each screen that
 * leaves. Completion codes go to the fixture's recorder, and a code of zero is never posted.
 * slideDone runs the main loop until the stack stops animating, with a limit of 5000.
 */
#include "UIFixture.h"

#include "ui/OVScreenStack.h"
#include "ui/screens/OVIntroViewController.h"

namespace {

class StackTest : public UIFixture {
protected:
    OVScreenStack stack;
    OVAutoPtr<OVViewController> screen() { return OVMake<OVIntroViewController>(); }
    bool slideDone() {
        return platform::MainLoop::runUntil([&] { return !stack.animating(); }, 5000);
    }
};

} // namespace

TEST_F(StackTest, PushWithoutAnimationShowsAtOnceAndPostsOnlyNonZeroCodes) {
    auto a = screen();
    // Code 0 posts nothing, while a push without a slide posts a non-zero code at once.
    stack.push(a.get(), 0, false, 0);
    EXPECT_EQ(stack.count(), 1u);
    EXPECT_FALSE(stack.animating());
    EXPECT_EQ(a->window()->rect().x, 0);
    EXPECT_TRUE(recorder.drainCompletions().empty());
    auto b = screen();
    stack.push(b.get(), 0, false, 7);
    EXPECT_EQ(recorder.drainCompletions(), (std::vector<int>{7}));
    EXPECT_FALSE(a->window()->isEnabled());
    EXPECT_EQ(host.desktop().currentDialog(), b->window());
    // A null screen is ignored and leaves the count at 2.
    stack.push(nullptr, 0, false, 9);
    EXPECT_EQ(stack.count(), 2u);
}

TEST_F(StackTest, PushReplacingTwoRemovesThemWhenItEnds) {
    auto a = screen(), b = screen(), c = screen(), d = screen();
    stack.push(a.get(), 0, false, 0);
    stack.push(b.get(), 0, false, 0);
    stack.push(c.get(), 0, false, 0);
    // Pushing d with 2 removes c and b, the two screens at the top. That leaves d over a, with
    // depth 0 as the top, and b and c lose their windows.
    stack.push(d.get(), 2, false, 3);
    EXPECT_EQ(stack.count(), 2u);
    OVAutoPtr<OVViewController> found;
    ASSERT_TRUE(stack.screenAtDepth(0, found));
    EXPECT_EQ(found.get(), d.get());
    ASSERT_TRUE(stack.screenAtDepth(1, found));
    EXPECT_EQ(found.get(), a.get());
    EXPECT_FALSE(stack.screenAtDepth(2, found));
    EXPECT_EQ(b->window(), nullptr);
    EXPECT_EQ(c->window(), nullptr);
    EXPECT_FALSE(a->window()->isEnabled());
    EXPECT_EQ(recorder.drainCompletions(), (std::vector<int>{3}));
}

TEST_F(StackTest, AnimatedPushSlidesInSixteenPixelSteps) {
    auto a = screen(), b = screen();
    stack.push(a.get(), 0, false, 0);
    stack.push(b.get(), 0, true, 5);
    EXPECT_TRUE(stack.animating());
    // The new screen starts just off the right edge of the 480-pixel screen and moves left by
    // multiples of 16.
    EXPECT_EQ(b->window()->rect().x, 480);
    ASSERT_TRUE(platform::MainLoop::runUntil([&] { return b->window()->rect().x < 480; }, 5000));
    EXPECT_EQ((480 - b->window()->rect().x) % 16, 0);
    // The covered screen moves with it, one screen width to its left, and ends at −480.
    EXPECT_EQ(a->window()->rect().x, b->window()->rect().x - 480);
    ASSERT_TRUE(slideDone());
    EXPECT_EQ(b->window()->rect().x, 0);
    EXPECT_EQ(a->window()->rect().x, -480);
    EXPECT_EQ(recorder.drainCompletions(), (std::vector<int>{5}));
}

TEST_F(StackTest, SecondPushDuringASlideFinishesTheFirstAtOnce) {
    auto a = screen(), b = screen(), c = screen();
    stack.push(a.get(), 0, false, 0);
    stack.push(b.get(), 0, true, 11);
    // The second push ends b's slide at once: b is put at x 0 and its code 11 is posted before c
    // starts sliding.
    stack.push(c.get(), 0, true, 12);
    // The first slide ended at once: b in place and then covered, its code posted.
    EXPECT_EQ(recorder.drainCompletions(), (std::vector<int>{11}));
    EXPECT_EQ(b->window()->rect().x, 0);
    EXPECT_FALSE(a->window()->isEnabled());
    ASSERT_TRUE(slideDone());
    // Covered once the second slide has ended.
    EXPECT_FALSE(b->window()->isEnabled());
    EXPECT_EQ(b->window()->rect().x, -480);
    EXPECT_EQ(recorder.drainCompletions(), (std::vector<int>{11, 12}));
    EXPECT_EQ(stack.count(), 3u);
}

TEST_F(StackTest, PopSlidesBackAndRefusesTheLastScreen) {
    auto a = screen(), b = screen();
    stack.push(a.get(), 0, false, 0);
    // The last screen is never popped; false is returned and nothing is posted.
    EXPECT_FALSE(stack.pop(false, 4));
    EXPECT_EQ(stack.count(), 1u);
    stack.push(b.get(), 0, false, 0);
    // An animated pop enables a at once, with a starting at −480 and sliding back to 0. b's window
    // is removed and code 4 is posted when the slide ends.
    EXPECT_TRUE(stack.pop(true, 4));
    EXPECT_TRUE(a->window()->isEnabled());
    EXPECT_EQ(a->window()->rect().x, -480);
    ASSERT_TRUE(slideDone());
    EXPECT_EQ(stack.count(), 1u);
    EXPECT_EQ(a->window()->rect().x, 0);
    EXPECT_EQ(b->window(), nullptr);
    EXPECT_EQ(host.desktop().currentDialog(), a->window());
    EXPECT_EQ(recorder.drainCompletions(), (std::vector<int>{4}));
}

TEST_F(StackTest, EveryScreenLeavingTheStackIsReportedOnceWhileStillAlive) {
    std::vector<OVViewController*> left;
    // Called once for each leaving screen, in the order they leave, before the stack lets go of
    // it.
    stack.setRemovedHandler([&](OVViewController* s) {
        // Reported before the stack lets go: the screen still has its window.
        EXPECT_NE(s->window(), nullptr);
        left.push_back(s);
    });
    auto a = screen(), b = screen(), c = screen(), d = screen();
    stack.push(a.get(), 0, false, 0);
    stack.push(b.get(), 0, false, 0);
    stack.push(c.get(), 0, false, 0);
    stack.pop(false, 0);
    EXPECT_EQ(left, (std::vector<OVViewController*>{c.get()}));
    // Replacing one screen removes b, the top after c's pop.
    stack.push(d.get(), 1, false, 0);
    EXPECT_EQ(left, (std::vector<OVViewController*>{c.get(), b.get()}));
    // removeAll goes from the top down: d, then a.
    stack.removeAll();
    EXPECT_EQ(left, (std::vector<OVViewController*>{c.get(), b.get(), d.get(), a.get()}));
    stack.setRemovedHandler(nullptr);
}
