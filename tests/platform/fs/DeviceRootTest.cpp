/*
 * Tests the mapping of device-style paths onto a folder on this machine, chosen by the
 * ORVELLA_DEVICE_ROOT variable or, without it, by a folder under XDG_DATA_HOME. The fixture points
 * the variable at a temporary folder named after the process, removes that folder before and after
 * each test, and calls DeviceRoot::reload() after each change to the environment so that the calls
 * that follow see it.
 */
#include "platform/fs/DeviceRoot.h"
#include "platform/fs/File.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>

namespace {

using platform::DeviceRoot;

class DeviceRootTest : public ::testing::Test {
protected:
    void SetUp() override {
        // getenv gives null for an unset variable, which is kept as an empty string.
        saved_ = std::getenv("ORVELLA_DEVICE_ROOT") ? std::getenv("ORVELLA_DEVICE_ROOT") : "";
        root_ =
            std::filesystem::temp_directory_path() / ("orvella-root-" + std::to_string(::getpid()));
        // Clears whatever a run with the same process number left behind.
        std::filesystem::remove_all(root_);
        ::setenv("ORVELLA_DEVICE_ROOT", root_.c_str(), 1);
        DeviceRoot::reload();
    }
    void TearDown() override {
        std::filesystem::remove_all(root_);
        ::setenv("ORVELLA_DEVICE_ROOT", saved_.c_str(), 1);
        DeviceRoot::reload();
    }
    std::string saved_;
    std::filesystem::path root_;
};

TEST_F(DeviceRootTest, MapsDevicePathsUnderTheRoot) {
    struct Case {
        const char* devicePath;
        const char* relative;
    };
    // Backslashes become separators, and leading "..", "." and empty parts are dropped:
    // "\..\..\etc\passwd" stays under the root as "etc/passwd".
    const Case cases[] = {
        {"\\Temp\\orvella.log", "Temp/orvella.log"},
        {"\\My Documents\\orvella.properties", "My Documents/orvella.properties"},
        {"\\orvellaeula.html", "orvellaeula.html"},
        {"Temp/x", "Temp/x"},
        {"\\..\\..\\etc\\passwd", "etc/passwd"},
        {"\\Temp\\.\\\\a", "Temp/a"},
        {"", ""},
    };
    for (const Case& c : cases) {
        // An empty relative part expects the root itself, because root_ / "" would end in a
        // separator and compare unequal.
        const auto expected = *c.relative != 0 ? root_ / c.relative : root_;
        EXPECT_EQ(DeviceRoot::resolve(c.devicePath), expected) << c.devicePath;
    }
}

TEST_F(DeviceRootTest, CreatedOwnerOnly) {
    ASSERT_TRUE(DeviceRoot::ensure());
    auto file = DeviceRoot::resolve("\\Temp\\orvella.log");
    ASSERT_TRUE(DeviceRoot::ensureParentFolders(file));
    for (const auto& folder : {root_, root_ / "Temp"}) {
        struct stat info {};
        ASSERT_EQ(::stat(folder.c_str(), &info), 0);
        // Only the permission bits are compared, so the folder type bits do not matter.
        EXPECT_EQ(info.st_mode & 0777, 0700u) << folder;
    }
}

TEST_F(DeviceRootTest, FallsBackToTheXdgDataFolder) {
    ::unsetenv("ORVELLA_DEVICE_ROOT");
    ::setenv("XDG_DATA_HOME", "/srv/data", 1);
    DeviceRoot::reload();
    // With no root variable, the root is XDG_DATA_HOME plus "orvella-radio/device".
    EXPECT_EQ(DeviceRoot::path(), std::filesystem::path("/srv/data/orvella-radio/device"));
    ::unsetenv("XDG_DATA_HOME");
}

TEST_F(DeviceRootTest, ARootThatCannotBeCreatedIsReported) {
    ::setenv("ORVELLA_DEVICE_ROOT", "/proc/orvella-cannot-exist/device", 1);
    DeviceRoot::reload();
    // No folder can be made under /proc, so ensure() reports failure.
    EXPECT_FALSE(DeviceRoot::ensure());
}

TEST(File, ReadAllStopsAtTheLimit) {
    auto path =
        std::filesystem::temp_directory_path() / ("orvella-file-" + std::to_string(::getpid()));
    ASSERT_TRUE(platform::File::writeAll(path, std::string(1000, 'z')));
    // The file holds 1000 bytes; a limit of 10 returns exactly 10, and a missing file gives a
    // result that tests false.
    auto content = platform::File::readAll(path, 10);
    ASSERT_TRUE(content);
    EXPECT_EQ(content->size(), 10u);
    EXPECT_FALSE(platform::File::readAll(path.string() + ".absent", 10));
    platform::File::remove(path);
}

} // namespace
