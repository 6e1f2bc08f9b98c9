/*
 * Wraps the optional handset shell calls behind fixed entry points, chosen once when an OVShell is
 * built. The constructor fills a private table of callables only when the shell library is
 * present, and fills the input-panel, activation and setting-change entries only for platform
 * classes 1 to 4. Each wrapper calls its entry when it is set and otherwise returns 0 or null, so
 * callers need not check the device themselves.
 */
#include "foundation/OVShell.h"

#include "foundation/OVDeviceIdentity.h"
#include "foundation/OVModuleLoggers.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/shell/Shell.h"
#include "platform/text/TextCodec.h"
#include "resources/OVResources.h"

#include <functional>

// An empty std::function marks a call this device lacks; library also gates openDocument, which
// has no entry of its own.
struct OVShell::Entries {
    bool library = false;
    std::function<int()> initExtraControls;
    std::function<int(platform::Window*, int)> sipPreference;
    std::function<int()> handleActivate;
    std::function<int()> handleSettingChange;
    std::function<std::unique_ptr<platform::MenuBar>(const MenuBarInfo&)> createMenuBar;
};

OVShell* OVShell::defaultShell() {
    // Built on the first call with present left true; the function-local static makes that first
    // construction thread-safe and keeps the shell until process exit.
    static OVShell shell;
    return &shell;
}

// The table is allocated even when the library is absent, so every wrapper can read entries_
// without a null check.
OVShell::OVShell(bool present) : entries_(std::make_unique<Entries>()) {
    entries_->library = present && platform::Shell::available();
    if (!entries_->library) {
        return;
    }
    entries_->initExtraControls = [] {
        return platform::Shell::initExtraControls() ? 1 : 0;
    };
    // The input panel and the activation and setting-change handling belong to the Pocket
    // PC edition only.
    int platformClass = OVDeviceIdentity::platformClass();
    if (platformClass >= 1 && platformClass <= 4) {
        entries_->sipPreference = [](platform::Window* window, int state) {
            // Any state other than kSipUp, kSipDown included, lowers the panel; the platform
            // result becomes 1 or 0.
            return platform::Shell::setInputPanel(window, state == kSipUp) ? 1 : 0;
        };
        entries_->handleActivate = [] {
            return 1;
        };
        entries_->handleSettingChange = [] {
            return 1;
        };
    }
    entries_->createMenuBar = [](const MenuBarInfo& info) -> std::unique_ptr<platform::MenuBar> {
        const OVResources::SoftKeyBar* bar = OVResources::softKeyBar(info.resourceId);
        if (bar == nullptr) {
            return nullptr;
        }
        auto key = [](const OVResources::SoftKey& k) {
            platform::MenuBar::SoftKey result;
            // A key whose string id is 0 stays default-constructed, with no caption and no
            // command.
            if (k.stringId != 0) {
                result.caption = platform::TextCodec::utf16ToUtf8(OVResources::string(k.stringId));
                result.command = k.commandId;
            }
            return result;
        };
        return platform::Shell::createMenuBar(info.owner, key(bar->left), key(bar->right));
    };
}

OVShell::~OVShell() = default;

int OVShell::initExtraControls() {
    return entries_->initExtraControls ? entries_->initExtraControls() : 0;
}

int OVShell::sipPreference(platform::Window* window, int state) {
    return entries_->sipPreference ? entries_->sipPreference(window, state) : 0;
}

std::unique_ptr<platform::MenuBar> OVShell::createMenuBar(const MenuBarInfo& info) {
    return entries_->createMenuBar ? entries_->createMenuBar(info) : nullptr;
}

// The window and message arguments are not passed on; only whether the entry exists and what it
// returns matter.
int OVShell::handleActivate(platform::Window*, uintptr_t, intptr_t, void*) {
    if (!entries_->handleActivate) {
        return 0;
    }
    gLogShell->info(u"Call SHHandleWMActivate");
    return entries_->handleActivate();
}

int OVShell::handleSettingChange(platform::Window*, uintptr_t, intptr_t, void*) {
    if (!entries_->handleSettingChange) {
        return 0;
    }
    gLogShell->info(u"Call SHHandleWMSettingChange");
    return entries_->handleSettingChange();
}

bool OVShell::openDocument(platform::Window*, const std::u16string& path) {
    // The outcome is not reported: the caller has nothing to do when no handler exists.
    if (entries_->library) {
        std::string target = platform::TextCodec::utf16ToUtf8(path);
        // A device path ("\Temp\x.CAB") names a file under the device root.
        if (!target.empty() && target[0] == '\\') {
            target = platform::DeviceRoot::resolve(target).string();
        }
        platform::Shell::openDocument(target);
    }
    // true is returned even without the library or when the platform call fails.
    return true;
}
