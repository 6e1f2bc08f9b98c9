#pragma once

#include "platform/window/Desktop.h"

#include <filesystem>

namespace platform {

// A host without a display: the desktop renders when asked, and its picture can be
// written as a PNG file. Tests drive it with taps and keys.
class HeadlessHost {
public:
    explicit HeadlessHost(int width = 480, int height = 800);

    Desktop& desktop() { return desktop_; }
    const Canvas& render() { return desktop_.render(); }
    bool writePng(const std::filesystem::path& path);
    void tap(Point p);
    void drag(Point from, Point to, int steps);
    bool pressKey(int key, unsigned modifiers = 0) { return desktop_.key(key, modifiers); }
    void type(const std::u16string& text) { desktop_.text(text); }

private:
    Desktop desktop_;
};

} // namespace platform
