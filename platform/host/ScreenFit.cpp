#include "platform/host/ScreenFit.h"

#include <algorithm>
#include <cmath>

namespace platform {

ScreenFit::ScreenFit(Size screen, double windowWidth, double windowHeight, double scale)
    : screen_{std::max(1, screen.width), std::max(1, screen.height)},
      scale_(scale > 0 && std::isfinite(scale) ? scale : 1.0) {
    // The window in device pixels. A window not laid out yet (0 x 0) still gets a screen
    // of one pixel, so that nothing divides by zero.
    auto devicePixels = [this](double logical) {
        return logical > 0 && std::isfinite(logical) ? std::max(1L, std::lround(logical * scale_))
                                                     : 1L;
    };
    const long windowW = devicePixels(windowWidth);
    const long windowH = devicePixels(windowHeight);
    const double zoom = std::min(double(windowW) / screen_.width, double(windowH) / screen_.height);
    // Rounded down, so the screen always fits; the lost fraction of a pixel goes to the bars.
    pixels_.width = int(std::clamp(long(std::floor(screen_.width * zoom + 1e-9)), 1L, windowW));
    pixels_.height = int(std::clamp(long(std::floor(screen_.height * zoom + 1e-9)), 1L, windowH));
    offset_.x = int((windowW - pixels_.width) / 2);
    offset_.y = int((windowH - pixels_.height) / 2);
}

double ScreenFit::zoomX() const {
    return double(pixels_.width) / screen_.width;
}

double ScreenFit::zoomY() const {
    return double(pixels_.height) / screen_.height;
}

ScreenFit::Mapped ScreenFit::toScreen(double x, double y) const {
    // Logical to device pixels, then to the screen's pixels.
    const double sx = (x * scale_ - offset_.x) / zoomX();
    const double sy = (y * scale_ - offset_.y) / zoomY();
    Mapped m;
    m.inside = sx >= 0 && sy >= 0 && sx < screen_.width && sy < screen_.height;
    const double fx = std::isfinite(sx) ? std::floor(sx) : 0;
    const double fy = std::isfinite(sy) ? std::floor(sy) : 0;
    m.point.x = int(std::clamp(fx, 0.0, double(screen_.width - 1)));
    m.point.y = int(std::clamp(fy, 0.0, double(screen_.height - 1)));
    return m;
}

void ScreenFit::toWindow(Point p, double& x, double& y) const {
    x = (offset_.x + (p.x + 0.5) * zoomX()) / scale_;
    y = (offset_.y + (p.y + 0.5) * zoomY()) / scale_;
}

} // namespace platform
