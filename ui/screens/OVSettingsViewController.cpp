/*
 * Builds the settings screen from a descriptor table made by small builder functions. Before the
 * base controller creates any windows, it fills in texts from the preferences and the account
 * state, then sets sizes and positions that depend on the client width and the fonts. Each label
 * and value pair is centred as one unit. Separators span the full width. The explicit-content text
 * is narrowed to leave room for the On and Off buttons. The order is fixed by createControls:
 * texts first, then layout, then window creation.
 */
#include "ui/screens/OVSettingsViewController.h"

#include "foundation/OVPreferencesImpl.h"
#include "model/OVAccountState.h"
#include "platform/graphics/Font.h"
#include "platform/text/TextCodec.h"
#include "resources/OVCommand.h"
#include "resources/OVResourceId.h"
#include "ui/OVColour.h"

namespace {

// These ids are used by fillTexts and fixLayout to find entries in kSettingsControls, so they must
// match the ids used there.
constexpr int kVersion = 1001;
constexpr int kUserName = 1002;
constexpr int kTier = 1005;
constexpr int kTierButton = 1006;
constexpr int kExplicitText = 1015;
constexpr int kExplicitOn = 1016;
constexpr int kExplicitOff = 1017;
// Label/value pairs centred as one unit, with this gap between label and value.
constexpr int kPairs[][2] = {{1004, 1005}, {1007, 1008}, {1009, 1010}, {1011, 1012}};
constexpr int kPairGap = 8;
// fixLayout stretches each of these to the full client width.
constexpr int kSeparators[] = {1013, 1018, 1020, 1022};
// Room right of the explicit-content text for the On/Off pair.
constexpr int kChoiceRoom = 136;

// Every full-width action button is built here; the caller gives the command it issues, the
// control it sits below and the vertical offset.
OVControlDescriptor wideButton(int id, const char16_t* text, int command, int vAnchor, int y) {
    // The group mark also ends the explicit-content radio group before these buttons.
    return {.id = id,
            .kind = OVControlButton,
            .text = OVStr(text),
            .style = kOVStyleGroup,
            .fontSize = 8,
            .fontWeight = 700,
            .textColor = OVColour::White,
            .imageId = OVResourceId::ButtonLook,
            .commandId = command,
            .y = y,
            .width = 320,
            .hAlign = 0,
            .vAlign = 1,
            .vAnchor = vAnchor};
}

// The label of a pair; its x is set when the pair is centred.
OVControlDescriptor pairLabel(int id, const char16_t* text, int vAnchor, int y) {
    // The width is left at zero here and is measured later by fixLayout.
    return {.id = id,
            .kind = OVControlLabel,
            .text = OVStr(text),
            .fontSize = 8,
            .fontWeight = 700,
            .textColor = OVColour::White,
            .y = y,
            .hAlign = 1,
            .vAlign = 1,
            .vAnchor = vAnchor};
}

// The value is anchored to id - 1 on both axes, so its id must directly follow its label's, as
// 1004 and 1005 do. Null text stays null until fillTexts supplies it.
OVControlDescriptor pairValue(int id, const char16_t* text, int weight, uint32_t colour) {
    return {.id = id,
            .kind = OVControlLabel,
            .text = text != nullptr ? OVStr(text) : nullptr,
            .fontSize = 8,
            .fontWeight = weight,
            .textColor = colour,
            .x = kPairGap,
            .hAlign = 1,
            .hAnchor = id - 1,
            .vAlign = 0,
            .vAnchor = id - 1};
}

// The x position and width are set later by fixLayout.
OVControlDescriptor separator(int id, int vAnchor, int y, int height) {
    return {.id = id,
            .kind = OVControlImage,
            .fontFace = -1,
            .imageId = OVResourceId::Separator,
            .y = y,
            .height = height,
            .hAlign = 1,
            .vAlign = 1,
            .vAnchor = vAnchor};
}

// Any id other than kExplicitOn gets the ExplicitOff command. The On entry carries the group mark
// that starts the radio group, and Off joins it.
OVControlDescriptor explicitChoice(int id, const char16_t* text, int32_t style, int x) {
    return {.id = id,
            .kind = OVControlButton,
            .text = OVStr(text),
            .altText = OVStr(text),
            .style = style,
            .fontSize = 8,
            .fontWeight = 700,
            .textColor = OVColour::White,
            .imageId = OVResourceId::ButtonLook,
            .commandId = id == kExplicitOn ? OVCommand::ExplicitOn : OVCommand::ExplicitOff,
            .x = x,
            .width = 64,
            .hAlign = 2,
            .vAlign = 0,
            .vAnchor = kExplicitText,
            .useMargins = true};
}

// Each vAnchor names an entry that appears earlier in this table.
const OVControlDescriptor kSettingsControls[] = {
    {.id = 1000,
     .kind = OVControlLabel,
     .text = OVStr(u"Settings"),
     .fontSize = 10,
     .fontWeight = 700,
     .textColor = OVColour::Gold,
     .hAlign = 1,
     .vAlign = 1,
     .useMargins = true},
    {.id = kVersion,
     .kind = OVControlLabel,
     .fontSize = 6,
     .fontWeight = 400,
     .textColor = OVColour::Secondary,
     .hAlign = 2,
     .vAlign = 0,
     .vAnchor = 1000,
     .useMargins = true},
    {.id = kUserName,
     .kind = OVControlLabel,
     .fontSize = 8,
     .fontWeight = 700,
     .textColor = OVColour::White,
     .y = 12,
     .hAlign = 0,
     .vAlign = 1,
     .vAnchor = 1000},
    wideButton(1003, u"Reset Account", OVCommand::SignOut, kUserName, 10),
    pairLabel(1004, u"Account Type:", 1003, 16),
    pairValue(kTier, nullptr, 700, OVColour::Gold),
    wideButton(kTierButton, u"Try Orvella Radio Plus", OVCommand::Upgrade, 1004, 10),
    pairLabel(1007, u"Vendor Name:", kTierButton, 16),
    pairValue(1008, u"Orvella Inc.", 400, OVColour::Secondary),
    pairLabel(1009, u"App Name:", 1007, 6),
    pairValue(1010, u"Orvella Radio", 400, OVColour::Secondary),
    pairLabel(1011, u"Contact Info:", 1009, 6),
    pairValue(1012, nullptr, 400, OVColour::Secondary),
    separator(1013, 1011, 14, 3),
    {.id = 1014,
     .kind = OVControlLabel,
     .text = OVStr(u"Explicit Content:"),
     .fontSize = 8,
     .fontWeight = 700,
     .textColor = OVColour::White,
     .y = 12,
     .hAlign = 1,
     .vAlign = 1,
     .vAnchor = 1013,
     .useMargins = true},
    {.id = kExplicitText,
     .kind = OVControlLabel,
     .text = OVStr(u"When set to On, Orvella will allow explicit content on your stations."),
     .style = kOVStyleWrap,
     .fontSize = 8,
     .fontWeight = 400,
     .textColor = OVColour::Secondary,
     .y = 6,
     .hAlign = 1,
     .vAlign = 1,
     .vAnchor = 1014,
     .useMargins = true},
    explicitChoice(kExplicitOn, u"On", kOVStyleRadioMark | kOVStyleGroup, 64),
    explicitChoice(kExplicitOff, u"Off", kOVStyleRadioMark, 0),
    separator(1018, kExplicitText, 14, 0),
    wideButton(1019, u"Shut Down Orvella Radio", OVCommand::Exit, 1018, 12),
    separator(1020, 1019, 12, 0),
    wideButton(1021, u"Upload Log", OVCommand::UploadLog, 1020, 12),
    separator(1022, 1021, 12, 0),
};

// A null font or null text measures 0, so an unset value shrinks its pair rather than failing. The
// text is measured as UTF-8.
int textWidth(const platform::Font* font, const OVString* text) {
    if (font == nullptr || text == nullptr) {
        return 0;
    }
    return font->measure(platform::TextCodec::utf16ToUtf8(text->view())).width;
}

} // namespace

