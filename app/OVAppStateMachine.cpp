// The controller's core: its services, its start, the words it uses to drive screens and
// messages, the wireless-LAN switch of the store flows, and what happens when a screen
// transition it started has finished.
#include "app/OVAppStateMachine.h"

#include "app/OVAppScreens.h"
#include "foundation/OVInteger.h"
#include "foundation/OVModuleLoggers.h"
#include "foundation/OVPreferencesImpl.h"
#include "foundation/notify/OVNotificationCenter.h"
#include "foundation/notify/OVNotificationId.h"
#include "net/OVServiceDomains.h"
#include "net/OVUpdater.h"
#include "net/OVWebServices.h"
#include "platform/device/NetworkMonitor.h"
#include "platform/loop/Timer.h"
#include "playback/CommManagerWrapper.h"
#include "playback/OVMediaPlayer.h"
#include "playback/OVPhoneHandler.h"
#include "resources/OVCommand.h"
#include "resources/OVResourceId.h"
#include "ui/OVScreenStack.h"
#include "ui/screens/OVMessageViewController.h"

namespace {

using N = OVNotificationId;

// The handlers and their runs of ids, in the order they are registered: handlers of a
// shared id run in the order of their registration.
struct Registration {
    // This is the first id of the run, and the handler is registered for count ids from here. For
    // example, SignInSuccess with 4 covers the success and the three failure cases that
    // handleSignInNotification tells apart.
    uint32_t firstId;
    uint32_t count;
    // A member-function pointer that addObserver and removeObserver receive together with this.
    void (OVAppStateMachine::*handler)(uint32_t, OVObject*);
};

// start() registers and the destructor unregisters by walking this same table, so an entry added
// here is handled on both sides.
constexpr Registration kRegistrations[] = {
    {N::UploadLogSuccess, 3, &OVAppStateMachine::handleUploadLog},
    {N::DoUpgrade, 1, &OVAppStateMachine::handleDoUpgrade},
    {N::CancelUpgradeResponseSuccess, 3, &OVAppStateMachine::handleCancelUpgradeResponse},
    {N::UpgradeResponseSuccess, 3, &OVAppStateMachine::handleUpgradeResponse},
    {N::UpgradeOffersSuccess, 3, &OVAppStateMachine::handleUpgradeOffers},
    {N::BuildStationSuccess, 3, &OVAppStateMachine::handleBuildStation},
    {N::UISearchResultSelection, 1, &OVAppStateMachine::handleUISearchResultSelection},
    {N::SearchResultsSuccess, 3, &OVAppStateMachine::handleNewSearchResults},
    {N::UISearchSelection, 1, &OVAppStateMachine::handleUISearchSelection},
    {N::SetExplicitSuccess, 3, &OVAppStateMachine::handleSetExplicitNotification},
    {N::PhoneIncomingCall, 2, &OVAppStateMachine::handlePhoneStateChange},
    {N::CheckUpdateSuccess, 3, &OVAppStateMachine::handleCheckUpdateNotification},
    {N::UpdateSuccess, 3, &OVAppStateMachine::handleUpdateNotification},
    {N::SignUpSuccess, 3, &OVAppStateMachine::handleSignUpNotification},
    {N::SignInSuccess, 4, &OVAppStateMachine::handleSignInNotification},
    {N::WSTokenFetchSuccess, 3, &OVAppStateMachine::handleWSTokenFetchNotification},
    {N::StationListFetchSuccess, 3, &OVAppStateMachine::handleStationListFetchNotification},
    {N::StationChangeSuccess, 2, &OVAppStateMachine::handleStationChangeNotification},
    {N::NextTrackFetchSuccess, 3, &OVAppStateMachine::handleNextTrackFetchNotification},
    {N::NavigationAnimationComplete, 1, &OVAppStateMachine::handleNavigationAnimationComplete},
    {N::UICommand, 1, &OVAppStateMachine::handleUICommand},
    {N::UICategorySelection, 1, &OVAppStateMachine::handleUICategorySelection},
    {N::UIStationSelection, 1, &OVAppStateMachine::handleUIStationSelection},
    {N::MediaPlayerStateChange, 1, &OVAppStateMachine::handleMediaPlayerStateChange},
    {N::NewTrackAvailable, 1, &OVAppStateMachine::handleNewTrackAvailable},
    {N::PlaybackTick, 1, &OVAppStateMachine::handlePlaybackTick},
};

OVAutoPtr<OVAppStateMachine>& theInstance() {
    // A function-local static, so the slot exists on first call, while the controller itself is
    // made only when instance() asks for it.
    static OVAutoPtr<OVAppStateMachine> controller;
    return controller;
}

} // namespace

