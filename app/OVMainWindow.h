#pragma once

#include "platform/window/Window.h"
#include "resources/OVCommand.h"

#include <functional>

namespace platform {
class Desktop;
}

// The program's one top-level window. It draws nothing itself: screens are its children.
// It is the switchboard of the process: notification wake-ups become a dispatch pass,
// commands go to the current screen, and the exit command closes it.
class OVMainWindow : public platform::Window {
public:
    static constexpr int kExitCommand = OVCommand::Exit;

    explicit OVMainWindow(platform::Desktop& desktop);
    ~OVMainWindow() override;

    // What creation does: fit the work area, create the controller (when there is one)
    // and push the intro screen.
    void create();
    // Runs once the window has closed (the program ends its loop).
    void setOnClosed(std::function<void()> closed) { closed_ = std::move(closed); }
    bool closed() const { return closed_flag_; }
    void close();

    bool command(int id, int code, platform::Window* from) override;
    void focusChanged(bool gained) override;

private:
    platform::Desktop& desktop_;
    std::function<void()> closed_;
    bool closed_flag_ = false;
};
