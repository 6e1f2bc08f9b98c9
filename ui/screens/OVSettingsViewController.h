#pragma once

#include "foundation/OVAutoPtr.h"
#include "foundation/OVString.h"
#include "ui/OVViewController.h"

class OVAccountState;
class OVPreferencesImpl;

// The settings screen: version, signed-in account, account type with the upgrade or
// subscription button, vendor details, the explicit-content choice, shutting down and
// uploading the log. What it shows is read once, when its controls are created; the
// controller builds a new screen when the account changes.
class OVSettingsViewController : public OVViewController {
public:
    // The support address shown as "Contact Info" (the build setting ORVELLA_SUPPORT_EMAIL).
    static OVAutoPtr<OVString> supportEmail();

    // The process's account state and preferences.
    OVSettingsViewController();
    // The given account state and preferences (which must outlive the screen).
    OVSettingsViewController(OVAccountState* accountState, OVPreferencesImpl* preferences);

    // The name of an account tier: "BASIC" below 5, "PLUS" from 5 to 9, "PREMIUM" from 10.
    static OVAutoPtr<OVString> tierName(int32_t tier);

    void createControls() override;

private:
    void fillTexts();
    void fixLayout();

    OVAutoPtr<OVAccountState> accountState_;
    OVPreferencesImpl* preferences_;
};
