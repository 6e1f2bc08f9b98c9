/*
 * Serves litehtml's document container calls for one document at a time. Fonts come from the Font
 * cache and go back to litehtml as addresses of FontHandle records owned by fonts_. Each image
 * source is fetched once, through the image provider or as an inline data picture, and cached in
 * pictures_, failures included. set_clip and del_clip keep a stack of rectangles that every
 * drawing call applies again after cairo_save, on the cairo context carried as hdc. reset clears
 * the per-document state but keeps font handles, which leave only through delete_font.
 */
#include "platform/html/HtmlContainer.h"

#include <cairo.h>
#include <glib.h>
#include <pango/pangocairo.h>
#include <url.h>

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

// Pictures a page may hold; sources past this many are shown as missing, so a page of
// countless images cannot make the view decode without bound.
constexpr size_t kMaxPictures = 64;
// Inline "data:" pictures larger than this are not decoded.
constexpr size_t kMaxDataUriBytes = 1 << 20;

// The hdc handle is the cairo context's address stored as an integer; a zero handle gives null,
// which every drawing method checks before use.
cairo_t* cairoOf(litehtml::uint_ptr hdc) {
    return reinterpret_cast<cairo_t*>(hdc);
}

// litehtml channels run 0 to 255 and cairo's run 0 to 1, so 128 becomes about 0.502.
void setColour(cairo_t* cr, const litehtml::web_color& c) {
    cairo_set_source_rgba(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0, c.alpha / 255.0);
}

// CSS family lists carry quotes that Pango does not want; Pango takes the list itself.
std::string familyList(const char* faceName) {
    // Drops every quote, then leading blanks: "DejaVu Sans", serif becomes DejaVu Sans, serif. A
    // null, empty or all-blank name falls back to sans-serif.
    std::string out;
    for (const char* p = faceName != nullptr ? faceName : ""; *p != '\0'; ++p) {
        if (*p != '"' && *p != '\'') {
            out += *p;
        }
    }
    size_t first = out.find_first_not_of(" \t");
    return first == std::string::npos ? std::string("sans-serif") : out.substr(first);
}

// Only sources starting data:image/ that carry a ;base64, marker are decoded; any other source
// gives null.
std::shared_ptr<Picture> decodeDataUri(const std::string& src) {
    static const std::string prefix = "data:image/";
    static const std::string marker = ";base64,";
    if (src.compare(0, prefix.size(), prefix) != 0) {
        return nullptr;
    }
    size_t at = src.find(marker);
    // Base64 turns 3 bytes into 4 characters, so the text from the marker on may hold at most
    // 1048576 * 4 / 3 + 4 = 1398105 characters.
    if (at == std::string::npos || src.size() - at > kMaxDataUriBytes * 4 / 3 + 4) {
        return nullptr;
    }
    gsize length = 0;
    // g_base64_decode allocates the bytes; they are freed right after Picture::decode, whether or
    // not decoding worked.
    guchar* bytes = g_base64_decode(src.c_str() + at + marker.size(), &length);
    if (bytes == nullptr) {
        return nullptr;
    }
    std::shared_ptr<Picture> picture = Picture::decode(bytes, length);
    g_free(bytes);
    return picture;
}

} // namespace

HtmlContainer::HtmlContainer() = default;
HtmlContainer::~HtmlContainer() = default;

// fonts_ is left alone, so handles litehtml still holds stay valid. Emptying pictures_ also lifts
// the kMaxPictures cap for the next document. documentUrl_ stays until setDocumentUrl replaces it.
void HtmlContainer::reset() {
    pictures_.clear();
    clips_.clear();
    baseUrl_.clear();
    title_.clear();
}

// A base set by the page wins over the document's address; with neither, the href comes back
// exactly as written.
std::string HtmlContainer::resolve(const std::string& href) const {
    const std::string& base = !baseUrl_.empty() ? baseUrl_ : documentUrl_;
    if (base.empty()) {
        return href;
    }
    return litehtml::resolve(litehtml::url(base), litehtml::url(href)).string();
}

