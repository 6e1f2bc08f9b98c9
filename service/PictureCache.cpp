/*
 * Keeps generated pictures with least-recently-used eviction. slots maps each key to its picture
 * and to its node in order, whose front is the most recently used. Lookup and insertion happen
 * under the mutex, but make runs outside it, so a slow draw blocks no other key. Two requests that
 * miss at once may both draw, and the later one then returns the picture already stored.
 */
#include "service/PictureCache.h"

namespace service {

std::shared_ptr<const std::string> PictureCache::get(const std::string& key,
                                                     const std::function<std::string()>& make) {
    {
        std::lock_guard lock(mutex);
        auto it = slots.find(key);
        if (it != slots.end()) {
            // splice moves the node to the front without invalidating the iterators that slots
            // keeps.
            order.splice(order.begin(), order, it->second.position);
            return it->second.picture;
        }
    }
    auto picture = std::make_shared<const std::string>(make());
    std::lock_guard lock(mutex);
    auto it = slots.find(key);
    if (it != slots.end()) { // made meanwhile by another request
        order.splice(order.begin(), order, it->second.position);
        return it->second.picture;
    }
    // A capacity of 0 stores nothing, so every call draws the picture again.
    if (capacity == 0) {
        return picture;
    }
    // Evicts from the back, the least recently used end, until one slot is free. With capacity
    // 256, the 257th distinct key drops the oldest one.
    while (slots.size() >= capacity) {
        slots.erase(order.back());
        order.pop_back();
    }
    order.push_front(key);
    slots.emplace(key, Slot{picture, order.begin()});
    return picture;
}

std::size_t PictureCache::size() const {
    std::lock_guard lock(mutex);
    return slots.size();
}

} // namespace service
