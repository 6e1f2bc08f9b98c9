/*
 * Implements the stream the HTTP library reads and writes through, driving the socket only with
 * non-blocking calls and poll. Every blocking step goes through wait, which polls in short slices
 * so it can recheck the deadline, the listener socket and whether the pool is crowded. The
 * handshake, waiting for a request and reads share requestStart, so one deadline covers a whole
 * request however it trickles in; writes get a fresh stall limit per attempt. serve sets
 * requestStart, does the handshake, then alternates awaitRequest and the library's processing.
 */
#include "service/DeadlineStream.h"

#include "service/ConnectionPool.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

namespace service {

namespace {

// The longest single poll, so a closed listener or a newly crowded pool is noticed within about
// 100 ms.
constexpr std::chrono::milliseconds slice{100};

// Numeric forms only, so no name lookup runs; on failure ip and port keep their previous values.
void addressOf(const sockaddr_storage& address, socklen_t length, std::string& ip, int& port) {
    char host[NI_MAXHOST] = {};
    char service[NI_MAXSERV] = {};
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&address), length, host, sizeof host, service,
                    sizeof service, NI_NUMERICHOST | NI_NUMERICSERV) == 0) {
        ip = host;
        port = std::atoi(service);
    }
}

} // namespace

DeadlineStream::DeadlineStream(int socket, SSL* tls, const Limits& streamLimits,
                               const ConnectionPool* connectionPool,
                               const std::atomic<int>& listenerSocket)
    : fd(socket), ssl(tls), limits(streamLimits), pool(connectionPool), listener(listenerSocket),
      requestStart(Clock::now()) {}

bool DeadlineStream::wait(short events, Clock::time_point until, Clock::time_point since) const {
    while (true) {
        const auto now = Clock::now();
        // A negative listener socket counts as closed, ending every wait on every connection.
        if (now >= until || listener.load() < 0 ||
            (pool && pool->crowded() && now - since > limits.crowdedGrace)) {
            return false;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - now);
        pollfd p{fd, events, 0};
        // The +1 keeps a remainder under one millisecond from truncating to a zero-timeout poll
        // that would spin; e.g. 0.6 ms left casts to 0 ms and polls for 1 ms.
        int ready = poll(&p, 1, static_cast<int>(std::min(left, slice).count()) + 1);
        if (ready > 0) {
            return true; // readable, writable, or an error the next call reports
        }
        // A timeout (ready == 0) or EINTR just loops, recomputing the time left.
        if (ready < 0 && errno != EINTR) {
            return false;
        }
    }
}

bool DeadlineStream::handshake() {
    while (true) {
        int result = SSL_accept(ssl);
        if (result == 1) {
            return true;
        }
        int error = SSL_get_error(ssl, result);
        // On a non-blocking socket SSL_accept asks to wait for readability or writability; both
        // waits run against the first request's deadline.
        if (error == SSL_ERROR_WANT_READ) {
            if (!wait(POLLIN, readDeadline(), requestStart)) {
                return false;
            }
        } else if (error == SSL_ERROR_WANT_WRITE) {
            if (!wait(POLLOUT, readDeadline(), requestStart)) {
                return false;
            }
        } else {
            return false;
        }
    }
}

