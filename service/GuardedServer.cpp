/*
 * Plugs ConnectionPool and DeadlineStream into the library's server: the queue factory keeps a
 * pointer to the pool it creates, and each accepted socket is served through a DeadlineStream that
 * watches that pool and the listening socket. A job run in refusing mode answers a bare 503 and
 * closes without reading the request.
 */
#include "service/GuardedServer.h"

#include <sys/socket.h>
#include <unistd.h>

namespace service {

GuardedServer::GuardedServer(DeadlineStream::Limits streamLimits) : limits(streamLimits) {
    // Stored atomically because connection jobs read the pointer on other threads while passing it
    // to their streams.
    new_task_queue = [this] {
        auto* created = new ConnectionPool(workers, maximumWaiting);
        pool = created;
        return created;
    };
}

bool GuardedServer::widenBacklog() {
    const int listening = svr_sock_.load();
    // Calling listen again on the bound, listening socket sets the new backlog; before binding
    // this returns false.
    return listening >= 0 && ::listen(listening, listenBacklog) == 0;
}

bool GuardedServer::process_and_close_socket(int sock) {
    if (ConnectionPool::refusing()) {
        static const char busy[] = "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n"
                                   "Connection: close\r\n\r\n";
        (void)send(sock, busy, sizeof busy - 1, MSG_DONTWAIT | MSG_NOSIGNAL);
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
        return false;
    }
    DeadlineStream stream(sock, nullptr, limits, pool.load(), svr_sock_);
    stream.serve(keep_alive_max_count_,
                 [this](httplib::Stream& strm, bool closeConnection, bool& connectionClosed) {
                     // The empty last argument leaves requests without per-connection setup; the
                     // TLS server uses it to attach the SSL object.
                     return process_request(strm, closeConnection, connectionClosed, nullptr);
                 });
    ::close(sock);
    return true;
}

} // namespace service
