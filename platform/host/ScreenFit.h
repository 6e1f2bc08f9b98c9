#pragma once

#include "platform/graphics/Geometry.h"

namespace platform {

// Where the fixed-size screen (480 x 800) goes in a window of any size and scale: as large
// as fits, keeping its shape, centred, with black bars on the other sides. The screen is
// drawn at the window's own pixel density (device pixels, not logical ones), so it is
// never a stretched picture, and it starts on a whole device pixel so that it is copied to
// the window one pixel for one.
//
// Window sizes are GTK's logical pixels; scale is the window's device scale (2 on a HiDPI
// display). Screen points are the window tree's pixels.
class ScreenFit {
public:
    ScreenFit(Size screen, double windowWidth, double windowHeight, double scale);

    // The screen's size in device pixels: the size to render the window tree at. Never
    // below one pixel either way.
    Size devicePixels() const { return pixels_; }
    // The screen's top-left corner in the window, in device pixels (whole pixels).
    Point deviceOffset() const { return offset_; }
    // Device pixels per screen pixel, across and down (equal but for rounding).
    double zoomX() const;
    double zoomY() const;
    double scale() const { return scale_; }

    // A window point (logical pixels) as a screen point. Points on the bars are pulled to
    // the nearest screen edge, so that a drag that strays outside keeps its last position;
    // inside says whether the point was on the screen itself.
    struct Mapped {
        Point point;
        bool inside = false;
    };
    Mapped toScreen(double x, double y) const;
    // The window point (logical pixels) at the middle of a screen pixel.
    void toWindow(Point p, double& x, double& y) const;

private:
    Size screen_;
    double scale_;
    Size pixels_;
    Point offset_;
};

} // namespace platform
