// The store and support flows: upgrade offers, purchases and cancellations on the store
// pages, and the log upload.
#include "app/OVAppScreens.h"
#include "app/OVAppStateMachine.h"
#include "app/OVEmbeddedBrowserSource.h"
#include "foundation/OVDeviceIdentity.h"
#include "foundation/OVModuleLoggers.h"
#include "foundation/OVPreferencesImpl.h"
#include "foundation/OVShell.h"
#include "foundation/notify/OVNotificationId.h"
#include "model/OVCancelUpgradeResponse.h"
#include "model/OVSubscriptionOffers.h"
#include "model/OVUpgradeInfo.h"
#include "model/OVUpgradeResponse.h"
#include "net/OVServiceDomains.h"
#include "net/OVWebServices.h"
#include "resources/OVCommand.h"
#include "resources/OVResourceId.h"
#include "ui/OVUpgradeParams.h"
#include "ui/OVViewController.h"

using N = OVNotificationId;

namespace {

// Answers of 400 and above are the store's errors.
constexpr int32_t kFirstErrorCode = 400;
// The store's "show this page in the client" answer.
constexpr int32_t kEmbeddedPageCode = 201;

// The launcher is a function-local static, so openInBrowser and setBrowserLauncher share one
// instance, created on first use and empty until a launcher is set.
OVAppStateMachine::BrowserLauncher& browserLauncher() {
    static OVAppStateMachine::BrowserLauncher launcher;
    return launcher;
}

// A launcher that tests true takes the address instead of the shell. Otherwise the shell opens the
// address as a document on the main window.
void openInBrowser(const OVString* address) {
    if (browserLauncher()) {
        browserLauncher()(address);
        return;
    }
    OVShell::defaultShell()->openDocument(OVViewController::mainWindow(),
                                          std::u16string(OVString::viewOf(address)));
}

// A null pointer and a zero-length string both count as empty, so callers need no separate null
// check.
bool isEmpty(const OVAutoPtr<OVString>& text) {
    return !text || text->length() == 0;
}

// True only when the answer has neither an embedded page address nor embedded page text; result
// must not be null.
bool hasNoPage(const OVStorePagesResponse* result) {
    return isEmpty(result->embedBrowserURL()) && isEmpty(result->embedBrowserText());
}

void replaceAll(OVString* text, std::u16string_view placeholder, const OVAutoPtr<OVString>& by) {
    text->replaceAll(placeholder, OVString::viewOf(by.get()));
}

} // namespace

// Moves the launcher into the shared static. Setting an empty one, as the application's destructor
// does with nullptr, sends addresses back to the shell.
void OVAppStateMachine::setBrowserLauncher(BrowserLauncher launcher) {
    browserLauncher() = std::move(launcher);
}

// --- the two store commands ---

void OVAppStateMachine::upgrade() {
    // The skip-limit dialog that offered the upgrade goes when the progress screen is up.
    const bool fromSkipLimit = upgradeFromSkipLimit_;
    // The flag is cleared as soon as it is read, so a later upgrade started elsewhere does not
    // inherit it. It only decides between 1 and 0 for showProgress.
    upgradeFromSkipLimit_ = false;
    // Without a carrier the store can only bill over the mobile network.
    turnWLANOff(isEmpty(OVDeviceIdentity::carrier()), u"IDM_UPGRADE");
    showProgress(u"Getting upgrade information...", fromSkipLimit ? 1 : 0, 8);
}

// Follows the same pattern as upgrade, with its own command name and no skip-limit flag.
void OVAppStateMachine::subscriptionInfo() {
    turnWLANOff(isEmpty(OVDeviceIdentity::carrier()), u"IDM_SUBSCRIPTION_INFO");
    showProgress(u"Getting subscription info...", 0, 9);
}

// --- the offers ---