OVAppStateMachine* OVAppStateMachine::instance() {
    // Creates the controller lazily; exists() tests the same slot without creating it.
    if (!theInstance()) {
        theInstance() = OVMake<OVAppStateMachine>();
    }
    return theInstance().get();
}

bool OVAppStateMachine::exists() {
    return static_cast<bool>(theInstance());
}

void OVAppStateMachine::destroyInstance() {
    // Emptying the slot releases the controller held there, and a later instance() builds a new
    // one.
    theInstance() = nullptr;
}

// The services come into being in a fixed order: account state, web services, screen
// stack, media player, updater, phone watcher.
OVAppStateMachine::OVAppStateMachine()
    : accountState_(OVAccountState::sharedState()), webServices_(OVWebServices::instance()),
      screenStack_(OVScreenStack::defaultStack()), mediaPlayer_(OVMediaPlayer::instance()),
      updater_(std::make_unique<OVUpdater>()), phoneHandler_(OVPhoneHandler::instance()),
      retryTimer_(std::make_unique<platform::Timer>()) {
    // The two remembered screens are not owned: forget each the moment it leaves the
    // stack, so that neither ever names a destroyed screen.
    screenStack_->setRemovedHandler([this](OVViewController* screen) { screenLeftStack(screen); });
}

OVAppStateMachine::~OVAppStateMachine() {
    // Detached first and in every case, so screens that leave the stack from now on no longer call
    // screenLeftStack on this object.
    screenStack_->setRemovedHandler(nullptr);
    // Handlers exist only after start(), so a controller that was never started has nothing to
    // unregister.
    if (!started_) {
        return;
    }
    for (const Registration& r : kRegistrations) {
        OVNotificationCenter::defaultCenter()->removeObserver(r.firstId, this, r.handler, r.count);
    }
}

void OVAppStateMachine::start() {
    gLogAppStateMachine->info(u"---------------------------------------------------------------");
    gLogAppStateMachine->info(u"OVAppStateMachine::start");
    for (const Registration& r : kRegistrations) {
        // Every handler is in place before the check-for-updates command is posted at the end, so
        // handleUICommand is registered to receive it.
        OVNotificationCenter::defaultCenter()->addObserver(r.firstId, this, r.handler, r.count);
    }
    started_ = true;
    // Network changes reach handleNetworkChange from here on; the monitor is made only once the
    // handlers are registered.
    networkMonitor_ = std::make_unique<platform::NetworkMonitor>(
        [this](bool available) { handleNetworkChange(available); });
    postCommand(OVCommand::CheckForUpdates);
}

// --- screens and messages ---

void OVAppStateMachine::push(OVViewController* screen, int replaceCount, int32_t completionCode,
                             bool animated) {
    // The screen stack takes animated before completionCode, the reverse of this wrapper's order.
    screenStack_->push(screen, replaceCount, animated, completionCode);
}

void OVAppStateMachine::pop(int32_t completionCode) {
    // Always unanimated. completionCode is the code later handed to runCompletion, for example 10
    // for the refresh after a return.
    screenStack_->pop(false, completionCode);
}

OVAutoPtr<OVViewController> OVAppStateMachine::screenAtDepth(size_t depth) const {
    // Depth 0 is the top screen. Callers test the result, as refreshAfterPop does for depth 0.
    OVAutoPtr<OVViewController> screen;
    screenStack_->screenAtDepth(depth, screen);
    return screen;
}

void OVAppStateMachine::showProgress(const char16_t* text, int replaceCount,
                                     int32_t completionCode) {
    // Title and button are both empty strings. true marks the screen busy, and command 0 gives it
    // no button action.
    OVAutoPtr<OVString> empty = OVString::copy(u"");
    OVAutoPtr<OVString> body = OVString::copy(text);
    auto screen = OVMake<OVMessageViewController>(empty.get(), body.get(), empty.get(), true, 0,
                                                  OVResourceId::BarExit);
    // The completion code lets the progress screen start the work it announces. Sign-up success
    // shows it with replaceCount 2 and code 1, so runCompletion then reads the sign-in form at
    // depth 1.
    push(screen.get(), replaceCount, completionCode);
}

