/*
 * Shows a store page in one web view, either loaded from an address or drawn from HTML text. Both
 * are kept as copies. createControls registers the shared ovua handler on the view, then shows
 * whichever is set, the text taking precedence; setURL and setPageText show new content at once
 * only when the view already exists.
 */
#include "ui/screens/OVUpgradeEmbeddedWebViewController.h"

#include "resources/OVResourceId.h"
#include "ui/OVOVUAProtocolHandler.h"
#include "ui/OVWebView.h"

namespace {

using Self = OVUpgradeEmbeddedWebViewController;

const OVControlDescriptor kControls[] = {
    {.id = Self::kWebViewId, .kind = OVControlWebView, .hAlign = 1, .vAlign = 1},
};

// Null stays null.
OVAutoPtr<OVString> copyOf(const OVString* text) {
    return text != nullptr ? OVString::copy(text->view()) : nullptr;
}

} // namespace

OVUpgradeEmbeddedWebViewController::OVUpgradeEmbeddedWebViewController(const OVString* url)
    : OVViewController(kControls, std::size(kControls), OVResourceId::BarBack), url_(copyOf(url)) {}

OVUpgradeEmbeddedWebViewController::~OVUpgradeEmbeddedWebViewController() = default;

void OVUpgradeEmbeddedWebViewController::createControls() {
    OVViewController::createControls();
    OVWebView* view = webViewForId(kWebViewId);
    if (view == nullptr) {
        return;
    }
    view->registerProtocolHandler(OVOVUAProtocolHandler::sharedHandler());
    if (pageText_) {
        showPageText();
    } else if (url_) {
        view->navigate(url_.get());
    }
}

void OVUpgradeEmbeddedWebViewController::setURL(const OVString* url) {
    url_ = copyOf(url);
    // Clearing the text lets a later createControls navigate to the new address instead.
    pageText_ = nullptr;
    OVWebView* view = webViewForId(kWebViewId);
    if (view != nullptr && url_) {
        OVAutoPtr<Self> self(this);
        view->navigate(url_.get());
    }
}

void OVUpgradeEmbeddedWebViewController::setPageText(const OVString* html) {
    pageText_ = copyOf(html);
    if (webViewForId(kWebViewId) != nullptr && pageText_) {
        showPageText();
    }
}

void OVUpgradeEmbeddedWebViewController::showPageText() {
    OVWebView* view = webViewForId(kWebViewId);
    view->clear();
    view->addText(pageText_.get());
    view->endOfSource();
}
