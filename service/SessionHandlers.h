#pragma once

#include "service/ServiceContext.h"

namespace service {

// The listening session: next tracks, advertisement slots and impressions, end-of-listening
// reports, ratings and the station builder.
class SessionHandlers : public Handlers {
public:
    explicit SessionHandlers(ServiceContext& serviceContext) : context(serviceContext) {}
    bool handle(const ServiceRequest& request, ServiceResponse& response) override;

private:
    void nextTrack(const ServiceRequest& request, ServiceResponse& response);
    void adSpot(const ServiceRequest& request, ServiceResponse& response);
    void impression(const ServiceRequest& request, ServiceResponse& response);
    void stop(const ServiceRequest& request, ServiceResponse& response);
    void rate(const ServiceRequest& request, ServiceResponse& response);
    void buildStation(const ServiceRequest& request, ServiceResponse& response);

    // One entry of a station's sequence as a "Track" element: a track or an ad slot.
    std::string entry(const ServiceDatabase::Account& account, const Catalogue::Station& station,
                      std::uint64_t position, const std::string& upnext,
                      const std::string& upnextAlbum, const Catalogue::Track** track) const;
    bool isAdSlot(const ServiceDatabase::Account& account, std::uint64_t position) const;

    ServiceContext& context;
};

} // namespace service
