#pragma once

#include "foundation/OVAutoPtr.h"
#include "foundation/OVString.h"
#include "foundation/notify/OVNotificationDelegate.h"
#include "net/OVDownloader.h"
#include "ui/OVImage.h"
#include "ui/OVViewController.h"

class OVWebServices;

// The terms of use: when shown, the screen downloads the service's terms page into a file
// with a downloader of its own, shows it in its HTML view and deletes the file. A download
// that fails leaves the view empty; "Back" still works.
class OVEULAViewController : public OVViewController, public OVNotificationDelegate {
public:
    // The device path the page is stored at while it is read.
    static constexpr char16_t kTermsFile[] = u"\\orvellaeula.html";
    // The largest page read from the file; anything after it is not shown.
    static constexpr size_t kMaxPageBytes = 1u << 20;

    // Downloads through the process's web-service client and from its mobile host.
    OVEULAViewController();
    // Downloads through the given client (which must outlive the screen) and from the
    // mobile host of its domains.
    explicit OVEULAViewController(OVWebServices* services);
    ~OVEULAViewController() override;

    // The address of the terms page: "http://" + mobile host + "/company/terms/".
    OVAutoPtr<OVString> termsURL() const;
    OVAutoPtr<OVDownloader> downloader() const { return downloader_; }

    // The observer of DownloadComplete: shows the page when its own download finished.
    void handleDownload(uint32_t id, OVObject* argument);

    void createControls() override;
    // Every picture the page asks for is the small logo.
    void inlineImage(int viewId, const OVString* name, OVAutoPtr<OVImage>& image) override;

private:
    OVWebServices* services_;
    OVAutoPtr<OVDownloader> downloader_;
    OVAutoPtr<OVImage> image_;
};
