/*
 * An off-screen RGB drawing surface built on cairo, with Pango for text. Each canvas owns one
 * image surface and its cairo context. The surface may hold more pixels than logical units,
 * through a device scale. Every drawing call takes logical coordinates and wraps its state changes
 * in save/restore, so no colour, operator or clip leaks into the next call. Methods do nothing
 * while the canvas has no surface.
 */
#include "platform/graphics/Canvas.h"

#include "platform/graphics/Picture.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstdint>
#include <utility>

namespace platform {
namespace {

// Rgb packs red, green and blue into bits 16–23, 8–15 and 0–7. For example, 0xff8000 becomes 1.0,
// 128/255 and 0.
void setColour(cairo_t* cr, Rgb colour) {
    cairo_set_source_rgb(cr, ((colour >> 16) & 0xff) / 255.0, ((colour >> 8) & 0xff) / 255.0,
                         (colour & 0xff) / 255.0);
}

} // namespace

Canvas::Canvas(int width, int height, Rgb fill) {
    reset(width, height, fill);
}

Canvas::~Canvas() {
    release();
}

Canvas::Canvas(const Canvas& other) {
    if (other.valid()) {
        // The copy gets one pixel per logical unit, so a scaled source is resampled to its logical
        // size. An invalid source leaves this canvas with no surface.
        reset(other.width_, other.height_, 0);
        copyFrom(other, {0, 0, other.width_, other.height_}, 0, 0);
    }
}

Canvas& Canvas::operator=(const Canvas& other) {
    if (this != &other) {
        release();
        if (other.valid()) {
            reset(other.width_, other.height_, 0);
            copyFrom(other, {0, 0, other.width_, other.height_}, 0, 0);
        }
    }
    return *this;
}

// Ownership of the surface and context passes to this object, and other is left as an empty canvas
// whose destructor frees nothing.
Canvas::Canvas(Canvas&& other) noexcept
    : surface_(std::exchange(other.surface_, nullptr)), cr_(std::exchange(other.cr_, nullptr)),
      width_(std::exchange(other.width_, 0)), height_(std::exchange(other.height_, 0)),
      pixelWidth_(std::exchange(other.pixelWidth_, 0)),
      pixelHeight_(std::exchange(other.pixelHeight_, 0)) {}

Canvas& Canvas::operator=(Canvas&& other) noexcept {
    if (this != &other) {
        release();
        surface_ = std::exchange(other.surface_, nullptr);
        cr_ = std::exchange(other.cr_, nullptr);
        width_ = std::exchange(other.width_, 0);
        height_ = std::exchange(other.height_, 0);
        pixelWidth_ = std::exchange(other.pixelWidth_, 0);
        pixelHeight_ = std::exchange(other.pixelHeight_, 0);
    }
    return *this;
}

void Canvas::release() {
    if (cr_ != nullptr) {
        cairo_destroy(cr_);
        cr_ = nullptr;
    }
    if (surface_ != nullptr) {
        cairo_surface_destroy(surface_);
        surface_ = nullptr;
    }
    width_ = height_ = 0;
    pixelWidth_ = pixelHeight_ = 0;
}

void Canvas::reset(int width, int height, Rgb fillColour) {
    resetScaled(width, height, width, height, fillColour);
}

void Canvas::resetScaled(int width, int height, int pixelWidth, int pixelHeight, Rgb fillColour) {
    // Released first, so a rejected size or any cairo failure below leaves the canvas empty rather
    // than keeping its old surface.
    release();
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384 || pixelWidth <= 0 ||
        pixelHeight <= 0 || pixelWidth > 16384 || pixelHeight > 16384) {
        return;
    }
    // RGB24 has no alpha. Each pixel is a 32-bit word whose top byte is unused, which pixel()
    // relies on.
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, pixelWidth, pixelHeight);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return;
    }
    if (pixelWidth != width || pixelHeight != height) {
        // The device scale lets callers keep drawing in logical units. For example, a 240×320
        // canvas with 480×640 pixels scales by 2.0 both ways.
        cairo_surface_set_device_scale(surface, double(pixelWidth) / width,
                                       double(pixelHeight) / height);
    }
    cairo_t* cr = cairo_create(surface);
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        return;
    }
    surface_ = surface;
    cr_ = cr;
    width_ = width;
    height_ = height;
    pixelWidth_ = pixelWidth;
    pixelHeight_ = pixelHeight;
    fill({0, 0, width, height}, fillColour);
}

