/*
 * Runs the search screen: a title, a query field with a Search button beside it, and a results
 * list under them, all built by the base controller from the descriptor table below. The results
 * and the query are fixed at construction and are never null. Once the field's window exists,
 * createControls writes the stored query into it, and query() reads the live field for as long as
 * that window exists. Each list callback reaches the results through itemAt, which turns an
 * out-of-range row into null. Choosing a row posts a selection notification that carries the item.
 */
#include "ui/screens/OVSearchViewController.h"

#include "foundation/OVInteger.h"
#include "foundation/notify/OVNotificationCenter.h"
#include "foundation/notify/OVNotificationId.h"
#include "model/OVSearchResultsItemSong.h"
#include "platform/window/Edit.h"
#include "platform/window/Keys.h"
#include "resources/OVCommand.h"
#include "resources/OVResourceId.h"
#include "ui/OVColour.h"

#include <iterator>
#include <string>

namespace {

// Entries find each other by id through hAnchor and vAnchor: the field sits under the title, the
// button is placed from the field, and the list sits under the field. The constructor sets texts
// by position, so index 0 must stay the title and index 2 the button.
const OVControlDescriptor kSearchControls[] = {
    {.id = 1000,
     .kind = OVControlLabel,
     .fontSize = 10,
     .fontWeight = 700,
     .textColor = OVColour::Gold,
     .y = 20,
     .hAlign = 0,
     .vAlign = 1},
    // Typed text is white: the field's frame is dark, like the rest of the screen.
    {.id = OVSearchViewController::kQueryId,
     .kind = OVControlEdit,
     .fontSize = 9,
     .fontWeight = 400,
     .textColor = OVColour::White,
     .x = 24,
     .y = 12,
     .width = 294,
     .hAlign = 1,
     .vAlign = 1,
     .vAnchor = 1000},
    {.id = OVSearchViewController::kSearchButtonId,
     .kind = OVControlButton,
     .fontSize = 7,
     .fontWeight = 700,
     .textColor = OVColour::White,
     .imageId = OVResourceId::ButtonLook,
     .commandId = OVCommand::Search,
     .x = 0,
     .y = 4,
     .hAlign = 1,
     .hAnchor = OVSearchViewController::kQueryId,
     .vAlign = 1,
     .vAnchor = 1000},
    {.id = OVSearchViewController::kListId,
     .kind = OVControlList,
     .fontSize = 10,
     .fontWeight = 400,
     .textColor = OVColour::RowText,
     .x = 0,
     .y = 20,
     .hAlign = 1,
     .vAlign = 1,
     .vAnchor = OVSearchViewController::kQueryId},
};

} // namespace

// Passes nulls, which the main constructor replaces with an empty array and an empty string.
OVSearchViewController::OVSearchViewController() : OVSearchViewController(nullptr, nullptr) {}

// The four images are loaded once here and shared by every row, so row callbacks never load
// resources.
OVSearchViewController::OVSearchViewController(OVAutoPtr<OVSearchResultsArray> results,
                                               OVAutoPtr<OVString> query)
    : OVViewController(kSearchControls, std::size(kSearchControls), OVResourceId::BarBackSettings),
      results_(results ? std::move(results) : OVMake<OVSearchResultsArray>()),
      query_(query ? std::move(query) : OVStr(u"")),
      artistImage_(OVImage::fromResource(OVResourceId::ArtistIcon)),
      songImage_(OVImage::fromResource(OVResourceId::SongIcon)),
      stationImage_(OVImage::fromResource(OVResourceId::CategoryCustom)),
      rowImage_(OVImage::fromResource(OVResourceId::Play)) {
    // Index 0 is the title and index 2 is the Search button in kSearchControls; reordering the
    // table would put these texts on other controls.
    controls_[0].text = OVStr(u"Search");
    controls_[2].text = OVStr(u"Search");
}

OVSearchViewController::~OVSearchViewController() = default;

OVAutoPtr<OVString> OVSearchViewController::query() const {
    // The table copy is looked up directly: this is a const read.
    for (const OVControlDescriptor& d : controls_) {
        if (d.id == kQueryId) {
            // Before createControls the window is null or not an Edit, so the loop falls through
            // to the stored query.
            if (auto* edit = dynamic_cast<platform::Edit*>(d.window)) {
                return OVString::copy(edit->value());
            }
        }
    }
    // Returns a copy, so a caller can never change query_ through the result.
    return OVString::copy(query_->view());
}

