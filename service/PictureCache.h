#pragma once

#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace service {

// Generated pictures by key, least recently used first out. Station picture names are
// chosen by the client, so the cache must not keep one entry per name ever asked for.
class PictureCache {
public:
    static constexpr std::size_t defaultCapacity = 256;

    explicit PictureCache(std::size_t maximumEntries = defaultCapacity)
        : capacity(maximumEntries) {}

    // The picture under `key`, made by `make` (outside the lock) when it is not kept.
    std::shared_ptr<const std::string> get(const std::string& key,
                                           const std::function<std::string()>& make);
    std::size_t size() const;

private:
    using Order = std::list<std::string>; // most recently used first
    struct Slot {
        std::shared_ptr<const std::string> picture;
        Order::iterator position;
    };

    const std::size_t capacity;
    mutable std::mutex mutex;
    Order order;
    std::unordered_map<std::string, Slot> slots;
};

} // namespace service
