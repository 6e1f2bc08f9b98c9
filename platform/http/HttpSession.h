#pragma once

#include "platform/http/HttpRequest.h"

#include <memory>

typedef void CURL;

namespace platform {

class HttpShare;

// One libcurl easy handle, used by one thread for one exchange at a time. Handles keep
// their connections in the shared connection cache, so a new session reuses what an
// earlier one left open.
//
// Every exchange: certificates are verified (name, dates, trusted issuer), connecting
// and every stall while sending or receiving are limited to 25 s, proxies come from the
// usual environment variables, and ORVELLA_CONNECT_TO (comma-separated
// HOST:PORT:ADDRESS:PORT entries) routes a host and port to another address while URL and
// Host header stay as they are.
//
// Redirects (301, 302, 303, 307, 308 with a Location) are followed here rather than by
// libcurl, up to kMaxRedirects, to http and https addresses only: a hop to another host
// goes without the request's credential headers, a hop from https to http is refused
// (kErrorInternetHttpsToHttpOnRedirect), and 301/302/303 turn a POST into a GET without
// body as browsers do. The bodies of followed redirects are dropped.
class HttpSession {
public:
    static constexpr long kTimeoutMs = 25000;
    static constexpr long kMaxRedirects = 10;

    HttpSession();
    ~HttpSession();
    HttpSession(const HttpSession&) = delete;
    HttpSession& operator=(const HttpSession&) = delete;

    bool valid() const { return handle_ != nullptr; }

    HttpResponse perform(const HttpRequest& request);

private:
    std::shared_ptr<HttpShare> share_;
    CURL* handle_ = nullptr;
};

} // namespace platform
