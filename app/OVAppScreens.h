#pragma once

#include "app/OVAppStateMachine.h"
#include "foundation/OVAutoPtr.h"
#include "foundation/OVString.h"

class OVEmbeddedBrowserSource;
class OVStation;
class OVStationCategory;
class OVViewController;

// Where the controller makes its screens and reads or writes their fields: the one place
// that names the screen classes, so that the flows read in terms of what they show.
class OVAppScreens {
public:
    static OVAutoPtr<OVViewController> signIn();
    static OVAutoPtr<OVViewController> createAccount();
    static OVAutoPtr<OVViewController> settings();
    static OVAutoPtr<OVViewController> terms();
    static OVAutoPtr<OVViewController> updateAvailable();
    static OVAutoPtr<OVViewController> nowPlaying();
    static OVAutoPtr<OVViewController> categories();
    static OVAutoPtr<OVViewController> stations(OVStationCategory* category);
    // An empty search screen, or one showing results with the query that found them.
    static OVAutoPtr<OVViewController> search();
    static OVAutoPtr<OVViewController> searchResults(OVObject* results, const OVString* query);
    // The store's web view, showing source.
    static OVAutoPtr<OVViewController> upgradeWebView(const OVEmbeddedBrowserSource* source);
    static OVAutoPtr<OVViewController> ban();
    static OVAutoPtr<OVViewController> trackInfo();

    // The sign-in screen's two fields; false when screen is not a sign-in screen.
    static bool readSignIn(OVViewController* screen, OVAutoPtr<OVString>& userName,
                           OVAutoPtr<OVString>& password);
    static bool writeSignIn(OVViewController* screen, const OVString* userName,
                            const OVString* password);
    // The create-account form; false when screen is not a create-account screen.
    static bool readCreateAccount(OVViewController* screen, OVAppStateMachine::SignUpForm& form);
    static void writePostalCode(OVViewController* screen, const OVString* postalCode);
    // The query field of a search screen; null when screen is not a search screen.
    static OVAutoPtr<OVString> readSearchQuery(OVViewController* screen);
    // Shows the station's name as the now-playing screen's title; false for other screens.
    static bool setStationTitle(OVViewController* screen, OVStation* station);
    // Gives the store's web view a new page; false when screen is not that web view or
    // source names no page.
    static bool showInUpgradeWebView(OVViewController* screen,
                                     const OVEmbeddedBrowserSource* source);
    // Tells the now-playing screen to rebuild for a changed tier.
    static void refreshNowPlaying(OVViewController* screen);
};
