#pragma once

#include "foundation/OVAutoPtr.h"
#include "foundation/OVObject.h"

#include <utility>

// One key and one value; in practice the key is an OVString and the value an OVString or
// another object.
class OVKeyValuePair : public OVObject {
public:
    OVKeyValuePair(OVAutoPtr<OVObject> k, OVAutoPtr<OVObject> v)
        : key(std::move(k)), value(std::move(v)) {}

    OVAutoPtr<OVObject> key;
    OVAutoPtr<OVObject> value;
};
