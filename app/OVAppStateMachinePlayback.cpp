// The playback flow: choosing what to play, the next-track loop, the player's events and
// the listener's playback commands.
#include "app/OVAppScreens.h"
#include "app/OVAppStateMachine.h"
#include "foundation/OVDictionaryBase.h"
#include "foundation/OVInteger.h"
#include "foundation/OVModuleLoggers.h"
#include "foundation/OVPreferencesImpl.h"
#include "foundation/notify/OVNotificationCenter.h"
#include "foundation/notify/OVNotificationId.h"
#include "model/OVSearchResultsItem.h"
#include "model/OVStation.h"
#include "model/OVStationCategory.h"
#include "model/OVTrack.h"
#include "net/OVWebServices.h"
#include "platform/loop/Timer.h"
#include "playback/OVMediaPlayer.h"
#include "resources/OVCommand.h"
#include "resources/OVResourceId.h"
#include "ui/OVViewController.h"

namespace {

using N = OVNotificationId;

// A null text never matches, whatever value is given.
bool textIs(const OVAutoPtr<OVString>& text, std::u16string_view value) {
    return text && text->equals(value);
}

bool sameText(const OVAutoPtr<OVString>& a, const OVAutoPtr<OVString>& b) {
    // Both texts must exist and the first must be non-empty. Two tracks with empty album ids
    // therefore never count as the same album.
    return a && b && a->length() > 0 && a->equals(OVString::viewOf(b.get()));
}

OVAutoPtr<OVTrack> trackFor(OVDictionary* result, std::u16string_view key) {
    OVAutoPtr<OVObject> value;
    // A missing dictionary, a missing key, or a value that is not an OVTrack all give an empty
    // pointer.
    if (result == nullptr || !result->lookup(key, value)) {
        return {};
    }
    return OVAutoPtr<OVTrack>(dynamic_cast<OVTrack*>(value.get()));
}

void postRatingChanged(OVTrack* track) {
    OVNotificationCenter::defaultCenter()->postNotification(N::TrackRatingChanged, track);
}

} // namespace

bool OVAppStateMachine::canSkip(const OVTrack* track) {
    // A track is skippable unless its skips text is exactly "0", its skip text is exactly "no", or
    // it is already marked skipped. Missing texts do not block a skip.
    return track != nullptr && !textIs(track->skips(), u"0") && !textIs(track->skip(), u"no") &&
           !track->skipped();
}

// --- the loop ---

void OVAppStateMachine::switchToStation(OVStation* station) {
    // Unattended values are applied even when the same station is chosen again.
    OVPreferencesImpl::instance()->applyUnattendedValues();
    OVAutoPtr<OVStation> oldStation = accountState_->currentStation();
    // Stations are compared by pointer, so a different object for the same station counts as a
    // change.
    if (station == oldStation.get()) {
        if (loopEnded_) {
            // The station's loop ended on a refused or failed request: choosing it again
            // asks once more instead of leaving the listener with nothing.
            requestNextTrack();
        }
        return;
    }
    cancelNextTrackRetry();
    mediaPlayer_->stop();
    // The old track is read before the current and on-deck tracks are cleared, because
    // changeStation is given both the old station and the old track. The next track is not
    // requested here; handleStationChangeNotification asks for it on success and failure alike.
    OVAutoPtr<OVTrack> oldTrack = accountState_->currentTrack();
    accountState_->setCurrentStation(OVAutoPtr<OVStation>(station));
    accountState_->setCurrentTrack(nullptr);
    accountState_->setOnDeckTrack(nullptr);
    webServices_->changeStation(oldStation.get(), oldTrack.get());
}

