#pragma once

#include "platform/window/Window.h"
#include "tests/support/ServiceProcess.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class OVApplication;
class OVAppStateMachine;
namespace platform {
class HeadlessHost;
}

// Runs the whole program in this process on the headless host, talking to a real
// orvella-service, and drives it the way a listener would: typing into edit fields,
// tapping buttons and soft keys found in the window tree. Waits run the main loop until
// a screen, a text or a log line shows up (with a generous limit, so a broken flow fails
// instead of hanging).
class E2EDriver {
public:
    static constexpr int kWaitMs = 20000;

    explicit E2EDriver(testsupport::ServiceProcess& service);
    ~E2EDriver();
    E2EDriver(const E2EDriver&) = delete;
    E2EDriver& operator=(const E2EDriver&) = delete;

    // Before launch(): what the credential cache holds (empty: nothing cached).
    void setCachedCredentials(const std::string& userName, const std::string& password);
    // Creates the main window and starts the controller, as the program's start does.
    void launch();

    // --- waiting on the main loop ---
    bool waitUntil(const std::function<bool()>& done, int timeoutMs = kWaitMs);
    // The stack, bottom first, is exactly these screen classes.
    bool waitForStack(const std::vector<std::string>& classes, int timeoutMs = kWaitMs);
    // Some control of the screen on top shows exactly this text.
    bool waitForText(const std::string& text, int timeoutMs = kWaitMs);
    bool waitForLog(const std::string& message, int timeoutMs = kWaitMs);
    bool waitForExit(int timeoutMs = kWaitMs);
    // Runs the loop until nothing has been pending for a short while.
    void settle();

    // --- what is shown ---
    std::vector<std::string> stack() const;
    std::string stackText() const;
    // The controls inside the desktop (covered screens slide out of it).
    std::vector<platform::ControlInfo> visibleControls() const;
    bool showsText(const std::string& text) const;
    const platform::ControlInfo* controlById(int id) const;
    std::string describe() const;
    bool screenshot(const std::string& name);

    // --- what happened ---
    // The log written since launch: messages only ("<logger>: <message>" per line).
    std::vector<std::string> logLines() const;
    bool logHas(const std::string& message) const;
    size_t logCount(const std::string& message) const;
    // The service's request log: "<METHOD> <host> <target>" per request.
    std::vector<std::string> requests() const;
    nlohmann::json requestLog() const;
    bool requested(const std::string& pathPart) const;
    // The addresses handed to the web browser (none is really opened).
    const std::vector<std::string>& browserAddresses() const { return browserAddresses_; }
    // The text of the store web view on top; empty when none is on top.
    std::string webViewText() const;
    // The store web view on top has finished loading.
    bool waitForWebPage(int timeoutMs = kWaitMs);

    // --- input ---
    bool tapText(const std::string& text);
    bool tapId(int id);
    bool typeInto(int id, const std::string& text);
    bool pressSoftKey(const std::string& caption);
    bool pressKey(int key, unsigned modifiers = 0);
    // Taps the link of the store web view on top whose text starts with text.
    bool tapLink(const std::string& text);
    // Posts a command as a screen would (for ids no control carries).
    void postCommand(int command);
    // Chooses a row (or grid cell) of a list on the top screen, as a tap on it does.
    bool selectRow(int listId, int row);
    // The captions of the soft keys shown, left first.
    std::vector<std::string> softKeys() const;

    // --- the listener's usual steps ---
    // Waits for the sign-in screen on top, types both fields and taps "Sign In".
    bool signInAs(const std::string& userName, const std::string& password);
    // Waits until signed in: the now-playing screen with the categories on top.
    bool waitForSignedIn(int timeoutMs = kWaitMs);
    // Chooses a station from the categories screen on top, as a listener does: the last
    // category (a genre), then the station's cell in its grid. True once the now-playing
    // screen is back alone and a new track of the station has arrived.
    bool chooseStation(int stationRow = 0);
    // The screen on top is a message showing these texts (title may be empty).
    bool waitForMessage(const std::string& title, const std::string& text,
                        const std::string& button, int timeoutMs = kWaitMs);

    // Screen class names as the stack reports them.
    static constexpr const char* kIntro = "OVIntroViewController";
    static constexpr const char* kMessage = "OVMessageViewController";
    static constexpr const char* kSignIn = "OVSignInViewController";
    static constexpr const char* kCreateAccount = "OVCreateAccountViewController";
    static constexpr const char* kSettings = "OVSettingsViewController";
    static constexpr const char* kUpdateAvailable = "OVUpdateAvailableViewController";
    static constexpr const char* kNowPlaying = "OVNowPlayingViewController";
    static constexpr const char* kCategories = "OVCategoriesViewController";
    static constexpr const char* kStations = "OVStationsViewController";
    static constexpr const char* kSearch = "OVSearchViewController";
    static constexpr const char* kUpgradeWebView = "OVUpgradeEmbeddedWebViewController";

    bool exited() const;
    OVAppStateMachine* controller() const;
    // The program's wiring, from launch() on.
    OVApplication& application() { return *application_; }
    platform::HeadlessHost& host() { return *host_; }
    testsupport::ServiceProcess& service() { return service_; }

private:
    void tapAt(const platform::Rect& r);
    std::string readLogSinceLaunch() const;

    testsupport::ServiceProcess& service_;
    std::unique_ptr<platform::HeadlessHost> host_;
    std::unique_ptr<OVApplication> application_;
    uint64_t logOffset_ = 0;
    std::string cachedUser_;
    std::string cachedPassword_;
    std::vector<std::string> browserAddresses_;
};
