// The program's entry point: start-up banner, platform check, single instance, the main
// window and the message loop.
#include "app/OVApplication.h"
#include "app/OVDesktopAdapter.h"
#include "app/OVMainWindow.h"
#include "foundation/OVDeviceIdentity.h"
#include "foundation/OVLogManager.h"
#include "foundation/OVModuleLoggers.h"
#include "platform/dialog/MessageBox.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/host/ConsoleHost.h"
#include "platform/host/GtkHost.h"
#include "platform/host/HeadlessHost.h"
#include "platform/instance/SingleInstance.h"
#include "platform/loop/MainLoop.h"
#include "platform/text/TextCodec.h"
#include "platform/window/Keys.h"
#include "resources/OVResources.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

std::string envOr(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != 0 ? value : fallback;
}

// For tests and people checking a build: what the first screen shows, as text and as a
// picture. Written to a temporary name first so that a reader never sees half a file.
void writeSnapshot(platform::Desktop& desktop, const std::string& prefix) {
    std::string text = desktop.describeText();
    std::ofstream(prefix + ".txt.tmp") << text;
    desktop.render().writePng(prefix + ".png.tmp");
    std::error_code ignored;
    std::filesystem::rename(prefix + ".png.tmp", prefix + ".png", ignored);
    std::filesystem::rename(prefix + ".txt.tmp", prefix + ".txt", ignored);
}

// The console host's rows as text; written before the snapshot's own files, so that a
// reader who waits for those finds this one complete too.
void writeConsoleText(const platform::ConsoleHost& console, const std::string& prefix) {
    {
        std::ofstream out(prefix + ".console.tmp");
        for (const std::string& line : console.screenText()) {
            out << line << '\n';
        }
    }
    std::error_code ignored;
    std::filesystem::rename(prefix + ".console.tmp", prefix + ".console.txt", ignored);
}

} // namespace

int main() {
    OVEnsureModuleLoggers();
    OVLogManager::instance().setDefaultLevel(3);
    OVLogManager::instance().setAllLevels(3);
    gLogOrvellaApp->info(u"");
    gLogOrvellaApp->info(u"------------------------------------------");
    gLogOrvellaApp->info(OVString::format("Orvella Radio launching: version(%s)", ORVELLA_VERSION));

    int platformClass = OVDeviceIdentity::platformClass();
    if (platformClass != OVDeviceIdentity::PocketPCWM6 &&
        platformClass != OVDeviceIdentity::SmartphoneWM6) {
        return 0;
    }
    if (!platform::DeviceRoot::ensure()) {
        return 0;
    }
    platform::SingleInstance instance(platform::DeviceRoot::path());
    if (!instance.acquire()) {
        // The running copy comes to the front; this one ends.
        instance.sendToRunning("raise");
        return 0;
    }

    std::string title = platform::TextCodec::utf16ToUtf8(OVResources::string(1));
    const std::string hostName = envOr("ORVELLA_HOST", "gtk");
    bool headless = hostName == "headless";
    std::unique_ptr<platform::HeadlessHost> headlessHost;
    std::unique_ptr<platform::Desktop> ownDesktop;
    std::unique_ptr<platform::GtkHost> gtk;
    std::unique_ptr<platform::ConsoleHost> console;
    platform::Desktop* desktop = nullptr;
    if (headless) {
        headlessHost = std::make_unique<platform::HeadlessHost>(480, 800);
        desktop = &headlessHost->desktop();
    } else if (hostName == "console") {
        ownDesktop = std::make_unique<platform::Desktop>(480, 800);
        desktop = ownDesktop.get();
        std::string why;
        console = platform::ConsoleHost::create(*desktop, title, &why);
        if (!console) {
            gLogOrvellaApp->error(
                OVString::format("No terminal to show the client in: %s", why.c_str()));
            return 0;
        }
    } else {
        ownDesktop = std::make_unique<platform::Desktop>(480, 800);
        desktop = ownDesktop.get();
        gtk = platform::GtkHost::create(*desktop, title);
        if (!gtk) {
            gLogOrvellaApp->error(u"No display to open the main window on");
            return 0;
        }
    }
    {
        OVApplication application(*desktop, gtk       ? OVApplication::Host::Gtk
                                            : console ? OVApplication::Host::Console
                                                      : OVApplication::Host::Headless);
        OVMainWindow& mainWindow = application.mainWindow();
        bool testHooks = envOr("ORVELLA_TEST_HOOKS", "") == "1";
        instance.listen([&](const std::string& message) {
            if (message == "raise") {
                gLogOrvellaApp->info(u"Another start: coming to the front");
                if (gtk) {
                    gtk->raise();
                }
            } else if (testHooks && message == "answer box") {
                // Test-only: the open message box is answered as its OK button would be.
                if (!platform::MessageBox::answerOpenBox()) {
                    gLogOrvellaApp->error(u"No message box to answer");
                }
            } else if (testHooks && message.rfind("key ", 0) == 0) {
                // Test-only: a key given by name goes through the host's own key handling,
                // as if it had been pressed in the window.
                std::string name = message.substr(4);
                if (gtk) {
                    gtk->handleKeyName(name);
                } else if (name == "ctrl+q") {
                    desktop->key('q', platform::ModControl);
                }
            } else if (testHooks && gtk && message.rfind("text ", 0) == 0) {
                // Test-only: text typed into the window, through its input method.
                gtk->handleText(message.substr(5));
            } else if (testHooks && message.rfind("snapshot ", 0) == 0) {
                // Test-only: what the screen shows now, as text and as a picture (and as
                // the terminal shows it, on the console host).
                if (console) {
                    writeConsoleText(*console, message.substr(9));
                }
                writeSnapshot(*desktop, message.substr(9));
            }
        });
        if (console) {
            console->setCloseHandler(
                [&mainWindow] { mainWindow.command(OVMainWindow::kExitCommand, 0, nullptr); });
            console->show();
        }
        if (gtk) {
            gtk->setCloseHandler(
                [&mainWindow] { mainWindow.command(OVMainWindow::kExitCommand, 0, nullptr); });
            gtk->show();
            // Media controls bring the window forward; notifications wait while it is
            // the window the listener is using.
            platform::GtkHost* window = gtk.get();
            application.desktopAdapter().setRaiseHandler([window] { window->raise(); });
            application.desktopAdapter().setFocusQuery([window] { return window->isActive(); });
        }
        application.launch();
        std::string snapshot = envOr("ORVELLA_SNAPSHOT", "");
        if (!snapshot.empty()) {
            platform::MainLoop::post([desktop, snapshot] { writeSnapshot(*desktop, snapshot); });
        }
        if (!application.closed()) {
            platform::MainLoop::run();
        }
    }
    ApplicationWillTerminate();
    return 0;
}
