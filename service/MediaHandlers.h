#pragma once

#include "service/ServiceContext.h"

#include <map>
#include <mutex>

namespace service {

// Pictures (covers, portraits, station pictures) and audio streams. Range requests are
// answered by the server layer from the whole body the handler returns.
class MediaHandlers : public Handlers {
public:
    explicit MediaHandlers(ServiceContext& serviceContext) : context(serviceContext) {}
    bool handle(const ServiceRequest& request, ServiceResponse& response) override;

private:
    bool picture(const ServiceRequest& request, ServiceResponse& response);
    bool audio(const ServiceRequest& request, ServiceResponse& response);
    void sendPicture(ServiceResponse& response, int kind, const std::string& key);

    ServiceContext& context;
    std::mutex mutex;
    std::map<std::string, std::string> pictures;
};

} // namespace service