void OVAppStateMachine::requestNextTrack() {
    OVAutoPtr<OVStation> station = accountState_->currentStation();
    if (!station) {
        // Nothing to ask for: signed out, or no station chosen yet.
        return;
    }
    if (nextTrackInFlight_) {
        // One request at a time: the service keeps one play-out per listener. An answer
        // still due for this station serves this call too; one due for a station left
        // since is dropped when it comes, and this station is asked for then.
        return;
    }
    // A request now makes a pending retry needless; the back-off goes on from where it
    // was until an answer arrives.
    retryTimer_->stop();
    // The station is recorded so answerIsStale can tell, when the answer comes, whether the
    // listener has moved on. Clearing loopEnded_ here means any failure must set it again.
    nextTrackInFlight_ = true;
    nextTrackStation_ = station;
    loopEnded_ = false;
    webServices_->fetchNextTrack(station.get(), accountState_->currentTrack().get());
}

bool OVAppStateMachine::answerIsStale() {
    // An answer that arrives with no request marked in flight is never treated as stale.
    bool stale = nextTrackInFlight_ && nextTrackStation_ != accountState_->currentStation();
    // The in-flight state is cleared on every answer, stale or not, so the next requestNextTrack
    // can go out. For a stale answer this must happen before the requestNextTrack below, or that
    // call would return at once.
    nextTrackInFlight_ = false;
    nextTrackStation_ = nullptr;
    if (stale) {
        gLogAppStateMachine->info(u"handleNextTrackFetchNotification: answer for a station "
                                  u"no longer playing ignored");
        requestNextTrack();
    }
    return stale;
}

void OVAppStateMachine::handleStationChangeNotification(uint32_t id, OVObject*) {
    if (id == N::StationChangeSuccess) {
        gLogAppStateMachine->info(u"handleStationChangeNotification: Success");
    } else {
        gLogAppStateMachine->error(u"handleStationChangeNotification: FailureNetwork");
    }
    requestNextTrack();
}

