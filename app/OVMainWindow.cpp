#include "app/OVMainWindow.h"

#include "app/OVAppStateMachine.h"
#include "foundation/OVModuleLoggers.h"
#include "foundation/OVShell.h"
#include "foundation/notify/OVNotificationCenter.h"
#include "platform/loop/MainLoop.h"
#include "platform/window/Desktop.h"
#include "playback/OVMediaPlayer.h"
#include "playback/OVMediaPlayerCreated.h"
#include "ui/OVScreenStack.h"
#include "ui/OVViewController.h"
#include "ui/screens/OVIntroViewController.h"

OVMainWindow::OVMainWindow(platform::Desktop& desktop)
    : platform::Window(&desktop.root(), desktop.workArea(), "Orvella"), desktop_(desktop) {}

OVMainWindow::~OVMainWindow() {
    OVNotificationCenter::defaultCenter()->setWakeHandler(nullptr);
    if (OVViewController::mainWindow() == this) {
        OVViewController::setMainWindow(nullptr);
    }
}

void OVMainWindow::create() {
    move(desktop_.workArea());
    OVViewController::setMainWindow(this);
    // A burst of posts wakes the main loop once, which runs one dispatch pass on this
    // window's behalf.
    OVNotificationCenter::defaultCenter()->useLoopWake();
    gLogOrvellaApp->debug(OVString::format("WM_SIZE: (%d, %d)", rect().width, rect().height));
    // The application controller is created here, before the intro screen is pushed; its
    // construction creates the account state, the web-service client, the screen stack,
    // the media player, the updater and the phone watcher.
    OVAppStateMachine::instance();
    OVAutoPtr<OVViewController> intro = OVMake<OVIntroViewController>();
    OVScreenStack::defaultStack()->push(intro.get(), 0, false, 0);
}

void OVMainWindow::close() {
    if (closed_flag_) {
        return;
    }
    closed_flag_ = true;
    if (mediaPlayerCreated) {
        OVMediaPlayer::instance()->shutdown();
    }
    // Screens go with the window.
    OVScreenStack::defaultStack()->removeAll();
    setVisible(false);
    if (closed_) {
        closed_();
    }
}

bool OVMainWindow::command(int id, int code, platform::Window* from) {
    if (id == kExitCommand) {
        close();
        return true;
    }
    platform::Window* screen = desktop_.currentDialog();
    if (screen != nullptr && screen->isDescendantOf(this)) {
        return screen->command(id, code, from);
    }
    return false;
}

void OVMainWindow::focusChanged(bool gained) {
    gLogOrvellaApp->debug(u"WM_ACTIVATE");
    OVShell::defaultShell()->handleActivate(this, gained ? 1 : 0, 0, nullptr);
}
