// What a hostile local user can do to the running service: slow clients, large bodies,
// floods of uploads, and reading its files or its log.
#include "tests/service/ServiceTestClient.h"

#include "service/StoreHandlers.h"
#include "tests/support/Sanitizer.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <curl/curl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using servicetest::ServiceTestClient;
using Clock = std::chrono::steady_clock;

// Clients that connect to a loopback port and send their request a byte at a time,
// connecting again whenever the service cuts them, until stopped or their time is up.
class SlowClients {
public:
    // threads is declared last, so until, stopping and connected are already initialized when the
    // first thread starts reading them. Every thread captures this, so the object must outlive
    // them, which the destructor ensures by joining.
    SlowClients(int port, int count, std::string opening, std::chrono::seconds limit)
        : until(Clock::now() + limit) {
        for (int i = 0; i < count; ++i) {
            threads.emplace_back([this, port, opening] { run(port, opening); });
        }
    }
    // Setting stopping before joining lets each run loop leave within one 300 ms sleep instead of
    // waiting for the deadline. Each test case therefore ends with its slow sockets closed before
    // the next case starts.
    ~SlowClients() {
        stopping = true;
        for (auto& thread : threads) {
            thread.join();
        }
    }
    // Counts every successful connect, including reconnects after the service cut a client. For
    // example, 24 clients that each reconnected twice report 72.
    int connections() const { return connected.load(); }

private:
    // Sends the opening once, then one byte every 300 ms, so the request never completes while the
    // client lives. MSG_NOSIGNAL keeps a write to a closed peer from raising SIGPIPE in the test
    // process. The send then fails, the inner loop ends and the outer loop connects again.
    void run(int port, const std::string& opening) {
        while (!stopping && Clock::now() < until) {
            int fd = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<uint16_t>(port));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
                ++connected;
                bool open = send(fd, opening.data(), opening.size(), MSG_NOSIGNAL) > 0;
                while (open && !stopping && Clock::now() < until) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(300));
                    open = send(fd, "a", 1, MSG_NOSIGNAL) == 1;
                }
            }
            // The socket is closed even when connect failed. The 50 ms pause keeps a refused
            // client from spinning on reconnects.
            close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    // Shared deadline for all threads, fixed once at construction.
    const Clock::time_point until;
    std::atomic<bool> stopping{false};
    std::atomic<int> connected{0};
    std::vector<std::thread> threads;
};

// Discards the response body. Returning the full byte count tells libcurl the data was taken, and
// any other value would abort the transfer.
size_t ignoreBody(char*, size_t size, size_t count, void*) {
    return size * count;
}

class ServiceLimitsTest : public ::testing::Test {
protected:
    testsupport::ServiceProcess service;

    // One ordinary request with its own connection and a short overall timeout; returns
    // the HTTP status (0 when it failed) and how long it took.
    std::pair<long, double> ordinaryRequest(bool https) {
        // A fresh easy handle per call means the request opens its own connection and cannot reuse
        // one that a slow client competes with.
        CURL* curl = curl_easy_init();
        curl_slist* connectTo = nullptr;
        // The connect-to entries send the test host names to the service's loopback ports without
        // any DNS lookup.
        for (const auto& entry : service.connectToEntries()) {
            connectTo = curl_slist_append(connectTo, entry.c_str());
        }
        std::string url = std::string(https ? "https" : "http") +
                          "://www.orvella.localhost/search/showArtistInfo.do?artistId=20001";
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_CONNECT_TO, connectTo);
        curl_easy_setopt(curl, CURLOPT_CAINFO, service.caFile().c_str());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, ignoreBody);
        // A starved request ends after 5 s with status 0 rather than holding the test.
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, 5L);
        const auto start = Clock::now();
        long status = 0;
        if (curl_easy_perform(curl) == CURLE_OK) {
            curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        }
        // The elapsed time includes failed and timed-out attempts, so a refusal and a starvation
        // can be told apart in the printed line.
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        curl_slist_free_all(connectTo);
        curl_easy_cleanup(curl);
        return {status, seconds};
    }

    // Scans the service process's status file for the VmRSS line. stol skips the spaces after
    // "VmRSS:" and stops at " kB", so the value is in kilobytes. Returns -1 when the file cannot
    // be read or has no such line.
    long residentKilobytes() const {
        std::ifstream status("/proc/" + std::to_string(service.processId()) + "/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("VmRSS:", 0) == 0) {
                return std::stol(line.substr(6));
            }
        }
        return -1;
    }
};

