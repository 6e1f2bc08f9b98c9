#pragma once

#include "service/ServiceContext.h"

namespace service {

// The store: offers, upgrade and cancellation, the store pages, the terms page, update
// packages and log uploads.
class StoreHandlers : public Handlers {
public:
    explicit StoreHandlers(ServiceContext& serviceContext) : context(serviceContext) {}
    bool handle(const ServiceRequest& request, ServiceResponse& response) override;

private:
    ServiceContext& context;
};

} // namespace service
