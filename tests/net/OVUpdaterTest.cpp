#include "net/OVUpdater.h"

#include "platform/fs/DeviceRoot.h"
#include "tests/net/EndpointFixture.h"

#include <filesystem>

namespace endpointtest {
namespace {

class Updater : public EndpointTest {
protected:
    void SetUp() override {
        EndpointTest::SetUp();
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
    }
    std::unique_ptr<OVUpdater> updater;
    std::vector<std::filesystem::path> installed;
    bool installerWorks = true;
};

TEST_F(Updater, HandsTheDownloadedPackageToTheInstaller) {
    signInBasic();
    updater->update(str(u"http://www.orvella.localhost/downloads/OrvellaRadio-1.0.154.CAB").get());
    EXPECT_EQ(only().id, DownloadComplete);
    ASSERT_EQ(installed.size(), 1u);
    EXPECT_EQ(installed[0], platform::DeviceRoot::resolve("\\Temp\\OrvellaRadio.CAB"));
    EXPECT_GT(std::filesystem::file_size(installed[0]), 0u);
}

TEST_F(Updater, InstallsNothingUnlessItsOwnDownloadSucceeded) {
    signInBasic();
    updater->update(str(u"http://www.orvella.localhost/downloads/OrvellaRadio-0.0.1.CAB").get());
    EXPECT_EQ(only().id, DownloadComplete);
    EXPECT_EQ(updater->downloader()->status(), 404u);

    // Another downloader's success is not the updater's.
    auto other = OVMake<OVDownloader>(&services);
    ASSERT_TRUE(other->download(
        str(u"http://www.orvella.localhost/downloads/OrvellaRadio-1.0.154.CAB").get(),
        str(u"\\Temp\\other.CAB").get()));
    ASSERT_TRUE(waitForNotifications(2));
    EXPECT_TRUE(other->isSuccess());

    // No address: nothing is requested.
    service().clearRequests();
    updater->update(str(u"").get());
    updater->update(nullptr);
    // An address of another scheme: nothing starts, and no package file is left.
    updater->update(str(u"ftp://www.orvella.localhost/downloads/OrvellaRadio-1.0.154.CAB").get());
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
    updater->update(str(u"http://www.orvella.localhost/downloads/OrvellaRadio-1.0.154.CAB").get());
    EXPECT_EQ(only().id, DownloadComplete);
    EXPECT_EQ(installed.size(), 1u);
}

} // namespace
} // namespace endpointtest
