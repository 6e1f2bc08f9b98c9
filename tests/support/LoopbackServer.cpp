#include "tests/support/LoopbackServer.h"

#include <chrono>

LoopbackServer::LoopbackServer() : server_(std::make_unique<httplib::Server>()) {}

LoopbackServer::LoopbackServer(const std::filesystem::path& certificate,
                               const std::filesystem::path& key)
    : server_(std::make_unique<httplib::SSLServer>(certificate.c_str(), key.c_str())) {}

LoopbackServer::~LoopbackServer() {
    server_->stop();
    if (thread_.joinable()) {
        thread_.join();
    }
}

bool LoopbackServer::start() {
    if (!server_->is_valid()) {
        return false;
    }
    // A server stops only after its idle connections time out, and clients keep theirs
    // open in their connection cache; closing after each answer lets a test end at once.
    if (!keepAlive_) {
        server_->set_keep_alive_max_count(1);
    }
    server_->set_keep_alive_timeout(1);
    // Headers and body go out in separate writes; without this, delayed acknowledgements
    // hold every small answer back by tens of milliseconds.
    server_->set_tcp_nodelay(true);
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) {
        return false;
    }
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    for (int i = 0; i < 500 && !server_->is_running(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return server_->is_running();
}
