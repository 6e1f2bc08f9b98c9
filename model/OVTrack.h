/*
 * Holds one play-out entry as a set of independent values: strings, a few integers, a flag, info
 * objects and two pictures. No setter derives or updates any other field. For example, tlen and
 * trackLength, or skip, skips and skipped, stay in step only if callers set each of them.
 */
#pragma once

#include "foundation/OVAutoPtr.h"
#include "foundation/OVObject.h"
#include "foundation/OVString.h"
#include "model/OVAlbumInfo.h"
#include "model/OVArtistInfo.h"
#include "model/OVTrackInfo.h"

#include <cstdint>
#include <utility>

// One entry of a station's play-out: a track to play, an advertisement ("ad") or an
// advertisement slot still to be resolved ("spot"). An empty type means there is no track.
// The track later also carries its artwork and its info pages.
//
// Pictures are held as plain objects: decoding and drawing them belongs to the user
// interface, which the model does not depend on; the screens cast them back to images.
class OVTrack : public OVObject {
public:
    // New tracks show the shared placeholder picture until real artwork arrives.
    OVTrack();

    // The picture every new track starts with; the web-service client sets it once.
    static void setPlaceholderImage(OVAutoPtr<OVObject> image);
    // Reads under a lock, so any thread may call it. It returns whatever was last set, which is
    // the default-constructed value before setPlaceholderImage runs.
    static OVAutoPtr<OVObject> placeholderImage();

    OVAutoPtr<OVString> sid() const { return sid_; }
    OVAutoPtr<OVString> tid() const { return tid_; }
    OVAutoPtr<OVString> fid() const { return fid_; }
    OVAutoPtr<OVString> pid() const { return pid_; }
    OVAutoPtr<OVString> type() const { return type_; }
    // Text as received; nothing here converts it into trackLength.
    OVAutoPtr<OVString> tlen() const { return tlen_; }
    OVAutoPtr<OVString> artist() const { return artist_; }
    OVAutoPtr<OVString> artistid() const { return artistid_; }
    OVAutoPtr<OVString> album() const { return album_; }
    OVAutoPtr<OVString> albumid() const { return albumid_; }
    OVAutoPtr<OVString> title() const { return title_; }
    OVAutoPtr<OVString> year() const { return year_; }
    OVAutoPtr<OVString> arate() const { return arate_; }
    OVAutoPtr<OVString> trate() const { return trate_; }
    // skip, skips and skipped are three separate fields; setting one leaves the others unchanged.
    OVAutoPtr<OVString> skip() const { return skip_; }
    OVAutoPtr<OVString> copyright() const { return copyright_; }
    OVAutoPtr<OVString> upnext() const { return upnext_; }
    OVAutoPtr<OVString> upnext_albumid() const { return upnext_albumid_; }
    OVAutoPtr<OVString> URL() const { return URL_; }
    OVAutoPtr<OVString> ImpTracking() const { return ImpTracking_; }
    OVAutoPtr<OVString> skips() const { return skips_; }
    // Starts at 0 and changes only through setTrackLength.
    int32_t trackLength() const { return trackLength_; }
    int32_t audioGain() const { return audioGain_; }
    // After construction this is the placeholder that was current when the track was made. A later
    // setPlaceholderImage does not change tracks that already exist.
    OVAutoPtr<OVObject> albumArtImage() const { return albumArtImage_; }
    // The constructor sets no info objects, so these keep their default-constructed value until a
    // setter runs.
    OVAutoPtr<OVTrackInfo> trackInfo() const { return trackInfo_; }
    OVAutoPtr<OVAlbumInfo> albumInfo() const { return albumInfo_; }
    OVAutoPtr<OVArtistInfo> artistInfo() const { return artistInfo_; }
    // Starts as the same placeholder object as albumArtImage, because the constructor reads the
    // placeholder once and stores it in both fields.
    OVAutoPtr<OVObject> artistImage() const { return artistImage_; }
    // Starts false; only setSkipped changes it.
    bool skipped() const { return skipped_; }
    // Starts at 0; nothing in the class advances it.
    int32_t elapsedSeconds() const { return elapsedSeconds_; }

