#include "app/OVAppScreens.h"

#include "foundation/OVModuleLoggers.h"
#include "ui/OVViewController.h"

// Screens are built alongside the controller; until a screen class is part of the build
// the flow that needs it logs and shows nothing.
#if __has_include("ui/screens/OVSignInViewController.h")
#include "ui/screens/OVSignInViewController.h"
#define OV_HAS_SIGN_IN 1
#endif
#if __has_include("ui/screens/OVCreateAccountViewController.h")
#include "ui/screens/OVCreateAccountViewController.h"
#define OV_HAS_CREATE_ACCOUNT 1
#endif
#if __has_include("ui/screens/OVSettingsViewController.h")
#include "ui/screens/OVSettingsViewController.h"
#define OV_HAS_SETTINGS 1
#endif
#if __has_include("ui/screens/OVEULAViewController.h")
#include "ui/screens/OVEULAViewController.h"
#define OV_HAS_EULA 1
#endif
#if __has_include("ui/screens/OVUpdateAvailableViewController.h")
#include "ui/screens/OVUpdateAvailableViewController.h"
#define OV_HAS_UPDATE_AVAILABLE 1
#endif
#if __has_include("ui/screens/OVNowPlayingViewController.h")
#include "ui/screens/OVNowPlayingViewController.h"
#define OV_HAS_NOW_PLAYING 1
#endif
#if __has_include("ui/screens/OVCategoriesViewController.h")
#include "ui/screens/OVCategoriesViewController.h"
#define OV_HAS_CATEGORIES 1
#endif

namespace {

OVAutoPtr<OVViewController> missing(const char* name) {
    gLogAppStateMachine->error(OVString::format("screen not available: %s", name));
    return nullptr;
}

} // namespace

OVAutoPtr<OVViewController> OVAppScreens::signIn() {
#ifdef OV_HAS_SIGN_IN
    return OVMake<OVSignInViewController>();
#else
    return missing("OVSignInViewController");
#endif
}

OVAutoPtr<OVViewController> OVAppScreens::createAccount() {
#ifdef OV_HAS_CREATE_ACCOUNT
    return OVMake<OVCreateAccountViewController>();
#else
    return missing("OVCreateAccountViewController");
#endif
}

OVAutoPtr<OVViewController> OVAppScreens::settings() {
#ifdef OV_HAS_SETTINGS
    return OVMake<OVSettingsViewController>();
#else
    return missing("OVSettingsViewController");
#endif
}

OVAutoPtr<OVViewController> OVAppScreens::terms() {
#ifdef OV_HAS_EULA
    return OVMake<OVEULAViewController>();
#else
    return missing("OVEULAViewController");
#endif
}

OVAutoPtr<OVViewController> OVAppScreens::updateAvailable() {
#ifdef OV_HAS_UPDATE_AVAILABLE
    return OVMake<OVUpdateAvailableViewController>();
#else
    return missing("OVUpdateAvailableViewController");
#endif
}

OVAutoPtr<OVViewController> OVAppScreens::nowPlaying() {
#ifdef OV_HAS_NOW_PLAYING
    return OVMake<OVNowPlayingViewController>();
#else
    return missing("OVNowPlayingViewController");
#endif
}

OVAutoPtr<OVViewController> OVAppScreens::categories() {
#ifdef OV_HAS_CATEGORIES
    return OVMake<OVCategoriesViewController>();
#else
    return missing("OVCategoriesViewController");
#endif
}

bool OVAppScreens::readSignIn(OVViewController* screen, OVAutoPtr<OVString>& userName,
                              OVAutoPtr<OVString>& password) {
#ifdef OV_HAS_SIGN_IN
    auto* signIn = dynamic_cast<OVSignInViewController*>(screen);
    if (signIn == nullptr) {
        return false;
    }
    userName = signIn->userName();
    password = signIn->password();
    return true;
#else
    (void)screen;
    (void)userName;
    (void)password;
    return false;
#endif
}

bool OVAppScreens::writeSignIn(OVViewController* screen, const OVString* userName,
                               const OVString* password) {
#ifdef OV_HAS_SIGN_IN
    auto* signIn = dynamic_cast<OVSignInViewController*>(screen);
    if (signIn == nullptr) {
        return false;
    }
    signIn->setUserName(userName);
    signIn->setPassword(password);
    return true;
#else
    (void)screen;
    (void)userName;
    (void)password;
    return false;
#endif
}

bool OVAppScreens::readCreateAccount(OVViewController* screen,
                                     OVAppStateMachine::SignUpForm& form) {
#ifdef OV_HAS_CREATE_ACCOUNT
    auto* create = dynamic_cast<OVCreateAccountViewController*>(screen);
    if (create == nullptr) {
        return false;
    }
    form.email = create->email();
    form.password = create->password();
    form.passwordConfirmation = create->passwordConfirmation();
    form.birthYear = create->birthYear();
    form.postalCode = create->postalCode();
    form.gender = create->gender();
    form.explicitContent = create->explicitContent();
    form.newsletter = create->newsletter();
    return true;
#else
    (void)screen;
    (void)form;
    return false;
#endif
}

void OVAppScreens::writePostalCode(OVViewController* screen, const OVString* postalCode) {
#ifdef OV_HAS_CREATE_ACCOUNT
    if (auto* create = dynamic_cast<OVCreateAccountViewController*>(screen)) {
        create->setPostalCode(postalCode);
    }
#else
    (void)screen;
    (void)postalCode;
#endif
}

void OVAppScreens::refreshNowPlaying(OVViewController* screen) {
#ifdef OV_HAS_NOW_PLAYING
    if (auto* nowPlaying = dynamic_cast<OVNowPlayingViewController*>(screen)) {
        nowPlaying->refresh();
    }
#else
    (void)screen;
#endif
}
