#pragma once

#include "foundation/OVAutoPtr.h"
#include "foundation/OVObject.h"
#include "foundation/OVString.h"

#include <cstdint>
#include <utility>

// A store message with an optional icon and where the icon goes beside the text.
class OVUpgradeTextWithIcon : public OVObject {
public:
    enum IconLocation : int32_t { TopLeft = 0, TopCenter = 1, TopRight = 2, Left = 3, Right = 4 };

    OVAutoPtr<OVString> text() const { return text_; }
    OVAutoPtr<OVString> icon() const { return icon_; }
    int32_t iconLocation() const { return iconLocation_; }
    void setText(OVAutoPtr<OVString> value) { text_ = std::move(value); }
    void setIcon(OVAutoPtr<OVString> value) { icon_ = std::move(value); }
    void setIconLocation(int32_t value) { iconLocation_ = value; }

    // The location an "icon-location" value names (exact, lower-case); anything else,
    // or no value, is the top left.
    static int32_t iconLocationOf(const OVString* value);

private:
    OVAutoPtr<OVString> text_;
    OVAutoPtr<OVString> icon_;
    int32_t iconLocation_ = TopLeft;
};