void OVAppStateMachine::handleUpgradeOffers(uint32_t id, OVObject* argument) {
    // An argument of another type casts to null, and a success id with such an argument is handled
    // as a failure.
    auto* offers = dynamic_cast<OVSubscriptionOffers*>(argument);
    if (id != N::UpgradeOffersSuccess || offers == nullptr) {
        // Only the FailureNetwork id gets the connection text; every other failure id gets the
        // unreadable-answer text.
        const bool network = id == N::UpgradeOffersFailureNetwork;
        gLogAppStateMachine->error(network ? u"handleUpgradeOffers: FailureNetwork"
                                           : u"handleUpgradeOffers: Failure");
        // Leave the progress screen (its only key would end the program) and say what
        // went wrong; going back from the message lands where the listener started.
        pop(10);
        OVAutoPtr<OVString> text = OVString::copy(
            network ? u"The store could not be reached. Verify your internet connection and "
                      u"try again."
                    : u"The store sent an answer that could not be read. Please try again "
                      u"later.");
        showMessage(u"Store Unavailable", text.get(), u"Back", OVCommand::Back,
                    OVResourceId::BarBack, 0);
        return;
    }
    gLogAppStateMachine->info(u"handleUpgradeOffers: Success");
    const int32_t code = offers->code();
    // A store error is shown as a message only when the answer carries no page. An error answer
    // with a page goes on to the embedded path.
    if (code >= kFirstErrorCode && hasNoPage(offers)) {
        showStoreResultMessage(u"Upgrade Failed", offers, 1);
        return;
    }
    // Choosing the path, for example: code 200 opens the external browser, 201 shows the embedded
    // page, 404 without a page gives the error message, and 404 with a page is embedded.
    if (code < kFirstErrorCode && code != kEmbeddedPageCode) {
        // The purchase happens in the desktop's browser; the client only waits for the
        // listener to come back.
        turnWLANBackOn(u"handleUpgradeOffers");
        // Two copies of the same address are built: the real one is opened, and the one with the
        // token hidden goes to the log.
        OVAutoPtr<OVString> address =
            externalStoreAddress(offers->externalBrowserURL().get(), false);
        OVAutoPtr<OVString> shown = externalStoreAddress(offers->externalBrowserURL().get(), true);
        OVAutoPtr<OVString> line = OVString::copy(u"Launching upgrade url: <");
        line->append(shown.get());
        line->append(u">");
        gLogAppStateMachine->debug(line);
        openInBrowser(address.get());
        OVAutoPtr<OVString> title = OVString::copy(u"Unlock Orvella Radio Plus");
        OVAutoPtr<OVString> text = OVString::copy(
            u"When you are ready to return to Orvella Radio, click the Done button.");
        // Done runs CloseAndRefreshToken, so returning from the browser also asks for a new token.
        showMessage(title.get(), text.get(), u"Done", OVCommand::CloseAndRefreshToken, 0, 1, true);
        return;
    }
    gLogAppStateMachine->info(OVString::copy(OVString::viewOf(offers->embedBrowserURL().get())));
    gLogAppStateMachine->info(OVString::copy(OVString::viewOf(offers->embedBrowserText().get())));
    OVAutoPtr<OVEmbeddedBrowserSource> source = OVEmbeddedBrowserSource::choose(offers);
    // When neither a page address nor page text is usable, the progress screen is dropped and
    // nothing new is shown.
    if (source->kind() == OVEmbeddedBrowserSource::None) {
        pop(10);
        return;
    }
    OVAutoPtr<OVViewController> store = OVAppScreens::upgradeWebView(source.get());
    push(store.get(), 1, 0, true);
}

// The external store address with the listener's details filled in, each placeholder at
// every occurrence and in a fixed order. For the log the token stays hidden.
OVAutoPtr<OVString> OVAppStateMachine::externalStoreAddress(const OVString* address,
                                                            bool forLog) const {
    // The address is copied, so the caller's string is never changed. Replacements run in the
    // order store domain, user name, partner name, token.
    OVAutoPtr<OVString> out = OVString::copy(OVString::viewOf(address));
    replaceAll(out.get(), u"$storedomain$", webServices_->domains()->storeHost());
    OVAutoPtr<OVString> userName;
    OVAutoPtr<OVString> password;
    // When no credentials load, "$username$" is left in the address as it is.
    if (OVPreferencesImpl::instance()->loadCredentials(userName, password)) {
        replaceAll(out.get(), u"$username$", userName);
    }
    OVAutoPtr<OVUpgradeInfo> upgradeInfo = accountState_->upgradeInfo();
    // Without upgrade info, an empty pointer is passed as the replacement for the partner name.
    replaceAll(out.get(), u"$partnername$",
               upgradeInfo ? upgradeInfo->provisionMethod() : OVAutoPtr<OVString>());
    replaceAll(out.get(), u"$wstoken$",
               forLog ? OVString::copy(u"<hidden>") : webServices_->token());
    // An address that carries the token is opened over TLS only.
    bool carriesToken = OVString::viewOf(address).find(u"$wstoken$") != std::u16string_view::npos;
    return carriesToken ? OVWebServices::overTls(out.get()) : out;
}

void OVAppStateMachine::showStoreResultMessage(const char16_t* title, const OVStoreResponse* result,
                                               int replaceCount) {
    // The message is the error text followed by the code in brackets. For example, code 403 ends
    // the text with " [403]". replaceCount is passed straight on to showMessage.
    OVAutoPtr<OVUpgradeTextWithIcon> error = result->error();
    OVAutoPtr<OVString> text =
        OVString::copy(OVString::viewOf(error ? error->text().get() : nullptr));
    text->append(OVString::format(" [%d]", result->code()).get());
    showMessage(title, text.get(), u"Back", OVCommand::Back, OVResourceId::BarBack, replaceCount);
}

// --- purchase and cancellation ---

void OVAppStateMachine::handleDoUpgrade(uint32_t, OVObject* argument) {
    gLogAppStateMachine->info(u"handleDoUpgrade");
    // An argument that is not upgrade parameters is ignored: WLAN is untouched, no progress screen
    // appears and no request is made.
    auto* params = dynamic_cast<OVUpgradeParams*>(argument);
    if (params == nullptr) {
        return;
    }
    turnWLANOff(params->otaOnly, u"handleDoUpgrade");
    // The web view stays below: a failure returns to it.
    showProgress(params->isCancel ? u"Cancelling..." : u"Upgrading ...", 0, 0);
    // A null parameter string becomes an empty one, so the web-service call always gets a string.
    OVAutoPtr<OVString> parameters = params->parameters ? params->parameters : OVString::copy(u"");
    webServices_->upgrade(parameters.get(), params->otaOnly, params->useHttps, params->isCancel);
}

