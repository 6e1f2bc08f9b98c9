#pragma once

#include "foundation/OVObject.h"
#include "foundation/OVString.h"

// Receives the commands of the store pages' private links: close the store, or upgrade or
// cancel with the link's remaining parameters as a query string.
class IOVUAProtocolDispatch : public virtual OVObject {
public:
    ~IOVUAProtocolDispatch() override = default;
    virtual void close() = 0;
    virtual void upgrade(const OVString* parameters, bool otaOnly, bool useHttps) = 0;
    virtual void cancel(const OVString* parameters, bool otaOnly, bool useHttps) = 0;
};
