#include "service/RequestLog.h"

namespace service {

void RequestLog::record(const ServiceRequest& request) {
    std::lock_guard lock(mutex);
    if (entries.size() >= maximumEntries) {
        entries.erase(entries.begin(), entries.begin() + maximumEntries / 10);
    }
    entries.push_back(Entry{nextSequence++, request.method, request.scheme, request.hostName,
                            request.target, request.headers, request.body});
}

nlohmann::json RequestLog::toJson(std::uint64_t since) const {
    std::lock_guard lock(mutex);
    nlohmann::json list = nlohmann::json::array();
    for (const auto& entry : entries) {
        if (entry.sequence <= since) {
            continue;
        }
        nlohmann::json headers = nlohmann::json::array();
        for (const auto& [name, value] : entry.headers) {
            headers.push_back({name, value});
        }
        // Bodies are text as the client sent them; invalid UTF-8 is replaced rather than
        // refused so that one odd request cannot hide the whole log.
        list.push_back({{"seq", entry.sequence},
                        {"method", entry.method},
                        {"scheme", entry.scheme},
                        {"host", entry.host},
                        {"target", entry.target},
                        {"headers", headers},
                        {"body", entry.body}});
    }
    return list;
}

void RequestLog::clear() {
    std::lock_guard lock(mutex);
    entries.clear();
}

} // namespace service
