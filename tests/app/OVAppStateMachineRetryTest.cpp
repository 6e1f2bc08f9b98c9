// The waits between the retries of a next-track request lost to the network: doubling from
// two seconds, never more than a minute, whatever came before.
#include "app/OVAppStateMachine.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

TEST(OVAppStateMachineRetryTest, WaitsDoubleFromTwoSecondsUpToAMinute) {
    const std::vector<std::pair<int, int>> cases = {
        {0, 2},   {-5, 2},  {2, 4},   {4, 8},   {8, 16},    {16, 32},
        {29, 58}, {30, 60}, {32, 60}, {60, 60}, {1000, 60},
    };
    for (const auto& [previous, next] : cases) {
        EXPECT_EQ(OVAppStateMachine::nextRetryDelaySeconds(previous), next) << previous;
    }
}

TEST(OVAppStateMachineRetryTest, TheSequenceFromTheFirstFailureReachesTheCapAndStays) {
    std::vector<int> waits;
    int wait = 0;
    for (int i = 0; i < 8; ++i) {
        wait = OVAppStateMachine::nextRetryDelaySeconds(wait);
        waits.push_back(wait);
    }
    EXPECT_EQ(waits, (std::vector<int>{2, 4, 8, 16, 32, 60, 60, 60}));
}
