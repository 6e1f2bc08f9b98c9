/*
 * Tests that OVPhoneHandler posts notification 54 each time bit 0x00010000 of the Phone key's
 * Status value turns on, and expects no post for other bits, for clearing the bit, or for a value
 * already set when the handler is built. Each test gets its own registry database in a folder
 * named after the process and the test. Values are written through that Registry, and
 * MainLoop::runUntil lets the handler's checks and queued notifications run before
 * PlaybackNotifications counts them. Other tests have a separate writer program change the value,
 * call the static callback directly, and check that a destroyed handler stops reacting.
 */
#include "playback/OVPhoneHandler.h"
#include "platform/loop/MainLoop.h"
#include "platform/registry/Registry.h"
#include "tests/playback/PlaybackTestSupport.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Passed to posix_spawn so the writer child inherits this process's environment.
extern char** environ;

using platform::MainLoop;
using platform::Registry;
using platform::RegistryRoot;
using platform::RegistryValue;

namespace {

const char16_t* const kKey = u"System\\State\\Phone";

class OVPhoneHandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The pid and test name keep parallel runs and separate tests from sharing a database, and
        // remove_all clears anything left by an earlier run.
        dir_ = std::filesystem::temp_directory_path() /
               ("orvella-phone-" + std::to_string(::getpid()) + "-" + info->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        registry_ = std::make_unique<Registry>(dir_ / "registry.db");
        // Drains notifications still queued from earlier tests so counts start at zero.
        notes_.reset();
    }
    void TearDown() override {
        // The registry is destroyed before its folder is deleted, so its database file is released
        // first.
        registry_.reset();
        std::filesystem::remove_all(dir_);
    }

    // An empty optional deletes the value, which lets a case start with no Status at all or have
    // it vanish.
    void write(std::optional<uint32_t> value) {
        if (value) {
            registry_->setValue(RegistryRoot::LocalMachine, kKey, u"Status",
                                RegistryValue::fromDWord(*value));
        } else {
            registry_->deleteValue(RegistryRoot::LocalMachine, kKey, u"Status");
        }
    }
    // Lets every queued check and notification run.
    void settle() {
        // The predicate is never true, so the loop always runs for the full 150 instead of
        // returning early.
        MainLoop::runUntil([] { return false; }, 150);
    }

    std::filesystem::path dir_;
    std::unique_ptr<Registry> registry_;
    PlaybackNotifications notes_;
};

struct Case {
    const char* name;
    std::optional<uint32_t> atStart;
    std::vector<std::optional<uint32_t>> writes;
    // Number of call notifications expected after the writes; atStart is written before the
    // handler exists and is not counted.
    int calls;
};

// For example, EachNewRingPosts goes 0, on, 0, on, which is two rises and so 2 calls, while the
// third case keeps bit 16 set through both writes and counts only once.
const Case kCases[] = {
    {"RingingPostsOnce", std::nullopt, {0x00010000u}, 1},
    {"AlreadyRingingAtStartIsNoNewCall", 0x00010000u, {0x00010000u, 0u}, 0},
    {"ClearingTheBitPostsNothing", 0x00010000u, {0u}, 0},
    {"OtherBitsAloneAreIgnored", 0u, {0x2u, 0x4u, 0x0000FFFFu, 0xFFFEFFFFu}, 0},
    {"OtherBitsChangingWhileRingingAreNoNewCall", 0u, {0x00010001u, 0x00010003u}, 1},
    {"EachNewRingPosts", 0u, {0x00010000u, 0u, 0x00010000u}, 2},
    {"AValueThatGoesAwayPostsNothing", 0u, {0x00010000u, std::nullopt}, 1},
};

TEST_F(OVPhoneHandlerTest, PostsAnIncomingCallWhenTheBitComesOn) {
    for (const Case& c : kCases) {
        write(c.atStart);
        settle();
        // Resetting after the start value settles keeps its notifications out of this case's
        // count.
        notes_.reset();
        {
            // The inner scope destroys the handler before the counts are checked.
            auto handler = OVMake<OVPhoneHandler>(*registry_);
            for (const auto& value : c.writes) {
                write(value);
                // Each write is seen on its own, as a real status change would be.
                settle();
            }
        }
        EXPECT_EQ(notes_.calls, c.calls) << c.name;
        // tickArgumentNull is cleared in case 54, so this requires every call notification to
        // carry a null argument.
        EXPECT_TRUE(notes_.tickArgumentNull) << c.name;
        // Leaves no Status value, so the next case starts from nothing.
        write(std::nullopt);
        settle();
    }
}

TEST_F(OVPhoneHandlerTest, HearsAStatusWrittenByAnotherProcess) {
    write(0u);
    auto handler = OVMake<OVPhoneHandler>(*registry_);
    const std::string db = (dir_ / "registry.db").string();
    // The last argument, 65536, equals 0x00010000.
    const char* args[] = {ORVELLA_REGISTRY_WRITER,
                          db.c_str(),
                          "2",
                          "System\\State\\Phone",
                          "Status",
                          "65536",
                          nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, ORVELLA_REGISTRY_WRITER, nullptr, nullptr,
                          const_cast<char* const*>(args), environ),
              0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Waits up to 5000 but stops as soon as the first post arrives; the later settle and check
    // show that no second post follows.
    EXPECT_TRUE(MainLoop::runUntil([&] { return notes_.calls == 1; }, 5000));
    settle();
    EXPECT_EQ(notes_.calls, 1);
}

TEST_F(OVPhoneHandlerTest, TheCallbackPostsOnlyForTheIncomingCallBit) {
    OVPhoneHandler::phoneStatusChanged(0);
    // 0xFFFEFFFF has every bit set except 0x00010000.
    OVPhoneHandler::phoneStatusChanged(0xFFFEFFFFu);
    settle();
    EXPECT_EQ(notes_.calls, 0);
    OVPhoneHandler::phoneStatusChanged(0x00010000u);
    settle();
    EXPECT_EQ(notes_.calls, 1);
}

TEST_F(OVPhoneHandlerTest, AHandlerGoneHearsNothing) {
    write(0u);
    { auto handler = OVMake<OVPhoneHandler>(*registry_); }
    write(0x00010000u);
    settle();
    EXPECT_EQ(notes_.calls, 0);
}

} // namespace
