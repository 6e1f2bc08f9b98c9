#pragma once

#include "model/OVTierSource.h"

namespace modeltest {

// A tier source a test sets as it likes.
class FixedTier : public OVTierSource {
public:
    explicit FixedTier(int32_t tier) : tier_(tier) {}
    int32_t tier() const override { return tier_; }

private:
    int32_t tier_;
};

} // namespace modeltest
