#pragma once

#include "model/OVSearchResultsItem.h"

// A station found by a search.
class OVSearchResultsItemStation : public OVSearchResultsItem {
public:
    int itemType() const override { return Station; }
};