void OVAppStateMachine::showMessage(const OVString* title, const OVString* text,
                                    const char16_t* button, int32_t command, int softKeys,
                                    int replaceCount, bool animated) {
    OVAutoPtr<OVString> caption = OVString::copy(button);
    // false means this is not a busy display; command is what the single button sends.
    auto screen =
        OVMake<OVMessageViewController>(title, text, caption.get(), false, command, softKeys);
    // With completion code 0, a message runs no action once it is shown.
    push(screen.get(), replaceCount, 0, animated);
}

void OVAppStateMachine::showMessage(const char16_t* title, const OVString* text,
                                    const char16_t* button, int32_t command, int softKeys,
                                    int replaceCount) {
    OVAutoPtr<OVString> heading = OVString::copy(title);
    // Forwards with animated left at false.
    showMessage(heading.get(), text, button, command, softKeys, replaceCount);
}

void OVAppStateMachine::showSkipLimitDialog() {
    OVAutoPtr<OVString> title = OVString::copy(u"Skip Limit Reached");
    OVAutoPtr<OVString> text = OVString::copy(
        u"You are listening to Orvella Basic Radio. With Orvella Basic Radio, you can skip 6 "
        u"songs per hour, per station. With Orvella Radio Plus, you get unlimited skips on "
        u"every station as well as:\r\n\r\n1. Unlimited song requests\r\n2. Complete "
        u"lyrics\r\n3. No advertisements");
    OVAutoPtr<OVString> noThanks = OVString::copy(u"No Thanks");
    OVAutoPtr<OVString> upgrade = OVString::copy(u"Upgrade");
    // Two buttons: the first sends Back and the second sends Upgrade.
    auto screen = OVMake<OVMessageViewController>(
        title.get(), text.get(), noThanks.get(), upgrade.get(), false, OVCommand::Back,
        OVCommand::Upgrade, OVResourceId::BarBackSettings);
    // Pushed over the current screen without replacing it, so Back returns to that screen.
    push(screen.get(), 0);
}

void OVAppStateMachine::screenLeftStack(OVViewController* screen) {
    // Both pointers are tested separately, and a screen matching neither leaves them alone.
    if (screen == nowPlayingScreen_) {
        nowPlayingScreen_ = nullptr;
    }
    if (screen == settingsScreen_) {
        settingsScreen_ = nullptr;
    }
}

void OVAppStateMachine::postCommand(int32_t command) {
    // The command travels as an OVInteger in a UICommand notification, the same path that reaches
    // handleUICommand.
    OVNotificationCenter::defaultCenter()->postNotification(OVNotificationId::UICommand,
                                                            OVMake<OVInteger>(command).get());
}

bool OVAppStateMachine::signedIn() const {
    // Signed in means a station listing is held; signOut clears the listing to end that state.
    return static_cast<bool>(accountState_->stationListing());
}

bool OVAppStateMachine::playing() const {
    // Playing needs both a current station and a current track.
    return accountState_->currentStation() && accountState_->currentTrack();
}

OVAutoPtr<OVString> OVAppStateMachine::publicHost() const {
    return webServices_->domains()->wwwHost();
}

// --- wireless LAN ---

void OVAppStateMachine::turnWLANOff(bool flag, const char16_t* from) {
    CommManagerWrapper* wlan = CommManagerWrapper::instance();
    // Does nothing unless flag asks for it and the radio is on now, so wlanSwitchedOff_ is set
    // only when this code itself turned the radio off.
    if (!flag || !wlan->getWLAN()) {
        return;
    }
    OVAutoPtr<OVString> line = OVString::copy(u"Turning wifi off from ");
    line->append(std::u16string_view(from));
    gLogAppStateMachine->info(line);
    wlanSwitchedOff_ = true;
    wlan->setWLAN(false);
}

void OVAppStateMachine::turnWLANBackOn(const char16_t* from) {
    // Only a radio this code switched off is turned back on; one that was already off stays off.
    if (!wlanSwitchedOff_) {
        return;
    }
    OVAutoPtr<OVString> line = OVString::copy(u"Turning wifi back on from ");
    line->append(std::u16string_view(from));
    gLogAppStateMachine->info(line);
    // The flag is cleared before switching on, so a second call does nothing.
    wlanSwitchedOff_ = false;
    CommManagerWrapper::instance()->setWLAN(true);
}

