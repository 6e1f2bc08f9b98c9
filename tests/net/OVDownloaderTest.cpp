#include "net/OVDownloader.h"

#include "platform/fs/DeviceRoot.h"
#include "platform/fs/File.h"
#include "tests/net/EndpointFixture.h"

#include <filesystem>

namespace endpointtest {
namespace {

const char16_t kPackage[] = u"http://www.orvella.localhost/downloads/OrvellaRadio-1.0.154.CAB";
const char16_t kFile[] = u"\\Temp\\downloader-test.CAB";

class Downloader : public EndpointTest {
protected:
    std::filesystem::path file() const {
        return platform::DeviceRoot::resolve("\\Temp\\downloader-test.CAB");
    }
};

TEST_F(Downloader, StoresTheBodyAndReportsTheStatus) {
    signInBasic();
    auto downloader = OVMake<OVDownloader>(&services);
    ASSERT_TRUE(downloader->download(str(kPackage).get(), str(kFile).get()));
    Received done = only();
    EXPECT_EQ(done.id, DownloadComplete);
    EXPECT_EQ(done.argument, downloader);
    EXPECT_EQ(downloader->status(), 200u);
    EXPECT_TRUE(downloader->isSuccess());
    ASSERT_TRUE(std::filesystem::exists(file()));
    EXPECT_GT(std::filesystem::file_size(file()), 0u);
    auto sent = requestsTo("downloads/");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(header(sent[0], "vuz-authorization"), u8(services.token()));
    // With the authorization header the http address goes over TLS, same host and path.
    EXPECT_EQ(sent[0]["scheme"], "https");
    EXPECT_EQ(sent[0]["target"], "/downloads/OrvellaRadio-1.0.154.CAB");

    // Reused for an address that does not exist: the status says so, the file stays.
    received.clear();
    ASSERT_TRUE(downloader->download(
        str(u"http://www.orvella.localhost/downloads/OrvellaRadio-9.9.9.CAB").get(),
        str(kFile).get()));
    Received missing = only();
    EXPECT_EQ(missing.id, DownloadComplete);
    EXPECT_EQ(downloader->status(), 404u);
    EXPECT_FALSE(downloader->isSuccess());
    EXPECT_TRUE(std::filesystem::exists(file()));
}

TEST_F(Downloader, FailedDownloadRemovesThePartialFileAndPostsNothing) {
    signInBasic();
    auto downloader = OVMake<OVDownloader>(&services);
    fault({{"path", "downloads/"}, {"drop", true}});
    ASSERT_TRUE(downloader->download(str(kPackage).get(), str(kFile).get()));
    // Only the download's own reference keeps it alive until the outcome arrives.
    downloader = nullptr;
    settle();
    EXPECT_TRUE(received.empty());
    EXPECT_FALSE(std::filesystem::exists(file()));
}

TEST_F(Downloader, AnAddressThatCannotBeRequestedEndsAsAFailedDownload) {
    // The file is created before the address is looked at; a download that cannot start
    // removes it again, as a failed one does, and posts nothing.
    const char16_t* addresses[] = {
        u"not a url",
        u"ftp://www.orvella.localhost/downloads/OrvellaRadio-1.0.154.CAB",
        u"http://www.orvella.localhost:99999/downloads/OrvellaRadio-1.0.154.CAB",
    };
    auto downloader = OVMake<OVDownloader>(&services);
    for (const char16_t* address : addresses) {
        SCOPED_TRACE(OVString::copy(address)->utf8());
        ASSERT_TRUE(platform::DeviceRoot::ensureParentFolders(file()));
        ASSERT_TRUE(platform::File::writeAll(file(), "left from before"));
        EXPECT_FALSE(downloader->download(str(address).get(), str(kFile).get()));
        EXPECT_FALSE(std::filesystem::exists(file()));
        settle();
        EXPECT_TRUE(received.empty());
    }
    EXPECT_EQ(requestsTo("downloads/").size(), 0u);
}

} // namespace
} // namespace endpointtest
