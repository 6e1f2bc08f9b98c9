/*
 * Checks the multipart/form-data parser with a body shaped like a device log upload, where D is
 * the delimiter before each part and E the closing one, both for boundary AaB03x. The log text
 * holds dashes, CRLF and blank lines, so only the exact delimiter may end a part. A failed parse
 * must report an error and hand back no parts at all. boundaryOf must read the boundary only from
 * a multipart Content-Type, ignoring case and removing quotes.
 */
#include "service/Multipart.h"

#include <gtest/gtest.h>

namespace {

using service::Multipart;

const std::string D = "\r\n--AaB03x\r\n";
const std::string E = "\r\n--AaB03x--";

// The body opens with CRLF before the first delimiter, so every part, the first included, is
// introduced the same way.
std::string clientBody(const std::string& log) {
    return D + "Content-Disposition: form-data; name=\"deviceId\"\r\n\r\nDEV42" + D +
           "Content-Disposition: form-data; name=\"devicetype\"\r\n\r\nwinmo" + D +
           "Content-Disposition: form-data; name=\"deviceLog\"; filename=\"device.log\"\r\n"
           "Content-Type: application/octet-stream\r\n\r\n" +
           log + E;
}

TEST(MultipartTest, ReadsTheLogUploadForm) {
    std::string log =
        "BACK LOGFILE\n--------------------\n\nMAIN LOGFILE\n--------------------line\r\n"
        "\n\nLOG END\n--------------------";
    auto result = Multipart::parse(clientBody(log), "AaB03x");
    ASSERT_TRUE(result.ok()) << result.error;
    ASSERT_EQ(result.parts.size(), 3u);
    EXPECT_EQ(Multipart::find(result.parts, "deviceId")->data, "DEV42");
    EXPECT_EQ(Multipart::find(result.parts, "devicetype")->data, "winmo");
    const auto* file = Multipart::find(result.parts, "deviceLog");
    EXPECT_EQ(file->fileName, "device.log");
    EXPECT_EQ(file->contentType, "application/octet-stream");
    EXPECT_EQ(file->data, log);
}

TEST(MultipartTest, RefusesOtherBoundariesAndUnterminatedParts) {
    struct Case {
        const char* name;
        std::string body;
        std::string boundary;
    } cases[] = {
        {"other boundary", clientBody("x"), "Zz99"},
        {"no closing delimiter", clientBody("x").substr(0, clientBody("x").size() - E.size()),
         "AaB03x"},
        {"closing delimiter cut short", clientBody("x").substr(0, clientBody("x").size() - 2),
         "AaB03x"},
        {"headers never end", D + "Content-Disposition: form-data; name=\"a\"" + E, "AaB03x"},
        {"empty boundary", clientBody("x"), ""},
        {"empty body", "", "AaB03x"},
    };
    for (const auto& c : cases) {
        auto result = Multipart::parse(c.body, c.boundary);
        EXPECT_FALSE(result.ok()) << c.name;
        // Parts read before the failure must not leak out with the error.
        EXPECT_TRUE(result.parts.empty()) << c.name << ": nothing half-read is handed on";
    }
}

TEST(MultipartTest, FindsTheBoundaryOfAContentType) {
    EXPECT_EQ(Multipart::boundaryOf("multipart/form-data; boundary=AaB03x"), "AaB03x");
    EXPECT_EQ(Multipart::boundaryOf("Multipart/Form-Data; charset=x; boundary=\"a b\""), "a b");
    EXPECT_EQ(Multipart::boundaryOf("multipart/form-data"), "");
    EXPECT_EQ(Multipart::boundaryOf("text/plain; boundary=AaB03x"), "");
}

} // namespace
