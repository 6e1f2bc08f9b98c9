/*
 * Builds the web view's source from a store answer. A null answer gives kind None, a set address
 * gives Address, and a set inline text then overwrites it, because set replaces both the kind and
 * the text.
 */
#include "app/OVEmbeddedBrowserSource.h"

#include "model/OVStorePagesResponse.h"

namespace {

// Null and zero-length strings both count as not set.
bool isSet(const OVAutoPtr<OVString>& text) {
    return text && text->length() != 0;
}

} // namespace

OVAutoPtr<OVEmbeddedBrowserSource>
OVEmbeddedBrowserSource::choose(const OVStorePagesResponse* response) {
    auto source = OVMake<OVEmbeddedBrowserSource>();
    if (response == nullptr) {
        return source;
    }
    OVAutoPtr<OVString> url = response->embedBrowserURL();
    if (isSet(url)) {
        source->set(Address, url.get());
    }
    OVAutoPtr<OVString> text = response->embedBrowserText();
    if (isSet(text)) {
        source->set(Text, text.get());
    }
    return source;
}

void OVEmbeddedBrowserSource::set(int32_t kind, const OVString* text) {
    kind_ = kind;
    text_ = OVString::copy(OVString::viewOf(text));
}
