/*
 * Runs the whole program inside the test process on a headless host of fixed size and watches it
 * from outside. The constructor points the program at the test service through environment
 * variables and records where the shared log file ends. launch() then resets the process-wide
 * account state and credential cache before it builds and starts the application. Every wait runs
 * the platform main loop until a check over the screen stack, the window tree, the log or the
 * application holds. Input goes through the host as taps and key presses on controls found in the
 * window tree, or straight to the top screen and the notification center.
 */
#include "tests/e2e/E2EDriver.h"

#include "app/OVAppStateMachine.h"
#include "app/OVApplication.h"
#include "foundation/OVInteger.h"
#include "foundation/OVLogFile.h"
#include "foundation/OVLogManager.h"
#include "foundation/OVModuleLoggers.h"
#include "foundation/OVPreferencesImpl.h"
#include "foundation/notify/OVNotificationCenter.h"
#include "foundation/notify/OVNotificationId.h"
#include "model/OVAccountState.h"
#include "platform/host/HeadlessHost.h"
#include "platform/html/HtmlView.h"
#include "platform/loop/MainLoop.h"
#include "platform/window/Keys.h"
#include "ui/OVScreenStack.h"
#include "ui/OVViewController.h"
#include "ui/OVWebView.h"
#include "ui/screens/OVCategoriesViewController.h"
#include "ui/screens/OVStationsViewController.h"
#include "ui/screens/OVUpgradeEmbeddedWebViewController.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <typeinfo>

namespace {

// Desktop size in pixels, used both to build the headless host and by inside() to tell controls on
// the desktop from those moved off it.
constexpr int kWidth = 480;
constexpr int kHeight = 800;

// Returns the dynamic class name of the screen, demangled so it compares with the E2EDriver screen
// constants. If demangling fails, the raw mangled name is returned instead. The buffer comes from
// malloc, so it is released with std::free, which does nothing on null.
std::string className(const OVViewController* screen) {
    const char* mangled = typeid(*screen).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled != nullptr ? demangled : mangled;
    std::free(demangled);
    return name;
}

std::u16string utf16(const std::string& text) {
    // Test input is ASCII.
    return std::u16string(text.begin(), text.end());
}

// Only the rectangle's top-left corner is tested, so a control that starts inside and runs past
// the edge still counts. For example, x = 479 passes and x = 480 does not.
bool inside(const platform::Rect& r) {
    return r.x >= 0 && r.x < kWidth && r.y >= 0 && r.y < kHeight;
}

} // namespace

// The environment variables must be set before launch() builds the application. logOffset_ is the
// byte size of the shared log at this point, so readLogSinceLaunch() skips whatever earlier tests
// in the process wrote.
E2EDriver::E2EDriver(testsupport::ServiceProcess& service) : service_(service) {
    ::setenv("ORVELLA_CONNECT_TO", service.connectTo().c_str(), 1);
    ::setenv("ORVELLA_CA_FILE", service.caFile().c_str(), 1);
    OVEnsureModuleLoggers();
    OVLogManager::instance().setDefaultLevel(3);
    OVLogManager::instance().setAllLevels(3);
    logOffset_ = OVLogFile::shared().size();
    host_ = std::make_unique<platform::HeadlessHost>(kWidth, kHeight);
}

// Teardown order: the application goes first, then any screens still on the stack. The
// notifications and posted work they left queued are then run off, so none of it reaches a later
// test in the same process.
E2EDriver::~E2EDriver() {
    application_.reset();
    OVScreenStack::defaultStack()->removeAll();
    OVNotificationCenter::defaultCenter()->dispatchPendingNotifications();
    platform::MainLoop::drain();
}

void E2EDriver::setCachedCredentials(const std::string& userName, const std::string& password) {
    cachedUser_ = userName;
    cachedPassword_ = password;
}