void OVAppStateMachine::handleUpgradeResponse(uint32_t id, OVObject* argument) {
    // WLAN is turned back on first, so every outcome below, success or failure, restores it.
    turnWLANBackOn(u"handleUpgradeResponse");
    auto* response = dynamic_cast<OVUpgradeResponse*>(argument);
    if (id != N::UpgradeResponseSuccess || response == nullptr) {
        gLogAppStateMachine->error(id == N::UpgradeResponseFailureNetwork
                                       ? u"handleUpgradeResponse: FailureNetwork"
                                       : u"handleUpgradeResponse: Failure");
        // Failure uses the same pair of pops as an answer that leaves no page to show at the end.
        pop(0);
        pop(10);
        return;
    }
    gLogAppStateMachine->info(u"handleUpgradeResponse: Success");
    const int32_t code = response->code();
    // Code 0 refreshes the token before anything else. Only when no page comes with it is a
    // completion message shown; a page goes on to the embedded path. Non-zero codes below 400 also
    // reach that path.
    if (code == 0) {
        // A new token carries the new tier to the screens.
        runCommand(OVCommand::RefreshToken);
        if (hasNoPage(response)) {
            OVAutoPtr<OVString> text = OVString::copy(u"The upgrade was completed successfully.");
            showMessage(u"Upgrade Complete", text.get(), u"Back", OVCommand::Back,
                        OVResourceId::BarBack, 2);
            return;
        }
    } else if (code >= kFirstErrorCode && hasNoPage(response)) {
        showStoreResultMessage(u"Upgrade Failed", response, 2);
        return;
    }
    // The store continues on a page of its own, in the web view below the progress screen.
    OVAutoPtr<OVEmbeddedBrowserSource> source = OVEmbeddedBrowserSource::choose(response);
    // The screen one level down is the web view the purchase started from. It is reused for the
    // next page instead of a new one being pushed.
    OVAutoPtr<OVViewController> store = screenAtDepth(1);
    // When the page is shown, only the progress screen is popped. If there is no source or the web
    // view refuses the page, both pops run.
    if (source->kind() != OVEmbeddedBrowserSource::None &&
        OVAppScreens::showInUpgradeWebView(store.get(), source.get())) {
        pop(10);
        return;
    }
    pop(0);
    pop(10);
}

void OVAppStateMachine::handleCancelUpgradeResponse(uint32_t id, OVObject* argument) {
    turnWLANBackOn(u"handleCancelUpgradeResponse");
    auto* response = dynamic_cast<OVCancelUpgradeResponse*>(argument);
    if (id != N::CancelUpgradeResponseSuccess || response == nullptr) {
        gLogAppStateMachine->error(id == N::CancelUpgradeResponseFailureNetwork
                                       ? u"handleCancelUpgradeResponse: FailureNetwork"
                                       : u"handleCancelUpgradeResponse: Failure");
        pop(0);
        pop(10);
        return;
    }
    gLogAppStateMachine->info(u"handleCancelUpgradeResponse: Success");
    const int32_t code = response->code();
    // Cancellation has no embedded-page path. Code 0 succeeds, 400 and above always gives the
    // error message, page or not, and any other code just pops.
    if (code == 0) {
        gLogAppStateMachine->info(u"cancel successful!  logging in again to get new credentials!");
        // The token is refreshed so that the credentials after the cancellation replace the old
        // ones.
        runCommand(OVCommand::RefreshToken);
        OVAutoPtr<OVString> text = OVString::copy(u"Cancellation Successful!");
        showMessage(u"Cancel Complete", text.get(), u"Back", OVCommand::Back, OVResourceId::BarBack,
                    2);
    } else if (code >= kFirstErrorCode) {
        showStoreResultMessage(u"Cancel Failed", response, 2);
    } else {
        pop(0);
        pop(10);
    }
}

// --- the log upload ---

void OVAppStateMachine::handleUploadLog(uint32_t id, OVObject*) {
    OVAutoPtr<OVString> title;
    OVAutoPtr<OVString> text;
    // Any id other than UploadLogSuccess counts as a failure, and the argument is never read.
    if (id == N::UploadLogSuccess) {
        gLogAppStateMachine->info(u"handleUploadLog: Success");
        title = OVString::copy(u"Log uploaded");
        text = OVString::copy(u"The log was successfully uploaded to Orvella. ID:");
        // The device id follows "ID:" directly, with no space between them.
        text->append(OVDeviceIdentity::deviceId().get());
    } else {
        gLogAppStateMachine->info(u"handleUploadLog: some failure");
        title = OVString::copy(u"Error");
        text = OVString::copy(
            u"The log failed to upload.  Verify your internet connection and try again.");
    }
    // Both outcomes end with the same Back message and a replaceCount of 0.
    showMessage(title.get(), text.get(), u"Back", OVCommand::Back, OVResourceId::BarBack, 0);
}
