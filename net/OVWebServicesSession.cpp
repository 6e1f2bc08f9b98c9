// The listening-session endpoints of OVWebServices: next track with its advertisement
// slots, the end-of-listening reports, ratings and the station builder.
#include "foundation/OVModuleLoggers.h"
#include "foundation/notify/OVNotificationId.h"
#include "model/OVSearchResultsItemSong.h"
#include "model/OVStationBuilderXMLParser.h"
#include "model/OVTrackXMLParser.h"
#include "net/OVWebServices.h"

#include <chrono>
#include <string>

namespace {

constexpr char16_t kFormat[] = u"WMAPv10_64";
constexpr char16_t kClient[] = u"winmo_en_1.0.154_ORV000";
constexpr char16_t kSpot[] = u"spot";
constexpr char16_t kAd[] = u"ad";

// Wraps OVString::viewOf so callers can pass the owning pointer directly, as every query and body
// builder below does.
std::u16string_view viewOf(const OVAutoPtr<OVString>& text) {
    return OVString::viewOf(text.get());
}

// A null string and a zero-length one count alike, so a missing attribute and an empty attribute
// take the same branch everywhere below.
bool isEmpty(const OVAutoPtr<OVString>& text) {
    return !text || text->length() == 0;
}

// A null track never matches, so callers can test an on-deck track without checking it first.
bool typeIs(const OVTrack* track, std::u16string_view type) {
    return track != nullptr && viewOf(track->type()) == type;
}

// A track without a length plays as a 30-second one.
void giveDefaultLength(OVTrack& track) {
    // Both the text length and the numeric length are set, because the next-track query reports
    // tlen while sessionReport reports trackLength.
    if (isEmpty(track.tlen())) {
        track.setTlen(OVString::copy(u"30"));
        track.setTrackLength(30);
    }
}

// Packs the pair posted with NextTrackFetchSuccess; onNextTrackSuccess reads the "onDeckTrack"
// entry back from the stored result when the following answer arrives.
OVAutoPtr<OVDictionary> makeResult(OVAutoPtr<OVTrack> next, OVAutoPtr<OVTrack> onDeck) {
    auto result = OVMake<OVDictionary>();
    result->set(u"nextTrack", std::move(next));
    result->set(u"onDeckTrack", std::move(onDeck));
    return result;
}

// Text for a double-quoted XML attribute value.
std::u16string attributeText(std::u16string_view value) {
    // Reserving the input size fits input with no escapes; each escaped character grows the output
    // past it. For example, the four characters a"<b become a&quot;&lt;b, which is twelve.
    std::u16string out;
    out.reserve(value.size());
    for (char16_t c : value) {
        switch (c) {
        case u'&':
            out += u"&amp;";
            break;
        case u'<':
            out += u"&lt;";
            break;
        case u'>':
            out += u"&gt;";
            break;
        case u'"':
            out += u"&quot;";
            break;
        case u'\'':
            out += u"&apos;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

// --- next track ---

void OVWebServices::fetchNextTrack(OVStation* station, OVTrack* lastTrack) {
    // Without a station there is nothing to ask for, so a failure with code 0 is posted and the
    // listener still hears once.
    if (station == nullptr) {
        post(NextTrackFetchFailure, OVMake<OVInteger>(0).get());
        return;
    }
    Request request;
    request.scheme = OVURLConnection::SchemeHTTPS;
    request.path = u"wsv1/session/next2";
    request.query = OVMake<OVArguments>();
    request.query->add(u"aid", viewOf(accountId_));
    request.query->add(u"sid", viewOf(station->sid()));
    request.query->add(u"format", kFormat);
    request.query->add(u"client", kClient);
    // The playback report fields go only with a last track that has an id; otherwise the request
    // carries just the account, station, format and client.
    if (lastTrack != nullptr && !isEmpty(lastTrack->tid())) {
        // The skip flag decides both the end value and which figure is reported as elapsed, so it
        // is read once.
        bool skipped = lastTrack->skipped();
        request.query->add(u"last", viewOf(lastTrack->tid()));
        request.query->add(u"end", skipped ? u"skip" : u"end");
        request.query->add(u"len", viewOf(lastTrack->tlen()));
        request.query->add(u"fid", viewOf(lastTrack->fid()));
        // A track that ended by itself reports its whole length as played.
        request.query->add(u"elapsed", skipped
                                           ? OVString::fromInt(lastTrack->elapsedSeconds())->view()
                                           : viewOf(lastTrack->tlen()));
    }
    gLogWebServices->info(
        OVString::concat({OVStr(u"nextTrack url: ").get(), requestURL(request).get()}));
    // When the request cannot start, reportNotStarted gets the same error callback and request
    // context the connection would have used.
    if (!startTextBody(request, OVURLConnection::callback(&OVWebServices::onNextTrackSuccess),
                       OVURLConnection::callback(&OVWebServices::onNextTrackError))) {
        reportNotStarted(u"fetchNextTrack",
                         OVURLConnection::callback(&OVWebServices::onNextTrackError),
                         request.context.get());
    }
}

void OVWebServices::onNextTrackSuccess(std::string_view body, uint32_t, OVObject*) {
    gLogWebServices->info(u"onNextTrackSuccess");
    OVTrackXMLParser parser;
    // Both the parser's own result and parsedWhole must hold before any track from this answer is
    // used.
    bool parsed = parsedWhole(parser, parser.parseUtf8(body));
    OVAutoPtr<OVTrack> next = parser.nextTrack();
    OVAutoPtr<OVTrack> onDeck = parser.onDeckTrack();
    // An answer that parsed but gives the next track no type is treated as a failed parse, so it
    // ends in NextTrackFetchFailure below.
    if (parsed && isEmpty(next->type())) {
        gLogWebServices->warn(u"Parser has no next track!");
        parsed = false;
    }
    // Held state from an earlier spot fetch is cleared before any return, so a failure here leaves
    // no kept track behind for onNextAdSpotSuccess.
    pendingTrack = nullptr;
    pendingUpnext = nullptr;
    pendingSkips = nullptr;
    if (!parsed || !envelopeOk(parser)) {
        post(NextTrackFetchFailure, failureCode(parser).get());
        return;
    }

    // The slot now due may be the advertisement the previous answer already resolved as
    // its on-deck track: play that one, and count it as seen only now.
    if (nextTrackResult && typeIs(next.get(), kSpot)) {
        auto resolved = nextTrackResult->valueForKey(u"onDeckTrack").dynamicCast<OVTrack>();
        if (typeIs(resolved.get(), kAd)) {
            // The resolved advertisement takes the upnext, album and skip values of the spot entry
            // it replaces, since those come with the current answer.
            resolved->setUpnext(next->upnext());
            resolved->setUpnext_albumid(next->upnext_albumid());
            resolved->setSkips(next->skips());
            next = resolved;
            reportImpression(next.get());
        }
    }
    // Applied after the possible swap, so a resolved advertisement without a length also plays as
    // 30 seconds.
    giveDefaultLength(*next);

    // When the due slot is a spot, the real on-deck track and the spot's upnext and skips are held
    // until the advertisement answer arrives. spotIsOnDeck 0 tells onNextAdSpotSuccess to put the
    // advertisement first.
    if (typeIs(next.get(), kSpot)) {
        pendingTrack = onDeck;
        pendingUpnext = next->upnext();
        pendingSkips = next->skips();
        spotIsOnDeck = 0;
        fetchAdSpot(next.get());
        return;
    }
    // A spot is resolved in only one slot per answer, and the due slot wins. Here only the on-deck
    // slot is a spot, so the real next track is held and spotIsOnDeck 1 makes the advertisement
    // the on-deck entry.
    if (typeIs(onDeck.get(), kSpot)) {
        pendingTrack = next;
        spotIsOnDeck = 1;
        fetchAdSpot(onDeck.get());
        return;
    }
    // Stored as well as posted, so the following answer can use an advertisement resolved into
    // this on-deck slot.
    nextTrackResult = makeResult(next, onDeck);
    post(NextTrackFetchSuccess, nextTrackResult.get());
}

void OVWebServices::fetchAdSpot(const OVTrack* spot) {
    // authorizedAddress turns the spot's URL into the address and headers sent for it.
    Address address = authorizedAddress(spot->URL().get());
    bool started = connection_->getTextBodyForURL(
        address.url.get(), address.headers.get(), nullptr, this,
        OVURLConnection::callback(&OVWebServices::onNextAdSpotSuccess),
        OVURLConnection::callback(&OVWebServices::onNextTrackError));
    if (!started) {
        // A slot whose address cannot be requested resolves to nothing, exactly like a
        // slot whose answer cannot be read, so that the controller still hears once.
        gLogWebServices->error(u"fetchAdSpot: the slot URL cannot be requested");
        onNextAdSpotSuccess({}, 0, nullptr);
    }
}

void OVWebServices::onNextAdSpotSuccess(std::string_view body, uint32_t, OVObject*) {
    gLogWebServices->info(u"onNextAdSpotSuccess");
    OVTrackXMLParser parser;
    bool parsed = parsedWhole(parser, parser.parseUtf8(body));
    // On a failed parse a new empty track is used, so ad is never null and hasType comes out
    // false.
    OVAutoPtr<OVTrack> ad = parsed ? parser.nextTrack() : OVMake<OVTrack>();
    bool hasType = !isEmpty(ad->type());
    if (hasType) {
        // The player fetches the advertisement with the listener's token in its address:
        // only over TLS. An address in clear plays without it.
        std::u16string url(viewOf(ad->URL()));
        if (url.rfind(u"https://", 0) == 0) {
            url += u"&ws=";
            url += viewOf(token_);
            ad->setURL(OVString::copy(url));
        } else {
            gLogWebServices->warn(u"onNextAdSpotSuccess: the advertisement is not served over "
                                  u"TLS; its address goes without the token");
        }
        giveDefaultLength(*ad);
    } else {
        gLogWebServices->warn(u"Parser has no next track!");
    }

    // The real track kept aside; an overlapping answer may have emptied it already.
    OVAutoPtr<OVTrack> kept = pendingTrack ? pendingTrack : OVMake<OVTrack>();
    bool success = true;
    // With the spot on deck, the real track still comes next, so this branch posts success even
    // when the advertisement could not be read. An unread advertisement takes the kept track's
    // upnext album id as its album id.
    if (spotIsOnDeck != 0) {
        if (!hasType) {
            ad->setAlbumid(kept->upnext_albumid());
        }
        nextTrackResult = makeResult(kept, ad);
    } else if (!hasType) {
        success = false;
    } else {
        // The held upnext and skips move onto the advertisement, and its impression is reported
        // now because it is the track due now.
        ad->setUpnext(pendingUpnext);
        ad->setSkips(pendingSkips);
        reportImpression(ad.get());
        nextTrackResult = makeResult(ad, kept);
    }
    // Cleared on every path, so the next answer starts without held state.
    pendingTrack = nullptr;
    pendingUpnext = nullptr;
    pendingSkips = nullptr;
    if (success) {
        post(NextTrackFetchSuccess, nextTrackResult.get());
    } else {
        post(NextTrackFetchFailure, failureCode(parser).get());
    }
}

// Serves both the next-track request and the spot request, so a network error in either posts
// NextTrackFetchFailureNetwork. Held state stays until the next answer clears it.
void OVWebServices::onNextTrackError(uint32_t error, OVObject*) {
    gLogWebServices->error(u"onNextTrackError");
    post(NextTrackFetchFailureNetwork, networkError(error).get());
}

void OVWebServices::reportImpression(const OVTrack* ad) {
    // An advertisement without a tracking address reports nothing.
    if (ad != nullptr && !isEmpty(ad->ImpTracking())) {
        // Nobody waits for the report: an address that cannot be requested is only logged.
        Address address = authorizedAddress(ad->ImpTracking().get());
        if (!connection_->sendGetForURL(address.url.get(), address.headers.get())) {
            logNotStarted(u"reportImpression");
        }
    }
}

// --- end of listening ---

OVAutoPtr<OVArguments> OVWebServices::sessionReport(OVStation* station, OVTrack* track,
                                                    std::u16string_view end) const {
    // Builds the query shared by stopSession and changeStation; callers must pass a non-null
    // station and track. Unlike the next-track query, it sends the numeric trackLength and always
    // sends elapsedSeconds, even for a track that ran to its end.
    auto query = OVMake<OVArguments>();
    query->add(u"aid", viewOf(accountId_));
    query->add(u"sid", viewOf(station->sid()));
    query->add(u"last", viewOf(track->tid()));
    query->add(u"end", end);
    query->add(u"len", OVString::fromInt(track->trackLength())->view());
    query->add(u"elapsed", OVString::fromInt(track->elapsedSeconds())->view());
    query->add(u"client", kClient);
    return query;
}

void OVWebServices::stopSession(OVStation* station, OVTrack* track) {
    if (station == nullptr || track == nullptr) {
        return;
    }
    Request request;
    request.path = u"wsv1/session/stop";
    request.query = sessionReport(station, track, u"Stop");
    // startNone registers no callbacks, so a stop report is sent without waiting for or reading
    // any answer.
    if (!startNone(request)) {
        logNotStarted(u"stopSession");
    }
}

void OVWebServices::changeStation(OVStation* station, OVTrack* track) {
    // Without a station or track there is no session to close, so the change is reported as done
    // at once.
    if (station == nullptr || track == nullptr) {
        post(StationChangeSuccess, nullptr);
        return;
    }
    Request request;
    // The same stop path as stopSession, with the end value ChangeStation; only this caller waits
    // for the answer.
    request.path = u"wsv1/session/stop";
    request.query = sessionReport(station, track, u"ChangeStation");
    if (!startTextBody(request, OVURLConnection::callback(&OVWebServices::onChangeStationSuccess),
                       OVURLConnection::callback(&OVWebServices::onChangeStationError))) {
        reportNotStarted(u"changeStation",
                         OVURLConnection::callback(&OVWebServices::onChangeStationError),
                         request.context.get());
    }
}

// Neither the body nor the status is read: any completed request counts as a successful station
// change.
void OVWebServices::onChangeStationSuccess(std::string_view, uint32_t, OVObject*) {
    gLogWebServices->info(u"onChangeStationSuccess");
    post(StationChangeSuccess, nullptr);
}

void OVWebServices::onChangeStationError(uint32_t error, OVObject*) {
    gLogWebServices->error(u"onChangeStationError");
    post(StationChangeFailureNetwork, networkError(error).get());
}

// --- ratings ---

void OVWebServices::rateTrack(const OVString* pid, const OVString* sid, const OVString* rating) {
    rate(u"TrackRating", u"pid", pid, sid, rating);
}

void OVWebServices::rateArtist(const OVString* artistId, const OVString* sid,
                               const OVString* rating) {
    rate(u"ArtistRating", u"artistid", artistId, sid, rating);
}

void OVWebServices::rate(std::u16string_view element, std::u16string_view idAttribute,
                         const OVString* id, const OVString* sid, const OVString* rating) {
    // Without an account a rating has nowhere to go.
    if (OVString::viewOf(id).empty() || OVString::viewOf(sid).empty() ||
        OVString::viewOf(rating).empty() || isEmpty(accountId_)) {
        return;
    }
    std::u16string account(viewOf(accountId_));
    // The path names account and station; for example, account A1 and sid S2 give
    // wsv1/ratings/A1/S2.
    std::u16string path = u"wsv1/ratings/" + account + u"/";
    path += OVString::viewOf(sid);

    // ctime is the current time in whole seconds since the epoch.
    int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
    // The values are escaped: an id or rating holding a quote or "<" must not change the
    // document's shape.
    std::u16string body = u"<Request acct=\"" + attributeText(account) + u"\"><";
    body += element;
    body += u" ";
    body += idAttribute;
    // The sid attribute joins account and station as account/sid, each escaped separately. For
    // example, id p1, rating 5, account A1 and sid S2 give <Request acct="A1"><TrackRating
    // pid="p1" rating="5" sid="A1/S2" ctime="…" /></Request>.
    body += u"=\"" + attributeText(OVString::viewOf(id)) + u"\" rating=\"" +
            attributeText(OVString::viewOf(rating)) + u"\" sid=\"" + attributeText(account) + u"/" +
            attributeText(OVString::viewOf(sid)) + u"\" ctime=\"";
    body += OVString::fromInt64(now)->view();
    body += u"\" /></Request>";

    Request request;
    request.pathText = OVString::copy(path);
    request.method = OVURLConnection::MethodPOST;
    request.body = OVString::copy(body);
    if (!startNone(request)) {
        // The log label is chosen from the element name, which only rateTrack and rateArtist
        // supply.
        logNotStarted(element == u"TrackRating" ? u"rateTrack" : u"rateArtist");
    }
}

// --- station builder ---

void OVWebServices::buildStation(OVSearchResultsItem* item) {
    OVAutoPtr<OVStationListing> listing = accountState_->stationListing();
    // Stations are built into the listing; without one (not signed in) there is nothing
    // to build into.
    if (item == nullptr || !listing) {
        post(BuildStationFailure, nullptr);
        return;
    }
    // A search result that already is a station needs no request. Its sid is composed as
    // stations/<account>/<id>; for example, account A1 and id 7 give stations/A1/7, which is found
    // or created in the listing directly.
    if (item->itemType() == OVSearchResultsItem::Station) {
        std::u16string sid = u"stations/";
        sid += viewOf(accountId_);
        sid += u"/";
        sid += viewOf(item->id());
        OVAutoPtr<OVStation> station;
        listing->findOrCreateStation(OVString::copy(sid).get(), station);
        post(BuildStationSuccess, station.get());
        return;
    }
    Request request;
    request.path = u"wsv1/stationbuilder";
    request.query = OVMake<OVArguments>();
    // Every item that is not an artist is sent as a song id.
    request.query->add(item->itemType() == OVSearchResultsItem::Artist ? u"artistid" : u"songid",
                       viewOf(item->id()));
    // The item travels as the request context, so onBuildStationSuccess can name the station and
    // read its artist id.
    request.context = item;
    if (!startTextBody(request, OVURLConnection::callback(&OVWebServices::onBuildStationSuccess),
                       OVURLConnection::callback(&OVWebServices::onBuildStationError))) {
        reportNotStarted(u"buildStation",
                         OVURLConnection::callback(&OVWebServices::onBuildStationError),
                         request.context.get());
    }
}

void OVWebServices::onBuildStationSuccess(std::string_view body, uint32_t status,
                                          OVObject* context) {
    // A completed request with any status other than 200 still fails the build.
    if (status != 200) {
        gLogWebServices->info(
            OVString::format("onBuildStationSuccess: Failure status(%u)", status));
        post(BuildStationFailure, nullptr);
        return;
    }
    OVStationBuilderXMLParser parser(accountState_.get());
    bool parsed = parsedWhole(parser, parser.parseUtf8(body));
    auto* item = dynamic_cast<OVSearchResultsItem*>(context);
    // The listing is read again when the answer arrives; if it is gone by then, the build fails.
    OVAutoPtr<OVStationListing> listing = accountState_->stationListing();
    if (!parsed || isEmpty(parser.sid()) || item == nullptr || !listing) {
        gLogWebServices->info(u"onBuildStationSuccess: Failure parsing XML");
        post(BuildStationFailure, nullptr);
        return;
    }
    gLogWebServices->info(u"onBuildStationSuccess");
    OVAutoPtr<OVStation> station;
    listing->findOrCreateStation(parser.sid().get(), station);
    station->setName(item->name());
    OVAutoPtr<OVString> artistId = item->id();
    // For a song, the station's artist id is the song's artist rather than the song's own id.
    if (auto* song = dynamic_cast<OVSearchResultsItemSong*>(item)) {
        artistId = song->artistId();
    }
    station->setArtistId(artistId);
    // For example, artist id 42 gives the type artist:42; with no artist id the type is just
    // artist:.
    station->setType(
        OVString::concat({OVStr(u"artist:").get(), artistId ? artistId.get() : OVStr(u"").get()}));
    station->setKind(OVStationKindArtist);
    OVAutoPtr<OVStationSliderArray> sliders = station->sliders();
    // The parser's description and sliders are applied only to a station that already has sliders;
    // any other station gets its description from a separate fetch.
    if (sliders && sliders->count() != 0) {
        station->setDescription(parser.description());
        station->setSliders(parser.sliders());
    } else {
        fetchStationDescription(station.get());
    }
    post(BuildStationSuccess, station.get());
}

// Unlike the next-track error, this failure is posted without an error code.
void OVWebServices::onBuildStationError(uint32_t, OVObject*) {
    gLogWebServices->error(u"onBuildStationError");
    post(BuildStationFailureNetwork, nullptr);
}
