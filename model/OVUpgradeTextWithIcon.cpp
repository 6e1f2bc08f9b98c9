/*
 * Maps an "icon-location" string to an IconLocation value by exact comparison.
 */
#include "model/OVUpgradeTextWithIcon.h"

#include <string_view>

int32_t OVUpgradeTextWithIcon::iconLocationOf(const OVString* value) {
    std::u16string_view text = OVString::viewOf(value);
    if (text == u"top-center") {
        return TopCenter;
    }
    if (text == u"top-right") {
        return TopRight;
    }
    if (text == u"left") {
        return Left;
    }
    if (text == u"right") {
        return Right;
    }
    // Any other text falls through to TopLeft, as "top-left" does too.
    return TopLeft;
}