OVSettingsViewController::OVSettingsViewController()
    : OVSettingsViewController(OVAccountState::sharedState().get(), OVPreferencesImpl::instance()) {
}

// The caller keeps ownership of preferences_; the screen only borrows it.
OVSettingsViewController::OVSettingsViewController(OVAccountState* accountState,
                                                   OVPreferencesImpl* preferences)
    : OVViewController(kSettingsControls, std::size(kSettingsControls), OVResourceId::BarBack),
      accountState_(accountState), preferences_(preferences) {}

// For example, tier 7 gives "PLUS", tier 12 gives "PREMIUM", and 0 or any negative tier gives
// "BASIC".
OVAutoPtr<OVString> OVSettingsViewController::tierName(int32_t tier) {
    if (tier < 5) {
        return OVStr(u"BASIC");
    }
    return OVStr(tier < 10 ? u"PLUS" : u"PREMIUM");
}

OVAutoPtr<OVString> OVSettingsViewController::supportEmail() {
    return OVString::fromNarrow(ORVELLA_SUPPORT_EMAIL);
}

void OVSettingsViewController::createControls() {
    // Texts are filled before layout because fixLayout measures them, and both run before the base
    // call because that call creates the windows from these descriptors.
    fillTexts();
    fixLayout();
    OVViewController::createControls();
}

