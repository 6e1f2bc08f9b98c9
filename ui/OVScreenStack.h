#pragma once

#include "foundation/OVArray.h"
#include "foundation/OVAutoPtr.h"
#include "ui/OVViewController.h"

#include <cstdint>
#include <functional>

// The process's stack of screens, bottom first. Pushes slide the new screen in from the
// right and pops slide the one below back in from the left; one transition runs at a time
// and starting another finishes the running one at once. A finished transition with a
// completion code posts notification 38 with it.
class OVScreenStack {
public:
    static constexpr int kSlideStep = 16;
    enum Direction { None = 0, Push = 1, Pop = 2 };

    static OVScreenStack* defaultStack();

    OVScreenStack();
    ~OVScreenStack();
    OVScreenStack(const OVScreenStack&) = delete;
    OVScreenStack& operator=(const OVScreenStack&) = delete;

    void push(OVViewController* screen, int replaceCount, bool animated, int32_t completionCode);
    bool pop(bool animated, int32_t completionCode);
    bool screenAtDepth(size_t depth, OVAutoPtr<OVViewController>& screen) const;
    size_t count() const { return stack_.count(); }

    bool animating() const { return animatingWindow_ != nullptr; }
    Direction direction() const { return direction_; }
    // Ends the running transition at once (also what a new transition does first).
    void finishNow();
    // Drops every screen without animation (the main window closing).
    void removeAll();

    // Runs for every screen as it leaves the stack (popped, replaced or dropped), before
    // the stack lets go of it, so that whoever remembers a screen can forget it in time.
    using RemovedHandler = std::function<void(OVViewController* screen)>;
    void setRemovedHandler(RemovedHandler handler) { removed_ = std::move(handler); }

private:
    void start(bool animated);
    void slideStep();
    void completeTransition();
    void stopTimer();
    void removed(OVViewController* screen);
    platform::Window* incomingWindow() const;
    platform::Window* outgoingWindow() const;

    OVArray<OVAutoPtr<OVViewController>> stack_;
    platform::Window* animatingWindow_ = nullptr;
    Direction direction_ = None;
    int32_t completionCode_ = 0;
    RemovedHandler removed_;
};
