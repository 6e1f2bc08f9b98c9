/*
 * Turns taps and drags into pointer down, move and up calls on the desktop, and saves renders as
 * PNG files.
 */
#include "platform/host/HeadlessHost.h"

namespace platform {

HeadlessHost::HeadlessHost(int width, int height) : desktop_(width, height) {}

bool HeadlessHost::writePng(const std::filesystem::path& path) {
    std::error_code ignored;
    if (path.has_parent_path()) {
        std::filesystem::create_directories(path.parent_path(), ignored);
    }
    return desktop_.render().writePng(path);
}

void HeadlessHost::tap(Point p) {
    desktop_.pointerDown(p);
    desktop_.pointerUp(p);
}

void HeadlessHost::drag(Point from, Point to, int steps) {
    desktop_.pointerDown(from);
    // Integer steps: from (0,0) to (10,0) in 3 steps the pointer moves to x 3, 6 and 10.
    for (int i = 1; i <= steps; ++i) {
        desktop_.pointerMove(
            {from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
    }
    desktop_.pointerUp(to);
}

} // namespace platform
