#pragma once

#include "foundation/OVAutoPtr.h"
#include "foundation/OVString.h"
#include "ui/OVViewController.h"

#include <array>

// The form for a new free account: e-mail, password twice, year of birth, postal code and
// three choices (gender, explicit content, newsletter). The screen only collects; the
// controller validates the fields and signs the account up.
class OVCreateAccountViewController : public OVViewController {
public:
    // The longest text each field takes, in UTF-16 units.
    static constexpr size_t kEmailLimit = 50;
    static constexpr size_t kPasswordLimit = 16;
    static constexpr size_t kBirthYearLimit = 4;
    static constexpr size_t kPostalCodeLimit = 7;

    OVCreateAccountViewController();

    // The fields' texts (they stay readable after the screen's window is gone).
    OVAutoPtr<OVString> email();
    OVAutoPtr<OVString> password();
    OVAutoPtr<OVString> passwordConfirmation();
    OVAutoPtr<OVString> birthYear();
    OVAutoPtr<OVString> postalCode();
    // The controller writes a normalised postal code back.
    void setPostalCode(const OVString* text);
    // "M" or "F", "1" or "0", "Y" or "N": the first choice of each pair, or the second.
    OVAutoPtr<OVString> gender();
    OVAutoPtr<OVString> explicitContent();
    OVAutoPtr<OVString> newsletter();

    void createControls() override;
    void destroyControls() override;

private:
    // Edit fields and choices, in the order of kFieldIds and kChoiceIds.
    static constexpr std::array<int, 5> kFieldIds = {1002, 1004, 1007, 1009, 1011};
    static constexpr std::array<int, 3> kChoiceIds = {1013, 1017, 1020};

    void alignRows();
    OVAutoPtr<OVString> fieldText(size_t field);
    bool firstChoiceOn(size_t choice);

    // What the controls held when the window went away (or was set before it existed).
    std::array<OVAutoPtr<OVString>, kFieldIds.size()> fields_;
    std::array<bool, kChoiceIds.size()> choices_ = {true, true, true};
};
