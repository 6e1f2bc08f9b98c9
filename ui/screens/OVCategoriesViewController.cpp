/*
 * Supplies the rows of the station list: row 0 is a search row, and rows 1 onwards map to the
 * listing's categories in order. Each row callback checks the list id and asks categoryForRow,
 * which reads allCategories afresh. A category row shows a picture, its name with a station count,
 * and an arrow. The pictures are loaded once in the constructor by resource id, and
 * categoryImageId maps a name to one of them. rowSelected posts the search or category selection
 * notification to the default notification centre.
 */
#include "ui/screens/OVCategoriesViewController.h"

#include "foundation/notify/OVNotificationCenter.h"
#include "foundation/notify/OVNotificationId.h"
#include "resources/OVResourceId.h"
#include "ui/OVColour.h"

#include <iterator>
#include <string_view>

namespace {

const OVControlDescriptor kCategoriesControls[] = {
    {.id = 1000,
     .kind = OVControlLabel,
     .fontSize = 10,
     .fontWeight = 700,
     .textColor = OVColour::Gold,
     .y = 20,
     .hAlign = 0,
     .vAlign = 1},
    {.id = OVCategoriesViewController::kListId,
     .kind = OVControlList,
     .fontSize = 10,
     .fontWeight = 400,
     .textColor = OVColour::RowText,
     .x = 0,
     .y = 20,
     .hAlign = 1,
     .vAlign = 1,
     .vAnchor = 1000},
};

struct NamedImage {
    std::u16string_view name;
    int imageId;
};

// Names not in this table fall back to CategoryOther.
constexpr NamedImage kCategoryImages[] = {
    {u"Recently Played", OVResourceId::CategoryRecentlyPlayed},
    {u"Favorites", OVResourceId::CategoryFavorites},
    {u"Orvella Spotlight", OVResourceId::CategorySpotlight},
    {u"Custom Stations", OVResourceId::CategoryCustom},
    {u"Top Stations", OVResourceId::CategoryTop},
};

} // namespace

OVCategoriesViewController::OVCategoriesViewController(OVAutoPtr<OVAccountState> accountState)
    : OVViewController(kCategoriesControls, std::size(kCategoriesControls),
                       OVResourceId::BarNowPlayingSettings),
      listing_(accountState ? accountState->stationListing() : nullptr),
      searchImage_(OVImage::fromResource(OVResourceId::SearchIcon)),
      arrowImage_(OVImage::fromResource(OVResourceId::RowArrow)) {
    // controls_ is writable while kCategoriesControls is const, so the heading's text is set on
    // the controller's own descriptors.
    controls_[0].text = OVStr(u"Stations");
    // Slot i holds resource CategoryRecentlyPlayed + i; rowLeftImage indexes by the same offset,
    // so the two must stay in step.
    for (int i = 0; i < int(std::size(categoryImages_)); ++i) {
        categoryImages_[i] = OVImage::fromResource(OVResourceId::CategoryRecentlyPlayed + i);
    }
}

OVCategoriesViewController::~OVCategoriesViewController() = default;

int OVCategoriesViewController::categoryImageId(const OVString* name) {
    std::u16string_view text = OVString::viewOf(name);
    for (const NamedImage& entry : kCategoryImages) {
        if (text == entry.name) {
            return entry.imageId;
        }
    }
    return OVResourceId::CategoryOther;
}

OVStationCategory* OVCategoriesViewController::categoryForRow(int row) const {
    // Row 0 and negative rows are not categories; row 3 reads index 2.
    if (row < 1 || !listing_) {
        return nullptr;
    }
    // Fetched on every call, so each row query sees the listing's current array.
    OVAutoPtr<OVStationCategoryArray> categories = listing_->allCategories();
    size_t index = size_t(row - 1);
    if (!categories || index >= categories->count()) {
        return nullptr;
    }
    return categories->objectAtIndex(index).get();
}

int OVCategoriesViewController::rowCount(int listId) {
    if (listId != kListId) {
        return 0;
    }
    OVAutoPtr<OVStationCategoryArray> categories = listing_ ? listing_->allCategories() : nullptr;
    // The +1 is the search row, so an account with no listing or no categories still shows one
    // row.
    return int(categories ? categories->count() : 0) + 1;
}

int OVCategoriesViewController::rowHeight(int listId) {
    return listId == kListId ? kRowHeight : 0;
}

void OVCategoriesViewController::rowLeftImage(int listId, int row, OVAutoPtr<OVImage>& image) {
    image = nullptr;
    if (listId != kListId) {
        return;
    }
    if (row == 0) {
        image = searchImage_;
        return;
    }
    if (OVStationCategory* category = categoryForRow(row)) {
        int index = categoryImageId(category->name().get()) - OVResourceId::CategoryRecentlyPlayed;
        image = categoryImages_[index];
    }
}

void OVCategoriesViewController::rowRightImage(int listId, int, OVAutoPtr<OVImage>& image) {
    image = listId == kListId ? arrowImage_ : nullptr;
}

void OVCategoriesViewController::rowText(int listId, int row, int line, OVAutoPtr<OVString>& text) {
    // Every call starts from an empty string, so other lists, and lines past 0, show nothing.
    text = OVStr(u"");
    if (listId != kListId || line != 0) {
        return;
    }
    if (row == 0) {
        text = OVStr(u"Search");
        return;
    }
    if (OVStationCategory* category = categoryForRow(row)) {
        OVAutoPtr<OVStationArray> stations = category->stations();
        // Example: a category "Top Stations" with 12 stations reads "Top Stations (12)". A null
        // station array counts as 0 and a null name as empty.
        OVAutoPtr<OVString> count = OVString::fromInt(int32_t(stations ? stations->count() : 0));
        text = OVString::concat({category->name() ? category->name().get() : OVStr(u"").get(),
                                 OVStr(u" (").get(), count.get(), OVStr(u")").get()});
    }
}

void OVCategoriesViewController::rowSelected(int listId, int row) {
    if (listId != kListId) {
        return;
    }
    OVNotificationCenter* centre = OVNotificationCenter::defaultCenter();
    if (row == 0) {
        // The search row posts with no object, a category row passes the category, and a row past
        // the end posts nothing.
        centre->postNotification(OVNotificationId::UISearchSelection, nullptr);
    } else if (OVStationCategory* category = categoryForRow(row)) {
        centre->postNotification(OVNotificationId::UICategorySelection, category);
    }
}
