#pragma once

#include <cstdint>

// Where the parsers learn the account's service tier. The account state owns the tier;
// the model only reads it (sliders reserved for the higher tiers are dropped below tier 5)
// and must not depend on the controller, so the account state registers itself here as
// the shared source. A parser may also be handed a source of its own (tests do).
class OVTierSource {
public:
    virtual ~OVTierSource() = default;
    virtual int32_t tier() const = 0;

    // The process-wide source, or null. The registered object must stay alive until it
    // is unregistered (set to null). Main thread only, like the parsers that read it.
    static void setShared(const OVTierSource* source);
    static const OVTierSource* shared();

    // The tier of source, else of the shared source, else 0 (the basic tier).
    static int32_t tierOf(const OVTierSource* source);
};