bool DeadlineStream::awaitRequest(bool first) {
    if (!first) {
        requestStart = Clock::now();
    }
    // Bytes already decrypted inside the TLS object never show up in poll, so they count as a
    // request arriving.
    if (ssl && SSL_has_pending(ssl) == 1) {
        return true;
    }
    const auto until = std::min(readDeadline(), Clock::now() + limits.idle);
    // An idle kept-alive connection has nothing in flight: it gives its worker up as soon
    // as others wait (its client simply connects again).
    const auto since = first ? requestStart : requestStart - limits.crowdedGrace;
    if (!wait(POLLIN, until, since)) {
        return false;
    }
    // A peer that has hung up is readable too; only real bytes start a request.
    char probe;
    // MSG_PEEK leaves the byte for the library; recv returns 0 for a hung-up peer and -1 on error,
    // and both end the connection.
    return recv(fd, &probe, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
}

void DeadlineStream::serve(std::size_t maximumRequests, const Process& process) {
    // The first request's time runs from the accept: while it waited for a worker its
    // client could send everything, so a crowded pool cuts a slow one at its first wait.
    requestStart = pool ? ConnectionPool::acceptedAt() : Clock::now();
    // Plain connections need no handshake; a failed handshake skips every request and the TLS
    // shutdown.
    const bool secured = !ssl || handshake();
    bool ok = secured;
    for (std::size_t count = maximumRequests;
         ok && count > 0 && awaitRequest(count == maximumRequests); --count) {
        bool closed = false;
        ok = process(*this, count == 1, closed) && !closed;
    }
    if (ssl && secured) {
        SSL_shutdown(ssl); // one try: a peer that does not answer is not waited for
    }
    ::shutdown(fd, SHUT_RDWR);
}

bool DeadlineStream::is_readable() const {
    return (ssl && SSL_has_pending(ssl) == 1) || wait(POLLIN, readDeadline(), requestStart);
}

bool DeadlineStream::is_writable() const {
    const auto now = Clock::now();
    return wait(POLLOUT, now + limits.stall, now);
}

ssize_t DeadlineStream::read(char* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    // Capped at 1 GiB so the length fits the int that SSL_read and SSL_write take.
    const int length = static_cast<int>(std::min<size_t>(size, 1 << 30));
    while (true) {
        if (ssl) {
            int n = SSL_read(ssl, data, length);
            if (n > 0) {
                return n;
            }
            int error = SSL_get_error(ssl, n);
            // A clean TLS close reads as 0, the same end of input recv gives.
            if (error == SSL_ERROR_ZERO_RETURN) {
                return 0;
            }
            // TLS may need to write before it can read, or read before it can write; any other
            // error maps to 0 and fails the read.
            short events = error == SSL_ERROR_WANT_READ    ? POLLIN
                           : error == SSL_ERROR_WANT_WRITE ? POLLOUT
                                                           : 0;
            if (events == 0 || !wait(events, readDeadline(), requestStart)) {
                return -1;
            }
            continue;
        }
        // A 0 from recv means the peer closed and is passed through as end of input.
        ssize_t n = recv(fd, data, static_cast<size_t>(length), MSG_DONTWAIT);
        if (n >= 0) {
            return n;
        }
        if ((errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) ||
            !wait(POLLIN, readDeadline(), requestStart)) {
            return -1;
        }
    }
}

ssize_t DeadlineStream::write(const char* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const int length = static_cast<int>(std::min<size_t>(size, 1 << 30));
    while (true) {
        // Taken per attempt, so each retry gets its own stall limit: a write fails only when one
        // wait sees no progress for limits.stall, or the grace passes while the pool is crowded.
        const auto now = Clock::now();
        if (ssl) {
            int n = SSL_write(ssl, data, length);
            if (n > 0) {
                return n;
            }
            int error = SSL_get_error(ssl, n);
            short events = error == SSL_ERROR_WANT_READ    ? POLLIN
                           : error == SSL_ERROR_WANT_WRITE ? POLLOUT
                                                           : 0;
            if (events == 0 || !wait(events, now + limits.stall, now)) {
                return -1;
            }
            continue;
        }
        // MSG_NOSIGNAL keeps a vanished peer from raising SIGPIPE; the error returns -1 instead.
        ssize_t n = send(fd, data, static_cast<size_t>(length), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n >= 0) {
            return n;
        }
        if ((errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) ||
            !wait(POLLOUT, now + limits.stall, now)) {
            return -1;
        }
    }
}

void DeadlineStream::get_remote_ip_and_port(std::string& ip, int& port) const {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    // When the peer address cannot be read, ip and port are left unchanged.
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        addressOf(address, length, ip, port);
    }
}

void DeadlineStream::get_local_ip_and_port(std::string& ip, int& port) const {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        addressOf(address, length, ip, port);
    }
}

} // namespace service
