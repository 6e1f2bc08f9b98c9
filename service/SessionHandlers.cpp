/*
 * Answers the listening-session endpoints on the www host: fetching the next track, serving and
 * counting ad spots, ending a session, rating items and building stations. handle dispatches on
 * the exact path (ratings by prefix) and returns false for anything else, so the next handler
 * group can try. Most endpoints first authorise the request's token; nextTrack also checks aid and
 * then enforces skip, free-tier and per-station limits from one settings snapshot before taking a
 * play position from the database. entry renders one Track element per position, either an ad slot
 * pointing at adSpot or a catalogue track. adSpot in turn hands out an impression URL that
 * impression records.
 */
#include "service/SessionHandlers.h"

#include "service/CatalogueXml.h"
#include "service/RatingBody.h"
#include "service/XmlText.h"

namespace service {

namespace {

// One hour is 3,600,000 ms and one day 86,400,000 ms.
constexpr long long hourMs = 3600LL * 1000;
constexpr long long dayMs = 24 * hourMs;
// Number of distinct ads: slots cycle through them, and impression accepts only ad numbers 1 to 3.
constexpr int adVariants = 3;

// Track lengths and play times as clients report them. They are stored as 32-bit numbers
// and summed for the free-listening limit, so anything outside a day is refused rather
// than wrapped (a wrapped negative time would lift the limit).
std::optional<long long> reportedSeconds(const std::string& text) {
    // Text that is not a number within 0 to maximumReportedSeconds gives an empty result, which
    // the callers answer with 422.
    return ServiceContext::numberIn(text, 0, ServiceContext::maximumReportedSeconds);
}

} // namespace

bool SessionHandlers::handle(const ServiceRequest& request, ServiceResponse& response) {
    // Only the www host is served here; returning false passes the request on to the next group.
    if (request.host != ServiceHost::Www) {
        return false;
    }
    const std::string& path = request.path;
    if (path == "wsv1/session/next2") {
        nextTrack(request, response);
    } else if (path == "wsv1/ads/spot") {
        adSpot(request, response);
    } else if (path == "wsv1/ads/impression") {
        impression(request, response);
    } else if (path == "wsv1/session/stop") {
        stop(request, response);
    } else if (path.rfind("wsv1/ratings/", 0) == 0) {
        rate(request, response);
    } else if (path == "wsv1/stationbuilder") {
        buildStation(request, response);
    } else {
        return false;
    }
    return true;
}

// Every interval-th position is an ad for accounts below tier 5: with interval 4, positions 3, 7
// and 11 (the 4th, 8th and 12th) are ads. An interval of 0 or less turns ads off.
bool SessionHandlers::isAdSlot(const ServiceDatabase::Account& account,
                               std::uint64_t position) const {
    int interval = context.config.get().adInterval;
    return account.tier < 5 && interval > 0 &&
           (position + 1) % static_cast<std::uint64_t>(interval) == 0;
}

// Renders the Track for one station position and reports through track the catalogue track it
// used, null for an ad slot or when none is found. An empty string means nothing can be played at
// that position.
std::string SessionHandlers::entry(const ServiceDatabase::Account& account,
                                   const Catalogue::Station& station, std::uint64_t position,
                                   const std::string& upnext, const std::string& upnextAlbum,
                                   const Catalogue::Track** track) const {
    *track = nullptr;
    std::string common = XmlText::attribute("sid", station.sid);
    if (isAdSlot(account, position)) {
        // An ad entry carries only a URL back to adSpot with the account and slot, so the ad
        // itself is chosen when the client fetches it; tid spotN keeps each slot distinct.
        std::string url = context.url("www.", "wsv1/ads/spot?aid=" + std::to_string(account.id) +
                                                  "&slot=" + std::to_string(position));
        return "<Track" + common + XmlText::attribute("tid", "spot" + std::to_string(position)) +
               XmlText::attribute("type", "spot") + XmlText::attribute("skip", "no") +
               XmlText::attribute("upnext", upnext) +
               XmlText::attribute("upnext_albumid", upnextAlbum) + "><URL>" + XmlText::escape(url) +
               "</URL></Track>";
    }
    // trackAt takes the account's explicit-content preference, so the same position can give
    // different tracks to different accounts.
    const Catalogue::Track* t =
        context.catalogue.trackAt(station, position, account.explicitContent);
    if (!t) {
        return {};
    }
    *track = t;
    const auto* artist = context.catalogue.artist(t->artistId);
    const auto* album = context.catalogue.album(t->albumId);
    // A missing artist or album leaves its attributes empty rather than failing the entry. tlen
    // comes from the synthesizer and is the same for every track.
    std::string xml =
        "<Track" + common + XmlText::attribute("tid", t->id) +
        XmlText::attribute("fid", "f" + t->id) + XmlText::attribute("pid", t->id) +
        XmlText::attribute("type", "track") +
        XmlText::attribute("tlen", std::to_string(context.audio.trackSeconds())) +
        XmlText::attribute("audiogain", "0") +
        XmlText::attribute("artist", artist ? artist->name : "") +
        XmlText::attribute("artistid", t->artistId) +
        XmlText::attribute("album", album ? album->title : "") +
        XmlText::attribute("albumid", t->albumId) + XmlText::attribute("title", t->title) +
        XmlText::attribute("year", album ? std::to_string(album->year) : "") +
        XmlText::attribute("arate", "0") + XmlText::attribute("trate", "0") +
        XmlText::attribute("skip", "yes") +
        XmlText::attribute("copyright", album ? album->copyright : "") +
        XmlText::attribute("upnext", upnext) + XmlText::attribute("upnext_albumid", upnextAlbum) +
        "><URL>" + XmlText::escape(context.streamUrl("media/tracks/" + t->id + ".ogg")) +
        "</URL></Track>";
    return xml;
}

void SessionHandlers::nextTrack(const ServiceRequest& request, ServiceResponse& response) {
    // Failure code 444 gets its own message; any other failure gets the generic token message.
    auto auth = context.authorise(request);
    if (!auth.account) {
        response.setXml(XmlText::envelope(auth.failureCode, auth.failureCode == 444
                                                                ? "Signed in on another device"
                                                                : "Token missing or expired"));
        return;
    }
    const auto& account = *auth.account;
    // Settings are copied once so every limit in this request comes from the same snapshot.
    const RuntimeSettings settings = context.config.get();
    // aid must equal the account id exactly as a decimal string, so aid=007 for account 7 is
    // refused with 409.
    if (request.param("aid") != std::to_string(account.id)) {
        response.setXml(XmlText::envelope(409, "aid does not match the token"));
        return;
    }
    if (settings.maintenance) {
        response.setXml(XmlText::envelope(302, "Maintenance window"));
        return;
    }
    auto station =
        context.catalogue.resolveStation(std::to_string(account.id), request.param("sid"));
    if (!station) {
        response.setXml(XmlText::envelope(404, "Unknown station"));
        return;
    }
    const long long now = ServiceContext::nowMs();
    // A non-empty last parameter reports how the previous track ended. It is validated and
    // recorded before the free-tier and station limits below are checked.
    if (request.hasParam("last") && !request.param("last").empty()) {
        const std::string end = request.param("end");
        auto length = reportedSeconds(request.param("len"));
        auto elapsed = reportedSeconds(request.param("elapsed"));
        if ((end != "end" && end != "skip") || !length || !elapsed) {
            response.setXml(
                XmlText::envelope(422, "end, len and elapsed must describe the last track"));
            return;
        }
        // Skips on this station in the past hour are counted before this one is recorded: with
        // skipLimit 6 and six recent skips, a seventh is refused and nothing is recorded.
        if (end == "skip" && account.tier < 5 &&
            context.database.skipsSince(account.id, station->sid, now - hourMs) >=
                settings.skipLimit) {
            response.setXml(XmlText::envelope(403, "Skip limit reached"));
            return;
        }
        context.database.recordPlay(account.id,
                                    {station->sid, request.param("last"), end,
                                     static_cast<int>(*length), static_cast<int>(*elapsed),
                                     request.param("fid")},
                                    now);
        if (end == "skip") {
            context.database.recordSkip(account.id, station->sid, now);
        }
    }
    // Tier 0 accounts face two more limits: a count of served tracks, and seconds played since the
    // start of the current day. That start is now - now % dayMs, e.g. now 129,600,000 gives
    // 86,400,000.
    if (account.tier == 0) {
        if (settings.freeTrackLimit > 0 &&
            context.database.servedTracks(account.id) >= settings.freeTrackLimit) {
            response.setXml(XmlText::envelope(445, "Free user track limit reached"));
            return;
        }
        if (settings.freeDailySeconds > 0 &&
            context.database.secondsPlayedSince(account.id, now - now % dayMs) >=
                settings.freeDailySeconds) {
            response.setXml(XmlText::envelope(446, "Free user daily limit reached"));
            return;
        }
    }
    // The per-station limit applies to every tier.
    if (settings.stationTrackLimit > 0 &&
        context.database.servedFromStation(account.id, station->sid) >=
            settings.stationTrackLimit) {
        response.setXml(XmlText::envelope(404, "Station exhausted"));
        return;
    }

    // The on-deck entry at position + 1 is rendered first so its artist and title can be announced
    // in the upnext attributes of the current entry.
    const std::uint64_t position = context.database.takePosition(account.id, station->sid);
    const Catalogue::Track* onDeckTrack = nullptr;
    std::string onDeck = entry(account, *station, position + 1, "", "", &onDeckTrack);
    std::string upnext, upnextAlbum;
    // When the following position is an ad or has no track, upnext and upnext_albumid stay empty.
    if (onDeckTrack) {
        const auto* artist = context.catalogue.artist(onDeckTrack->artistId);
        upnext = (artist ? artist->name + " - " : std::string()) + onDeckTrack->title;
        upnextAlbum = onDeckTrack->albumId;
    }
    const Catalogue::Track* nextTrack = nullptr;
    std::string next = entry(account, *station, position, upnext, upnextAlbum, &nextTrack);
    // Only an empty current entry ends the request; an empty on-deck entry just leaves OnDeck
    // empty.
    if (next.empty()) {
        response.setXml(XmlText::envelope(404, "Station has nothing to play"));
        return;
    }
    // Only catalogue tracks are recorded as served; an ad slot leaves no served record.
    if (nextTrack) {
        context.database.recordServed(account.id, station->sid, nextTrack->id, now);
    }
    std::string skipsAttribute;
    // Remaining skips are reported only below tier 5 and are floored at 0: limit 6 with 8 recent
    // skips gives 0 rather than -2.
    if (account.tier < 5) {
        int left = settings.skipLimit -
                   context.database.skipsSince(account.id, station->sid, now - hourMs);
        skipsAttribute = XmlText::attribute("skips", std::to_string(std::max(0, left)));
    }
    response.setXml(XmlText::envelope(200, "",
                                      "<NextTrack" + skipsAttribute + "><Next>" + next +
                                          "</Next><OnDeck>" + onDeck + "</OnDeck></NextTrack>"));
}

void SessionHandlers::adSpot(const ServiceRequest& request, ServiceResponse& response) {
    auto auth = context.authorise(request);
    if (!auth.account) {
        response.setXml(XmlText::envelope(auth.failureCode, "Token missing or expired"));
        return;
    }
    auto slot = ServiceContext::number(request.param("slot"));
    // The slot must parse as a non-negative number and aid must match the token, otherwise the
    // slot is reported unknown.
    if (!slot || *slot < 0 || request.param("aid") != std::to_string(auth.account->id)) {
        response.setXml(XmlText::envelope(404, "Unknown ad slot"));
        return;
    }
    // Slots cycle through the ads: slot 7 gives 7 % 3 + 1 = 2.
    const std::string ad = std::to_string(*slot % adVariants + 1);
    const std::string aid = std::to_string(auth.account->id);
    // The ad audio URL is built on the secure stream base and keeps the slot in its query.
    std::string track =
        "<Track" + XmlText::attribute("tid", "ad" + ad) + XmlText::attribute("type", "ad") +
        XmlText::attribute("tlen", std::to_string(context.audio.adSeconds())) +
        XmlText::attribute("artist", "Orvella Sponsors") +
        XmlText::attribute("title", "A word from our sponsor #" + ad) +
        XmlText::attribute("skip", "no") + "><URL>" +
        XmlText::escape(
            context.secureStreamUrl("media/ads/" + ad + ".ogg?slot=" + std::to_string(*slot))) +
        "</URL></Track>";
    // The tracking URL carries the ad number, account and slot that impression reads back.
    std::string tracking = context.url("www.", "wsv1/ads/impression?ad=" + ad + "&aid=" + aid +
                                                   "&slot=" + std::to_string(*slot));
    response.setXml(XmlText::envelope(200, "",
                                      "<NextTrack><Next>" + track + "<ImpTracking>" +
                                          XmlText::escape(tracking) +
                                          "</ImpTracking></Next></NextTrack>"));
}

void SessionHandlers::impression(const ServiceRequest& request, ServiceResponse& response) {
    // No token is required here: aid only has to name an existing account, and ad must lie between
    // 1 and adVariants.
    auto aid = ServiceContext::number(request.param("aid"));
    auto ad = ServiceContext::number(request.param("ad"));
    if (!aid || !ad || *ad < 1 || *ad > adVariants || !context.database.accountById(*aid)) {
        response.setXml(XmlText::envelope(404, "Unknown impression"), 404);
        return;
    }
    // The ad number is recorded as the parameter text, with the current time.
    context.database.recordImpression(*aid, request.param("ad"), ServiceContext::nowMs());
    response.setXml(XmlText::envelope(200, ""));
}

void SessionHandlers::stop(const ServiceRequest& request, ServiceResponse& response) {
    auto auth = context.authorise(request);
    if (!auth.account) {
        response.setXml(XmlText::envelope(auth.failureCode, "Token missing or expired"));
        return;
    }
    auto station =
        context.catalogue.resolveStation(std::to_string(auth.account->id), request.param("sid"));
    if (!station) {
        response.setXml(XmlText::envelope(404, "Unknown station"));
        return;
    }
    const std::string end = request.param("end");
    auto length = reportedSeconds(request.param("len"));
    auto elapsed = reportedSeconds(request.param("elapsed"));
    // The end reason must be Stop or ChangeStation, and last, len and elapsed must all be valid
    // before anything is recorded.
    if ((end != "Stop" && end != "ChangeStation") || request.param("last").empty() || !length ||
        !elapsed) {
        response.setXml(
            XmlText::envelope(422, "aid, sid, last, end, len and elapsed are required"));
        return;
    }
    // A stop is recorded like a play but with an empty fid.
    context.database.recordPlay(auth.account->id,
                                {station->sid, request.param("last"), end,
                                 static_cast<int>(*length), static_cast<int>(*elapsed), ""},
                                ServiceContext::nowMs());
    response.setXml(XmlText::envelope(200, ""));
}

void SessionHandlers::rate(const ServiceRequest& request, ServiceResponse& response) {
    auto auth = context.authorise(request);
    if (!auth.account) {
        response.setXml(XmlText::envelope(auth.failureCode, "Token missing or expired"), 401);
        return;
    }
    // For wsv1/ratings/7/abc, account is 7 and sid is abc; anything after the first slash, further
    // slashes included, becomes the sid.
    const std::string rest = request.path.substr(std::string("wsv1/ratings/").size());
    size_t slash = rest.find('/');
    const std::string account = rest.substr(0, slash);
    const std::string sid = slash == std::string::npos ? std::string() : rest.substr(slash + 1);
    // The path must name the token's own account and a non-empty station, otherwise 403.
    if (account != std::to_string(auth.account->id) || sid.empty()) {
        response.setXml(XmlText::envelope(403, "Ratings go to your own account and a station"),
                        403);
        return;
    }
    auto rating = RatingBody::parse(request.body);
    // The parsed body must agree with the path: for account 7 and sid abc it must name account 7
    // and station 7/abc.
    if (!rating || rating->account != account || rating->sid != account + "/" + sid) {
        response.setXml(XmlText::envelope(400, "Malformed rating"), 400);
        return;
    }
    // The station must resolve for this account, and the rated item must exist as an artist or a
    // track, depending on isArtist.
    if (!context.catalogue.resolveStation(account, sid)) {
        response.setXml(XmlText::envelope(404, "Unknown station"), 404);
        return;
    }
    bool known = rating->isArtist ? context.catalogue.artist(rating->itemId) != nullptr
                                  : context.catalogue.track(rating->itemId) != nullptr;
    if (!known) {
        response.setXml(
            XmlText::envelope(404, rating->isArtist ? "Unknown artist" : "Unknown track"), 404);
        return;
    }
    // The rating is stored against the path's sid, without the account prefix, with the client's
    // ctime.
    context.database.recordRating(auth.account->id, sid, rating->isArtist, rating->itemId,
                                  rating->rating, rating->ctime);
    response.setXml(XmlText::envelope(200, ""));
}

void SessionHandlers::buildStation(const ServiceRequest& request, ServiceResponse& response) {
    auto auth = context.authorise(request);
    if (!auth.account) {
        response.setXml(XmlText::envelope(auth.failureCode, "Token missing or expired"), 401);
        return;
    }
    std::string seed;
    // artistid wins when both are given: artistid=12 gives seed a12, songid=12 gives s12.
    if (request.hasParam("artistid")) {
        seed = "a" + request.param("artistid");
    } else if (request.hasParam("songid")) {
        seed = "s" + request.param("songid");
    } else {
        response.setXml(XmlText::envelope(400, "artistid or songid is required"), 400);
        return;
    }
    const std::string accountId = std::to_string(auth.account->id);
    // The catalogue builds the station from the account and seed; an unknown seed gets 404.
    auto station = context.catalogue.builtStation(accountId, seed);
    if (!station) {
        response.setXml(XmlText::envelope(404, "Unknown artist or song"), 404);
        return;
    }
    // Only a station the catalogue could build is saved to the account's built stations; the
    // response then returns its sid, description and sliders.
    context.database.addBuiltStation(auth.account->id,
                                     {station->sid, station->name, station->type});
    response.setXml(XmlText::envelope(200, "",
                                      "<Station><sid>" + XmlText::escape(station->sid) +
                                          "</sid><Description>" +
                                          XmlText::escape(station->description) + "</Description>" +
                                          CatalogueXml::sliders(*station) + "</Station>"));
}

} // namespace service
