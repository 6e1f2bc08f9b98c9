#pragma once

#include <httplib.h>

#include <filesystem>
#include <memory>
#include <thread>

// An HTTP (or HTTPS) server on an ephemeral port of 127.0.0.1, listening on its own
// thread from start() until the object is destroyed. Register handlers on server()
// before start().
class LoopbackServer {
public:
    LoopbackServer();
    // HTTPS with the given certificate and key files.
    LoopbackServer(const std::filesystem::path& certificate, const std::filesystem::path& key);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    httplib::Server& server() { return *server_; }

    // Keep connections open between requests (off by default: see start()).
    void setKeepAlive(bool keepAlive) { keepAlive_ = keepAlive; }

    // Binds and starts listening; false when no port could be bound.
    bool start();
    int port() const { return port_; }

private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = -1;
    bool keepAlive_ = false;
};