TEST_F(ServiceLimitsTest, SlowClientsDoNotStarveAnOrdinaryRequest) {
    // The head has no closing blank line, so the server keeps waiting for more header bytes, and
    // each trickled 'a' only lengthens the X-Slow value.
    const std::string head = "GET / HTTP/1.1\r\nHost: www.orvella.localhost\r\nX-Slow: ";
    // For the HTTPS case each slow client sends these six bytes and then trickles, so its
    // handshake never completes.
    const std::string hello("\x16\x03\x01\x02\x00\x01", 6);
    struct Case {
        const char* name;
        bool https;
        std::string opening; // what each slow client sends before trickling
        int clients;
    } cases[] = {
        {"HTTP request head", false, head, 24},
        {"TLS handshake", true, hello, 24},
        {"HTTP request head, four times the workers", false, head, 64},
    };
    for (const auto& c : cases) {
        const int port = c.https ? service.httpsPort() : service.httpPort();
        // The slow clients run for at most 8 s and are joined when slow goes out of scope at the
        // end of each iteration.
        SlowClients slow(port, c.clients, c.opening, std::chrono::seconds(8));
        std::this_thread::sleep_for(std::chrono::milliseconds(1500)); // let them take workers
        // With the 1.5 s head start and the 5 s timeout, the request ends by 6.5 s, inside the 8 s
        // window, so the slow clients trickle for its whole lifetime.
        auto [status, seconds] = ordinaryRequest(c.https);
        std::cout << c.name << ": ordinary request answered " << status << " after " << seconds
                  << " s beside " << c.clients << " slow clients (" << slow.connections()
                  << " connections)\n";
        EXPECT_EQ(status, 200) << c.name << ": not answered within 5 s";
    }
}

// With -H there is no header line, so the fields are state, Recv-Q, Send-Q and the local address.
// For a listening TCP socket, ss reports the configured backlog as Send-Q. A missing ss yields
// empty output, fewer than four fields, and a skip.
TEST_F(ServiceLimitsTest, ListenBacklogIsWellAboveFive) {
    for (int port : {service.httpPort(), service.httpsPort()}) {
        std::string command = "ss -Hltn 'sport = :" + std::to_string(port) + "' 2>/dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        char state[32] = {}, local[128] = {};
        long queued = -1, backlog = -1;
        int fields = fscanf(pipe, "%31s %ld %ld %127s", state, &queued, &backlog, local);
        pclose(pipe);
        if (fields != 4) {
            GTEST_SKIP() << "ss is not available to read the backlog";
        }
        EXPECT_GE(backlog, 128) << "port " << port;
    }
}

TEST_F(ServiceLimitsTest, LargeUnauthenticatedPostsLeaveMemoryBounded) {
    if (testsupport::kUnderAddressSanitizer) {
        // AddressSanitizer keeps freed memory in quarantine on purpose, so resident memory
        // says nothing about the service's own bounds there; the regular build checks them.
        GTEST_SKIP() << "resident memory is not meaningful under AddressSanitizer";
    }
    ServiceTestClient client(service);
    // Forty posts of 4 MiB send 160 MiB in all.
    const std::string body(4 * 1024 * 1024, 'x');
    const long before = residentKilobytes();
    for (int i = 0; i < 40; ++i) {
        auto answer = client.post(client.url("www.", "wsv1/player/simplesettings"), body,
                                  {"Content-Type: text/xml"});
        // Only the transfer must succeed; any HTTP status is accepted.
        ASSERT_EQ(answer.curlCode, CURLE_OK) << "post " << i;
    }
    const long after = residentKilobytes();
    std::cout << "resident memory: " << before / 1024 << " MB before, " << after / 1024
              << " MB after 40 posts of 4 MB\n";
    EXPECT_GT(after, 0);
    // 64 * 1024 kB is 64 MiB, well under the 160 MiB sent, so the service cannot keep all the
    // bodies resident.
    EXPECT_LT(after, 64 * 1024) << "kilobytes resident";
    // The log still shows the latest requests, oldest dropped first.
    auto log = service.requests();
    ASSERT_FALSE(log.empty());
    EXPECT_LT(log.size(), 40u);
    // Fewer than 40 entries alongside seq 40 on the last one means the fortieth post is kept while
    // older entries were dropped.
    EXPECT_EQ(log.back()["seq"], 40);
}

