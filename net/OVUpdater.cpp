/*
 * Starts a client package download only from an https address on one of the service's hosts. When
 * DownloadComplete arrives, it checks the stored file against the length the server announced and
 * only then hands the file to the installer. The constructor registers handleDownload as an
 * observer and the destructor removes it with the same arguments, so an updater never receives
 * notifications after it is gone.
 */
#include "net/OVUpdater.h"

#include "foundation/OVLogMask.h"
#include "foundation/OVModuleLoggers.h"
#include "foundation/notify/OVNotificationCenter.h"
#include "net/OVWebServices.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/http/HttpUrl.h"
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

bool OVUpdater::acceptsAddress(const OVString* url, const OVServiceDomains& domains) {
    // A null or empty url is split as an empty string. Acceptance needs a successful split, the
    // https flag, and the host, converted to UTF-16, among the service hosts.
    auto parts = platform::HttpUrl::split(OVString::viewOf(url).empty() ? "" : url->utf8());
    return parts && parts->https &&
           domains.isServiceHost(platform::TextCodec::utf8ToUtf16(parts->host));
}

bool OVUpdater::update(const OVString* url) {
    if (OVString::viewOf(url).empty()) {
        gLogUpdater->error(u"update: no package address");
        return false;
    }
    // The allowed hosts are those of the web services the downloader itself uses.
    if (!acceptsAddress(url, *downloader_->services()->domains())) {
        gLogUpdater->error(OVString::concat(
            {OVStr(u"update: refused package address (not https on a service host): ").get(),
             OVString::copy(OVLogMask::text(url->view())).get()}));
        return false;
    }
    // True only means the download began; its outcome arrives later through DownloadComplete and
    // handleDownload.
    if (!downloader_->download(url, OVString::wrap(kPackageFile).get())) {
        gLogUpdater->error(u"update: the package download could not be started");
        return false;
    }
    return true;
}

void OVUpdater::handleDownload(uint32_t, OVObject* argument) {
    // The argument is the downloader that finished, so completions of other downloaders are
    // ignored here.
    if (argument != downloader_.get() || !downloader_->isSuccess()) {
        return;
    }
    std::filesystem::path package = platform::DeviceRoot::resolve(
        platform::TextCodec::utf16ToUtf8(std::u16string_view(kPackageFile)));
    std::error_code sizeError;
    uintmax_t size = std::filesystem::file_size(package, sizeError);
    uint32_t announced = downloader_->announcedLength();
    // With 1000 bytes announced and 800 on disk, the log reads "800 bytes of the 1000" and nothing
    // is installed. When the size cannot be read, the log shows 0.
    if (sizeError || announced == 0 || size != announced) {
        gLogUpdater->error(OVString::format(
            "update: the package holds %ju bytes of the %u announced; not installed",
            sizeError ? uintmax_t{0} : size, announced));
        return;
    }
    std::string error;
    // An unset installer counts as a failure. Any text the installer wrote into error is logged
    // after the general line.
    if (!installer_ || !installer_(package, error)) {
        gLogUpdater->error(u"Failed to start process to load new CAB");
        if (!error.empty()) {
            gLogUpdater->error(OVString::fromNarrow(error));
        }
    }
}
