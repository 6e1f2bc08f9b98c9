#pragma once

#include "foundation/OVAutoPtr.h"
#include "model/OVBaseXMLParser.h"
#include "model/OVTrack.h"

// Reads a next-track answer (also the answer that resolves an advertisement slot): the
// track to play now ("Next") and the one after it ("OnDeck"). Both tracks are made afresh
// by every parse and are never null afterwards; an empty type on the next track means
// the answer named no track.
class OVTrackXMLParser : public OVBaseXMLParser {
public:
    OVTrackXMLParser() = default;

    void reset() override;
    void startElement(const char* namespaceUri, size_t namespaceUriLength, const char* localName,
                      size_t localNameLength, const char* qualifiedName, size_t qualifiedNameLength,
                      const OVXMLAttributes& attributes) override;
    void endElement(const char* namespaceUri, size_t namespaceUriLength, const char* localName,
                    size_t localNameLength, const char* qualifiedName,
                    size_t qualifiedNameLength) override;

    OVAutoPtr<OVTrack> nextTrack() const { return nextTrack_; }
    OVAutoPtr<OVTrack> onDeckTrack() const { return onDeckTrack_; }

private:
    static void readTrackAttributes(OVTrack& track, const OVXMLAttributes& attributes);

    OVAutoPtr<OVTrack> nextTrack_;
    OVAutoPtr<OVTrack> onDeckTrack_;
    bool insideNext_ = false;
    bool insideOnDeck_ = false;
    bool insideTrack_ = false;
};
