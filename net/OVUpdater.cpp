#include "net/OVUpdater.h"

#include "foundation/OVModuleLoggers.h"
#include "foundation/notify/OVNotificationCenter.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/launch/OpenUri.h"
#include "platform/text/TextCodec.h"

OVUpdater::OVUpdater(OVAutoPtr<OVDownloader> downloader)
    : downloader_(std::move(downloader)), installer_(&platform::OpenUri::openFile) {
    OVNotificationCenter::defaultCenter()->addObserver(DownloadComplete, this,
                                                       &OVUpdater::handleDownload, 1);
}

OVUpdater::~OVUpdater() {
    OVNotificationCenter::defaultCenter()->removeObserver(DownloadComplete, this,
                                                          &OVUpdater::handleDownload, 1);
}

void OVUpdater::update(const OVString* url) {
    if (OVString::viewOf(url).empty()) {
        gLogUpdater->error(u"update: no package address");
        return;
    }
    if (!downloader_->download(url, OVString::wrap(kPackageFile).get())) {
        gLogUpdater->error(u"update: the package download could not be started");
    }
}

void OVUpdater::handleDownload(uint32_t, OVObject* argument) {
    if (argument != downloader_.get() || !downloader_->isSuccess()) {
        return;
    }
    std::filesystem::path package = platform::DeviceRoot::resolve(
        platform::TextCodec::utf16ToUtf8(std::u16string_view(kPackageFile)));
    std::string error;
    if (!installer_ || !installer_(package, error)) {
        gLogUpdater->error(u"Failed to start process to load new CAB");
        if (!error.empty()) {
            gLogUpdater->error(OVString::fromNarrow(error));
        }
    }
}
