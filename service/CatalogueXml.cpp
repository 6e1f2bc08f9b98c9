/*
 * Renders catalogue objects as XML fragments for the handlers: a station's sliders, one
 * station-list entry and a category name, with every value passed through XmlText::attribute or
 * escape.
 */
#include "service/CatalogueXml.h"

#include "service/XmlText.h"

namespace service {

std::string CatalogueXml::sliders(const Catalogue::Station& station) {
    std::string xml = "<Sliders>";
    for (const auto& slider : station.sliders) {
        xml += "<Slider" + XmlText::attribute("id", slider.id) +
               XmlText::attribute("name", slider.name) +
               XmlText::attribute("weight", std::to_string(slider.weight)) + "/>";
    }
    return xml + "</Sliders>";
}

std::string CatalogueXml::stationElement(const StationEntry& entry) {
    // sig is seven times the sid length plus the name length: sid "g3" and name "Jazz" give
    // "sig14".
    std::string xml =
        "<Station" + XmlText::attribute("sid", entry.sid) + XmlText::attribute("name", entry.name) +
        XmlText::attribute("sig", "sig" + std::to_string(entry.sid.size() * 7 + entry.name.size()));
    // type is left out for stations without one, such as the plain genre stations.
    if (!entry.type.empty()) {
        xml += XmlText::attribute("type", entry.type);
    }
    // myorder repeats the sequence, and sync is always "true".
    xml += XmlText::attribute("categorysequence", std::to_string(entry.categorySequence)) +
           XmlText::attribute("categoryname", entry.categoryName) +
           XmlText::attribute("sequence", std::to_string(entry.sequence)) +
           XmlText::attribute("topstation", entry.topStation ? "1" : "0") +
           XmlText::attribute("custom", entry.custom ? "true" : "false") +
           XmlText::attribute("sync", "true") +
           XmlText::attribute("myorder", std::to_string(entry.sequence)) + "/>";
    return xml;
}

std::string CatalogueXml::categoryName(const std::string& name) {
    return XmlText::escape(XmlText::escape(name));
}

} // namespace service
