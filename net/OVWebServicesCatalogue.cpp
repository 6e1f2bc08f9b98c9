// The catalogue endpoints of OVWebServices: station list, pictures, the three info pages
// of a track, station descriptions and search.
#include "foundation/OVModuleLoggers.h"
#include "foundation/notify/OVNotificationId.h"
#include "model/OVAlbumInfoXMLParser.h"
#include "model/OVArtistInfoXMLParser.h"
#include "model/OVSearchResultsXMLParser.h"
#include "model/OVStationDescriptionXMLParser.h"
#include "model/OVStationListXMLParser.h"
#include "model/OVTrackInfoXMLParser.h"
#include "net/OVWebServices.h"

#include <string>

namespace {

// The held pointer is handed to OVString::viewOf as it is, even when the pointer is empty.
std::u16string_view viewOf(const OVAutoPtr<OVString>& text) {
    return OVString::viewOf(text.get());
}

// A missing string and a zero-length string both count as empty. Callers use this to refuse a
// request before it is built.
bool isEmpty(const OVAutoPtr<OVString>& text) {
    return !text || text->length() == 0;
}

} // namespace

// One of the three info pages of a track: where its id and page live, where it is asked
// for, and its notifications.
struct OVWebServices::InfoPage {
    // A getter on OVTrack for the id that is sent as the query value. An empty id fails the fetch
    // at once, without a request.
    OVAutoPtr<OVString> (OVTrack::*id)() const;
    // Reports whether the track already holds this page. When it does, the fetch posts success
    // without going to the network.
    bool (*hasPage)(const OVTrack&);
    // Parses the answer and stores the page on the track.
    void (*readPage)(OVTrack&, std::string_view body);
    // The request path. The query has a single pair: queryKey set to the track's id.
    const char16_t* path;
    const char16_t* queryKey;
    // The operation's name, for the line that says its request could not be started.
    const char16_t* operation;
    // The log lines written by onInfoPageSuccess and onInfoPageError for this page.
    const char16_t* successName;
    const char16_t* errorName;
    // The notifications for success, for a refused id or a bad answer, and for a network failure,
    // in that order.
    uint32_t success;
    uint32_t failure;
    uint32_t network;
    // These callbacks are handed to startTextBody. Each one routes back to onInfoPageSuccess or
    // onInfoPageError with this same descriptor.
    OVURLConnection::BodyCallback onSuccess;
    OVURLConnection::ErrorCallback onError;
};

namespace {

// These are declared here because the methods below use the descriptors before their definitions
// at the end of the file.
const OVWebServices::InfoPage& trackInfoPage();
const OVWebServices::InfoPage& albumInfoPage();
const OVWebServices::InfoPage& artistInfoPage();

} // namespace

// --- station list ---

void OVWebServices::fetchStationList() {
    Request request;
    request.path = u"xslt/stationTreeFull";
    request.query = OVMake<OVArguments>();
    // The listing is asked for by WWW host and accountId_, so the account id should already be set
    // by sign-in.
    request.query->add(u"domain", viewOf(hostFor(WWW)));
    request.query->add(u"acctId", viewOf(accountId_));
    if (!startTextBody(request,
                       OVURLConnection::callback(&OVWebServices::onFetchStationListSuccess),
                       OVURLConnection::callback(&OVWebServices::onFetchStationListError))) {
        reportNotStarted(u"fetchStationList",
                         OVURLConnection::callback(&OVWebServices::onFetchStationListError),
                         request.context.get());
    }
}

void OVWebServices::onFetchStationListSuccess(std::string_view body, uint32_t, OVObject*) {
    gLogWebServices->info(u"onFetchStationListSuccess");
    OVStationListXMLParser parser;
    // A list cut off part-way would silently lose stations: only a whole document
    // replaces the listing.
    bool parsed = parsedWhole(parser, parser.parseUtf8(body));
    OVAutoPtr<OVStationListing> listing = parser.stationListing();
    // At least one category is required, so an empty listing never replaces the one already held.
    if (parsed && listing && listing->allCategories()->count() != 0) {
        accountState_->setStationListing(listing);
        post(StationListFetchSuccess, nullptr);
        return;
    }
    post(StationListFetchFailure, failureCode(parser).get());
}

void OVWebServices::onFetchStationListError(uint32_t error, OVObject*) {
    gLogWebServices->error(u"onFetchStationListError");
    post(StationListFetchFailureNetwork, networkError(error).get());
}

