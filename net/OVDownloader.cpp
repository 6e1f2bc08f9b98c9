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
    // The request holds this downloader as its context, so that it stays alive until
    // its outcome has been delivered even if its owner lets go of it first.
    return services_->connection()->downloadURL(
        url, services_->authHeader().get(), filePath_.get(), this, this,
        OVURLConnection::callback(&OVDownloader::onDataSuccess),
        OVURLConnection::callback(&OVDownloader::onDataError));
}

void OVDownloader::onDataSuccess(const uint8_t*, const uint32_t*, uint32_t status, OVObject*) {
    status_ = status;
    OVNotificationCenter::defaultCenter()->postNotification(DownloadComplete, this);
}

void OVDownloader::onDataError(uint32_t, OVObject*) {
    if (filePath_->length() != 0) {
        platform::File::remove(platform::DeviceRoot::resolve(filePath_->utf8()));
    }
    gLogDownloader->error(OVString::concat({OVStr(u"onDataError for ").get(), filePath_.get()}));
}