litehtml::uint_ptr HtmlContainer::create_font(const char* faceName, int size, int weight,
                                              litehtml::font_style italic, unsigned int decoration,
                                              litehtml::font_metrics* fm) {
    // The size is held to 1..512 pixels. A failed lookup retries plain sans-serif at weight 400,
    // upright; if that fails too, 0 is returned, which text_width treats as width 0 and draw_text
    // as nothing to draw.
    const Font* font = Font::getPixels(familyList(faceName), std::clamp(size, 1, 512), weight,
                                       italic == litehtml::fontStyleItalic);
    if (font == nullptr) {
        font = Font::getPixels("sans-serif", std::clamp(size, 1, 512), 400, false);
    }
    if (font == nullptr) {
        return 0;
    }
    if (fm != nullptr) {
        fm->ascent = font->ascent();
        fm->descent = font->descent();
        fm->height = font->lineHeight();
        // The x-height is not read from the font but estimated as half the ascent, at least 1: an
        // ascent of 13 gives 6.
        fm->x_height = std::max(1, font->ascent() / 2);
        // Decorated text asks litehtml to draw its spaces too.
        fm->draw_spaces = (decoration != 0);
    }
    // Every call adds a new record, even for a font already handed out. The record's address is
    // the handle; it stays put as fonts_ grows because only the unique_ptr moves.
    fonts_.push_back(std::make_unique<FontHandle>(FontHandle{font, decoration}));
    return reinterpret_cast<litehtml::uint_ptr>(fonts_.back().get());
}

void HtmlContainer::delete_font(litehtml::uint_ptr font) {
    auto handle = reinterpret_cast<FontHandle*>(font);
    // Removes only the record at that address; a zero or unknown handle removes nothing.
    std::erase_if(fonts_, [handle](const auto& f) { return f.get() == handle; });
}

int HtmlContainer::text_width(const char* text, litehtml::uint_ptr font) {
    auto handle = reinterpret_cast<FontHandle*>(font);
    if (handle == nullptr || text == nullptr) {
        return 0;
    }
    return handle->font->measure(text).width;
}

void HtmlContainer::draw_text(litehtml::uint_ptr hdc, const char* text, litehtml::uint_ptr font,
                              litehtml::web_color color, const litehtml::position& pos) {
    auto handle = reinterpret_cast<FontHandle*>(font);
    cairo_t* cr = cairoOf(hdc);
    if (handle == nullptr || cr == nullptr || text == nullptr) {
        return;
    }
    cairo_save(cr);
    // The clip stack is applied inside save and restore so that it does not narrow later drawing.
    applyClip(cr);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    pango_layout_set_font_description(layout, handle->font->description());
    pango_layout_set_text(layout, text, -1);
    PangoAttrList* attributes = pango_attr_list_new();
    // Each decoration bit adds its own Pango attribute, so underline, line-through and overline
    // can combine.
    if ((handle->decoration & litehtml::font_decoration_underline) != 0) {
        pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    }
    if ((handle->decoration & litehtml::font_decoration_linethrough) != 0) {
        pango_attr_list_insert(attributes, pango_attr_strikethrough_new(TRUE));
    }
    if ((handle->decoration & litehtml::font_decoration_overline) != 0) {
        pango_attr_list_insert(attributes, pango_attr_overline_new(PANGO_OVERLINE_SINGLE));
    }
    pango_layout_set_attributes(layout, attributes);
    pango_attr_list_unref(attributes);
    // litehtml places the text by its box: the baseline sits the font's descent above
    // the bottom.
    int baseline = pos.bottom() - handle->font->descent();
    setColour(cr, color);
    // Pango draws a layout from its top, so the start is raised by the layout's own baseline in
    // pixels: with a box bottom of 40, descent 4 and a layout baseline of 12, drawing starts at y
    // 24.
    cairo_move_to(cr, pos.x, baseline - PANGO_PIXELS(pango_layout_get_baseline(layout)));
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
    cairo_restore(cr);
}

int HtmlContainer::pt_to_px(int pt) const {
    // 96 pixels per inch over 72 points per inch, in integers: 12 pt gives 16 px, 10 pt gives 13
    // px.
    return pt * 96 / 72;
}

