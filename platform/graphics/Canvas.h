#pragma once

#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"

#include <filesystem>
#include <string_view>

typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo cairo_t;

namespace platform {

class Picture;

// An off-screen picture with its drawing operations: a cairo image surface in RGB24
// (opaque) format. Every operation on a canvas that failed to allocate does nothing.
class Canvas {
public:
    Canvas() = default;
    Canvas(int width, int height, Rgb fill = 0);
    ~Canvas();
    Canvas(const Canvas& other);
    Canvas& operator=(const Canvas& other);
    Canvas(Canvas&& other) noexcept;
    Canvas& operator=(Canvas&& other) noexcept;

    // Re-creates the canvas at the given size, filled.
    void reset(int width, int height, Rgb fill = 0);
    // The same with more (or fewer) device pixels than drawing units: every operation
    // still takes width x height units, and cairo draws lines, text and pictures at the
    // density of pixelWidth x pixelHeight (a HiDPI window). pixel() reads the device pixel
    // at the top-left of a unit; copies of a canvas have one pixel per unit.
    void resetScaled(int width, int height, int pixelWidth, int pixelHeight, Rgb fill = 0);
    bool valid() const { return cr_ != nullptr; }
    int width() const { return width_; }
    int height() const { return height_; }
    int pixelWidth() const { return pixelWidth_; }
    int pixelHeight() const { return pixelHeight_; }

    void fill(const Rect& r, Rgb colour);
    void frame(const Rect& r, Rgb colour);
    // Copies src's rectangle (clipped to src) to (dx, dy) of this canvas.
    void copyFrom(const Canvas& src, const Rect& srcRect, int dx, int dy);
    // Draws frame `frame` of a picture stretched into dst: blended when the picture has
    // alpha, copied otherwise.
    void drawPicture(const Picture& picture, const Rect& dst, size_t frame = 0);
    // Draws the part src of the picture stretched into dst (nine-part frames).
    void drawPicturePart(const Picture& picture, const Rect& src, const Rect& dst);
    void drawPicturePart(const Picture& picture, const Rect& src, const Rect& dst, size_t frame);
    // Text in UTF-8. Null fonts draw nothing.
    void drawText(std::string_view utf8, const Font* font, Rgb colour, int x, int y);
    void drawTextInRect(std::string_view utf8, const Font* font, Rgb colour, const Rect& r,
                        TextAlign align, bool wrap);

    // Clip and origin for window painting; each push must be matched by a pop.
    void pushClip(const Rect& r);
    void popClip();

    Rgb pixel(int x, int y) const;
    bool writePng(const std::filesystem::path& path) const;

    cairo_surface_t* surface() const { return surface_; }
    cairo_t* context() const { return cr_; }

private:
    void release();

    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int pixelWidth_ = 0;
    int pixelHeight_ = 0;
};

} // namespace platform
