/*
 * Starts the service binary as a child process with a fresh temporary data folder and ports it
 * picks itself, then reads two lines from its standard output: the connect-to entries and the CA
 * file path. Each connect-to entry's original port decides whether its real port is recorded as
 * the HTTP or the HTTPS port. The admin methods send plain HTTP requests through libcurl to the
 * recorded HTTP port, so they work only after launch() has succeeded. stop() ends the child and is
 * used by the destructor and by a failed launch.
 */
#include "tests/support/ServiceProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <curl/curl.h>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace testsupport {

namespace {

// Reads lines from `fd` until two have arrived or the deadline passes.
std::vector<std::string> readLines(int fd, size_t count, std::chrono::milliseconds timeout) {
    // poll() waits only for the time left before the deadline; an interrupted poll is retried,
    // while a timeout, a poll error, end of file or a read error ends the loop. Text after the
    // last newline, and any lines beyond count, are dropped.
    std::vector<std::string> lines;
    std::string pending;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (lines.size() < count) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            break;
        }
        pollfd p{fd, POLLIN, 0};
        int ready = poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            break;
        }
        char buffer[4096];
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        pending.append(buffer, static_cast<size_t>(n));
        size_t newline;
        while ((newline = pending.find('\n')) != std::string::npos && lines.size() < count) {
            lines.push_back(pending.substr(0, newline));
            pending.erase(0, newline + 1);
        }
    }
    return lines;
}

// Requires the line to start with "KEY=" and returns the rest: for key "A" and line "A=x,y" the
// result is "x,y"; any other line throws.
std::string valueAfter(const std::string& line, const std::string& key) {
    if (line.rfind(key + "=", 0) != 0) {
        throw std::runtime_error("orvella-service printed an unexpected line: " + line);
    }
    return line.substr(key.size() + 1);
}

// libcurl write callback that appends each chunk to the target string; returning the full size
// tells libcurl every byte was taken, since a smaller value aborts the transfer.
size_t collect(char* data, size_t size, size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

} // namespace

ServiceProcess::ServiceProcess() : ServiceProcess(Options{}) {}

ServiceProcess::ServiceProcess(Options serviceOptions) : options(std::move(serviceOptions)) {
    launch();
}

// Removal errors are ignored, so a destructor never throws even when the folder was never made.
ServiceProcess::~ServiceProcess() {
    stop();
    std::error_code error;
    std::filesystem::remove_all(folder, error);
}

