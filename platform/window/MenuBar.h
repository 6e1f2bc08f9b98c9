#pragma once

#include "platform/window/Window.h"

#include <string>

namespace platform {

// The soft-key bar along the bottom of the desktop: up to two keys, each a caption and a
// command sent to the bar's owner window. Tapping a key or pressing F1 (left) or F2
// (right) sends its command.
class MenuBar : public Window {
public:
    struct SoftKey {
        std::string caption; // empty: no key on that side
        int command = 0;
    };

    // The bar's height on a desktop of the given width.
    static int heightFor(int desktopWidth);

    MenuBar(Desktop& desktop, Window* owner, SoftKey left, SoftKey right);
    ~MenuBar() override;

    Window* owner() const { return owner_; }
    const SoftKey& softKey(int index) const { return index == 0 ? left_ : right_; }
    // Sends the key's command; false when there is no key there.
    bool pressKey(int index);

    void paint(Canvas& canvas, const Rect& onCanvas) override;
    bool pointerDown(Point p) override;
    bool pointerUp(Point p) override;
    void describe(std::vector<ControlInfo>& out) const override;

private:
    int keyAt(Point p) const;

    Desktop& desktop_;
    Window* owner_;
    SoftKey left_;
    SoftKey right_;
    int pressed_ = -1;
};

} // namespace platform
