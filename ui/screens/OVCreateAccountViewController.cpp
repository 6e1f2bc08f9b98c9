#include "ui/screens/OVCreateAccountViewController.h"

#include "platform/graphics/Font.h"
#include "platform/window/Edit.h"
#include "resources/OVCommand.h"
#include "resources/OVResourceId.h"
#include "ui/OVColour.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Vertical gap between the rows of the form.
constexpr int kRowGap = 8;
constexpr int kLabelWidth = 120;
constexpr int kChoiceWidth = 116;
// The form is dense: its buttons are lower than the button pictures, which stretch.
constexpr int kChoiceHeight = 44;
constexpr int kButtonHeight = 48;

constexpr int32_t kPassword = int32_t(platform::Edit::kStylePassword);
constexpr int32_t kFirstChoice = kOVStyleRadioMark | kOVStyleGroup;
constexpr int32_t kSecondChoice = kOVStyleRadioMark;

// A label of the form's left column, below the control vAnchor. A label too long for the
// column wraps onto a second line (whole words only: a one-word label is never split).
OVControlDescriptor label(int id, const char16_t* text, int vAnchor, int y) {
    const bool twoWords = std::u16string_view(text).find(u' ') != std::u16string_view::npos;
    return {.id = id,
            .kind = OVControlLabel,
            .text = OVStr(text),
            .style = twoWords ? kOVStyleWrap : 0,
            .fontSize = 8,
            .fontWeight = 700,
            .textColor = OVColour::White,
            .y = y,
            .width = kLabelWidth,
            .hAlign = 1,
            .vAlign = 1,
            .vAnchor = vAnchor,
            .useMargins = true};
}

// An edit field right of its label; vAlign 0 centres it on vAnchor, 1 places it below.
OVControlDescriptor field(int id, int32_t style, int width, int hAnchor, int vAlign, int vAnchor,
                          int y) {
    return {.id = id,
            .kind = OVControlEdit,
            .style = style,
            .fontSize = 9,
            .fontWeight = 400,
            .textColor = OVColour::White,
            .x = 8,
            .y = y,
            .width = width,
            .hAlign = 1,
            .hAnchor = hAnchor,
            .vAlign = vAlign,
            .vAnchor = vAnchor};
}

// One button of a choice pair: right of hAnchor (inset x), placed by vAlign on vAnchor.
OVControlDescriptor choice(int id, const char16_t* text, int32_t style, int fontSize, int x,
                           int hAnchor, int vAlign, int vAnchor, int y) {
    return {.id = id,
            .kind = OVControlButton,
            .text = OVStr(text),
            .altText = OVStr(text),
            .style = style,
            .fontSize = fontSize,
            .fontWeight = 700,
            .textColor = OVColour::White,
            .imageId = OVResourceId::ButtonLook,
            .x = x,
            .y = y,
            .width = kChoiceWidth,
            .height = kChoiceHeight,
            .hAlign = 1,
            .hAnchor = hAnchor,
            .vAlign = vAlign,
            .vAnchor = vAnchor,
            .on = (style & kOVStyleGroup) != 0};
}

OVControlDescriptor button(int id, const char16_t* text, int command, int vAnchor, int y) {
    // The group mark ends the newsletter pair's radio group before these buttons.
    return {.id = id,
            .kind = OVControlButton,
            .text = OVStr(text),
            .style = kOVStyleGroup,
            .fontSize = 7,
            .fontWeight = 700,
            .textColor = OVColour::White,
            .imageId = OVResourceId::ButtonLook,
            .commandId = command,
            .y = y,
            .height = kButtonHeight,
            .hAlign = 0,
            .vAlign = 1,
            .vAnchor = vAnchor};
}

