/*
 * Keeps screens in an array with the top last and moves between them with a timer-driven
 * horizontal slide. push and pop record the direction, the incoming window and a completion code.
 * start then either finishes at once or installs slideStep as the window's slide-timer handler,
 * which moves the windows each tick until the incoming one reaches x 0. completeTransition does
 * the bookkeeping, and every screen leaving the stack goes through the removed handler before its
 * window is destroyed.
 */
#include "ui/OVScreenStack.h"

#include "foundation/OVInteger.h"
#include "foundation/notify/OVNotificationCenter.h"
#include "foundation/notify/OVNotificationId.h"
#include "ui/OVScreenWindow.h"

#include <algorithm>

OVScreenStack* OVScreenStack::defaultStack() {
    static OVScreenStack stack;
    return &stack;
}

OVScreenStack::OVScreenStack() = default;

OVScreenStack::~OVScreenStack() {
    removeAll();
}

void OVScreenStack::removeAll() {
    stopTimer();
    animatingWindow_ = nullptr;
    direction_ = None;
    while (!stack_.empty()) {
        // Holding a reference before removeAtIndex keeps the screen alive through the handler and
        // destroyWindow.
        OVAutoPtr<OVViewController> top = stack_[stack_.count() - 1];
        stack_.removeAtIndex(stack_.count() - 1);
        removed(top.get());
        top->destroyWindow();
    }
}

void OVScreenStack::removed(OVViewController* screen) {
    if (removed_) {
        removed_(screen);
    }
}

// Depth 0 is the top; with three screens depth 2 is the bottom one and depth 3 returns false.
bool OVScreenStack::screenAtDepth(size_t depth, OVAutoPtr<OVViewController>& screen) const {
    if (depth >= stack_.count()) {
        return false;
    }
    screen = stack_[stack_.count() - 1 - depth];
    return true;
}

void OVScreenStack::stopTimer() {
    if (animatingWindow_ != nullptr) {
        animatingWindow_->killTimer(OVScreenWindow::kSlideTimer);
        if (auto* w = dynamic_cast<OVScreenWindow*>(animatingWindow_)) {
            w->setSlideHandler(nullptr);
        }
    }
}

void OVScreenStack::push(OVViewController* screen, int replaceCount, bool animated,
                         int32_t completionCode) {
    if (screen == nullptr) {
        return;
    }
    // A running slide is snapped to its end first, so its removals and focus change happen before
    // the new screen is appended.
    if (animating()) {
        stopTimer();
        finishNow();
    }
    stack_.append(OVAutoPtr<OVViewController>(screen));
    size_t top = stack_.count() - 1;
    // Marks up to replaceCount screens directly below the new one, which are removed only when the
    // push completes. With four screens before the push and replaceCount 2, indexes 3 and 2 are
    // marked and the bottom two are kept.
    for (int i = 1; i <= replaceCount && size_t(i) <= top; ++i) {
        stack_[top - size_t(i)]->setRemoveWhenCovered(true);
    }
    screen->show(animated);
    direction_ = Push;
    animatingWindow_ = screen->window();
    completionCode_ = completionCode;
    start(animated);
}

bool OVScreenStack::pop(bool animated, int32_t completionCode) {
    if (animating()) {
        stopTimer();
        finishNow();
    }
    // A lone screen is never popped; apart from finishing a running slide, nothing changes.
    if (stack_.count() < 2) {
        return false;
    }
    OVViewController* below = stack_[stack_.count() - 2].get();
    if (below->window() != nullptr) {
        below->window()->setEnabled(true);
    }
    // Start position 2 places the screen below one client width to the left, from where the slide
    // brings it back to 0.
    below->setStartPosition(2);
    below->positionView();
    direction_ = Pop;
    animatingWindow_ = below->window();
    completionCode_ = completionCode;
    start(animated);
    return true;
}

