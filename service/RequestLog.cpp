/*
 * Keeps a bounded in-memory log of requests. record copies the request fields with the body
 * truncated, numbers the entry and appends it under the mutex, dropping the oldest entries while
 * the count or byte limit would be passed. toJson lets a reader poll by passing the last sequence
 * number it saw. clear empties the log but does not reset numbering, so a since value held across
 * a clear still works.
 */
#include "service/RequestLog.h"

namespace service {

size_t RequestLog::sizeOf(const Entry& entry) {
    // This is an estimate: the struct size, the characters of each string, and one pair per
    // header, with no allocator overhead. It depends only on content, so the amount added in
    // record equals the amount removed later.
    size_t size = sizeof(Entry) + entry.method.size() + entry.scheme.size() + entry.host.size() +
                  entry.target.size() + entry.body.size();
    for (const auto& [name, value] : entry.headers) {
        size += sizeof(std::pair<std::string, std::string>) + name.size() + value.size();
    }
    return size;
}

void RequestLog::record(const ServiceRequest& request) {
    Entry entry{0,
                request.method,
                request.scheme,
                request.hostName,
                request.target,
                request.headers,
                request.body.substr(0, maximumBodyBytes)};
    const size_t size = sizeOf(entry);
    std::lock_guard lock(mutex);
    // The number is assigned under the lock, so the deque stays in sequence order.
    entry.sequence = nextSequence++;
    // The !entries.empty() check lets an entry that alone exceeds the budget still be stored,
    // after every other entry has gone.
    while (!entries.empty() && (entries.size() >= maximumEntries || bytes + size > maximumBytes)) {
        bytes -= sizeOf(entries.front());
        entries.pop_front();
    }
    bytes += size;
    entries.push_back(std::move(entry));
}

nlohmann::json RequestLog::toJson(std::uint64_t since) const {
    std::lock_guard lock(mutex);
    nlohmann::json list = nlohmann::json::array();
    for (const auto& entry : entries) {
        // Numbering starts at 1, so since = 0 returns every entry.
        if (entry.sequence <= since) {
            continue;
        }
        nlohmann::json headers = nlohmann::json::array();
        for (const auto& [name, value] : entry.headers) {
            // Each header becomes a [name, value] array, keeping order and duplicates.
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
    // nextSequence is not reset, so numbers keep rising across clears.
    entries.clear();
    bytes = 0;
}

} // namespace service
