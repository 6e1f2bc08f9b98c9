// Everything between start-up and a signed-in client: the update check and update, the
// create-account form and sign-up, sign-in, the web-service token, the station list and
// the explicit-content setting.
#include "app/OVAppScreens.h"
#include "app/OVAppStateMachine.h"
#include "foundation/OVArguments.h"
#include "foundation/OVInteger.h"
#include "foundation/OVModuleLoggers.h"
#include "foundation/OVPreferencesImpl.h"
#include "foundation/notify/OVNotificationCenter.h"
#include "foundation/notify/OVNotificationId.h"
#include "model/OVTrack.h"
#include "net/OVWebServices.h"
#include "platform/dialog/MessageBox.h"
#include "playback/OVMediaPlayer.h"
#include "resources/OVCommand.h"
#include "resources/OVResourceId.h"
#include "ui/OVScreenStack.h"
#include "ui/OVViewController.h"

#include <ctime>

namespace {

using N = OVNotificationId;

bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// Accepts ASCII letters of either case only; the postal-code check never changes case.
bool isLetter(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

OVAutoPtr<OVString> text(const char16_t* value) {
    return OVString::copy(value);
}

// A U.S. ZIP code (five digits) or a Canadian postal code (A9A 9A9, the six-character
// form getting its space). Null when the code is neither.
OVAutoPtr<OVString> normalisedPostalCode(std::u16string_view code) {
    // Five characters are accepted only as five digits, and are returned unchanged.
    if (code.size() == 5) {
        for (char16_t c : code) {
            if (!isDigit(c)) {
                return nullptr;
            }
        }
        return OVString::copy(code);
    }
    // Six characters get a space after the third, so A1B2C3 becomes A1B 2C3. Seven characters are
    // checked as entered, and any other length fails the size test.
    std::u16string candidate(code);
    if (code.size() == 6) {
        candidate = std::u16string(code.substr(0, 3)) + u' ' + std::u16string(code.substr(3));
    }
    if (candidate.size() != 7) {
        return nullptr;
    }
    // The pattern is letter, digit, letter, space, digit, letter, digit. Lowercase letters pass
    // and are kept as typed.
    if (isLetter(candidate[0]) && isDigit(candidate[1]) && isLetter(candidate[2]) &&
        candidate[3] == u' ' && isDigit(candidate[4]) && isLetter(candidate[5]) &&
        isDigit(candidate[6])) {
        return OVString::copy(candidate);
    }
    return nullptr;
}

} // namespace

// --- create-account validation ---

int OVAppStateMachine::localYear() {
    // Uses the POSIX localtime_r on the current time; tm_year counts from 1900, hence the
    // addition.
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_year + 1900;
}

OVAutoPtr<OVString> OVAppStateMachine::validateSignUp(SignUpForm& form, int currentYear) {
    // Lengths below are counted in UTF-16 code units of these views.
    std::u16string_view email = OVString::viewOf(form.email.get());
    std::u16string_view password = OVString::viewOf(form.password.get());
    std::u16string_view confirmation = OVString::viewOf(form.passwordConfirmation.get());
    std::u16string_view birthYear = OVString::viewOf(form.birthYear.get());
    if (email.empty()) {
        return text(u"You must enter a username.");
    }
    if (email.size() > 50) {
        return text(u"Your username is too long.");
    }
    // The match is tested before emptiness, so an empty password with a non-empty confirmation
    // reports a mismatch, not a missing password.
    if (password != confirmation) {
        return text(u"The two passwords must match.");
    }
    if (password.empty()) {
        return text(u"You must enter a password.");
    }
    // Accepted passwords are 6 to 16 units long, inclusive.
    if (password.size() < 6) {
        return text(u"Your password is too short.");
    }
    if (password.size() > 16) {
        return text(u"Your password is too long.");
    }
    if (birthYear.empty()) {
        return text(u"You must enter your year of birth.");
    }
    if (birthYear.size() != 4) {
        return text(u"Your birth year must be 4 digits.");
    }
    // The year is built digit by digit: "0042" gives 0, 0, 4 and then 42.
    int year = 0;
    for (char16_t c : birthYear) {
        if (!isDigit(c)) {
            return text(u"Your birth year should only contain digits.");
        }
        year = year * 10 + (c - u'0');
    }
    // age is a whole-year difference. A birth year equal to currentYear gives 0 and is refused,
    // while currentYear - 120 is the oldest year accepted.
    int age = currentYear - year;
    if (age < 1) {
        return text(u"Your birth year must be in the past.");
    }
    if (age > 120) {
        return text(u"You can't be THAT old!");
    }
    // Children under 14 are not asked where they live.
    if (age >= 14) {
        std::u16string_view postalCode = OVString::viewOf(form.postalCode.get());
        if (postalCode.empty()) {
            return text(u"You must enter your U.S. ZIP code or Canadian postal code.");
        }
        OVAutoPtr<OVString> normalised = normalisedPostalCode(postalCode);
        if (!normalised) {
            return text(u"Postal code must be 5-digit U.S. ZIP code or a Canadian postal code.");
        }
        // The normalised code replaces the text that was typed, so the caller's form holds it
        // afterwards. For anyone under 14, the field is left as entered, even if empty.
        form.postalCode = normalised;
    }
    // Null means every check passed.
    return nullptr;
}

void OVAppStateMachine::createAccount() {
    // The create-account form is read from depth 1, under the screen on top. Without such a form,
    // nothing is sent.
    OVAutoPtr<OVViewController> screen = screenAtDepth(1);
    SignUpForm form;
    if (!OVAppScreens::readCreateAccount(screen.get(), form)) {
        gLogAppStateMachine->error(u"createAccount: no create-account screen");
        return;
    }
    auto fields = OVMake<OVArguments>();
    // A missing field is sent as an empty string rather than left out.
    auto add = [&](const char16_t* key, const OVAutoPtr<OVString>& value) {
        fields->add(key, value ? OVAutoPtr<OVObject>(value) : OVAutoPtr<OVObject>(text(u"")));
    };
    add(u"username", form.email);
    add(u"password", form.password);
    add(u"birthYear", form.birthYear);
    add(u"newsletter", form.newsletter);
    // termsVersion and partner are fixed values added at their own places among the form fields.
    fields->add(u"termsVersion", u"?");
    add(u"postalCode", form.postalCode);
    add(u"gender", form.gender);
    add(u"explicit", form.explicitContent);
    fields->add(u"partner", u"windowsmobile");
    webServices_->signUp(fields.get());
}

// --- sign-up ---

void OVAppStateMachine::handleSignUpNotification(uint32_t id, OVObject* argument) {
    OVAutoPtr<OVString> message;
    if (id == N::SignUpSuccess) {
        gLogAppStateMachine->info(u"handleSignUpNotification: Success");
        // The create-account screen sits at depth 1, with the sign-in screen below it at depth 2.
        OVAutoPtr<OVViewController> createScreen = screenAtDepth(1);
        OVAutoPtr<OVViewController> signInScreen = screenAtDepth(2);
        SignUpForm form;
        if (createScreen && signInScreen &&
            OVAppScreens::readCreateAccount(createScreen.get(), form) &&
            OVAppScreens::writeSignIn(signInScreen.get(), form.email.get(), form.password.get())) {
            // replaceCount 2 removes the top screen and the create-account screen. That leaves the
            // sign-in form at depth 1 under the progress screen, where code 1 looks.
            showProgress(u"Signing in...", 2, 1);
        }
        // If either screen is missing or of the wrong class, success shows nothing at all.
        return;
    }
    if (id == N::SignUpFailure) {
        gLogAppStateMachine->error(u"handleSignUpNotification: Failure");
        auto* code = dynamic_cast<OVInteger*>(argument);
        // A failure without an integer code is treated as code 0 and gets the default message.
        int32_t value = code != nullptr ? code->intValue() : 0;
        switch (value) {
        case 400:
            gLogAppStateMachine->error(
                u"SignUp 400: Unknown (generic) error; try again or contact support");
            message = text(u"Something went wrong. Please try again.");
            break;
        case 401:
            gLogAppStateMachine->error(u"SignUp 401: Invalid username format (too long, too "
                                       u"short, not valid email address)");
            message = text(u"Your username should be your email address.");
            break;
        case 402:
            gLogAppStateMachine->error(u"SignUp 402: Invalid password format (too long, too "
                                       u"short, contains bad characters)");
            message = text(u"Please choose a different password that only contains letters "
                           u"and numbers.");
            break;
        case 403:
            gLogAppStateMachine->error(
                u"SignUp 403: IP address has been flagged as a potential attacker; try again "
                u"later");
            message = text(u"Account creation temporarily not available. Please try again later.");
            break;
        case 404:
            gLogAppStateMachine->error(u"SignUp 404: Username already exists; use a different "
                                       u"username or retrieve your password");
            message = text(u"That username is taken. Choose a different one or sign in. Visit ");
            // The host comes from the service domains, so the message names whatever host they
            // hold.
            message->append(publicHost().get());
            message->append(u" if you need to retrieve your password.");
            break;
        case 405:
            gLogAppStateMachine->error(u"SignUp 405: termsVersion parameter missing");
            message = text(u"You must accept the terms of service.");
            break;
        default:
            message = OVString::format(
                "An unknown error (SignUp %d) has occurred. Please try again.", value);
            gLogAppStateMachine->error(message);
            break;
        }
    } else {
        gLogAppStateMachine->error(u"handleSignUpNotification: FailureNetwork");
        message = text(u"Orvella registration servers could not be reached. Check your network "
                       u"connection and try again.");
    }
    // Every sign-up failure, network ones included, ends here. The message replaces the top
    // screen, and its button sends Back.
    showMessage(u"Sign Up Failed", message.get(), u"Try Again", OVCommand::Back,
                OVResourceId::BarTryAgainCancel, 1);
}

// --- sign-in ---

void OVAppStateMachine::handleSignInNotification(uint32_t id, OVObject*) {
    OVAutoPtr<OVString> message;
    switch (id) {
    case N::SignInSuccess:
        gLogAppStateMachine->info(u"handleSignInNotification: Success");
        // A successful sign-in changes no screen; the flow continues through the token request and
        // its handler.
        webServices_->fetchWSToken();
        return;
    case N::SignInFailure:
        gLogAppStateMachine->error(u"handleSignInNotification: Failure");
        message = text(u"Check your email and password.");
        break;
    case N::SignInFailureRevoked:
        gLogAppStateMachine->error(u"handleSignInNotification: FailureRevoked");
        message = text(u"Visit ");
        message->append(publicHost().get());
        message->append(u" in a browser and sign in to clear the hold on your account.");
        break;
    // Any other id in the run is taken as a network failure.
    default:
        gLogAppStateMachine->error(u"handleSignInNotification: FailureNetwork");
        message = text(u"Sign in failed due to a problem with the network connection. Check "
                       u"your network connection and try again.");
        break;
    }
    // With replaceCount 1, the message takes the place of the top screen.
    showMessage(u"Sign In Failed", message.get(), u"Back", OVCommand::Back, OVResourceId::BarBack,
                1);
}

// --- the web-service token ---

namespace {

// The first tier without ads or skip limits.
constexpr int32_t kPlusTier = 5;

void liftSkipLimit(OVTrack* track) {
    // Only a skips value of exactly "0" is cleared. Other values and tracks without a skips value
    // are left alone, and a null track is skipped.
    if (track != nullptr && track->skips() && track->skips()->equals(u"0")) {
        track->setSkips(nullptr);
    }
}

} // namespace

void OVAppStateMachine::handleWSTokenFetchNotification(uint32_t id, OVObject* argument) {
    OVAutoPtr<OVAppStateMachine> self(this);
    // Read before any branch changes state, so both the success path and the failure messages go
    // by whether playback was running when the answer came.
    bool isPlaying = playing();
    if (id == N::WSTokenFetchSuccess) {
        gLogAppStateMachine->info(u"handleWSTokenFetchNotification: Success");
        // The branches are exclusive and ordered: a reauthentication wins over a pending pop,
        // which wins over resuming playback. With none of these, it is a first sign-in, which goes
        // on to the station list and settings.
        if (reauthenticating_) {
            // A store purchase changed the tier. The tracks already here carry the skip
            // allowance of the old one: at Plus there is none, so the listener who upgraded
            // from the skip-limit dialog can skip the very track that stopped them.
            if (accountState_->tier() >= kPlusTier) {
                liftSkipLimit(accountState_->currentTrack().get());
                liftSkipLimit(accountState_->onDeckTrack().get());
            }
            refreshNowPlaying_ = true;
            refreshSettings_ = true;
            // The flags are set first so refreshAfterPop finds them. It acts only on whichever of
            // the two screens is on top, and the other keeps its flag.
            refreshAfterPop();
        } else if (popAfterToken_) {
            requestNextTrack();
            // The screen that asked for the token is popped with code 0, so no refresh follows.
            pop(0);
        } else if (isPlaying || accountState_->currentStation()) {
            // A station whose first track was refused for the token resumes as well.
            requestNextTrack();
        } else {
            webServices_->fetchStationList();
            webServices_->fetchSettings();
        }
        // Both flags are cleared whichever branch ran, here and after a failure, so neither
        // outlives one token answer.
        reauthenticating_ = false;
        popAfterToken_ = false;
        return;
    }
    OVAutoPtr<OVString> title;
    OVAutoPtr<OVString> message;
    if (id == N::WSTokenFetchFailure) {
        gLogAppStateMachine->error(u"handleWSTokenFetchNotification: Failure");
        auto* code = dynamic_cast<OVInteger*>(argument);
        // A missing code counts as 0 and gets the unknown-error text.
        int32_t value = code != nullptr ? code->intValue() : 0;
        if (value == 401) {
            gLogAppStateMachine->error(u"WSToken 401: Sign in again (bad cookies)");
            title = text(u"Your Session Has Expired");
            message = text(u"Please sign in again to continue using Orvella Radio.");
        } else if (value == 403) {
            gLogAppStateMachine->error(u"WSToken 403: Account is locked");
            title = text(u"Account Is Locked");
            message = text(u"Your account has been flagged by our system for excessive "
                           u"traffic. Visit ");
            message->append(publicHost().get());
            message->append(u" in a browser and sign in to unlock it.");
        } else {
            gLogAppStateMachine->error(u"WSToken: unknown error");
            title = text(isPlaying ? u"Oops!" : u"Sign In Failed");
            message = OVString::format(
                "An unknown error (token %d) has occurred. Please sign in again.", value);
            gLogAppStateMachine->error(message);
        }
    } else {
        gLogAppStateMachine->error(u"handleWSTokenFetchNotification: FailureNetwork");
        if (isPlaying) {
            title = text(u"Network Error");
            message = text(u"There is a problem with the network connection. Check your "
                           u"network connection and sign in again.");
        } else {
            title = text(u"Sign In Failed");
            message = text(u"Sign in failed due to a problem with the network connection. "
                           u"Check your network connection and try again.");
        }
    }
    // While playing, the message goes over the current screen, replacing none, and its button
    // signs out. Otherwise it replaces the top screen and goes Back.
    if (isPlaying) {
        showMessage(title.get(), message.get(), u"Sign In", OVCommand::SignOutAfterTokenFailure,
                    OVResourceId::BarSignInAgainSettings, 0);
    } else {
        showMessage(title.get(), message.get(), u"Back", OVCommand::Back, OVResourceId::BarBack, 1);
    }
    reauthenticating_ = false;
    popAfterToken_ = false;
}

// --- the station list ---

void OVAppStateMachine::handleStationListFetchNotification(uint32_t id, OVObject*) {
    OVAutoPtr<OVString> message;
    if (id == N::StationListFetchSuccess) {
        gLogAppStateMachine->info(u"handleStationListFetchNotification: Success");
        // Only now has the account proved good: a failed sign-in never touches the cache.
        OVAutoPtr<OVString> userName;
        OVAutoPtr<OVString> password;
        OVAutoPtr<OVViewController> signInScreen = screenAtDepth(1);
        // Credentials are saved only if the screen at depth 1 is a sign-in screen; otherwise
        // nothing is stored.
        if (OVAppScreens::readSignIn(signInScreen.get(), userName, password)) {
            OVPreferencesImpl::instance()->saveCredentials(userName.get(), password.get());
        }
        OVAutoPtr<OVViewController> nowPlaying = OVAppScreens::nowPlaying();
        // A new now-playing screen has nothing stale to refresh.
        refreshNowPlaying_ = false;
        if (nowPlaying) {
            // The now-playing screen goes to the bottom of the stack: it replaces the
            // progress and sign-in screens and whatever is under them (the intro screen
            // of this run), none of which can be reached again.
            push(nowPlaying.get(), static_cast<int>(screenStack_->count()));
            // Recorded only once pushed; a null screen leaves nowPlayingScreen_ as it was.
            nowPlayingScreen_ = nowPlaying.get();
        }
        // The categories screen goes on top and replaces nothing, even when no now-playing screen
        // was made.
        push(OVAppScreens::categories().get(), 0);
        return;
    }
    if (id == N::StationListFetchFailure) {
        gLogAppStateMachine->info(u"handleStationListFetchNotification: Failure");
        message = text(u"There was a problem retrieving your station list. Please try signing "
                       u"in again.");
    } else {
        gLogAppStateMachine->info(u"handleStationListFetchNotification: FailureNetwork");
        message = text(u"Sign in failed due to a problem with the network connection. Check "
                       u"your network connection and try again.");
    }
    // Both failure kinds replace the top screen with a Back message.
    showMessage(u"Sign In Failed", message.get(), u"Back", OVCommand::Back, OVResourceId::BarBack,
                1);
}

// --- updates ---

void OVAppStateMachine::pushSignInScreen(int replaceCount) {
    push(OVAppScreens::signIn().get(), replaceCount);
}

void OVAppStateMachine::handleCheckUpdateNotification(uint32_t id, OVObject*) {
    if (id == N::CheckUpdateSuccess) {
        gLogAppStateMachine->info(u"handleCheckUpdateNotification: Success");
        OVAutoPtr<OVUpdateInfo> info = accountState_->updateInfo();
        // Either a mandatory or an optional update brings up the offer screen in place of the top
        // one.
        if (info->hasMandatory() || info->hasLatest()) {
            gLogAppStateMachine->debug(
                u"launching UpdateAvailableView from CheckUpdateNotification");
            push(OVAppScreens::updateAvailable().get(), 1);
        } else if (signedIn()) {
            // Pop code 10 runs the return-to-screen refresh in runCompletion.
            pop(10);
        } else {
            gLogAppStateMachine->debug(u"launching SignInView from CheckUpdateNotification");
            pushSignInScreen(1);
        }
        return;
    }
    gLogAppStateMachine->error(
        id == N::CheckUpdateFailure          ? u"handleCheckUpdateNotification: Failure"
        : id == N::CheckUpdateFailureNetwork ? u"handleCheckUpdateNotification: FailureNetwork"
                                             : u"handleCheckUpdateNotification: unknown failure");
    // A failed check while signed in just returns to the previous screen. Before sign-in there is
    // nothing to fall back to, so the program is told to exit after the dialog.
    if (signedIn()) {
        pop(10);
        return;
    }
    gLogAppStateMachine->debug(u"sending IDM_EXIT from CheckUpdateNotification");
    platform::MessageBox::show("Unable to connect to network.  Please check your connectivity and "
                               "try again.",
                               "Orvella");
    // Exit goes through the command notification, like any user command.
    postCommand(OVCommand::Exit);
}

void OVAppStateMachine::handleUpdateNotification(uint32_t id, OVObject*) {
    if (id == N::UpdateSuccess) {
        gLogAppStateMachine->info(u"handleUpdateNotification: Success");
    } else {
        gLogAppStateMachine->error(id == N::UpdateFailure ? u"handleUpdateNotification: Failure"
                                   : id == N::UpdateFailureNetwork
                                       ? u"handleUpdateNotification: FailureNetwork"
                                       : u"handleUpdateNotification: unknown failure");
    }
    // Success and failure end alike, and a mandatory update exits whatever the outcome. The
    // UpdateFailure that runCompletion posts when nothing can be downloaded also lands here.
    if (accountState_->updateInfo()->hasMandatory()) {
        postCommand(OVCommand::Exit);
    } else if (!signedIn()) {
        // Without a mandatory update the client carries on: to sign-in when not signed in,
        // otherwise back to the screen underneath.
        pushSignInScreen(1);
    } else {
        pop(10);
    }
}

// --- explicit content ---

void OVAppStateMachine::handleSetExplicitNotification(uint32_t id, OVObject*) {
    switch (id) {
    case N::SetExplicitSuccess:
        gLogAppStateMachine->info(u"handleSetExplicitNotification: Success");
        break;
    case N::SetExplicitFailure:
        gLogAppStateMachine->error(u"handleSetExplicitNotification: Failure");
        break;
    case N::SetExplicitFailureNetwork:
        gLogAppStateMachine->error(u"handleSetExplicitNotification: FailureNetwork");
        break;
    default:
        gLogAppStateMachine->error(u"handleSetExplicitNotification: unknown failure");
        break;
    }
    // Every outcome, failures included, pops back with code 10; the setting's result is only
    // logged.
    pop(10);
}

// --- sign-out (completion code 2, or at once from a message that offers it) ---

void OVAppStateMachine::signOut() {
    // A waiting next-track retry is ended first, so none runs once the account is gone.
    cancelNextTrackRetry();
    OVPreferencesImpl::instance()->restoreUnattendedValues();
    mediaPlayer_->stop();
    // The session is stopped with the current station and track before they are cleared below; the
    // reverse order would report neither.
    webServices_->stopSession(accountState_->currentStation().get(),
                              accountState_->currentTrack().get());
    accountState_->setCurrentStation(nullptr);
    accountState_->setCurrentTrack(nullptr);
    accountState_->setOnDeckTrack(nullptr);
    // The old account's stations go too: their presence means "signed in" to every flow.
    accountState_->setStationListing(nullptr);
    // Saved credentials and cookies go as well, so the next sign-in starts with nothing stored.
    OVPreferencesImpl::instance()->clearCredentials();
    webServices_->clearCookies();
    // The sign-in screen replaces every screen on the stack.
    pushSignInScreen(static_cast<int>(screenStack_->count()));
}
