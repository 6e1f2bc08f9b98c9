/*
 * Holds the root of the window tree and takes in all input. Pointer events go to the capture
 * window or to the window hit by the press. Keys pass through accelerators, the soft-key bar, the
 * focused control and dialog navigation, in that order. Rendering paints visible windows parent
 * before child, each clipped to its parent. Creating a desktop makes it current, and destroying
 * the current one makes the one before it current again. The window pointers it holds are not
 * owned, and forget clears them when a window goes.
 */
#include "platform/window/Desktop.h"

#include "platform/window/Keys.h"
#include "platform/window/MenuBar.h"

#include <algorithm>
#include <sstream>

namespace platform {
namespace {

// Points to the most recent live desktop; each constructor saves the old value in previous_.
Desktop* gCurrent = nullptr;

// Accelerators are stored and matched in lower case, so 'S' and 's' are the same key; other key
// values pass through unchanged.
int lowerKey(int key) {
    return (key >= 'A' && key <= 'Z') ? key - 'A' + 'a' : key;
}

} // namespace

Desktop::Desktop(int width, int height)
    : root_(nullptr, {0, 0, width, height}, "DESKTOP"), previous_(gCurrent) {
    root_.desktop_ = this;
    gCurrent = this;
}

Desktop::~Desktop() {
    // Windows still attached are owned elsewhere; detach them so that their later
    // destruction does not reach a desktop that is gone.
    for (Window* child : std::vector<Window*>(root_.children_)) {
        child->parent_ = nullptr;
    }
    root_.children_.clear();
    root_.desktop_ = nullptr;
    // When a newer desktop is current, the global is left alone.
    if (gCurrent == this) {
        gCurrent = previous_;
    }
}

Desktop* Desktop::current() {
    return gCurrent;
}

void Desktop::resize(int width, int height) {
    root_.move({0, 0, width, height});
}

// Walks down from the root. At each level it takes the topmost visible child under the point (the
// last one in child order) and moves the point into that child's coordinates. It returns the
// deepest window found, or the root when no child covers the point. For example, (50,60) over a
// child at (10,20) becomes (40,40).
Window* Desktop::windowAt(Point p) {
    Window* found = &root_;
    Point local = p;
    bool descended = true;
    while (descended) {
        descended = false;
        const auto& kids = found->children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
            Window* child = *it;
            if (child->isVisible() && child->rect().contains(local)) {
                local = {local.x - child->rect().x, local.y - child->rect().y};
                found = child;
                descended = true;
                break;
            }
        }
    }
    return found;
}

// Subtracts the window's desktop position, so (50,60) for a window at desktop (10,20) becomes
// (40,40).
static Point toLocal(Window* w, Point p) {
    Rect r = w->desktopRect();
    return {p.x - r.x, p.y - r.y};
}

void Desktop::pointerDown(Point p) {
    // A window holding the capture gets the press wherever it lands; otherwise the window under
    // the point gets it.
    Window* target = capture_ != nullptr ? capture_ : windowAt(p);
    // A press on the bare desktop or on a disabled window is dropped and clears the target.
    // Without a capture, the moves and release that follow then go nowhere.
    if (target == nullptr || target == &root_ || !target->isEnabledOnScreen()) {
        pointerTarget_ = nullptr;
        return;
    }
    pointerTarget_ = target;
    target->pointerDown(toLocal(target, p));
}

void Desktop::pointerMove(Point p) {
    // Moves follow the window that got the press, not whatever window is now under the stylus.
    Window* target = capture_ != nullptr ? capture_ : pointerTarget_;
    if (target != nullptr) {
        target->pointerMove(toLocal(target, p));
    }
}

void Desktop::pointerUp(Point p) {
    Window* target = capture_ != nullptr ? capture_ : pointerTarget_;
    // The target is cleared before delivery, so each press is paired with at most one release.
    pointerTarget_ = nullptr;
    if (target != nullptr) {
        target->pointerUp(toLocal(target, p));
    }
}

void Desktop::addAccelerator(int keyValue, unsigned modifiers, int commandId, Window* target) {
    accelerators_.push_back({lowerKey(keyValue), modifiers, commandId, target});
}

