#pragma once

#include "foundation/OVAutoPtr.h"
#include "model/OVBaseXMLParser.h"
#include "model/OVStationSlider.h"
#include "model/OVTierSource.h"

// Reads a station description: the station's id, its description text, the address of
// its picture (built on the image host) and its tuning sliders. Every parse starts with
// empty texts and a new, slot-less slider array.
class OVStationDescriptionXMLParser : public OVBaseXMLParser {
public:
    // imagesHost is the host of the service's images ("images." + domain). The sliders
    // offered depend on the account's tier, read from tierSource, or from the shared
    // source when none is given.
    explicit OVStationDescriptionXMLParser(OVAutoPtr<OVString> imagesHost,
                                           const OVTierSource* tierSource = nullptr);

    void reset() override;
    void startElement(const char* namespaceUri, size_t namespaceUriLength, const char* localName,
                      size_t localNameLength, const char* qualifiedName, size_t qualifiedNameLength,
                      const OVXMLAttributes& attributes) override;
    void endElement(const char* namespaceUri, size_t namespaceUriLength, const char* localName,
                    size_t localNameLength, const char* qualifiedName,
                    size_t qualifiedNameLength) override;

    OVAutoPtr<OVString> description() const { return description_; }
    OVAutoPtr<OVString> sid() const { return sid_; }
    OVAutoPtr<OVString> stationImageURL() const { return stationImageURL_; }
    OVAutoPtr<OVStationSliderArray> sliders() const { return sliders_; }

private:
    enum class Field { None, Description, StationImage };

    OVAutoPtr<OVString> imageAddress(std::u16string_view path) const;

    OVAutoPtr<OVString> imagesHost_;
    const OVTierSource* tierSource_;
    OVAutoPtr<OVString> description_;
    OVAutoPtr<OVString> sid_;
    OVAutoPtr<OVString> stationImageURL_;
    OVAutoPtr<OVStationSliderArray> sliders_;
    // Which element the text being collected belongs to.
    Field collecting_ = Field::None;
};
