#pragma once

#include "foundation/OVAutoPtr.h"
#include "model/OVStoreResponseXMLParser.h"
#include "model/OVSubscriptionOffers.h"

#include <utility>

// Reads the subscription offers ("offer", "message" and "terms" are the store's own and are not
// read), whose root is "subscriptionOffers".
class OVSubscriptionOffersXMLParser : public OVStoreResponseXMLParser {
public:
    OVSubscriptionOffersXMLParser()
        : OVSubscriptionOffersXMLParser(OVMake<OVSubscriptionOffers>()) {}

    OVAutoPtr<OVSubscriptionOffers> subscriptionOffers() const { return subscriptionOffers_; }

private:
    explicit OVSubscriptionOffersXMLParser(OVAutoPtr<OVSubscriptionOffers> response)
        : OVStoreResponseXMLParser("subscriptionOffers", response.get(), response.get()),
          subscriptionOffers_(std::move(response)) {}

    OVAutoPtr<OVSubscriptionOffers> subscriptionOffers_;
};
