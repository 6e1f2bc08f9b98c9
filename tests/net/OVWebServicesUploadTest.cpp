/*
 * Tests the log upload: the multipart text built by logUploadBody, and uploadLog sent to the
 * service behind EndpointTest. Each test gets a device root of its own, and the previous and
 * current log files are written under its Temp folder. The body holds three parts in order:
 * deviceId, devicetype and deviceLog, with the backup log placed before the current one. The
 * second test signs in, uploads, checks the recorded request and the upload the service kept, and
 * then injects faults to check which failure ids the callbacks report.
 */
#include "tests/net/EndpointFixture.h"
#include "tests/support/ScopedDeviceRoot.h"

#include "foundation/OVDeviceIdentity.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/fs/File.h"

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace endpointtest {
namespace {

// Every part opens with CRLF, "--", the boundary AaB03x and CRLF, so the body itself begins with
// CRLF. The closing line adds a trailing "--".
const std::string kPart = "\r\n--AaB03x\r\n";

// Builds the exact expected text: the device id, the fixed device type "winmo", then one file part
// holding the previous and the current log under their section headings, followed by the end
// marker.
std::string expectedBody(const std::string& deviceId, const std::string& previous,
                         const std::string& current) {
    return kPart + "Content-Disposition: form-data; name=\"deviceId\"\r\n\r\n" + deviceId + kPart +
           "Content-Disposition: form-data; name=\"devicetype\"\r\n\r\nwinmo" + kPart +
           "Content-Disposition: form-data; name=\"deviceLog\"; filename=\"device.log\"\r\n"
           "Content-Type: application/octet-stream\r\n\r\n"
           "BACK LOGFILE\n--------------------" +
           previous + "\n\nMAIN LOGFILE\n--------------------" + current +
           "\n\nLOG END\n--------------------\r\n--AaB03x--";
}

// Log files of a device root of their own: the process's real log keeps writing to the
// test program's root while these are read.
class Upload : public EndpointTest {
protected:
    void SetUp() override {
        // The base fixture is set up first and torn down first, so the scoped root outlives
        // everything the base fixture started.
        EndpointTest::SetUp();
        deviceRoot = std::make_unique<testsupport::ScopedDeviceRoot>("upload");
        root = deviceRoot->path();
    }
    void TearDown() override {
        EndpointTest::TearDown();
        deviceRoot.reset();
    }
    // A failed ASSERT here only returns from this helper; the test itself keeps running.
    void writeLog(const char* name, const std::string& text) {
        ASSERT_TRUE(platform::File::writeAll(root / "Temp" / name, text));
    }
    std::unique_ptr<testsupport::ScopedDeviceRoot> deviceRoot;
    std::filesystem::path root;
};

TEST_F(Upload, BodyHoldsThePreviousLogBeforeTheCurrentOne) {
    struct Case {
        const char* name;
        const char* previous; // null: no such file
        std::string current;
        std::string sentPrevious;
        std::string sentCurrent;
    } cases[] = {
        {"both", "old line\n", "new line\n", "old line\n", "new line\n"},
        {"no previous log", nullptr, "only\n", "", "only\n"},
        {"stops at a zero byte", "kept", std::string("before\0after", 12), "kept", "before"},
        {"UTF-8 text", nullptr, "caf\xc3\xa9\n", "", "caf\xc3\xa9\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The backup is removed on every case, so a case with a null previous log really has no
        // backup left over from the case before.
        std::filesystem::remove(root / "Temp" / "orvella.log.BAK");
        if (c.previous != nullptr) {
            writeLog("orvella.log.BAK", c.previous);
        }
        writeLog("orvella.log", c.current);
        EXPECT_EQ(u8(OVWebServices::logUploadBody(str(u"dev12345").get())),
                  expectedBody("dev12345", c.sentPrevious, c.sentCurrent));
    }
    // With Temp gone both log sections are empty, and a null device id gives an empty deviceId
    // part.
    std::filesystem::remove_all(root / "Temp");
    EXPECT_EQ(u8(OVWebServices::logUploadBody(nullptr)), expectedBody("", "", ""));
}

TEST_F(Upload, TheServiceKeepsTheUploadedLog) {
    signInBasic();
    writeLog("orvella.log.BAK", "previous run\n");
    writeLog("orvella.log", "this run\n");
    services.uploadLog();
    Received outcome = only();
    EXPECT_EQ(outcome.id, UploadLogSuccess);
    EXPECT_EQ(outcome.argument, nullptr);

    std::string deviceId = u8(OVDeviceIdentity::deviceId());
    auto sent = requestsTo("wsv1/vombel/logupload");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["method"], "POST");
    // The body is the device's log: over TLS.
    EXPECT_EQ(sent[0]["scheme"], "https");
    EXPECT_EQ(header(sent[0], "content-type"), "multipart/form-data; boundary=AaB03x");
    EXPECT_EQ(header(sent[0], "vuz-authorization"), u8(services.token()));
    EXPECT_EQ(sent[0]["body"], expectedBody(deviceId, "previous run\n", "this run\n"));

    auto uploads = service().admin("GET", "/admin/uploads");
    auto kept = nlohmann::json::parse(uploads.body);
    ASSERT_EQ(kept.size(), 1u);
    // The service stores the device type from the form, and the kept log contains the section
    // headings from the body.
    EXPECT_EQ(kept[0]["device_type"], "winmo");
    EXPECT_NE(kept[0]["log"].get<std::string>().find("MAIN LOGFILE"), std::string::npos);

    struct Case {
        nlohmann::json fault;
        uint32_t id;
    } cases[] = {
        {{{"path", "wsv1/vombel/logupload"}, {"status", 500}}, UploadLogFailure},
        {{{"path", "wsv1/vombel/logupload"}, {"drop", true}}, UploadLogFailureNetwork},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault.dump());
        // Clearing what was received before each fault means only() sees just this upload's
        // outcome.
        received.clear();
        fault(c.fault);
        services.uploadLog();
        Received failed = only();
        EXPECT_EQ(failed.id, c.id);
        EXPECT_EQ(failed.argument, nullptr);
    }
}

} // namespace
} // namespace endpointtest
