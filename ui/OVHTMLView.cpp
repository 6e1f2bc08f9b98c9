/*
 * Wraps a platform HTML view and ties its two callbacks to the owning screen. Picture requests by
 * source name go to the screen's inlineImage together with this view's id. Followed links go first
 * to the protocol handlers and then to followLink, which does nothing here. Page text passes
 * through to the view as UTF-8.
 */
#include "ui/OVHTMLView.h"

#include "platform/graphics/Picture.h"
#include "platform/html/HtmlView.h"
#include "platform/text/TextCodec.h"
#include "ui/OVImage.h"
#include "ui/OVViewController.h"

OVHTMLView::OVHTMLView(OVViewController* screen, platform::Window* parent,
                       const platform::Rect& rect, int id, const char* className)
    : view_(std::make_unique<platform::HtmlView>(parent, rect, className, id)), screen_(screen),
      id_(id) {
    view_->setImageProvider(
        [this](const std::string& source) -> std::shared_ptr<platform::Picture> {
            // After detach no picture is asked for, and the page gets none.
            if (screen_ == nullptr) {
                return nullptr;
            }
            OVAutoPtr<OVString> name = OVString::fromNarrow(source);
            OVAutoPtr<OVImage> image;
            screen_->inlineImage(id_, name.get(), image);
            // The picture is handed over shared, so it outlives the temporary image wrapper.
            return image ? image->sharedPicture() : nullptr;
        });
    view_->setLinkHandler([this](const platform::HtmlDocument::Link& link) {
        // The view may be replaced by what the link leads to; keep it alive till done.
        OVAutoPtr<OVHTMLView> self(this);
        OVAutoPtr<OVString> url = OVString::fromNarrow(link.url);
        // A handler that says it can handle the url but then does not lets later handlers try.
        if (!offerToHandlers(url.get())) {
            followLink(url.get());
        }
    });
}

OVHTMLView::~OVHTMLView() = default;

void OVHTMLView::clear() {
    view_->clear();
}

void OVHTMLView::addText(const OVString* text) {
    view_->addText(platform::TextCodec::utf16ToUtf8(OVString::viewOf(text)));
}

void OVHTMLView::endOfSource() {
    view_->endOfSource();
}

void OVHTMLView::registerProtocolHandler(IWebViewProtocolHandler* handler) {
    // A null handler is ignored; a handler registered twice is kept twice and asked twice.
    if (handler != nullptr) {
        handlers_.emplace_back(handler);
    }
}

platform::Window* OVHTMLView::window() const {
    return view_.get();
}

std::string OVHTMLView::text() const {
    return view_->document().text();
}

bool OVHTMLView::offerToHandlers(const OVString* url) {
    // A handler may register or drop others while it runs: walk a copy.
    std::vector<OVAutoPtr<IWebViewProtocolHandler>> handlers = handlers_;
    for (const auto& handler : handlers) {
        if (handler->canHandle(url) && handler->handle(url)) {
            return true;
        }
    }
    return false;
}

void OVHTMLView::followLink(const OVString*) {}
