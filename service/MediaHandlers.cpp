/*
 * Serves generated pictures and audio. handle tries the picture routes, then the audio routes.
 * Each route returns true once the path matches its prefix, having filled the response with
 * content or an error envelope. Pictures are kept in the PictureCache member under their kind and
 * id, so a repeated request reuses the bytes instead of drawing again. Audio bytes come from
 * context.audio, and the catalogue in the shared context decides which album, artist, station and
 * track ids exist.
 */
#include "service/MediaHandlers.h"

#include "service/CatalogueHandlers.h"
#include "service/ImageGenerator.h"
#include "service/XmlText.h"

#include <functional>

namespace service {

namespace {

bool endsWith(const std::string& text, const std::string& suffix) {
    // The size check comes first so that the offset given to compare cannot wrap below zero.
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

void notFound(ServiceResponse& response, const std::string& what) {
    response.setXml(XmlText::envelope(404, what), 404);
}

} // namespace

bool MediaHandlers::handle(const ServiceRequest& request, ServiceResponse& response) {
    // The route runs before the method is checked. A POST to a picture path therefore still draws
    // and caches the picture, and then the whole response is reset and replaced by 405.
    if (picture(request, response) || audio(request, response)) {
        if (request.method != "GET" && request.method != "HEAD") {
            response = ServiceResponse();
            response.setXml(XmlText::envelope(405, "Pictures and streams are read with GET"), 405);
        }
        return true;
    }
    return false;
}

void MediaHandlers::sendPicture(ServiceResponse& response, int kind, const std::string& key) {
    // The key joins the numeric kind and the id, for example "0:abc" for a cover, so one id under
    // two kinds gives two entries.
    auto picture = pictures.get(std::to_string(kind) + ":" + key, [kind, &key] {
        // The seed is the low 32 bits of std::hash, which the standard keeps stable only within
        // one run of the program.
        auto seed = static_cast<std::uint32_t>(std::hash<std::string>{}(key)&0xffffffffu);
        return ImageGenerator::picture(static_cast<ImageGenerator::Kind>(kind), seed);
    });
    response.setText(*picture, "image/png");
    // 86400 seconds is one day.
    response.headers.emplace_back("Cache-Control", "max-age=86400");
}

bool MediaHandlers::picture(const ServiceRequest& request, ServiceResponse& response) {
    const std::string& path = request.path;
    if (request.host == ServiceHost::Images) {
        if (path.rfind("covers/383/", 0) == 0) {
            // rfind(prefix, 0) == 0 tests for the prefix. The id is what follows the 11-character
            // prefix, so "covers/383/abc" gives "abc".
            std::string id = path.substr(11);
            if (!context.catalogue.album(id)) {
                notFound(response, "Unknown album");
            } else {
                sendPicture(response, static_cast<int>(ImageGenerator::Kind::Cover), id);
            }
            return true;
        }
        if (path.rfind("portraits/200xy/", 0) == 0) {
            // "portraits/200xy/" is 16 characters.
            std::string id = path.substr(16);
            if (!context.catalogue.artist(id)) {
                notFound(response, "Unknown artist");
            } else {
                sendPicture(response, static_cast<int>(ImageGenerator::Kind::Portrait), id);
            }
            return true;
        }
        if (path.rfind("stationart/", 0) == 0) {
            // Any station an account could own has a picture; the name is checked for shape only.
            std::string key = path.substr(11);
            // ".png" alone is refused, and keys run up to 200 characters. The key keeps its
            // ".png", and that whole text is what gets hashed into the seed.
            if (!endsWith(key, ".png") || key.size() <= 4 || key.size() > 200) {
                notFound(response, "Unknown station picture");
            } else {
                sendPicture(response, static_cast<int>(ImageGenerator::Kind::Station), key);
            }
            return true;
        }
        return false;
    }
    if (request.host == ServiceHost::Www && path.rfind("webplayer/images/stations/", 0) == 0) {
        std::string file = path.substr(26);
        // Only a ".jpg" name gives a station id. The picture sent is still PNG.
        std::string id = endsWith(file, ".jpg") ? file.substr(0, file.size() - 4) : std::string();
        if (id.empty() || !context.catalogue.station(id)) {
            notFound(response, "Unknown station picture");
        } else {
            sendPicture(response, static_cast<int>(ImageGenerator::Kind::Station), id);
        }
        return true;
    }
    return false;
}

bool MediaHandlers::audio(const ServiceRequest& request, ServiceResponse& response) {
    const std::string& path = request.path;
    std::shared_ptr<const std::string> bytes;
    if (path.rfind("media/tracks/", 0) == 0) {
        std::string file = path.substr(13);
        // The track id is the file name minus ".ogg". A name without that ending finds no track.
        const Catalogue::Track* track =
            endsWith(file, ".ogg") ? context.catalogue.track(file.substr(0, file.size() - 4))
                                   : nullptr;
        if (!track) {
            notFound(response, "Unknown track");
            return true;
        }
        // The track's audioVariant chooses which recording the audio source returns.
        bytes = context.audio.track(track->audioVariant);
    } else if (path.rfind("media/ads/", 0) == 0) {
        std::string file = path.substr(10);
        // Only these three names are accepted, and all of them get the same advertisement bytes.
        if (file != "1.ogg" && file != "2.ogg" && file != "3.ogg") {
            notFound(response, "Unknown advertisement");
            return true;
        }
        bytes = context.audio.advertisement();
    } else {
        return false;
    }
    // A null result from the audio source is answered with 500 rather than an empty body.
    if (!bytes) {
        response.setXml(XmlText::envelope(500, "Audio unavailable"), 500);
        return true;
    }
    response.setText(*bytes, "audio/ogg");
    response.headers.emplace_back("Accept-Ranges", "bytes");
    return true;
}

} // namespace service
