#pragma once

#include "service/ServiceRequest.h"

#include <cstdint>
#include <deque>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace service {

// Every request the service received (the admin interface excepted), so that tests can
// check exactly what a client sent.
class RequestLog {
public:
    // A long demo or a flood of large bodies must not grow the log without bound: past
    // either limit the oldest entries go first. A body larger than the whole budget is
    // kept only in its first part.
    static constexpr size_t maximumEntries = 20000;
    static constexpr size_t maximumBytes = 8 * 1024 * 1024;
    static constexpr size_t maximumBodyBytes = maximumBytes / 2;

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

    static size_t sizeOf(const Entry& entry);

    mutable std::mutex mutex;
    std::deque<Entry> entries;
    size_t bytes = 0; // what the entries hold, by sizeOf
    std::uint64_t nextSequence = 1;
};

} // namespace service
