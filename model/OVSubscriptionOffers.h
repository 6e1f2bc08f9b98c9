#pragma once

#include "model/OVStorePagesResponse.h"

// The subscription offers: what the store shows and where its purchase page is.
class OVSubscriptionOffers : public OVStorePagesResponse {};
