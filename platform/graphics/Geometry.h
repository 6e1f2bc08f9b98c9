#pragma once

#include <algorithm>

namespace platform {

struct Point {
    int x = 0;
    int y = 0;
};

struct Size {
    int width = 0;
    int height = 0;
};

// A rectangle in pixels: left and top inclusive, width and height never negative when
// built through the helpers below.
struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    int right() const { return x + width; }
    int bottom() const { return y + height; }
    bool empty() const { return width <= 0 || height <= 0; }
    bool contains(Point p) const { return p.x >= x && p.y >= y && p.x < right() && p.y < bottom(); }
    Rect offset(int dx, int dy) const { return {x + dx, y + dy, width, height}; }
    Rect inset(int d) const { return {x + d, y + d, width - 2 * d, height - 2 * d}; }
    Rect intersect(const Rect& o) const {
        int l = std::max(x, o.x);
        int t = std::max(y, o.y);
        int r = std::min(right(), o.right());
        int b = std::min(bottom(), o.bottom());
        if (r <= l || b <= t) {
            return {l, t, 0, 0};
        }
        return {l, t, r - l, b - t};
    }
    bool operator==(const Rect&) const = default;
};

// Colours are 0xRRGGBB throughout the platform layer; the UI converts its table colours.
using Rgb = unsigned;

} // namespace platform
