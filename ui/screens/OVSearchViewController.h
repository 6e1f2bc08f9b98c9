#pragma once

#include "model/OVSearchResultsItem.h"
#include "ui/OVViewController.h"

// The search screen: a query field with its "Search" button (command 40032) above the
// catalogue's answers. The controller runs the search and opens a new screen that carries
// the results and the query that found them; choosing a result tells it (60 with the
// item).
class OVSearchViewController : public OVViewController {
public:
    static constexpr int kQueryId = 1001;
    static constexpr int kSearchButtonId = 1002;
    static constexpr int kListId = 1003;
    static constexpr int kRowHeight = 75;

    // A fresh screen: no results, an empty query.
    OVSearchViewController();
    // A screen showing results, with the query that found them put back in the field.
    OVSearchViewController(OVAutoPtr<OVSearchResultsArray> results, OVAutoPtr<OVString> query);
    ~OVSearchViewController() override;

    // The text now in the query field (before the field exists, the query the screen was
    // made with). Never null.
    OVAutoPtr<OVString> query() const;
    OVAutoPtr<OVSearchResultsArray> results() const { return results_; }

    void createControls() override;
    bool command(int id, int code, platform::Window* control) override;
    int rowCount(int listId) override;
    int rowHeight(int listId) override;
    int rowStyle(int listId, int row) override;
    void rowLeftImage(int listId, int row, OVAutoPtr<OVImage>& image) override;
    void rowRightImage(int listId, int row, OVAutoPtr<OVImage>& image) override;
    void rowText(int listId, int row, int line, OVAutoPtr<OVString>& text) override;
    void rowSelected(int listId, int row) override;

private:
    OVSearchResultsItem* itemAt(int row) const;

    OVAutoPtr<OVSearchResultsArray> results_;
    OVAutoPtr<OVString> query_;
    OVAutoPtr<OVImage> artistImage_;
    OVAutoPtr<OVImage> songImage_;
    OVAutoPtr<OVImage> stationImage_;
    OVAutoPtr<OVImage> rowImage_;
};
