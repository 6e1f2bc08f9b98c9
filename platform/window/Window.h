#pragma once

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Geometry.h"
#include "platform/loop/Timer.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class Desktop;

// What one window or drawn control shows, for tests and text hosts.
struct ControlInfo {
    std::string kind; // the window class, or the drawn kind ("LABEL", "IMAGE", ...)
    int id = 0;
    std::string text;
    Rect rect; // on the desktop
    bool focused = false;
    bool enabled = true;
    bool visible = true;
    std::string state; // "pressed", "on", "selected=3", ... (empty when plain)
};

// A window of our own window tree: a rectangle inside its parent with children in z-order
// (last on top), enable and visible flags, a focus and capture role, timers and
// invalidation. Whoever creates a window owns it; a parent only points at its children,
// and a window that goes away leaves its children detached rather than dangling.
class Window {
public:
    Window(Window* parent, const Rect& rect, std::string className, int id = 0);
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // --- tree ---
    Window* parent() const { return parent_; }
    const std::vector<Window*>& children() const { return children_; }
    Desktop* desktop() const;
    const std::string& className() const { return className_; }
    int id() const { return id_; }
    void setId(int id) { id_ = id; }
    // The nearest ancestor (or this) that is a dialog, i.e. a screen.
    Window* dialog();
    void setDialog(bool dialog) { dialog_ = dialog; }
    bool isDialog() const { return dialog_; }
    Window* childById(int id) const;
    bool isDescendantOf(const Window* ancestor) const;

    // --- geometry (relative to the parent) ---
    const Rect& rect() const { return rect_; }
    Rect clientRect() const { return {0, 0, rect_.width, rect_.height}; }
    Rect desktopRect() const;
    void move(const Rect& rect);
    void moveTo(int x, int y) { move({x, y, rect_.width, rect_.height}); }

    // --- state ---
    bool isVisible() const { return visible_; }
    bool isVisibleOnScreen() const;
    void setVisible(bool visible);
    bool isEnabled() const { return enabled_; }
    bool isEnabledOnScreen() const;
    void setEnabled(bool enabled);
    const std::string& text() const { return text_; }
    virtual void setText(std::string text);
    void setUserData(void* data) { userData_ = data; }
    void* userData() const { return userData_; }

    // --- focus and input ---
    virtual bool acceptsFocus() const { return false; }
    bool hasFocus() const;
    void setFocus();
    void setCapture();
    void releaseCapture();
    // Whether the window handles this key itself before dialog navigation sees it.
    virtual bool wantsKey(int key) const;

    // --- painting ---
    void invalidate();
    void update(); // renders now when anything is invalid

    // --- timers: one per id, ended with the window ---
    void setTimer(int timerId, unsigned ms);
    void killTimer(int timerId);
    bool hasTimer(int timerId) const;

    // --- what the window tree calls ---
    virtual void paint(Canvas& canvas, const Rect& onCanvas);
    virtual bool pointerDown(Point) { return false; }
    virtual bool pointerMove(Point) { return false; }
    virtual bool pointerUp(Point) { return false; }
    virtual bool key(int, unsigned) { return false; }
    virtual bool textInput(const std::u16string&) { return false; }
    virtual void focusChanged(bool) {}
    virtual void timer(int) {}
    // A child (or the soft-key bar or the accelerator) sends a command: id, code, sender.
    virtual bool command(int, int, Window*) { return false; }
    // A child notifies: its id, a code and an item (list row, grid tile).
    virtual bool notify(int, int, int) { return false; }

    // Describes this window (and drawn things inside it) for tests and text hosts.
    virtual void describe(std::vector<ControlInfo>& out) const;
    virtual std::string stateText() const { return {}; }

private:
    friend class Desktop;

    Window* parent_;
    Desktop* desktop_ = nullptr;
    std::vector<Window*> children_;
    Rect rect_;
    std::string className_;
    int id_;
    bool visible_ = true;
    bool enabled_ = true;
    bool dialog_ = false;
    std::string text_;
    void* userData_ = nullptr;
    std::map<int, std::unique_ptr<Timer>> timers_;
};

} // namespace platform