bool Desktop::key(int keyValue, unsigned modifiers) {
    // Accelerators first, so that they work whatever screen or control has the focus.
    for (const Accelerator& a : accelerators_) {
        // Shift is ignored in the match, so an accelerator added for Ctrl+S also fires on
        // Ctrl+Shift+S. The first match in the order added wins, and entries whose target was
        // forgotten are skipped.
        if (a.key == lowerKey(keyValue) && a.modifiers == (modifiers & ~ModShift) &&
            a.target != nullptr) {
            a.target->command(a.command, 1, nullptr);
            return true;
        }
    }
    // F1 and F2 press soft keys 0 and 1 whenever a bar is set, before the focused control sees
    // them.
    if ((keyValue == KeyF1 || keyValue == KeyF2) && menuBar_ != nullptr) {
        return menuBar_->pressKey(keyValue == KeyF1 ? 0 : 1);
    }
    // The focused control gets only the keys its wantsKey accepts; other keys go on to dialog
    // navigation.
    if (focus_ != nullptr && focus_->wantsKey(keyValue) && focus_->isEnabledOnScreen()) {
        return focus_->key(keyValue, modifiers);
    }
    if (navigate(keyValue, modifiers)) {
        return true;
    }
    // Keys that navigation did not use go to the focused window, or to the dialog when nothing has
    // the focus.
    Window* target = focus_ != nullptr ? focus_ : currentDialog_;
    return target != nullptr && target->key(keyValue, modifiers);
}

void Desktop::text(const std::u16string& typed) {
    if (focus_ != nullptr && focus_->isEnabledOnScreen()) {
        focus_->textInput(typed);
    }
}

// Walks depth-first in child order and skips hidden or disabled windows together with everything
// under them. A nested dialog may be taken itself, but its controls are not, so navigation stays
// inside one dialog.
void Desktop::collectFocusable(Window* window, std::vector<Window*>& out) const {
    for (Window* child : window->children()) {
        if (!child->isVisible() || !child->isEnabled()) {
            continue;
        }
        if (child->acceptsFocus()) {
            out.push_back(child);
        }
        if (!child->isDialog()) {
            collectFocusable(child, out);
        }
    }
}

bool Desktop::navigate(int keyValue, unsigned modifiers) {
    Window* dialog = currentDialog_;
    if (dialog == nullptr || !dialog->isVisibleOnScreen() || !dialog->isEnabledOnScreen()) {
        return false;
    }
    // Return is checked before Tab and the arrow keys.
    if (keyValue == KeyReturn) {
        // The action key is the dialog's OK, whatever control has the focus.
        dialog->command(kIdOk, 0, nullptr);
        return true;
    }
    int step = 0;
    if (keyValue == KeyTab) {
        step = (modifiers & ModShift) ? -1 : 1;
    } else if (keyValue == KeyUp || keyValue == KeyLeft) {
        step = -1;
    } else if (keyValue == KeyDown || keyValue == KeyRight) {
        step = 1;
    } else {
        return false;
    }
    std::vector<Window*> order;
    collectFocusable(dialog, order);
    // A dialog with no focusable controls still takes the navigation key.
    if (order.empty()) {
        return true;
    }
    auto at = std::find(order.begin(), order.end(), focus_);
    size_t index;
    // When the focus is not in the dialog's list, a forward step goes to the first control and a
    // backward step to the last.
    if (at == order.end()) {
        index = step > 0 ? 0 : order.size() - 1;
    } else {
        auto pos = long(at - order.begin());
        auto count = long(order.size());
        // Adding count keeps the sum from going negative before the %. With 3 controls and the
        // focus on the first, a backward step gives (0 + 3 - 1) % 3 = 2, the last control.
        index = size_t((pos + count + step) % count);
    }
    setFocus(order[index]);
    return true;
}

void Desktop::setFocus(Window* window) {
    // Setting the same window again sends no notifications.
    if (window == focus_) {
        return;
    }
    Window* old = focus_;
    // focus_ is updated before the handlers run, so the old window's focusChanged already runs
    // under the new focus.
    focus_ = window;
    if (old != nullptr) {
        old->focusChanged(false);
        old->invalidate();
    }
    // The old window's handler may have moved the focus again.
    if (focus_ == window && window != nullptr) {
        window->focusChanged(true);
        window->invalidate();
    }
}

