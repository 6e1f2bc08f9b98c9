#pragma once

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport {

// Runs build/service/orvella-service for one test: a fresh data folder (so a fresh
// database), free loopback ports, and a shared audio cache under the build tree so that
// generated streams are made once per build. The process is stopped by the destructor.
class ServiceProcess {
public:
    struct Options {
        int trackSeconds = 2;
        std::string domain = "orvella.localhost";
        std::vector<std::string> extraArguments;
    };

    ServiceProcess();
    explicit ServiceProcess(Options options);
    ~ServiceProcess();
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;

    // The libcurl connect-to entries, comma-separated as printed, and one by one.
    const std::string& connectTo() const { return connectToText; }
    std::vector<std::string> connectToEntries() const;
    const std::string& caFile() const { return caFilePath; }
    int httpPort() const { return httpPortNumber; }
    int httpsPort() const { return httpsPortNumber; }
    const std::string& domain() const { return options.domain; }
    const std::filesystem::path& dataFolder() const { return folder; }
    // The service's process id while it runs (-1 after stop), e.g. to read /proc.
    pid_t processId() const { return pid; }

    // Stops the process (SIGTERM) and returns its exit status; -1 when it did not exit cleanly.
    int stop();

    // The admin interface. Each throws std::runtime_error when the service refuses.
    struct Reply {
        long status = 0;
        std::string body;
    };
    Reply admin(const std::string& method, const std::string& path,
                const std::string& body = {}) const;
    nlohmann::json requests(std::uint64_t since = 0) const;
    void clearRequests() const;
    void setFault(const nlohmann::json& fault) const;
    void clearFaults() const;
    void configure(const nlohmann::json& settings) const;
    void reset() const;
    nlohmann::json state() const;

private:
    void launch();
    nlohmann::json adminJson(const std::string& method, const std::string& path,
                             const std::string& body) const;

    Options options;
    std::filesystem::path folder;
    pid_t pid = -1;
    std::string connectToText;
    std::string caFilePath;
    int httpPortNumber = 0;
    int httpsPortNumber = 0;
};

} // namespace testsupport
