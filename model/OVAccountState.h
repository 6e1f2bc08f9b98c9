#pragma once

#include "foundation/OVAutoPtr.h"
#include "foundation/OVObject.h"
#include "foundation/OVString.h"
#include "model/OVStation.h"
#include "model/OVStationListing.h"
#include "model/OVTierSource.h"
#include "model/OVTrack.h"
#include "model/OVUpdateInfo.h"
#include "model/OVUpgradeInfo.h"

#include <cstdint>
#include <utility>

// What the client knows about the signed-in account: its tier and explicit-content
// setting, its stations, what is playing and what comes next, the last search, and what
// the client settings said about updates and upgrades. The web-service callbacks write
// it; the controller and the screens read it. Main thread only.
//
// The process has one, created on first use by whoever asks first; it is also the
// shared tier source of the parsers, whose sliders depend on the tier.
class OVAccountState : public OVObject, public OVTierSource {
public:
    // The process's account state; registers itself as the shared tier source.
    static OVAutoPtr<OVAccountState> sharedState();

    // A separate state (tests, and the web-service client of a test).
    OVAccountState();
    ~OVAccountState() override;

    int32_t tier() const override { return tier_; }
    void setTier(int32_t value) { tier_ = value; }
    bool isExplicit() const { return explicit_; }
    void setExplicit(bool value) { explicit_ = value; }

    // Null until the station list has arrived; its presence means "signed in".
    OVAutoPtr<OVStationListing> stationListing() const { return stationListing_; }
    void setStationListing(OVAutoPtr<OVStationListing> value) {
        stationListing_ = std::move(value);
    }
    OVAutoPtr<OVStation> currentStation() const { return currentStation_; }
    void setCurrentStation(OVAutoPtr<OVStation> value) { currentStation_ = std::move(value); }
    OVAutoPtr<OVTrack> currentTrack() const { return currentTrack_; }
    void setCurrentTrack(OVAutoPtr<OVTrack> value) { currentTrack_ = std::move(value); }
    OVAutoPtr<OVTrack> onDeckTrack() const { return onDeckTrack_; }
    void setOnDeckTrack(OVAutoPtr<OVTrack> value) { onDeckTrack_ = std::move(value); }
    // Never null; empty before the first search.
    OVAutoPtr<OVString> searchQuery() const { return searchQuery_; }
    void setSearchQuery(OVAutoPtr<OVString> value) {
        searchQuery_ = value ? std::move(value) : OVString::copy(u"");
    }

    // Both exist from the start and are filled in place.
    OVAutoPtr<OVUpdateInfo> updateInfo() const { return updateInfo_; }
    OVAutoPtr<OVUpgradeInfo> upgradeInfo() const { return upgradeInfo_; }

private:
    int32_t tier_ = 0;
    bool explicit_ = false;
    OVAutoPtr<OVStationListing> stationListing_;
    OVAutoPtr<OVStation> currentStation_;
    OVAutoPtr<OVTrack> currentTrack_;
    OVAutoPtr<OVTrack> onDeckTrack_;
    OVAutoPtr<OVString> searchQuery_;
    const OVAutoPtr<OVUpdateInfo> updateInfo_;
    const OVAutoPtr<OVUpgradeInfo> upgradeInfo_;
};
