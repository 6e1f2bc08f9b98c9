#pragma once

#include "foundation/OVAutoPtr.h"

#include <memory>

namespace platform {
class Desktop;
}
class OVDesktopAdapter;
class OVMainWindow;

// The program's wiring on a desktop, shared by the entry point and by tests that run the
// whole program in-process: the hooks the lower layers need (image decoding, web-view
// loading, the message box), the main window (whose creation makes the controller and
// shows the intro screen) and the launch that starts the controller.
class OVApplication {
public:
    enum class Host { Headless, Gtk, Console };

    OVApplication(platform::Desktop& desktop, Host host);
    ~OVApplication();
    OVApplication(const OVApplication&) = delete;
    OVApplication& operator=(const OVApplication&) = delete;

    // Creates the main window and finishes launching (the controller starts).
    void launch();
    OVMainWindow& mainWindow() { return *mainWindow_; }
    // The desktop's media controls and notifications; live from launch() on.
    OVDesktopAdapter& desktopAdapter() { return *desktopAdapter_; }
    // True once the exit command has closed the main window.
    bool closed() const;
    // What the program returns: the loop always ends with 0.
    int exitCode() const { return 0; }

private:
    platform::Desktop& desktop_;
    std::unique_ptr<OVMainWindow> mainWindow_;
    OVAutoPtr<OVDesktopAdapter> desktopAdapter_;
};

// Logged on "OrvellaApp", then the controller (created when missing) starts.
void ApplicationDidFinishLaunching();
// Logged on "OrvellaApp"; nothing else.
void ApplicationWillTerminate();
