/*
 * Collects a built station's sid text, its description text and its sliders from parser callbacks.
 * reset() runs before each parse and sets empty texts and a fresh slider array. startElement
 * starts text collection for sid and Description only while that field is still empty, and places
 * each Slider according to the account tier. endElement stores the collected text if the field is
 * still empty. Both callbacks then forward to the base parser.
 */
#include "model/OVStationBuilderXMLParser.h"

namespace {

bool isEmpty(const OVAutoPtr<OVString>& text) {
    return !text || text->length() == 0;
}

} // namespace

void OVStationBuilderXMLParser::reset() {
    OVBaseXMLParser::reset();
    description_ = OVString::copy(u"");
    sid_ = OVString::copy(u"");
    // startElement dereferences sliders_, so reset() must have run before any Sliders or Slider
    // element arrives.
    sliders_ = OVMake<OVStationSliderArray>();
    collecting_ = Field::None;
}

void OVStationBuilderXMLParser::startElement(const char* namespaceUri, size_t namespaceUriLength,
                                             const char* localName, size_t localNameLength,
                                             const char* qualifiedName, size_t qualifiedNameLength,
                                             const OVXMLAttributes& attributes) {
    // While sid_ already has text, later sid elements start no collection. A sid element whose
    // text is empty leaves sid_ empty, so the next one is still read.
    if (nameIs(localName, localNameLength, "sid")) {
        if (isEmpty(sid_)) {
            collecting_ = Field::Sid;
            collectText_ = true;
        }
    } else if (nameIs(localName, localNameLength, "Description")) {
        if (isEmpty(description_)) {
            collecting_ = Field::Description;
            collectText_ = true;
        }
    } else if (nameIs(localName, localNameLength, "Sliders")) {
        OVStationSlider::giveSlots(*sliders_);
    } else if (nameIs(localName, localNameLength, "Slider")) {
        // Each Slider is placed into the same array, using the tier read from tierSource_.
        OVStationSlider::place(*sliders_, OVStationSlider::fromAttributes(attributes),
                               OVTierSource::tierOf(tierSource_));
    }
    OVBaseXMLParser::startElement(namespaceUri, namespaceUriLength, localName, localNameLength,
                                  qualifiedName, qualifiedNameLength, attributes);
}

void OVStationBuilderXMLParser::endElement(const char* namespaceUri, size_t namespaceUriLength,
                                           const char* localName, size_t localNameLength,
                                           const char* qualifiedName, size_t qualifiedNameLength) {
    if (collectText_) {
        if (collecting_ == Field::Sid && nameIs(localName, localNameLength, "sid")) {
            if (isEmpty(sid_)) {
                sid_ = currentText();
            }
            // Collection ends even when the text was not kept, so text after this element is not
            // gathered.
            collectText_ = false;
            collecting_ = Field::None;
        } else if (collecting_ == Field::Description &&
                   nameIs(localName, localNameLength, "Description")) {
            if (isEmpty(description_)) {
                description_ = currentText();
            }
            collectText_ = false;
            collecting_ = Field::None;
        }
    }
    OVBaseXMLParser::endElement(namespaceUri, namespaceUriLength, localName, localNameLength,
                                qualifiedName, qualifiedNameLength);
}
