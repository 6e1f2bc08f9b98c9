#pragma once

#include "service/AudioSynth.h"
#include "service/CertificateAuthority.h"
#include "service/ServiceContext.h"
#include "service/ServiceDatabase.h"

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace service {

class GuardedServer;
class GuardedTlsServer;

// The service process: an HTTP and an HTTPS listener on the loopback address, both
// answering for the four service hosts, told apart by the Host header.
class ServiceServer {
public:
    struct Options {
        std::filesystem::path dataFolder;
        std::filesystem::path audioCache; // empty: "audio" in the data folder
        std::string domain = "orvella.localhost";
        int httpPort = 0; // 0: any free port
        int httpsPort = 0;
        int trackSeconds = 30;
        std::string streamBase; // empty: http://127.0.0.1:<http port>
    };

    ~ServiceServer();

    // Opens the stores and binds both ports; null with `error` set on failure.
    static std::unique_ptr<ServiceServer> create(const Options& options, std::string& error);

    int httpPort() const { return boundHttpPort; }
    int httpsPort() const { return boundHttpsPort; }
    std::filesystem::path caFile() const { return authority->caFile(); }
    // libcurl connect-to entries routing the four hosts' ports 80 and 443 here.
    std::string connectTo() const;

    void start(); // serves on two threads
    void stop();  // stops both listeners and joins their threads

    // Answers one request; public so the request path can be exercised without sockets.
    void answer(ServiceRequest& request, ServiceResponse& response);

private:
    ServiceServer() = default;
    void install(httplib::Server& server, const std::string& scheme);
    void serve(const httplib::Request& request, httplib::Response& response,
               const std::string& scheme, std::string body);
    ServiceHost hostOf(const std::string& hostName) const;
    void applyFault(const FaultInjector::Fault& fault, const ServiceRequest& request,
                    ServiceResponse& response);

    Options options;
    std::unique_ptr<CertificateAuthority> authority;
    std::unique_ptr<ServiceDatabase> database;
    std::unique_ptr<AudioSynth> audio;
    std::unique_ptr<ServiceContext> context;
    std::vector<std::unique_ptr<Handlers>> handlers;
    std::unique_ptr<GuardedServer> http;
    std::unique_ptr<GuardedTlsServer> https;
    int boundHttpPort = 0;
    int boundHttpsPort = 0;
    std::vector<std::thread> threads;
};

} // namespace service
