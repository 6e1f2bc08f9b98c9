#pragma once

#include "platform/window/Desktop.h"

#include <functional>
#include <memory>
#include <string>

typedef struct _cairo cairo_t;

namespace platform {

// The desktop shown in one GTK 4 window. Pointer, keys and input-method text from the
// window go into the window tree; every invalidation schedules a redraw. GTK runs on the
// GLib default context, so the main loop needs nothing extra.
class GtkHost {
public:
    // What the desktop knows the window by: the program name GTK gives the window (its X11
    // class instance and its Wayland application id) and the themed icon, both the name of
    // the installed desktop entry (orvella-radio.desktop), so that docks and task switchers
    // put the window under the launcher's icon.
    static constexpr const char* kApplicationId = "orvella-radio";
    static constexpr const char* kIconName = "orvella-radio";

    // Null when there is no display to open.
    static std::unique_ptr<GtkHost> create(Desktop& desktop, const std::string& title);
    ~GtkHost();
    GtkHost(const GtkHost&) = delete;
    GtkHost& operator=(const GtkHost&) = delete;

    void show();
    // Brings the window to the front (a second start of the program asks for this).
    void raise();
    // Whether the window is the active one of the desktop (has the keyboard).
    bool isActive() const;
    // What closing the window does (the program sends its exit command).
    void setCloseHandler(std::function<void()> handler) { closeHandler_ = std::move(handler); }

    // Handles a key exactly as a key press from the window would: GDK key value and GDK
    // modifier mask. Used by the window's key controller, and by the program's test hook.
    bool handleKey(unsigned keyval, unsigned gdkState);
    // The same for a key given by name: "ctrl+q", "f1", "return", "a".
    bool handleKeyName(const std::string& name);
    // Text as the window's input method delivers it (typing, pasting, composing): it goes
    // through the same commit handler as text typed on a keyboard.
    void handleText(const std::string& utf8);

    // Draws the desktop into a window's drawing context: width x height logical pixels at
    // the window's device scale, the screen fitted as ScreenFit says and the rest black.
    static void paintScreen(Desktop& desktop, cairo_t* cr, int width, int height, double scale);

private:
    explicit GtkHost(Desktop& desktop);
    struct Widgets;

    Desktop& desktop_;
    std::unique_ptr<Widgets> widgets_;
    std::function<void()> closeHandler_;
};

} // namespace platform
