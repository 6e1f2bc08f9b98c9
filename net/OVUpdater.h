#pragma once

#include "foundation/OVAutoPtr.h"
#include "foundation/OVString.h"
#include "foundation/notify/OVNotificationDelegate.h"
#include "net/OVDownloader.h"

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

    // Starts downloading the package at url. An empty address, or one the connection
    // layer cannot request, starts nothing and is only logged: an update that cannot be
    // fetched is not reported, like a failed package download.
    void update(const OVString* url);

    // The observer of DownloadComplete: installs the package when its own download
    // finished with status 200.
    void handleDownload(uint32_t id, OVObject* argument);

    void setInstaller(Installer installer) { installer_ = std::move(installer); }
    OVAutoPtr<OVDownloader> downloader() const { return downloader_; }

private:
    OVAutoPtr<OVDownloader> downloader_;
    Installer installer_;
};
