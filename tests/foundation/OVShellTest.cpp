// Built twice: as a Pocket PC and, through ORVELLA_DEVICE_PROFILE, as a Smartphone. The
// rule under test is the same in both programs: the input panel and the shell's handling
// of activation and setting changes exist on a Pocket PC only, and every wrapper of a
// missing function does nothing and returns 0.
#include "foundation/OVShell.h"
#include "LogTestSupport.h"
#include "foundation/OVDeviceIdentity.h"
#include "foundation/OVLogFile.h"
#include "foundation/OVModuleLoggers.h"
#include "platform/shell/Shell.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

class OVShellTest : public ::testing::Test {
protected:
    OVShellTest() : log_(folder_.path() / "shell.log") { gLogShell->setFile(&log_); }
    ~OVShellTest() override { gLogShell->setFile(&OVLogFile::shared()); }
    std::string logged() { return TempFolder::read(log_.path()); }

    TempFolder folder_;
    OVLogFile log_;
};

TEST_F(OVShellTest, ActivationAndSettingChangesAreHandledOnAPocketPCOnly) {
    OVShell shell;
    const bool pocketPC = OVDeviceIdentity::isPocketPC();
    const int handled = pocketPC ? 1 : 0;
    EXPECT_EQ(shell.handleActivate(nullptr, 1, 0, nullptr), handled);
    EXPECT_EQ(shell.handleSettingChange(nullptr, 0, 0, nullptr), handled);
    const std::string text = logged();
    EXPECT_EQ(text.find("info: OVShell (THREAD) Call SHHandleWMActivate\n") != std::string::npos,
              pocketPC)
        << text;
    EXPECT_EQ(text.find("info: OVShell (THREAD) Call SHHandleWMSettingChange\n") !=
                  std::string::npos,
              pocketPC)
        << text;
    if (!pocketPC) {
        EXPECT_EQ(text, "") << "a Smartphone logs nothing for them";
        EXPECT_EQ(shell.sipPreference(nullptr, OVShell::kSipUp), 0);
    }
}

TEST_F(OVShellTest, RunsAsTheHandsetItWasBuiltFor) {
    // Guards the test above: the Smartphone program must really run as one.
    const char* profile = std::getenv("ORVELLA_DEVICE_PROFILE");
    const bool smartphone = profile != nullptr && std::string(profile).rfind("SmartPhone/", 0) == 0;
    EXPECT_EQ(OVDeviceIdentity::platformClass(),
              smartphone ? OVDeviceIdentity::SmartphoneWM6 : OVDeviceIdentity::PocketPCWM6);
}

TEST_F(OVShellTest, WithoutTheShellLibraryEveryWrapperDoesNothing) {
    OVShell shell(false);
    EXPECT_EQ(shell.initExtraControls(), 0);
    EXPECT_EQ(shell.sipPreference(nullptr, OVShell::kSipUp), 0);
    EXPECT_EQ(shell.handleActivate(nullptr, 1, 0, nullptr), 0);
    EXPECT_EQ(shell.handleSettingChange(nullptr, 0, 0, nullptr), 0);
    // The caller then shows no soft keys.
    EXPECT_EQ(shell.createMenuBar({nullptr, 131}), nullptr);
    // Opening a document reports true whatever happens.
    EXPECT_TRUE(shell.openDocument(nullptr, u"\\Temp\\OrvellaRadio.CAB"));
    EXPECT_EQ(logged(), "");
}

TEST_F(OVShellTest, AMenuBarNeedsABarResourceAndAnOwner) {
    OVShell shell;
    EXPECT_EQ(shell.createMenuBar({nullptr, 131}), nullptr) << "no owner window";
    EXPECT_EQ(shell.createMenuBar({nullptr, 12345}), nullptr) << "not a soft-key bar";
}

} // namespace
