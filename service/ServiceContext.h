#pragma once

#include "service/AudioSynth.h"
#include "service/Catalogue.h"
#include "service/FaultInjector.h"
#include "service/RequestLog.h"
#include "service/RuntimeConfig.h"
#include "service/ServiceDatabase.h"
#include "service/ServiceRequest.h"

#include <optional>
#include <string>

namespace service {

// What every handler shares: the stores, the settings, and the addresses the service
// hands out.
class ServiceContext {
public:
    ServiceContext(std::string domain, ServiceDatabase& database, AudioSynth& audio);

    // The outcome of checking a request's "VUZ-Authorization" token.
    struct Authorisation {
        std::optional<ServiceDatabase::Account> account;
        int failureCode = 0; // 401 missing, unknown or expired; 444 signed in elsewhere
    };

    const std::string domain;
    ServiceDatabase& database;
    AudioSynth& audio;
    Catalogue catalogue;
    RuntimeConfig config;
    FaultInjector faults;
    RequestLog requests;

    std::string host(const std::string& prefix) const { return prefix + domain; }
    // "http://" + the host + "/" + path.
    std::string url(const std::string& prefix, const std::string& path, bool https = false) const;
    // Where audio is served from: players fetch it directly, so by default it names the
    // loopback address and the real port instead of a service host.
    std::string streamUrl(const std::string& path) const;
    void setStreamBase(std::string base);
    // Where audio that the player fetches with the listener's token is served from (the
    // advertisements, whose address the client completes with it): over TLS, so that the
    // token never travels in clear. The stream base when no other is set.
    std::string secureStreamUrl(const std::string& path) const;
    void setSecureStreamBase(std::string base);

    Authorisation authorise(const ServiceRequest& request) const;
    Authorisation authoriseToken(const std::string& token) const;
    // The account named by the login cookie "A", if any.
    std::optional<ServiceDatabase::Account> accountFromCookie(const ServiceRequest& request) const;

    static long long nowMs();
    // Parses a whole decimal number; empty optional for anything else.
    static std::optional<long long> number(const std::string& text);
    // A whole decimal number from `lowest` to `highest`; empty optional for anything else.
    static std::optional<long long> numberIn(const std::string& text, long long lowest,
                                             long long highest);
    // The longest track or play time a client may report, in seconds (a day).
    static constexpr long long maximumReportedSeconds = 24 * 3600;

private:
    std::string streamBase;
    std::string secureStreamBase;
};

// One area of the web API. `handle` answers and returns true when the request is its own.
class Handlers {
public:
    virtual ~Handlers() = default;
    virtual bool handle(const ServiceRequest& request, ServiceResponse& response) = 0;
};

} // namespace service
