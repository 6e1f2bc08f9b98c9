/*
 * Shows a gold heading over three stacked buttons and closes itself after any choice. Each button
 * is anchored below the control above it and sends BanTrack, BanArtist or RefreshRating. command
 * lets the base controller handle the event first. For the RefreshRating id, or a click on any of
 * the three buttons, it then sends Back through the base and reports the event handled.
 */
#include "ui/screens/OVBanViewController.h"

#include "platform/window/Keys.h"
#include "resources/OVCommand.h"
#include "resources/OVResourceId.h"
#include "ui/OVColour.h"

#include <iterator>

namespace {

// Every choice button shares one look: bold size-7 white text on ButtonLook, 200 wide and 16 below
// its anchor. Only the id, anchor and command differ.
OVControlDescriptor choice(int id, int anchor, int commandId) {
    OVControlDescriptor d;
    d.id = id;
    d.kind = OVControlButton;
    d.fontSize = 7;
    d.fontWeight = 700;
    d.textColor = OVColour::White;
    d.imageId = OVResourceId::ButtonLook;
    d.commandId = commandId;
    d.y = 16;
    d.width = 200;
    d.hAlign = 0;
    d.vAlign = 1;
    d.vAnchor = anchor;
    d.useMargins = true;
    return d;
}

OVControlDescriptor withText(OVControlDescriptor d, const char16_t* text) {
    d.text = OVStr(text);
    return d;
}

const OVControlDescriptor kBanControls[] = {
    {.id = OVBanViewController::HeadingId,
     .kind = OVControlLabel,
     .text = OVStr(u"What Would You Like To Ban?"),
     .fontSize = 10,
     .fontWeight = 700,
     .textColor = OVColour::Gold,
     .y = 0,
     .hAlign = 0,
     .vAlign = 1,
     .useMargins = true},
    withText(choice(OVBanViewController::BanTrackId, OVBanViewController::HeadingId,
                    OVCommand::BanTrack),
             u"Ban Track"),
    withText(choice(OVBanViewController::BanArtistId, OVBanViewController::BanTrackId,
                    OVCommand::BanArtist),
             u"Ban Artist"),
    withText(choice(OVBanViewController::CancelId, OVBanViewController::BanArtistId,
                    OVCommand::RefreshRating),
             u"Cancel"),
};

} // namespace

OVBanViewController::OVBanViewController()
    : OVViewController(kBanControls, std::size(kBanControls),
                       OVResourceId::BarCancelRatingSettings) {}

bool OVBanViewController::command(int id, int code, platform::Window* control) {
    bool handled = OVViewController::command(id, code, control);
    // Clicks are matched by id range, which depends on BanTrackId to CancelId being consecutive
    // (1001 to 1003).
    const bool choiceButton = code == platform::CodeClicked && id >= BanTrackId && id <= CancelId;
    // RefreshRating is matched whatever its code, so the Cancel command also closes the screen.
    if (id == OVCommand::RefreshRating || choiceButton) {
        // Any choice closes the screen: the controller answers the choice first, then the
        // back command pops this screen.
        OVViewController::command(OVCommand::Back, 0, nullptr);
        handled = true;
    }
    return handled;
}