int HtmlContainer::get_default_font_size() const {
    return 16;
}

const char* HtmlContainer::get_default_font_name() const {
    return "sans-serif";
}

void HtmlContainer::draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) {
    cairo_t* cr = cairoOf(hdc);
    if (cr == nullptr) {
        return;
    }
    cairo_save(cr);
    applyClip(cr);
    const litehtml::position& p = marker.pos;
    // An image marker is scaled into the marker box from the picture's first frame; this path
    // calls cairo_restore itself before returning. An unknown picture falls through to the drawn
    // shapes.
    if (!marker.image.empty()) {
        if (std::shared_ptr<Picture> pic = picture(marker.image.c_str())) {
            cairo_translate(cr, p.x, p.y);
            cairo_scale(cr, double(p.width) / pic->width(), double(p.height) / pic->height());
            cairo_set_source_surface(cr, pic->frame(0), 0, 0);
            cairo_paint(cr);
            cairo_restore(cr);
            return;
        }
    }
    setColour(cr, marker.color);
    switch (marker.marker_type) {
    case litehtml::list_style_type_none:
        break;
    case litehtml::list_style_type_circle:
        cairo_set_line_width(cr, 1.0);
        // The radius is cut by half the 1-pixel line so the stroke stays inside the box: a width
        // of 7 gives a radius of 3.0.
        cairo_arc(cr, p.x + p.width / 2.0, p.y + p.height / 2.0, std::max(1.0, p.width / 2.0 - 0.5),
                  0, 2 * M_PI);
        cairo_stroke(cr);
        break;
    case litehtml::list_style_type_square:
        cairo_rectangle(cr, p.x, p.y, p.width, p.height);
        cairo_fill(cr);
        break;
    case litehtml::list_style_type_disc:
        cairo_arc(cr, p.x + p.width / 2.0, p.y + p.height / 2.0, std::max(1.0, p.width / 2.0), 0,
                  2 * M_PI);
        cairo_fill(cr);
        break;
    default:
        // Numbered markers are drawn as text by litehtml itself; anything else it hands us
        // is shown as a disc.
        cairo_arc(cr, p.x + p.width / 2.0, p.y + p.height / 2.0, std::max(1.0, p.width / 2.0), 0,
                  2 * M_PI);
        cairo_fill(cr);
        break;
    }
    cairo_restore(cr);
}

// Sources are cached as written, and a null result is stored as well, so a missing source is asked
// for only once per document. Once 64 sources are stored, a new one gets null without being
// stored, while stored ones are still returned. The data URI decoder is tried only when the
// provider is unset or returns null.
std::shared_ptr<Picture> HtmlContainer::picture(const char* src) {
    if (src == nullptr || *src == '\0') {
        return nullptr;
    }
    std::string key(src);
    auto found = pictures_.find(key);
    if (found != pictures_.end()) {
        return found->second;
    }
    if (pictures_.size() >= kMaxPictures) {
        return nullptr;
    }
    std::shared_ptr<Picture> result = imageProvider_ ? imageProvider_(key) : nullptr;
    if (result == nullptr) {
        result = decodeDataUri(key);
    }
    pictures_[key] = result;
    return result;
}

void HtmlContainer::load_image(const char* src, const char*, bool) {
    // The base address and redraw flag are unused: the picture is fetched at once, so it is ready
    // when sizes are asked.
    picture(src);
}

void HtmlContainer::get_image_size(const char* src, const char*, litehtml::size& size) {
    std::shared_ptr<Picture> pic = picture(src);
    // A missing picture reports 0 x 0.
    size.width = pic ? pic->width() : 0;
    size.height = pic ? pic->height() : 0;
}

