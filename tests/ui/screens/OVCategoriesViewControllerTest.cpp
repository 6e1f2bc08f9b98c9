/*
 * Tests of the categories screen, built on the ScreenServiceTest fixture. Each test makes an
 * OVCategoriesViewController from an account state, shows it, and reads the rows back through the
 * controller's row callbacks and its list window. All helpers address the list by kListId. Row 0
 * is always the search row, so category i appears at row i + 1. Categories come either from a
 * listing fetched for a signed-in account or from categoryNamed. categoryNamed makes a category
 * with a given name and a given number of empty stations, so the "(n)" count in each row is known
 * in advance.
 */
#include "ScreenServiceFixture.h"

#include "platform/window/Keys.h"
#include "platform/window/ListView.h"
#include "resources/OVResourceId.h"
#include "ui/screens/OVCategoriesViewController.h"

#include <string>

namespace {

using endpointtest::str;
using endpointtest::u8;

class CategoriesTest : public ScreenServiceTest {
protected:
    // Reads column 0 of a row and converts it to UTF-8, so it can be compared with plain string
    // literals.
    std::string textOf(OVCategoriesViewController& screen, int row) {
        OVAutoPtr<OVString> text;
        screen.rowText(OVCategoriesViewController::kListId, row, 0, text);
        return u8(text);
    }
    // Whether the row's left picture is the resource imageId.
    bool leftImageIs(OVCategoriesViewController& screen, int row, int imageId) {
        OVAutoPtr<OVImage> image;
        screen.rowLeftImage(OVCategoriesViewController::kListId, row, image);
        // A missing image counts as a mismatch. Pictures are compared by how they draw at 48x48,
        // not byte for byte.
        return image && drawnAlike(image.get(), OVImage::fromResource(imageId).get(), 48, 48);
    }
    // The dynamic_cast gives nullptr if the descriptor's window is not a ListView, and the first
    // test asserts against that.
    platform::ListView* list(OVCategoriesViewController& screen) {
        return dynamic_cast<platform::ListView*>(
            screen.descriptorForId(OVCategoriesViewController::kListId).window);
    }
};

// The stations are default-made; only their number matters, because it becomes the "(n)" in the
// row text.
OVAutoPtr<OVStationCategory> categoryNamed(const char16_t* name, int stations) {
    auto category = OVMake<OVStationCategory>();
    category->setName(str(name));
    for (int i = 0; i < stations; ++i) {
        category->addStation(OVMake<OVStation>());
    }
    return category;
}

} // namespace

// Uses a real fetched listing, so row count, row texts and the notifications sent on selection are
// all checked against the account's own categories.
TEST_F(CategoriesTest, OneRowPerCategoryOfTheAccountWithItsCountUnderTheSearchRow) {
    signInBasic();
    fetchStations();
    auto categories = state->stationListing()->allCategories();
    // Makes sure there are enough category rows that the tap further down, on the third row, lands
    // on a real category.
    ASSERT_GT(categories->count(), 5u);
    auto screen = OVMake<OVCategoriesViewController>(state);
    show(screen.get());

    platform::ListView* rows = list(*screen);
    ASSERT_NE(rows, nullptr);
    // One row per category plus the search row at the top.
    EXPECT_EQ(rows->rowCount(), int(categories->count()) + 1);
    EXPECT_EQ(rows->rowHeight(), 75);
    // The search row starts selected, which is why the Return key below acts on it.
    EXPECT_EQ(rows->selected(), 0);
    EXPECT_EQ(textOf(*screen, 0), "Search");
    EXPECT_TRUE(leftImageIs(*screen, 0, OVResourceId::SearchIcon));
    for (size_t i = 0; i < categories->count(); ++i) {
        const auto& category = categories->objectAtIndex(i);
        // Row text is the category name, a space, and the station count in brackets; a category
        // named Jazz with 4 stations gives "Jazz (4)".
        EXPECT_EQ(textOf(*screen, int(i) + 1), u8(category->name()) + " (" +
                                                   std::to_string(category->stations()->count()) +
                                                   ")");
        OVAutoPtr<OVImage> arrow;
        screen->rowRightImage(OVCategoriesViewController::kListId, int(i) + 1, arrow);
        EXPECT_TRUE(
            arrow &&
            drawnAlike(arrow.get(), OVImage::fromResource(OVResourceId::RowArrow).get(), 20, 30));
    }
    // The rows the desktop shows are the same texts, the heading above them.
    std::string shown = host.desktop().describeText();
    EXPECT_NE(shown.find("\"Search\""), std::string::npos) << shown;
    // Relies on the served account's Favorites category holding exactly two stations.
    EXPECT_NE(shown.find("\"Favorites (2)\""), std::string::npos) << shown;
    // The label and soft keys are identified only by their ids in the desktop description.
    EXPECT_NE(shown.find("LABEL id=1000"), std::string::npos) << shown;
    EXPECT_NE(shown.find("SOFTKEY id=40001"), std::string::npos) << shown;
    EXPECT_NE(shown.find("SOFTKEY id=40007"), std::string::npos) << shown;
    EXPECT_TRUE(host.writePng(outputPath("categories.png")));

    // The action key on the first row asks for the search screen; a tap on a category
    // row hands the controller that category.
    received.clear();
    // Return acts on the selected row, which is still row 0, the search row.
    host.pressKey(platform::KeyReturn);
    settle();
    auto search = receivedWith(OVNotificationId::UISearchSelection);
    ASSERT_EQ(search.size(), 1u);
    // The search selection carries no argument, unlike a category selection.
    EXPECT_EQ(search[0].argument, nullptr);

    received.clear();
    platform::Rect r = rows->desktopRect();
    // Rows are 75 high, so y = 2 * 75 + 30 falls in the middle of row 2 (which spans 150 to 224).
    // That row is the second category, at index 1.
    host.tap({r.x + 200, r.y + 2 * 75 + 30});
    settle();
    auto chosen = receivedWith(OVNotificationId::UICategorySelection);
    ASSERT_EQ(chosen.size(), 1u);
    // Compares object identity: the notification carries the listing's own category object.
    EXPECT_EQ(chosen[0].argument.get(), categories->objectAtIndex(1).get());
    EXPECT_TRUE(receivedWith(OVNotificationId::UISearchSelection).empty());

    // Rows that do not exist choose nothing.
    received.clear();
    // With count categories, rows run from 0 to count, so count + 1 is one past the end. The next
    // two calls use a negative row and an id that is not the list.
    screen->rowSelected(OVCategoriesViewController::kListId, int(categories->count()) + 1);
    screen->rowSelected(OVCategoriesViewController::kListId, -1);
    screen->rowSelected(OVCategoriesViewController::kListId + 1, 1);
    settle();
    EXPECT_TRUE(received.empty());
}