void Canvas::fill(const Rect& r, Rgb colour) {
    if (cr_ == nullptr || r.empty()) {
        return;
    }
    cairo_save(cr_);
    // SOURCE sets the pixels to the colour outright instead of compositing onto them.
    cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
    setColour(cr_, colour);
    cairo_rectangle(cr_, r.x, r.y, r.width, r.height);
    cairo_fill(cr_);
    cairo_restore(cr_);
}

void Canvas::frame(const Rect& r, Rgb colour) {
    if (cr_ == nullptr || r.empty()) {
        return;
    }
    cairo_save(cr_);
    setColour(cr_, colour);
    cairo_set_line_width(cr_, 1.0);
    // The half-unit offset centres the one-unit line on pixel centres, and the width minus one
    // keeps its outer edge inside r. For example, {10, 10, 4, 3} outlines pixels 10–13 across and
    // 10–12 down.
    cairo_rectangle(cr_, r.x + 0.5, r.y + 0.5, r.width - 1, r.height - 1);
    cairo_stroke(cr_);
    cairo_restore(cr_);
}

void Canvas::copyFrom(const Canvas& src, const Rect& srcRect, int dx, int dy) {
    if (cr_ == nullptr || src.surface_ == nullptr) {
        return;
    }
    // Only the part of srcRect inside the source is copied, and the destination moves by whatever
    // was cut off. For example, srcRect {-5, 0, 20, 10} at dx 0 copies source columns 0–14 to
    // destination columns 5–19.
    Rect clipped = srcRect.intersect({0, 0, src.width_, src.height_});
    if (clipped.empty()) {
        return;
    }
    dx += clipped.x - srcRect.x;
    dy += clipped.y - srcRect.y;
    cairo_save(cr_);
    cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
    // This offset puts source point (clipped.x, clipped.y) at (dx, dy). Drawing outside this
    // canvas is cut off by cairo itself.
    cairo_set_source_surface(cr_, src.surface_, dx - clipped.x, dy - clipped.y);
    cairo_rectangle(cr_, dx, dy, clipped.width, clipped.height);
    cairo_fill(cr_);
    cairo_restore(cr_);
}

void Canvas::drawPicture(const Picture& picture, const Rect& dst, size_t frameIndex) {
    // The source rectangle is the whole chosen frame, stretched to fill dst.
    drawPicturePart(picture, {0, 0, picture.width(), picture.height()}, dst, frameIndex);
}

void Canvas::drawPicturePart(const Picture& picture, const Rect& src, const Rect& dst) {
    // The part is always taken from frame 0.
    drawPicturePart(picture, src, dst, 0);
}

void Canvas::drawPicturePart(const Picture& picture, const Rect& src, const Rect& dst,
                             size_t frameIndex) {
    cairo_surface_t* frameSurface = picture.frame(frameIndex);
    // A null frame, or an empty src or dst, draws nothing.
    if (cr_ == nullptr || frameSurface == nullptr || src.empty() || dst.empty()) {
        return;
    }
    // The part is its own source, so that the padding below repeats the part's own edge
    // pixels: a one-pixel row or column of a frame stretches without fading into its
    // neighbours, and a part away from the picture's corner lands inside its target.
    cairo_surface_t* part =
        cairo_surface_create_for_rectangle(frameSurface, src.x, src.y, src.width, src.height);
    if (cairo_surface_status(part) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(part);
        return;
    }
    cairo_save(cr_);
    cairo_rectangle(cr_, dst.x, dst.y, dst.width, dst.height);
    cairo_clip(cr_);
    cairo_translate(cr_, dst.x, dst.y);
    // After the clip, translation and scale, the part's 0..src units fill dst exactly. For
    // example, a 1×1 part drawn into 20×10 scales by 20 and 10.
    cairo_scale(cr_, double(dst.width) / src.width, double(dst.height) / src.height);
    cairo_set_source_surface(cr_, part, 0, 0);
    cairo_pattern_set_extend(cairo_get_source(cr_), CAIRO_EXTEND_PAD);
    // Pictures with alpha blend over the canvas, while opaque ones replace what is under them.
    cairo_set_operator(cr_, picture.hasAlpha() ? CAIRO_OPERATOR_OVER : CAIRO_OPERATOR_SOURCE);
    cairo_rectangle(cr_, 0, 0, src.width, src.height);
    cairo_fill(cr_);
    cairo_restore(cr_);
    cairo_surface_destroy(part);
}

