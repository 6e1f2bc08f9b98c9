/*
 * Shows the service's terms of use in one HTML view. Creating the controls starts a download of
 * the terms page from the mobile host into kTermsFile. The controller observes DownloadComplete
 * from construction until destruction. handleDownload ignores completions from other downloaders,
 * reads the file up to kMaxPageBytes only on success, deletes it either way, and adds a non-empty
 * page to the view. Every inline image the page asks for gets the small logo.
 */
#include "ui/screens/OVEULAViewController.h"

#include "foundation/OVModuleLoggers.h"
#include "foundation/notify/OVNotificationCenter.h"
#include "net/OVServiceDomains.h"
#include "net/OVWebServices.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/fs/File.h"
#include "resources/OVResourceId.h"
#include "ui/OVHTMLView.h"

namespace {

constexpr int kPageView = 1000;

const OVControlDescriptor kEULAControls[] = {
    {.id = kPageView, .kind = OVControlHTMLView, .fontFace = -1, .hAlign = 1, .vAlign = 1},
};

} // namespace

OVEULAViewController::OVEULAViewController() : OVEULAViewController(OVWebServices::instance()) {}

OVEULAViewController::OVEULAViewController(OVWebServices* services)
    : OVViewController(kEULAControls, std::size(kEULAControls), OVResourceId::BarBack),
      services_(services), downloader_(OVMake<OVDownloader>(services)),
      image_(OVImage::fromResource(OVResourceId::LogoSmall)) {
    // The destructor removes this observer with the same arguments, so registration lasts exactly
    // as long as the controller.
    OVNotificationCenter::defaultCenter()->addObserver(DownloadComplete, this,
                                                       &OVEULAViewController::handleDownload, 1);
}

OVEULAViewController::~OVEULAViewController() {
    OVNotificationCenter::defaultCenter()->removeObserver(DownloadComplete, this,
                                                          &OVEULAViewController::handleDownload, 1);
}

OVAutoPtr<OVString> OVEULAViewController::termsURL() const {
    OVAutoPtr<OVString> host = services_->domains()->mobileHost();
    // Plain http on the host the service domains report, with the fixed "/company/terms/" path.
    return OVString::concat({OVStr(u"http://").get(), host.get(), OVStr(u"/company/terms/").get()});
}

void OVEULAViewController::createControls() {
    OVViewController::createControls();
    OVAutoPtr<OVString> url = termsURL();
    // A download that cannot start is only logged, and the view stays empty.
    if (!downloader_->download(url.get(), OVString::wrap(kTermsFile).get())) {
        gLogEULAViewController->error(
            OVString::concat({OVStr(u"createControls: cannot download ").get(), url.get()}));
    }
}

void OVEULAViewController::handleDownload(uint32_t, OVObject* argument) {
    // DownloadComplete can come from any downloader, so only one whose argument is this
    // controller's own is handled.
    if (argument != downloader_.get()) {
        return;
    }
    const std::filesystem::path file =
        platform::DeviceRoot::resolve(OVString::wrap(kTermsFile)->utf8());
    // Only a page the service answered with 200 is the terms; an error page is not shown.
    std::optional<std::string> page;
    if (downloader_->isSuccess()) {
        page = platform::File::readAll(file, kMaxPageBytes);
        gLogEULAViewController->info(u"handleDownload: Success");
    } else {
        gLogEULAViewController->error(
            OVString::format("handleDownload: Failure (status %u)", downloader_->status()));
    }
    // The file is deleted whether or not the download succeeded, so a later screen never reads
    // this one's page.
    platform::File::remove(file);
    OVHTMLView* view = htmlViewForId(kPageView);
    // The view is absent if the controls were destroyed before the download finished; an unread or
    // empty page leaves the view untouched.
    if (view == nullptr || !page || page->empty()) {
        return;
    }
    OVAutoPtr<OVString> text = OVString::fromNarrow(*page);
    view->addText(text.get());
    view->endOfSource();
}

// Ignores which image the page requests and always hands back the same logo.
void OVEULAViewController::inlineImage(int, const OVString*, OVAutoPtr<OVImage>& image) {
    image = image_;
}
