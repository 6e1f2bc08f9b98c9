/*
 * Tests OVUpdateInfo. hasLatest and hasMandatory are true only for non-empty text, setting null
 * counts as no update, and clear leaves both fields as empty strings rather than null.
 */
#include "model/OVUpdateInfo.h"
#include "tests/model/ModelTestSupport.h"

#include <gtest/gtest.h>

TEST(OVUpdateInfoTest, EmptyTextMeansNoUpdate) {
    OVUpdateInfo info;
    EXPECT_FALSE(info.hasMandatory());
    EXPECT_FALSE(info.hasLatest());
    info.setLatest(OVString::copy(u"http://x/latest.CAB"));
    EXPECT_TRUE(info.hasLatest());
    EXPECT_FALSE(info.hasMandatory());
    info.setMandatory(nullptr);
    EXPECT_FALSE(info.hasMandatory());
    info.clear();
    EXPECT_FALSE(info.hasLatest());
    EXPECT_EQ(modeltest::utf8(info.latest()), "");
    EXPECT_EQ(modeltest::utf8(info.mandatory()), "");
}
