#pragma once

#include "service/ConnectionPool.h"
#include "service/DeadlineStream.h"

#include <httplib.h>

#include <atomic>

namespace service {

// The HTTPS listener: as GuardedServer, with the TLS handshake done under the first
// request's deadline on a non-blocking socket.
class GuardedTlsServer : public httplib::SSLServer {
public:
    GuardedTlsServer(X509* certificate, EVP_PKEY* key, DeadlineStream::Limits limits = {});
    bool widenBacklog();

private:
    bool process_and_close_socket(int sock) override;

    const DeadlineStream::Limits limits;
    std::atomic<ConnectionPool*> pool{nullptr};
};

} // namespace service