void Desktop::setInputPanelUp(bool up) {
    inputPanelUp_ = up;
    // The handler is optional; the state is kept even when no host listens.
    if (inputPanelHandler_) {
        inputPanelHandler_(up);
    }
}

void Desktop::invalidate() {
    bool wasDirty = dirty_;
    dirty_ = true;
    // The handler runs only when the desktop goes from clean to dirty. Further invalidations
    // before the next render or markShown do nothing more.
    if (!wasDirty && dirtyHandler_) {
        dirtyHandler_();
    }
}

// Paints each child and then its children, with the clip narrowed to the child's area. A child is
// never drawn outside its parent, and later siblings paint over earlier ones.
void Desktop::paintTree(Window* window, Canvas& canvas, const Rect& clip) {
    for (Window* child : window->children()) {
        if (!child->isVisible()) {
            continue;
        }
        Rect r = child->desktopRect();
        Rect childClip = r.intersect(clip);
        if (childClip.empty()) {
            continue;
        }
        canvas.pushClip(childClip);
        child->paint(canvas, r);
        canvas.popClip();
        paintTree(child, canvas, childClip);
    }
}

const Canvas& Desktop::render() {
    return render(size());
}

const Canvas& Desktop::render(Size pixels) {
    Size s = size();
    // The canvas is rebuilt only when the desktop size or the pixel size changes; otherwise it is
    // reused.
    if (canvas_.width() != s.width || canvas_.height() != s.height ||
        canvas_.pixelWidth() != pixels.width || canvas_.pixelHeight() != pixels.height) {
        canvas_.resetScaled(s.width, s.height, pixels.width, pixels.height, 0);
    }
    // The canvas is cleared to 0 every frame, so only what paintTree draws this time is shown.
    canvas_.fill({0, 0, s.width, s.height}, 0);
    paintTree(&root_, canvas_, root_.rect());
    // The picture is now current, so the next invalidate calls the dirty handler again.
    dirty_ = false;
    return canvas_;
}

static void describeTree(const Window* window, std::vector<ControlInfo>& out) {
    for (const Window* child : window->children()) {
        // Hidden windows are left out together with all their descendants.
        if (!child->isVisible()) {
            continue;
        }
        child->describe(out);
        describeTree(child, out);
    }
}

std::vector<ControlInfo> Desktop::describe() const {
    std::vector<ControlInfo> out;
    describeTree(&root_, out);
    return out;
}

std::string Desktop::describeText() const {
    std::ostringstream text;
    for (const ControlInfo& c : describe()) {
        // Each line reads as the kind, then id=, then rect=x,y,width,height. It adds " focused"
        // and " disabled" only when they apply, adds the state only when it is not empty, and puts
        // the text last in quotes.
        text << c.kind << " id=" << c.id << " rect=" << c.rect.x << "," << c.rect.y << ","
             << c.rect.width << "," << c.rect.height << (c.focused ? " focused" : "")
             << (c.enabled ? "" : " disabled");
        if (!c.state.empty()) {
            text << " state=" << c.state;
        }
        text << " text=\"" << c.text << "\"\n";
    }
    return text.str();
}

// Clears every pointer the desktop keeps to the window. Accelerators aimed at it stay in the list
// but never fire again.
void Desktop::forget(Window* window) {
    if (focus_ == window) {
        focus_ = nullptr;
    }
    if (capture_ == window) {
        capture_ = nullptr;
    }
    if (pointerTarget_ == window) {
        pointerTarget_ = nullptr;
    }
    if (currentDialog_ == window) {
        currentDialog_ = nullptr;
    }
    if (menuBar_ != nullptr && static_cast<Window*>(menuBar_) == window) {
        menuBar_ = nullptr;
    }
    for (Accelerator& a : accelerators_) {
        if (a.target == window) {
            a.target = nullptr;
        }
    }
}

} // namespace platform