void OVSearchViewController::createControls() {
    // The base call runs first because it creates the windows that
    // descriptorForId(kQueryId).window must point to.
    OVViewController::createControls();
    if (query_->length() > 0) {
        if (auto* edit = dynamic_cast<platform::Edit*>(descriptorForId(kQueryId).window)) {
            edit->setValue(std::u16string(query_->view()));
        }
    }
    // With results to choose from, the action key belongs to the list rather than to the
    // query field.
    if (rowCount(kListId) > 0) {
        // For example, with 3 results focus starts on the list; with 0 results the base default is
        // kept.
        initialFocusId_ = kListId;
    }
}

bool OVSearchViewController::command(int id, int code, platform::Window* control) {
    // The action key outside the list and the buttons (which turn it into their own click)
    // starts the search, as the "Search" button does.
    if (id == platform::kIdOk) {
        // Posts the same OVCommand::Search value that the Search button carries as its commandId.
        OVNotificationCenter::defaultCenter()->postNotification(
            OVNotificationId::UICommand, OVMake<OVInteger>(OVCommand::Search).get());
        // Returning true marks the key as handled, so the base never sees it.
        return true;
    }
    return OVViewController::command(id, code, control);
}

OVSearchResultsItem* OVSearchViewController::itemAt(int row) const {
    // With 3 results only rows 0 to 2 pass; row 3 or row -1 returns null.
    if (row < 0 || size_t(row) >= results_->count()) {
        return nullptr;
    }
    // The pointer is borrowed from results_ and is valid only while the array holds the item.
    return results_->objectAtIndex(size_t(row)).get();
}

int OVSearchViewController::rowCount(int listId) {
    return listId == kListId ? int(results_->count()) : 0;
}

int OVSearchViewController::rowHeight(int listId) {
    return listId == kListId ? kRowHeight : 0;
}

// Every row of every list gets style 2, whatever its id.
int OVSearchViewController::rowStyle(int, int) {
    return 2;
}

void OVSearchViewController::rowLeftImage(int listId, int row, OVAutoPtr<OVImage>& image) {
    // Clearing first means any other list, a missing row, or an unlisted item type leaves the row
    // with no image.
    image = nullptr;
    OVSearchResultsItem* item = listId == kListId ? itemAt(row) : nullptr;
    if (item == nullptr) {
        return;
    }
    switch (item->itemType()) {
    case OVSearchResultsItem::Artist:
        image = artistImage_;
        break;
    case OVSearchResultsItem::Song:
        image = songImage_;
        break;
    case OVSearchResultsItem::Station:
        image = stationImage_;
        break;
    default:
        break;
    }
}

void OVSearchViewController::rowRightImage(int listId, int, OVAutoPtr<OVImage>& image) {
    // Every row of the results list shows the same play image on its right.
    image = listId == kListId ? rowImage_ : nullptr;
}

void OVSearchViewController::rowText(int listId, int row, int line, OVAutoPtr<OVString>& text) {
    // Starts empty, so a missing item, a null name, or any line other than 0 or 1 shows no text.
    text = OVStr(u"");
    OVSearchResultsItem* item = listId == kListId ? itemAt(row) : nullptr;
    if (item == nullptr) {
        return;
    }
    if (line == 0) {
        if (item->name()) {
            text = item->name();
        }
    } else if (line == 1 && item->itemType() == OVSearchResultsItem::Song) {
        auto* song = dynamic_cast<OVSearchResultsItemSong*>(item);
        if (song != nullptr && song->artistName()) {
            text = song->artistName();
        }
    }
}

void OVSearchViewController::rowSelected(int listId, int row) {
    OVSearchResultsItem* item = listId == kListId ? itemAt(row) : nullptr;
    // Rows with no item, such as out-of-range rows, post nothing.
    if (item != nullptr) {
        OVNotificationCenter::defaultCenter()->postNotification(
            OVNotificationId::UISearchResultSelection, item);
    }
}
