#pragma once

#include "foundation/OVAutoPtr.h"
#include "foundation/OVObject.h"
#include "foundation/OVString.h"
#include "foundation/notify/OVNotificationDelegate.h"
#include "model/OVAccountState.h"

#include <cstdint>
#include <functional>
#include <memory>

class OVMediaPlayer;
class OVPhoneHandler;
class OVScreenStack;
class OVStoreResponse;
class OVUpdater;
class OVViewController;
class OVWebServices;
namespace platform {
class NetworkMonitor;
class Timer;
} // namespace platform

// The application controller. It never acts on its own: after start() it runs only inside
// the notification handlers it registered, turning service outcomes, player events and
// user commands into requests, screens, playback and messages. It alone pushes and pops
// screens and shows every alert and progress display as a message screen.
//
// One class written as its handlers: the core and navigation here, then one source file
// per flow (commands, account, playback, store).
class OVAppStateMachine : public OVObject, public OVNotificationDelegate {
public:
    // The process's controller, created on first use (from the main window's creation).
    static OVAppStateMachine* instance();
    // Whether the controller exists, without creating it.
    static bool exists();
    // Drops the process's controller (program end; a test that starts the program again).
    static void destroyInstance();

    OVAppStateMachine();
    ~OVAppStateMachine() override;

    // Registers the handlers and posts the first command (check for updates).
    void start();

    // --- account flows ---
    void handleSignUpNotification(uint32_t id, OVObject* argument);
    void handleSignInNotification(uint32_t id, OVObject* argument);
    void handleWSTokenFetchNotification(uint32_t id, OVObject* argument);
    void handleStationListFetchNotification(uint32_t id, OVObject* argument);
    void handleCheckUpdateNotification(uint32_t id, OVObject* argument);
    void handleUpdateNotification(uint32_t id, OVObject* argument);
    void handleSetExplicitNotification(uint32_t id, OVObject* argument);

    // --- playback flow ---
    // Plays station: nothing changes when it is already the current one; otherwise the
    // player stops, the change is reported and the new station's first track asked for.
    void switchToStation(OVStation* station);
    // Whether the listener may skip track: skips left, skipping allowed, not skipped yet.
    static bool canSkip(const OVTrack* track);
    // After a next-track request lost to the network, the wait before asking again after
    // one of previousSeconds (0: the first wait).
    static int nextRetryDelaySeconds(int previousSeconds);
    static constexpr int kFirstRetrySeconds = 2;
    static constexpr int kLongestRetrySeconds = 60;
    void handleStationChangeNotification(uint32_t id, OVObject* argument);
    void handleNextTrackFetchNotification(uint32_t id, OVObject* argument);
    void handleNewTrackAvailable(uint32_t id, OVObject* argument);
    void handleMediaPlayerStateChange(uint32_t id, OVObject* argument);
    void handlePlaybackTick(uint32_t id, OVObject* argument);
    void handlePhoneStateChange(uint32_t id, OVObject* argument);
    void handleUICategorySelection(uint32_t id, OVObject* argument);
    void handleUIStationSelection(uint32_t id, OVObject* argument);
    void handleUISearchSelection(uint32_t id, OVObject* argument);
    void handleUISearchResultSelection(uint32_t id, OVObject* argument);
    void handleNewSearchResults(uint32_t id, OVObject* argument);
    void handleBuildStation(uint32_t id, OVObject* argument);

    // --- user commands ---
    void handleUICommand(uint32_t id, OVObject* argument);
    // The same, called directly with a command id (no queue in between).
    void runCommand(int32_t command);

    // --- store and support flows ---
    void handleUpgradeOffers(uint32_t id, OVObject* argument);
    void handleUpgradeResponse(uint32_t id, OVObject* argument);
    void handleCancelUpgradeResponse(uint32_t id, OVObject* argument);
    void handleDoUpgrade(uint32_t id, OVObject* argument);
    void handleUploadLog(uint32_t id, OVObject* argument);
    // Opens a store address in the desktop's web browser. Replaceable, so that a run without
    // a desktop (the headless host, tests) never starts a real browser; null restores the
    // desktop's default handler.
    using BrowserLauncher = std::function<void(const OVString* address)>;
    static void setBrowserLauncher(BrowserLauncher launcher);

    // --- navigation ---
    void handleNavigationAnimationComplete(uint32_t id, OVObject* argument);
    // Runs a completion code's action directly (command 40012 and its kind run code 2).
    void runCompletion(int32_t code);

    // --- wireless LAN around the store flows ---
    void turnWLANOff(bool flag, const char16_t* from);
    void turnWLANBackOn(const char16_t* from);

