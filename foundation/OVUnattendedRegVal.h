#pragma once

#include "foundation/OVAutoPtr.h"
#include "foundation/OVObject.h"
#include "foundation/OVString.h"
#include "platform/registry/RegistryValue.h"

#include <cstdint>

// One system registry value (always a DWORD) that must hold a particular value for audio
// to go on playing while the screen is off, with the value found before the client
// changed it. savedValue equals desiredValue whenever nothing is to be put back.
class OVUnattendedRegVal : public OVObject {
public:
    OVUnattendedRegVal(uint32_t desired, OVAutoPtr<OVString> key, OVAutoPtr<OVString> name,
                       platform::RegistryRoot registryRoot)
        : desiredValue(desired), savedValue(desired), keyPath(std::move(key)),
          valueName(std::move(name)), root(registryRoot) {}

    const uint32_t desiredValue;
    uint32_t savedValue;
    const OVAutoPtr<OVString> keyPath;
    const OVAutoPtr<OVString> valueName;
    const platform::RegistryRoot root;
};
