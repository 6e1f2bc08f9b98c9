#pragma once

#include "foundation/OVArray.h"
#include "foundation/OVAutoPtr.h"
#include "foundation/OVDictionaryBase.h"
#include "foundation/OVObject.h"
#include "foundation/OVString.h"
#include "model/OVStation.h"
#include "model/OVStationCategory.h"

using OVStationCategoryArray = OVArray<OVAutoPtr<OVStationCategory>>;
using OVStationDictionary = OVDictionaryBase<OVAutoPtr<OVStation>>;
using OVStationCategoryDictionary = OVDictionaryBase<OVAutoPtr<OVStationCategory>>;

// The account's stations as the client knows them: one object per station id, and the
// categories in document order, split into the special ones and the rest.
class OVStationListing : public OVObject {
public:
    OVStationListing();

    bool isComplete() const { return isComplete_; }
    void setComplete(bool value) { isComplete_ = value; }

    OVAutoPtr<OVStationDictionary> stationsById() const { return stationsById_; }
    OVAutoPtr<OVStationCategoryDictionary> categoriesByName() const { return categoriesByName_; }
    OVAutoPtr<OVStationCategoryArray> allCategories() const { return allCategories_; }
    OVAutoPtr<OVStationCategoryArray> specialCategories() const { return specialCategories_; }
    OVAutoPtr<OVStationCategoryArray> otherCategories() const { return otherCategories_; }

    // The station with this id (a null id counts as empty). Returns whether it existed;
    // a new station is entered with only its sid set. station always receives it.
    bool findOrCreateStation(const OVString* sid, OVAutoPtr<OVStation>& station);
    OVAutoPtr<OVStation> stationForId(const OVString* sid) const;

    // Appends the category to every list it belongs to, and enters it under its name
    // when it has one (a later category of the same name takes the entry).
    void addCategory(OVAutoPtr<OVStationCategory> category);

private:
    bool isComplete_ = false;
    OVAutoPtr<OVStationDictionary> stationsById_;
    OVAutoPtr<OVStationCategoryDictionary> categoriesByName_;
    OVAutoPtr<OVStationCategoryArray> allCategories_;
    OVAutoPtr<OVStationCategoryArray> specialCategories_;
    OVAutoPtr<OVStationCategoryArray> otherCategories_;
};
