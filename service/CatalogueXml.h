#pragma once

#include "service/Catalogue.h"

#include <string>

namespace service {

// Pieces of the documents that describe catalogue objects.
class CatalogueXml {
public:
    // The "Sliders" element of a station.
    static std::string sliders(const Catalogue::Station& station);

    // A "Station" element of the station list.
    struct StationEntry {
        const Catalogue::Station* station = nullptr;
        std::string sid; // the sid to list (built stations carry the account's form)
        std::string name;
        std::string type;
        std::string categoryName;
        int categorySequence = 0;
        int sequence = 0;
        bool custom = false;
        bool topStation = false;
    };
    static std::string stationElement(const StationEntry& entry);

    // Category names are decoded once more by the client after the XML reader, so their
    // markup characters are escaped twice.
    static std::string categoryName(const std::string& name);
};

} // namespace service