void OVAppStateMachine::handleNextTrackFetchNotification(uint32_t id, OVObject* argument) {
    // The handlers reached from here can pop screens and post notifications, so the machine keeps
    // a reference to itself until this handler returns.
    OVAutoPtr<OVAppStateMachine> self(this);
    if (id == N::NextTrackFetchSuccess) {
        gLogAppStateMachine->info(u"handleNextTrackFetchNotification: Success");
        if (answerIsStale()) {
            return;
        }
        auto* result = dynamic_cast<OVDictionary*>(argument);
        if (result == nullptr) {
            // A success that carries no dictionary ends the loop without scheduling a retry.
            loopEnded_ = true;
            return;
        }
        // A real answer resets the back-off, so the next network failure starts again from the
        // first delay.
        cancelNextTrackRetry();
        OVAutoPtr<OVTrack> next = trackFor(result, u"nextTrack");
        // The on-deck track is read before setOnDeckTrack replaces it. Otherwise its cover could
        // not be reused.
        OVAutoPtr<OVTrack> previousOnDeck = accountState_->onDeckTrack();
        accountState_->setCurrentTrack(next);
        if (next && previousOnDeck && sameText(previousOnDeck->albumid(), next->albumid())) {
            // The cover of the announced track is already here: no second download.
            next->setAlbumArtImage(previousOnDeck->albumArtImage());
        }
        accountState_->setOnDeckTrack(trackFor(result, u"onDeckTrack"));
        // The notification carries the whole result, not just the new current track.
        OVNotificationCenter::defaultCenter()->postNotification(N::NewTrackAvailable, result);
        return;
    }
    if (id == N::NextTrackFetchFailureNetwork) {
        gLogAppStateMachine->error(u"handleNextTrackFetchNotification: FailureNetwork");
        if (!answerIsStale()) {
            // Nothing will play until an answer comes: say so on the play toggle, and ask
            // again later instead of leaving the station silent for good.
            loopEnded_ = true;
            mediaPlayer_->stop();
            scheduleNextTrackRetry();
        }
        return;
    }
    // Any other notification id is ignored, and the in-flight state is left untouched.
    if (id != N::NextTrackFetchFailure) {
        return;
    }
    gLogAppStateMachine->error(u"handleNextTrackFetchNotification: Failure");
    if (answerIsStale()) {
        return;
    }
    // The service answered: the network is back, whatever it said.
    cancelNextTrackRetry();
    auto* code = dynamic_cast<OVInteger*>(argument);
    // An argument that is not an integer counts as code 0 and gets the parsing-error message.
    int32_t value = code != nullptr ? code->intValue() : 0;
    // Every refusal but an expired token ends the loop until the listener acts.
    loopEnded_ = value != 401;
    const char16_t* title = u"Oops!";
    OVAutoPtr<OVString> text;
    const char16_t* button = u"Back";
    int32_t command = OVCommand::Back;
    int softKeys = OVResourceId::BarBack;
    // Codes with their own dialog choose title, text, button, button command and soft keys here.
    // Cases that return instead of breaking (401, 403) show no message.
    switch (value) {
    case 0:
        gLogAppStateMachine->error(u"NextTrack 0: XML parsing error");
        text = OVString::copy(u"Something went wrong. Skip to the next track.");
        break;
    case 302:
        gLogAppStateMachine->error(u"NextTrack 302: Maintenance window; try again later");
        title = u"Maintenance In Progress";
        text = OVString::copy(u"We are currently performing maintenance on our service. Please "
                              u"try again in a few minutes.");
        break;
    case 400:
        gLogAppStateMachine->error(u"NextTrack 400: Geofenced");
        title = u"Outside of Orvella Service Area";
        text = OVString::copy(
            u"We have detected that you are outside the United States. Orvella does not "
            u"currently have licenses to play music outside the U.S. If our determination is "
            u"incorrect, please contact Customer Support via email.");
        break;
    case 401:
        gLogAppStateMachine->error(u"NextTrack 401: Ws-token expired: re-auth");
        // The token's success asks for the next track again.
        webServices_->fetchWSToken();
        return;
    case 403:
        gLogAppStateMachine->error(u"NextTrack 403: Skip limit reached");
        // The flag is set before the dialog is shown.
        upgradeFromSkipLimit_ = true;
        showSkipLimitDialog();
        return;
    case 200:
    case 404:
        gLogAppStateMachine->error(u"NextTrack 404: Station exhausted");
        title = u"Station Exhausted";
        text = OVString::copy(u"Due to licensing restrictions, this station cannot continue.  "
                              u"Please pick a different station and try this one later.");
        button = u"Choose Station";
        command = OVCommand::ShowCategoriesReplacingMessage;
        softKeys = OVResourceId::BarChooseStationSettings;
        break;
    case 444:
        gLogAppStateMachine->error(u"NextTrack 444: Bump/revoked");
        title = u"Please Sign In Again";
        text = OVString::copy(
            u"We have detected that you are currently signed in to our service on another "
            u"device. Please sign in again to continue using our service from this device.");
        button = u"Sign In";
        command = OVCommand::SignInAgain;
        softKeys = OVResourceId::BarSignInAgainSettings;
        break;
    case 445:
        gLogAppStateMachine->error(u"NextTrack 445: Free user track limit reached (must register)");
        title = u"Registration Required";
        text = OVString::copy(u"You have reached the track limit for free users. In order to "
                              u"keep using Orvella Radio you must sign up for a free account.");
        button = u"Sign In";
        command = OVCommand::SignOutAfterTrackLimit;
        softKeys = OVResourceId::BarSignInTrackLimit;
        break;
    case 446:
        gLogAppStateMachine->error(
            u"NextTrack 446: Free user track limit reached (daily, must register)");
        title = u"Registration Required";
        text = OVString::copy(u"You have reached the time limit for free users. In order to "
                              u"keep using Orvella Radio you must sign up for a free account.");
        button = u"Sign In";
        command = OVCommand::SignOutAfterTimeLimit;
        softKeys = OVResourceId::BarSignInTimeLimit;
        break;
    default:
        gLogAppStateMachine->error(u"NextTrack: unknown error");
        // Example: code 500 gives "Something went wrong (error 500)…". The loop is also ended,
        // because 500 is not 401.
        text = OVString::format("Something went wrong (error %d). Skip to the next track.", value);
        gLogAppStateMachine->error(text);
        break;
    }
    showMessage(title, text.get(), button, command, softKeys, 0);
}

// --- asking again after the network failed ---

