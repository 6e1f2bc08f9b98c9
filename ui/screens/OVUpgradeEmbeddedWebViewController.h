#pragma once

#include "foundation/OVAutoPtr.h"
#include "foundation/OVString.h"
#include "foundation/notify/OVNotificationDelegate.h"
#include "ui/OVViewController.h"

// The service's store pages, shown inside the client in a web view. The pages answer
// through private links, which the process's ovua handler turns into notifications for
// the controller; every other link is loaded in place.
class OVUpgradeEmbeddedWebViewController : public OVViewController, public OVNotificationDelegate {
public:
    static constexpr int kWebViewId = 1000;

    // url: the page to show once the screen is up.
    explicit OVUpgradeEmbeddedWebViewController(const OVString* url);
    ~OVUpgradeEmbeddedWebViewController() override;

    void createControls() override;

    // A new page for the same screen: stored as url and navigated to at once when the
    // screen is up (otherwise when it comes up).
    void setURL(const OVString* url);
    OVAutoPtr<OVString> url() const { return url_; }

    // Shows an HTML text the store sent instead of an address (the controller's embedded
    // text); its private links work as on a loaded page.
    void setPageText(const OVString* html);

private:
    void showPageText();

    OVAutoPtr<OVString> url_;
    OVAutoPtr<OVString> pageText_;
};