void E2EDriver::launch() {
    // The account state belongs to the process and outlives a program run: a launch in a
    // process that ran the program before starts signed out, as a new process would.
    OVAutoPtr<OVAccountState> account = OVAccountState::sharedState();
    // Clearing station, tracks, listing and tier puts the shared account back to its starting
    // values before the new application reads it.
    account->setCurrentStation(nullptr);
    account->setCurrentTrack(nullptr);
    account->setOnDeckTrack(nullptr);
    account->setStationListing(nullptr);
    account->setTier(0);
    // Each test starts from its own cache: the device root is shared by a program's tests.
    OVPreferencesImpl* preferences = OVPreferencesImpl::instance();
    // The cache is always emptied. Credentials are saved only when setCachedCredentials() gave a
    // non-empty user name, so an empty name launches with nothing cached.
    preferences->clearCredentials();
    if (!cachedUser_.empty()) {
        preferences->saveCredentials(OVString::fromNarrow(cachedUser_).get(),
                                     OVString::fromNarrow(cachedPassword_).get());
    }
    application_ = std::make_unique<OVApplication>(host_->desktop(), OVApplication::Host::Headless);
    browserAddresses_.clear();
    // Browser launches are recorded instead of opened. A null address is recorded as an empty
    // string.
    OVAppStateMachine::setBrowserLauncher([this](const OVString* address) {
        browserAddresses_.push_back(address != nullptr ? address->utf8() : std::string());
    });
    application_->launch();
}

bool E2EDriver::waitUntil(const std::function<bool()>& done, int timeoutMs) {
    return platform::MainLoop::runUntil(done, timeoutMs);
}

// stack() lists the bottom screen first, so classes must name every screen from the bottom up; a
// partial match never counts.
bool E2EDriver::waitForStack(const std::vector<std::string>& classes, int timeoutMs) {
    return waitUntil([&] { return stack() == classes; }, timeoutMs);
}

bool E2EDriver::waitForText(const std::string& text, int timeoutMs) {
    return waitUntil([&] { return showsText(text); }, timeoutMs);
}

bool E2EDriver::waitForLog(const std::string& message, int timeoutMs) {
    return waitUntil([&] { return logHas(message); }, timeoutMs);
}

bool E2EDriver::waitForExit(int timeoutMs) {
    return waitUntil([&] { return exited(); }, timeoutMs);
}

// The check always returns false, so each runUntil call runs the loop for its full 40 ms, and busy
// keeps the pending count seen at the last check. Five quiet passes in a row are needed. Any busy
// pass resets the count, so a busy third pass starts the five over.
void E2EDriver::settle() {
    // A few quiet passes: posted work, notification dispatches and the replies of requests
    // already answered.
    for (int quiet = 0; quiet < 5;) {
        bool busy = false;
        platform::MainLoop::runUntil(
            [&] {
                busy = OVNotificationCenter::defaultCenter()->pendingCount() > 0;
                return false;
            },
            40);
        quiet = busy ? 0 : quiet + 1;
    }
}

// Depth 0 is the top screen, so walking depth from count() down to 1 and reading depth - 1 gives
// the bottom screen first. With two screens it reads depth 1, then depth 0. A depth that cannot be
// read is skipped.
std::vector<std::string> E2EDriver::stack() const {
    std::vector<std::string> out;
    OVScreenStack* screens = OVScreenStack::defaultStack();
    for (size_t depth = screens->count(); depth > 0; --depth) {
        OVAutoPtr<OVViewController> screen;
        if (screens->screenAtDepth(depth - 1, screen)) {
            out.push_back(className(screen.get()));
        }
    }
    return out;
}

// Joins the names bottom first with " < ", e.g. "OVNowPlayingViewController <
// OVCategoriesViewController"; tests use it in failure messages.
std::string E2EDriver::stackText() const {
    std::string out;
    for (const std::string& name : stack()) {
        out += (out.empty() ? "" : " < ") + name;
    }
    return out;
}

