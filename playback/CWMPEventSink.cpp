/*
 * Gives every player event handler a body that writes one line naming the event and its arguments
 * on the gLogWMPEventSink logger, and does nothing else; a subclass override replaces that line.
 * Handlers share four helpers: text turns a possibly null string into UTF-8, flag spells a bool,
 * and two logDebug overloads check the logger first, so no handler needs its own check. Only
 * MediaError logs at error level; every other handler logs at debug. No state is kept between
 * calls, so handlers can be called in any order and any number of times.
 */
#include "playback/CWMPEventSink.h"

#include "foundation/OVModuleLoggers.h"

#include <string>

namespace {

// A null string logs as empty text, so ScriptCommand with a null Param writes "Param()" rather
// than failing.
std::string text(const OVString* s) {
    return s != nullptr ? s->utf8() : std::string();
}

// Booleans appear in the log as TRUE or FALSE, as in "Buffering Start(TRUE)".
const char* flag(bool value) {
    return value ? "TRUE" : "FALSE";
}

// The line is already formatted before this call, even when no logger is set; in that case it is
// simply dropped.
void logDebug(OVAutoPtr<OVString> line) {
    if (gLogWMPEventSink) {
        gLogWMPEventSink->debug(std::move(line));
    }
}

// For handlers without arguments: the fixed literal is passed as a view, with no formatting step.
void logDebug(std::u16string_view line) {
    if (gLogWMPEventSink) {
        gLogWMPEventSink->debug(line);
    }
}

} // namespace

void CWMPEventSink::OpenStateChange(int32_t NewState) {
    logDebug(OVString::format("OpenStateChange NewState(%d)", NewState));
}

void CWMPEventSink::PlayStateChange(int32_t NewState) {
    logDebug(OVString::format("PlayStateChange NewState(%d)", NewState));
}

void CWMPEventSink::AudioLanguageChange(int32_t LangID) {
    logDebug(OVString::format("AudioLanguageChange LangID(%d)", LangID));
}

void CWMPEventSink::StatusChange() {
    logDebug(u"StatusChange");
}

void CWMPEventSink::ScriptCommand(const OVString* scType, const OVString* Param) {
    // The std::string temporaries returned by text live until the end of the full expression, so
    // their c_str() pointers stay valid while format reads them.
    logDebug(OVString::format("ScriptCommand scType(%s) Param(%s)", text(scType).c_str(),
                              text(Param).c_str()));
}

void CWMPEventSink::NewStream() {
    logDebug(u"NewStream");
}

void CWMPEventSink::Disconnect(int32_t Result) {
    logDebug(OVString::format("Disconnect Result(%d)", Result));
}

void CWMPEventSink::Buffering(bool Start) {
    logDebug(OVString::format("Buffering Start(%s)", flag(Start)));
}

void CWMPEventSink::Error() {
    logDebug(u"Error");
}

void CWMPEventSink::Warning(int32_t WarningType, int32_t Param, const OVString* Description) {
    logDebug(OVString::format("Warning WarningType(%d) Param(%d) Description(%s)", WarningType,
                              Param, text(Description).c_str()));
}

void CWMPEventSink::EndOfStream(int32_t Result) {
    logDebug(OVString::format("EndOfStream Result(%d)", Result));
}

// Both positions are truncated toward zero to fit %d, so a move from 12.9 to 30.2 logs
// oldPosition(12) newPosition(30).
void CWMPEventSink::PositionChange(double oldPosition, double newPosition) {
    logDebug(OVString::format("PositionChange oldPosition(%d) newPosition(%d)",
                              static_cast<int>(oldPosition), static_cast<int>(newPosition)));
}

void CWMPEventSink::MarkerHit(int32_t MarkerNum) {
    logDebug(OVString::format("MarkerHit MarkerNum(%d)", MarkerNum));
}

void CWMPEventSink::DurationUnitChange(int32_t NewDurationUnit) {
    logDebug(OVString::format("DurationUnitChange NewDurationUnit(%d)", NewDurationUnit));
}

void CWMPEventSink::CdromMediaChange(int32_t CdromNum) {
    logDebug(OVString::format("CdromMediaChange CdromNum(%d)", CdromNum));
}

// The playlist object is ignored; only the change code is logged.
void CWMPEventSink::PlaylistChange(OVObject*, int32_t change) {
    logDebug(OVString::format("PlaylistChange change(%d)", change));
}

void CWMPEventSink::CurrentPlaylistChange(int32_t change) {
    logDebug(OVString::format("CurrentPlaylistChange change(%d)", change));
}

void CWMPEventSink::CurrentPlaylistItemAvailable(const OVString* itemName) {
    logDebug(
        OVString::format("CurrentPlaylistItemAvailable  itemName(%s)", text(itemName).c_str()));
}