    void setSid(OVAutoPtr<OVString> value) { sid_ = std::move(value); }
    void setTid(OVAutoPtr<OVString> value) { tid_ = std::move(value); }
    void setFid(OVAutoPtr<OVString> value) { fid_ = std::move(value); }
    void setPid(OVAutoPtr<OVString> value) { pid_ = std::move(value); }
    void setType(OVAutoPtr<OVString> value) { type_ = std::move(value); }
    void setTlen(OVAutoPtr<OVString> value) { tlen_ = std::move(value); }
    void setArtist(OVAutoPtr<OVString> value) { artist_ = std::move(value); }
    void setArtistid(OVAutoPtr<OVString> value) { artistid_ = std::move(value); }
    void setAlbum(OVAutoPtr<OVString> value) { album_ = std::move(value); }
    void setAlbumid(OVAutoPtr<OVString> value) { albumid_ = std::move(value); }
    void setTitle(OVAutoPtr<OVString> value) { title_ = std::move(value); }
    void setYear(OVAutoPtr<OVString> value) { year_ = std::move(value); }
    void setArate(OVAutoPtr<OVString> value) { arate_ = std::move(value); }
    void setTrate(OVAutoPtr<OVString> value) { trate_ = std::move(value); }
    void setSkip(OVAutoPtr<OVString> value) { skip_ = std::move(value); }
    void setCopyright(OVAutoPtr<OVString> value) { copyright_ = std::move(value); }
    void setUpnext(OVAutoPtr<OVString> value) { upnext_ = std::move(value); }
    void setUpnext_albumid(OVAutoPtr<OVString> value) { upnext_albumid_ = std::move(value); }
    void setURL(OVAutoPtr<OVString> value) { URL_ = std::move(value); }
    void setImpTracking(OVAutoPtr<OVString> value) { ImpTracking_ = std::move(value); }
    void setSkips(OVAutoPtr<OVString> value) { skips_ = std::move(value); }
    void setTrackLength(int32_t value) { trackLength_ = value; }
    void setAudioGain(int32_t value) { audioGain_ = value; }
    // Storing null leaves null here; the track does not fall back to the placeholder.
    void setAlbumArtImage(OVAutoPtr<OVObject> value) { albumArtImage_ = std::move(value); }
    void setTrackInfo(OVAutoPtr<OVTrackInfo> value) { trackInfo_ = std::move(value); }
    void setAlbumInfo(OVAutoPtr<OVAlbumInfo> value) { albumInfo_ = std::move(value); }
    void setArtistInfo(OVAutoPtr<OVArtistInfo> value) { artistInfo_ = std::move(value); }
    // Replacing one picture leaves the other unchanged, even though both began as the same
    // placeholder.
    void setArtistImage(OVAutoPtr<OVObject> value) { artistImage_ = std::move(value); }
    void setSkipped(bool value) { skipped_ = value; }
    void setElapsedSeconds(int32_t value) { elapsedSeconds_ = value; }

private:
    OVAutoPtr<OVString> sid_;
    OVAutoPtr<OVString> tid_;
    OVAutoPtr<OVString> fid_;
    OVAutoPtr<OVString> pid_;
    OVAutoPtr<OVString> type_;
    OVAutoPtr<OVString> tlen_;
    OVAutoPtr<OVString> artist_;
    OVAutoPtr<OVString> artistid_;
    OVAutoPtr<OVString> album_;
    OVAutoPtr<OVString> albumid_;
    OVAutoPtr<OVString> title_;
    OVAutoPtr<OVString> year_;
    OVAutoPtr<OVString> arate_;
    OVAutoPtr<OVString> trate_;
    OVAutoPtr<OVString> skip_;
    OVAutoPtr<OVString> copyright_;
    OVAutoPtr<OVString> upnext_;
    OVAutoPtr<OVString> upnext_albumid_;
    OVAutoPtr<OVString> URL_;
    OVAutoPtr<OVString> ImpTracking_;
    OVAutoPtr<OVString> skips_;
    // The numeric fields and the flag start at 0 and false. The string fields are set only through
    // their setters.
    int32_t trackLength_ = 0;
    int32_t audioGain_ = 0;
    OVAutoPtr<OVObject> albumArtImage_;
    OVAutoPtr<OVTrackInfo> trackInfo_;
    OVAutoPtr<OVAlbumInfo> albumInfo_;
    OVAutoPtr<OVArtistInfo> artistInfo_;
    OVAutoPtr<OVObject> artistImage_;
    bool skipped_ = false;
    int32_t elapsedSeconds_ = 0;
};
