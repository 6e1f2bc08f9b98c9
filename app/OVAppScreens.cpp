/*
 * Builds each screen the controller shows and reaches into a screen's own fields, so callers deal
 * only in OVViewController pointers. Every accessor first narrows the pointer with dynamic_cast,
 * and when the screen is null or of another class it changes nothing, returning false or an empty
 * pointer where it returns anything. upgradeWebView is built on showInUpgradeWebView.
 * searchResults swaps in an empty result array for anything that is not one, so the search screen
 * is handed a list even then.
 */
#include "app/OVAppScreens.h"

#include "app/OVEmbeddedBrowserSource.h"
#include "foundation/OVModuleLoggers.h"
#include "ui/OVViewController.h"
#include "ui/screens/OVBanViewController.h"
#include "ui/screens/OVCategoriesViewController.h"
#include "ui/screens/OVCreateAccountViewController.h"
#include "ui/screens/OVEULAViewController.h"
#include "ui/screens/OVNowPlayingViewController.h"
#include "ui/screens/OVSearchViewController.h"
#include "ui/screens/OVSettingsViewController.h"
#include "ui/screens/OVSignInViewController.h"
#include "ui/screens/OVStationsViewController.h"
#include "ui/screens/OVTrackInfoViewController.h"
#include "ui/screens/OVUpdateAvailableViewController.h"
#include "ui/screens/OVUpgradeEmbeddedWebViewController.h"

OVAutoPtr<OVViewController> OVAppScreens::signIn() {
    return OVMake<OVSignInViewController>();
}

OVAutoPtr<OVViewController> OVAppScreens::createAccount() {
    return OVMake<OVCreateAccountViewController>();
}

OVAutoPtr<OVViewController> OVAppScreens::settings() {
    return OVMake<OVSettingsViewController>();
}

OVAutoPtr<OVViewController> OVAppScreens::terms() {
    return OVMake<OVEULAViewController>();
}

OVAutoPtr<OVViewController> OVAppScreens::updateAvailable() {
    return OVMake<OVUpdateAvailableViewController>();
}

OVAutoPtr<OVViewController> OVAppScreens::nowPlaying() {
    return OVMake<OVNowPlayingViewController>();
}

OVAutoPtr<OVViewController> OVAppScreens::categories() {
    return OVMake<OVCategoriesViewController>();
}

OVAutoPtr<OVViewController> OVAppScreens::stations(OVStationCategory* category) {
    // The category is passed on wrapped in an OVAutoPtr, which is the form the stations screen's
    // constructor takes.
    return OVMake<OVStationsViewController>(OVAutoPtr<OVStationCategory>(category));
}

OVAutoPtr<OVViewController> OVAppScreens::search() {
    return OVMake<OVSearchViewController>();
}

OVAutoPtr<OVViewController> OVAppScreens::searchResults(OVObject* results, const OVString* query) {
    // results arrives as a plain OVObject: anything that is not an OVSearchResultsArray, null
    // included, leaves items empty here, and the next step puts an empty array in its place.
    OVAutoPtr<OVSearchResultsArray> items(dynamic_cast<OVSearchResultsArray*>(results));
    if (!items) {
        items = OVMake<OVSearchResultsArray>();
    }
    // The query is copied through its view, so the screen holds its own string rather than the
    // caller's.
    return OVMake<OVSearchViewController>(std::move(items),
                                          OVString::copy(OVString::viewOf(query)));
}

OVAutoPtr<OVViewController> OVAppScreens::ban() {
    return OVMake<OVBanViewController>();
}

OVAutoPtr<OVViewController> OVAppScreens::trackInfo() {
    return OVMake<OVTrackInfoViewController>();
}

OVAutoPtr<OVString> OVAppScreens::readSearchQuery(OVViewController* screen) {
    auto* search = dynamic_cast<OVSearchViewController*>(screen);
    // Any other screen, or a null one, yields an empty OVAutoPtr rather than a failure flag.
    return search != nullptr ? search->query() : OVAutoPtr<OVString>();
}

bool OVAppScreens::setStationTitle(OVViewController* screen, OVStation* station) {
    auto* nowPlaying = dynamic_cast<OVNowPlayingViewController*>(screen);
    if (nowPlaying == nullptr) {
        return false;
    }
    nowPlaying->setStationTitle(station);
    return true;
}

OVAutoPtr<OVViewController> OVAppScreens::upgradeWebView(const OVEmbeddedBrowserSource* source) {
    // The web view is made with no page and then given one through showInUpgradeWebView. Its false
    // result is ignored, so a null source or one of another kind still returns the screen, only
    // without a page.
    auto screen = OVMake<OVUpgradeEmbeddedWebViewController>(nullptr);
    showInUpgradeWebView(screen.get(), source);
    return screen;
}

bool OVAppScreens::showInUpgradeWebView(OVViewController* screen,
                                        const OVEmbeddedBrowserSource* source) {
    auto* store = dynamic_cast<OVUpgradeEmbeddedWebViewController*>(screen);
    if (store == nullptr || source == nullptr) {
        return false;
    }
    // Address sources load as a URL and Text sources as page text, both taken from the source's
    // text(). Any other kind is refused with false before anything is set.
    switch (source->kind()) {
    case OVEmbeddedBrowserSource::Address:
        store->setURL(source->text().get());
        return true;
    case OVEmbeddedBrowserSource::Text:
        store->setPageText(source->text().get());
        return true;
    default:
        return false;
    }
}

bool OVAppScreens::readSignIn(OVViewController* screen, OVAutoPtr<OVString>& userName,
                              OVAutoPtr<OVString>& password) {
    auto* signIn = dynamic_cast<OVSignInViewController*>(screen);
    if (signIn == nullptr) {
        return false;
    }
    // Both outputs are replaced only on success. When false is returned, the caller's pointers
    // keep what they held, which is why callers start them empty.
    userName = signIn->userName();
    password = signIn->password();
    return true;
}

bool OVAppScreens::writeSignIn(OVViewController* screen, const OVString* userName,
                               const OVString* password) {
    auto* signIn = dynamic_cast<OVSignInViewController*>(screen);
    if (signIn == nullptr) {
        return false;
    }
    signIn->setUserName(userName);
    signIn->setPassword(password);
    return true;
}

bool OVAppScreens::readCreateAccount(OVViewController* screen,
                                     OVAppStateMachine::SignUpForm& form) {
    auto* create = dynamic_cast<OVCreateAccountViewController*>(screen);
    if (create == nullptr) {
        return false;
    }
    // All eight form fields are copied, so a form read here overwrites every field the caller's
    // SignUpForm held.
    form.email = create->email();
    form.password = create->password();
    form.passwordConfirmation = create->passwordConfirmation();
    form.birthYear = create->birthYear();
    form.postalCode = create->postalCode();
    form.gender = create->gender();
    form.explicitContent = create->explicitContent();
    form.newsletter = create->newsletter();
    return true;
}

void OVAppScreens::writePostalCode(OVViewController* screen, const OVString* postalCode) {
    // Unlike the other writers, this one gives no result: a screen of another class is simply left
    // alone.
    if (auto* create = dynamic_cast<OVCreateAccountViewController*>(screen)) {
        create->setPostalCode(postalCode);
    }
}

void OVAppScreens::refreshNowPlaying(OVViewController* screen) {
    // The same silent skip applies to any screen that is not the now-playing one.
    if (auto* nowPlaying = dynamic_cast<OVNowPlayingViewController*>(screen)) {
        nowPlaying->refresh();
    }
}
