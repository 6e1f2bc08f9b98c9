#pragma once

#include "platform/graphics/Font.h"
#include "platform/graphics/Picture.h"

#include <litehtml.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

typedef struct _cairo cairo_t;

namespace platform {

// What litehtml needs of the platform to lay out and draw one document: fonts and text
// from the process font cache through Pango, boxes and pictures through cairo, pictures
// asked of the view's owner, link clicks handed back to the view. Drawing goes to the
// cairo context passed as litehtml's "hdc".
class HtmlContainer : public litehtml::document_container {
public:
    // The picture for an image source as written in the page (null: none).
    using ImageProvider = std::function<std::shared_ptr<Picture>(const std::string& source)>;
    using AnchorHandler = std::function<void(const std::string& href)>;

    HtmlContainer();
    virtual ~HtmlContainer();

    void setImageProvider(ImageProvider provider) { imageProvider_ = std::move(provider); }
    void setAnchorHandler(AnchorHandler handler) { anchorHandler_ = std::move(handler); }
    void setViewport(int width, int height) {
        viewportWidth_ = width;
        viewportHeight_ = height;
    }
    // Forgets pictures and the base and title of the previous document.
    void reset();
    const std::string& baseUrl() const { return baseUrl_; }
    void setDocumentUrl(std::string url) { documentUrl_ = std::move(url); }
    const std::string& title() const { return title_; }
    // An address of the page made absolute against the base (or the document's address).
    std::string resolve(const std::string& href) const;

    // --- litehtml::document_container ---
    litehtml::uint_ptr create_font(const char* faceName, int size, int weight,
                                   litehtml::font_style italic, unsigned int decoration,
                                   litehtml::font_metrics* fm) override;
    void delete_font(litehtml::uint_ptr font) override;
    int text_width(const char* text, litehtml::uint_ptr font) override;
    void draw_text(litehtml::uint_ptr hdc, const char* text, litehtml::uint_ptr font,
                   litehtml::web_color color, const litehtml::position& pos) override;
    int pt_to_px(int pt) const override;
    int get_default_font_size() const override;
    const char* get_default_font_name() const override;
    void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override;
    void load_image(const char* src, const char* baseurl, bool redrawOnReady) override;
    void get_image_size(const char* src, const char* baseurl, litehtml::size& size) override;
    void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override;
    void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders,
                      const litehtml::position& drawPos, bool root) override;
    void set_caption(const char* caption) override;
    void set_base_url(const char* baseUrl) override;
    void link(const std::shared_ptr<litehtml::document>& doc,
              const litehtml::element::ptr& el) override;
    void on_anchor_click(const char* url, const litehtml::element::ptr& el) override;
    void set_cursor(const char* cursor) override;
    void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override;
    void import_css(litehtml::tstring& text, const litehtml::tstring& url,
                    litehtml::tstring& baseurl) override;
    void set_clip(const litehtml::position& pos, const litehtml::border_radiuses& radius,
                  bool validX, bool validY) override;
    void del_clip() override;
    void get_client_rect(litehtml::position& client) const override;
    std::shared_ptr<litehtml::element>
    create_element(const char* tagName, const litehtml::string_map& attributes,
                   const std::shared_ptr<litehtml::document>& doc) override;
    void get_media_features(litehtml::media_features& media) const override;
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override;

private:
    struct FontHandle {
        const Font* font;
        unsigned decoration;
    };

    std::shared_ptr<Picture> picture(const char* src);
    void applyClip(cairo_t* cr) const;

    ImageProvider imageProvider_;
    AnchorHandler anchorHandler_;
    std::vector<std::unique_ptr<FontHandle>> fonts_;
    std::map<std::string, std::shared_ptr<Picture>> pictures_;
    std::vector<litehtml::position> clips_;
    std::string baseUrl_;
    std::string documentUrl_;
    std::string title_;
    int viewportWidth_ = 0;
    int viewportHeight_ = 0;
};

} // namespace platform
