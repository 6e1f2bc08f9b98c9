// What the client's own log and its log upload keep of the password and the token.
#include "tests/net/EndpointFixture.h"
#include "tests/support/ScopedDeviceRoot.h"

#include "foundation/OVLog.h"
#include "foundation/OVLogFile.h"
#include "foundation/OVLogMask.h"
#include "foundation/OVModuleLoggers.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/fs/File.h"
#include "platform/text/TextCodec.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

namespace endpointtest {
namespace {

const char kPassword[] = "basic123";

// Every line of the connection layer is written, debug lines included, into the log
// file of a device root of the test's own (the program's tests may run side by side, and
// the log upload sends the device root's log).
class Secrecy : public EndpointTest {
protected:
    void SetUp() override {
        EndpointTest::SetUp();
        deviceRoot = std::make_unique<testsupport::ScopedDeviceRoot>("secrecy");
        root = deviceRoot->path();
        logFile = std::make_unique<OVLogFile>(root / "Temp" / "orvella.log");
        for (OVLog* logger : loggers()) {
            savedLevels.push_back(logger->level());
            logger->setFile(logFile.get());
            logger->setLevel(OVMake<OVInteger>(OVLog::Debug));
        }
    }
    void TearDown() override {
        EndpointTest::TearDown();
        for (size_t i = 0; i < loggers().size(); ++i) {
            loggers()[i]->setLevel(savedLevels[i]);
            loggers()[i]->setFile(&OVLogFile::shared());
        }
        logFile.reset();
        deviceRoot.reset();
    }
    std::string logText() const {
        std::string text;
        for (const auto& path : {logFile->backupPath(), logFile->path()}) {
            text += platform::File::readAll(path, 64u << 20).value_or("");
        }
        return text;
    }
    static bool contains(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }
    // Signs in (the password goes out in the query), fetches the token and posts the
    // upgrade form (the token goes out in the body).
    std::string signInAndUpgrade() {
        signInBasic();
        std::string token = u8(services.token());
        EXPECT_GT(token.size(), OVLogMask::kTokenPrefix);
        received.clear();
        services.upgrade(str(u"offer=plus-monthly").get(), false, false, false);
        EXPECT_EQ(only().id, UpgradeResponseSuccess);
        return token;
    }
    std::unique_ptr<testsupport::ScopedDeviceRoot> deviceRoot;
    std::filesystem::path root;
    std::unique_ptr<OVLogFile> logFile;
    std::vector<OVAutoPtr<OVInteger>> savedLevels;

private:
    // The loggers of the connection layer.
    static std::vector<OVLog*> loggers() {
        return {gLogWebServices.get(), gLogURLConnection.get(), gLogDownloader.get(),
                gLogUpdater.get()};
    }
};

TEST_F(Secrecy, TheLogNeverHoldsThePasswordOrTheWholeToken) {
    std::string token = signInAndUpgrade();
    std::string masked =
        platform::TextCodec::utf16ToUtf8(OVLogMask::token(platform::TextCodec::utf8ToUtf16(token)));
    std::string log = logText();

    // The lines are there, with their values masked.
    EXPECT_TRUE(contains(log, "wsv1/auth/login?un=basic%40orvella.localhost&pw=***&al=1"));
    EXPECT_TRUE(contains(log, "token: " + masked + "\n"));
    EXPECT_TRUE(contains(log, "token data: "));
    // The upgrade's lines show its path as the request line has it, "?" included.
    EXPECT_TRUE(contains(log, "Request: https://store.orvella.localhost/store/api/Upgrade.do? "
                              "body: offer=plus-monthly&wstoken=" +
                                  masked + "\n"));
    EXPECT_TRUE(contains(log, "url=https://store.orvella.localhost/store/api/Upgrade.do?\n"));
    EXPECT_FALSE(contains(log, kPassword));
    EXPECT_FALSE(contains(log, token));
}

TEST_F(Secrecy, TheLogUploadGoesOverTlsWithoutThePasswordOrTheToken) {
    std::string token = signInAndUpgrade();
    received.clear();
    services.uploadLog();
    EXPECT_EQ(only().id, UploadLogSuccess);

    auto sent = requestsTo("wsv1/vombel/logupload");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["scheme"], "https");
    auto uploads = nlohmann::json::parse(service().admin("GET", "/admin/uploads").body);
    ASSERT_EQ(uploads.size(), 1u);
    std::string uploaded = uploads[0]["log"].get<std::string>();
    // The upload holds the log of this very exchange...
    EXPECT_TRUE(contains(uploaded, "wsv1/auth/login?un=basic%40orvella.localhost&pw=***"));
    // ...and nothing secret.
    EXPECT_FALSE(contains(uploaded, kPassword));
    EXPECT_FALSE(contains(uploaded, token));
}

} // namespace
} // namespace endpointtest