void HtmlContainer::draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) {
    cairo_t* cr = cairoOf(hdc);
    if (cr == nullptr) {
        return;
    }
    cairo_save(cr);
    applyClip(cr);
    litehtml::position box = bg.clip_box;
    // The root box becomes the current clip extents, cut to whole pixels, so the background fills
    // what the clip stack still lets through.
    if (bg.is_root) {
        // The root's background is the canvas's: it covers the whole view.
        double x1, y1, x2, y2;
        cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
        box = litehtml::position(int(x1), int(y1), int(x2 - x1), int(y2 - y1));
    }
    cairo_rectangle(cr, box.x, box.y, box.width, box.height);
    cairo_clip(cr);
    if (bg.color.alpha != 0) {
        setColour(cr, bg.color);
        cairo_paint(cr);
    }
    std::shared_ptr<Picture> pic = bg.image.empty() ? nullptr : picture(bg.image.c_str());
    if (pic && bg.image_size.width > 0 && bg.image_size.height > 0) {
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(pic->frame(0));
        cairo_matrix_t matrix;
        // The matrix first maps the picture to user space, moved to the background position and
        // scaled by drawn over natural size: a 32-pixel picture drawn 64 wide scales by 2. It is
        // then inverted, since a cairo pattern matrix maps user space back to pattern space,
        // giving 0.5.
        cairo_matrix_init_translate(&matrix, bg.position_x, bg.position_y);
        cairo_matrix_scale(&matrix, double(bg.image_size.width) / pic->width(),
                           double(bg.image_size.height) / pic->height());
        cairo_matrix_invert(&matrix);
        cairo_pattern_set_matrix(pattern, &matrix);
        bool repeatX = bg.repeat == litehtml::background_repeat_repeat ||
                       bg.repeat == litehtml::background_repeat_repeat_x;
        bool repeatY = bg.repeat == litehtml::background_repeat_repeat ||
                       bg.repeat == litehtml::background_repeat_repeat_y;
        // cairo has a single extend mode for both axes, so a one-axis repeat still uses REPEAT and
        // leans on the rectangle below to stop the other axis.
        cairo_pattern_set_extend(pattern,
                                 repeatX || repeatY ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_NONE);
        cairo_set_source(cr, pattern);
        // A picture repeated along one axis only is limited to its own band on the other.
        double x = box.x, y = box.y, w = box.width, h = box.height;
        if (!repeatX) {
            x = bg.position_x;
            w = bg.image_size.width;
        }
        if (!repeatY) {
            y = bg.position_y;
            h = bg.image_size.height;
        }
        cairo_rectangle(cr, x, y, w, h);
        cairo_fill(cr);
        // Destroying the pattern here is fine because cairo_set_source holds its own reference
        // until the restore.
        cairo_pattern_destroy(pattern);
    }
    cairo_restore(cr);
}

void HtmlContainer::draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders,
                                 const litehtml::position& p, bool) {
    cairo_t* cr = cairoOf(hdc);
    if (cr == nullptr) {
        return;
    }
    cairo_save(cr);
    applyClip(cr);
    // Every visible style is filled as a solid bar inside the box, and corner radii are ignored;
    // top and bottom span the full width, so corners are painted twice.
    auto side = [cr](const litehtml::border& b, double x, double y, double w, double h) {
        if (b.width <= 0 || b.style == litehtml::border_style_none ||
            b.style == litehtml::border_style_hidden) {
            return;
        }
        setColour(cr, b.color);
        cairo_rectangle(cr, x, y, w, h);
        cairo_fill(cr);
    };
    side(borders.top, p.x, p.y, p.width, borders.top.width);
    side(borders.bottom, p.x, p.bottom() - borders.bottom.width, p.width, borders.bottom.width);
    side(borders.left, p.x, p.y, borders.left.width, p.height);
    side(borders.right, p.right() - borders.right.width, p.y, borders.right.width, p.height);
    cairo_restore(cr);
}

void HtmlContainer::set_caption(const char* caption) {
    title_ = caption != nullptr ? caption : "";
}

void HtmlContainer::set_base_url(const char* baseUrl) {
    // A new base is made absolute against the previous base or the document address before it is
    // stored; null clears it.
    baseUrl_ = baseUrl != nullptr ? resolve(baseUrl) : "";
}

void HtmlContainer::link(const std::shared_ptr<litehtml::document>&,
                         const litehtml::element::ptr&) {
    // Linked style sheets are not fetched: the pages shown carry their styles inline.
}

