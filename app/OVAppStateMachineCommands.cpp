// The command table: every button, soft key and menu choice arrives here as a number.
#include "app/OVAppScreens.h"
#include "app/OVAppStateMachine.h"
#include "foundation/OVInteger.h"
#include "foundation/OVModuleLoggers.h"
#include "foundation/OVPreferencesImpl.h"
#include "foundation/notify/OVNotificationCenter.h"
#include "foundation/notify/OVNotificationId.h"
#include "net/OVWebServices.h"
#include "platform/loop/MainLoop.h"
#include "platform/window/Window.h"
#include "resources/OVCommand.h"
#include "resources/OVResourceId.h"
#include "ui/OVScreenStack.h"
#include "ui/OVViewController.h"

void OVAppStateMachine::handleUICommand(uint32_t, OVObject* argument) {
    auto* command = dynamic_cast<OVInteger*>(argument);
    if (command == nullptr) {
        gLogAppStateMachine->error(u"handleUICommand: no command");
        return;
    }
    runCommand(command->intValue());
}

// Values outside OVCommand::First..Last are logged above and then dropped. Values inside the range
// with no case below fall to the default and do nothing.
void OVAppStateMachine::runCommand(int32_t command) {
    gLogAppStateMachine->info(OVString::format("handleUICommand (%d)", command));
    if (command < OVCommand::First || command > OVCommand::Last) {
        return;
    }
    // A command may replace every screen or end the program; stay alive until done.
    OVAutoPtr<OVAppStateMachine> self(this);
    // Several cases finish by calling runCommand again (CloseAndRefreshToken, and Skip from rate
    // and banArtist). Each nested call takes its own reference on self, so re-entry is allowed.
    switch (command) {
    case OVCommand::Exit:
        exitProgram();
        break;
    case OVCommand::Back:
        pop(10);
        break;
    case OVCommand::CancelTwoLevels: {
        // The screen just under the top is hidden before both pops run. handleUIStationSelection
        // uses the same steps.
        OVAutoPtr<OVViewController> below = screenAtDepth(1);
        if (below) {
            below->setVisible(false);
        }
        pop(0);
        pop(10);
        break;
    }
    case OVCommand::SignIn:
        showProgress(u"Signing in...", 0, 1);
        break;
    case OVCommand::ShowCreateAccount:
        push(OVAppScreens::createAccount().get(), 0);
        break;
    case OVCommand::ShowTerms:
        push(OVAppScreens::terms().get(), 0);
        break;
    case OVCommand::CreateAccount: {
        OVAutoPtr<OVViewController> top = screenAtDepth(0);
        // A read that fails ends the command silently, with no message and no progress.
        SignUpForm form;
        if (!OVAppScreens::readCreateAccount(top.get(), form)) {
            break;
        }
        // A non-null message means validation failed. Its button sends Back, which returns to the
        // filled-in form.
        OVAutoPtr<OVString> message = validateSignUp(form, localYear());
        if (message) {
            showMessage(u"Sign Up Failed", message.get(), u"Try Again", OVCommand::Back,
                        OVResourceId::BarTryAgainCancel, 0);
            break;
        }
        // The postal code is written back to the top screen only after validation passes. It is
        // written before the progress is shown.
        OVAppScreens::writePostalCode(top.get(), form.postalCode.get());
        showProgress(u"Creating your account...", 0, 3);
        break;
    }
    case OVCommand::ShowSettings:
        pushSettingsScreen();
        break;
    case OVCommand::SignOut:
        showProgress(u"Signing out...", 1, 2);
        break;
    case OVCommand::ShowCategories:
        push(OVAppScreens::categories().get(), 0);
        break;
    case OVCommand::ShowCategoriesReplacingMessage:
        push(OVAppScreens::categories().get(), 1);
        break;
    case OVCommand::SignInAgain:
        showProgress(u"Signing in...", 1, 11);
        break;
    case OVCommand::SignOutAfterTrackLimit:
    case OVCommand::SignOutAfterTimeLimit:
    case OVCommand::SignOutAfterTokenFailure:
        runCompletion(2);
        break;
    case OVCommand::Pause:
        pause();
        break;
    case OVCommand::Resume:
        resume();
        break;
    case OVCommand::Skip:
        skip();
        break;
    case OVCommand::RateNeutral:
    case OVCommand::Like:
    case OVCommand::Dislike:
    case OVCommand::BanTrack:
        rate(command);
        break;
    case OVCommand::BanArtist:
        banArtist();
        break;
    case OVCommand::ShowBan:
        if (accountState_->currentTrack()) {
            push(OVAppScreens::ban().get(), 0);
        }
        break;
    case OVCommand::RefreshRating:
        if (OVAutoPtr<OVTrack> track = accountState_->currentTrack()) {
            OVNotificationCenter::defaultCenter()->postNotification(
                OVNotificationId::TrackRatingChanged, track.get());
        }
        break;
    case OVCommand::ShowTrackInfo:
        if (accountState_->currentTrack()) {
            push(OVAppScreens::trackInfo().get(), 0);
        }
        break;
    case OVCommand::Search:
        search();
        break;
    case OVCommand::Nothing:
        break;
    case OVCommand::CheckForUpdates:
        showProgress(u"Checking for updates...", 0, 4);
        break;
    case OVCommand::Update:
        showProgress(u"Updating Orvella Radio...", 0, 5);
        break;
    case OVCommand::SkipUpdate:
        OVNotificationCenter::defaultCenter()->postNotification(OVNotificationId::UpdateSuccess);
        break;
    case OVCommand::Upgrade:
        upgrade();
        break;
    case OVCommand::ExplicitOn:
        showProgress(u"Setting Explicit...", 0, 6);
        break;
    case OVCommand::ExplicitOff:
        showProgress(u"Setting Explicit...", 0, 7);
        break;
    case OVCommand::CloseAndRefreshToken:
        // Pops first, then re-enters runCommand. The token fetch therefore starts with the screen
        // already closed.
        pop(10);
        runCommand(OVCommand::RefreshToken);
        break;
    case OVCommand::RefreshToken:
        // The flag is set before the fetch starts. It stays set here; nothing in these files
        // clears it.
        reauthenticating_ = true;
        webServices_->fetchWSToken();
        break;
    case OVCommand::SubscriptionInfo:
        subscriptionInfo();
        break;
    case OVCommand::UploadLog:
        webServices_->uploadLog();
        break;
    default:
        break;
    }
}

// A null settings screen leaves the stack and both fields unchanged.
void OVAppStateMachine::pushSettingsScreen() {
    OVAutoPtr<OVViewController> settings = OVAppScreens::settings();
    if (!settings) {
        return;
    }
    push(settings.get(), 0);
    // The pointer is recorded only after the push succeeds. refreshSettings_ is cleared each time
    // the screen is shown again.
    settingsScreen_ = settings.get();
    refreshSettings_ = false;
}

void OVAppStateMachine::exitProgram() {
    // Stopping the retry first keeps its timer from asking for a track while the program is
    // closing.
    cancelNextTrackRetry();
    OVPreferencesImpl::instance()->restoreUnattendedValues();
    turnWLANBackOn(u"IDM_EXIT");
    // The exit reaches the main window as its own command, after this handler returns.
    platform::MainLoop::post([] {
        // If there is no main window when the posted task runs, the exit command is dropped.
        if (platform::Window* main = OVViewController::mainWindow()) {
            main->command(OVCommand::Exit, 0, nullptr);
        }
    });
}