// Icons depend on an exact, case-sensitive match of the whole name. A trailing space or a
// different case falls back to the generic icon, and the name is shown verbatim, so "Favorites "
// appears with two spaces before the bracket.
TEST_F(CategoriesTest, IconsFollowTheExactCategoryName) {
    auto listing = OVMake<OVStationListing>();
    struct Case {
        const char16_t* name;
        int stations;
        int imageId;
        const char* text;
    } cases[] = {
        {u"Rock", 4, OVResourceId::CategoryOther, "Rock (4)"},
        {u"favorites", 1, OVResourceId::CategoryOther, "favorites (1)"},
        {u"Favorites", 12, OVResourceId::CategoryFavorites, "Favorites (12)"},
        {u"Favorites ", 0, OVResourceId::CategoryOther, "Favorites  (0)"},
        {u"Recently Played", 5, OVResourceId::CategoryRecentlyPlayed, "Recently Played (5)"},
        {u"Orvella Spotlight", 3, OVResourceId::CategorySpotlight, "Orvella Spotlight (3)"},
        {u"Custom Stations", 0, OVResourceId::CategoryCustom, "Custom Stations (0)"},
        {u"Top Stations", 4, OVResourceId::CategoryTop, "Top Stations (4)"},
        {u"TOP STATIONS", 4, OVResourceId::CategoryOther, "TOP STATIONS (4)"},
    };
    // Categories are added in case order, so case i is shown at row i + 1.
    for (const Case& c : cases) {
        listing->addCategory(categoryNamed(c.name, c.stations));
    }
    auto accountState = OVMake<OVAccountState>();
    accountState->setStationListing(listing);
    auto screen = OVMake<OVCategoriesViewController>(accountState);
    show(screen.get());
    // Nine cases give ten rows, counting the search row.
    EXPECT_EQ(list(*screen)->rowCount(), int(std::size(cases)) + 1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.text);
        EXPECT_EQ(textOf(*screen, int(i) + 1), c.text);
        EXPECT_TRUE(leftImageIs(*screen, int(i) + 1, c.imageId));
    }
}

// The rows are fixed when the controller is constructed, not when it is shown.
TEST_F(CategoriesTest, ThreeCategoriesShowFourRows) {
    auto listing = OVMake<OVStationListing>();
    listing->addCategory(categoryNamed(u"Jazz", 4));
    listing->addCategory(categoryNamed(u"Favorites", 2));
    listing->addCategory(categoryNamed(u"Hip-Hop & Rap", 4));
    auto accountState = OVMake<OVAccountState>();
    accountState->setStationListing(listing);
    // The controller is built while the listing still holds the three categories; clearing the
    // listing afterwards must not empty the screen.
    auto screen = OVMake<OVCategoriesViewController>(accountState);
    // A listing that arrives later does not change a screen already made.
    accountState->setStationListing(nullptr);
    show(screen.get());
    std::string shown = host.desktop().describeText();
    for (const char* row :
         {"\"Search\"", "\"Jazz (4)\"", "\"Favorites (2)\"", "\"Hip-Hop & Rap (4)\""}) {
        EXPECT_NE(shown.find(row), std::string::npos) << row << "\n" << shown;
    }
    // Three categories plus the search row.
    EXPECT_EQ(list(*screen)->rowCount(), 4);

    // Without a listing there is only the search row.
    auto bare = OVMake<OVCategoriesViewController>(OVMake<OVAccountState>());
    // rowCount is called on the controller directly, without showing the screen.
    EXPECT_EQ(bare->rowCount(OVCategoriesViewController::kListId), 1);
}
