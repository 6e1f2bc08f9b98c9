#pragma once

#include "foundation/notify/OVNotificationDelegate.h"
#include "model/OVStationCategory.h"
#include "net/OVWebServices.h"
#include "ui/OVViewController.h"

#include <cstddef>
#include <cstdint>

// The stations of one category as a grid of pictures with names. Choosing a cell tells
// the controller (41 with the station). The pictures the stations still lack are asked of
// the web-service client one at a time, in grid order, each request made when the one
// before it has been answered; a picture that failed is not asked for again.
class OVStationsViewController : public OVViewController, public OVNotificationDelegate {
public:
    static constexpr int kGridId = 1001;

    // webServices is the client the pictures are asked of: the process's own unless a
    // test hands in another one.
    explicit OVStationsViewController(OVAutoPtr<OVStationCategory> category,
                                      OVWebServices* webServices = OVWebServices::instance());
    ~OVStationsViewController() override;

    // The framework's controls, then the grid's placeholder, cells, names and pictures.
    void createControls() override;
    int rowCount(int listId) override;
    void rowSelected(int listId, int row) override;

    // The answer to a picture request (15, 16 or 17 with the station).
    void handleStationImageFetchNotification(uint32_t id, OVObject* argument);

    OVAutoPtr<OVStationCategory> category() const { return category_; }
    // True while a picture request this screen made is unanswered.
    bool fetchingImage() const { return fetchingImage_; }

private:
    size_t stationCount() const;
    OVStation* stationAt(size_t index) const;
    // Draws the station's picture into every cell that shows the station.
    void showPicture(const OVStation* station);
    // Asks for the picture of the first station from index first on that has none, passing
    // over stations that have no picture to ask for.
    void requestImageFrom(size_t first);

    OVAutoPtr<OVStationCategory> category_;
    OVWebServices* webServices_;
    bool fetchingImage_ = false;
    // The station whose picture was asked for: only its answer lets the next request go,
    // so an answer to an older request (a stations screen left earlier) cannot start a
    // second one beside it.
    OVAutoPtr<OVStation> fetchingStation_;
};
