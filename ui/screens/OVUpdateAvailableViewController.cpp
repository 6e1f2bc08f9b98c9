/*
 * Shows the update offer: three centred gold lines above two buttons that send OVCommand::Update
 * and OVCommand::SkipUpdate. createControls picks the mandatory or the optional wording from the
 * account state's update information, shrinks the shared font size until every line fits, sets the
 * line heights, and only then lets the base controller create the controls from the edited
 * descriptors.
 */
#include "ui/screens/OVUpdateAvailableViewController.h"

#include "model/OVAccountState.h"
#include "platform/graphics/Font.h"
#include "resources/OVCommand.h"
#include "resources/OVResourceId.h"
#include "ui/OVColour.h"

namespace {

// The font size never goes below this, even when a line still does not fit.
constexpr int kSmallestSize = 6;

OVControlDescriptor line(int id, int vAnchor, int y) {
    return {.id = id,
            .kind = OVControlLabel,
            .style = kOVStyleCentre,
            .fontSize = 10,
            .fontWeight = 700,
            .textColor = OVColour::Gold,
            .y = y,
            .hAlign = 0,
            .vAlign = 1,
            .vAnchor = vAnchor};
}

OVControlDescriptor button(int id, const char16_t* text, int command, int vAnchor, int y) {
    return {.id = id,
            .kind = OVControlButton,
            .text = OVStr(text),
            .fontSize = 8,
            .fontWeight = 700,
            .textColor = OVColour::White,
            .imageId = OVResourceId::ButtonLook,
            .commandId = command,
            .y = y,
            .width = 200,
            .hAlign = 0,
            .vAlign = 1,
            .vAnchor = vAnchor};
}

// Each control is anchored below the one before it by vAnchor with the offset y, so the lines and
// buttons form one column.
const OVControlDescriptor kUpdateControls[] = {
    line(1000, 0, 160),
    line(1001, 1000, 4),
    line(1002, 1001, 4),
    button(1003, u"Update Now", OVCommand::Update, 1002, 40),
    button(1004, u"No Thanks", OVCommand::SkipUpdate, 1003, 16),
};

} // namespace

OVUpdateAvailableViewController::OVUpdateAvailableViewController()
    : OVUpdateAvailableViewController(OVAccountState::sharedState().get()) {}

OVUpdateAvailableViewController::OVUpdateAvailableViewController(OVAccountState* accountState)
    : OVViewController(kUpdateControls, std::size(kUpdateControls), 0),
      accountState_(accountState) {}

void OVUpdateAvailableViewController::createControls() {
    // With no account state the optional wording is used.
    const bool mandatory = accountState_ && accountState_->updateInfo()->hasMandatory();
    const char16_t* const mandatoryLines[] = {u"A mandatory update is",
                                              u"required to use Orvella Radio.", u""};
    const char16_t* const optionalLines[] = {u"An update is currently available",
                                             u"for Orvella Radio. Would you like",
                                             u"to update now?"};
    // The three lines share one size: 10 points, or less when a line would not fit
    // between the margins in this screen's font.
    const int room = clientSize().width - 2 * int(24 * scale_);
    int size = 10;
    for (int i = 0; i < 3; ++i) {
        OVControlDescriptor& d = descriptorForId(1000 + i);
        d.text = OVStr(mandatory ? mandatoryLines[i] : optionalLines[i]);
        const std::string line = d.text->utf8();
        // size carries over from line to line and only falls, so it ends at the largest size at
        // which every line fits: if line two needs 9 and line three fits at 9, all three use 9. A
        // null font stops the search at the current size.
        for (; size > kSmallestSize; --size) {
            const platform::Font* font = OVSurface::font(d.fontFace, size, d.fontWeight);
            if (font == nullptr || font->measure(line).width <= room) {
                break;
            }
        }
    }
    for (int i = 0; i < 3; ++i) {
        OVControlDescriptor& d = descriptorForId(1000 + i);
        d.fontSize = size;
        // An empty line keeps its height, so the buttons sit in the same place either way.
        if (const platform::Font* font = fontFor(d)) {
            d.height = font->lineHeight();
        }
    }
    // Last, so the base controller creates the controls from the texts, sizes and heights set
    // above.
    OVViewController::createControls();
}
