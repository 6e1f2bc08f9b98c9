#include "net/OVDownloader.h"

#include "foundation/OVModuleLoggers.h"
#include "foundation/notify/OVNotificationCenter.h"
#include "net/OVWebServices.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/fs/File.h"

OVDownloader::OVDownloader() : OVDownloader(OVWebServices::instance()) {}

OVDownloader::OVDownloader(OVWebServices* services)
    : services_(services), filePath_(OVString::copy(u"")) {}

bool OVDownloader::download(const OVString* url, const OVString* filePath) {
    filePath_ = OVString::copy(OVString::viewOf(filePath));
    status_ = 0;
    announcedLength_ = 0;
    // The request holds this downloader as its context, so that it stays alive until
    // its outcome has been delivered even if its owner lets go of it first.
    OVWebServices::Address address = services_->authorizedAddress(url);
    bool started = services_->connection()->downloadURL(
        address.url.get(), address.headers.get(), filePath_.get(), this, this,
        OVURLConnection::callback(&OVDownloader::onDataSuccess),
        OVURLConnection::callback(&OVDownloader::onDataError));
    if (!started) {
        // The file was created before the address was looked at: a download that never
        // started ends like one that failed, without an empty file left behind.
        gLogDownloader->error(OVString::concat(
            {OVStr(u"download: the request could not be started for ").get(), filePath_.get()}));
        onDataError(0, nullptr);
    }
    return started;
}

void OVDownloader::onDataSuccess(const uint8_t*, const uint32_t* length, uint32_t status,
                                 OVObject*) {
    status_ = status;
    announcedLength_ = length != nullptr ? *length : 0;
    OVNotificationCenter::defaultCenter()->postNotification(DownloadComplete, this);
}

void OVDownloader::onDataError(uint32_t, OVObject*) {
    if (filePath_->length() != 0) {
        platform::File::remove(platform::DeviceRoot::resolve(filePath_->utf8()));
    }
    gLogDownloader->error(OVString::concat({OVStr(u"onDataError for ").get(), filePath_.get()}));
}
