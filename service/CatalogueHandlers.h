#pragma once

#include "service/ServiceContext.h"

namespace service {

// The station list, station descriptions, the three info pages and search.
class CatalogueHandlers : public Handlers {
public:
    explicit CatalogueHandlers(ServiceContext& serviceContext) : context(serviceContext) {}
    bool handle(const ServiceRequest& request, ServiceResponse& response) override;

    // The picture path (on the images host) of a station's description.
    static std::string stationPicturePath(const std::string& sid);

private:
    void stationList(const ServiceRequest& request, ServiceResponse& response);
    void stationDescription(const ServiceRequest& request, ServiceResponse& response);
    void trackInfo(const ServiceRequest& request, ServiceResponse& response);
    void albumInfo(const ServiceRequest& request, ServiceResponse& response);
    void artistInfo(const ServiceRequest& request, ServiceResponse& response);
    void search(const ServiceRequest& request, ServiceResponse& response);

    ServiceContext& context;
};

} // namespace service
