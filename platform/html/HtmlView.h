#pragma once

#include "platform/html/HtmlDocument.h"
#include "platform/window/Window.h"

#include <functional>
#include <string>
#include <string_view>

namespace platform {

// A window showing one HTML page: it scrolls with the arrow keys, page keys and stylus
// drags, and behaves like a small browser towards links: Up/Down (and Tab) move the
// focus from link to link among those in view, scrolling when none is, the action key
// follows the focused link, and a tap on a link follows it. Following a link only tells
// the owner; what happens next is the owner's business.
class HtmlView : public Window {
public:
    static constexpr int kDragThreshold = 8;
    static constexpr int kLineStep = 24;

    using LinkHandler = std::function<void(const HtmlDocument::Link& link)>;

    HtmlView(Window* parent, const Rect& rect, std::string className, int id);

    void setLinkHandler(LinkHandler handler) { linkHandler_ = std::move(handler); }
    void setImageProvider(HtmlDocument::ImageProvider provider);
    void setDocumentUrl(std::string url) { document_.setDocumentUrl(std::move(url)); }
    // Whether the view joins the dialog's focus order.
    void setFocusable(bool focusable) { focusable_ = focusable; }

    // --- the page, fed as a stream ---
    void clear();
    void addText(std::string_view utf8);
    void endOfSource();

    const HtmlDocument& document() const { return document_; }
    int scrollOffset() const { return scroll_; }
    void scrollTo(int offset);
    int maxScroll() const;
    // The focused link, or -1.
    int focusedLink() const { return focusedLink_; }
    void focusLink(int index);
    // Follows a link as a tap or the action key does.
    void activateLink(int index);

    bool acceptsFocus() const override { return focusable_; }
    bool wantsKey(int key) const override;
    bool key(int key, unsigned modifiers) override;
    bool pointerDown(Point p) override;
    bool pointerMove(Point p) override;
    bool pointerUp(Point p) override;
    void paint(Canvas& canvas, const Rect& onCanvas) override;
    void describe(std::vector<ControlInfo>& out) const override;
    std::string stateText() const override;

private:
    // The link the key would focus, or -1 (dryRun leaves everything as it is).
    bool step(int direction, bool tab, bool dryRun);
    void ensureVisible(const Rect& pageRect);

    HtmlDocument document_;
    LinkHandler linkHandler_;
    bool focusable_ = true;
    int scroll_ = 0;
    int focusedLink_ = -1;
    Point pressPoint_;
    int pressScroll_ = 0;
    bool pressed_ = false;
    bool dragging_ = false;
};

} // namespace platform
