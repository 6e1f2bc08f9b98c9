/*
 * Runs the sign-in form, whose field text lives in two places. While the Edit windows exist, the
 * text is in the windows; otherwise it is in userName_ and password_. destroyControls copies the
 * windows into the saved fields before they go. createControls copies the saved fields into the
 * descriptors so the new windows start with that text. Once the windows exist, createControls
 * checks the credential cache; if it returns credentials, it fills both fields and issues the
 * sign-in command itself.
 */
#include "ui/screens/OVSignInViewController.h"

#include "foundation/OVPreferencesImpl.h"
#include "platform/window/Edit.h"
#include "resources/OVCommand.h"
#include "resources/OVResourceId.h"
#include "ui/OVColour.h"

namespace {

// Used to find both the descriptors and their live Edit windows.
constexpr int kUserNameField = 1003;
constexpr int kPasswordField = 1005;

// The version label is placed from the logo. Each label and field pair chains under the one above,
// and "Sign In" sits under the password field. The last three entries use vAlign 2 and chain from
// 1007.
const OVControlDescriptor kSignInControls[] = {
    {.id = 1000,
     .kind = OVControlImage,
     .fontFace = -1,
     .imageId = OVResourceId::LogoMedium,
     .y = 40,
     .hAlign = 0,
     .vAlign = 1},
    {.id = 1001,
     .kind = OVControlLabel,
     .text = OVStr(u"v 1.0"),
     .fontSize = 8,
     .fontWeight = 700,
     .textColor = OVColour::White,
     .x = 0,
     .y = -13,
     .hAlign = 2,
     .hAnchor = 1000,
     .vAlign = 1,
     .vAnchor = 1000},
    {.id = 1002,
     .kind = OVControlLabel,
     .text = OVStr(u"Email:"),
     .fontSize = 8,
     .fontWeight = 700,
     .textColor = OVColour::White,
     .x = 24,
     .y = 37,
     .width = 120,
     .hAlign = 1,
     .vAlign = 1,
     .vAnchor = 1001},
    {.id = kUserNameField,
     .kind = OVControlEdit,
     .fontSize = 9,
     .fontWeight = 400,
     .textColor = OVColour::White,
     .x = 8,
     .y = 26,
     .width = 294,
     .hAlign = 1,
     .hAnchor = 1002,
     .vAlign = 1,
     .vAnchor = 1001},
    {.id = 1004,
     .kind = OVControlLabel,
     .text = OVStr(u"Password:"),
     .fontSize = 8,
     .fontWeight = 700,
     .textColor = OVColour::White,
     .x = 24,
     .y = 25,
     .width = 120,
     .hAlign = 1,
     .vAlign = 1,
     .vAnchor = kUserNameField},
    {.id = kPasswordField,
     .kind = OVControlEdit,
     .style = int32_t(platform::Edit::kStylePassword),
     .fontSize = 9,
     .fontWeight = 400,
     .textColor = OVColour::White,
     .x = 8,
     .y = 14,
     .width = 294,
     .hAlign = 1,
     .hAnchor = 1004,
     .vAlign = 1,
     .vAnchor = kUserNameField},
    {.id = 1006,
     .kind = OVControlButton,
     .text = OVStr(u"Sign In"),
     .fontSize = 7,
     .fontWeight = 700,
     .textColor = OVColour::White,
     .imageId = OVResourceId::ButtonLook,
     .commandId = OVCommand::SignIn,
     .x = -8,
     .y = 10,
     .hAlign = 2,
     .hAnchor = 1000,
     .vAlign = 1,
     .vAnchor = kPasswordField},
    {.id = 1007,
     .kind = OVControlButton,
     .text = OVStr(u"Create a new account"),
     .fontSize = 7,
     .fontWeight = 700,
     .textColor = OVColour::White,
     .imageId = OVResourceId::ButtonLook,
     .commandId = OVCommand::ShowCreateAccount,
     .y = 25,
     .hAlign = 0,
     .vAlign = 2},
    {.id = 1008,
     .kind = OVControlLabel,
     .text = OVStr(u"Tap here to register for a free account!"),
     .fontSize = 8,
     .fontWeight = 700,
     .textColor = OVColour::White,
     .y = 8,
     .hAlign = 0,
     .vAlign = 2,
     .vAnchor = 1007},
    {.id = 1009,
     .kind = OVControlLabel,
     .text = OVStr(u"New to Orvella?"),
     .fontSize = 8,
     .fontWeight = 700,
     .textColor = OVColour::White,
     .y = 8,
     .hAlign = 0,
     .vAlign = 2,
     .vAnchor = 1008},
};

} // namespace

OVSignInViewController::OVSignInViewController()
    : OVSignInViewController(OVPreferencesImpl::instance()) {}

OVSignInViewController::OVSignInViewController(OVPreferencesImpl* preferences)
    : OVViewController(kSignInControls, std::size(kSignInControls), OVResourceId::BarSignInCreate),
      preferences_(preferences) {
    // 1006 is the "Sign In" button, so the action key presses it first.
    initialFocusId_ = 1006;
}

void OVSignInViewController::createControls() {
    // Text given before the window existed becomes the fields' initial content.
    if (userName_) {
        // Setting descriptor text here works only because the base call below builds the windows
        // from these descriptors.
        descriptorForId(kUserNameField).text = userName_;
    }
    if (password_) {
        descriptorForId(kPasswordField).text = password_;
    }
    OVViewController::createControls();
    OVAutoPtr<OVString> cachedUser;
    OVAutoPtr<OVString> cachedPassword;
    // With no preferences, or nothing cached, the form stays as it was and nothing is sent.
    if (preferences_ == nullptr || !preferences_->loadCredentials(cachedUser, cachedPassword)) {
        return;
    }
    // These setters write both the saved copy and the live field, since the windows already exist
    // at this point.
    setUserName(cachedUser.get());
    setPassword(cachedPassword.get());
    // Exactly what pressing "Sign In" sends.
    command(OVCommand::SignIn, 0, nullptr);
}

void OVSignInViewController::destroyControls() {
    // This must run before the base call: once the windows are destroyed, fieldText can only
    // return the old saved text.
    userName_ = userName();
    password_ = password();
    OVViewController::destroyControls();
}

OVAutoPtr<OVString> OVSignInViewController::userName() {
    return fieldText(kUserNameField, userName_);
}

OVAutoPtr<OVString> OVSignInViewController::password() {
    return fieldText(kPasswordField, password_);
}

void OVSignInViewController::setUserName(const OVString* text) {
    setFieldText(kUserNameField, text, userName_);
}

void OVSignInViewController::setPassword(const OVString* text) {
    setFieldText(kPasswordField, text, password_);
}

OVAutoPtr<OVString> OVSignInViewController::fieldText(int id, const OVAutoPtr<OVString>& saved) {
    if (auto* edit = dynamic_cast<platform::Edit*>(descriptorForId(id).window)) {
        return OVString::copy(edit->value());
    }
    // Always returns a fresh, non-null copy: the live field if its window exists, otherwise the
    // saved text, otherwise an empty string.
    return saved ? OVString::copy(saved->view()) : OVString::copy(u"");
}

void OVSignInViewController::setFieldText(int id, const OVString* text,
                                          OVAutoPtr<OVString>& saved) {
    // The saved copy is updated even when no window exists, so text set early appears when the
    // field is created.
    saved = OVString::copy(OVString::viewOf(text));
    if (auto* edit = dynamic_cast<platform::Edit*>(descriptorForId(id).window)) {
        // The field is filled from the new saved copy, so the window and saved text match.
        edit->setValue(std::u16string(saved->view()));
    }
}
