// Draws the launcher icon at each size of the hicolor theme: a gold radio wave (the logo's
// emblem: a dot with two arcs either side) on a black rounded square. Each size is drawn
// from the shapes rather than scaled from one picture, so that small sizes stay sharp.
// desktop/orvella-radio.svg is the same drawing for the scalable folder.
//   orvella-icongen OUTPUT_DIR SIZE...
// writes OUTPUT_DIR/<SIZE>x<SIZE>/apps/orvella-radio.png for each size.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr double kGold[3] = {231 / 255.0, 189 / 255.0, 24 / 255.0};

// Proportions of the side, shared with the SVG.
constexpr double kCorner = 0.18;
constexpr double kDot = 0.09;
constexpr double kInnerArc = 0.22;
constexpr double kOuterArc = 0.36;
constexpr double kStroke = 0.07;

void draw(cairo_t* cr, double side) {
    const double r = side * kCorner;
    cairo_new_sub_path(cr);
    cairo_arc(cr, side - r, r, r, -M_PI / 2, 0);
    cairo_arc(cr, side - r, side - r, r, 0, M_PI / 2);
    cairo_arc(cr, r, side - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, r, r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_fill(cr);

    const double c = side / 2;
    cairo_set_source_rgb(cr, kGold[0], kGold[1], kGold[2]);
    cairo_arc(cr, c, c, side * kDot, 0, 2 * M_PI);
    cairo_fill(cr);
    // Never thinner than a pixel, or the small sizes lose their waves.
    cairo_set_line_width(cr, std::max(1.0, side * kStroke));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (double radius : {side * kInnerArc, side * kOuterArc}) {
        cairo_arc(cr, c, c, radius, -M_PI / 4, M_PI / 4);
        cairo_stroke(cr);
        cairo_arc(cr, c, c, radius, 3 * M_PI / 4, 5 * M_PI / 4);
        cairo_stroke(cr);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: orvella-icongen OUTPUT_DIR SIZE...\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size < 8 || size > 1024) {
            std::fprintf(stderr, "orvella-icongen: bad size %s\n", argv[i]);
            return 2;
        }
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        const std::filesystem::path folder = out / name / "apps";
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error) {
            std::fprintf(stderr, "orvella-icongen: cannot make %s\n", folder.c_str());
            return 1;
        }
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
        cairo_t* cr = cairo_create(surface);
        draw(cr, size);
        cairo_destroy(cr);
        const std::filesystem::path file = folder / "orvella-radio.png";
        const cairo_status_t status = cairo_surface_write_to_png(surface, file.c_str());
        cairo_surface_destroy(surface);
        if (status != CAIRO_STATUS_SUCCESS) {
            std::fprintf(stderr, "orvella-icongen: cannot write %s\n", file.c_str());
            return 1;
        }
    }
    return 0;
}