int OVAppStateMachine::nextRetryDelaySeconds(int previousSeconds) {
    // Zero or a negative value starts the back-off at kFirstRetrySeconds.
    if (previousSeconds <= 0) {
        return kFirstRetrySeconds;
    }
    // Each later delay doubles. A previous delay of at least half of kLongestRetrySeconds jumps
    // straight to the longest, so doubling never passes it. Example: 40 with a longest of 60 gives
    // 60, not 80.
    return previousSeconds >= kLongestRetrySeconds / 2 ? kLongestRetrySeconds : previousSeconds * 2;
}

bool OVAppStateMachine::nextTrackRetryPending() const {
    return retryTimer_->isActive();
}

void OVAppStateMachine::scheduleNextTrackRetry() {
    OVAutoPtr<OVStation> station = accountState_->currentStation();
    // With no station or when signed out, no timer starts and the stored delay is left as it was.
    if (!station || !signedIn()) {
        return;
    }
    // The delay is stored before the timer starts, so the next failure doubles from this value.
    retryDelaySeconds_ = nextRetryDelaySeconds(retryDelaySeconds_);
    gLogAppStateMachine->info(
        OVString::format("Next track asked for again in %d s", retryDelaySeconds_));
    // The lambda captures this without a reference. retryNextTrack takes one itself once the timer
    // fires.
    retryTimer_->start(
        static_cast<unsigned>(retryDelaySeconds_) * 1000U,
        [this] { retryNextTrack(u"Next track asked for again"); }, false);
}

void OVAppStateMachine::retryNextTrack(const char16_t* why) {
    OVAutoPtr<OVAppStateMachine> self(this);
    // The timer is stopped first because this is also reached from handleNetworkChange and resume
    // while the timer is still waiting. The back-off delay is kept here.
    retryTimer_->stop();
    // Choosing another station and signing out end a waiting retry themselves; this only
    // makes sure there is still a station to ask for.
    if (!accountState_->currentStation() || !signedIn()) {
        cancelNextTrackRetry();
        return;
    }
    gLogAppStateMachine->info(why);
    requestNextTrack();
}

void OVAppStateMachine::cancelNextTrackRetry() {
    retryTimer_->stop();
    // Resetting the delay to 0 makes the next scheduled retry use the first delay again.
    retryDelaySeconds_ = 0;
}

void OVAppStateMachine::handleNetworkChange(bool available) {
    // A network return with no retry waiting does nothing. A loop ended by a refusal is not
    // restarted here.
    if (available && retryTimer_->isActive()) {
        retryNextTrack(u"Network back: next track asked for at once");
    }
}

void OVAppStateMachine::handleNewTrackAvailable(uint32_t, OVObject*) {
    gLogAppStateMachine->info(u"handleNewTrackAvailable");
    OVAutoPtr<OVTrack> track = accountState_->currentTrack();
    if (track) {
        // Nothing plays when there is no current track, for example after a success that had no
        // "nextTrack" entry.
        mediaPlayer_->play(track->URL().get());
    }
}

void OVAppStateMachine::handleMediaPlayerStateChange(uint32_t, OVObject* argument) {
    auto* state = dynamic_cast<OVInteger*>(argument);
    // A state that is not an integer is read as 0. Only kMediaEnded moves the loop on; every other
    // state is only logged.
    int32_t value = state != nullptr ? state->intValue() : 0;
    gLogAppStateMachine->info(OVString::format("handleMediaPlayerStateChange (%d)", value));
    if (value == kMediaEnded) {
        requestNextTrack();
    }
}

void OVAppStateMachine::handlePlaybackTick(uint32_t, OVObject*) {
    // Twice a second while playing: nothing to log. A skipped track keeps the seconds it
    // was skipped at; a tick queued before a track change finds the new track (or none).
    double position = mediaPlayer_->currentPosition();
    OVAutoPtr<OVTrack> track = accountState_->currentTrack();
    if (track && !track->skipped()) {
        // Adding 0.5 before truncating rounds to the nearest second. Example: 12.6 s is stored as
        // 13 and 12.4 s as 12.
        track->setElapsedSeconds(static_cast<int32_t>(position + 0.5));
    }
}

