/*
 * Tests the message screen in its three forms (two buttons, one button, and progress with an
 * animation) and the intro screen. Each screen is pushed on the default screen stack and checked
 * through what the desktop then holds. countOf counts desktop controls of one kind, commands reach
 * the fixture's recorder, and screenshots go to the output path.
 */
#include "UIFixture.h"

#include "platform/window/Button.h"
#include "platform/window/Keys.h"
#include "ui/screens/OVIntroViewController.h"
#include "ui/screens/OVMessageViewController.h"

namespace {

class MessageTest : public UIFixture {
protected:
    // Each matching kind adds 1, since the bool converts to 0 or 1.
    int countOf(const std::string& kind) {
        int n = 0;
        for (const auto& c : host.desktop().describe()) {
            n += c.kind == kind;
        }
        return n;
    }
};

} // namespace

TEST_F(MessageTest, ButtonFormWithTwoCaptions) {
    auto screen = OVMake<OVMessageViewController>(
        OVStr(u"Sign-in failed").get(),
        OVStr(u"The user name or password is not correct. Please try again.").get(),
        OVStr(u"Try Again").get(), OVStr(u"Cancel").get(), false, 40001, 40002, 0);
    // Five controls with two captions; the one-caption form at 542 has four.
    EXPECT_EQ(screen->controlCount(), 5);
    OVScreenStack::defaultStack()->push(screen.get(), 0, false, 0);
    EXPECT_EQ(countOf("BUTTON"), 2);
    EXPECT_EQ(countOf("ANIMATION"), 0);
    const OVControlDescriptor& first = screen->descriptorForId(1003);
    const OVControlDescriptor& second = screen->descriptorForId(1004);
    const OVControlDescriptor& message = screen->descriptorForId(1002);
    // Buttons are stacked 20 pixels apart below the message.
    EXPECT_EQ(first.y, message.y + message.height + 20);
    EXPECT_EQ(second.y, first.y + first.height + 20);
    // 480 less a 24-pixel margin on each side.
    EXPECT_EQ(message.width, 480 - 48);
    // The click comes first, so 40002 is recorded before the Return key's 40001.
    dynamic_cast<platform::Button*>(second.window)->click();
    host.pressKey(platform::KeyReturn); // the first button has the focus
    EXPECT_EQ(recorder.drainCommands(), (std::vector<int>{40002, 40001}));
    EXPECT_TRUE(host.writePng(outputPath("message-buttons.png")));
}

TEST_F(MessageTest, WithoutSecondCaptionThereIsOneButton) {
    auto screen = OVMake<OVMessageViewController>(OVStr(u"Notice").get(), OVStr(u"Done.").get(),
                                                  OVStr(u"OK").get(), false, 40001, 132);
    EXPECT_EQ(screen->controlCount(), 4);
    OVScreenStack::defaultStack()->push(screen.get(), 0, false, 0);
    EXPECT_EQ(countOf("BUTTON"), 1);
    EXPECT_EQ(countOf("SOFTKEY"), 1);
}

TEST_F(MessageTest, ProgressFormShowsTheAnimationAboveTheMessageAndTheLogo) {
    // The check is replaced only while the screen is built and is reset right after; the "Using
    // orvella.properties file" text checked below relies on it returning true.
    OVMessageViewController::setPropertiesFileCheck([] { return true; });
    auto screen = OVMake<OVMessageViewController>(OVStr(u"").get(), OVStr(u"Signing in...").get(),
                                                  nullptr, true, 0, 136);
    OVMessageViewController::setPropertiesFileCheck(nullptr);
    EXPECT_EQ(screen->controlCount(), 4);
    OVScreenStack::defaultStack()->push(screen.get(), 0, false, 0);
    EXPECT_EQ(countOf("BUTTON"), 0);
    EXPECT_EQ(countOf("ANIMATION"), 1);
    const OVControlDescriptor& message = screen->descriptorForId(1002);
    const int H = screen->window()->rect().height;
    // The message ends 14 + 13 pixels above the bottom: with H = 700 and a height of 60, y = 700 −
    // 60 − 27 = 613.
    EXPECT_EQ(message.y, H - message.height - 14 - 13);
    std::string text = host.desktop().describeText();
    EXPECT_NE(text.find("Using orvella.properties file"), std::string::npos) << text;
    EXPECT_NE(text.find("SOFTKEY id=40001"), std::string::npos);
    // The animation is the fourth control, above the message.
    const OVControlDescriptor& animation = screen->descriptorForId(1003);
    // The lookup by 1003 is expected to give the control with id 1005, which sits 14 pixels above
    // the message.
    EXPECT_EQ(animation.id, 1005);
    EXPECT_EQ(animation.y, message.y - animation.height - 14);
    // The logo's gold emblem sits at 150 px from the top.
    const platform::Canvas& c = host.render();
    int gold = 0;
    for (int y = 150; y < 260; ++y) {
        for (int x = 0; x < 480; x += 2) {
            platform::Rgb p = c.pixel(x, y);
            // A pixel counts as gold when red > 0xC0, green > 0x90 and blue < 0x60. Every other
            // column is sampled over rows 150–259, so more than 100 hits out of 240 × 110 samples
            // are required.
            gold += ((p >> 16) & 0xff) > 0xC0 && ((p >> 8) & 0xff) > 0x90 && (p & 0xff) < 0x60;
        }
    }
    EXPECT_GT(gold, 100);
    EXPECT_TRUE(host.writePng(outputPath("message-progress.png")));
}

TEST_F(MessageTest, IntroScreenHasTheExitSoftKey) {
    auto intro = OVMake<OVIntroViewController>();
    OVScreenStack::defaultStack()->push(intro.get(), 0, false, 0);
    std::string text = host.desktop().describeText();
    EXPECT_NE(text.find("SOFTKEY id=40000"), std::string::npos) << text;
    EXPECT_NE(text.find("text=\"Exit\""), std::string::npos) << text;
    // F1 is the Exit soft key and sends 40000.
    host.pressKey(platform::KeyF1);
    EXPECT_EQ(recorder.drainCommands(), (std::vector<int>{40000}));
    EXPECT_TRUE(host.writePng(outputPath("intro.png")));
}
