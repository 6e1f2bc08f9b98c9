#pragma once

#include "foundation/OVAutoPtr.h"
#include "foundation/OVString.h"
#include "ui/OVViewController.h"

class OVPreferencesImpl;

// The sign-in form: e-mail and password, "Sign In" and "Create a new account". When the
// credential cache holds a user name and a password the screen fills them in and signs in
// by itself, so a returning listener passes through without typing. The controller reads
// the two fields back through userName and password.
class OVSignInViewController : public OVViewController {
public:
    // Reads the credential cache of the process's preferences.
    OVSignInViewController();
    // Reads the credential cache of the given preferences (which must outlive the screen).
    explicit OVSignInViewController(OVPreferencesImpl* preferences);

    // The text of the e-mail field (1003) and of the password field (1005). They stay
    // readable after the screen's window is gone.
    OVAutoPtr<OVString> userName();
    OVAutoPtr<OVString> password();
    // Fill the fields, as the controller does after an account was created.
    void setUserName(const OVString* text);
    void setPassword(const OVString* text);

    void createControls() override;
    void destroyControls() override;

private:
    OVAutoPtr<OVString> fieldText(int id, const OVAutoPtr<OVString>& saved);
    void setFieldText(int id, const OVString* text, OVAutoPtr<OVString>& saved);

    OVPreferencesImpl* preferences_;
    // What the fields held when the window went away (or was set before it existed).
    OVAutoPtr<OVString> userName_;
    OVAutoPtr<OVString> password_;
};
