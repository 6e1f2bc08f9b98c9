#pragma once

#include "foundation/OVAutoPtr.h"
#include "foundation/OVObject.h"
#include "foundation/OVString.h"

#include <cstdint>

class OVStorePagesResponse;

// What the upgrade web view is to show: nothing, a page address, or an HTML text that the
// store sent inline.
class OVEmbeddedBrowserSource : public OVObject {
public:
    enum Kind : int32_t { None = 0, Address = 1, Text = 2 };

    OVEmbeddedBrowserSource() : text_(OVString::copy(u"")) {}

    // The page a store answer names: its address when it has one, replaced by its inline
    // text when that is set too (the text is the more specific of the two).
    static OVAutoPtr<OVEmbeddedBrowserSource> choose(const OVStorePagesResponse* response);

    int32_t kind() const { return kind_; }
    OVAutoPtr<OVString> text() const { return text_; }
    void set(int32_t kind, const OVString* text);

private:
    int32_t kind_ = None;
    OVAutoPtr<OVString> text_;
};
