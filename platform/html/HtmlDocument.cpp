/*
 * Turns HTML source into a laid-out litehtml page. addText gathers bytes up to a cap. endOfSource
 * bounds the nesting and spans, parses, trims the tree to the layout budget, frees the source and
 * lays the page out. Every layout, whether at the end of source or on a width change, rebuilds the
 * link list from anchors with an href and sorts it top to bottom, then left to right. Text
 * extraction walks the element tree with line breaks around block elements and then tidies the
 * blanks, and drawing clips to the target and shifts the page by the scroll offset.
 */
#include "platform/html/HtmlDocument.h"

#include "platform/html/HtmlContainer.h"
#include "platform/html/HtmlDefaultStyle.h"
#include "platform/html/HtmlLayoutBudget.h"
#include "platform/html/HtmlSourceBound.h"

#include <cairo.h>

#include <algorithm>
#include <sstream>

namespace platform {

struct HtmlDocument::Impl {
    HtmlContainer container;
    litehtml::context context;
    litehtml::document::ptr document;

    // The default style is loaded as the master stylesheet of this context before any page is
    // parsed with it, so every page starts from it.
    Impl() { context.load_master_stylesheet(kHtmlDefaultStyle); }
};

namespace {

bool isBlock(litehtml::style_display d) {
    switch (d) {
    case litehtml::display_block:
    case litehtml::display_list_item:
    case litehtml::display_table:
    case litehtml::display_table_caption:
    case litehtml::display_table_row:
    case litehtml::display_table_row_group:
    case litehtml::display_table_header_group:
    case litehtml::display_table_footer_group:
        return true;
    default:
        return false;
    }
}

// Appends the text of el's subtree. Hidden elements and comments add nothing, a break adds a
// newline, a leaf adds its text, and a block wraps its children in newlines that tidyText later
// collapses. Cells of a row are kept on one line with a space between them, so a row holding cells
// "a" and "b" gives "\na b\n".
void collectText(const litehtml::element::ptr& el, std::string& out) {
    if (el->get_display() == litehtml::display_none || el->is_comment()) {
        return;
    }
    if (el->is_break()) {
        out += '\n';
        return;
    }
    size_t count = el->get_children_count();
    if (count == 0) {
        std::string text;
        el->get_text(text);
        out += text;
        return;
    }
    bool block = isBlock(el->get_display());
    if (block) {
        out += '\n';
    }
    for (size_t i = 0; i < count; ++i) {
        collectText(el->get_child(int(i)), out);
        if (el->get_display() == litehtml::display_table_row && i + 1 < count) {
            out += ' ';
        }
    }
    if (block) {
        out += '\n';
    }
}

// Collapses runs of blanks and drops empty lines.
std::string tidyText(const std::string& raw) {
    // Example: "  a \t b", an empty line, then " c " become "a b\nc". Leading blanks add nothing
    // because blank is set only once tidy has text, trailing blanks never add a space, and the
    // empty line is dropped.
    std::istringstream lines(raw);
    std::string line;
    std::string out;
    while (std::getline(lines, line)) {
        std::string tidy;
        bool blank = false;
        for (char c : line) {
            bool space = c == ' ' || c == '\t' || c == '\r' || c == '\f';
            if (space) {
                blank = !tidy.empty();
            } else {
                if (blank) {
                    tidy += ' ';
                }
                blank = false;
                tidy += c;
            }
        }
        if (!tidy.empty()) {
            out += (out.empty() ? "" : "\n") + tidy;
        }
    }
    return out;
}

// The boxes an element covers on the page: those of its leaves (words, pictures), joined
// where they sit side by side on one line.
void addBoxes(const litehtml::element::ptr& el, std::vector<Rect>& boxes) {
    if (el->get_display() == litehtml::display_none) {
        return;
    }
    size_t count = el->get_children_count();
    // A replaced element, such as an image, counts as one box whatever children it has.
    if (count == 0 || el->is_replaced()) {
        litehtml::position p = el->get_placement();
        if (p.width <= 0 || p.height <= 0) {
            return;
        }
        Rect r{p.x, p.y, p.width, p.height};
        if (!boxes.empty()) {
            Rect& last = boxes.back();
            // A box joins the previous one when it has the same top and height and starts between
            // that box's left edge and one pixel past its right edge; the joined width runs to the
            // further right edge.
            if (last.y == r.y && last.height == r.height && r.x >= last.x &&
                r.x <= last.right() + 1) {
                last.width = std::max(last.right(), r.right()) - last.x;
                return;
            }
        }
        boxes.push_back(r);
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        addBoxes(el->get_child(int(i)), boxes);
    }
}

} // namespace

Rect HtmlDocument::Link::bounds() const {
    if (boxes.empty()) {
        return {};
    }
    // The union of all boxes is seeded with the first box, so the origin is never taken in as a
    // corner.
    int l = boxes[0].x, t = boxes[0].y, r = boxes[0].right(), b = boxes[0].bottom();
    for (const Rect& box : boxes) {
        l = std::min(l, box.x);
        t = std::min(t, box.y);
        r = std::max(r, box.right());
        b = std::max(b, box.bottom());
    }
    return {l, t, r - l, b - t};
}

HtmlDocument::HtmlDocument() : impl_(std::make_unique<Impl>()) {}

HtmlDocument::~HtmlDocument() = default;

void HtmlDocument::setImageProvider(ImageProvider provider) {
    impl_->container.setImageProvider(std::move(provider));
}

void HtmlDocument::setDocumentUrl(std::string url) {
    impl_->container.setDocumentUrl(std::move(url));
}

void HtmlDocument::setViewport(int width, int height) {
    // Only a width change lays the page out again; the height only sets the visible part.
    bool relayout = width != width_;
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    impl_->container.setViewport(width_, height_);
    if (relayout && impl_->document) {
        layout();
    }
}

void HtmlDocument::addText(std::string_view utf8) {
    if (ended_) {
        return;
    }
    // source_ never grows past kMaxSourceBytes, so room cannot wrap around; any input past it is
    // cut off and the page is marked truncated.
    size_t room = kMaxSourceBytes - source_.size();
    if (utf8.size() > room) {
        truncated_ = true;
        utf8 = utf8.substr(0, room);
    }
    source_.append(utf8);
}

void HtmlDocument::endOfSource() {
    if (ended_) {
        return;
    }
    ended_ = true;
    // The nesting is bounded on the raw source; the NUL cut and the span cap then apply to the
    // kept prefix, and the tree is trimmed before its first layout.
    std::string_view bounded = HtmlSourceBound::limitDepth(source_, kMaxDepth);
    if (bounded.size() < source_.size()) {
        truncated_ = true;
    }
    // litehtml reads a C string: a NUL in the source would end it early anyway.
    std::string text(bounded.substr(0, bounded.find('\0')));
    HtmlSourceBound::capSpans(text);
    impl_->container.reset();
    impl_->document =
        litehtml::document::createFromUTF8(text.c_str(), &impl_->container, &impl_->context);
    if (impl_->document && HtmlLayoutBudget::trim(impl_->document->root())) {
        truncated_ = true;
        // Tables index their rows and cells when the tree is initialised.
        impl_->document->root()->init();
    }
    // Once parsed, the source is no longer needed; shrink_to_fit also gives back its capacity.
    source_.clear();
    source_.shrink_to_fit();
    layout();
}

// The viewport size is kept, so the next page lays out to the same width.
void HtmlDocument::clear() {
    impl_->document.reset();
    impl_->container.reset();
    source_.clear();
    links_.clear();
    ended_ = false;
    truncated_ = false;
}

bool HtmlDocument::loaded() const {
    return impl_->document != nullptr;
}

int HtmlDocument::contentWidth() const {
    return impl_->document ? impl_->document->width() : 0;
}

int HtmlDocument::contentHeight() const {
    return impl_->document ? impl_->document->height() : 0;
}

const std::string& HtmlDocument::title() const {
    return impl_->container.title();
}

void HtmlDocument::layout() {
    if (!impl_->document) {
        return;
    }
    // litehtml is given at least one pixel of width, so a zero-width viewport still gets a layout.
    impl_->document->render(std::max(1, width_));
    // Link boxes depend on the layout, so links are collected again after every render.
    collectLinks();
}

void HtmlDocument::collectLinks() {
    links_.clear();
    litehtml::element::ptr root = impl_->document->root();
    if (!root) {
        return;
    }
    for (const litehtml::element::ptr& anchor : root->select_all("a[href]")) {
        Link link;
        link.href = anchor->get_attr("href", "");
        link.url = impl_->container.resolve(link.href);
        std::string raw;
        collectText(anchor, raw);
        link.text = tidyText(raw);
        addBoxes(anchor, link.boxes);
        // A link that covers nothing (hidden, or empty) cannot be tapped or focused.
        if (!link.boxes.empty() && !link.href.empty()) {
            links_.push_back(std::move(link));
        }
    }
    // The stable sort keeps document order among links whose bounds share a top-left corner; Tab
    // in the view follows this order.
    std::stable_sort(links_.begin(), links_.end(), [](const Link& a, const Link& b) {
        Rect ra = a.bounds(), rb = b.bounds();
        return ra.y != rb.y ? ra.y < rb.y : ra.x < rb.x;
    });
}

// Returns the first link, in sorted order, that has a box containing p, so where boxes overlap the
// earlier link wins.
int HtmlDocument::linkAt(Point p) const {
    for (size_t i = 0; i < links_.size(); ++i) {
        for (const Rect& box : links_[i].boxes) {
            if (box.contains(p)) {
                return int(i);
            }
        }
    }
    return -1;
}

std::string HtmlDocument::text() const {
    if (!impl_->document || !impl_->document->root()) {
        return {};
    }
    std::string raw;
    collectText(impl_->document->root(), raw);
    return tidyText(raw);
}

void HtmlDocument::draw(Canvas& canvas, const Rect& target, int scrollY) const {
    cairo_t* cr = canvas.context();
    if (cr == nullptr || !impl_->document || target.empty()) {
        return;
    }
    // The save/restore pair keeps the clip from reaching later drawing on the same canvas.
    cairo_save(cr);
    cairo_rectangle(cr, target.x, target.y, target.width, target.height);
    cairo_clip(cr);
    // litehtml draws in page coordinates shifted by (x, y); the clip it is given is in the
    // same space as what it draws.
    litehtml::position clip(target.x, target.y, target.width, target.height);
    // The page origin is placed at target's corner, raised by scrollY, so page row scrollY shows
    // at target.y.
    impl_->document->draw(reinterpret_cast<litehtml::uint_ptr>(cr), target.x, target.y - scrollY,
                          &clip);
    cairo_restore(cr);
}

} // namespace platform