void Canvas::drawText(std::string_view utf8, const Font* font, Rgb colour, int x, int y) {
    if (cr_ == nullptr || font == nullptr || utf8.empty()) {
        return;
    }
    cairo_save(cr_);
    PangoLayout* layout = pango_cairo_create_layout(cr_);
    pango_layout_set_font_description(layout, font->description());
    // The length is passed explicitly, so the view need not be null-terminated. (x, y) is where
    // the layout's top-left corner goes, not a baseline.
    pango_layout_set_text(layout, utf8.data(), int(utf8.size()));
    setColour(cr_, colour);
    cairo_move_to(cr_, x, y);
    pango_cairo_show_layout(cr_, layout);
    g_object_unref(layout);
    cairo_restore(cr_);
}

void Canvas::drawTextInRect(std::string_view utf8, const Font* font, Rgb colour, const Rect& r,
                            TextAlign align, bool wrap) {
    // A zero or negative width draws nothing. The height only limits the layout when wrapping;
    // otherwise it only sets the clip.
    if (cr_ == nullptr || font == nullptr || utf8.empty() || r.width <= 0) {
        return;
    }
    cairo_save(cr_);
    cairo_rectangle(cr_, r.x, r.y, r.width, r.height);
    cairo_clip(cr_);
    PangoLayout* layout = pango_cairo_create_layout(cr_);
    pango_layout_set_font_description(layout, font->description());
    pango_layout_set_text(layout, utf8.data(), int(utf8.size()));
    // Pango widths are in PANGO_SCALE units. The layout is exactly as wide as r, so alignment
    // happens within r.
    pango_layout_set_width(layout, r.width * PANGO_SCALE);
    if (wrap) {
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        // Text taller than its rectangle ends in an ellipsis on the last line that fits,
        // instead of a line cut through the middle by the clip.
        if (r.height > 0) {
            pango_layout_set_height(layout, r.height * PANGO_SCALE);
            pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
        }
    } else {
        // One line: a layout of fixed width would otherwise wrap, and the clip would show
        // the first words with nothing to say that more was cut.
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
        // Single-paragraph mode keeps newlines in the text from starting new lines.
        pango_layout_set_single_paragraph_mode(layout, true);
    }
    // Text always starts at the top of r, so alignment is horizontal only.
    pango_layout_set_alignment(layout, align == TextAlign::Centre  ? PANGO_ALIGN_CENTER
                                       : align == TextAlign::Right ? PANGO_ALIGN_RIGHT
                                                                   : PANGO_ALIGN_LEFT);
    setColour(cr_, colour);
    cairo_move_to(cr_, r.x, r.y);
    pango_cairo_show_layout(cr_, layout);
    g_object_unref(layout);
    cairo_restore(cr_);
}

void Canvas::pushClip(const Rect& r) {
    if (cr_ == nullptr) {
        return;
    }
    cairo_save(cr_);
    // Negative sizes give an empty clip, and cairo intersects it with any earlier clip. Each
    // pushClip must be matched by a popClip, because only popClip undoes the save made here.
    cairo_rectangle(cr_, r.x, r.y, r.width < 0 ? 0 : r.width, r.height < 0 ? 0 : r.height);
    cairo_clip(cr_);
}

void Canvas::popClip() {
    if (cr_ != nullptr) {
        cairo_restore(cr_);
    }
}

Rgb Canvas::pixel(int x, int y) const {
    // Coordinates outside the canvas give 0, which is the same value as black.
    if (surface_ == nullptr || x < 0 || y < 0 || x >= width_ || y >= height_) {
        return 0;
    }
    cairo_surface_flush(surface_);
    // Flushing first makes pending drawing visible in memory. Logical coordinates then map to
    // pixels through the scale; for example, x 10 on a 240-wide canvas with 480 pixels reads pixel
    // 20.
    x = int(int64_t(x) * pixelWidth_ / width_);
    y = int(int64_t(y) * pixelHeight_ / height_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    int stride = cairo_image_surface_get_stride(surface_);
    auto value =
        *reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride) + size_t(x) * 4);
    // RGB24 stores each pixel as a native-endian word with red in bits 16–23, so the mask drops
    // only the unused top byte.
    return value & 0xffffff;
}

bool Canvas::writePng(const std::filesystem::path& path) const {
    if (surface_ == nullptr) {
        return false;
    }
    // The PNG is written at the surface's pixel size, not its logical size.
    return cairo_surface_write_to_png(surface_, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

} // namespace platform