// --- station pictures ---

bool OVWebServices::fetchStationImage(OVStation* station) {
    // This public entry allows a description fetch when a station's picture address is still
    // unknown.
    return requestStationImage(station, true);
}

// Returns true once a picture or description request has been started or reported as not started.
// Returns false for a null station, an unknown kind, or a missing address that may not or need not
// be fetched; nothing is posted in those cases.
bool OVWebServices::requestStationImage(OVStation* station, bool mayFetchDescription) {
    if (station == nullptr) {
        return false;
    }
    std::u16string url;
    switch (station->kind()) {
    case OVStationKindPlain:
        url = u"http://";
        url += viewOf(hostFor(WWW));
        url += u"/webplayer/images/stations/";
        url += viewOf(station->stationImageId());
        url += u".jpg";
        break;
    case OVStationKindArtist:
        url = u"http://";
        url += viewOf(hostFor(Images));
        url += u"/portraits/200xy/";
        url += viewOf(station->artistId());
        break;
    case OVStationKindArtistMix:
    case OVStationKindStations:
        // Artist-mix and Stations kinds use the address stored from a station description.
        url = viewOf(station->stationImageURL());
        if (url.empty()) {
            // The picture's address comes with the description; its answer asks for the
            // picture again.
            if (mayFetchDescription && isEmpty(station->description())) {
                // The station is passed both as the station to describe and as the requester, so
                // the description answer can post the picture result for it.
                requestStationDescription(station, station);
                return true;
            }
            // This is reached when the description is already present without an address, or when
            // a description may not be fetched.
            return false;
        }
        break;
    default:
        return false;
    }
    OVAutoPtr<OVString> text = OVString::copy(url);
    // authorizedAddress supplies both the final URL and the headers sent with it.
    Address address = authorizedAddress(text.get());
    if (!connection_->getBytesForURL(
            address.url.get(), address.headers.get(), station, this,
            OVURLConnection::callback(&OVWebServices::onStationImageSuccess),
            OVURLConnection::callback(&OVWebServices::onStationImageError))) {
        // An address of another scheme (or none that parses) fails like a request that
        // reached nobody; the station still hears once.
        reportNotStarted(u"fetchStationImage",
                         OVURLConnection::callback(&OVWebServices::onStationImageError), station);
    }
    return true;
}

void OVWebServices::onStationImageSuccess(const uint8_t* data, const uint32_t* length,
                                          uint32_t status, OVObject* context) {
    gLogWebServices->info(u"onStationImageSuccess");
    auto* station = dynamic_cast<OVStation*>(context);
    // Any status other than 200, or a context that is not a station, posts StationImageFailure
    // with the original context.
    if (status == 200 && station != nullptr) {
        // A null length pointer is treated as zero bytes.
        station->setStationImage(makeImage(data, length != nullptr ? *length : 0));
        post(StationImageSuccess, station);
        return;
    }
    post(StationImageFailure, context);
}

void OVWebServices::onStationImageError(uint32_t, OVObject* context) {
    gLogWebServices->error(u"onStationImageError");
    post(StationImageFailureNetwork, context);
}

// --- album covers and artist portraits ---

bool OVWebServices::lacksArtwork(const OVAutoPtr<OVObject>& image) const {
    // The placeholder image counts as missing, so a track that shows the placeholder is fetched
    // again.
    return !image || image == placeholderImage_;
}

void OVWebServices::fetchAlbumArt(OVTrack* track) {
    // The failure is posted with the track itself, which may be null.
    if (track == nullptr || isEmpty(track->albumid())) {
        post(AlbumArtFailure, track);
        return;
    }
    // A track that already has real artwork gets AlbumArtSuccess at once, with no request.
    if (!lacksArtwork(track->albumArtImage())) {
        post(AlbumArtSuccess, track);
        return;
    }
    Request request;
    request.host = Images;
    // For example, album id 9 gives the path covers/383/9 on the Images host.
    request.pathText = OVString::concat({OVStr(u"covers/383/").get(), track->albumid().get()});
    // The track is the context, so the success callback stores the image on the track that asked
    // for it.
    request.context = track;
    if (!startBytes(request, OVURLConnection::callback(&OVWebServices::onAlbumArtSuccess),
                    OVURLConnection::callback(&OVWebServices::onAlbumArtError))) {
        reportNotStarted(u"fetchAlbumArt",
                         OVURLConnection::callback(&OVWebServices::onAlbumArtError),
                         request.context.get());
    }
}

