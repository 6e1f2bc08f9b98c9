// The playback flow: choosing what to play, the next-track loop, the player's events and
// the listener's playback commands. The screens it drives (stations, search, ban, track
// info) join the build separately; until then each entry point logs that it was reached.
#include "app/OVAppStateMachine.h"
#include "foundation/OVModuleLoggers.h"

namespace {

void reached(const char16_t* handler) {
    OVAutoPtr<OVString> line = OVString::copy(handler);
    line->append(u": not handled yet");
    gLogAppStateMachine->debug(line);
}

} // namespace

void OVAppStateMachine::handleStationChangeNotification(uint32_t, OVObject*) {
    reached(u"handleStationChangeNotification");
}

void OVAppStateMachine::handleNextTrackFetchNotification(uint32_t, OVObject*) {
    reached(u"handleNextTrackFetchNotification");
}

void OVAppStateMachine::handleNewTrackAvailable(uint32_t, OVObject*) {
    reached(u"handleNewTrackAvailable");
}

void OVAppStateMachine::handleMediaPlayerStateChange(uint32_t, OVObject*) {
    reached(u"handleMediaPlayerStateChange");
}

void OVAppStateMachine::handlePlaybackTick(uint32_t, OVObject*) {
    // Twice a second while playing: nothing to log.
}

void OVAppStateMachine::handlePhoneStateChange(uint32_t, OVObject*) {
    reached(u"handlePhoneStateChange");
}

void OVAppStateMachine::handleUICategorySelection(uint32_t, OVObject*) {
    reached(u"handleUICategorySelection");
}

void OVAppStateMachine::handleUIStationSelection(uint32_t, OVObject*) {
    reached(u"handleUIStationSelection");
}

void OVAppStateMachine::handleUISearchSelection(uint32_t, OVObject*) {
    reached(u"handleUISearchSelection");
}

void OVAppStateMachine::handleUISearchResultSelection(uint32_t, OVObject*) {
    reached(u"handleUISearchResultSelection");
}

void OVAppStateMachine::handleNewSearchResults(uint32_t, OVObject*) {
    reached(u"handleNewSearchResults");
}

void OVAppStateMachine::handleBuildStation(uint32_t, OVObject*) {
    reached(u"handleBuildStation");
}

void OVAppStateMachine::pause() {
    reached(u"pause");
}

void OVAppStateMachine::resume() {
    reached(u"resume");
}

void OVAppStateMachine::skip() {
    reached(u"skip");
}

void OVAppStateMachine::rate(int32_t) {
    reached(u"rate");
}

void OVAppStateMachine::banArtist() {
    reached(u"banArtist");
}
