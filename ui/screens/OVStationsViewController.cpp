/*
 * Shows one category's stations as a grid of captioned tiles and fetches missing pictures one
 * station at a time. fetchingImage_ and fetchingStation_ record the single outstanding request.
 * The three image-result notifications, registered in the constructor and removed in the
 * destructor, all go to one handler. When the answer to the outstanding request arrives, success
 * or failure, the handler requests the next station after it that still has no picture. Choosing a
 * tile posts a station selection notification.
 */
#include "ui/screens/OVStationsViewController.h"

#include "foundation/OVModuleLoggers.h"
#include "foundation/notify/OVNotificationCenter.h"
#include "foundation/notify/OVNotificationId.h"
#include "resources/OVResourceId.h"
#include "ui/OVColour.h"
#include "ui/OVGridView.h"

#include <iterator>

namespace {

// The grid is anchored under the title, whose text the constructor sets through controls_[0].
const OVControlDescriptor kStationsControls[] = {
    {.id = 1000,
     .kind = OVControlLabel,
     .fontSize = 10,
     .fontWeight = 700,
     .textColor = OVColour::Gold,
     .y = 20,
     .hAlign = 0,
     .vAlign = 1},
    {.id = OVStationsViewController::kGridId,
     .kind = OVControlGrid,
     .fontSize = 7,
     .fontWeight = 400,
     .textColor = OVColour::White,
     .x = 0,
     .y = 20,
     .hAlign = 1,
     .vAlign = 1,
     .vAnchor = 1000},
};

} // namespace

OVStationsViewController::OVStationsViewController(OVAutoPtr<OVStationCategory> category,
                                                   OVWebServices* webServices)
    : OVViewController(kStationsControls, std::size(kStationsControls),
                       OVResourceId::BarBackSettings),
      category_(std::move(category)), webServices_(webServices) {
    // The grid takes the keys: a digit chooses its cell.
    initialFocusId_ = kGridId;
    // A null category yields the title "Station" and, through stationCount, no tiles.
    OVAutoPtr<OVString> name = category_ ? category_->name() : nullptr;
    controls_[0].text = name ? OVString::copy(name->view()) : OVStr(u"Station");
    OVNotificationCenter* centre = OVNotificationCenter::defaultCenter();
    // All three notifications share one handler, which tells success apart by id. The arguments
    // must match the removeObserver calls exactly.
    centre->addObserver(OVNotificationId::StationImageSuccess, this,
                        &OVStationsViewController::handleStationImageFetchNotification, 1);
    centre->addObserver(OVNotificationId::StationImageFailure, this,
                        &OVStationsViewController::handleStationImageFetchNotification, 1);
    centre->addObserver(OVNotificationId::StationImageFailureNetwork, this,
                        &OVStationsViewController::handleStationImageFetchNotification, 1);
}

OVStationsViewController::~OVStationsViewController() {
    // The centre keeps no reference on its observers: an answer arriving after this
    // must find no registration left.
    OVNotificationCenter* centre = OVNotificationCenter::defaultCenter();
    centre->removeObserver(OVNotificationId::StationImageSuccess, this,
                           &OVStationsViewController::handleStationImageFetchNotification, 1);
    centre->removeObserver(OVNotificationId::StationImageFailure, this,
                           &OVStationsViewController::handleStationImageFetchNotification, 1);
    centre->removeObserver(OVNotificationId::StationImageFailureNetwork, this,
                           &OVStationsViewController::handleStationImageFetchNotification, 1);
}

size_t OVStationsViewController::stationCount() const {
    // A null category or a null stations array both count as zero stations.
    OVAutoPtr<OVStationArray> stations = category_ ? category_->stations() : nullptr;
    return stations ? stations->count() : 0;
}

OVStation* OVStationsViewController::stationAt(size_t index) const {
    if (index >= stationCount()) {
        return nullptr;
    }
    // The bounds check above guarantees that category_ and its array are non-null here.
    return category_->stations()->objectAtIndex(index).get();
}

int OVStationsViewController::rowCount(int listId) {
    return listId == kGridId ? int(stationCount()) : 0;
}

