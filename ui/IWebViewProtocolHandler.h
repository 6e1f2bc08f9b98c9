#pragma once

#include "foundation/OVObject.h"
#include "foundation/OVString.h"

// Consulted by a web view for every navigation before anything is loaded: a handler that
// handles the address consumes the navigation. The object base is virtual so that one
// object can also implement other interfaces of the object model (the store's link
// handler is also its command dispatcher).
class IWebViewProtocolHandler : public virtual OVObject {
public:
    ~IWebViewProtocolHandler() override = default;
    virtual bool canHandle(const OVString* url) = 0;
    // True when the navigation was consumed.
    virtual bool handle(const OVString* url) = 0;
};
