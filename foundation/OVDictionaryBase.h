#pragma once

#include "foundation/OVAutoPtr.h"
#include "foundation/OVObject.h"
#include "foundation/OVString.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

// A map from text (compared exactly, case-sensitive) to handles. The dictionary holds its
// own reference to every value and releases it when the value is removed or replaced, or
// when the dictionary goes.
template <class T>
class OVDictionaryBase : public OVObject {
public:
    // On success out receives a new reference to the value; on a miss out is made null.
    bool lookup(std::u16string_view key, T& out) const {
        auto it = items_.find(std::u16string(key));
        if (it == items_.end()) {
            out = nullptr;
            return false;
        }
        out = it->second;
        return true;
    }
    bool lookup(const OVString* key, T& out) const { return lookup(OVString::viewOf(key), out); }

    // The value for key, or null.
    T valueForKey(std::u16string_view key) const {
        T value;
        lookup(key, value);
        return value;
    }

    // Inserts or replaces.
    void set(std::u16string_view key, T value) {
        items_.insert_or_assign(std::u16string(key), std::move(value));
    }
    void set(const OVString* key, T value) { set(OVString::viewOf(key), std::move(value)); }

    bool remove(std::u16string_view key) { return items_.erase(std::u16string(key)) > 0; }
    void removeAll() { items_.clear(); }
    size_t count() const { return items_.size(); }

    // Calls visit(key, value) for every entry, in no particular order.
    template <class Visit>
    void forEach(Visit&& visit) const {
        for (const auto& [key, value] : items_) {
            visit(std::u16string_view(key), value);
        }
    }

private:
    std::unordered_map<std::u16string, T> items_;
};

// The general string-to-object dictionary (e.g. a notification's payload).
using OVDictionary = OVDictionaryBase<OVAutoPtr<OVObject>>;
