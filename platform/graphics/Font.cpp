/*
 * Turns a face, size and weight into a shared Font, kept in a process-wide cache guarded by one
 * mutex. get() converts points to pixels at the current resolution and hands off to getPixels(),
 * which finds or loads the font. The constructor measures line metrics with the same Pango context
 * that measure() lays text out in. Fonts are never freed, so the pointers handed out stay valid.
 */
#include "platform/graphics/Font.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>

namespace platform {
namespace {

std::mutex gFontMutex;
int gPixelsPerInch = 192;

PangoContext* measuringContext() {
    // One context for every measurement; fontconfig resolves "Tahoma" to the closest face
    // installed, which is why no font file ships with the client.
    static PangoContext* context =
        pango_font_map_create_context(pango_cairo_font_map_get_default());
    return context;
}

// Face, height in pixels, weight, italic.
using Key = std::tuple<std::string, int, int, bool>;

// Allocated and never deleted, so no static destructor frees fonts whose pointers may still be
// held when the process exits.
std::map<Key, std::unique_ptr<Font>>& cache() {
    static auto* fonts = new std::map<Key, std::unique_ptr<Font>>();
    return *fonts;
}

} // namespace

void Font::setPixelsPerInch(int ppi) {
    std::lock_guard lock(gFontMutex);
    if (ppi > 0) {
        gPixelsPerInch = ppi;
    }
}

int Font::pixelsPerInch() {
    std::lock_guard lock(gFontMutex);
    return gPixelsPerInch;
}

Font::Font(PangoFontDescription* description, int pixelSize)
    : description_(description), pixelSize_(pixelSize) {
    PangoLayout* layout = pango_layout_new(measuringContext());
    pango_layout_set_font_description(layout, description_);
    pango_layout_set_text(layout, "Xg", -1);
    int w = 0;
    pango_layout_get_pixel_size(layout, &w, &lineHeight_);
    // The baseline comes in Pango units and PANGO_PIXELS rounds it to pixels; the descent is the
    // rest of the line height, e.g. height 28 with baseline 22 gives descent 6.
    ascent_ = PANGO_PIXELS(pango_layout_get_baseline(layout));
    descent_ = lineHeight_ - ascent_;
    g_object_unref(layout);
}

Font::~Font() {
    pango_font_description_free(description_);
}

const Font* Font::get(std::string_view face, int points, int weight) {
    if (face.empty() || points <= 0 || points > 400) {
        return nullptr;
    }
    int pixels = 0;
    {
        std::lock_guard lock(gFontMutex);
        // The height in pixels as the handset computes it: points at the screen's resolution.
        pixels = points * gPixelsPerInch / 72;
    }
    // Weights collapse to normal (400), or to bold (700) from 600 upwards.
    return getPixels(face, pixels <= 0 ? 1 : pixels, weight >= 600 ? 700 : 400, false);
}

const Font* Font::getPixels(std::string_view face, int pixels, int weight, bool italic) {
    if (face.empty() || pixels <= 0 || pixels > 2000) {
        return nullptr;
    }
    weight = std::clamp(weight, 100, 1000);
    std::lock_guard lock(gFontMutex);
    Key key{std::string(face), pixels, weight, italic};
    // A hit may be a null entry left by an earlier failed load, which returns null again without
    // retrying.
    auto found = cache().find(key);
    if (found != cache().end()) {
        return found->second.get();
    }
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, std::string(face).c_str());
    pango_font_description_set_absolute_size(description, double(pixels) * PANGO_SCALE);
    pango_font_description_set_weight(description, PangoWeight(weight));
    pango_font_description_set_style(description, italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    // Loading only proves that some face is found for the description; the font object is released
    // at once and only the description is kept.
    PangoFont* loaded = pango_context_load_font(measuringContext(), description);
    if (loaded == nullptr) {
        pango_font_description_free(description);
        cache()[key] = nullptr;
        return nullptr;
    }
    g_object_unref(loaded);
    auto font = std::unique_ptr<Font>(new Font(description, pixels));
    const Font* result = font.get();
    cache()[key] = std::move(font);
    return result;
}

Size Font::measure(std::string_view utf8, int maxWidth, TextAlign align) const {
    PangoLayout* layout = pango_layout_new(measuringContext());
    pango_layout_set_font_description(layout, description_);
    pango_layout_set_text(layout, utf8.data(), int(utf8.size()));
    if (maxWidth > 0) {
        // The width is given in Pango units, PANGO_SCALE per pixel; without a positive maxWidth
        // the text is not wrapped.
        pango_layout_set_width(layout, maxWidth * PANGO_SCALE);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    }
    pango_layout_set_alignment(layout, align == TextAlign::Centre  ? PANGO_ALIGN_CENTER
                                       : align == TextAlign::Right ? PANGO_ALIGN_RIGHT
                                                                   : PANGO_ALIGN_LEFT);
    Size size;
    pango_layout_get_pixel_size(layout, &size.width, &size.height);
    g_object_unref(layout);
    return size;
}

} // namespace platform