std::vector<platform::ControlInfo> E2EDriver::visibleControls() const {
    std::vector<platform::ControlInfo> out;
    for (const platform::ControlInfo& info : host_->desktop().describe()) {
        if (info.visible && inside(info.rect)) {
            out.push_back(info);
        }
    }
    return out;
}

bool E2EDriver::showsText(const std::string& text) const {
    for (const platform::ControlInfo& info : visibleControls()) {
        if (info.text == text) {
            return true;
        }
    }
    return false;
}

// Each call refills one thread-local vector, so the returned pointer stays valid only until the
// next controlById() call on the same thread. Controls of kind DIALOG are passed over even when
// their id matches.
const platform::ControlInfo* E2EDriver::controlById(int id) const {
    static thread_local std::vector<platform::ControlInfo> controls;
    controls = visibleControls();
    for (const platform::ControlInfo& info : controls) {
        if (info.id == id && info.kind != "DIALOG") {
            return &info;
        }
    }
    return nullptr;
}

std::string E2EDriver::describe() const {
    return host_->desktop().describeText();
}

// Writes <dir>/screenshots/e2e/<name>.png, where dir is ORVELLA_TEST_OUTPUT_DIR or else the system
// temporary directory. Missing directories are created first.
bool E2EDriver::screenshot(const std::string& name) {
    const char* dir = std::getenv("ORVELLA_TEST_OUTPUT_DIR");
    std::filesystem::path base = dir != nullptr ? dir : std::filesystem::temp_directory_path();
    std::filesystem::path path = base / "screenshots" / "e2e" / (name + ".png");
    std::filesystem::create_directories(path.parent_path());
    return host_->writePng(path);
}

