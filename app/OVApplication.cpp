#include "app/OVApplication.h"

#include "app/OVAppStateMachine.h"
#include "app/OVDesktopAdapter.h"
#include "app/OVMainWindow.h"
#include "app/OVWebViewURLFetcher.h"
#include "foundation/OVModuleLoggers.h"
#include "foundation/OVShell.h"
#include "net/OVServiceDomains.h"
#include "net/OVWebServices.h"
#include "platform/dialog/MessageBox.h"
#include "platform/loop/MainLoop.h"
#include "platform/window/Desktop.h"
#include "platform/window/Keys.h"
#include "resources/OVResourceId.h"
#include "ui/OVImage.h"
#include "ui/OVScreenStack.h"
#include "ui/OVWebView.h"
#include "ui/screens/OVMessageViewController.h"

void ApplicationDidFinishLaunching() {
    gLogOrvellaApp->debug(u"ApplicationDidFinishLaunching entered");
    OVAppStateMachine::instance()->start();
}

void ApplicationWillTerminate() {
    gLogOrvellaApp->debug(u"ApplicationWillTerminate entered");
}

OVApplication::OVApplication(platform::Desktop& desktop, Host host) : desktop_(desktop) {
    OVShell::defaultShell()->initExtraControls();
    // Pictures downloaded by the web-service client become images the screens can draw;
    // bytes that do not decode still give an (empty) image.
    OVWebServices::setImageFactory([](const uint8_t* data, size_t length) -> OVAutoPtr<OVObject> {
        OVAutoPtr<OVImage> image = OVImage::fromBuffer(data, length);
        if (!image) {
            image = OVMake<OVImage>(nullptr);
        }
        return image;
    });
    OVWebServices::setPlaceholderImageLoader([]() -> OVAutoPtr<OVObject> {
        return OVImage::fromResource(OVResourceId::CoverPlaceholder);
    });
    // Progress screens say so when the service domain comes from the properties file.
    OVMessageViewController::setPropertiesFileCheck(
        [] { return OVServiceDomains::sharedDomains()->usingPropertiesFile(); });
    // Web views load their pages through the connection layer.
    OVWebView::setDefaultFetcher(OVMake<OVWebViewURLFetcher>().get());
    if (host == Host::Gtk) {
        platform::MessageBox::setForm(platform::MessageBox::Gtk);
    } else if (host == Host::Console) {
        // The console host draws the box over the screen and waits for Return.
        platform::MessageBox::setForm(platform::MessageBox::Console);
    } else {
        // Without a display the box is answered at once; the log shows what it said.
        platform::MessageBox::setForm(platform::MessageBox::Headless);
        platform::MessageBox::setReporter([](const std::string& caption, const std::string& text) {
            gLogOrvellaApp->info(
                OVString::format("MessageBox (%s): %s", caption.c_str(), text.c_str()));
        });
        // Nobody would see a browser started from here.
        OVAppStateMachine::setBrowserLauncher(
            [](const OVString*) { gLogOrvellaApp->info(u"No web browser on this host"); });
    }
    desktopAdapter_ = OVMake<OVDesktopAdapter>();
    mainWindow_ = std::make_unique<OVMainWindow>(desktop_);
    mainWindow_->setOnClosed([] { platform::MainLoop::quit(); });
}

OVApplication::~OVApplication() {
    // The desktop stops hearing about the player before the controller goes.
    desktopAdapter_->stop();
    // Screens are children of the main window: they go first, then the controller that
    // remembers some of them, then the window.
    OVScreenStack::defaultStack()->removeAll();
    OVAppStateMachine::destroyInstance();
    mainWindow_.reset();
    platform::MessageBox::setReporter(nullptr);
    OVAppStateMachine::setBrowserLauncher(nullptr);
    OVMessageViewController::setPropertiesFileCheck(nullptr);
    OVWebView::setDefaultFetcher(nullptr);
}

void OVApplication::launch() {
    mainWindow_->create();
    desktop_.addAccelerator('q', platform::ModControl, OVMainWindow::kExitCommand,
                            mainWindow_.get());
    ApplicationDidFinishLaunching();
    // After the controller: its handlers run first for a notification both observe, so
    // the desktop is told the state a command or a new track has left behind.
    desktopAdapter_->start();
}

bool OVApplication::closed() const {
    return mainWindow_->closed();
}
