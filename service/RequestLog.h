#pragma once

#include "service/ServiceRequest.h"

#include <cstdint>
#include <mutex>
#include <nlohmann/json.hpp>
#include <vector>

namespace service {

// Every request the service received (the admin interface excepted), so that tests can
// check exactly what a client sent.
class RequestLog {
public:
    void record(const ServiceRequest& request);
    // The entries with a sequence number above `since`, oldest first.
    nlohmann::json toJson(std::uint64_t since = 0) const;
    void clear();

private:
    struct Entry {
        std::uint64_t sequence;
        std::string method;
        std::string scheme;
        std::string host;
        std::string target;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
    };

    // A long demo must not grow without bound: the oldest entries go first.
    static constexpr size_t maximumEntries = 20000;

    mutable std::mutex mutex;
    std::vector<Entry> entries;
    std::uint64_t nextSequence = 1;
};

} // namespace service
