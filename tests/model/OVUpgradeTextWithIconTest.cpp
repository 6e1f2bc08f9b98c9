/*
 * Checks how OVUpgradeTextWithIcon::iconLocationOf maps an attribute string to an icon location.
 * Only the five exact lowercase names map to 1 through 4. Any other value gives 0, including a
 * different case, a trailing blank, an empty string or a null pointer, and a default-constructed
 * object also reports 0.
 */
#include "model/OVUpgradeTextWithIcon.h"

#include <gtest/gtest.h>

TEST(OVUpgradeTextWithIconTest, IconLocations) {
    struct Case {
        const char16_t* value; // null: attribute absent
        int32_t location;
    };
    const Case cases[] = {
        {u"top-left", 0},  {u"top-center", 1}, {u"top-right", 2}, {u"left", 3}, {u"right", 4},
        {u"Top-Right", 0}, {u"bottom", 0},     {u"", 0},          {nullptr, 0}, {u"right ", 0},
    };
    for (const Case& c : cases) {
        // A null entry leaves value null, so iconLocationOf is also exercised with a null string,
        // not just an empty one.
        OVAutoPtr<OVString> value = c.value ? OVString::copy(c.value) : nullptr;
        EXPECT_EQ(OVUpgradeTextWithIcon::iconLocationOf(value.get()), c.location);
    }
    EXPECT_EQ(OVUpgradeTextWithIcon().iconLocation(), 0);
}
