#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace service {

// The service's music catalogue, generated from a fixed seed so that every start (and
// every test) sees the same artists, albums, tracks and stations.
class Catalogue {
public:
    struct Artist {
        std::string id;
        std::string name;
        std::string genre;
        std::string bio;
        std::vector<std::string> albumIds;
    };
    struct Album {
        std::string id;
        std::string title;
        std::string artistId;
        int year = 0;
        std::string copyright;
        std::string review;
        std::string reviewAuthor;
        std::vector<std::string> trackIds;
    };
    struct Track {
        std::string id;
        std::string title;
        std::string artistId;
        std::string albumId;
        bool explicitContent = false;
        std::string lyrics; // lines separated by "\n"
        std::string writers;
        std::string publishers;
        int audioVariant = 0;
        int popularity = 0;
    };
    struct Slider {
        std::string id;
        std::string name;
        int weight = 0;
    };
    struct Station {
        std::string sid;
        std::string name;
        std::string type; // empty for the plain genre stations
        std::string genre;
        std::string artistId; // artist stations, and the artist a station is centred on
        std::string description;
        std::vector<std::string> pool; // track ids, in playing order
        std::vector<Slider> sliders;
        int popularity = 0;
    };
    struct SearchHit {
        int kind = 0; // 0 artist, 1 song, 2 station
        std::string id;
        int score = 0;
    };

    // The five category names the client treats specially, in the order they are listed.
    static const std::vector<std::string>& specialCategoryNames();

    Catalogue();

    const std::vector<std::string>& genres() const { return genreNames; }
    const std::vector<Artist>& artists() const { return artistList; }
    const std::vector<Station>& stations() const { return stationList; }

    const Artist* artist(const std::string& id) const;
    const Album* album(const std::string& id) const;
    const Track* track(const std::string& id) const;
    const Station* station(const std::string& sid) const;

    // The catalogue stations of a genre category and of the static special categories
    // ("Favorites", "Top Stations", "Orvella Spotlight"); empty for the others.
    std::vector<const Station*> category(const std::string& name) const;

    // A station built for an account from an artist ("a" + id) or a song ("s" + id).
    std::optional<Station> builtStation(const std::string& accountId,
                                        const std::string& seed) const;
    // Any station an account can play: a catalogue station, "stations/<account>/<sid>"
    // naming one, or a built station of that account.
    std::optional<Station> resolveStation(const std::string& accountId,
                                          const std::string& sid) const;

    // The track at a position of a station's endless sequence, skipping explicit tracks
    // when they are not allowed. Null only for a station without playable tracks.
    const Track* trackAt(const Station& station, std::uint64_t position,
                         bool explicitAllowed) const;

    std::vector<SearchHit> search(const std::string& query, size_t maximum) const;

private:
    void generate();
    void addStation(Station station);
    std::vector<Slider> slidersFor(std::uint32_t seed) const;

    std::vector<std::string> genreNames;
    std::vector<Artist> artistList;
    std::vector<Album> albumList;
    std::vector<Track> trackList;
    std::vector<Station> stationList;
    std::map<std::string, size_t> artistIndex, albumIndex, trackIndex, stationIndex;
};

} // namespace service
