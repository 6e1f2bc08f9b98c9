#pragma once

#include "foundation/OVAutoPtr.h"
#include "foundation/OVObject.h"
#include "foundation/OVString.h"

#include <utility>

// What the client settings say about newer versions of the client: the address of a
// mandatory update and of the latest available one. Empty text means none.
class OVUpdateInfo : public OVObject {
public:
    OVUpdateInfo() { clear(); }

    OVAutoPtr<OVString> mandatory() const { return mandatory_; }
    OVAutoPtr<OVString> latest() const { return latest_; }
    bool hasMandatory() const { return mandatory_ && mandatory_->length() > 0; }
    bool hasLatest() const { return latest_ && latest_->length() > 0; }

    void setMandatory(OVAutoPtr<OVString> value) { mandatory_ = std::move(value); }
    void setLatest(OVAutoPtr<OVString> value) { latest_ = std::move(value); }
    void clear() {
        mandatory_ = OVString::copy(u"");
        latest_ = OVString::copy(u"");
    }

private:
    OVAutoPtr<OVString> mandatory_;
    OVAutoPtr<OVString> latest_;
};