void HtmlContainer::on_anchor_click(const char* url, const litehtml::element::ptr&) {
    // The handler gets the link as litehtml passes it, without resolving it here; with no handler
    // the click is dropped.
    if (url != nullptr && anchorHandler_) {
        anchorHandler_(url);
    }
}

void HtmlContainer::set_cursor(const char*) {}

void HtmlContainer::transform_text(litehtml::tstring& text, litehtml::text_transform tt) {
    // Empty text or text that is not valid UTF-8 is left unchanged.
    if (text.empty() || !g_utf8_validate(text.data(), gssize(text.size()), nullptr)) {
        return;
    }
    gchar* out = nullptr;
    switch (tt) {
    case litehtml::text_transform_uppercase:
        out = g_utf8_strup(text.data(), gssize(text.size()));
        break;
    case litehtml::text_transform_lowercase:
        out = g_utf8_strdown(text.data(), gssize(text.size()));
        break;
    case litehtml::text_transform_capitalize: {
        gunichar first = g_utf8_get_char(text.data());
        gchar buffer[8];
        // Only the first character of the whole string is title-cased: élan vital becomes Élan
        // vital. g_unichar_to_utf8 writes at most 6 bytes, so the 8-byte buffer is enough.
        gint n = g_unichar_to_utf8(g_unichar_totitle(first), buffer);
        text = std::string(buffer, size_t(n)) +
               text.substr(size_t(g_utf8_next_char(text.data()) - text.data()));
        return;
    }
    default:
        return;
    }
    if (out != nullptr) {
        // The GLib result is copied into text and then freed.
        text = out;
        g_free(out);
    }
}

void HtmlContainer::import_css(litehtml::tstring& text, const litehtml::tstring&,
                               litehtml::tstring&) {
    // Imported style sheets are not fetched either.
    text.clear();
}

void HtmlContainer::set_clip(const litehtml::position& pos, const litehtml::border_radiuses&,
                             bool validX, bool validY) {
    // An axis that is not valid is opened to plus or minus a million pixels, so the clip limits
    // only the other axis. Radii are ignored, so clips are plain rectangles.
    litehtml::position clip = pos;
    if (!validX) {
        clip.x = -1000000;
        clip.width = 2000000;
    }
    if (!validY) {
        clip.y = -1000000;
        clip.height = 2000000;
    }
    clips_.push_back(clip);
}

// An unmatched del_clip on an empty stack does nothing.
void HtmlContainer::del_clip() {
    if (!clips_.empty()) {
        clips_.pop_back();
    }
}

void HtmlContainer::applyClip(cairo_t* cr) const {
    // Each cairo_clip intersects with the one before, so with nested clips only the common area is
    // drawn.
    for (const litehtml::position& clip : clips_) {
        cairo_rectangle(cr, clip.x, clip.y, clip.width, clip.height);
        cairo_clip(cr);
    }
}

void HtmlContainer::get_client_rect(litehtml::position& client) const {
    // The viewport is 0 x 0 until setViewport is called.
    client = litehtml::position(0, 0, viewportWidth_, viewportHeight_);
}

std::shared_ptr<litehtml::element>
HtmlContainer::create_element(const char*, const litehtml::string_map&,
                              const std::shared_ptr<litehtml::document>&) {
    // Returning null leaves element creation to litehtml.
    return nullptr;
}

void HtmlContainer::get_media_features(litehtml::media_features& media) const {
    // Reports a screen the size of the viewport, 8 bits per colour and 96 dpi, the same density
    // that pt_to_px assumes.
    media.type = litehtml::media_type_screen;
    media.width = viewportWidth_;
    media.height = viewportHeight_;
    media.device_width = viewportWidth_;
    media.device_height = viewportHeight_;
    media.color = 8;
    media.monochrome = 0;
    media.color_index = 256;
    media.resolution = 96;
}

void HtmlContainer::get_language(litehtml::tstring& language, litehtml::tstring& culture) const {
    language = "en";
    culture = "";
}

} // namespace platform
