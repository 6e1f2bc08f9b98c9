#pragma once

#include "foundation/OVAutoPtr.h"
#include "foundation/OVString.h"
#include "foundation/notify/OVNotificationDelegate.h"
#include "net/OVDownloader.h"
#include "net/OVServiceDomains.h"

#include <filesystem>
#include <functional>
#include <string>

class OVObject;

// Downloads a new client package and hands it to the desktop's default handler for its
// type, which installs it. Observes DownloadComplete for as long as it exists.
class OVUpdater : public OVNotificationDelegate {
public:
    // The device path the package is stored at.
    static constexpr char16_t kPackageFile[] = u"\\Temp\\OrvellaRadio.CAB";

    // Opens a downloaded package; true when a handler took it. By default the desktop's
    // handler for the file's type; tests install their own.
    using Installer = std::function<bool(const std::filesystem::path& file, std::string& error)>;

    explicit OVUpdater(OVAutoPtr<OVDownloader> downloader = OVMake<OVDownloader>());
    ~OVUpdater();
    OVUpdater(const OVUpdater&) = delete;
    OVUpdater& operator=(const OVUpdater&) = delete;

    // Starts downloading the package at url. Returns false, having started nothing (and
    // logged why), for an empty address, one that acceptsAddress refuses or one the
    // connection layer cannot request: the caller fails the update.
    [[nodiscard]] bool update(const OVString* url);

    // Whether a package may come from url: only an https address on one of the service's
    // hosts. The package is installed with the user's rights; a plain-HTTP download (or
    // one from anywhere else) would let whoever sits on the network choose what runs.
    static bool acceptsAddress(const OVString* url, const OVServiceDomains& domains);

    // The observer of DownloadComplete: installs the package when its own download
    // finished with status 200 and the file holds exactly the length the server
    // announced (a package cut short, or one of unknown length, is never installed).
    void handleDownload(uint32_t id, OVObject* argument);

    void setInstaller(Installer installer) { installer_ = std::move(installer); }
    OVAutoPtr<OVDownloader> downloader() const { return downloader_; }

private:
    OVAutoPtr<OVDownloader> downloader_;
    Installer installer_;
};
