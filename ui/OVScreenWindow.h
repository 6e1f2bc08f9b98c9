#pragma once

#include "platform/window/Window.h"

#include <functional>

class OVViewController;

// The window of a screen: a dialog child of the main window that hands painting, taps,
// commands, notifications and timers to its screen.
class OVScreenWindow : public platform::Window {
public:
    static constexpr int kSlideTimer = 1;
    static constexpr int kAnimationTimer = 2;

    OVScreenWindow(platform::Window* parent, const platform::Rect& rect, OVViewController* screen);

    OVViewController* screen() const { return screen_; }
    // What each slide-timer tick does (set by the screen stack while it animates).
    void setSlideHandler(std::function<void()> handler) { slide_ = std::move(handler); }

    void paint(platform::Canvas& canvas, const platform::Rect& onCanvas) override;
    bool pointerDown(platform::Point p) override;
    bool command(int id, int code, platform::Window* from) override;
    bool notify(int id, int code, int item) override;
    void timer(int id) override;
    void describe(std::vector<platform::ControlInfo>& out) const override;

private:
    OVViewController* screen_;
    std::function<void()> slide_;
};