void OVStationsViewController::createControls() {
    OVViewController::createControls();
    OVGridView* grid = gridForId(kGridId);
    // Without a grid window there are no tiles to fill, so no fetch is started either.
    if (grid == nullptr) {
        return;
    }
    OVAutoPtr<OVImage> placeholder = OVImage::fromResource(OVResourceId::StationPlaceholder);
    grid->setPlaceholder(placeholder.get(), 0, 0);
    // The tile count is set before any tile is addressed by index.
    grid->setTileCount(int(stationCount()));
    for (size_t i = 0; i < stationCount(); ++i) {
        OVStation* station = stationAt(i);
        if (station == nullptr) {
            continue;
        }
        // Only pictures that are OVImage objects are shown; any other object leaves the
        // placeholder.
        if (auto* picture = dynamic_cast<OVImage*>(station->stationImage().get())) {
            grid->setTileImage(int(i), picture);
        }
        grid->setTileCaption(int(i), station->name().get());
    }
    // If a request is already outstanding from earlier controls, a second one is not sent; its
    // answer will continue the chain.
    if (!fetchingImage_) {
        requestImageFrom(0);
    }
}

void OVStationsViewController::requestImageFrom(size_t first) {
    // Starts at first, skips stations that already have a picture, and stops after the first
    // request that is sent, so at most one request is outstanding.
    for (size_t i = first; i < stationCount(); ++i) {
        OVStation* station = stationAt(i);
        if (station == nullptr || station->stationImage()) {
            continue;
        }
        // The state is set before the call, so an answer delivered during the call already matches
        // it.
        fetchingImage_ = true;
        fetchingStation_ = station;
        if (webServices_ != nullptr && webServices_->fetchStationImage(station)) {
            return;
        }
        // Nothing was sent, so no answer will come to go on from: try the next one now.
        fetchingImage_ = false;
        fetchingStation_ = nullptr;
    }
}

// Updates every tile that holds this station, not just the first. It does nothing without a grid
// or a usable picture.
void OVStationsViewController::showPicture(const OVStation* station) {
    OVGridView* grid = gridForId(kGridId);
    auto* picture = dynamic_cast<OVImage*>(station->stationImage().get());
    if (grid == nullptr || picture == nullptr) {
        return;
    }
    for (size_t i = 0; i < stationCount(); ++i) {
        if (stationAt(i) == station) {
            grid->setTileImage(int(i), picture);
        }
    }
}

void OVStationsViewController::handleStationImageFetchNotification(uint32_t id,
                                                                   OVObject* argument) {
    gLogStationsViewController->info(u"handleStationImageFetchNotification");
    auto* station = dynamic_cast<OVStation*>(argument);
    // Only the answer for the recorded station clears the pending state; answers for other
    // stations change only their tile.
    bool answersOurRequest =
        fetchingImage_ && station != nullptr && station == fetchingStation_.get();
    if (answersOurRequest) {
        fetchingImage_ = false;
        fetchingStation_ = nullptr;
    }
    // Without a window the chain stops here; because the pending state is already cleared,
    // createControls restarts it from station 0.
    if (window() == nullptr || station == nullptr) {
        return;
    }
    size_t index = 0;
    while (index < stationCount() && stationAt(index) != station) {
        ++index;
    }
    // The station is not in this category, so there is no tile to update.
    if (index == stationCount()) {
        return;
    }
    if (id == OVNotificationId::StationImageSuccess) {
        showPicture(station);
    }
    if (!answersOurRequest) {
        return;
    }
    // Scanning starts after the answered station, so a failed one is not retried. For example,
    // with pictures missing at 1 and 3, an answer for station 1 leads to a request for station 3.
    for (size_t next = index + 1; next < stationCount(); ++next) {
        OVStation* candidate = stationAt(next);
        if (candidate != nullptr && !candidate->stationImage()) {
            gLogStationsViewController->info(u"Fetch next station image");
            requestImageFrom(next);
            return;
        }
    }
}

void OVStationsViewController::rowSelected(int listId, int row) {
    // Other list ids and negative rows are ignored; a row past the last station is ignored because
    // stationAt returns null.
    if (listId != kGridId || row < 0) {
        return;
    }
    // Digit keys choose cells too, and may name one past the last station.
    if (OVStation* station = stationAt(size_t(row))) {
        OVNotificationCenter::defaultCenter()->postNotification(
            OVNotificationId::UIStationSelection, station);
    }
}