void OVAppStateMachine::handlePhoneStateChange(uint32_t id, OVObject*) {
    // Only an incoming call acts; every other phone state is ignored. The pause goes through
    // postCommand instead of a direct pause() call.
    if (id == N::PhoneIncomingCall) {
        postCommand(OVCommand::Pause);
    }
}

// --- choosing what to play ---

void OVAppStateMachine::handleUICategorySelection(uint32_t, OVObject* argument) {
    gLogAppStateMachine->info(u"handleUICategorySelection");
    auto* category = dynamic_cast<OVStationCategory*>(argument);
    // A selection argument that is not a category is ignored.
    if (category == nullptr) {
        return;
    }
    push(OVAppScreens::stations(category).get(), 0);
}

void OVAppStateMachine::handleUIStationSelection(uint32_t, OVObject* argument) {
    OVAutoPtr<OVAppStateMachine> self(this);
    gLogAppStateMachine->info(u"handleUIStationSelection");
    // The argument is held before the pops, which may release the screen it came from.
    OVAutoPtr<OVStation> station(dynamic_cast<OVStation*>(argument));
    OVAutoPtr<OVViewController> below = screenAtDepth(1);
    if (below) {
        below->setVisible(false);
    }
    pop(0);
    pop(10);
    // The screens are popped even when the argument is not a station. In that case no station
    // change follows.
    if (station) {
        switchToStation(station.get());
    }
}

void OVAppStateMachine::handleUISearchSelection(uint32_t, OVObject*) {
    gLogAppStateMachine->info(u"handleUISearchSelection");
    push(OVAppScreens::search().get(), 0);
}

void OVAppStateMachine::search() {
    OVAutoPtr<OVViewController> top = screenAtDepth(0);
    OVAutoPtr<OVString> query = OVAppScreens::readSearchQuery(top.get());
    // With no query, nothing is stored and no request is sent.
    if (!query) {
        return;
    }
    // The query is kept in the account state because the results screen later reads it from there.
    accountState_->setSearchQuery(query);
    webServices_->fetchSearchResults(accountState_->searchQuery().get());
}

void OVAppStateMachine::handleNewSearchResults(uint32_t id, OVObject* argument) {
    switch (id) {
    case N::SearchResultsSuccess: {
        gLogAppStateMachine->info(u"handleNewSearchResults: Success");
        // Results that arrive after the stack has emptied are dropped.
        if (!screenAtDepth(0)) {
            return;
        }
        OVAutoPtr<OVViewController> results =
            OVAppScreens::searchResults(argument, accountState_->searchQuery().get());
        push(results.get(), 1);
        break;
    }
    // Failures are only logged; no message is shown to the listener.
    case N::SearchResultsFailure:
        gLogAppStateMachine->error(u"handleNewSearchResults: Failure");
        break;
    case N::SearchResultsFailureNetwork:
        gLogAppStateMachine->error(u"handleNewSearchResults: FailureNetwork");
        break;
    default:
        break;
    }
}

void OVAppStateMachine::handleUISearchResultSelection(uint32_t, OVObject* argument) {
    if (auto* item = dynamic_cast<OVSearchResultsItem*>(argument)) {
        webServices_->buildStation(item);
    }
}

void OVAppStateMachine::handleBuildStation(uint32_t id, OVObject* argument) {
    OVAutoPtr<OVAppStateMachine> self(this);
    switch (id) {
    case N::BuildStationSuccess: {
        gLogAppStateMachine->info(u"handleBuildStation: Success");
        OVAutoPtr<OVStation> station(dynamic_cast<OVStation*>(argument));
        // The screens are popped even when the argument is not a station.
        pop(0);
        pop(10);
        if (!station) {
            return;
        }
        // The title goes to whichever screen is on top after the pops.
        OVAutoPtr<OVViewController> top = screenAtDepth(0);
        OVAppScreens::setStationTitle(top.get(), station.get());
        switchToStation(station.get());
        break;
    }
    case N::BuildStationFailure:
        gLogAppStateMachine->error(u"handleBuildStation: Failure");
        break;
    case N::BuildStationFailureNetwork:
        gLogAppStateMachine->error(u"handleBuildStation: FailureNetwork");
        break;
    default:
        break;
    }
}