TEST_F(ServiceLimitsTest, LogUploadsBeyondTheQuotaAre413AndNotStored) {
    ServiceTestClient client(service);
    // The body starts with a CRLF before the first boundary line, and each part's headers end with
    // a blank line before the value.
    const std::string D = "\r\n--AaB03x\r\n";
    const std::string log(4 * 1024 * 1024, 'L');
    const std::string body = D + "Content-Disposition: form-data; name=\"deviceId\"\r\n\r\nDEV" +
                             D + "Content-Disposition: form-data; name=\"devicetype\"\r\n\r\nw" +
                             D +
                             "Content-Disposition: form-data; name=\"deviceLog\"; "
                             "filename=\"device.log\"\r\n\r\n" +
                             log + "\r\n--AaB03x--";
    int stored = 0, refused = 0;
    for (int i = 0; i < 40; ++i) {
        auto answer = client.post(client.url("www.", "wsv1/vombel/logupload"), body,
                                  {"Content-Type: multipart/form-data; boundary=AaB03x"});
        if (answer.status == 200) {
            // Once any upload was refused, a later 200 fails here.
            EXPECT_EQ(refused, 0) << "once full, the store stays full";
            ++stored;
        } else {
            EXPECT_EQ(answer.status, 413) << answer.body;
            ++refused;
        }
    }
    EXPECT_GT(stored, 0);
    // For example, a quota of 20 MiB allows at most five 4 MiB logs to be stored.
    EXPECT_LE(static_cast<std::uint64_t>(stored) * log.size(),
              service::StoreHandlers::uploadQuotaBytes);
    EXPECT_GT(refused, 0);
    std::uintmax_t onDisk = 0;
    // Sums every file whose name starts with service.sqlite, so any companion files of the
    // database count too.
    for (const auto& file : std::filesystem::directory_iterator(service.dataFolder())) {
        if (file.path().filename().string().rfind("service.sqlite", 0) == 0) {
            onDisk += file.file_size();
        }
    }
    std::cout << stored << " uploads stored, " << refused << " refused; database "
              << onDisk / (1024 * 1024) << " MB\n";
    // The database may take up to three times the quota, leaving room for storage overhead on top
    // of the stored logs.
    EXPECT_LT(onDisk, 3 * service::StoreHandlers::uploadQuotaBytes);
    auto uploads = nlohmann::json::parse(service.admin("GET", "/admin/uploads").body);
    // The admin listing must show exactly the stored uploads, no refused ones.
    EXPECT_EQ(uploads.size(), static_cast<size_t>(stored));

    // After reset the same 4 MiB upload must be accepted again.
    service.reset(); // an emptied store takes uploads again
    EXPECT_EQ(client
                  .post(client.url("www.", "wsv1/vombel/logupload"), body,
                        {"Content-Type: multipart/form-data; boundary=AaB03x"})
                  .status,
              200);
}

// Runs its own service whose data path lies two levels below a fresh root and does not exist yet.
// It checks the modes the service gives the folder it creates and its database files.
TEST(ServiceFiles, DataFolderAndDatabaseAreTheOwnersAlone) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "orvella-limits-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path root = pattern;
    // mkdtemp creates the root as 0700. Widening it to 0755 means only the data folder's own mode
    // can restrict access.
    std::filesystem::permissions(
        root, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                  std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                  std::filesystem::perms::others_exec);
    const std::filesystem::path data = root / "fresh" / "service";
    {
        testsupport::ServiceProcess::Options options;
        options.extraArguments = {"--data", data.string()};
        testsupport::ServiceProcess service(options);
        ServiceTestClient client(service);
        // A sign-in makes the service use its database before the modes are read.
        ASSERT_EQ(client.signIn("basic@orvella.localhost", "basic123"), "1001");
        // Returns the permission bits, or -1 when stat fails, so a missing file fails its
        // expectation instead of passing.
        const auto bits = [](const std::filesystem::path& path) {
            struct stat info {};
            return stat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 0777) : -1;
        };
        EXPECT_EQ(bits(data), 0700);
        for (const auto& file : std::filesystem::directory_iterator(data)) {
            if (file.path().filename().string().rfind("service.sqlite", 0) == 0) {
                EXPECT_EQ(bits(file.path()), 0600) << file.path();
            }
        }
        // Checked outright because the loop above passes when no matching file exists.
        EXPECT_EQ(bits(data / "service.sqlite"), 0600);
    }
    // The service's scope has already closed, so the process is stopped before its folder is
    // removed.
    std::filesystem::remove_all(root);
}

TEST_F(ServiceLimitsTest, PasswordsAndTokensAreNotWrittenToTheLog) {
    ServiceTestClient client(service);
    ASSERT_EQ(client.signIn("basic@orvella.localhost", "basic123"), "1001");
    client.get(client.url("store.",
                          "register/api/Register.do?username=new@example.com&password=Secret99"
                          "&birthYear=1990&gender=F&postalCode=1&explicit=0&newsletter=N"
                          "&termsVersion=1"));
    const std::string token = client.token();
    ASSERT_FALSE(token.empty());
    client.get(client.url("store.", "store/api/UpgradeOffers.do?wstoken=" + token + "&x=1"));
    // The password key is upper case here, while signIn sends lower-case pw, so the check covers
    // both spellings.
    client.get(client.url("www.", "wsv1/auth/login?PW=Upper123&un=x"));
    // The short pause gives the service time to write its log lines before the file is read.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::ifstream file(service.dataFolder() / "service.log");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("wsv1/auth/login"), std::string::npos) << "requests are logged";
    EXPECT_NE(text.find("pw=***"), std::string::npos);
    // The token is included, so the UpgradeOffers request and the authorization header must not
    // leak it either.
    for (const std::string& secret :
         {std::string("basic123"), std::string("Secret99"), std::string("Upper123"), token}) {
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
    }
}

} // namespace
