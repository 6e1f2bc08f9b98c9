#pragma once

#include "service/ServiceContext.h"

namespace service {

// The loopback-only admin interface under "/admin/": the request log, fault injection,
// run-time settings, the stored state and reset. Documented in service/README.md.
class AdminHandlers : public Handlers {
public:
    explicit AdminHandlers(ServiceContext& serviceContext) : context(serviceContext) {}
    bool handle(const ServiceRequest& request, ServiceResponse& response) override;

    static bool isAdminPath(const std::string& path) {
        return path == "admin" || path.rfind("admin/", 0) == 0;
    }
    static bool isLoopback(const std::string& address);
    // True for an Origin header naming a page served from this machine's loopback names.
    static bool isOwnOrigin(const std::string& origin);

    static nlohmann::json settingsToJson(const RuntimeSettings& settings);
    // Applies the keys present in `json`; false with `error` set on an unknown key or bad value.
    static bool applySettings(const nlohmann::json& json, RuntimeSettings& settings,
                              std::string& error);

private:
    void reply(ServiceResponse& response, const nlohmann::json& json, int status = 200);
    void fail(ServiceResponse& response, int status, const std::string& message);

    ServiceContext& context;
};

} // namespace service
