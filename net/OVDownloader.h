#pragma once

#include "foundation/OVAutoPtr.h"
#include "foundation/OVObject.h"
#include "foundation/OVString.h"
#include "net/OVURLConnectionDelegate.h"

#include <cstdint>

class OVWebServices;

// Stores the body of a URL in a file under the device root. When the download has
// finished (whatever its HTTP status) it posts DownloadComplete with itself as the
// argument; observers check that the argument is their own downloader. A transport
// failure removes the partial file and is only logged.
//
// A downloader can be reused: each download resets the status and overwrites the file.
class OVDownloader : public OVObject, public OVURLConnectionDelegate {
public:
    // Downloads through the process's web-service client (its connection and its
    // authorization header).
    OVDownloader();
    // Downloads through the given client (tests).
    explicit OVDownloader(OVWebServices* services);

    // filePath is a device path ("\Temp\OrvellaRadio.CAB"). Returns whether the request
    // was started; when it was not, it has already ended as a failed download does (the
    // file removed, the failure logged) and nothing will be posted.
    [[nodiscard]] bool download(const OVString* url, const OVString* filePath);

    bool isSuccess() const { return status_ == 200; }
    uint32_t status() const { return status_; }
    // The body length the server announced for the last download; 0 when none.
    uint32_t announcedLength() const { return announcedLength_; }
    OVWebServices* services() const { return services_; }
    OVAutoPtr<OVString> filePath() const { return filePath_; }

    void onDataSuccess(const uint8_t* data, const uint32_t* length, uint32_t status,
                       OVObject* context);
    void onDataError(uint32_t error, OVObject* context);

private:
    OVWebServices* services_;
    OVAutoPtr<OVString> filePath_;
    uint32_t status_ = 0;
    uint32_t announcedLength_ = 0;
};