// --- the listener's playback commands ---

void OVAppStateMachine::pause() {
    // Without a current track, pause does nothing, and the unattended values stay applied.
    if (!accountState_->currentTrack()) {
        return;
    }
    OVPreferencesImpl::instance()->restoreUnattendedValues();
    mediaPlayer_->pause();
}

void OVAppStateMachine::resume() {
    if (!accountState_->currentTrack()) {
        return;
    }
    // While a retry is waiting, resuming skips the player and starts the retry at once. The
    // back-off delay is kept.
    if (retryTimer_->isActive()) {
        // Nothing is loaded to resume: the listener's play asks for the next track now.
        OVPreferencesImpl::instance()->applyUnattendedValues();
        retryNextTrack(u"Next track asked for again");
        return;
    }
    OVPreferencesImpl::instance()->applyUnattendedValues();
    mediaPlayer_->resume();
}

void OVAppStateMachine::skip() {
    OVAutoPtr<OVTrack> track = accountState_->currentTrack();
    if (!track) {
        return;
    }
    // A skip marks the track first. This makes further skips take the branch below until the
    // answer comes, and it freezes the elapsed seconds in handlePlaybackTick.
    if (canSkip(track.get())) {
        track->setSkipped(true);
        mediaPlayer_->stop();
        requestNextTrack();
        return;
    }
    if (track->skipped()) {
        // A skip under way: its answer is awaited. When that answer was a failure, the
        // loop has ended on this track and skipping again asks once more.
        if (loopEnded_) {
            requestNextTrack();
        }
        return;
    }
    // Tracks whose type is "spot" or "ad" get the sponsor message rather than the skip-limit
    // dialog.
    if (textIs(track->type(), u"spot") || textIs(track->type(), u"ad")) {
        showMessage(
            u"Cannot Skip",
            OVString::copy(u"Orvella Basic Radio is free and supported by this sponsor.").get(),
            u"Back", OVCommand::Back, OVResourceId::BarBackSettings, 0);
        return;
    }
    upgradeFromSkipLimit_ = true;
    showSkipLimitDialog();
}

void OVAppStateMachine::rate(int32_t command) {
    OVAutoPtr<OVTrack> track = accountState_->currentTrack();
    if (!track) {
        return;
    }
    // Like gives "100", BanTrack gives "-100", and every other rating command gives "0".
    const char16_t* rating = command == OVCommand::Like       ? u"100"
                             : command == OVCommand::BanTrack ? u"-100"
                                                              : u"0";
    // The service is told only when the rating actually changes, and only when there is a station.
    // The rating-changed notification below is posted either way, so the screens refresh even on a
    // repeat.
    if (!textIs(track->trate(), rating)) {
        track->setTrate(OVString::copy(rating));
        OVAutoPtr<OVStation> station = accountState_->currentStation();
        if (station) {
            webServices_->rateTrack(track->pid().get(), station->sid().get(), track->trate().get());
        }
    }
    postRatingChanged(track.get());
    // A banned track is skipped through runCommand only when canSkip allows it. Otherwise it keeps
    // playing, now rated "-100".
    if (command == OVCommand::BanTrack && canSkip(track.get())) {
        runCommand(OVCommand::Skip);
    }
}

void OVAppStateMachine::banArtist() {
    OVAutoPtr<OVTrack> track = accountState_->currentTrack();
    if (!track) {
        return;
    }
    // Unlike rate, the artist ban is sent every time, whatever the track's rating was before.
    track->setTrate(OVString::copy(u"-100"));
    OVAutoPtr<OVStation> station = accountState_->currentStation();
    if (station) {
        OVAutoPtr<OVString> ban = OVString::copy(u"-100");
        webServices_->rateArtist(track->artistid().get(), station->sid().get(), ban.get());
    }
    postRatingChanged(track.get());
    if (canSkip(track.get())) {
        runCommand(OVCommand::Skip);
    }
}
