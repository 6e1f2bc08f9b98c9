#pragma once

#include "foundation/OVObject.h"

#include <cstddef>
#include <utility>
#include <vector>

// An ordered, growable array. Growth is the standard vector's (amortised doubling), which
// keeps appends cheap for the lists the client builds while parsing.
template <class T>
class OVArray : public OVObject {
public:
    size_t count() const { return items_.size(); }
    bool empty() const { return items_.empty(); }

    // Element i; i must be below count().
    const T& objectAtIndex(size_t i) const { return items_[i]; }
    T& objectAtIndex(size_t i) { return items_[i]; }
    const T& operator[](size_t i) const { return items_[i]; }
    T& operator[](size_t i) { return items_[i]; }

    void append(T item) { items_.push_back(std::move(item)); }
    void removeAll() { items_.clear(); }
    // Removes element i (nothing when i is out of range); later elements move down.
    void removeAtIndex(size_t i) {
        if (i < items_.size()) {
            items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }

private:
    std::vector<T> items_;
};
