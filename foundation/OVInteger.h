#pragma once

#include "foundation/OVObject.h"

#include <cstdint>

// A boxed signed 32-bit integer, for places that hold objects: notification arguments,
// dictionaries, log levels.
class OVInteger : public OVObject {
public:
    explicit OVInteger(int32_t value) : value_(value) {}
    int32_t intValue() const { return value_; }

private:
    const int32_t value_;
};
