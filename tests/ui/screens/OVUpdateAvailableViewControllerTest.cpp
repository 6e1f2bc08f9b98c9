/*
 * Checks the update-available screen for three combinations of mandatory and latest package
 * addresses in the shared account state's update info. Each case pushes a fresh screen, compares
 * its three text lines (ids 1000 to 1002) and their colour, and checks that the buttons (1003,
 * 1004) sit 40 below the third line. It then taps both buttons and expects Update and then
 * SkipUpdate, checks the layout and saves a picture.
 */
#include "tests/ui/UIFixture.h"
#include "tests/ui/screens/ControlLayoutChecks.h"

#include "model/OVAccountState.h"
#include "resources/OVCommand.h"
#include "ui/screens/OVUpdateAvailableViewController.h"

#include <string>
#include <vector>

namespace {

class UpdateAvailableTest : public UIFixture {
protected:
    UpdateAvailableTest() : state(OVAccountState::sharedState()) {}
    // The account state is shared across tests, so the update info is cleared here to keep one
    // test's addresses out of the next.
    ~UpdateAvailableTest() override { state->updateInfo()->clear(); }

    OVAutoPtr<OVAccountState> state;
};

} // namespace

TEST_F(UpdateAvailableTest, LinesSayWhetherTheUpdateIsMandatory) {
    const char16_t kPackage[] = u"http://www.orvella.localhost/downloads/OrvellaRadio-1.0.155.CAB";
    struct Case {
        const char* name;
        const char16_t* mandatory;
        const char16_t* latest;
        // Mandatory cases leave the third line as an empty string, which is still compared.
        const char* lines[3];
    } cases[] = {
        {"mandatory",
         kPackage,
         kPackage,
         {"A mandatory update is", "required to use Orvella Radio.", ""}},
        {"mandatory only",
         kPackage,
         u"",
         {"A mandatory update is", "required to use Orvella Radio.", ""}},
        {"optional",
         u"",
         kPackage,
         {"An update is currently available", "for Orvella Radio. Would you like",
          "to update now?"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A non-empty mandatory address picks the mandatory text even when a latest address is
        // also set, as the "mandatory" case shows. Only an empty mandatory address gives the
        // optional wording.
        state->updateInfo()->setMandatory(OVStr(c.mandatory));
        state->updateInfo()->setLatest(OVStr(c.latest));
        // Cleared per case so that the later drain sees only this case's two taps.
        recorder.commands.clear();
        auto screen = OVMake<OVUpdateAvailableViewController>();
        OVScreenStack::defaultStack()->push(screen.get(), 0, false, 0);
        // Five controls: three text lines and two buttons.
        ASSERT_EQ(screen->controlCount(), 5);
        EXPECT_EQ(OVViewController::currentMenuBar(), nullptr);
        for (int i = 0; i < 3; ++i) {
            const OVControlDescriptor& line = screen->descriptorForId(1000 + i);
            EXPECT_EQ(line.text->utf8(), c.lines[i]) << i;
            EXPECT_EQ(line.textColor, 1621479u);
        }
        // The buttons sit in the same place whether the last line is empty or not.
        EXPECT_EQ(screen->descriptorForId(1003).y,
                  screen->descriptorForId(1002).y + screen->descriptorForId(1002).height + 40);
        // The third line keeps a height even when its text is empty, which is what keeps the
        // buttons from moving up.
        EXPECT_GT(screen->descriptorForId(1002).height, 0);
        for (int id : {1003, 1004}) {
            EXPECT_EQ(screen->descriptorForId(id).width, 200);
            // The taps go in id order, which fixes the expected order Update, SkipUpdate.
            host.tap(centreOf(screen->descriptorForId(id).window));
        }
        EXPECT_EQ(recorder.drainCommands(),
                  (std::vector<int>{OVCommand::Update, OVCommand::SkipUpdate}));
        layoutchecks::expectTidyLayout(*screen);
        EXPECT_TRUE(host.writePng(outputPath(std::string("update-") + c.name + ".png")));
        // Emptying the stack makes the next case's screen the only one shown.
        OVScreenStack::defaultStack()->removeAll();
    }
}
