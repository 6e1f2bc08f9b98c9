#pragma once

#include "service/ConnectionPool.h"
#include "service/DeadlineStream.h"

#include <httplib.h>

#include <atomic>

namespace service {

// The plain HTTP listener: the library's request handling, with each connection served
// through a DeadlineStream by a bounded ConnectionPool, and a listen backlog large enough
// for bursts of connections.
class GuardedServer : public httplib::Server {
public:
    static constexpr int listenBacklog = 512;
    static constexpr std::size_t workers = 16;
    static constexpr std::size_t maximumWaiting = 256;

    explicit GuardedServer(DeadlineStream::Limits limits = {});
    // Applies the backlog to the bound socket (the library binds with a small fixed one).
    bool widenBacklog();

private:
    bool process_and_close_socket(int sock) override;

    const DeadlineStream::Limits limits;
    std::atomic<ConnectionPool*> pool{nullptr};
};

} // namespace service
