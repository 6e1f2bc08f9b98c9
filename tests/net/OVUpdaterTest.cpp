#include "net/OVUpdater.h"

#include "platform/fs/DeviceRoot.h"
#include "tests/net/EndpointFixture.h"
#include "tests/support/ScopedDeviceRoot.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace endpointtest {
namespace {

// The package file lives in a device root of the test's own: ctest runs the program's
// tests side by side, and one test's download must not change another's package.
class Updater : public EndpointTest {
protected:
    void SetUp() override {
        EndpointTest::SetUp();
        deviceRoot = std::make_unique<testsupport::ScopedDeviceRoot>("updater");
        root = deviceRoot->path();
        updater = std::make_unique<OVUpdater>(OVMake<OVDownloader>(&services));
        updater->setInstaller([this](const std::filesystem::path& file, std::string& error) {
            installed.push_back(file);
            error = "refused by the test";
            return installerWorks;
        });
    }
    void TearDown() override {
        EndpointTest::TearDown();
        updater.reset();
        deviceRoot.reset();
    }
    std::unique_ptr<testsupport::ScopedDeviceRoot> deviceRoot;
    std::filesystem::path root;
    std::unique_ptr<OVUpdater> updater;
    std::vector<std::filesystem::path> installed;
    bool installerWorks = true;
};

TEST_F(Updater, HandsTheDownloadedPackageToTheInstaller) {
    signInBasic();
    ASSERT_TRUE(updater->update(
        str(u"https://www.orvella.localhost/downloads/OrvellaRadio-1.0.154.CAB").get()));
    EXPECT_EQ(only().id, DownloadComplete);
    ASSERT_EQ(installed.size(), 1u);
    EXPECT_EQ(installed[0], platform::DeviceRoot::resolve("\\Temp\\OrvellaRadio.CAB"));
    EXPECT_GT(std::filesystem::file_size(installed[0]), 0u);
}

TEST_F(Updater, InstallsNothingUnlessItsOwnDownloadSucceeded) {
    signInBasic();
    ASSERT_TRUE(updater->update(
        str(u"https://www.orvella.localhost/downloads/OrvellaRadio-0.0.1.CAB").get()));
    EXPECT_EQ(only().id, DownloadComplete);
    EXPECT_EQ(updater->downloader()->status(), 404u);

    // Another downloader's success is not the updater's.
    auto other = OVMake<OVDownloader>(&services);
    ASSERT_TRUE(other->download(
        str(u"https://www.orvella.localhost/downloads/OrvellaRadio-1.0.154.CAB").get(),
        str(u"\\Temp\\other.CAB").get()));
    ASSERT_TRUE(waitForNotifications(2));
    EXPECT_TRUE(other->isSuccess());

    // No address: nothing is requested. (The 404 answer above was stored as the package
    // file; without it, what follows must not create one.)
    std::filesystem::remove(platform::DeviceRoot::resolve("\\Temp\\OrvellaRadio.CAB"));
    service().clearRequests();
    EXPECT_FALSE(updater->update(str(u"").get()));
    EXPECT_FALSE(updater->update(nullptr));
    // An address of another scheme: refused before anything starts, no package file made.
    EXPECT_FALSE(updater->update(
        str(u"ftp://www.orvella.localhost/downloads/OrvellaRadio-1.0.154.CAB").get()));
    settle();
    EXPECT_EQ(requestsTo("downloads/").size(), 0u);
    EXPECT_EQ(received.size(), 2u);
    EXPECT_TRUE(installed.empty());
    EXPECT_FALSE(
        std::filesystem::exists(platform::DeviceRoot::resolve("\\Temp\\OrvellaRadio.CAB")));
}

TEST_F(Updater, AnInstallerThatFailsIsOnlyLogged) {
    signInBasic();
    installerWorks = false;
    ASSERT_TRUE(updater->update(
        str(u"https://www.orvella.localhost/downloads/OrvellaRadio-1.0.154.CAB").get()));
    EXPECT_EQ(only().id, DownloadComplete);
    EXPECT_EQ(installed.size(), 1u);
}

TEST_F(Updater, OnlyHttpsAddressesOnTheServiceHostsAreAccepted) {
    struct Case {
        const char16_t* address;
        bool accepted;
    } cases[] = {
        {u"https://www.orvella.localhost/downloads/OrvellaRadio-1.0.154.CAB", true},
        {u"https://store.orvella.localhost/p.CAB", true},
        {u"https://images.orvella.localhost/p.CAB", true},
        {u"https://m.orvella.localhost/p.CAB", true},
        {u"HTTPS://WWW.Orvella.Localhost/p.CAB", true},
        {u"https://www.orvella.localhost:8443/p.CAB?v=1", true},
        {u"http://www.orvella.localhost/downloads/OrvellaRadio-1.0.154.CAB", false},
        {u"https://evil.example/OrvellaRadio.CAB", false},
        {u"https://orvella.localhost/p.CAB", false},
        {u"https://www.orvella.localhost.evil.example/p.CAB", false},
        {u"https://evil.example/www.orvella.localhost/p.CAB", false},
        {u"https://www.orvella.localhost@evil.example/p.CAB", false},
        {u"ftp://www.orvella.localhost/p.CAB", false},
        {u"www.orvella.localhost/p.CAB", false},
        {u"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(u8(str(c.address)));
        EXPECT_EQ(OVUpdater::acceptsAddress(str(c.address).get(), domains), c.accepted);
    }
    EXPECT_FALSE(OVUpdater::acceptsAddress(nullptr, domains));

    // A refused address starts nothing; the caller fails the update.
    EXPECT_FALSE(updater->update(
        str(u"http://www.orvella.localhost/downloads/OrvellaRadio-1.0.154.CAB").get()));
    settle();
    EXPECT_EQ(requestsTo("downloads/").size(), 0u);
    EXPECT_TRUE(received.empty());
}

TEST_F(Updater, APackageOfAnotherLengthThanAnnouncedIsNotInstalled) {
    signInBasic();
    ASSERT_TRUE(updater->update(
        str(u"https://www.orvella.localhost/downloads/OrvellaRadio-1.0.154.CAB").get()));
    EXPECT_EQ(only().id, DownloadComplete);
    ASSERT_EQ(installed.size(), 1u);
    uintmax_t announced = updater->downloader()->announcedLength();
    ASSERT_GT(announced, 1u);
    EXPECT_EQ(std::filesystem::file_size(installed[0]), announced);

    // The same download, its file then cut short (or grown) as a failing disk would leave
    // it: the announced length no longer matches and the installer is not called.
    struct Case {
        const char* name;
        uintmax_t size;
        size_t installs;
    } cases[] = {
        {"one byte short", announced - 1, 1},
        {"empty", 0, 1},
        {"one byte more", announced + 1, 1},
        {"whole", announced, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::resize_file(installed[0], c.size);
        updater->handleDownload(DownloadComplete, updater->downloader().get());
        EXPECT_EQ(installed.size(), c.installs);
    }
}

} // namespace
} // namespace endpointtest
