#pragma once

#include "foundation/OVObject.h"
#include "foundation/OVString.h"
#include "platform/media/AudioPlayer.h"

#include <cstdint>

// The player's generic event sink: one handler per player event, each writing its log
// line on the "CWMPEventSink" logger and doing nothing else. Subclasses override the
// events they act on. The player backend calls in through AudioPlayerListener, always on
// the main thread.
class CWMPEventSink : public OVObject, public platform::AudioPlayerListener {
public:
    CWMPEventSink() = default;

    virtual void OpenStateChange(int32_t NewState);
    virtual void PlayStateChange(int32_t NewState);
    virtual void AudioLanguageChange(int32_t LangID);
    virtual void StatusChange();
    virtual void ScriptCommand(const OVString* scType, const OVString* Param);
    virtual void NewStream();
    virtual void Disconnect(int32_t Result);
    virtual void Buffering(bool Start);
    virtual void Error();
    virtual void Warning(int32_t WarningType, int32_t Param, const OVString* Description);
    virtual void EndOfStream(int32_t Result);
    virtual void PositionChange(double oldPosition, double newPosition);
    virtual void MarkerHit(int32_t MarkerNum);
    virtual void DurationUnitChange(int32_t NewDurationUnit);
    virtual void CdromMediaChange(int32_t CdromNum);
    virtual void PlaylistChange(OVObject* Playlist, int32_t change);
    virtual void CurrentPlaylistChange(int32_t change);
    virtual void CurrentPlaylistItemAvailable(const OVString* itemName);
    virtual void MediaChange(OVObject* Item);
    virtual void CurrentMediaItemAvailable(const OVString* itemName);
    virtual void CurrentItemChange(OVObject* pdispMedia);
    virtual void MediaCollectionChange();
    virtual void MediaCollectionAttributeStringAdded(const OVString* attribName,
                                                     const OVString* attribVal);
    virtual void MediaCollectionAttributeStringRemoved(const OVString* attribName,
                                                       const OVString* attribVal);
    virtual void MediaCollectionAttributeStringChanged(const OVString* attribName,
                                                       const OVString* oldAttribVal,
                                                       const OVString* newAttribVal);
    virtual void PlaylistCollectionChange();
    virtual void PlaylistCollectionPlaylistAdded(const OVString* PlaylistName);
    virtual void PlaylistCollectionPlaylistRemoved(const OVString* PlaylistName);
    virtual void PlaylistCollectionPlaylistSetAsDeleted(const OVString* PlaylistName,
                                                        bool IsDeleted);
    virtual void ModeChange(const OVString* ModeName, bool NewValue);
    // Null when the player could not say what went wrong.
    virtual void MediaError(const platform::MediaErrorInfo* pMediaObject);
    virtual void OpenPlaylistSwitch(OVObject* pItem);
    virtual void DomainChange(const OVString* domain);
    virtual void SwitchedToPlayerApplication();
    virtual void SwitchedToControl();
    virtual void PlayerDockedStateChange();
    virtual void PlayerReconnect();
    // Pointer and key input of a windowed player: there is none, so nothing is logged.
    virtual void Click() {}
    virtual void DoubleClick() {}
    virtual void KeyDown() {}
    virtual void KeyPress() {}
    virtual void KeyUp() {}
    virtual void MouseDown() {}
    virtual void MouseMove() {}
    virtual void MouseUp() {}

    // The backend's events, forwarded to the handlers above.
    void onOpenStateChange(int32_t newState) override { OpenStateChange(newState); }
    void onPlayStateChange(int32_t newState) override { PlayStateChange(newState); }
    void onStatusChange() override { StatusChange(); }
    void onBuffering(bool start) override { Buffering(start); }
    void onEndOfStream(int32_t result) override { EndOfStream(result); }
    void onError() override { Error(); }
    void onMediaError(const platform::MediaErrorInfo* error) override { MediaError(error); }
};