void ServiceProcess::launch() {
    std::filesystem::path root = ORVELLA_SERVICE_TEST_ROOT;
    std::filesystem::create_directories(root / "audio-cache");
    // mkdtemp replaces the trailing XXXXXX in place and creates the folder, so pattern then holds
    // its real name.
    std::string pattern = (root / "run-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error("cannot make a data folder under " + root.string());
    }
    folder = pattern;

    // Port 0 lets the service choose free ports; the ports it actually uses come back through the
    // connect-to line.
    std::vector<std::string> arguments = {ORVELLA_SERVICE_EXECUTABLE,
                                          "--data",
                                          folder.string(),
                                          "--domain",
                                          options.domain,
                                          "--http-port",
                                          "0",
                                          "--https-port",
                                          "0",
                                          "--track-seconds",
                                          std::to_string(options.trackSeconds),
                                          "--audio-cache",
                                          (root / "audio-cache").string()};
    arguments.insert(arguments.end(), options.extraArguments.begin(), options.extraArguments.end());
    // The pointers point into the strings held by arguments, which stay alive until execv in the
    // child.
    std::vector<char*> argv;
    for (auto& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    std::string logFile = (folder / "service.log").string();

    // With O_CLOEXEC, neither end of the pipe stays open in the service after exec; dup2 gives the
    // child a standard output without that flag.
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    pid = fork();
    if (pid < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid == 0) {
        // A test program that crashes or aborts must not leave its service running.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        dup2(out[1], STDOUT_FILENO);
        int log = open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (log >= 0) {
            dup2(log, STDERR_FILENO);
        }
        execv(argv[0], argv.data());
        // Reached only when execv fails; _exit skips the parent's atexit handlers and stream
        // flushing in the child, and the parent then sees end of file.
        _exit(127);
    }
    // The parent closes its copy of the write end so that read() returns end of file once the
    // child exits.
    close(out[1]);
    auto lines = readLines(out[0], 2, std::chrono::seconds(20));
    close(out[0]);
    // Reaps or kills a child that printed too little, before the failure is reported.
    if (lines.size() != 2) {
        stop();
        throw std::runtime_error("orvella-service did not start; see " + logFile);
    }
    connectToText = valueAfter(lines[0], "ORVELLA_CONNECT_TO");
    caFilePath = valueAfter(lines[1], "ORVELLA_CA_FILE");
    for (const auto& entry : connectToEntries()) {
        // HOST:PORT:127.0.0.1:REALPORT
        size_t first = entry.find(':');
        std::string port = entry.substr(first + 1, entry.find(':', first + 1) - first - 1);
        int real = std::stoi(entry.substr(entry.rfind(':') + 1));
        (port == "80" ? httpPortNumber : httpsPortNumber) = real;
    }
}

// Splits on commas: empty text gives no entries, a trailing comma adds no empty entry, and two
// adjacent commas give an empty one.
std::vector<std::string> ServiceProcess::connectToEntries() const {
    std::vector<std::string> entries;
    size_t start = 0;
    while (start < connectToText.size()) {
        size_t end = connectToText.find(',', start);
        if (end == std::string::npos) {
            end = connectToText.size();
        }
        entries.push_back(connectToText.substr(start, end - start));
        start = end + 1;
    }
    return entries;
}

// Sends SIGTERM and checks 100 times at 50 ms intervals, about five seconds in all, before
// SIGKILL. A child ended by a signal also returns -1, and so does a second call, since pid is
// reset after reaping.
int ServiceProcess::stop() {
    if (pid <= 0) {
        return -1;
    }
    kill(pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 100; ++i) {
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    pid = -1;
    return -1;
}

ServiceProcess::Reply ServiceProcess::admin(const std::string& method, const std::string& path,
                                            const std::string& body) const {
    CURL* curl = curl_easy_init();
    if (!curl) {
        throw std::runtime_error("curl_easy_init failed");
    }
    Reply reply;
    std::string url = "http://127.0.0.1:" + std::to_string(httpPortNumber) + path;
    struct curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    bool ok = curl_easy_setopt(curl, CURLOPT_URL, url.c_str()) == CURLE_OK &&
              curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str()) == CURLE_OK &&
              curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers) == CURLE_OK &&
              curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect) == CURLE_OK &&
              curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body) == CURLE_OK &&
              curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L) == CURLE_OK;
    // Only POST carries a body; giving the size explicitly sends exactly body.size() bytes rather
    // than a length taken from the C string.
    if (ok && method == "POST") {
        ok = curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str()) == CURLE_OK &&
             curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size())) ==
                 CURLE_OK;
    }
    // The status is read only when the transfer completed; a failed setup or transfer throws after
    // the handle and header list are freed, while an HTTP error status is returned to the caller.
    CURLcode result = ok ? curl_easy_perform(curl) : CURLE_FAILED_INIT;
    if (result == CURLE_OK) {
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    if (result != CURLE_OK) {
        throw std::runtime_error(std::string("admin request failed: ") +
                                 curl_easy_strerror(result));
    }
    return reply;
}

// Anything but 200 throws with the status and body in the message; a body that is not JSON makes
// the nlohmann parser throw.
nlohmann::json ServiceProcess::adminJson(const std::string& method, const std::string& path,
                                         const std::string& body) const {
    Reply reply = admin(method, path, body);
    if (reply.status != 200) {
        throw std::runtime_error("admin " + method + " " + path + " answered " +
                                 std::to_string(reply.status) + ": " + reply.body);
    }
    return nlohmann::json::parse(reply.body);
}

// since is passed as a query parameter, so the filtering of requests is left to the service.
nlohmann::json ServiceProcess::requests(std::uint64_t since) const {
    return adminJson("GET", "/admin/requests?since=" + std::to_string(since), {});
}

void ServiceProcess::clearRequests() const {
    adminJson("DELETE", "/admin/requests", {});
}
void ServiceProcess::setFault(const nlohmann::json& fault) const {
    adminJson("POST", "/admin/faults", fault.dump());
}
void ServiceProcess::clearFaults() const {
    adminJson("DELETE", "/admin/faults", {});
}
void ServiceProcess::configure(const nlohmann::json& settings) const {
    adminJson("POST", "/admin/config", settings.dump());
}
void ServiceProcess::reset() const {
    adminJson("POST", "/admin/reset", {});
}
nlohmann::json ServiceProcess::state() const {
    return adminJson("GET", "/admin/state", {});
}

} // namespace testsupport
