/*
 * Builds the shared message screen from a six-entry table: title label, an extra label, message
 * label, two buttons and a busy animation. The constructor fills texts and commands, then lowers
 * controlCount_ so that only a leading run of the table is shown. The progress form moves the
 * animation into slot 3 and keeps four entries. The button form keeps four or five entries.
 * drawBackground tells the forms apart by whether the last shown entry is the animation.
 */
#include "ui/screens/OVMessageViewController.h"

#include "resources/OVResourceId.h"
#include "ui/OVColour.h"

namespace {

// A function-local static, so it is built on first use and stays empty until
// setPropertiesFileCheck installs a check.
std::function<bool()>& propertiesCheck() {
    static std::function<bool()> check;
    return check;
}

// The table every message screen starts from.
const OVControlDescriptor kMessageControls[] = {
    {.id = 1000,
     .kind = OVControlLabel,
     .fontSize = 9,
     .fontWeight = 700,
     .textColor = OVColour::White,
     .y = 16,
     .hAlign = 0,
     .vAlign = 1,
     .useMargins = true},
    {.id = 1001,
     .kind = OVControlLabel,
     .style = 1,
     .fontSize = 10,
     .fontWeight = 700,
     .textColor = OVColour::Red,
     .y = 14,
     .hAlign = 0,
     .vAlign = 1,
     .vAnchor = 1000,
     .useMargins = true},
    {.id = 1002,
     .kind = OVControlLabel,
     .style = 5,
     .fontSize = 8,
     .fontWeight = 700,
     .textColor = OVColour::White,
     .y = 14,
     .hAlign = 0,
     .vAlign = 1,
     .vAnchor = 1000,
     .useMargins = true},
    {.id = 1003,
     .kind = OVControlButton,
     .fontSize = 8,
     .fontWeight = 700,
     .textColor = OVColour::White,
     .imageId = OVResourceId::ButtonLook,
     .y = 20,
     .hAlign = 0,
     .vAlign = 1,
     .vAnchor = 1002,
     .useMargins = true},
    {.id = 1004,
     .kind = OVControlButton,
     .fontSize = 8,
     .fontWeight = 700,
     .textColor = OVColour::White,
     .imageId = OVResourceId::ButtonLook,
     .y = 20,
     .hAlign = 0,
     .vAlign = 1,
     .vAnchor = 1003,
     .useMargins = true},
    {.id = 1005,
     .kind = OVControlAnimation,
     .fontFace = -1,
     .imageId = OVResourceId::BusyAnimation,
     .y = 14,
     .hAlign = 0,
     .vAlign = 2,
     .vAnchor = 1002,
     .useMargins = true},
};

// Null and zero-length strings both count as absent, so the table entry keeps no text.
bool nonEmpty(const OVString* s) {
    return s != nullptr && s->length() > 0;
}

} // namespace

void OVMessageViewController::setPropertiesFileCheck(std::function<bool()> check) {
    propertiesCheck() = std::move(check);
}

// Only the first controlCount_ entries are shown, so dropping the last entries of the table is
// done by lowering the count.
OVMessageViewController::OVMessageViewController(const OVString* title, const OVString* message,
                                                 const OVString* firstButtonText,
                                                 const OVString* secondButtonText, bool progress,
                                                 int32_t firstCommand, int32_t secondCommand,
                                                 int menuBarId)
    : OVViewController(kMessageControls, std::size(kMessageControls), menuBarId) {
    if (nonEmpty(title)) {
        controls_[0].text = OVString::copy(title->view());
    }
    if (nonEmpty(message)) {
        controls_[2].text = OVString::copy(message->view());
    }
    // In the progress form, the message takes a larger size, a different style and alignment, and
    // no anchor.
    if (progress) {
        OVControlDescriptor& m = controls_[2];
        m.fontSize = 10;
        m.style = 0;
        m.vAlign = 2;
        m.vAnchor = 0;
        m.y = 14;
        // The animation overwrites the first button's slot, so it stays inside the four entries
        // kept below.
        controls_[3] = controls_[5];
        // The extra label gets its text only when a check is installed and it returns true.
        if (propertiesCheck() && propertiesCheck()()) {
            controls_[1].text = OVStr(u"Using orvella.properties file");
        }
        // 6 - 2 = 4: title, extra label, message and animation. The second button and the old
        // animation slot fall off the end.
        controlCount_ -= 2;
        return;
    }
    if (nonEmpty(firstButtonText)) {
        controls_[3].text = OVString::copy(firstButtonText->view());
        controls_[3].commandId = firstCommand;
    }
    // Without a second button, its slot is dropped. With both buttons the count ends at 5, with
    // one it ends at 4.
    if (nonEmpty(secondButtonText)) {
        controls_[4].text = OVString::copy(secondButtonText->view());
        controls_[4].commandId = secondCommand;
    } else {
        controlCount_ -= 1;
    }
    // This always drops slot 5, the animation, which the button form never shows.
    controlCount_ -= 1;
}

// A null second text drops the second button, so its command is left at 0.
OVMessageViewController::OVMessageViewController(const OVString* title, const OVString* message,
                                                 const OVString* firstButtonText, bool progress,
                                                 int32_t firstCommand, int menuBarId)
    : OVMessageViewController(title, message, firstButtonText, nullptr, progress, firstCommand, 0,
                              menuBarId) {}

void OVMessageViewController::drawBackground() {
    OVViewController::drawBackground();
    // Only the progress form ends with id 1005, so only it gets the logo. The count check keeps
    // the index from going below zero.
    if (controlCount_ > 0 && controls_[size_t(controlCount_ - 1)].id == 1005) {
        drawBackgroundImage(OVResourceId::LogoLarge);
    }
}
