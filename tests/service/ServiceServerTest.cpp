/*
 * Black-box tests of the running service's HTTP layer: host routing by the Host header, the
 * certificate's name check, error statuses for malformed requests, byte ranges on media files and
 * shutdown on SIGTERM. Each test gets its own ServiceProcess and a ServiceTestClient built from
 * it. Most requests go through that libcurl client, while raw() writes bytes straight to the HTTP
 * port for requests libcurl would not send as written, such as a garbage request line or a Host
 * header with odd case and a port.
 */
#include "tests/service/ServiceTestClient.h"

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using servicetest::ServiceTestClient;

class ServiceServerTest : public ::testing::Test {
protected:
    testsupport::ServiceProcess service;
    // Members are initialized in declaration order, so service already exists when the client is
    // built from it.
    ServiceTestClient client{service};

    // Sends raw bytes to the HTTP port and returns what comes back. The write side stays
    // open (the server does not answer a peer that has already hung up); the request asks
    // the server to close instead.
    std::string raw(std::string request) {
        // Only a request that ends in a blank line gets the header, and it goes before the final
        // CRLF: "GET / HTTP/1.1\r\nHost: x\r\n\r\n" becomes "...Host: x\r\nConnection:
        // close\r\n\r\n". "NONSENSE\r\n\r\n" also qualifies and becomes "NONSENSE\r\nConnection:
        // close\r\n\r\n".
        if (request.size() > 4 && request.substr(request.size() - 4) == "\r\n\r\n") {
            request.insert(request.size() - 2, "Connection: close\r\n");
        }
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        // Five seconds without data makes read return -1, which ends the loop, so a silent server
        // cannot hang the test.
        timeval timeout{5, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(service.httpPort()));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        std::string answer;
        // A failed connect or a short write leaves answer empty, and every status comparison on it
        // then fails.
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            write(fd, request.data(), request.size()) == static_cast<ssize_t>(request.size())) {
            char buffer[4096];
            ssize_t n;
            // Only the head is looked at; a server that keeps the connection open after an
            // unreadable request is not waited for.
            while (answer.find("\r\n\r\n") == std::string::npos &&
                   (n = read(fd, buffer, sizeof buffer)) > 0) {
                answer.append(buffer, static_cast<size_t>(n));
            }
        }
        close(fd);
        return answer;
    }
};

// Eight entries come from four host names times two schemes, each in libcurl's
// host:port:address:port form, mapping the standard port to the service's loopback port.
TEST_F(ServiceServerTest, PrintsConnectToEntriesForTheFourHostsAndBothSchemes) {
    auto entries = service.connectToEntries();
    ASSERT_EQ(entries.size(), 8u);
    for (const char* host : {"www.", "store.", "images.", "m."}) {
        std::string name = std::string(host) + "orvella.localhost";
        EXPECT_NE(std::find(entries.begin(), entries.end(),
                            name + ":80:127.0.0.1:" + std::to_string(service.httpPort())),
                  entries.end());
        EXPECT_NE(std::find(entries.begin(), entries.end(),
                            name + ":443:127.0.0.1:" + std::to_string(service.httpsPort())),
                  entries.end());
    }
    EXPECT_TRUE(std::filesystem::path(service.caFile()).is_absolute());
    EXPECT_TRUE(std::filesystem::exists(service.caFile()));
}

TEST_F(ServiceServerTest, HostsAreToldApartByTheHostHeader) {
    for (bool https : {false, true}) {
        EXPECT_EQ(
            client.get(client.url("www.", "search/showArtistInfo.do?artistId=20001", https)).status,
            200);
        EXPECT_EQ(
            client.get(client.url("images.", "search/showArtistInfo.do?artistId=20001", https))
                .status,
            404);
        EXPECT_EQ(client.get(client.url("images.", "portraits/200xy/20001", https)).status, 200);
        EXPECT_EQ(client.get(client.url("www.", "portraits/200xy/20001", https)).status, 404);
    }
    // Sent raw because the Host value uses upper case and carries a port that differs from the one
    // the service listens on.
    std::string answer = raw("GET /search/showArtistInfo.do?artistId=20001 HTTP/1.1\r\nHost: "
                             "WWW.orvella.localhost:8080\r\n\r\n");
    EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << "a port suffix and letter case do not matter";
    answer = raw(
        "GET /search/showArtistInfo.do?artistId=20001 HTTP/1.1\r\nHost: elsewhere.example\r\n\r\n");
    EXPECT_EQ(answer.rfind("HTTP/1.1 404", 0), 0u);
}

