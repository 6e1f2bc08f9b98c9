/*
 * Serves HTTPS as GuardedServer serves HTTP: the socket is made non-blocking and given its own SSL
 * object, then DeadlineStream performs the handshake and serves requests, each tagged with that
 * SSL object. In refusing mode, or when non-blocking mode or SSL setup fails, the socket is only
 * shut down and closed, with no 503, so the client just sees the connection end.
 */
#include "service/GuardedTlsServer.h"

#include "service/GuardedServer.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace service {

GuardedTlsServer::GuardedTlsServer(X509* certificate, EVP_PKEY* key,
                                   DeadlineStream::Limits streamLimits)
    : httplib::SSLServer(certificate, key), limits(streamLimits) {
    new_task_queue = [this] {
        auto* created = new ConnectionPool(GuardedServer::workers, GuardedServer::maximumWaiting);
        pool = created;
        return created;
    };
    if (SSL_CTX* context = ssl_context()) {
        // Writes are retried from wherever the response data sits when a socket was full.
        SSL_CTX_set_mode(context, SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    }
}

bool GuardedTlsServer::widenBacklog() {
    const int listening = svr_sock_.load();
    return listening >= 0 && ::listen(listening, GuardedServer::listenBacklog) == 0;
}

bool GuardedTlsServer::process_and_close_socket(int sock) {
    SSL* ssl = nullptr;
    // DeadlineStream's TLS calls rely on the socket being non-blocking, returning WANT_READ or
    // WANT_WRITE so its poll-based waits can enforce the deadlines.
    if (!ConnectionPool::refusing() &&
        fcntl(sock, F_SETFL, fcntl(sock, F_GETFL) | O_NONBLOCK) == 0) {
        ssl = SSL_new(ssl_context());
    }
    // When SSL_set_fd fails the SSL object still exists and is freed below with the others.
    if (ssl && SSL_set_fd(ssl, sock) == 1) {
        DeadlineStream stream(sock, ssl, limits, pool.load(), svr_sock_);
        stream.serve(keep_alive_max_count_, [this, ssl](httplib::Stream& strm, bool closeConnection,
                                                        bool& connectionClosed) {
            // Each request carries the connection's SSL object for its handlers.
            return process_request(strm, closeConnection, connectionClosed,
                                   [ssl](httplib::Request& request) { request.ssl = ssl; });
        });
    } else {
        ::shutdown(sock, SHUT_RDWR);
    }
    // SSL_free does nothing on null, so the refused and failed paths share this cleanup.
    SSL_free(ssl);
    ::close(sock);
    // false reports a connection that was refused or could not be set up.
    return ssl != nullptr;
}

} // namespace service
