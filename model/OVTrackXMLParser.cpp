#include "model/OVTrackXMLParser.h"

void OVTrackXMLParser::reset() {
    OVBaseXMLParser::reset();
    nextTrack_ = OVMake<OVTrack>();
    onDeckTrack_ = OVMake<OVTrack>();
    insideNext_ = false;
    insideOnDeck_ = false;
    insideTrack_ = false;
}

void OVTrackXMLParser::readTrackAttributes(OVTrack& track, const OVXMLAttributes& attributes) {
    OVAutoPtr<OVString> value;
    auto read = [&](std::u16string_view name, void (OVTrack::*set)(OVAutoPtr<OVString>)) {
        if (attributes.getValueFromName(name, value)) {
            (track.*set)(value);
        }
    };
    read(u"sid", &OVTrack::setSid);
    read(u"tid", &OVTrack::setTid);
    read(u"fid", &OVTrack::setFid);
    read(u"pid", &OVTrack::setPid);
    read(u"type", &OVTrack::setType);
    if (attributes.getValueFromName(u"tlen", value)) {
        track.setTlen(value);
        track.setTrackLength(intValueOf(value.get()));
    }
    if (attributes.getValueFromName(u"audiogain", value)) {
        track.setAudioGain(intValueOf(value.get()));
    }
    read(u"artist", &OVTrack::setArtist);
    read(u"artistid", &OVTrack::setArtistid);
    read(u"album", &OVTrack::setAlbum);
    read(u"albumid", &OVTrack::setAlbumid);
    read(u"title", &OVTrack::setTitle);
    read(u"year", &OVTrack::setYear);
    read(u"arate", &OVTrack::setArate);
    read(u"trate", &OVTrack::setTrate);
    read(u"skip", &OVTrack::setSkip);
    read(u"copyright", &OVTrack::setCopyright);
    read(u"upnext", &OVTrack::setUpnext);
    read(u"upnext_albumid", &OVTrack::setUpnext_albumid);
}

void OVTrackXMLParser::startElement(const char16_t* namespaceUri, size_t namespaceUriLength,
                                    const char16_t* localName, size_t localNameLength,
                                    const char16_t* qualifiedName, size_t qualifiedNameLength,
                                    const OVXMLAttributes& attributes) {
    if (nameIs(localName, localNameLength, u"Next")) {
        insideNext_ = true;
    } else if (nameIs(localName, localNameLength, u"OnDeck")) {
        insideOnDeck_ = true;
    } else if (nameIs(localName, localNameLength, u"Track")) {
        insideTrack_ = true;
        // A track inside both counts as the next one.
        OVTrack* target =
            insideNext_ ? nextTrack_.get() : (insideOnDeck_ ? onDeckTrack_.get() : nullptr);
        if (target != nullptr) {
            readTrackAttributes(*target, attributes);
        }
    } else if (nameIs(localName, localNameLength, u"NextTrack")) {
        OVAutoPtr<OVString> skips;
        if (attributes.getValueFromName(u"skips", skips)) {
            nextTrack_->setSkips(skips);
        }
    } else if (insideTrack_ && nameIs(localName, localNameLength, u"URL")) {
        collectText_ = true;
    } else if (insideNext_ && nameIs(localName, localNameLength, u"ImpTracking")) {
        collectText_ = true;
    }
    OVBaseXMLParser::startElement(namespaceUri, namespaceUriLength, localName, localNameLength,
                                  qualifiedName, qualifiedNameLength, attributes);
}

void OVTrackXMLParser::endElement(const char16_t* namespaceUri, size_t namespaceUriLength,
                                  const char16_t* localName, size_t localNameLength,
                                  const char16_t* qualifiedName, size_t qualifiedNameLength) {
    if (nameIs(localName, localNameLength, u"Next")) {
        insideNext_ = false;
    } else if (nameIs(localName, localNameLength, u"OnDeck")) {
        insideOnDeck_ = false;
    } else if (nameIs(localName, localNameLength, u"Track")) {
        insideTrack_ = false;
    } else if (insideTrack_ && nameIs(localName, localNameLength, u"URL")) {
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
    } else if (insideNext_ && nameIs(localName, localNameLength, u"ImpTracking")) {
        if (collectText_) {
            nextTrack_->setImpTracking(currentText());
            collectText_ = false;
        }
    }
    OVBaseXMLParser::endElement(namespaceUri, namespaceUriLength, localName, localNameLength,
                                qualifiedName, qualifiedNameLength);
}
