#pragma once

#include "platform/window/Window.h"

#include <functional>

namespace platform {

// A push button whose looks its owner draws. Pressing shows the pressed look while the
// stylus stays on the button; releasing on it sends the click to the parent.
class Button : public Window {
public:
    using DrawItem = std::function<void(Canvas&, const Rect&, bool pressed)>;

    Button(Window* parent, const Rect& rect, int id, std::string caption);

    void setDrawItem(DrawItem draw) { draw_ = std::move(draw); }
    bool isPressed() const { return pressed_; }
    // Extra state shown to tests and text hosts ("on" for a toggle that is on).
    void setStateLabel(std::string label) {
        stateLabel_ = std::move(label);
        invalidate();
    }
    // Sends the click to the parent, as a release on the button does.
    void click();

    bool acceptsFocus() const override { return true; }
    bool wantsKey(int key) const override { return key == ' '; }
    bool key(int key, unsigned modifiers) override;
    bool pointerDown(Point p) override;
    bool pointerMove(Point p) override;
    bool pointerUp(Point p) override;
    void paint(Canvas& canvas, const Rect& onCanvas) override;
    std::string stateText() const override;

private:
    DrawItem draw_;
    bool pressed_ = false;
    bool tracking_ = false;
    std::string stateLabel_;
};

} // namespace platform
