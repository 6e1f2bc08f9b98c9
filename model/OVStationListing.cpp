/*
 * Keeps stations in a dictionary by id, and categories both in a dictionary by name and in three
 * ordered arrays. The constructor creates every container, so the getters never return null.
 * findOrCreateStation is the only method here that adds stations.
 */
#include "model/OVStationListing.h"

OVStationListing::OVStationListing()
    : stationsById_(OVMake<OVStationDictionary>()),
      categoriesByName_(OVMake<OVStationCategoryDictionary>()),
      allCategories_(OVMake<OVStationCategoryArray>()),
      specialCategories_(OVMake<OVStationCategoryArray>()),
      otherCategories_(OVMake<OVStationCategoryArray>()) {}

bool OVStationListing::findOrCreateStation(const OVString* sid, OVAutoPtr<OVStation>& station) {
    if (stationsById_->lookup(sid, station)) {
        return true;
    }
    station = OVMake<OVStation>();
    station->setSid(OVString::copy(OVString::viewOf(sid)));
    stationsById_->set(sid, station);
    return false;
}

OVAutoPtr<OVStation> OVStationListing::stationForId(const OVString* sid) const {
    return stationsById_->valueForKey(OVString::viewOf(sid));
}

void OVStationListing::addCategory(OVAutoPtr<OVStationCategory> category) {
    if (!category) {
        return;
    }
    // A nameless category is still in the arrays but cannot be found by name.
    if (category->name()) {
        categoriesByName_->set(category->name().get(), category);
    }
    allCategories_->append(category);
    // Each category lands in exactly one of the special and other arrays, and always in
    // allCategories.
    if (category->isSpecial()) {
        specialCategories_->append(category);
    } else {
        otherCategories_->append(category);
    }
}
