/*
 * Loads http and https pages into an HTML view through a replaceable fetcher. navigate copies the
 * address, offers it to the protocol handlers and loads it only if none consumes it, while
 * followLink goes straight to load. load checks the scheme and host with splitAddress, records the
 * address, raises a generation counter and starts the fetch with a callback that holds only a weak
 * pointer to alive_. loaded then runs only while the view exists and only for the newest fetch,
 * and it replaces the document with the body or a fixed failure page.
 */
#include "ui/OVWebView.h"

#include "foundation/OVModuleLoggers.h"
#include "platform/html/HtmlView.h"
#include "platform/text/TextCodec.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace {

// A function-local static, so the default fetcher slot is built on first use; setDefaultFetcher
// and defaultFetcher both go through it, and each new view copies what it holds at construction.
OVAutoPtr<IWebViewFetcher>& defaultFetcherSlot() {
    static OVAutoPtr<IWebViewFetcher> fetcher;
    return fetcher;
}

// Takes the text by value and lowers it in place; the cast to unsigned char keeps std::tolower
// defined for bytes above 127.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// The scheme, and the host with any user and port taken off, of an absolute address.
bool splitAddress(const std::string& url, std::string& scheme, std::string& host) {
    size_t colon = url.find("://");
    // An address without "://", or one that starts with it, is refused, so "host/x" and "://x"
    // both return false.
    if (colon == std::string::npos || colon == 0) {
        return false;
    }
    scheme = lower(url.substr(0, colon));
    size_t start = colon + 3;
    size_t end = url.find_first_of("/?#", start);
    std::string authority = url.substr(start, end == std::string::npos ? end : end - start);
    size_t at = authority.rfind('@');
    if (at != std::string::npos) {
        authority = authority.substr(at + 1);
    }
    host = lower(authority.substr(0, authority.find(':')));
    // A host written with a trailing dot is the same host.
    while (!host.empty() && host.back() == '.') {
        host.pop_back();
    }
    return true;
}

const char kFailedPage[] = "<html><body><p>The page could not be loaded.</p></body></html>";

} // namespace

OVWebView::OVWebView(OVViewController* screen, platform::Window* parent, const platform::Rect& rect,
                     int id)
    : OVHTMLView(screen, parent, rect, id, "OVWebView"), fetcher_(defaultFetcher()),
      alive_(std::make_shared<OVWebView*>(this)) {}

OVWebView::~OVWebView() = default;

void OVWebView::setDefaultFetcher(IWebViewFetcher* fetcher) {
    defaultFetcherSlot() = fetcher;
}

IWebViewFetcher* OVWebView::defaultFetcher() {
    return defaultFetcherSlot().get();
}

bool OVWebView::isPrivateHost(const OVString* url) {
    std::string scheme, host;
    return splitAddress(platform::TextCodec::utf16ToUtf8(OVString::viewOf(url)), scheme, host) &&
           host == "ovua";
}

void OVWebView::navigate(const OVString* url) {
    if (url == nullptr) {
        return;
    }
    // Keeps the view referenced and works on its own copy of the address while the handlers are
    // offered it.
    OVAutoPtr<OVWebView> self(this);
    OVAutoPtr<OVString> address = OVString::copy(OVString::viewOf(url));
    if (offerToHandlers(address.get())) {
        return;
    }
    load(address.get());
}

void OVWebView::followLink(const OVString* url) {
    load(url);
}

void OVWebView::load(const OVString* url) {
    std::string text = platform::TextCodec::utf16ToUtf8(OVString::viewOf(url));
    std::string scheme, host;
    if (!splitAddress(text, scheme, host) || (scheme != "http" && scheme != "https")) {
        gLogUpgradeEmbeddedWebViewController->warn(
            u"OVWebView: not loading an address that is not http or https");
        return;
    }
    // The host here has been lowered and stripped of trailing dots, so "OVUA." also matches.
    if (host == "ovua") {
        // The store's private links talk to the client; they are never sent anywhere.
        return;
    }
    if (!fetcher_) {
        gLogUpgradeEmbeddedWebViewController->warn(u"OVWebView: no fetcher, page not loaded");
        return;
    }
    url_ = OVString::copy(OVString::viewOf(url));
    // The pre-increment gives each fetch a number above every earlier one; loaded compares it with
    // generation_ to drop answers for older navigations.
    uint64_t generation = ++generation_;
    loading_ = true;
    // The callback captures only a weak pointer, so once the view is destroyed and alive_ releases
    // its object, lock() returns empty and the answer is dropped.
    std::weak_ptr<OVWebView*> alive = alive_;
    bool started = fetcher_->fetch(
        url_.get(), [alive, generation](bool ok, uint32_t status, OVAutoPtr<OVString> body) {
            if (auto view = alive.lock()) {
                (*view)->loaded(generation, ok, status, std::move(body));
            }
        });
    // A fetch that did not start is reported at once as a failure, so the failure page shows,
    // unless a newer load has already begun.
    if (!started && generation == generation_) {
        loaded(generation, false, 0, nullptr);
    }
}

void OVWebView::loaded(uint64_t generation, bool ok, uint32_t, OVAutoPtr<OVString> text) {
    // Rejects answers for older generations, and a second answer for the same generation, because
    // the first one cleared loading_.
    if (generation != generation_ || !loading_) {
        return;
    }
    loading_ = false;
    platform::HtmlView* v = view();
    v->clear();
    v->setDocumentUrl(platform::TextCodec::utf16ToUtf8(OVString::viewOf(url_.get())));
    // A failed fetch and a successful one with no body both show kFailedPage; the status code is
    // not used.
    if (ok && text) {
        addText(text.get());
    } else {
        v->addText(kFailedPage);
    }
    v->endOfSource();
}
