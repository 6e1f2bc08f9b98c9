#include "platform/device/WirelessSwitch.h"

#include <gtest/gtest.h>

namespace {

TEST(WirelessSwitchTest, WithoutASystemBusThereIsNoSwitch) {
    std::string reason;
    auto sw = platform::WirelessSwitch::load(&reason);
    EXPECT_EQ(sw, nullptr);
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(platform::WirelessSwitch::load(nullptr), nullptr);
}

} // namespace
