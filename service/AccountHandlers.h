#pragma once

#include "service/ServiceContext.h"

namespace service {

// Sign-in, the web-service token, sign-up, client settings and the explicit setting.
class AccountHandlers : public Handlers {
public:
    explicit AccountHandlers(ServiceContext& serviceContext) : context(serviceContext) {}
    bool handle(const ServiceRequest& request, ServiceResponse& response) override;

    // Compares dotted version numbers ("1.0.154"); missing or non-numeric parts count as 0.
    static int compareVersions(const std::string& a, const std::string& b);

private:
    void login(const ServiceRequest& request, ServiceResponse& response);
    void token(const ServiceRequest& request, ServiceResponse& response);
    void signUp(const ServiceRequest& request, ServiceResponse& response);
    void settings(const ServiceRequest& request, ServiceResponse& response);
    void setExplicit(const ServiceRequest& request, ServiceResponse& response);

    ServiceContext& context;
};

} // namespace service