std::string E2EDriver::readLogSinceLaunch() const {
    std::ifstream in(OVLogFile::shared().path(), std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    std::string text = all.str();
    // A rotation during the test starts the file afresh.
    return logOffset_ <= text.size() ? text.substr(logOffset_) : text;
}

// The first ": " ends the level and the first " (THREAD) " (10 characters) ends the logger name. A
// line lacking either one, or with the thread marker first, is skipped. For example, "t INFO:
// OVAppStateMachine (THREAD) handleUICommand (40014)" gives "OVAppStateMachine: handleUICommand
// (40014)".
std::vector<std::string> E2EDriver::logLines() const {
    // "<time> <level>: <logger> (THREAD) <message>" becomes "<logger>: <message>".
    std::vector<std::string> out;
    std::istringstream lines(readLogSinceLaunch());
    std::string line;
    while (std::getline(lines, line)) {
        size_t levelEnd = line.find(": ");
        size_t thread = line.find(" (THREAD) ");
        if (levelEnd == std::string::npos || thread == std::string::npos || thread < levelEnd) {
            continue;
        }
        out.push_back(line.substr(levelEnd + 2, thread - levelEnd - 2) + ": " +
                      line.substr(thread + 10));
    }
    return out;
}

bool E2EDriver::logHas(const std::string& message) const {
    return logCount(message) > 0;
}

// A line counts when the whole line equals message, or when its part after the first ": " does. So
// both "OVAppStateMachine: handleX" and "handleX" find that line. Matching is exact, so "Failure"
// never counts a "FailureNetwork" line.
size_t E2EDriver::logCount(const std::string& message) const {
    size_t n = 0;
    for (const std::string& line : logLines()) {
        size_t colon = line.find(": ");
        if (line == message || (colon != std::string::npos && line.substr(colon + 2) == message)) {
            ++n;
        }
    }
    return n;
}

nlohmann::json E2EDriver::requestLog() const {
    return service_.requests();
}

// Missing fields become empty strings, so an entry without a host reads "GET  /path".
std::vector<std::string> E2EDriver::requests() const {
    std::vector<std::string> out;
    for (const auto& entry : service_.requests()) {
        out.push_back(entry.value("method", "") + " " + entry.value("host", "") + " " +
                      entry.value("target", ""));
    }
    return out;
}

// Searches the whole "<METHOD> <host> <target>" string, so pathPart can also match the method or
// the host.
bool E2EDriver::requested(const std::string& pathPart) const {
    for (const std::string& request : requests()) {
        if (request.find(pathPart) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Taps the centre, using integer halves: x = 10 with width 101 gives 60.
void E2EDriver::tapAt(const platform::Rect& r) {
    host_->tap({r.x + r.width / 2, r.y + r.height / 2});
}

// Takes the first match in describe() order. Labels and disabled controls are never tapped.
bool E2EDriver::tapText(const std::string& text) {
    for (const platform::ControlInfo& info : visibleControls()) {
        if (info.text == text && info.enabled && info.kind != "LABEL") {
            tapAt(info.rect);
            return true;
        }
    }
    return false;
}

bool E2EDriver::tapId(int id) {
    const platform::ControlInfo* info = controlById(id);
    if (info == nullptr) {
        return false;
    }
    tapAt(info->rect);
    return true;
}

// tapId() focuses the field first. End puts the caret after the text, then Backspace is pressed
// while the field still shows text, re-reading the field after each press, for at most 256
// presses. The new text is then typed through the host as UTF-16.
bool E2EDriver::typeInto(int id, const std::string& text) {
    if (!tapId(id)) {
        return false;
    }
    // Clear what the field holds, then type as a keyboard would.
    host_->pressKey(platform::KeyEnd);
    for (int i = 0; i < 256; ++i) {
        const platform::ControlInfo* info = controlById(id);
        if (info == nullptr || info->text.empty()) {
            break;
        }
        host_->pressKey(platform::KeyBackspace);
    }
    host_->type(utf16(text));
    return true;
}

// Only controls of kind SOFTKEY are considered, so an ordinary button with the same caption is not
// pressed.
bool E2EDriver::pressSoftKey(const std::string& caption) {
    for (const platform::ControlInfo& info : visibleControls()) {
        if (info.kind == "SOFTKEY" && info.text == caption) {
            tapAt(info.rect);
            return true;
        }
    }
    return false;
}

bool E2EDriver::pressKey(int key, unsigned modifiers) {
    return host_->pressKey(key, modifiers);
}

namespace {

// Returns null when the stack is empty, when the top screen is not the store screen, or when that
// screen has no view with kWebViewId.
OVWebView* storeWebViewOnTop() {
    OVAutoPtr<OVViewController> top;
    if (!OVScreenStack::defaultStack()->screenAtDepth(0, top)) {
        return nullptr;
    }
    auto* store = dynamic_cast<OVUpgradeEmbeddedWebViewController*>(top.get());
    return store != nullptr ? store->webViewForId(OVUpgradeEmbeddedWebViewController::kWebViewId)
                            : nullptr;
}

} // namespace

std::string E2EDriver::webViewText() const {
    OVWebView* view = storeWebViewOnTop();
    return view != nullptr ? view->text() : std::string();
}

bool E2EDriver::waitForWebPage(int timeoutMs) {
    return waitUntil(
        [] {
            OVWebView* view = storeWebViewOnTop();
            return view != nullptr && !view->loading() && !view->text().empty();
        },
        timeoutMs);
}

bool E2EDriver::tapLink(const std::string& text) {
    OVWebView* view = storeWebViewOnTop();
    if (view == nullptr) {
        return false;
    }
    platform::HtmlView* html = view->view();
    const auto& links = html->document().links();
    for (const auto& link : links) {
        // Links match by prefix: rfind(text, 0) finds text only at position 0, and the first
        // matching link in document order wins.
        if (link.text.rfind(text, 0) != 0) {
            continue;
        }
        html->scrollTo(link.bounds().y);
        platform::Rect b = link.bounds();
        platform::Rect w = html->desktopRect();
        // The link's centre in document coordinates is moved by the view's desktop origin and by
        // the scroll offset. For example, a view at y = 100, a link at y = 900 with height 20 and
        // a scroll offset of 850 give y = 100 + 900 + 10 - 850 = 160.
        platform::Point p{w.x + b.x + b.width / 2, w.y + b.y + b.height / 2 - html->scrollOffset()};
        host_->desktop().pointerDown(p);
        host_->desktop().pointerUp(p);
        return true;
    }
    return false;
}

void E2EDriver::postCommand(int command) {
    OVNotificationCenter::defaultCenter()->postNotification(OVNotificationId::UICommand,
                                                            OVMake<OVInteger>(command).get());
}

// Calls the top screen's rowSelected() directly instead of tapping, so the row need not be on
// screen. Returns false when there is no top screen or when row is not below rowCount(listId).
bool E2EDriver::selectRow(int listId, int row) {
    OVAutoPtr<OVViewController> top;
    if (!OVScreenStack::defaultStack()->screenAtDepth(0, top) || !top ||
        row >= top->rowCount(listId)) {
        return false;
    }
    top->rowSelected(listId, row);
    return true;
}

std::vector<std::string> E2EDriver::softKeys() const {
    std::vector<platform::ControlInfo> keys;
    for (const platform::ControlInfo& info : visibleControls()) {
        if (info.kind == "SOFTKEY") {
            keys.push_back(info);
        }
    }
    // Sorted by left edge, so the captions read left to right, e.g. {"Back", "Settings"}.
    std::sort(keys.begin(), keys.end(),
              [](const auto& a, const auto& b) { return a.rect.x < b.rect.x; });
    std::vector<std::string> out;
    for (const platform::ControlInfo& info : keys) {
        out.push_back(info.text);
    }
    return out;
}

bool E2EDriver::exited() const {
    // False before launch(), when there is no application yet.
    return application_ && application_->closed();
}

OVAppStateMachine* E2EDriver::controller() const {
    return OVAppStateMachine::exists() ? OVAppStateMachine::instance() : nullptr;
}

bool E2EDriver::signInAs(const std::string& userName, const std::string& password) {
    // The last entry of stack() is the top screen. settle() lets the sign-in screen finish its
    // work before typing. The steps stop at the first one that fails, so a failed email field is
    // never followed by the password or the tap.
    if (!waitUntil([&] { return !stack().empty() && stack().back() == kSignIn; })) {
        return false;
    }
    settle();
    constexpr int kEmailField = 1003;
    constexpr int kPasswordField = 1005;
    return typeInto(kEmailField, userName) && typeInto(kPasswordField, password) &&
           tapText("Sign In");
}

bool E2EDriver::waitForSignedIn(int timeoutMs) {
    return waitForStack({kNowPlaying, kCategories}, timeoutMs);
}

bool E2EDriver::chooseStation(int stationRow) {
    OVAutoPtr<OVViewController> top;
    if (!OVScreenStack::defaultStack()->screenAtDepth(0, top)) {
        return false;
    }
    // At least two category rows are needed, and the last one is taken. The count of new-track
    // lines is taken before the station cell is chosen, so only a track that arrives afterwards
    // ends the final wait.
    const int rows = top->rowCount(OVCategoriesViewController::kListId);
    if (rows < 2 || !selectRow(OVCategoriesViewController::kListId, rows - 1) ||
        !waitForStack({kNowPlaying, kCategories, kStations})) {
        return false;
    }
    settle();
    const std::string arrived = "OVAppStateMachine: handleNewTrackAvailable";
    const size_t tracks = logCount(arrived);
    return selectRow(OVStationsViewController::kGridId, stationRow) &&
           waitForStack({kNowPlaying}) && waitUntil([&] { return logCount(arrived) > tracks; });
}

bool E2EDriver::waitForMessage(const std::string& title, const std::string& text,
                               const std::string& button, int timeoutMs) {
    // An empty title skips its check. The text and the button must each match some visible control
    // exactly.
    return waitUntil(
        [&] {
            return !stack().empty() && stack().back() == kMessage &&
                   (title.empty() || showsText(title)) && showsText(text) && showsText(button);
        },
        timeoutMs);
}
