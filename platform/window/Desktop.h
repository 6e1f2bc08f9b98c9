#pragma once

#include "platform/graphics/Canvas.h"
#include "platform/window/Window.h"

#include <functional>
#include <string>
#include <vector>

namespace platform {

class MenuBar;

// The whole screen: the root of the window tree, where input arrives and from which the
// picture is composited. A host (GTK or headless) owns one and feeds it.
class Desktop {
public:
    Desktop(int width, int height);
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    // The desktop most recently created and not yet destroyed (there is one per process
    // outside tests).
    static Desktop* current();

    Window& root() { return root_; }
    Size size() const { return {root_.rect().width, root_.rect().height}; }
    // The area applications may use. There is no task bar here, so it is the whole
    // desktop; screens take the soft-key bar's height off themselves.
    Rect workArea() const { return root_.rect(); }
    void resize(int width, int height);

    // --- input, in desktop coordinates ---
    void pointerDown(Point p);
    void pointerMove(Point p);
    void pointerUp(Point p);
    // Returns whether anything handled the key.
    bool key(int key, unsigned modifiers);
    void text(const std::u16string& text);

    // --- focus, capture and the dialog that gets navigation keys ---
    Window* focus() const { return focus_; }
    void setFocus(Window* window);
    Window* capture() const { return capture_; }
    void setCapture(Window* window) { capture_ = window; }
    void setCurrentDialog(Window* dialog) { currentDialog_ = dialog; }
    Window* currentDialog() const { return currentDialog_; }
    // Key (lower-case letter or Key value) with modifiers sends command to target.
    void addAccelerator(int key, unsigned modifiers, int command, Window* target);

    // --- soft-key bar and input panel ---
    void setMenuBar(MenuBar* bar) { menuBar_ = bar; }
    MenuBar* menuBar() const { return menuBar_; }
    void setInputPanelUp(bool up);
    bool inputPanelUp() const { return inputPanelUp_; }
    void setInputPanelHandler(std::function<void(bool)> handler) {
        inputPanelHandler_ = std::move(handler);
    }

    // --- painting ---
    void invalidate();
    bool dirty() const { return dirty_; }
    // Composites every visible window into the desktop picture and returns it.
    const Canvas& render();
    // The same drawn with pixels device pixels for the desktop's size (a window larger
    // than the desktop, or a HiDPI one): sharp at that size rather than stretched later.
    const Canvas& render(Size pixels);
    void setDirtyHandler(std::function<void()> handler) { dirtyHandler_ = std::move(handler); }
    // For a host that shows the tree without rendering it (as text): what is on screen has
    // been shown, so the next change calls the dirty handler again.
    void markShown() { dirty_ = false; }

    // What is on screen, top-level first, in tree order.
    std::vector<ControlInfo> describe() const;
    // The same as text, one control a line.
    std::string describeText() const;
    // The window under a desktop point that gets pointer input.
    Window* windowAt(Point p);

    // Called by a window that goes away.
    void forget(Window* window);

private:
    void paintTree(Window* window, Canvas& canvas, const Rect& clip);
    void collectFocusable(Window* window, std::vector<Window*>& out) const;
    bool navigate(int key, unsigned modifiers);

    struct Accelerator {
        int key;
        unsigned modifiers;
        int command;
        Window* target;
    };

    Window root_;
    Canvas canvas_;
    Window* focus_ = nullptr;
    Window* capture_ = nullptr;
    Window* pointerTarget_ = nullptr;
    Window* currentDialog_ = nullptr;
    MenuBar* menuBar_ = nullptr;
    bool inputPanelUp_ = false;
    bool dirty_ = true;
    std::vector<Accelerator> accelerators_;
    std::function<void()> dirtyHandler_;
    std::function<void(bool)> inputPanelHandler_;
    Desktop* previous_;
};

} // namespace platform