TEST_F(ServiceServerTest, TheCertificateIsCheckedAgainstTheHostName) {
    auto answer = client.get("https://store.orvella.localhost/register/api/Register.do");
    EXPECT_EQ(answer.curlCode, CURLE_OK);
    // Another name on the same address must fail verification.
    CURL* curl = curl_easy_init();
    std::string url = "https://127.0.0.2:" + std::to_string(service.httpsPort()) + "/";
    std::string entry = "127.0.0.2:" + std::to_string(service.httpsPort()) +
                        ":127.0.0.1:" + std::to_string(service.httpsPort());
    curl_slist* connectTo = curl_slist_append(nullptr, entry.c_str());
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CONNECT_TO, connectTo);
    curl_easy_setopt(curl, CURLOPT_CAINFO, service.caFile().c_str());
    // A HEAD request is enough, because the failure is expected during the handshake, before any
    // body.
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    EXPECT_NE(curl_easy_perform(curl), CURLE_OK);
    curl_slist_free_all(connectTo);
    curl_easy_cleanup(curl);
}

TEST_F(ServiceServerTest, MalformedRequestsGetAClearClientError) {
    struct Case {
        const char* name;
        std::string request;
        const char* status;
    } cases[] = {
        {"garbage request line", "NONSENSE\r\n\r\n", "HTTP/1.1 400"},
        {"unknown endpoint",
         "GET /wsv1/nothing/here/at/all HTTP/1.1\r\nHost: www.orvella.localhost\r\n\r\n",
         "HTTP/1.1 404"},
        {"bad range", "GET /media/tracks/40001.ogg HTTP/1.1\r\nHost: x\r\nRange: bytes=abc\r\n\r\n",
         "HTTP/1.1 416"},
        {"range past the end",
         "GET /media/tracks/40001.ogg HTTP/1.1\r\nHost: x\r\nRange: bytes=99999999-\r\n\r\n",
         "HTTP/1.1 416"},
        {"picture by POST",
         "POST /covers/383/30001 HTTP/1.1\r\nHost: images.orvella.localhost\r\nContent-Length: "
         "0\r\n\r\n",
         "HTTP/1.1 405"},
        {"oversized body",
         "POST /wsv1/player/simplesettings HTTP/1.1\r\nHost: "
         "www.orvella.localhost\r\nContent-Length: 99999999999\r\n\r\n",
         "HTTP/1.1 413"},
    };
    // Twelve characters cover "HTTP/1.1 " plus the three-digit code. An empty answer compares as
    // "" and fails with the case name.
    for (const auto& c : cases) {
        std::string answer = raw(c.request);
        EXPECT_EQ(answer.substr(0, 12), c.status) << c.name << ": " << answer.substr(0, 200);
    }
    // Still serving.
    EXPECT_EQ(client.get(client.url("www.", "search/showArtistInfo.do?artistId=20001")).status,
              200);
}

TEST_F(ServiceServerTest, StreamsAnswerRangesSoPlayersCanProbeTheEnd) {
    auto whole = client.get(client.url("www.", "media/tracks/40001.ogg"));
    ASSERT_EQ(whole.status, 200);
    EXPECT_EQ(whole.header("Content-Type"), "audio/ogg");
    EXPECT_EQ(whole.header("Accept-Ranges"), "bytes");
    EXPECT_EQ(whole.body.substr(0, 4), "OggS");
    const size_t size = whole.body.size();

    // "-100" asks for the last 100 bytes. For a 5000-byte file the answer is bytes 4900-4999, and
    // Content-Range reads "bytes 4900-4999/5000".
    auto tail = client.get(client.url("www.", "media/tracks/40001.ogg"), {}, "-100");
    EXPECT_EQ(tail.status, 206);
    EXPECT_EQ(tail.body, whole.body.substr(size - 100));
    EXPECT_EQ(tail.header("Content-Range"), "bytes " + std::to_string(size - 100) + "-" +
                                                std::to_string(size - 1) + "/" +
                                                std::to_string(size));
    // Range ends are inclusive, so 10-19 is ten bytes starting at offset 10.
    auto middle = client.get(client.url("www.", "media/tracks/40001.ogg"), {}, "10-19");
    EXPECT_EQ(middle.status, 206);
    EXPECT_EQ(middle.body, whole.body.substr(10, 10));
    EXPECT_EQ(client.get(client.url("www.", "media/tracks/1.ogg")).status, 404);
}

TEST_F(ServiceServerTest, StopsCleanlyOnSigterm) {
    // stop() returns the exit status of the service process, which must be 0 after SIGTERM.
    EXPECT_EQ(service.stop(), 0);
}

} // namespace
