#pragma once

#include "foundation/OVAutoPtr.h"
#include "foundation/OVObject.h"
#include "foundation/OVString.h"

#include <cstdint>
#include <functional>

// How a web view loads a page: the program supplies one that goes through the connection
// layer; tests supply their own.
class IWebViewFetcher : public OVObject {
public:
    // ok: a response arrived (status is its HTTP status, text its body); otherwise the
    // transfer failed and text is null.
    using Completion = std::function<void(bool ok, uint32_t status, OVAutoPtr<OVString> text)>;

    ~IWebViewFetcher() override = default;
    // Starts loading url; true when the completion will run, later, on the main thread,
    // exactly once.
    virtual bool fetch(const OVString* url, Completion completion) = 0;
};
