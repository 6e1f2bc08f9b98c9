#pragma once

#include "foundation/OVArray.h"
#include "foundation/OVAutoPtr.h"
#include "foundation/OVKeyValuePair.h"
#include "foundation/OVString.h"

#include <string_view>

// The parameter list of a request (query string or form body): pairs in insertion order,
// which is the order they are sent in. Duplicate keys are kept, in order.
class OVArguments : public OVArray<OVAutoPtr<OVKeyValuePair>> {
public:
    void add(OVAutoPtr<OVObject> key, OVAutoPtr<OVObject> value) {
        append(OVMake<OVKeyValuePair>(std::move(key), std::move(value)));
    }
    void add(std::u16string_view key, OVAutoPtr<OVObject> value) {
        add(OVString::copy(key), std::move(value));
    }
    void add(std::u16string_view key, std::u16string_view value) {
        add(OVString::copy(key), OVString::copy(value));
    }
};
