/*
 * A Button is a Window of class "BUTTON" that tracks the stylus itself. pointerDown captures the
 * pointer and shows the pressed look, pointerMove switches that look as the stylus leaves or comes
 * back, and pointerUp releases capture and clicks only on a release inside. The space key clicks
 * straight away.
 */
#include "platform/window/Button.h"

#include "platform/window/Keys.h"

namespace platform {

Button::Button(Window* parent, const Rect& rect, int id, std::string caption)
    : Window(parent, rect, "BUTTON", id) {
    setText(std::move(caption));
}

void Button::click() {
    if (Window* p = parent()) {
        // The parent may destroy this button while handling the click.
        p->command(id(), CodeClicked, this);
    }
}

bool Button::key(int keyValue, unsigned) {
    if (keyValue == ' ') {
        click();
        return true;
    }
    return false;
}

bool Button::pointerDown(Point) {
    setFocus();
    tracking_ = true;
    pressed_ = true;
    // Capture keeps the moves and the release coming to this button even after the stylus leaves
    // it.
    setCapture();
    invalidate();
    return true;
}

bool Button::pointerMove(Point p) {
    if (tracking_) {
        bool inside = clientRect().contains(p);
        if (inside != pressed_) {
            pressed_ = inside;
            invalidate();
        }
    }
    return true;
}

bool Button::pointerUp(Point p) {
    bool wasTracking = tracking_;
    tracking_ = false;
    pressed_ = false;
    releaseCapture();
    invalidate();
    // A release outside the button, after dragging off, sends nothing. A release that was not
    // preceded by a press on the button also sends nothing.
    if (wasTracking && clientRect().contains(p)) {
        click();
    }
    return true;
}

void Button::paint(Canvas& canvas, const Rect& r) {
    if (draw_) {
        draw_(canvas, r, pressed_);
        return;
    }
    // Without a draw function from the owner, the button gets a plain grey face that is lighter
    // while pressed, with its caption bold and centred.
    canvas.fill(r, pressed_ ? 0x606060 : 0x404040);
    canvas.drawTextInRect(text(), Font::get("Tahoma", 8, 700), 0xFFFFFF, r, TextAlign::Centre,
                          false);
}

std::string Button::stateText() const {
    if (pressed_) {
        // For example, the label "on" while pressed gives "on,pressed", and no label gives
        // "pressed".
        return stateLabel_.empty() ? "pressed" : stateLabel_ + ",pressed";
    }
    return stateLabel_;
}

} // namespace platform
