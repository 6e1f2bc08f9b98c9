/*
 * Serves the catalogue pages of the www host: the per-account station tree, station descriptions,
 * track, album and artist info, and search. handle dispatches on the request path and returns
 * false for anything it does not own, so other handlers can answer it. Each page reads the shared
 * Catalogue through the context, and the tree also uses the database's built and recent stations
 * for the authorised account. Every reply is wrapped by XmlText::envelope with a status code,
 * except search, which writes its own declaration and results document. A failed lookup of a
 * station, track, album or artist answers 404 in both the envelope and the HTTP status.
 */
#include "service/CatalogueHandlers.h"

#include "service/CatalogueXml.h"
#include "service/XmlText.h"

#include <cstdint>
#include <sstream>

namespace service {

bool CatalogueHandlers::handle(const ServiceRequest& request, ServiceResponse& response) {
    // Only requests for the www host are considered; returning false leaves them to other
    // handlers.
    if (request.host != ServiceHost::Www) {
        return false;
    }
    const std::string& path = request.path;
    if (path == "xslt/stationTreeFull") {
        stationList(request, response);
    } else if (path == "search/showTrackInfo.do") {
        trackInfo(request, response);
    } else if (path == "search/showAlbumInfo.do") {
        albumInfo(request, response);
    } else if (path == "search/showArtistInfo.do") {
        artistInfo(request, response);
    } else if (path == "search/search.do") {
        search(request, response);
    } else if (path.rfind("wsv1/", 0) == 0 && path.size() > 5) {
        // Every other "wsv1/" path names a station; the session and account paths are
        // matched before this handler runs.
        stationDescription(request, response);
    } else {
        return false;
    }
    return true;
}

// Each slash is replaced so the whole sid becomes one file name, e.g. "stations/12/a5" gives
// "stationart/stations_12_a5.png".
std::string CatalogueHandlers::stationPicturePath(const std::string& sid) {
    std::string key;
    for (char c : sid) {
        key += (c == '/') ? '_' : c;
    }
    return "stationart/" + key + ".png";
}

void CatalogueHandlers::stationList(const ServiceRequest& request, ServiceResponse& response) {
    // A missing or expired token answers with the failure code chosen by authorise. A token for a
    // different account than acctId answers 404, so a token only lists its own account's stations.
    auto auth = context.authorise(request);
    if (!auth.account) {
        response.setXml(XmlText::envelope(auth.failureCode, "Token missing or expired"));
        return;
    }
    if (request.param("acctId") != std::to_string(auth.account->id)) {
        response.setXml(XmlText::envelope(404, "Unknown account"));
        return;
    }
    const std::string accountId = std::to_string(auth.account->id);
    std::string xml = "<StationTree>";
    int categorySequence = 0;
    // Appends one Category element. The counter is raised first, so the first category gets sid
    // "cat1".
    auto category = [&](const std::string& name,
                        const std::vector<CatalogueXml::StationEntry>& entries) {
        ++categorySequence;
        xml += "<Category name=\"" + CatalogueXml::categoryName(name) + "\"" +
               XmlText::attribute("sid", "cat" + std::to_string(categorySequence)) + ">";
        for (const auto& entry : entries) {
            xml += CatalogueXml::stationElement(entry);
        }
        xml += "</Category>";
    };
    auto entriesOf = [&](const std::string& name,
                         const std::vector<const Catalogue::Station*>& stations) {
        std::vector<CatalogueXml::StationEntry> entries;
        int sequence = 0;
        for (const auto* station : stations) {
            // Entries are built before category() raises the counter, so categorySequence + 1 is
            // the number that category will give. Stations with popularity 60 or more are flagged
            // as top stations.
            entries.push_back({station, station->sid, station->name, station->type, name,
                               categorySequence + 1, ++sequence, false, station->popularity >= 60});
        }
        return entries;
    };
    // The special categories come first, in their fixed order, then one category per genre.
    for (const auto& name : Catalogue::specialCategoryNames()) {
        if (name == "Custom Stations") {
            std::vector<CatalogueXml::StationEntry> entries;
            int sequence = 0;
            // Built stations are listed with custom set and no catalogue pointer, using the sid
            // stored for the account.
            for (const auto& built : context.database.builtStations(auth.account->id)) {
                entries.push_back({nullptr, built.sid, built.name, built.type, name,
                                   categorySequence + 1, ++sequence, true, false});
            }
            category(name, entries);
        } else if (name == "Recently Played") {
            std::vector<const Catalogue::Station*> recent;
            std::vector<CatalogueXml::StationEntry> entries;
            int sequence = 0;
            // Up to five recent sids are read. Any that no longer resolve are skipped without
            // taking a sequence number, so the numbering stays contiguous.
            for (const auto& sid : context.database.recentStations(auth.account->id, 5)) {
                if (auto station = context.catalogue.resolveStation(accountId, sid)) {
                    entries.push_back({nullptr, station->sid, station->name, station->type, name,
                                       categorySequence + 1, ++sequence, false, false});
                }
            }
            category(name, entries);
        } else {
            category(name, entriesOf(name, context.catalogue.category(name)));
        }
    }
    for (const auto& genre : context.catalogue.genres()) {
        category(genre, entriesOf(genre, context.catalogue.category(genre)));
    }
    xml += "</StationTree>";
    response.setXml(XmlText::envelope(200, "", xml));
}

void CatalogueHandlers::stationDescription(const ServiceRequest& request,
                                           ServiceResponse& response) {
    auto auth = context.authorise(request);
    // No login is required here. Without an account the id is empty and is passed to
    // resolveStation as such.
    const std::string accountId = auth.account ? std::to_string(auth.account->id) : std::string();
    // Strips the five-character "wsv1/" prefix, leaving the sid.
    const std::string sid = request.path.substr(5);
    auto station = context.catalogue.resolveStation(accountId, sid);
    if (!station) {
        response.setXml(XmlText::envelope(404, "Unknown station"), 404);
        return;
    }
    std::string xml = "<Station" + XmlText::attribute("sid", station->sid) + "><Description>" +
                      XmlText::escape(station->description) + "</Description>";
    // The Artist element is written only for stations centred on an artist.
    if (!station->artistId.empty()) {
        xml += "<Artist" + XmlText::attribute("id", station->artistId) + "/>";
    }
    xml += "<StationImage>" + XmlText::escape(stationPicturePath(station->sid)) + "</StationImage>";
    xml += CatalogueXml::sliders(*station) + "</Station>";
    response.setXml(XmlText::envelope(200, "", xml));
}

void CatalogueHandlers::trackInfo(const ServiceRequest& request, ServiceResponse& response) {
    const auto* track = context.catalogue.track(request.param("trackId"));
    if (!track) {
        response.setXml(XmlText::envelope(404, "Unknown track"), 404);
        return;
    }
    // Complete lyrics are a plus-tier feature; everyone else gets the first verse.
    auto auth = context.authorise(request);
    // Accounts of tier 5 and up get the whole text, and so does the "full" type below.
    bool full = auth.account && auth.account->tier >= 5;
    std::string lyrics = track->lyrics;
    if (!full) {
        std::istringstream lines(track->lyrics);
        std::string line;
        lyrics.clear();
        // Keeps at most the first four lines, rejoined with "\n": ten lines give four, and two
        // lines give both.
        for (int i = 0; i < 4 && std::getline(lines, line); ++i) {
            lyrics += (i ? "\n" : "") + line;
        }
    }
    response.setXml(XmlText::envelope(200, "",
                                      "<trackInfo" + XmlText::attribute("id", track->id) +
                                          XmlText::attribute("title", track->title) + "><lyrics" +
                                          XmlText::attribute("writers", track->writers) +
                                          XmlText::attribute("publishers", track->publishers) +
                                          XmlText::attribute("type", full ? "full" : "excerpt") +
                                          ">" + XmlText::escape(lyrics) + "</lyrics></trackInfo>"));
}

void CatalogueHandlers::albumInfo(const ServiceRequest& request, ServiceResponse& response) {
    const auto* album = context.catalogue.album(request.param("albumId"));
    if (!album) {
        response.setXml(XmlText::envelope(404, "Unknown album"), 404);
        return;
    }
    response.setXml(
        XmlText::envelope(200, "",
                          "<album" + XmlText::attribute("id", album->id) +
                              XmlText::attribute("copyright", album->copyright) +
                              XmlText::attribute("title", album->title) + "><albumReview" +
                              XmlText::attribute("author", album->reviewAuthor) + ">" +
                              XmlText::escape(album->review) + "</albumReview></album>"));
}

void CatalogueHandlers::artistInfo(const ServiceRequest& request, ServiceResponse& response) {
    const auto* artist = context.catalogue.artist(request.param("artistId"));
    if (!artist) {
        response.setXml(XmlText::envelope(404, "Unknown artist"), 404);
        return;
    }
    response.setXml(XmlText::envelope(200, "",
                                      "<artist" + XmlText::attribute("id", artist->id) +
                                          XmlText::attribute("name", artist->name) +
                                          "><artistBio>" + XmlText::escape(artist->bio) +
                                          "</artistBio></artist>"));
}

void CatalogueHandlers::search(const ServiceRequest& request, ServiceResponse& response) {
    // Without maxResults up to 200 results are written. A given value that is not a number or lies
    // outside 1 to 200 is refused with 400.
    long long maximum = 200;
    if (request.hasParam("maxResults")) {
        auto value = ServiceContext::number(request.param("maxResults"));
        if (!value || *value < 1 || *value > 200) {
            response.setXml(XmlText::envelope(400, "maxResults must be 1 to 200"), 400);
            return;
        }
        maximum = *value;
    }
    std::string kinds =
        request.hasParam("searchFor") ? request.param("searchFor") : "artist,song,station";
    // Commas around both the list and the kind make the match whole-entry: "artist,song" becomes
    // ",artist,song,", which contains ",song," but not ",son,".
    auto wanted = [&kinds](const std::string& kind) {
        std::string list = "," + kinds + ",";
        return list.find("," + kind + ",") != std::string::npos;
    };
    std::string xml = XmlText::declaration() + "<results>";
    long long written = 0;
    // The kinds are filtered before the limit applies, so a song search is not crowded
    // out by artists that match better.
    for (const auto& hit : context.catalogue.search(request.param("query"), SIZE_MAX)) {
        if (written >= maximum) {
            break;
        }
        const std::string score = XmlText::attribute("score", std::to_string(hit.score));
        if (hit.kind == 0 && wanted("artist")) {
            const auto* artist = context.catalogue.artist(hit.id);
            const auto* firstAlbum = context.catalogue.album(artist->albumIds.front());
            // trackCount is six per album, e.g. three albums give 18. releaseYear is the first
            // album's year, and popularity is 50 plus the last digit of the id, e.g. an id ending
            // in 3 gives 53.
            xml += "<artist" +
                   XmlText::attribute("trackCount", std::to_string(artist->albumIds.size() * 6)) +
                   XmlText::attribute("releaseYear", std::to_string(firstAlbum->year)) + score +
                   XmlText::attribute("id", artist->id) + XmlText::attribute("name", artist->name) +
                   XmlText::attribute("popularity", std::to_string(50 + artist->id.back() - '0')) +
                   "/>";
            ++written;
        } else if (hit.kind == 1 && wanted("song")) {
            const auto* track = context.catalogue.track(hit.id);
            const auto* artist = context.catalogue.artist(track->artistId);
            xml += "<song" + XmlText::attribute("artistId", artist->id) +
                   XmlText::attribute("artistName", artist->name) + score +
                   XmlText::attribute("id", track->id) + XmlText::attribute("name", track->title) +
                   XmlText::attribute("popularity", std::to_string(track->popularity)) + "/>";
            ++written;
        } else if (hit.kind == 2 && wanted("station")) {
            const auto* station = context.catalogue.station(hit.id);
            xml += "<station" + score + XmlText::attribute("id", station->sid) +
                   XmlText::attribute("name", station->name) +
                   XmlText::attribute("popularity", std::to_string(station->popularity)) + "/>";
            ++written;
        }
    }
    xml += "</results>\n";
    // The results document is sent as it is, without the status envelope the other pages use.
    response.setXml(xml);
}

} // namespace service
