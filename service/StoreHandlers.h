#pragma once

#include "service/ServiceContext.h"

namespace service {

// The store: offers and subscription information, upgrade and cancellation, the store
// and terms pages, update packages and log uploads.
class StoreHandlers : public Handlers {
public:
    explicit StoreHandlers(ServiceContext& serviceContext) : context(serviceContext) {}
    bool handle(const ServiceRequest& request, ServiceResponse& response) override;

private:
    void offers(const ServiceRequest& request, ServiceResponse& response, bool subscriptionInfo);
    void upgradeOrCancel(const ServiceRequest& request, ServiceResponse& response, bool cancel);
    bool page(const ServiceRequest& request, ServiceResponse& response);
    void logUpload(const ServiceRequest& request, ServiceResponse& response);

    ServiceContext& context;
};

} // namespace service