void OVScreenStack::start(bool animated) {
    auto* window = dynamic_cast<OVScreenWindow*>(animatingWindow_);
    // Without animation, or when the window is not an OVScreenWindow that can run the slide timer,
    // the transition completes before start returns.
    if (!animated || window == nullptr) {
        finishNow();
        return;
    }
    window->setSlideHandler([this] { slideStep(); });
    window->setTimer(OVScreenWindow::kSlideTimer, 1);
}

platform::Window* OVScreenStack::incomingWindow() const {
    return animatingWindow_;
}

// During a push the leaving screen is the one under the new top; otherwise it is the top itself,
// which stays on the stack until the pop completes.
platform::Window* OVScreenStack::outgoingWindow() const {
    size_t n = stack_.count();
    if (direction_ == Push) {
        return n >= 2 ? stack_[n - 2]->window() : nullptr;
    }
    return n >= 1 ? stack_[n - 1]->window() : nullptr;
}

void OVScreenStack::slideStep() {
    platform::Window* incoming = incomingWindow();
    platform::Window* outgoing = outgoingWindow();
    if (incoming == nullptr) {
        stopTimer();
        completeTransition();
        return;
    }
    int width = incoming->rect().width;
    if (direction_ == Push) {
        // Clamped so the last step lands exactly on 0: starting at 250, the steps go 234, 218, and
        // so on down to 10, then 0.
        incoming->moveTo(std::max(0, incoming->rect().x - kSlideStep), incoming->rect().y);
        if (outgoing != nullptr) {
            outgoing->moveTo(std::max(-width, outgoing->rect().x - kSlideStep), outgoing->rect().y);
        }
    } else {
        incoming->moveTo(std::min(0, incoming->rect().x + kSlideStep), incoming->rect().y);
        if (outgoing != nullptr) {
            outgoing->moveTo(std::min(width, outgoing->rect().x + kSlideStep), outgoing->rect().y);
        }
    }
    if (incoming->rect().x == 0) {
        stopTimer();
        completeTransition();
    }
}

void OVScreenStack::finishNow() {
    if (direction_ == None) {
        return;
    }
    platform::Window* incoming = incomingWindow();
    platform::Window* outgoing = outgoingWindow();
    if (incoming != nullptr) {
        incoming->moveTo(0, incoming->rect().y);
        if (outgoing != nullptr) {
            int width = incoming->rect().width;
            outgoing->moveTo(direction_ == Push ? -width : width, outgoing->rect().y);
        }
    }
    completeTransition();
}

void OVScreenStack::completeTransition() {
    // Direction and code are copied because the fields are cleared before the removals and the
    // notification run.
    Direction direction = direction_;
    int32_t code = completionCode_;
    stopTimer();
    animatingWindow_ = nullptr;
    direction_ = None;
    if (direction == Push && !stack_.empty()) {
        stack_[stack_.count() - 1]->focusInitialControl();
        // Walk down from the screen below the new top, dropping the replaced ones.
        size_t index = stack_.count() - 1;
        while (index > 0) {
            size_t below = index - 1;
            OVAutoPtr<OVViewController> screen = stack_[below];
            // The walk stops at the first screen not marked for replacement, which stays but is
            // disabled under the new top.
            if (!screen->removeWhenCovered()) {
                if (screen->window() != nullptr) {
                    screen->window()->setEnabled(false);
                }
                break;
            }
            stack_.removeAtIndex(below);
            removed(screen.get());
            screen->destroyWindow();
            index = below;
        }
    } else if (direction == Pop && stack_.count() >= 2) {
        stack_[stack_.count() - 2]->focusInitialControl();
        OVAutoPtr<OVViewController> top = stack_[stack_.count() - 1];
        stack_.removeAtIndex(stack_.count() - 1);
        removed(top.get());
        top->destroyWindow();
    }
    // A zero code posts no notification.
    if (code != 0) {
        OVNotificationCenter::defaultCenter()->postNotification(
            OVNotificationId::NavigationAnimationComplete, OVMake<OVInteger>(code).get());
    }
}
