#pragma once

#include "foundation/OVAutoPtr.h"
#include "foundation/OVObject.h"
#include "foundation/OVString.h"

#include <utility>

// What a store page asked for when it sent the client an upgrade or a cancellation: the
// parameters to pass on (a query string) and the two switches the page set.
class OVUpgradeParams : public OVObject {
public:
    OVUpgradeParams(OVAutoPtr<OVString> query, bool ota, bool https, bool cancel)
        : parameters(std::move(query)), otaOnly(ota), useHttps(https), isCancel(cancel) {}

    OVAutoPtr<OVString> parameters;
    bool otaOnly = false;
    bool useHttps = false;
    bool isCancel = false;
};
