#pragma once

#include "service/ServiceContext.h"

#include <cstdint>

namespace service {

// The store: offers and subscription information, upgrade and cancellation, the store
// and terms pages, update packages and log uploads.
class StoreHandlers : public Handlers {
public:
    explicit StoreHandlers(ServiceContext& serviceContext) : context(serviceContext) {}
    bool handle(const ServiceRequest& request, ServiceResponse& response) override;

    // The bytes all kept log uploads may take together; past it uploads answer 413 until
    // an admin reset empties the store.
    static constexpr std::uint64_t uploadQuotaBytes = 16 * 1024 * 1024;

private:
    void offers(const ServiceRequest& request, ServiceResponse& response, bool subscriptionInfo);
    void upgradeOrCancel(const ServiceRequest& request, ServiceResponse& response, bool cancel);
    bool page(const ServiceRequest& request, ServiceResponse& response);
    void logUpload(const ServiceRequest& request, ServiceResponse& response);

    ServiceContext& context;
};

} // namespace service
