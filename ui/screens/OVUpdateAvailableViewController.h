#pragma once

#include "foundation/OVAutoPtr.h"
#include "ui/OVViewController.h"

class OVAccountState;

// Offers a newer client: three lines that say whether the update is mandatory, "Update
// Now" and "No Thanks". The lines are chosen when the controls are created.
class OVUpdateAvailableViewController : public OVViewController {
public:
    // Reads the update information of the process's account state.
    OVUpdateAvailableViewController();
    // Reads the update information of the given account state.
    explicit OVUpdateAvailableViewController(OVAccountState* accountState);

    void createControls() override;

private:
    OVAutoPtr<OVAccountState> accountState_;
};
