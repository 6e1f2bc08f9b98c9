/*
 * Tests two static helpers of OVStationCategory. decodeName replaces the five XML entities
 * case-sensitively in one left-to-right pass, leaves unknown or unterminated ampersand sequences
 * as they are, and gives empty text for null. isSpecialName matches five fixed names exactly,
 * counting case and trailing spaces.
 */
#include "model/OVStationCategory.h"
#include "tests/model/ModelTestSupport.h"

#include <gtest/gtest.h>

using modeltest::utf8;

TEST(OVStationCategoryTest, DecodesNamesInOnePass) {
    struct Case {
        const char16_t* in;
        const char* out;
    };
    // "&amp;lt;" becomes "&lt;", not "<", since text produced by a replacement is not looked at
    // again.
    const Case cases[] = {
        {u"Rock &amp; Roll", "Rock & Roll"},
        {u"&lt;b&gt;", "<b>"},
        {u"&apos;90s &quot;hits&quot;", "'90s \"hits\""},
        // The replacement is not scanned again.
        {u"&amp;lt;", "&lt;"},
        {u"&amp;amp;", "&amp;"},
        {u"&nbsp; & &am &", "&nbsp; & &am &"},
        {u"&", "&"},
        {u"", ""},
        {u"&AMP;", "&AMP;"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8(OVStationCategory::decodeName(OVString::copy(c.in).get())), c.out);
    }
    EXPECT_EQ(utf8(OVStationCategory::decodeName(nullptr)), "");
}

TEST(OVStationCategoryTest, SpecialNamesAreExact) {
    struct Case {
        const char16_t* name;
        bool special;
    };
    const Case cases[] = {
        {u"Favorites", true},
        {u"Custom Stations", true},
        {u"Top Stations", true},
        {u"Recently Played", true},
        {u"Orvella Spotlight", true},
        {u"Favorites ", false},
        {u"favorites", false},
        {u"Rock", false},
        {u"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OVStationCategory::isSpecialName(OVString::copy(c.name).get()), c.special)
            << OVString::copy(c.name)->utf8();
    }
    EXPECT_FALSE(OVStationCategory::isSpecialName(nullptr));
}
