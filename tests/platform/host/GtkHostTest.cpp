// What the GTK window shows, drawn into an image the size of the window's device pixels:
// the screen enlarged without a single mixed pixel, in its place between black bars.
// (No display is needed: this is the window's drawing function on its own.)
#include "platform/host/GtkHost.h"

#include "platform/graphics/Canvas.h"
#include "platform/window/Desktop.h"
#include "platform/window/Window.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

using namespace platform;

constexpr Rgb kRed = 0xFF0000;
constexpr Rgb kBlue = 0x0000FF;

// One-pixel columns in two colours: any resampling of the screen would mix them.
class Stripes : public Window {
public:
    explicit Stripes(Window* parent, Size size)
        : Window(parent, {0, 0, size.width, size.height}, "STRIPES") {}
    void paint(Canvas& canvas, const Rect& r) override {
        for (int x = 0; x < r.width; ++x) {
            canvas.fill({r.x + x, r.y, 1, r.height}, x % 2 == 0 ? kRed : kBlue);
        }
    }
};

TEST(GtkHostTest, TheScreenIsCopiedPixelForPixelBetweenBlackBars) {
    struct Case {
        const char* what;
        int width, height;
        int scale;
        // Where the screen lands, in device pixels, and how many device pixels per unit.
        int left, top, zoom;
    } cases[] = {
        {"the screen's size", 480, 800, 1, 0, 0, 1},
        {"HiDPI", 480, 800, 2, 0, 0, 2},
        {"wider HiDPI window", 960, 800, 2, 480, 0, 2},
        {"taller window", 480, 1000, 1, 0, 100, 1},
        {"twice the size", 960, 1600, 1, 0, 0, 2},
        {"twice the size with room either side", 1000, 1600, 1, 20, 0, 2},
        {"HiDPI, twice the size, room above and below", 960, 1700, 2, 0, 100, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Desktop desktop(480, 800);
        Stripes stripes(&desktop.root(), desktop.size());
        const int pw = c.width * c.scale;
        const int ph = c.height * c.scale;
        cairo_surface_t* window = cairo_image_surface_create(CAIRO_FORMAT_RGB24, pw, ph);
        cairo_surface_set_device_scale(window, c.scale, c.scale);
        cairo_t* cr = cairo_create(window);
        // Whatever was there before must not show through the bars.
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        GtkHost::paintScreen(desktop, cr, c.width, c.height, c.scale);
        cairo_destroy(cr);
        cairo_surface_flush(window);
        const unsigned char* data = cairo_image_surface_get_data(window);
        const int stride = cairo_image_surface_get_stride(window);
        int wrong = 0;
        for (int y = 0; y < ph && wrong < 5; ++y) {
            for (int x = 0; x < pw && wrong < 5; ++x) {
                const uint32_t pixel =
                    *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4) & 0xFFFFFF;
                const int sx = x - c.left;
                const int sy = y - c.top;
                Rgb expected = 0x000000;
                if (sx >= 0 && sy >= 0 && sx < 480 * c.zoom && sy < 800 * c.zoom) {
                    expected = (sx / c.zoom) % 2 == 0 ? kRed : kBlue;
                }
                if (pixel != expected) {
                    ++wrong;
                    ADD_FAILURE() << "device pixel (" << x << "," << y << ") is " << std::hex
                                  << pixel << ", expected " << expected;
                }
            }
        }
        cairo_surface_destroy(window);
    }
}

TEST(GtkHostTest, AFractionalZoomStaysInsideItsPlace) {
    // 1.5 device pixels per unit cannot keep one-pixel stripes pure, but nothing may spill
    // onto the bars and the screen still fills its place.
    Desktop desktop(480, 800);
    Stripes stripes(&desktop.root(), desktop.size());
    const int w = 800;
    const int h = 1200;
    cairo_surface_t* window = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(window);
    GtkHost::paintScreen(desktop, cr, w, h, 1);
    cairo_destroy(cr);
    cairo_surface_flush(window);
    const unsigned char* data = cairo_image_surface_get_data(window);
    const int stride = cairo_image_surface_get_stride(window);
    auto at = [&](int x, int y) {
        return *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4) & 0xFFFFFF;
    };
    // 480 x 800 at 1.5 is 720 x 1200, 40 pixels of bar either side.
    for (int y : {0, 600, 1199}) {
        EXPECT_EQ(at(39, y), 0u) << y;
        EXPECT_NE(at(40, y), 0u) << y;
        EXPECT_NE(at(759, y), 0u) << y;
        EXPECT_EQ(at(760, y), 0u) << y;
    }
    cairo_surface_destroy(window);
}

} // namespace
