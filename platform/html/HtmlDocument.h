#pragma once

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Picture.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One HTML page: source fed in pieces, parsed and laid out when the source ends, drawn at
// any vertical scroll position. The page's links (their addresses made absolute and the
// boxes they cover) are kept for hit-testing and keyboard focus.
//
// Outside pages are bounded: source past kMaxSourceBytes is dropped, and the source is
// cut where its nesting would grow past kMaxDepth (see HtmlSourceBound), and the parsed
// page is trimmed where laying it out would take too long (see HtmlLayoutBudget).
class HtmlDocument {
public:
    static constexpr size_t kMaxSourceBytes = 256 * 1024;
    static constexpr size_t kMaxDepth = 96;

    struct Link {
        std::string href; // as written in the page
        std::string url;  // made absolute against the page's base
        std::string text;
        std::vector<Rect> boxes; // in page coordinates
        Rect bounds() const;
    };

    using ImageProvider = std::function<std::shared_ptr<Picture>(const std::string& source)>;

    HtmlDocument();
    ~HtmlDocument();
    HtmlDocument(const HtmlDocument&) = delete;
    HtmlDocument& operator=(const HtmlDocument&) = delete;

    void setImageProvider(ImageProvider provider);
    // The page's own address, against which its relative links are resolved.
    void setDocumentUrl(std::string url);
    // Width the page is laid out to and height of the visible part; a new width lays a
    // loaded page out again.
    void setViewport(int width, int height);

    // Source text (UTF-8); ignored once the source has ended, until clear().
    void addText(std::string_view utf8);
    // Parses and lays out what was added.
    void endOfSource();
    // Back to an empty page waiting for source.
    void clear();

    bool loaded() const;
    bool truncated() const { return truncated_; }
    int contentWidth() const;
    int contentHeight() const;
    const std::string& title() const;
    const std::vector<Link>& links() const { return links_; }
    // Index of the link covering a page point, or -1.
    int linkAt(Point pagePoint) const;
    // The visible text, one block a line.
    std::string text() const;

    // Draws the page into target (canvas coordinates), the page scrolled up by scrollY.
    void draw(Canvas& canvas, const Rect& target, int scrollY) const;

private:
    struct Impl;
    void layout();
    void collectLinks();

    std::unique_ptr<Impl> impl_;
    std::string source_;
    std::vector<Link> links_;
    bool ended_ = false;
    bool truncated_ = false;
    int width_ = 0;
    int height_ = 0;
};

} // namespace platform