void OVWebServices::onAlbumArtSuccess(const uint8_t* data, const uint32_t* length, uint32_t status,
                                      OVObject* context) {
    gLogWebServices->info(u"onAlbumArtSuccess");
    auto* track = dynamic_cast<OVTrack*>(context);
    if (status == 200 && track != nullptr) {
        track->setAlbumArtImage(makeImage(data, length != nullptr ? *length : 0));
        post(AlbumArtSuccess, track);
        return;
    }
    post(AlbumArtFailure, context);
}

void OVWebServices::onAlbumArtError(uint32_t, OVObject* context) {
    gLogWebServices->error(u"onAlbumArtError");
    post(AlbumArtFailureNetwork, context);
}

void OVWebServices::fetchArtistImage(OVTrack* track) {
    if (track == nullptr || isEmpty(track->artistid())) {
        post(ArtistImageFailure, track);
        return;
    }
    if (!lacksArtwork(track->artistImage())) {
        post(ArtistImageSuccess, track);
        return;
    }
    Request request;
    request.host = Images;
    // The artist's portrait is fetched from portraits/200xy/<artistid> on the Images host.
    request.pathText =
        OVString::concat({OVStr(u"portraits/200xy/").get(), track->artistid().get()});
    request.context = track;
    if (!startBytes(request, OVURLConnection::callback(&OVWebServices::onArtistImageSuccess),
                    OVURLConnection::callback(&OVWebServices::onArtistImageError))) {
        reportNotStarted(u"fetchArtistImage",
                         OVURLConnection::callback(&OVWebServices::onArtistImageError),
                         request.context.get());
    }
}

void OVWebServices::onArtistImageSuccess(const uint8_t* data, const uint32_t* length,
                                         uint32_t status, OVObject* context) {
    gLogWebServices->info(u"onAristImageSuccess");
    auto* track = dynamic_cast<OVTrack*>(context);
    if (status == 200 && track != nullptr) {
        track->setArtistImage(makeImage(data, length != nullptr ? *length : 0));
        post(ArtistImageSuccess, track);
        return;
    }
    post(ArtistImageFailure, context);
}

void OVWebServices::onArtistImageError(uint32_t, OVObject* context) {
    gLogWebServices->error(u"onArtistImageError");
    post(ArtistImageFailureNetwork, context);
}

// --- info pages ---

void OVWebServices::fetchTrackInfo(OVTrack* track) {
    fetchInfoPage(trackInfoPage(), track);
}

void OVWebServices::fetchAlbumInfo(OVTrack* track) {
    fetchInfoPage(albumInfoPage(), track);
}

void OVWebServices::fetchArtistInfo(OVTrack* track) {
    fetchInfoPage(artistInfoPage(), track);
}

// Three steps, in this order: refuse a missing or empty id, answer at once from a page the track
// already holds, and only then send the request.
void OVWebServices::fetchInfoPage(const InfoPage& page, OVTrack* track) {
    if (track == nullptr || isEmpty((track->*page.id)())) {
        post(page.failure, track);
        return;
    }
    if (page.hasPage(*track)) {
        post(page.success, track);
        return;
    }
    Request request;
    request.path = page.path;
    request.query = OVMake<OVArguments>();
    request.query->add(page.queryKey, viewOf((track->*page.id)()));
    request.context = track;
    if (!startTextBody(request, page.onSuccess, page.onError)) {
        // When the request cannot be started, the track is reported through the page's own error
        // callback.
        reportNotStarted(page.operation, page.onError, track);
    }
}

void OVWebServices::onInfoPageSuccess(const InfoPage& page, std::string_view body, uint32_t status,
                                      OVObject* context) {
    gLogWebServices->info(page.successName);
    auto* track = dynamic_cast<OVTrack*>(context);
    // Only a 200 answer for a track context reaches readPage. readPage stores whatever its parser
    // returns, and success is posted after it.
    if (status == 200 && track != nullptr) {
        page.readPage(*track, body);
        post(page.success, track);
        return;
    }
    post(page.failure, context);
}

void OVWebServices::onInfoPageError(const InfoPage& page, OVObject* context) {
    gLogWebServices->error(page.errorName);
    post(page.network, context);
}

void OVWebServices::onTrackInfoSuccess(std::string_view body, uint32_t status, OVObject* context) {
    onInfoPageSuccess(trackInfoPage(), body, status, context);
}

