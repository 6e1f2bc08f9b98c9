#pragma once

#include "ui/IWebViewFetcher.h"
#include "ui/OVHTMLView.h"

#include <cstdint>
#include <memory>

// The web view of a screen (control kind 12): an HTML view that loads pages itself.
// Every navigation — the screen's, and every followed link — is offered first to the
// registered protocol handlers; one that is not consumed is loaded through the fetcher.
// Addresses on the private "ovua" host are never loaded, whether or not a handler took
// them, and only http and https addresses are.
class OVWebView : public OVHTMLView {
public:
    OVWebView(OVViewController* screen, platform::Window* parent, const platform::Rect& rect,
              int id);
    ~OVWebView() override;

    // The fetcher new web views use (the program installs one at start-up).
    static void setDefaultFetcher(IWebViewFetcher* fetcher);
    static IWebViewFetcher* defaultFetcher();

    void setFetcher(IWebViewFetcher* fetcher) { fetcher_ = fetcher; }
    void navigate(const OVString* url);

    // The address of the page shown or being loaded (null before the first load).
    const OVString* currentURL() const { return url_.get(); }
    bool loading() const { return loading_; }

    // Whether the address names the private "ovua" host (any scheme, any letter case).
    static bool isPrivateHost(const OVString* url);

protected:
    void followLink(const OVString* url) override;

private:
    void load(const OVString* url);
    void loaded(uint64_t generation, bool ok, uint32_t status, OVAutoPtr<OVString> text);

    OVAutoPtr<IWebViewFetcher> fetcher_;
    OVAutoPtr<OVString> url_;
    bool loading_ = false;
    // A page that arrives after a newer navigation started is dropped.
    uint64_t generation_ = 0;
    // Completions of fetches still running after the view is gone find this expired.
    std::shared_ptr<OVWebView*> alive_;
};
