/*
 * Turns a next-track answer into two OVTrack objects. Element starts and ends switch the
 * insideNext_, insideOnDeck_ and insideTrack_ flags. A "Track" start copies its attributes into
 * whichever track its enclosing section names, and "URL" and "ImpTracking" text is collected
 * between start and end. reset has to run before each parse because it creates both tracks and
 * clears the flags the handlers test.
 */
#include "model/OVTrackXMLParser.h"

void OVTrackXMLParser::reset() {
    OVBaseXMLParser::reset();
    // Both tracks are replaced, not cleared, so tracks handed out by an earlier parse keep their
    // values.
    nextTrack_ = OVMake<OVTrack>();
    onDeckTrack_ = OVMake<OVTrack>();
    insideNext_ = false;
    insideOnDeck_ = false;
    insideTrack_ = false;
}

// Copies each listed attribute the element carries. An absent one leaves that field unchanged.
// tlen is kept both as text and as a number, audiogain only as a number.
void OVTrackXMLParser::readTrackAttributes(OVTrack& track, const OVXMLAttributes& attributes) {
    OVAutoPtr<OVString> value;
    // value is shared by every lookup, but a setter only runs right after a lookup that succeeded,
    // so one attribute's value never reaches another's setter.
    auto read = [&](std::string_view name, void (OVTrack::*set)(OVAutoPtr<OVString>)) {
        if (attributes.getValueFromName(name, value)) {
            (track.*set)(value);
        }
    };
    read("sid", &OVTrack::setSid);
    read("tid", &OVTrack::setTid);
    read("fid", &OVTrack::setFid);
    read("pid", &OVTrack::setPid);
    read("type", &OVTrack::setType);
    if (attributes.getValueFromName("tlen", value)) {
        track.setTlen(value);
        track.setTrackLength(intValueOf(value.get()));
    }
    if (attributes.getValueFromName("audiogain", value)) {
        track.setAudioGain(intValueOf(value.get()));
    }
    read("artist", &OVTrack::setArtist);
    read("artistid", &OVTrack::setArtistid);
    read("album", &OVTrack::setAlbum);
    read("albumid", &OVTrack::setAlbumid);
    read("title", &OVTrack::setTitle);
    read("year", &OVTrack::setYear);
    read("arate", &OVTrack::setArate);
    read("trate", &OVTrack::setTrate);
    read("skip", &OVTrack::setSkip);
    read("copyright", &OVTrack::setCopyright);
    read("upnext", &OVTrack::setUpnext);
    read("upnext_albumid", &OVTrack::setUpnext_albumid);
}

void OVTrackXMLParser::startElement(const char* namespaceUri, size_t namespaceUriLength,
                                    const char* localName, size_t localNameLength,
                                    const char* qualifiedName, size_t qualifiedNameLength,
                                    const OVXMLAttributes& attributes) {
    if (nameIs(localName, localNameLength, "Next")) {
        insideNext_ = true;
    } else if (nameIs(localName, localNameLength, "OnDeck")) {
        insideOnDeck_ = true;
    } else if (nameIs(localName, localNameLength, "Track")) {
        // A Track outside both sections still sets insideTrack_, so a URL in it starts collection,
        // but at its end the text goes to neither track and is dropped.
        insideTrack_ = true;
        // A track inside both counts as the next one.
        OVTrack* target =
            insideNext_ ? nextTrack_.get() : (insideOnDeck_ ? onDeckTrack_.get() : nullptr);
        if (target != nullptr) {
            readTrackAttributes(*target, attributes);
        }
    } else if (nameIs(localName, localNameLength, "NextTrack")) {
        OVAutoPtr<OVString> skips;
        // NextTrack is matched wherever it appears, not only inside Next.
        if (attributes.getValueFromName("skips", skips)) {
            nextTrack_->setSkips(skips);
        }
    } else if (insideTrack_ && nameIs(localName, localNameLength, "URL")) {
        collectText_ = true;
    } else if (insideNext_ && nameIs(localName, localNameLength, "ImpTracking")) {
        collectText_ = true;
    }
    OVBaseXMLParser::startElement(namespaceUri, namespaceUriLength, localName, localNameLength,
                                  qualifiedName, qualifiedNameLength, attributes);
}

void OVTrackXMLParser::endElement(const char* namespaceUri, size_t namespaceUriLength,
                                  const char* localName, size_t localNameLength,
                                  const char* qualifiedName, size_t qualifiedNameLength) {
    // The flags are booleans, not depths: closing a nested Next, OnDeck or Track clears the flag
    // even while an outer element of that name is still open.
    if (nameIs(localName, localNameLength, "Next")) {
        insideNext_ = false;
    } else if (nameIs(localName, localNameLength, "OnDeck")) {
        insideOnDeck_ = false;
    } else if (nameIs(localName, localNameLength, "Track")) {
        insideTrack_ = false;
    } else if (insideTrack_ && nameIs(localName, localNameLength, "URL")) {
        // Only an element whose start switched collection on hands over text; an outer
        // element of the same name whose text a nested one already took gives nothing.
        if (collectText_) {
            if (insideNext_) {
                nextTrack_->setURL(currentText());
            } else if (insideOnDeck_) {
                onDeckTrack_->setURL(currentText());
            }
            collectText_ = false;
        }
    } else if (insideNext_ && nameIs(localName, localNameLength, "ImpTracking")) {
        if (collectText_) {
            nextTrack_->setImpTracking(currentText());
            collectText_ = false;
        }
    }
    OVBaseXMLParser::endElement(namespaceUri, namespaceUriLength, localName, localNameLength,
                                qualifiedName, qualifiedNameLength);
}
