/*
 * Draws a two-key soft-key bar along the bottom of the desktop, as wide as the desktop and as high
 * as heightFor gives. It registers itself with the desktop on construction and unregisters on
 * destruction only if it is still the registered bar. The left half is key 0 and the right half
 * key 1. A press captures the pointer and highlights its half, and a release over the same half
 * sends that key's command to the owner through pressKey. describe lists only the keys that have
 * captions.
 */
#include "platform/window/MenuBar.h"

#include "platform/window/Desktop.h"

namespace platform {

int MenuBar::heightFor(int desktopWidth) {
    // 52 pixels per 480 of width, in integer division: 480 gives 52 and 240 gives 26.
    return desktopWidth * 52 / 480;
}

MenuBar::MenuBar(Desktop& desktop, Window* owner, SoftKey left, SoftKey right)
    : Window(&desktop.root(),
             {0, desktop.size().height - heightFor(desktop.size().width), desktop.size().width,
              heightFor(desktop.size().width)},
             "MENUBAR"),
      desktop_(desktop), owner_(owner), left_(std::move(left)), right_(std::move(right)) {
    desktop_.setMenuBar(this);
}

MenuBar::~MenuBar() {
    // If another bar has registered since, destroying this one leaves that bar registered.
    if (desktop_.menuBar() == this) {
        desktop_.setMenuBar(nullptr);
    }
}

bool MenuBar::pressKey(int index) {
    const SoftKey& k = softKey(index);
    // An empty caption means no key on that side; without an owner there is nothing to send. The
    // command goes out with code 0 and no sender.
    if (k.caption.empty() || owner_ == nullptr) {
        return false;
    }
    // The owner may destroy this bar while handling the command; nothing here is touched
    // afterwards.
    owner_->command(k.command, 0, nullptr);
    return true;
}

int MenuBar::keyAt(Point p) const {
    // The key is chosen by which half of the bar's width the point is in.
    return p.x < rect().width / 2 ? 0 : 1;
}

bool MenuBar::pointerDown(Point p) {
    pressed_ = keyAt(p);
    setCapture();
    invalidate();
    return true;
}

bool MenuBar::pointerUp(Point p) {
    int key = pressed_;
    // Press state is cleared and capture released before pressKey, because the owner may destroy
    // the bar while handling the command.
    pressed_ = -1;
    releaseCapture();
    invalidate();
    // The command is sent only for a release inside the bar over the half that was pressed.
    if (key >= 0 && clientRect().contains(p) && keyAt(p) == key) {
        pressKey(key);
    }
    return true;
}

void MenuBar::paint(Canvas& canvas, const Rect& r) {
    // A dark bar with a thin gold rule on top; each half is one key.
    canvas.fill(r, 0x202020);
    canvas.fill({r.x, r.y, r.width, 2}, 0xE7BD18);
    // Without the font, only the bar, the rule, the highlight and the divider are drawn.
    const Font* font = Font::get("Tahoma", 9, 700);
    for (int i = 0; i < 2; ++i) {
        const SoftKey& k = softKey(i);
        // Each half starts below the 2-pixel gold rule.
        Rect half{r.x + i * r.width / 2, r.y + 2, r.width / 2, r.height - 2};
        if (pressed_ == i && !k.caption.empty()) {
            canvas.fill(half, 0x404040);
        }
        if (font != nullptr && !k.caption.empty()) {
            int h = font->lineHeight();
            canvas.drawTextInRect(k.caption, font, 0xFFFFFF,
                                  {half.x, half.y + (half.height - h) / 2, half.width, h},
                                  TextAlign::Centre, false);
        }
    }
    // A 1-pixel divider at the centre, inset 10 pixels from the top and the bottom.
    canvas.fill({r.x + r.width / 2, r.y + 10, 1, r.height - 20}, 0x606060);
}

void MenuBar::describe(std::vector<ControlInfo>& out) const {
    for (int i = 0; i < 2; ++i) {
        const SoftKey& k = softKey(i);
        if (k.caption.empty()) {
            continue;
        }
        ControlInfo info;
        info.kind = "SOFTKEY";
        info.id = k.command;
        info.text = k.caption;
        Rect r = desktopRect();
        // Key rectangles are in desktop coordinates and cover the full bar height, rule included.
        info.rect = {r.x + i * r.width / 2, r.y, r.width / 2, r.height};
        info.state = i == 0 ? "left" : "right";
        out.push_back(std::move(info));
    }
}

} // namespace platform