const OVControlDescriptor kCreateAccountControls[] = {
    {.id = 1000,
     .kind = OVControlLabel,
     .text = OVStr(u"Create a Free Orvella Account"),
     .fontSize = 10,
     .fontWeight = 700,
     .textColor = OVColour::Gold,
     .y = 0,
     .hAlign = 0,
     .vAlign = 1,
     .useMargins = true},
    label(1001, u"Email:", 1000, 24),
    field(1002, 0, 0, 1001, 0, 1001, 0),
    label(1003, u"Password:", 1002, kRowGap),
    field(1004, kPassword, 0, 1003, 0, 1003, 0),
    label(1005, u"Verify", 1004, kRowGap),
    label(1006, u"Password:", 1005, 0),
    field(1007, kPassword, 0, 1006, 1, 1004, kRowGap),
    label(1008, u"Year of Birth:", 1007, kRowGap),
    field(1009, 0, 120, 1008, 0, 1008, 0),
    label(1010, u"Postal Code:", 1009, kRowGap),
    field(1011, 0, 120, 1010, 0, 1010, 0),
    label(1012, u"Gender:", 1011, kRowGap + 4),
    choice(1013, u"Male", kFirstChoice, 7, 8, 1012, 0, 1012, 0),
    choice(1014, u"Female", kSecondChoice, 7, 0, 1013, 0, 1013, 0),
    label(1015, u"Explicit", 1013, kRowGap),
    label(1016, u"Content:", 1015, 0),
    choice(1017, u"On", kFirstChoice, 7, 8, 1016, 1, 1013, kRowGap),
    choice(1018, u"Off", kSecondChoice, 7, 0, 1017, 0, 1017, 0),
    {.id = 1019,
     .kind = OVControlLabel,
     .text = OVStr(u"Sign me up for the Orvella NewsLetter:"),
     .style = kOVStyleWrap,
     .fontSize = 8,
     .fontWeight = 700,
     .textColor = OVColour::White,
     .y = kRowGap,
     .hAlign = 1,
     .vAlign = 1,
     .vAnchor = 1017,
     .useMargins = true},
    choice(1020, u"Yes", kFirstChoice, 8, 8, 1012, 1, 1019, 8),
    choice(1021, u"No", kSecondChoice, 8, 0, 1020, 0, 1020, 0),
    button(1022, u"Create Account", OVCommand::CreateAccount, 1020, 18),
    {.id = 1023,
     .kind = OVControlLabel,
     .text = OVStr(u"By creating an account, you agree to the terms of use."),
     .style = kOVStyleWrap | kOVStyleCentre,
     .fontSize = 7,
     .fontWeight = 400,
     .textColor = OVColour::Secondary,
     .y = 12,
     .hAlign = 0,
     .vAlign = 1,
     .vAnchor = 1022,
     .useMargins = true},
    button(1024, u"Terms of Use", OVCommand::ShowTerms, 1023, 8),
};

constexpr size_t kLimits[] = {
    OVCreateAccountViewController::kEmailLimit,
    OVCreateAccountViewController::kPasswordLimit,
    0, // the confirmation is compared, not stored
    OVCreateAccountViewController::kBirthYearLimit,
    OVCreateAccountViewController::kPostalCodeLimit,
};
constexpr size_t kPostalCode = 4;

} // namespace

OVCreateAccountViewController::OVCreateAccountViewController()
    : OVViewController(kCreateAccountControls, std::size(kCreateAccountControls),
                       OVResourceId::BarCreateCancel) {
    initialFocusId_ = 1022;
}

void OVCreateAccountViewController::createControls() {
    // Whatever was set before the window existed is what the controls start with.
    for (size_t i = 0; i < kFieldIds.size(); ++i) {
        if (fields_[i]) {
            descriptorForId(kFieldIds[i]).text = fields_[i];
        }
    }
    for (size_t i = 0; i < kChoiceIds.size(); ++i) {
        descriptorForId(kChoiceIds[i]).on = choices_[i];
        descriptorForId(kChoiceIds[i] + 1).on = !choices_[i];
    }
    alignRows();
    OVViewController::createControls();
    for (size_t i = 0; i < kFieldIds.size(); ++i) {
        if (auto* edit = dynamic_cast<platform::Edit*>(descriptorForId(kFieldIds[i]).window)) {
            edit->setLimit(kLimits[i]);
        }
    }
}

void OVCreateAccountViewController::destroyControls() {
    for (size_t i = 0; i < kFieldIds.size(); ++i) {
        fields_[i] = fieldText(i);
    }
    for (size_t i = 0; i < kChoiceIds.size(); ++i) {
        choices_[i] = firstChoiceOn(i);
    }
    OVViewController::destroyControls();
}