    // What the create-account form holds, as the controller reads it.
    struct SignUpForm {
        OVAutoPtr<OVString> email;
        OVAutoPtr<OVString> password;
        OVAutoPtr<OVString> passwordConfirmation;
        OVAutoPtr<OVString> birthYear;
        OVAutoPtr<OVString> postalCode;
        OVAutoPtr<OVString> gender;
        OVAutoPtr<OVString> explicitContent;
        OVAutoPtr<OVString> newsletter;
    };
    // Checks the form in its fixed order against the given current year. Returns null when
    // it passes (the postal code then normalised in the form), else the message to show.
    static OVAutoPtr<OVString> validateSignUp(SignUpForm& form, int currentYear);
    // The current year by the device's local clock.
    static int localYear();

    // --- read by tests and by the screens' owner ---
    // Whether a next-track retry is waiting.
    bool nextTrackRetryPending() const;
    OVAccountState* accountState() const { return accountState_.get(); }
    bool reauthenticating() const { return reauthenticating_; }
    bool popAfterToken() const { return popAfterToken_; }
    bool upgradeFromSkipLimit() const { return upgradeFromSkipLimit_; }
    bool wlanSwitchedOff() const { return wlanSwitchedOff_; }
    bool refreshNowPlayingFlag() const { return refreshNowPlaying_; }
    bool refreshSettingsFlag() const { return refreshSettings_; }
    OVViewController* nowPlayingScreen() const { return nowPlayingScreen_; }
    OVViewController* settingsScreen() const { return settingsScreen_; }
    OVUpdater* updater() const { return updater_.get(); }

private:
    // --- the screen and message vocabulary ---
    void push(OVViewController* screen, int replaceCount, int32_t completionCode = 0,
              bool animated = false);
    void pop(int32_t completionCode);
    OVAutoPtr<OVViewController> screenAtDepth(size_t depth) const;
    // A progress display: empty title, the text, busy animation, soft keys 131.
    void showProgress(const char16_t* text, int replaceCount, int32_t completionCode);
    // A one-button message screen.
    void showMessage(const OVString* title, const OVString* text, const char16_t* button,
                     int32_t command, int softKeys, int replaceCount, bool animated = false);
    void showMessage(const char16_t* title, const OVString* text, const char16_t* button,
                     int32_t command, int softKeys, int replaceCount);
    // The only two-button message: the skip-limit dialog.
    void showSkipLimitDialog();
    // Back on the now-playing or settings screen: rebuild what was marked stale.
    void refreshAfterPop();
    void screenLeftStack(OVViewController* screen);

    // --- flows ---
    void signOut();
    void createAccount();
    void pushSignInScreen(int replaceCount);
    void pushSettingsScreen();
    void postCommand(int32_t command);
    void exitProgram();
    bool signedIn() const;
    bool playing() const;
    // The service's public web-site host, as messages name it.
    OVAutoPtr<OVString> publicHost() const;

    // Playback commands (the playback flow).
    void pause();
    void resume();
    void skip();
    void rate(int32_t command);
    void banArtist();
    void search();
    // Asks for the current station's next track, reporting the current track; at most
    // one request is under way (see the definition).
    void requestNextTrack();
    // Called with each next-track answer: true when it was for a station left since (then
    // dropped, and the current station asked for instead).
    bool answerIsStale();
    // After a next-track request lost to the network: asks again after the back-off
    // delay, or at once when the network comes back.
    void scheduleNextTrackRetry();
    void retryNextTrack(const char16_t* why);
    // Ends a pending retry and starts the back-off over.
    void cancelNextTrackRetry();
    void handleNetworkChange(bool available);

    // The player's media-ended state.
    static constexpr int32_t kMediaEnded = 8;
    // Store commands (the store flow).
    void upgrade();
    void subscriptionInfo();
    void showStoreResultMessage(const char16_t* title, const OVStoreResponse* result,
                                int replaceCount);
    OVAutoPtr<OVString> externalStoreAddress(const OVString* address, bool forLog) const;

    OVAutoPtr<OVAccountState> accountState_;
    OVWebServices* webServices_;
    OVScreenStack* screenStack_;
    OVMediaPlayer* mediaPlayer_;
    std::unique_ptr<OVUpdater> updater_;
    OVPhoneHandler* phoneHandler_;
    bool reauthenticating_ = false;
    OVViewController* nowPlayingScreen_ = nullptr;
    OVViewController* settingsScreen_ = nullptr;
    bool refreshNowPlaying_ = false;
    bool refreshSettings_ = false;
    bool upgradeFromSkipLimit_ = false;
    bool popAfterToken_ = false;
    bool wlanSwitchedOff_ = false;
    bool started_ = false;
    // The next-track request under way, and the station it was made for.
    bool nextTrackInFlight_ = false;
    OVAutoPtr<OVStation> nextTrackStation_;
    // The last next-track request failed or was refused: nothing plays until the listener
    // skips or chooses a station again.
    bool loopEnded_ = false;
    // The retry of a next-track request lost to the network, and its last wait.
    std::unique_ptr<platform::Timer> retryTimer_;
    std::unique_ptr<platform::NetworkMonitor> networkMonitor_;
    int retryDelaySeconds_ = 0;
};
