/*
 * Binds the store-response parser to a fresh OVCancelUpgradeResponse under the root name
 * cancelResponse and hands that object out.
 */
#pragma once

#include "foundation/OVAutoPtr.h"
#include "model/OVCancelUpgradeResponse.h"
#include "model/OVStoreResponseXMLParser.h"

#include <utility>

// Reads the answer to a cancellation, whose root is "cancelResponse".
class OVCancelUpgradeResponseXMLParser : public OVStoreResponseXMLParser {
public:
    // Delegates so that the response exists before the base is built: the base receives a raw
    // pointer, and this parser keeps the owning reference.
    OVCancelUpgradeResponseXMLParser()
        : OVCancelUpgradeResponseXMLParser(OVMake<OVCancelUpgradeResponse>()) {}

    OVAutoPtr<OVCancelUpgradeResponse> cancelUpgradeResponse() const {
        return cancelUpgradeResponse_;
    }

private:
    explicit OVCancelUpgradeResponseXMLParser(OVAutoPtr<OVCancelUpgradeResponse> response)
        : OVStoreResponseXMLParser("cancelResponse", response.get(), nullptr),
          cancelUpgradeResponse_(std::move(response)) {}

    OVAutoPtr<OVCancelUpgradeResponse> cancelUpgradeResponse_;
};
