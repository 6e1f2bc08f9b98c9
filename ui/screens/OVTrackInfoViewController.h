#pragma once

#include "foundation/OVAutoPtr.h"
#include "foundation/OVString.h"
#include "foundation/notify/OVNotificationDelegate.h"
#include "model/OVTrack.h"
#include "ui/OVViewController.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class OVAccountState;
class OVWebServices;

// The lyrics, biography and review of the track that is playing, one page per tab. Each
// page is built here from a template and the style sheet, with the track's texts put in
// before fixed markers, and shown in the screen's HTML view. The texts arrive through the
// info-page requests of the web-service client, which attach them to the track and
// announce them; the screen asks for them whenever a tab is pressed.
class OVTrackInfoViewController : public OVViewController, public OVNotificationDelegate {
public:
    static constexpr int kHeadingId = 1000;
    static constexpr int kLyricsTabId = 1001;
    static constexpr int kBiographyTabId = 1002;
    static constexpr int kReviewTabId = 1003;
    static constexpr int kPageId = 1004;

    // services: the web-service client the pages are asked of, and whose account state
    // tells the current track and the tier; null means the process's client.
    explicit OVTrackInfoViewController(OVWebServices* services = nullptr);
    ~OVTrackInfoViewController() override;

    void createControls() override;
    bool command(int id, int code, platform::Window* control) override;
    void inlineImage(int viewId, const OVString* name, OVAutoPtr<OVImage>& image) override;

    // Notification handlers (ids 23-25, 26-28, 29-31, 32-34, 35-37).
    void handleAlbumImageFetchNotification(uint32_t id, OVObject* argument);
    void handleTrackInfoFetchNotification(uint32_t id, OVObject* argument);
    void handleAlbumInfoFetchNotification(uint32_t id, OVObject* argument);
    void handleArtistInfoFetchNotification(uint32_t id, OVObject* argument);
    void handleArtistImageFetchNotification(uint32_t id, OVObject* argument);

    // The track whose album or artist page was last built with a real picture, or null.
    OVAutoPtr<OVTrack> renderedWithPicture() const { return renderedWithPicture_; }
    // The source of the page last shown (null before the first), and how many pages
    // have been shown.
    OVAutoPtr<OVString> shownPage() const { return shownPage_; }
    int pagesShown() const { return pagesShown_; }

    // Replaces one of the text resources (193-196) for this screen only; tests use it to
    // see what a broken template does.
    void replaceTextResource(int resourceId, std::u16string_view text);

    // The loading page: a fixed prefix, the message, and the closing tags.
    static OVAutoPtr<OVString> loadingPage(std::u16string_view message);

    // One text put into a template: before the next occurrence of marker.
    struct Insertion {
        std::u16string_view marker;
        std::u16string text;
    };
    // Copies the template, putting each text in before the next occurrence of its marker
    // (searched for after the previous marker). False, and page untouched, when a marker
    // is missing.
    static bool fillTemplate(std::u16string_view pageTemplate,
                             const std::vector<Insertion>& insertions, std::u16string& page);

private:
    OVAccountState* accountState() const;
    OVAutoPtr<OVTrack> currentTrack() const;
    bool isCurrent(OVObject* argument) const;
    bool tabOn(int id);
    bool isDefaultPicture(const OVAutoPtr<OVObject>& picture) const;
    const std::u16string& textResource(int resourceId) const;

    void showPage(const OVString* page);
    void showLoading(std::u16string_view message);
    void showLyricsPage(OVTrack* track);
    void showAlbumPage(OVTrack* track);
    void showArtistPage(OVTrack* track);
    // Builds the page (or logs why not) and shows it; false when it could not be built.
    bool showBuilt(int templateId, std::vector<Insertion> insertions);

    OVWebServices* services_;
    OVAutoPtr<OVTrack> renderedWithPicture_;
    OVAutoPtr<OVString> shownPage_;
    int pagesShown_ = 0;
    // The templates and the style sheet, 193 to 196, read once.
    std::u16string resources_[4];
};
