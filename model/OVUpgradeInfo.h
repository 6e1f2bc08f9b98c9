#pragma once

#include "foundation/OVAutoPtr.h"
#include "foundation/OVObject.h"
#include "foundation/OVString.h"

#include <utility>

// How upgrades are provisioned, from the client settings: the upgrade text and the
// partner name that replaces "$partnername$" in the store's addresses.
class OVUpgradeInfo : public OVObject {
public:
    OVUpgradeInfo() : upgrade_(OVString::copy(u"")), provisionMethod_(OVString::copy(u"")) {}

    OVAutoPtr<OVString> upgrade() const { return upgrade_; }
    OVAutoPtr<OVString> provisionMethod() const { return provisionMethod_; }
    void setUpgrade(OVAutoPtr<OVString> value) { upgrade_ = std::move(value); }
    void setProvisionMethod(OVAutoPtr<OVString> value) { provisionMethod_ = std::move(value); }

private:
    OVAutoPtr<OVString> upgrade_;
    OVAutoPtr<OVString> provisionMethod_;
};