void OVWebServices::onTrackInfoError(uint32_t, OVObject* context) {
    onInfoPageError(trackInfoPage(), context);
}

void OVWebServices::onAlbumInfoSuccess(std::string_view body, uint32_t status, OVObject* context) {
    onInfoPageSuccess(albumInfoPage(), body, status, context);
}

void OVWebServices::onAlbumInfoError(uint32_t, OVObject* context) {
    onInfoPageError(albumInfoPage(), context);
}

void OVWebServices::onArtistInfoSuccess(std::string_view body, uint32_t status, OVObject* context) {
    onInfoPageSuccess(artistInfoPage(), body, status, context);
}

void OVWebServices::onArtistInfoError(uint32_t, OVObject* context) {
    onInfoPageError(artistInfoPage(), context);
}

namespace {

const OVWebServices::InfoPage& trackInfoPage() {
    // A function-local static, so each descriptor is built once on first use and every later call
    // returns the same object.
    static const OVWebServices::InfoPage page{
        &OVTrack::tid,
        [](const OVTrack& track) { return static_cast<bool>(track.trackInfo()); },
        [](OVTrack& track, std::string_view body) {
            OVTrackInfoXMLParser parser;
            parser.parseUtf8(body);
            track.setTrackInfo(parser.trackInfo());
        },
        u"search/showTrackInfo.do",
        u"trackId",
        u"fetchTrackInfo",
        u"onTrackInfoSuccess",
        u"onTrackInfoError",
        TrackInfoSuccess,
        TrackInfoFailure,
        TrackInfoFailureNetwork,
        OVURLConnection::callback(&OVWebServices::onTrackInfoSuccess),
        OVURLConnection::callback(&OVWebServices::onTrackInfoError)};
    return page;
}

const OVWebServices::InfoPage& albumInfoPage() {
    static const OVWebServices::InfoPage page{
        &OVTrack::albumid,
        [](const OVTrack& track) { return static_cast<bool>(track.albumInfo()); },
        [](OVTrack& track, std::string_view body) {
            OVAlbumInfoXMLParser parser;
            parser.parseUtf8(body);
            track.setAlbumInfo(parser.albumInfo());
        },
        u"search/showAlbumInfo.do",
        u"albumId",
        u"fetchAlbumInfo",
        u"onAlbumInfoSuccess",
        u"onAlbumInfoError",
        AlbumInfoSuccess,
        AlbumInfoFailure,
        AlbumInfoFailureNetwork,
        OVURLConnection::callback(&OVWebServices::onAlbumInfoSuccess),
        OVURLConnection::callback(&OVWebServices::onAlbumInfoError)};
    return page;
}

const OVWebServices::InfoPage& artistInfoPage() {
    static const OVWebServices::InfoPage page{
        &OVTrack::artistid,
        [](const OVTrack& track) { return static_cast<bool>(track.artistInfo()); },
        [](OVTrack& track, std::string_view body) {
            OVArtistInfoXMLParser parser;
            parser.parseUtf8(body);
            track.setArtistInfo(parser.artistInfo());
        },
        u"search/showArtistInfo.do",
        u"artistId",
        u"fetchArtistInfo",
        u"onArtistInfoSuccess",
        u"onArtistInfoError",
        ArtistInfoSuccess,
        ArtistInfoFailure,
        ArtistInfoFailureNetwork,
        OVURLConnection::callback(&OVWebServices::onArtistInfoSuccess),
        OVURLConnection::callback(&OVWebServices::onArtistInfoError)};
    return page;
}

} // namespace

// --- station descriptions ---

void OVWebServices::fetchStationDescription(OVStation* station) {
    // A null requester means no picture notification follows this description.
    requestStationDescription(station, nullptr);
}

void OVWebServices::requestStationDescription(OVStation* station, OVObject* requester) {
    if (station == nullptr) {
        return;
    }
    Request request;
    request.scheme = OVURLConnection::SchemeHTTPS;
    // The description lives at wsv1/<sid>, fetched over HTTPS.
    request.pathText = OVString::concat({OVStr(u"wsv1/").get(), station->sid().get()});
    // Set only when a picture request waits for this answer.
    request.context = requester;
    // The error callback answers a waiting picture request and only logs otherwise.
    if (!startTextBody(request,
                       OVURLConnection::callback(&OVWebServices::onStationDescriptionSuccess),
                       OVURLConnection::callback(&OVWebServices::onStationDescriptionError))) {
        reportNotStarted(u"fetchStationDescription",
                         OVURLConnection::callback(&OVWebServices::onStationDescriptionError),
                         requester);
    }
}

