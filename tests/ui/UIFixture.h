#pragma once

#include "foundation/OVInteger.h"
#include "foundation/notify/OVNotificationCenter.h"
#include "foundation/notify/OVNotificationDelegate.h"
#include "foundation/notify/OVNotificationId.h"
#include "platform/host/HeadlessHost.h"
#include "platform/loop/MainLoop.h"
#include "platform/window/Window.h"
#include "ui/OVScreenStack.h"
#include "ui/OVViewController.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// Records the command (39) and transition-complete (38) notifications screens post.
class NotificationRecorder : public OVNotificationDelegate {
public:
    NotificationRecorder() {
        OVNotificationCenter::defaultCenter()->addObserver(
            OVNotificationId::NavigationAnimationComplete, this, &NotificationRecorder::handle, 2);
    }
    ~NotificationRecorder() {
        OVNotificationCenter::defaultCenter()->removeObserver(
            OVNotificationId::NavigationAnimationComplete, this, &NotificationRecorder::handle, 2);
    }
    void handle(uint32_t id, OVObject* argument) {
        auto* value = dynamic_cast<OVInteger*>(argument);
        (id == OVNotificationId::UICommand ? commands : completions)
            .push_back(value != nullptr ? value->intValue() : -1);
    }
    // Dispatches what is queued and returns the commands seen so far.
    const std::vector<int>& drainCommands() {
        OVNotificationCenter::defaultCenter()->dispatchPendingNotifications();
        return commands;
    }
    const std::vector<int>& drainCompletions() {
        OVNotificationCenter::defaultCenter()->dispatchPendingNotifications();
        return completions;
    }
    std::vector<int> commands;
    std::vector<int> completions;
};

// A headless desktop with a main window that screens are children of. Fixtures that need
// another test base as well (a real service) hold it as a second base.
class ScreenHost {
public:
    explicit ScreenHost(int width = 480, int height = 800)
        : host(width, height),
          mainWindow(&host.desktop().root(), {0, 0, width, height}, "Orvella") {
        OVViewController::setMainWindow(&mainWindow);
        OVNotificationCenter::defaultCenter()->dispatchPendingNotifications();
    }
    ~ScreenHost() {
        OVScreenStack::defaultStack()->removeAll();
        OVNotificationCenter::defaultCenter()->dispatchPendingNotifications();
        OVViewController::setMainWindow(nullptr);
    }
    ScreenHost(const ScreenHost&) = delete;
    ScreenHost& operator=(const ScreenHost&) = delete;

    // Where screenshots go: the test output folder (the test main always sets it).
    static std::filesystem::path outputPath(const std::string& name) {
        const char* dir = std::getenv("ORVELLA_TEST_OUTPUT_DIR");
        std::filesystem::path base = dir != nullptr ? dir : std::filesystem::temp_directory_path();
        return base / "screenshots" / name;
    }

    platform::Point centreOf(platform::Window* w) {
        platform::Rect r = w->desktopRect();
        return {r.x + r.width / 2, r.y + r.height / 2};
    }

    platform::HeadlessHost host;
    platform::Window mainWindow;
    NotificationRecorder recorder;
};

// A headless desktop with a main window that screens are children of.
class UIFixture : public ::testing::Test, public ScreenHost {
protected:
    explicit UIFixture(int width = 480, int height = 800) : ScreenHost(width, height) {}
};