// The item argument is ignored, as in the other object-carrying handlers below; only the event
// name is logged.
void CWMPEventSink::MediaChange(OVObject*) {
    logDebug(u"MediaChange");
}

void CWMPEventSink::CurrentMediaItemAvailable(const OVString* itemName) {
    logDebug(OVString::format("CurrentMediaItemAvailable itemName(%s)", text(itemName).c_str()));
}

void CWMPEventSink::CurrentItemChange(OVObject*) {
    logDebug(u"CurrentItemChange");
}

void CWMPEventSink::MediaCollectionChange() {
    logDebug(u"MediaCollectionChange");
}

void CWMPEventSink::MediaCollectionAttributeStringAdded(const OVString* attribName,
                                                        const OVString* attribVal) {
    logDebug(OVString::format("MediaCollectionAttributeStringAdded attribName(%s) attribVal(%s)",
                              text(attribName).c_str(), text(attribVal).c_str()));
}

void CWMPEventSink::MediaCollectionAttributeStringRemoved(const OVString* attribName,
                                                          const OVString* attribVal) {
    logDebug(OVString::format("MediaCollectionAttributeStringRemoved attribName(%s) attribVal(%s)",
                              text(attribName).c_str(), text(attribVal).c_str()));
}

void CWMPEventSink::MediaCollectionAttributeStringChanged(const OVString* attribName,
                                                          const OVString* oldAttribVal,
                                                          const OVString* newAttribVal) {
    logDebug(OVString::format(
        "MediaCollectionAttributeStringChanged attribName(%s) oldAttribVal(%s) newAttribVal(%s)",
        text(attribName).c_str(), text(oldAttribVal).c_str(), text(newAttribVal).c_str()));
}

void CWMPEventSink::PlaylistCollectionChange() {
    logDebug(u"PlaylistCollectionChange");
}

void CWMPEventSink::PlaylistCollectionPlaylistAdded(const OVString* PlaylistName) {
    logDebug(OVString::format("PlaylistCollectionPlaylistAdded PlaylistName(%s)",
                              text(PlaylistName).c_str()));
}

void CWMPEventSink::PlaylistCollectionPlaylistRemoved(const OVString* PlaylistName) {
    logDebug(OVString::format("PlaylistCollectionPlaylistRemoved PlaylistName(%s)",
                              text(PlaylistName).c_str()));
}

void CWMPEventSink::PlaylistCollectionPlaylistSetAsDeleted(const OVString* PlaylistName,
                                                           bool IsDeleted) {
    logDebug(
        OVString::format("PlaylistCollectionPlaylistSetAsDeleted PlaylistName(%s) IsDeleted(%s)",
                         text(PlaylistName).c_str(), flag(IsDeleted)));
}

void CWMPEventSink::ModeChange(const OVString* ModeName, bool NewValue) {
    logDebug(OVString::format("ModeChange ModeName(%s) NewValue(%s)", text(ModeName).c_str(),
                              flag(NewValue)));
}

// Each field falls back to "unknown" on its own: a null object leaves both, a zero code leaves
// only code, and an empty description leaves only description.
void CWMPEventSink::MediaError(const platform::MediaErrorInfo* pMediaObject) {
    std::string code = "unknown";
    std::string description = "unknown";
    if (pMediaObject != nullptr) {
        if (pMediaObject->code != 0) {
            // snprintf never writes past the 16 chars of hex, so a code of 255 becomes "0xff" and
            // longer output is cut to fit.
            char hex[16];
            std::snprintf(hex, sizeof hex, "0x%x", static_cast<unsigned>(pMediaObject->code));
            code = hex;
        }
        if (!pMediaObject->description.empty()) {
            description = pMediaObject->description;
        }
    }
    // Error level, unlike the other handlers, but still skipped when the logger is not set.
    if (gLogWMPEventSink) {
        gLogWMPEventSink->error(OVString::format("MediaError code(%s) description(%s)",
                                                 code.c_str(), description.c_str()));
    }
}

void CWMPEventSink::OpenPlaylistSwitch(OVObject*) {
    logDebug(u"OpenPlaylistSwitch");
}

void CWMPEventSink::DomainChange(const OVString* domain) {
    logDebug(OVString::format("DomainChange domain(%s)", text(domain).c_str()));
}

// These last four handlers take no arguments and log only their own names.
void CWMPEventSink::SwitchedToPlayerApplication() {
    logDebug(u"SwitchedToPlayerApplication");
}

void CWMPEventSink::SwitchedToControl() {
    logDebug(u"SwitchedToControl");
}

void CWMPEventSink::PlayerDockedStateChange() {
    logDebug(u"PlayerDockedStateChange");
}

void CWMPEventSink::PlayerReconnect() {
    logDebug(u"PlayerReconnect");
}
