/*
 * Holds four strings of an album page, each null until its setter is called; the setters take the
 * reference by move.
 */
#pragma once

#include "foundation/OVAutoPtr.h"
#include "foundation/OVObject.h"
#include "foundation/OVString.h"

#include <utility>

// The album page of a track: the album's id and copyright line and its review.
class OVAlbumInfo : public OVObject {
public:
    OVAutoPtr<OVString> id() const { return id_; }
    OVAutoPtr<OVString> copyright() const { return copyright_; }
    OVAutoPtr<OVString> albumReview() const { return albumReview_; }
    // The review's author, which the album parser takes from the author attribute of the
    // albumReview element.
    OVAutoPtr<OVString> author() const { return author_; }

    void setId(OVAutoPtr<OVString> value) { id_ = std::move(value); }
    void setCopyright(OVAutoPtr<OVString> value) { copyright_ = std::move(value); }
    void setAlbumReview(OVAutoPtr<OVString> value) { albumReview_ = std::move(value); }
    void setAuthor(OVAutoPtr<OVString> value) { author_ = std::move(value); }

private:
    // Filled by OVAlbumInfoXMLParser; a missing element or attribute leaves its field null.
    OVAutoPtr<OVString> id_;
    OVAutoPtr<OVString> copyright_;
    OVAutoPtr<OVString> albumReview_;
    OVAutoPtr<OVString> author_;
};