// --- finished transitions ---

void OVAppStateMachine::handleNavigationAnimationComplete(uint32_t, OVObject* argument) {
    gLogAppStateMachine->info(u"handleNavigationAnimationComplete");
    // An argument that is not an OVInteger runs no completion.
    auto* code = dynamic_cast<OVInteger*>(argument);
    if (code != nullptr) {
        runCompletion(code->intValue());
    }
}

void OVAppStateMachine::runCompletion(int32_t code) {
    // Keep ourselves alive: a handler may end in code that drops the controller.
    OVAutoPtr<OVAppStateMachine> self(this);
    switch (code) {
    case 1: {
        OVAutoPtr<OVString> userName;
        OVAutoPtr<OVString> password;
        // The sign-in form is read from depth 1, one below the top screen. Fields it lacks, or a
        // screen that is not a sign-in form, go out as empty strings.
        OVAutoPtr<OVViewController> form = screenAtDepth(1);
        OVAppScreens::readSignIn(form.get(), userName, password);
        // Cookies from any earlier session are dropped before the new sign-in request.
        webServices_->clearCookies();
        webServices_->signIn(userName ? userName.get() : OVString::copy(u"").get(),
                             password ? password.get() : OVString::copy(u"").get());
        break;
    }
    case 2:
        signOut();
        break;
    case 3:
        createAccount();
        break;
    case 4:
        webServices_->fetchUpdateInfo();
        break;
    case 5: {
        // An optional update announces only its latest version: hand that address over
        // when there is no mandatory one, so an accepted offer downloads a real package.
        OVAutoPtr<OVUpdateInfo> info = accountState_->updateInfo();
        OVAutoPtr<OVString> address = info->hasMandatory() ? info->mandatory() : info->latest();
        // An empty address counts as none, just like a null one.
        bool hasAddress = address && address->length() != 0;
        if (!hasAddress) {
            gLogAppStateMachine->error(u"update: no package address");
        }
        if (!hasAddress || !updater_->update(address.get())) {
            // Nothing to download (no address, or one the updater refuses): the update
            // ends as a failed update would, from the offer screen that asked for it.
            pop(0);
            OVNotificationCenter::defaultCenter()->postNotification(
                OVNotificationId::UpdateFailure);
        }
        break;
    }
    case 6:
        webServices_->setExplicit(true);
        break;
    case 7:
        webServices_->setExplicit(false);
        break;
    case 8:
        webServices_->fetchUpgradeOffers(false);
        break;
    case 9:
        webServices_->fetchUpgradeOffers(true);
        break;
    case 10:
        gLogAppStateMachine->info(u"handle UIActionPopView");
        // Code 10 follows a return to an earlier screen. The stale screen is rebuilt, the
        // skip-limit upgrade path ends, and the radio comes back on if a store flow switched it
        // off.
        refreshAfterPop();
        upgradeFromSkipLimit_ = false;
        turnWLANBackOn(u"UIActionPopView");
        break;
    case 11:
        // Set before the request, so that on success the token handler asks for the next track and
        // pops the screen that asked.
        popAfterToken_ = true;
        webServices_->fetchWSToken();
        break;
    // Unknown codes, 0 included, do nothing.
    default:
        break;
    }
}

void OVAppStateMachine::refreshAfterPop() {
    // Only the top screen is looked at. A stale screen further down keeps its flag until it is on
    // top at a later refresh.
    OVAutoPtr<OVViewController> top = screenAtDepth(0);
    if (!top) {
        return;
    }
    if (top.get() == nowPlayingScreen_) {
        // The now-playing screen is refreshed in place, and its flag is cleared first.
        if (refreshNowPlaying_) {
            refreshNowPlaying_ = false;
            OVAppScreens::refreshNowPlaying(top.get());
        }
    } else if (top.get() == settingsScreen_ && refreshSettings_) {
        refreshSettings_ = false;
        OVAutoPtr<OVViewController> fresh = OVAppScreens::settings();
        if (fresh) {
            // The stale settings screen is replaced rather than refreshed: the fresh one takes its
            // place with replaceCount 1.
            push(fresh.get(), 1);
            // Remembered only after the push, so clearing settingsScreen_ for the replaced screen
            // cannot wipe out the new value.
            settingsScreen_ = fresh.get();
        }
    }
}
