#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <functional>

namespace service {

class ConnectionPool;

// One accepted connection, plain or TLS, as the HTTP library reads and writes it, with
// time limits the library's own per-read timeout cannot give: a request (its head and body,
// and for TLS the handshake before the first) must arrive whole within a deadline, however
// slowly its bytes trickle in; a connection that keeps a worker while others wait for one
// is cut once it has had a short grace; and everything stops when the listener closes.
class DeadlineStream : public httplib::Stream {
public:
    using Clock = std::chrono::steady_clock;
    struct Limits {
        std::chrono::milliseconds request{10000};     // from waiting for a request to having it
        std::chrono::milliseconds idle{5000};         // for the next request on a kept connection
        std::chrono::milliseconds stall{5000};        // a write that makes no progress
        std::chrono::milliseconds crowdedGrace{1000}; // a wait while others need a worker
    };
    // Serves one request: the library's request processing on `stream`.
    using Process =
        std::function<bool(httplib::Stream& stream, bool closeConnection, bool& connectionClosed)>;

    // `ssl` may be null (plain HTTP); it must be set to the socket, not yet accepted.
    DeadlineStream(int socket, SSL* ssl, const Limits& limits, const ConnectionPool* pool,
                   const std::atomic<int>& listener);

    // Serves up to `maximumRequests` requests on the connection (keep-alive), then shuts
    // the connection down; the caller closes the socket. Runs on a worker of `pool` (when
    // given), whose accept time starts the first request's deadline.
    void serve(std::size_t maximumRequests, const Process& process);

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* data, size_t size) override;
    ssize_t write(const char* data, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    int socket() const override { return fd; }

private:
    // Waits for `events` until `until`; false past it, when the pool is crowded and the
    // wait began more than the grace ago (`since`), or when the listener has closed.
    bool wait(short events, Clock::time_point until, Clock::time_point since) const;
    bool handshake();
    bool awaitRequest(bool first);
    Clock::time_point readDeadline() const { return requestStart + limits.request; }

    const int fd;
    SSL* const ssl;
    const Limits limits;
    const ConnectionPool* const pool;
    const std::atomic<int>& listener;
    Clock::time_point requestStart;
};

} // namespace service
