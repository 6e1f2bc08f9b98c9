#include "model/OVAccountState.h"

OVAutoPtr<OVAccountState> OVAccountState::sharedState() {
    // Held for the whole run: the parsers read the tier through the shared source, which
    // must never point at a destroyed object.
    static OVAutoPtr<OVAccountState> state = [] {
        auto created = OVMake<OVAccountState>();
        OVTierSource::setShared(created.get());
        return created;
    }();
    return state;
}

OVAccountState::OVAccountState()
    : searchQuery_(OVString::copy(u"")), updateInfo_(OVMake<OVUpdateInfo>()),
      upgradeInfo_(OVMake<OVUpgradeInfo>()) {}

OVAccountState::~OVAccountState() {
    if (OVTierSource::shared() == this) {
        OVTierSource::setShared(nullptr);
    }
}
