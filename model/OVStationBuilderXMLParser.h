#pragma once

#include "foundation/OVAutoPtr.h"
#include "model/OVBaseXMLParser.h"
#include "model/OVStationSlider.h"
#include "model/OVTierSource.h"

// Reads the answer to building a station from a search result: the new station's id (the
// text of a "sid" element here), its description and its sliders. The first "sid" and
// the first "Description" with text win. Every parse starts with empty texts and a new,
// slot-less slider array.
class OVStationBuilderXMLParser : public OVBaseXMLParser {
public:
    // The sliders offered depend on the account's tier, read from tierSource, or from the
    // shared source when none is given.
    explicit OVStationBuilderXMLParser(const OVTierSource* tierSource = nullptr)
        : tierSource_(tierSource) {}

    void reset() override;
    void startElement(const char* namespaceUri, size_t namespaceUriLength, const char* localName,
                      size_t localNameLength, const char* qualifiedName, size_t qualifiedNameLength,
                      const OVXMLAttributes& attributes) override;
    void endElement(const char* namespaceUri, size_t namespaceUriLength, const char* localName,
                    size_t localNameLength, const char* qualifiedName,
                    size_t qualifiedNameLength) override;

    OVAutoPtr<OVString> description() const { return description_; }
    OVAutoPtr<OVString> sid() const { return sid_; }
    OVAutoPtr<OVStationSliderArray> sliders() const { return sliders_; }

private:
    enum class Field { None, Sid, Description };

    const OVTierSource* tierSource_;
    OVAutoPtr<OVString> description_;
    OVAutoPtr<OVString> sid_;
    OVAutoPtr<OVStationSliderArray> sliders_;
    // Which element the text being collected belongs to.
    Field collecting_ = Field::None;
};
