// The fixed 480 x 800 screen in windows of every shape and density: its size in device
// pixels, the bars around it, and pointer positions mapped back to the right screen pixel.
#include "platform/host/ScreenFit.h"

#include <gtest/gtest.h>

namespace {

using platform::ScreenFit;

constexpr platform::Size kScreen{480, 800};

// One window shape and density, with the screen's expected size in device pixels and the
// device-pixel offset of its top-left corner inside the window.
struct Case {
    const char* what;
    double width;
    double height;
    double scale;
    int pixelsW;
    int pixelsH;
    int offsetX;
    int offsetY;
};

// Worked: 1920 by 1080 at scale 1 zooms by 1080 / 800 = 1.35, so the screen is 648 device pixels
// wide and centred at (1920 - 648) / 2 = 636. At scale 2 the same steps give 2.7, 1296 wide and
// offset 1272. A window not yet laid out expects 1 by 1, and a scale of 0 expects the same as
// scale 1.
const Case kCases[] = {
    {"the screen's own size", 480, 800, 1, 480, 800, 0, 0},
    {"HiDPI at twice", 480, 800, 2, 960, 1600, 0, 0},
    {"HiDPI at three times", 480, 800, 3, 1440, 2400, 0, 0},
    {"wider: bars left and right", 960, 800, 1, 480, 800, 240, 0},
    {"taller: bars above and below", 480, 1000, 1, 480, 800, 0, 100},
    {"maximised on a full-HD display", 1920, 1080, 1, 648, 1080, 636, 0},
    {"maximised on a HiDPI display", 1920, 1080, 2, 1296, 2160, 1272, 0},
    {"fractional density", 600, 1000, 1.5, 900, 1500, 0, 0},
    {"one pixel too many each way", 481, 801, 1, 480, 801, 0, 0},
    {"smaller than the screen", 240, 400, 1, 240, 400, 0, 0},
    {"small and odd", 100, 100, 1, 60, 100, 20, 0},
    {"not laid out yet", 0, 0, 1, 1, 1, 0, 0},
    {"no scale given", 480, 800, 0, 480, 800, 0, 0},
};

TEST(ScreenFitTest, SizeAndPlaceInEachWindow) {
    for (const Case& c : kCases) {
        ScreenFit fit(kScreen, c.width, c.height, c.scale);
        EXPECT_EQ(fit.devicePixels().width, c.pixelsW) << c.what;
        EXPECT_EQ(fit.devicePixels().height, c.pixelsH) << c.what;
        EXPECT_EQ(fit.deviceOffset().x, c.offsetX) << c.what;
        EXPECT_EQ(fit.deviceOffset().y, c.offsetY) << c.what;
        // The screen keeps its shape to within a device pixel.
        EXPECT_NEAR(fit.zoomX(), fit.zoomY(), 1.0 / kScreen.width + 1e-9) << c.what;
    }
}

TEST(ScreenFitTest, EveryScreenPixelMapsBackToItself) {
    for (const Case& c : kCases) {
        // A zero-size window has nowhere to map pixels to, so its round trip is skipped.
        if (c.width == 0) {
            continue;
        }
        ScreenFit fit(kScreen, c.width, c.height, c.scale);
        int wrong = 0;
        for (int y = 0; y < kScreen.height; ++y) {
            for (int x = 0; x < kScreen.width; ++x) {
                double wx = 0;
                double wy = 0;
                fit.toWindow({x, y}, wx, wy);
                ScreenFit::Mapped back = fit.toScreen(wx, wy);
                if (!back.inside || back.point.x != x || back.point.y != y) {
                    // Only the first miss is printed so one bad case cannot flood the output,
                    // while the count still covers every miss.
                    if (++wrong == 1) {
                        ADD_FAILURE() << c.what << ": (" << x << "," << y << ") came back as ("
                                      << back.point.x << "," << back.point.y << ")";
                    }
                }
            }
        }
        EXPECT_EQ(wrong, 0) << c.what;
    }
}

// Positions are in logical window units. Points in the bars or outside the window report inside as
// false, yet are clamped to the nearest screen pixel; for example (-50, 5000) gives (0, 799).
// Maximised at scale 2, the screen starts at 1272 / 2 = 636 logical units and a screen pixel spans
// 1.35 of them. So 1.34 past the start is still pixel 0, and 1.36 is pixel 1.
TEST(ScreenFitTest, EdgesOfTheScreenAndTheBars) {
    struct Edge {
        const char* what;
        double width, height, scale;
        double x, y;
        bool inside;
        int screenX, screenY;
    } edges[] = {
        {"left bar, last point", 960, 800, 1, 239.99, 400, false, 0, 400},
        {"first column", 960, 800, 1, 240, 400, true, 0, 400},
        {"last column", 960, 800, 1, 719.99, 400, true, 479, 400},
        {"right bar, first point", 960, 800, 1, 720, 400, false, 479, 400},
        {"top bar", 480, 1000, 1, 10, 99.5, false, 10, 0},
        {"first row", 480, 1000, 1, 10, 100, true, 10, 0},
        {"last row", 480, 1000, 1, 10, 899.9, true, 10, 799},
        {"bottom bar", 480, 1000, 1, 10, 900, false, 10, 799},
        {"far outside the window", 480, 800, 1, -50, 5000, false, 0, 799},
        {"HiDPI: half a logical pixel", 480, 800, 2, 0.5, 0.49, true, 0, 0},
        {"HiDPI: last logical pixel", 480, 800, 2, 479.75, 799.75, true, 479, 799},
        // Maximised on HiDPI: a screen pixel is 2.7 device pixels, 1.35 logical ones.
        {"zoomed in: end of the first screen pixel", 1920, 1080, 2, 636 + 1.34, 0, true, 0, 0},
        {"zoomed in: start of the next", 1920, 1080, 2, 636 + 1.36, 0, true, 1, 0},
    };
    for (const Edge& e : edges) {
        ScreenFit fit(kScreen, e.width, e.height, e.scale);
        ScreenFit::Mapped m = fit.toScreen(e.x, e.y);
        EXPECT_EQ(m.inside, e.inside) << e.what;
        EXPECT_EQ(m.point.x, e.screenX) << e.what;
        EXPECT_EQ(m.point.y, e.screenY) << e.what;
    }
}

} // namespace
