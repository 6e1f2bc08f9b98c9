// What the desktop's media controls show for each player state. The adapter's traffic with
// the bus is covered end to end in tests/e2e/E2EDesktopTest.cpp.
#include "app/OVDesktopAdapter.h"

#include <gtest/gtest.h>

namespace {

using Status = OVDesktopAdapter::Status;

TEST(OVDesktopAdapterTest, PlayerStatesMapToTheDesktopStatus) {
    struct Case {
        int32_t state;
        Status before;
        Status after;
    } cases[] = {
        {3, Status::Stopped, Status::Playing}, // playing
        {4, Status::Paused, Status::Playing},  // scanning forward still plays
        {5, Status::Paused, Status::Playing},  // scanning back
        {2, Status::Playing, Status::Paused},  // paused
        {1, Status::Playing, Status::Stopped}, // stopped
        {8, Status::Playing, Status::Stopped}, // media ended
        {10, Status::Paused, Status::Stopped}, // ready, nothing loaded
        {0, Status::Playing, Status::Stopped}, // undefined
        {6, Status::Playing, Status::Playing}, // buffering keeps what was
        {6, Status::Paused, Status::Paused},    {7, Status::Stopped, Status::Stopped}, // waiting
        {9, Status::Playing, Status::Playing}, // changing media
        {11, Status::Paused, Status::Paused},  // reconnecting
        {-1, Status::Paused, Status::Paused},  // unknown numbers change nothing
        {99, Status::Playing, Status::Playing},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OVDesktopAdapter::statusFor(c.state, c.before), c.after) << "state " << c.state;
    }
}

} // namespace
