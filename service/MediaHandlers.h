#pragma once

#include "service/PictureCache.h"
#include "service/ServiceContext.h"

namespace service {

// Pictures (covers, portraits, station pictures) and audio streams. Range requests are
// answered by the server layer from the whole body the handler returns.
class MediaHandlers : public Handlers {
public:
    explicit MediaHandlers(ServiceContext& serviceContext) : context(serviceContext) {}
    bool handle(const ServiceRequest& request, ServiceResponse& response) override;
    // How many generated pictures are kept for reuse.
    std::size_t cachedPictures() const { return pictures.size(); }

private:
    bool picture(const ServiceRequest& request, ServiceResponse& response);
    bool audio(const ServiceRequest& request, ServiceResponse& response);
    void sendPicture(ServiceResponse& response, int kind, const std::string& key);

    ServiceContext& context;
    PictureCache pictures;
};

} // namespace service
