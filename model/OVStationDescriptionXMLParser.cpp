/*
 * Reads a station description answer: the station id from a Station element's sid attribute, the
 * first description with text, a picture address and the sliders. reset() must run before each
 * parse to empty the texts and create a fresh slider array. imageAddress builds picture addresses
 * from the images host given to the constructor. A StationImage path always replaces the address,
 * while an Artist portrait fills it only while it is empty. Both callbacks forward to the base
 * parser after their own work.
 */
#include "model/OVStationDescriptionXMLParser.h"

#include <string>

namespace {

bool isEmpty(const OVAutoPtr<OVString>& text) {
    return !text || text->length() == 0;
}

} // namespace

OVStationDescriptionXMLParser::OVStationDescriptionXMLParser(OVAutoPtr<OVString> imagesHost,
                                                             const OVTierSource* tierSource)
    : imagesHost_(std::move(imagesHost)), tierSource_(tierSource) {}

void OVStationDescriptionXMLParser::reset() {
    OVBaseXMLParser::reset();
    description_ = OVString::copy(u"");
    sid_ = OVString::copy(u"");
    stationImageURL_ = OVString::copy(u"");
    sliders_ = OVMake<OVStationSliderArray>();
    collecting_ = Field::None;
}

OVAutoPtr<OVString> OVStationDescriptionXMLParser::imageAddress(std::u16string_view path) const {
    std::u16string address = u"http://";
    address.append(OVString::viewOf(imagesHost_.get()));
    address.push_back(u'/');
    address.append(path);
    return OVString::copy(address);
}

void OVStationDescriptionXMLParser::startElement(const char* namespaceUri,
                                                 size_t namespaceUriLength, const char* localName,
                                                 size_t localNameLength, const char* qualifiedName,
                                                 size_t qualifiedNameLength,
                                                 const OVXMLAttributes& attributes) {
    if (nameIs(localName, localNameLength, "Station")) {
        // Only while sid_ is empty is a Station's attribute read, and the lookup writes straight
        // into sid_. The first Station with a nonempty sid therefore keeps it.
        if (isEmpty(sid_)) {
            attributes.getValueFromName("sid", sid_);
        }
    } else if (nameIs(localName, localNameLength, "Description")) {
        // The first description with text is the station's; later ones are ignored.
        if (isEmpty(description_)) {
            collecting_ = Field::Description;
            collectText_ = true;
        }
    } else if (nameIs(localName, localNameLength, "StationImage")) {
        // Unlike Description, there is no emptiness check: each StationImage replaces the address,
        // including one set from an Artist portrait.
        collecting_ = Field::StationImage;
        collectText_ = true;
    } else if (nameIs(localName, localNameLength, "Artist")) {
        // A portrait only stands in when no picture address is known yet.
        OVAutoPtr<OVString> id;
        // For an artist whose id is "42", the address ends in "portraits/200xy/42". A later
        // StationImage still overwrites it.
        if (isEmpty(stationImageURL_) && attributes.getValueFromName("id", id)) {
            stationImageURL_ =
                imageAddress(std::u16string(u"portraits/200xy/") + std::u16string(id->view()));
        }
    } else if (nameIs(localName, localNameLength, "Sliders")) {
        OVStationSlider::giveSlots(*sliders_);
    } else if (nameIs(localName, localNameLength, "Slider")) {
        // Sliders are placed according to the tier read from tierSource_.
        OVStationSlider::place(*sliders_, OVStationSlider::fromAttributes(attributes),
                               OVTierSource::tierOf(tierSource_));
    }
    OVBaseXMLParser::startElement(namespaceUri, namespaceUriLength, localName, localNameLength,
                                  qualifiedName, qualifiedNameLength, attributes);
}

void OVStationDescriptionXMLParser::endElement(const char* namespaceUri, size_t namespaceUriLength,
                                               const char* localName, size_t localNameLength,
                                               const char* qualifiedName,
                                               size_t qualifiedNameLength) {
    if (collectText_) {
        if (collecting_ == Field::Description &&
            nameIs(localName, localNameLength, "Description")) {
            // The emptiness check is repeated here as well, so only the first description with
            // text is kept.
            if (isEmpty(description_)) {
                description_ = currentText();
            }
            collectText_ = false;
            collecting_ = Field::None;
        } else if (collecting_ == Field::StationImage &&
                   nameIs(localName, localNameLength, "StationImage")) {
            OVAutoPtr<OVString> path = currentText();
            // The path is used as the service sent it, with no trimming. An empty StationImage
            // yields just the host and a slash.
            stationImageURL_ = imageAddress(OVString::viewOf(path.get()));
            collectText_ = false;
            collecting_ = Field::None;
        }
    }
    OVBaseXMLParser::endElement(namespaceUri, namespaceUriLength, localName, localNameLength,
                                qualifiedName, qualifiedNameLength);
}