void OVCreateAccountViewController::alignRows() {
    // Each row is a label column beside a field or choice of another height. Whichever is
    // taller sets the row: a taller field moves its label down by what would stick out
    // above it, and labels taller than their row push the next row down by the rest.
    const platform::Font* fieldFont = OVSurface::font(0, 9, 400);
    const int fieldHeight =
        (fieldFont != nullptr ? fieldFont->measure("X").height : 0) + 2 * int(8 * scale_);
    auto heightOf = [&](const OVControlDescriptor& d) {
        if (d.kind == OVControlEdit) {
            return fieldHeight;
        }
        const platform::Font* font = fontFor(d);
        if (d.kind != OVControlLabel || font == nullptr) {
            return d.height;
        }
        return (d.style & kOVStyleWrap) != 0 ? font->measure(d.text->utf8(), d.width).height
                                             : font->lineHeight();
    };
    // How far the labels of a row reach below the row's field or first choice.
    std::vector<std::pair<int, int>> below;
    auto reachBelow = [&below](int id) {
        for (const auto& [rowId, pixels] : below) {
            if (rowId == id) {
                return pixels;
            }
        }
        return 0;
    };
    for (size_t i = 0; i < controls_.size(); ++i) {
        OVControlDescriptor& d = controls_[i];
        if (d.vAlign == 1) {
            d.y += reachBelow(d.vAnchor);
        }
        if (d.kind != OVControlLabel || i + 1 >= controls_.size()) {
            continue;
        }
        // A row of one label with its field or choice centred on it.
        const OVControlDescriptor& next = controls_[i + 1];
        if (next.vAlign == 0 && next.vAnchor == d.id) {
            const int labelHeight = heightOf(d);
            const int rowHeight = heightOf(next);
            d.y += std::max(0, (rowHeight - labelHeight) / 2);
            below.emplace_back(next.id, std::max(0, (labelHeight - rowHeight) / 2));
        }
        // A row of two stacked labels with its field or choice level with the first.
        if (i + 2 < controls_.size() && next.kind == OVControlLabel && next.vAnchor == d.id &&
            controls_[i + 2].vAlign == 1 && controls_[i + 2].vAnchor == d.vAnchor) {
            const OVControlDescriptor& row = controls_[i + 2];
            below.emplace_back(row.id, std::max(0, heightOf(d) + heightOf(next) - heightOf(row)));
        }
    }
}

OVAutoPtr<OVString> OVCreateAccountViewController::fieldText(size_t field) {
    if (auto* edit = dynamic_cast<platform::Edit*>(descriptorForId(kFieldIds[field]).window)) {
        return OVString::copy(edit->value());
    }
    return fields_[field] ? OVString::copy(fields_[field]->view()) : OVString::copy(u"");
}

bool OVCreateAccountViewController::firstChoiceOn(size_t choice) {
    const OVControlDescriptor& d = descriptorForId(kChoiceIds[choice]);
    return d.id != 0 ? d.on : choices_[choice];
}

OVAutoPtr<OVString> OVCreateAccountViewController::email() {
    return fieldText(0);
}
OVAutoPtr<OVString> OVCreateAccountViewController::password() {
    return fieldText(1);
}
OVAutoPtr<OVString> OVCreateAccountViewController::passwordConfirmation() {
    return fieldText(2);
}
OVAutoPtr<OVString> OVCreateAccountViewController::birthYear() {
    return fieldText(3);
}
OVAutoPtr<OVString> OVCreateAccountViewController::postalCode() {
    return fieldText(kPostalCode);
}

void OVCreateAccountViewController::setPostalCode(const OVString* text) {
    fields_[kPostalCode] = OVString::copy(OVString::viewOf(text));
    if (auto* edit =
            dynamic_cast<platform::Edit*>(descriptorForId(kFieldIds[kPostalCode]).window)) {
        edit->setValue(std::u16string(fields_[kPostalCode]->view()));
    }
}

OVAutoPtr<OVString> OVCreateAccountViewController::gender() {
    return OVStr(firstChoiceOn(0) ? u"M" : u"F");
}
OVAutoPtr<OVString> OVCreateAccountViewController::explicitContent() {
    return OVStr(firstChoiceOn(1) ? u"1" : u"0");
}
OVAutoPtr<OVString> OVCreateAccountViewController::newsletter() {
    return OVStr(firstChoiceOn(2) ? u"Y" : u"N");
}
