/*
 * Tests the ban screen pushed on the default stack. Every button and soft key should post its
 * expected commands, which the fixture's notification recorder collects. The test then checks the
 * heading-and-buttons layout, looks for gold pixels in the rendered heading and saves a
 * screenshot.
 */
#include "tests/ui/UIFixture.h"

#include "platform/window/Button.h"
#include "platform/window/Keys.h"
#include "resources/OVCommand.h"
#include "ui/screens/OVBanViewController.h"

namespace {

using Ban = OVBanViewController;

class BanTest : public UIFixture {
protected:
    // A failed ASSERT here returns only from this helper, not from the calling test.
    void open() {
        screen = OVMake<Ban>();
        OVScreenStack::defaultStack()->push(screen.get(), 0, false, 0);
        ASSERT_NE(screen->window(), nullptr);
    }
    OVAutoPtr<Ban> screen;
};

TEST_F(BanTest, EveryChoiceIsSentAndThenClosesTheScreen) {
    struct Case {
        const char* what;
        // When id is 0, the case presses the soft key in key instead of clicking a button.
        int id;  // a button, or 0 for a soft key
        int key; // the soft key pressed when id is 0
        std::vector<int> commands;
    } cases[] = {
        {"Ban Track", Ban::BanTrackId, 0, {OVCommand::BanTrack, OVCommand::Back}},
        {"Ban Artist", Ban::BanArtistId, 0, {OVCommand::BanArtist, OVCommand::Back}},
        {"Cancel button", Ban::CancelId, 0, {OVCommand::RefreshRating, OVCommand::Back}},
        {"Cancel soft key", 0, platform::KeyF1, {OVCommand::RefreshRating, OVCommand::Back}},
        {"Settings soft key", 0, platform::KeyF2, {OVCommand::ShowSettings}},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing the list before each case means only that case's commands are compared.
        recorder.commands.clear();
        if (c.id != 0) {
            auto* button = dynamic_cast<platform::Button*>(screen->descriptorForId(c.id).window);
            ASSERT_NE(button, nullptr);
            button->click();
        } else {
            host.pressKey(c.key);
        }
        // drainCommands dispatches queued notifications first, so the commands are counted only
        // after delivery.
        EXPECT_EQ(recorder.drainCommands(), c.commands);
    }
    // The action key on the focused first button is a press of it.
    recorder.commands.clear();
    host.pressKey(platform::KeyReturn);
    EXPECT_EQ(recorder.drainCommands(), (std::vector<int>{OVCommand::BanTrack, OVCommand::Back}));
    // Other codes (focus changes) and ids outside the table send nothing.
    recorder.commands.clear();
    // command() returns false for a focus change and for an id outside the table, and posts
    // nothing.
    EXPECT_FALSE(screen->command(Ban::BanTrackId, platform::CodeSetFocus, nullptr));
    EXPECT_FALSE(screen->command(999, platform::CodeClicked, nullptr));
    EXPECT_EQ(recorder.drainCommands(), std::vector<int>{});
}

TEST_F(BanTest, HeadingAndThreeCentredButtons) {
    open();
    const int W = screen->window()->rect().width;
    const OVControlDescriptor& heading = screen->descriptorForId(Ban::HeadingId);
    EXPECT_EQ(heading.y, 13);
    // On a 480-wide screen, a 200-wide control centres at x = 140.
    EXPECT_EQ(heading.x, (W - heading.width) / 2);
    int above = heading.y + heading.height;
    for (int id : {Ban::BanTrackId, Ban::BanArtistId, Ban::CancelId}) {
        SCOPED_TRACE(id);
        const OVControlDescriptor& d = screen->descriptorForId(id);
        EXPECT_EQ(d.width, 200);
        EXPECT_GT(d.height, 0);
        EXPECT_EQ(d.x, (W - 200) / 2);
        // Each button sits 16 pixels below the bottom of the control above it, starting from the
        // heading.
        EXPECT_EQ(d.y, above + 16);
        above = d.y + d.height;
    }
    std::string text = host.desktop().describeText();
    for (const char* expected : {"What Would You Like To Ban?", "Ban Track", "Ban Artist",
                                 "SOFTKEY id=40023", "SOFTKEY id=40007"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
    // The heading is gold.
    const platform::Canvas& c = host.render();
    int gold = 0;
    for (int y = heading.y; y < heading.y + heading.height; ++y) {
        for (int x = heading.x; x < heading.x + heading.width; ++x) {
            platform::Rgb p = c.pixel(x, y);
            // Pixels are packed as red, green and blue bytes from the high end; each pixel with
            // strong red, fairly strong green and little blue counts as one gold pixel.
            gold += ((p >> 16) & 0xff) > 0xC0 && ((p >> 8) & 0xff) > 0x90 && (p & 0xff) < 0x60;
        }
    }
    EXPECT_GT(gold, 20);
    // outputPath uses the test output folder from the environment, or the temp directory when it
    // is unset.
    EXPECT_TRUE(host.writePng(outputPath("ban.png")));
}

} // namespace
