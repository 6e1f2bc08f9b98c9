#pragma once

#include "model/OVAccountState.h"
#include "model/OVStationListing.h"
#include "ui/OVViewController.h"

// The list of the account's station categories, each with its number of stations, under a
// first row that opens the search screen. Choosing a row tells the controller (59 for the
// search row, 40 with the category otherwise); the screen itself sends no request.
class OVCategoriesViewController : public OVViewController {
public:
    static constexpr int kListId = 1001;
    static constexpr int kRowHeight = 75;

    // The categories are those of the account state's listing as it stands now; a screen
    // is made afresh each time it is shown, so a later listing is never mixed into a list
    // that has already been sized.
    explicit OVCategoriesViewController(
        OVAutoPtr<OVAccountState> accountState = OVAccountState::sharedState());
    ~OVCategoriesViewController() override;

    int rowCount(int listId) override;
    int rowHeight(int listId) override;
    void rowLeftImage(int listId, int row, OVAutoPtr<OVImage>& image) override;
    void rowRightImage(int listId, int row, OVAutoPtr<OVImage>& image) override;
    void rowText(int listId, int row, int line, OVAutoPtr<OVString>& text) override;
    void rowSelected(int listId, int row) override;

    // The picture resource shown beside a category of this name. The names are compared
    // exactly, letter case included: they are the service's own category names.
    static int categoryImageId(const OVString* name);

private:
    // The category of a list row (row 0 is the search row), or null.
    OVStationCategory* categoryForRow(int row) const;

    OVAutoPtr<OVStationListing> listing_;
    OVAutoPtr<OVImage> searchImage_;
    // By category picture resource, CategoryRecentlyPlayed to CategoryOther.
    OVAutoPtr<OVImage> categoryImages_[6];
    OVAutoPtr<OVImage> arrowImage_;
};