void OVWebServices::onStationDescriptionSuccess(std::string_view body, uint32_t,
                                                OVObject* context) {
    gLogWebServices->info(u"onStationDescriptionSuccess");
    auto* requester = dynamic_cast<OVStation*>(context);
    // The parser is given the Images host and the account state, which it may consult while
    // reading the answer.
    OVStationDescriptionXMLParser parser(hostFor(Images), accountState_.get());
    bool parsed = parsedWhole(parser, parser.parseUtf8(body));
    // Before a station list has been fetched there is no listing, and the answer changes no
    // station.
    OVAutoPtr<OVStationListing> listing = accountState_->stationListing();
    bool pictureOnItsWay = false;
    // Only a whole answer that names its station changes a station: an empty id would
    // otherwise enter a nameless station into the listing.
    if (parsed && !isEmpty(parser.sid()) && listing) {
        OVAutoPtr<OVStation> station;
        // The answer's sid chooses the station: one already in the listing, or a new one entered
        // into it.
        listing->findOrCreateStation(parser.sid().get(), station);
        station->setDescription(parser.description());
        station->setStationImageURL(parser.stationImageURL());
        station->setSliders(parser.sliders());
        if (!station->stationImage()) {
            // Never back to the description from here: an answer without a picture
            // address would otherwise be asked for again and again.
            bool requested = requestStationImage(station.get(), false);
            // Only a picture request that starts for the very station the requester waits on will
            // answer it later through the picture callbacks.
            pictureOnItsWay = requested && station.get() == requester;
        }
    } else {
        gLogWebServices->warn(u"onStationDescriptionSuccess: no station description");
    }
    // A picture request that led here ends with one answer even when no picture follows.
    if (requester != nullptr && !pictureOnItsWay) {
        // The result depends on whether the requester holds a picture at this moment:
        // StationImageSuccess if so, StationImageFailure otherwise.
        post(requester->stationImage() ? StationImageSuccess : StationImageFailure, requester);
    }
}

void OVWebServices::onStationDescriptionError(uint32_t, OVObject* context) {
    gLogWebServices->error(u"onStationDescriptionError");
    // Only a waiting picture request hears of the failure, as StationImageFailureNetwork; a plain
    // description fetch just logs it.
    if (context != nullptr) {
        post(StationImageFailureNetwork, context);
    }
}

// --- search ---

void OVWebServices::fetchSearchResults(const OVString* query) {
    Request request;
    request.path = u"search/search.do";
    request.query = OVMake<OVArguments>();
    // The query text is sent as given, asking for artists, songs and stations, up to 200 results.
    request.query->add(u"query", OVString::viewOf(query));
    request.query->add(u"searchFor", u"artist,song,station");
    request.query->add(u"maxResults", u"200");
    if (!startTextBody(request,
                       OVURLConnection::callback(&OVWebServices::onFetchSearchResultsSuccess),
                       OVURLConnection::callback(&OVWebServices::onFetchSearchResultsError))) {
        reportNotStarted(u"fetchSearchResults",
                         OVURLConnection::callback(&OVWebServices::onFetchSearchResultsError),
                         request.context.get());
    }
}

void OVWebServices::onFetchSearchResultsSuccess(std::string_view body, uint32_t status, OVObject*) {
    // The status is checked before parsing, so a non-200 answer is never read.
    if (status != 200) {
        gLogWebServices->info(OVString::format("onSearchResultsFailure status(%u)", status));
        post(SearchResultsFailure, nullptr);
        return;
    }
    OVSearchResultsXMLParser parser;
    // Only a whole parse counts. A document cut short posts failure instead of partial results.
    if (!parsedWhole(parser, parser.parseUtf8(body))) {
        gLogWebServices->info(u"onFetchSearchResultsFailure parsing XML");
        post(SearchResultsFailure, nullptr);
        return;
    }
    gLogWebServices->info(u"onFetchSearchResultsSuccess");
    // The parser's results object travels with the success notification.
    post(SearchResultsSuccess, parser.results().get());
}

void OVWebServices::onFetchSearchResultsError(uint32_t, OVObject*) {
    gLogWebServices->error(u"onFetchSearchResultsError");
    post(SearchResultsFailureNetwork, nullptr);
}