void OVSettingsViewController::fillTexts() {
    // Adjacent string literals join at compile time, so the label reads "v " followed by the
    // build's version.
    descriptorForId(kVersion).text = OVString::fromNarrow("v " ORVELLA_VERSION);
    OVAutoPtr<OVString> user;
    OVAutoPtr<OVString> password;
    // When there are no preferences or no saved credentials, the name text stays unset; fixLayout
    // still gives the line its height.
    if (preferences_ != nullptr && preferences_->loadCredentials(user, password)) {
        descriptorForId(kUserName).text = user;
    }
    // Without account state the tier counts as 0, so the screen shows "BASIC" and keeps the
    // upgrade button.
    const int32_t tier = accountState_ ? accountState_->tier() : 0;
    descriptorForId(kTier).text = tierName(tier);
    OVControlDescriptor& button = descriptorForId(kTierButton);
    // The threshold of 5 matches the "BASIC" cut-off in tierName, so any tier with a paid name
    // gets the subscription button instead.
    if (tier >= 5) {
        button.text = OVStr(u"Subscription Information");
        button.commandId = OVCommand::SubscriptionInfo;
    }
    descriptorForId(1012).text = supportEmail();
    // Without account state explicit content reads as off; exactly one of On and Off is always
    // marked.
    const bool on = accountState_ && accountState_->isExplicit();
    descriptorForId(kExplicitOn).on = on;
    descriptorForId(kExplicitOff).on = !on;
}

void OVSettingsViewController::fixLayout() {
    const int W = clientSize().width;
    for (const auto& pair : kPairs) {
        OVControlDescriptor& label = descriptorForId(pair[0]);
        OVControlDescriptor& value = descriptorForId(pair[1]);
        label.width = textWidth(fontFor(label), label.text.get());
        value.width = textWidth(fontFor(value), value.text.get());
        // For example, with W = 480, a label width of 100 and a value width of 60, x = (480 - 168)
        // / 2 = 156. A pair wider than W gets a negative x. Margins are switched off because x is
        // already computed against the full width.
        label.x = (W - (label.width + kPairGap + value.width)) / 2;
        label.useMargins = false;
    }
    for (int id : kSeparators) {
        OVControlDescriptor& line = descriptorForId(id);
        line.x = 0;
        line.width = W;
    }
    // The user name line keeps its height when there is no name to show.
    OVControlDescriptor& user = descriptorForId(kUserName);
    if (const platform::Font* font = fontFor(user)) {
        user.height = font->lineHeight();
    }
    // The margins are 24 units per side, scaled. With scale 1.5 and W = 480, the text width is 480
    // - 72 - 136 = 272.
    const int sideMargins = 2 * int(24 * scale_);
    descriptorForId(kExplicitText).width = W - sideMargins - kChoiceRoom;
}
