#pragma once

#include "foundation/OVAutoPtr.h"
#include "foundation/notify/OVNotificationDelegate.h"
#include "model/OVAccountState.h"
#include "model/OVStation.h"
#include "model/OVTrack.h"
#include "ui/OVSurface.h"
#include "ui/OVViewController.h"

#include <cstdint>

class OVMediaPlayer;
class OVWebServices;

// The screen the listener spends most time on: station name, the current cover with the
// coming one peeking out behind it, title and artist, elapsed and total time with a
// progress bar, the coming track's title, and the row of playback buttons. It learns
// everything through notifications and sends everything as commands; it only reads the
// player's position and duration and asks the web-service client for album art.
class OVNowPlayingViewController : public OVViewController, public OVNotificationDelegate {
public:
    // Control ids of the table.
    enum : int {
        StationTitleId = 1000,
        TrackInfoButtonId = 1001,
        OnDeckCoverId = 1002,
        CurrentCoverId = 1003,
        TitleId = 1004,
        ByLabelId = 1005,
        ArtistId = 1006,
        ElapsedId = 1007,
        SlashLabelId = 1008,
        DurationId = 1009,
        ProgressBarId = 1010,
        NextLabelId = 1011,
        UpNextId = 1012,
        ButtonBarId = 1013,
        ButtonBarStripId = 1014,
        PlayPauseId = 1015,
        SkipId = 1016,
        LikeId = 1017,
        DislikeId = 1018,
        UpgradeId = 1019,
    };
    static constexpr int kUpgradeButtonWidth = 124;
    static constexpr size_t kTimeTextSize = 64;

    // The process's web-service client (and through it the account state) and player.
    OVNowPlayingViewController();
    // Explicit collaborators (tests); services and player must outlive the screen. The
    // account state read is services->accountState().
    OVNowPlayingViewController(OVWebServices* services, OVMediaPlayer* player);
    ~OVNowPlayingViewController() override;

    // --- operations the controller calls ---
    void setStationTitle(OVStation* station);
    // After the account tier may have changed: an upgrade to tier 5 or more drops the
    // upgrade button and spreads the four playback buttons over the whole width.
    void refresh();
    // Coming cover first, current cover on top.
    void showAlbumArt();
    // The remaining-skips count on both looks of the skip button (basic tier only).
    void drawSkipBadge(const OVString* text);
    // Elapsed time and progress from the player.
    void updateProgress();

    // --- notification handlers ---
    void handleAlbumImageFetchNotification(uint32_t id, OVObject* argument);
    void handleUIStationSelection(uint32_t id, OVObject* argument);
    void handleNewTrackAvailable(uint32_t id, OVObject* argument);
    void handleMediaPlayerStateChange(uint32_t id, OVObject* argument);
    void handleTrackRatingChanged(uint32_t id, OVObject* argument);
    void updateProgress(uint32_t id, OVObject* argument);

    // --- overrides ---
    void createControls() override;
    bool tap(int x, int y) override;

    // --- state (read by tests and the console host) ---
    const char16_t* elapsedText() const { return elapsedText_; }
    const char16_t* durationText() const { return durationText_; }
    bool upgradeButtonShown() const { return upgradeButtonShown_; }
    const OVSurface& skipButtonNormal() const { return skipButtonNormal_; }
    const OVSurface& skipButtonPressed() const { return skipButtonPressed_; }

private:
    bool isBasicTier() const;
    OVAccountState* accountState() const;
    // The picture to draw for a track: its album art when it decoded, else the
    // web-service client's placeholder, else the table's own placeholder picture.
    OVImage* coverImageOf(OVTrack* track);
    void spreadButtons(int reserved);
    void setTimeText(char16_t* buffer, int id, const char16_t* text);
    void setShownText(int id, const OVString* text);
    // One line cut with an ellipsis to the width the control has on screen.
    OVAutoPtr<OVString> fittedText(int id, OVAutoPtr<OVString> text);
    int roomFor(int id);
    void registerHandlers(bool add);

    OVWebServices* services_;
    OVMediaPlayer* player_;
    char16_t elapsedText_[kTimeTextSize] = {};
    char16_t durationText_[kTimeTextSize] = {};
    OVSurface skipButtonNormal_;
    OVSurface skipButtonPressed_;
    bool upgradeButtonShown_ = false;
    OVAutoPtr<OVImage> fallbackCover_;
};
