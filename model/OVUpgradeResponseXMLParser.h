/*
 * Parses an upgrade answer through OVStoreResponseXMLParser and keeps the concrete
 * OVUpgradeResponse it fills for callers.
 */
#pragma once

#include "foundation/OVAutoPtr.h"
#include "model/OVStoreResponseXMLParser.h"
#include "model/OVUpgradeResponse.h"

#include <utility>

// Reads the answer to an upgrade, whose root is "upgradeResponse".
class OVUpgradeResponseXMLParser : public OVStoreResponseXMLParser {
public:
    OVUpgradeResponseXMLParser() : OVUpgradeResponseXMLParser(OVMake<OVUpgradeResponse>()) {}

    OVAutoPtr<OVUpgradeResponse> upgradeResponse() const { return upgradeResponse_; }

private:
    // Base initialisers run before members, so both get() calls see the pointer before it is moved
    // into upgradeResponse_.
    explicit OVUpgradeResponseXMLParser(OVAutoPtr<OVUpgradeResponse> response)
        : OVStoreResponseXMLParser("upgradeResponse", response.get(), response.get()),
          upgradeResponse_(std::move(response)) {}

    OVAutoPtr<OVUpgradeResponse> upgradeResponse_;
};
