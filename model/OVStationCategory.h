#pragma once

#include "foundation/OVArray.h"
#include "foundation/OVAutoPtr.h"
#include "foundation/OVObject.h"
#include "foundation/OVString.h"
#include "model/OVStation.h"

#include <utility>

using OVStationArray = OVArray<OVAutoPtr<OVStation>>;

// A named group of stations in document order. The same station object may stand in
// several categories.
class OVStationCategory : public OVObject {
public:
    OVStationCategory() : stations_(OVMake<OVStationArray>()) {}

    OVAutoPtr<OVString> name() const { return name_; }
    OVAutoPtr<OVString> sid() const { return sid_; }
    OVAutoPtr<OVStationArray> stations() const { return stations_; }
    void setName(OVAutoPtr<OVString> value) { name_ = std::move(value); }
    void setSid(OVAutoPtr<OVString> value) { sid_ = std::move(value); }
    void addStation(OVAutoPtr<OVStation> station) { stations_->append(std::move(station)); }

    // The categories the service fills itself ("Favorites", "Top Stations", ...), which
    // the screens list apart from the genres. Exact, case-sensitive names.
    bool isSpecial() const { return isSpecialName(name_.get()); }
    static bool isSpecialName(const OVString* name);

    // Category names reach us with markup escapes still in them. Each of "&lt;", "&gt;",
    // "&amp;", "&apos;" and "&quot;" becomes its character in a single left-to-right pass:
    // what a replacement produces is not looked at again, so "&amp;lt;" gives "&lt;".
    static OVAutoPtr<OVString> decodeName(const OVString* name);

private:
    OVAutoPtr<OVString> name_;
    OVAutoPtr<OVString> sid_;
    OVAutoPtr<OVStationArray> stations_;
};
