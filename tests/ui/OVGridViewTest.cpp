/*
 * Tests the tile grid: its geometry for a given tile count, how far a stylus may move before a tap
 * turns into a scroll, which taps choose a tile, scroll limits, and the fill of the progress bar.
 * Each test drives the grid that GridTest owns. Choices are read from GridParent, which records
 * the code of each notification it receives.
 */
#include "UIFixture.h"

#include "ui/OVGridView.h"
#include "ui/OVProgressBarView.h"

namespace {

// A dialog that records the tiles its grid reports.
class GridParent : public platform::Window {
public:
    explicit GridParent(platform::Window* parent)
        : platform::Window(parent, {0, 0, 480, 700}, "DIALOG") {}
    // Returning true reports the notification as handled; only the code is kept.
    bool notify(int, int code, int) override {
        chosen.push_back(code);
        return true;
    }
    std::vector<int> chosen;
};

class GridTest : public UIFixture {
protected:
    GridParent parent{&mainWindow};
    OVAutoPtr<OVGridView> grid =
        OVMake<OVGridView>(&parent, platform::Rect{0, 0, 480, 700}, 1000,
                           platform::Font::get("Tahoma", 8, 700), 16777215u);
};

} // namespace

TEST_F(GridTest, GeometryFollowsTheTileCount) {
    grid->setPlaceholder(OVImage::fromResource(171).get(), 10, 10);
    struct Case {
        int count, rows, contentHeight;
    } cases[] = {{7, 3, 700}, {9, 3, 700}, {10, 4, 4 * 214 - 14}, {0, 0, 700}};
    for (const Case& c : cases) {
        grid->setTileCount(c.count);
        EXPECT_EQ(grid->columns(), 3) << c.count;
        EXPECT_EQ(grid->rows(), c.rows) << c.count;
        // (480 − 450 + 10) / 2 = 20, the same for every count, including zero.
        EXPECT_EQ(grid->leftOffset(), (480 - 450 + 10) / 2);
        EXPECT_EQ(grid->contentHeight(), c.contentHeight) << c.count;
    }
    // With 3 columns, tile 4 is in row 1, column 1, so it sits one 150-pixel column and one
    // 214-pixel row from the origin.
    EXPECT_EQ(grid->tileRect(4).x, 20 + 150);
    EXPECT_EQ(grid->tileRect(4).y, 214);
}

TEST_F(GridTest, NineteenPixelsIsATapTwentyStartsScrolling) {
    grid->setTileCount(12);
    platform::Point inTile4{20 + 150 + 50, 214 + 50};
    grid->stylusDown(inTile4);
    // A 19-pixel move still counts as a tap and chooses tile 4.
    grid->stylusUp({inTile4.x, inTile4.y - 19});
    EXPECT_EQ(parent.chosen, (std::vector<int>{4}));
    grid->stylusDown(inTile4);
    // At 20 pixels the gesture becomes a scroll: the offset follows the drag, coasting starts, and
    // the release chooses nothing.
    grid->stylusMove({inTile4.x, inTile4.y - 20});
    EXPECT_TRUE(grid->momentumRunning());
    EXPECT_EQ(grid->scrollOffset(), 20);
    grid->stylusUp({inTile4.x, inTile4.y - 20});
    EXPECT_EQ(parent.chosen.size(), 1u);
    // The coasting slows down and stops on its own.
    ASSERT_TRUE(platform::MainLoop::runUntil([&] { return !grid->momentumRunning(); }, 5000));
}

TEST_F(GridTest, TapsOutsideAPictureOrPastTheLastTileChooseNothing) {
    grid->setTileCount(4);
    struct Case {
        platform::Point p;
    } cases[] = {{{10, 50}}, {{20 + 145, 50}}, {{20 + 50, 205}}, {{20 + 150 + 50, 214 + 50}}};
    for (const Case& c : cases) {
        grid->stylusDown(c.p);
        grid->stylusUp(c.p);
    }
    EXPECT_TRUE(parent.chosen.empty());
    // A digit chooses its tile number even past the tile count; a non-digit is refused and chooses
    // nothing.
    EXPECT_TRUE(grid->digitKey('7'));
    EXPECT_FALSE(grid->digitKey('x'));
    EXPECT_EQ(parent.chosen, (std::vector<int>{7}));
}

TEST_F(GridTest, ScrollingStaysWithinTheContent) {
    // 10 × 214 − 14 = 2126, so max is 1426. A line step is 16, a page step adds the 700-pixel view
    // height (16 + 700 = 716), and both Bottom and a negative thumb position are clamped.
    grid->setTileCount(30); // 10 rows
    int max = grid->contentHeight() - 700;
    grid->scroll(OVGridView::LineDown);
    EXPECT_EQ(grid->scrollOffset(), 16);
    grid->scroll(OVGridView::PageDown);
    EXPECT_EQ(grid->scrollOffset(), 716);
    grid->scroll(OVGridView::Bottom);
    EXPECT_EQ(grid->scrollOffset(), max);
    grid->scroll(OVGridView::Thumb, -50);
    EXPECT_EQ(grid->scrollOffset(), 0);
}

TEST_F(GridTest, ProgressBarFillsInProportion) {
    OVSurface screen(480, 700, 0);
    auto bar = OVMake<OVProgressBarView>(&parent, platform::Rect{40, 300, 200, 12}, 1001, screen);
    struct Case {
        float value;
        int width;
    } cases[] = {{0.5f, 100}, {0.0f, 0}, {1.0f, 200}, {1.5f, 200}, {-1.0f, 0}, {0.333f, 66}};
    for (const Case& c : cases) {
        bar->setProgress(c.value);
        EXPECT_EQ(bar->fillWidth(), c.width) << c.value;
    }
    bar->setProgress(0.5f);
    const OVSurface& picture = bar->picture();
    platform::Rgb filled = picture.canvas().pixel(50, 6);
    platform::Rgb empty = picture.canvas().pixel(150, 6);
    // At 0.5 the fill covers x 0..99, so x = 50 is gold and x = 150 is not.
    EXPECT_EQ(filled, 0xE7BD18u);
    EXPECT_NE(empty, 0xE7BD18u);
}
