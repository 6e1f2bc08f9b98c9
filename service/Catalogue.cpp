/*
 * Builds a fixed music catalogue in memory at construction: artists, albums, tracks and stations.
 * All of it is drawn in a set order from one seeded Dice, so every run produces the same names,
 * ids and pools. Each kind of item is kept in a vector with a map from id to position, and the
 * lookup methods use these maps and return pointers into the vectors. resolveStation and
 * builtStation turn a station id, possibly under an account path, into a Station value. trackAt
 * picks a playable track from a station's pool, and search ranks artists, tracks and stations by
 * substring match.
 */
#include "service/Catalogue.h"
#include "service/HeaderText.h"

#include <algorithm>
#include <cctype>
#include <random>

namespace service {

namespace {

// A fixed generator: std::mt19937 produces the same sequence everywhere, and taking it
// modulo a size (instead of a standard distribution) keeps the result the same across
// standard libraries too.
class Dice {
public:
    explicit Dice(std::uint32_t seed) : engine(seed) {}
    // below(0) returns 0 instead of dividing by zero. Any other n gives 0 to n-1.
    size_t below(size_t n) { return n == 0 ? 0 : static_cast<size_t>(engine() % n); }
    template <typename T>
    const T& pick(const std::vector<T>& list) {
        return list[below(list.size())];
    }
    // Two words drawn one after the other, the second word first. Each draw is its own
    // statement: in "pick(a) + pick(b)" the compiler chooses which runs first, and gcc
    // and clang chose differently, so the two builds made different catalogues. The order
    // kept is the one the catalogue has always had (tests and stored data name its
    // artists and titles).
    std::string pair(const std::vector<std::string>& first,
                     const std::vector<std::string>& second) {
        const std::string& last = pick(second);
        const std::string& initial = pick(first);
        return initial + " " + last;
    }

private:
    std::mt19937 engine;
};

// pick indexes these lists by position, so changing any entry or its order changes every name
// drawn from that list.
const std::vector<std::string> adjectives = {
    "Copper",  "Velvet",    "Quiet",  "Electric", "Paper", "Silver",  "Hollow", "Northern",
    "Crimson", "Wandering", "Golden", "Midnight", "Lucky", "Distant", "Amber",  "Restless"};
const std::vector<std::string> nouns = {
    "Lanterns", "Engines", "Harbors", "Sparrows", "Satellites", "Orchards", "Rivers",  "Foxes",
    "Radios",   "Mirrors", "Comets",  "Bridges",  "Tides",      "Gardens",  "Signals", "Canyons"};
const std::vector<std::string> firstNames = {"Mara", "Jonah",  "Ines",   "Theo",  "Lena",
                                             "Ravi", "Odette", "Caspar", "Nadia", "Felix"};
const std::vector<std::string> lastNames = {"Holloway", "Brandt",  "Okafor",   "Lindqvist",
                                            "Moreau",   "Castell", "Whitaker", "Sato"};
const std::vector<std::string> verbs = {"Chasing",     "Holding",      "Counting", "Leaving",
                                        "Waiting for", "Dancing with", "Painting", "Calling"};
const std::vector<std::string> things = {"the Tide",    "Summer",     "the Lights",     "Your Name",
                                         "the Morning", "Thunder",    "the Last Train", "Stars",
                                         "the River",   "Small Hours"};
const std::vector<std::string> lyricLines = {"I left the porch light on for you",
                                             "the city hums a tune we knew",
                                             "we ran until the road ran out",
                                             "and every echo called your name",
                                             "the radio was playing low",
                                             "I counted cars along the rain",
                                             "hold on, hold on, the night is young",
                                             "your shadow dancing on the wall",
                                             "we were brave and we were wrong",
                                             "the morning came and found us here",
                                             "keep the engine running, dear",
                                             "nothing stays the way it was"};
const std::vector<std::string> labels = {"Lamplight", "Blue Kite",     "Northfield",
                                         "Tin Roof",  "Cedar & Stone", "Low Orbit"};
const std::vector<std::string> genreList = {"Rock", "Jazz",          "Electronic",
                                            "Folk", "Hip-Hop & Rap", "Classical"};
// Slider id and display name pairs. Their order is the order of every station's slider list.
const std::vector<std::pair<std::string, std::string>> sliderNames = {
    {"9", "Familiarity"}, {"3", "Variety"}, {"12", "Tempo"}, {"4", "Era"}, {"13", "Discovery"}};

} // namespace

// A function-local static, built once on first use.
const std::vector<std::string>& Catalogue::specialCategoryNames() {
    static const std::vector<std::string> names = {"Favorites", "Custom Stations", "Top Stations",
                                                   "Recently Played", "Orvella Spotlight"};
    return names;
}

Catalogue::Catalogue() {
    generate();
}

void Catalogue::generate() {
    // Every draw below comes from this single generator in sequence. Inserting, removing or
    // reordering any call on dice shifts all later names, years, pools and popularities.
    Dice dice(20240611u);
    genreNames = genreList;
    int artistNumber = 20001;
    int albumNumber = 30001;
    int trackNumber = 40001;
    // 6 genres × 5 artists × 2 albums × 6 tracks gives 30 artists, 60 albums and 360 tracks, with
    // ids counting up from 20001, 30001 and 40001.
    for (size_t g = 0; g < genreNames.size(); ++g) {
        for (int a = 0; a < 5; ++a) {
            Artist artist;
            artist.id = std::to_string(artistNumber++);
            artist.genre = genreNames[g];
            // Roughly one artist in three gets a personal name; the rest get "The" plus two words.
            if (dice.below(3) == 0) {
                artist.name = dice.pair(firstNames, lastNames);
            } else {
                artist.name = "The " + dice.pair(adjectives, nouns);
            }
            // Names must stay unique so that searches and tests can name an artist.
            while (std::any_of(artistList.begin(), artistList.end(),
                               [&](const Artist& other) { return other.name == artist.name; })) {
                // Repeats until the name is unique, so a third clash becomes the name followed by
                // " II II".
                artist.name += " II";
            }
            // The formation year is 1975 to 2014.
            artist.bio = artist.name + " formed in " + std::to_string(1975 + dice.below(40)) +
                         " and became known for " + HeaderText::lower(genreNames[g]) +
                         " records that sound like late drives and open windows.\n\n"
                         "Their live shows are loud, warm and a little unpredictable.";
            for (int b = 0; b < 2; ++b) {
                Album album;
                album.id = std::to_string(albumNumber++);
                album.artistId = artist.id;
                album.title = dice.pair(adjectives, nouns);
                // The album year is 1970 to 2023.
                album.year = 1970 + static_cast<int>(dice.below(54));
                album.copyright =
                    "(P) " + std::to_string(album.year) + " " + dice.pick(labels) + " Records";
                album.reviewAuthor = dice.pair(firstNames, lastNames);
                album.review = "On \"" + album.title + "\" " + artist.name +
                               " trade polish for nerve. The songs take their time, & the "
                               "best of them <arrive> slowly.\n\nA record to live with.";
                for (int t = 0; t < 6; ++t) {
                    Track track;
                    track.id = std::to_string(trackNumber++);
                    track.artistId = artist.id;
                    track.albumId = album.id;
                    track.title = dice.pair(verbs, things);
                    // trackNumber has already moved past this track, so a track is explicit when
                    // its id plus one is a multiple of 5. For example, id 40004 is explicit.
                    track.explicitContent = (trackNumber % 5) == 0;
                    size_t lines = 6 + dice.below(5);
                    for (size_t l = 0; l < lines; ++l) {
                        if (l > 0) {
                            track.lyrics += '\n';
                        }
                        track.lyrics += dice.pick(lyricLines);
                    }
                    // The second writer is drawn before the first, in the same way as inside pair.
                    std::string secondWriter = dice.pair(firstNames, lastNames);
                    std::string firstWriter = dice.pair(firstNames, lastNames);
                    track.writers = firstWriter + ", " + secondWriter;
                    track.publishers = dice.pick(labels) + " Music Publishing";
                    // Cycles 0 to 7 by position in the whole track list, so neighbouring tracks
                    // get different music.
                    track.audioVariant = static_cast<int>(trackList.size() % 8);
                    track.popularity = static_cast<int>(dice.below(100));
                    album.trackIds.push_back(track.id);
                    // Recorded before the push, so the stored index equals the track's position in
                    // the list.
                    trackIndex[track.id] = trackList.size();
                    trackList.push_back(std::move(track));
                }
                artist.albumIds.push_back(album.id);
                albumIndex[album.id] = albumList.size();
                albumList.push_back(std::move(album));
            }
            artistIndex[artist.id] = artistList.size();
            artistList.push_back(std::move(artist));
        }
    }

    // The artist's track ids, in album order then track order.
    auto tracksOf = [this](const std::string& artistId) {
        std::vector<std::string> ids;
        for (const auto& albumId : artistList[artistIndex.at(artistId)].albumIds) {
            const auto& tracks = albumList[albumIndex.at(albumId)].trackIds;
            ids.insert(ids.end(), tracks.begin(), tracks.end());
        }
        return ids;
    };
    // A Fisher–Yates shuffle driven by dice. The argument is taken by value, so each call returns
    // a new order and uses up draws from the main sequence.
    auto shuffled = [&dice](std::vector<std::string> ids) {
        for (size_t i = ids.size(); i > 1; --i) {
            std::swap(ids[i - 1], ids[dice.below(i)]);
        }
        return ids;
    };

    // Genre stations (plain stations, no type), one artist station per genre.
    for (size_t g = 0; g < genreNames.size(); ++g) {
        std::vector<std::string> genreTracks;
        for (const auto& artist : artistList) {
            if (artist.genre == genreNames[g]) {
                auto ids = tracksOf(artist.id);
                genreTracks.insert(genreTracks.end(), ids.begin(), ids.end());
            }
        }
        for (int s = 0; s < 3; ++s) {
            Station station;
            // sid = 5101 + g × 10 + s. For example, the third station of genre 2 is 5123.
            station.sid = std::to_string(5101 + g * 10 + static_cast<size_t>(s));
            station.name = genreNames[g] + (s == 0   ? " Essentials"
                                            : s == 1 ? " Deep Cuts"
                                                     : " Now");
            station.genre = genreNames[g];
            station.description = "The best of " + genreNames[g] + ", picked by our editors.";
            station.pool = shuffled(genreTracks);
            station.popularity = static_cast<int>(dice.below(100));
            // Sliders come from their own Dice seeded with the sid, so they use up no draws from
            // the main sequence.
            station.sliders = slidersFor(static_cast<std::uint32_t>(5101 + g * 10 + s));
            addStation(std::move(station));
        }
        // The lead is the first artist generated for the genre. One always exists, since every
        // genre gets five.
        const Artist& lead =
            *std::find_if(artistList.begin(), artistList.end(),
                          [&](const Artist& a) { return a.genre == genreNames[g]; });
        Station artistStation;
        artistStation.sid = std::to_string(6000 + g);
        artistStation.name = lead.name + " Radio";
        artistStation.type = "artist:" + lead.id;
        artistStation.genre = genreNames[g];
        artistStation.artistId = lead.id;
        artistStation.description = "Music by " + lead.name + " and artists like them.";
        artistStation.pool = tracksOf(lead.id);
        artistStation.popularity = static_cast<int>(dice.below(100));
        artistStation.sliders = slidersFor(static_cast<std::uint32_t>(6000 + g));
        addStation(std::move(artistStation));
    }

    Station mix;
    mix.sid = "7001";
    mix.name = "Artist Mix: " + artistList[0].name + " & friends";
    mix.type = "artistMix";
    mix.artistId = artistList[0].id;
    mix.description = "A mix around " + artistList[0].name + ".";
    // Takes artists 0, 7, 14, 21 and 28: five artists with 12 tracks each, 60 tracks in all, then
    // shuffled.
    for (size_t a = 0; a < artistList.size(); a += 7) {
        auto ids = tracksOf(artistList[a].id);
        mix.pool.insert(mix.pool.end(), ids.begin(), ids.end());
    }
    mix.pool = shuffled(mix.pool);
    mix.popularity = 77;
    mix.sliders = slidersFor(7001);
    addStation(std::move(mix));

    Station editorial;
    editorial.sid = "8001";
    editorial.name = "Editors' Picks";
    editorial.type = "stations/editorial/8001";
    editorial.description = "Songs our editors cannot stop playing.";
    // Every third track, 120 in all.
    for (size_t t = 0; t < trackList.size(); t += 3) {
        editorial.pool.push_back(trackList[t].id);
    }
    editorial.popularity = 64;
    editorial.sliders = slidersFor(8001);
    addStation(std::move(editorial));

    Station talk;
    talk.sid = "9001";
    talk.name = "Orvella Talk";
    talk.type = "talk";
    talk.description = "Conversations between the songs.";
    // Track indexes 1, 12, …, 353: 33 tracks. This station is given no sliders.
    for (size_t t = 1; t < trackList.size(); t += 11) {
        talk.pool.push_back(trackList[t].id);
    }
    talk.popularity = 12;
    addStation(std::move(talk));
}

void Catalogue::addStation(Station station) {
    // A repeated sid would repoint the index to the newer station.
    stationIndex[station.sid] = stationList.size();
    stationList.push_back(std::move(station));
}

// Each slider value is 0 to 100. The same seed always gives the same values.
std::vector<Catalogue::Slider> Catalogue::slidersFor(std::uint32_t seed) const {
    Dice dice(seed);
    std::vector<Slider> sliders;
    for (const auto& [id, name] : sliderNames) {
        sliders.push_back(Slider{id, name, static_cast<int>(dice.below(101))});
    }
    return sliders;
}

const Catalogue::Artist* Catalogue::artist(const std::string& id) const {
    auto it = artistIndex.find(id);
    // The pointer refers into artistList. Only generate modifies that list, so the pointer stays
    // valid while the Catalogue exists.
    return it == artistIndex.end() ? nullptr : &artistList[it->second];
}

const Catalogue::Album* Catalogue::album(const std::string& id) const {
    auto it = albumIndex.find(id);
    return it == albumIndex.end() ? nullptr : &albumList[it->second];
}

const Catalogue::Track* Catalogue::track(const std::string& id) const {
    auto it = trackIndex.find(id);
    return it == trackIndex.end() ? nullptr : &trackList[it->second];
}

const Catalogue::Station* Catalogue::station(const std::string& sid) const {
    auto it = stationIndex.find(sid);
    return it == stationIndex.end() ? nullptr : &stationList[it->second];
}

// Three names have fixed lists. Any other name is matched against genres, so "Custom Stations" and
// "Recently Played" give an empty list.
std::vector<const Catalogue::Station*> Catalogue::category(const std::string& name) const {
    std::vector<const Station*> list;
    if (name == "Favorites") {
        // Two genre stations, so that one station stands in two categories.
        list = {station("5101"), station("5111")};
    } else if (name == "Top Stations") {
        list = {station("5101"), station("7001"), station("8001"), station("5121")};
    } else if (name == "Orvella Spotlight") {
        list = {station("7001"), station("8001"), station("9001")};
    } else {
        for (const auto& s : stationList) {
            if (s.genre == name) {
                list.push_back(&s);
            }
        }
    }
    return list;
}

std::optional<Catalogue::Station> Catalogue::builtStation(const std::string& accountId,
                                                          const std::string& seed) const {
    // The seed is a kind letter followed by an id: "a20001" names an artist and "s40001" a track.
    // Any other form gives nothing.
    if (seed.size() < 2) {
        return std::nullopt;
    }
    const Artist* centre = nullptr;
    std::string name;
    if (seed[0] == 'a') {
        centre = artist(seed.substr(1));
        if (centre) {
            name = centre->name + " Radio";
        }
    } else if (seed[0] == 's') {
        if (const Track* song = track(seed.substr(1))) {
            centre = artist(song->artistId);
            name = song->title + " Radio";
        }
    }
    if (!centre) {
        return std::nullopt;
    }
    Station built;
    built.sid = "stations/" + accountId + "/" + seed;
    built.name = name;
    built.type = "artist:" + centre->id;
    built.genre = centre->genre;
    built.artistId = centre->id;
    // Strips the six characters of " Radio" from the name.
    built.description = "Built from " + name.substr(0, name.size() - 6) + ": " + centre->name +
                        " and artists like them.";
    // The pool holds every track by every artist in the centre's genre, 5 × 12 = 60, in catalogue
    // order and not shuffled.
    for (const auto& other : artistList) {
        if (other.genre == centre->genre) {
            for (const auto& albumId : other.albumIds) {
                const auto& ids = albumList[albumIndex.at(albumId)].trackIds;
                built.pool.insert(built.pool.end(), ids.begin(), ids.end());
            }
        }
    }
    // Seeded from the low 16 bits of the seed string's hash.
    built.sliders = slidersFor(static_cast<std::uint32_t>(std::hash<std::string>{}(seed)&0xffff));
    built.popularity = 50;
    return built;
}

// Tries the id as a catalogue sid first. Next it tries "stations/<account>/" plus a catalogue sid,
// returning a copy that carries the full id. Last, it treats the remainder as a built-station
// seed. For example, "stations/abc/5101" gives a copy of 5101, and "stations/abc/a20001" gives a
// built station.
std::optional<Catalogue::Station> Catalogue::resolveStation(const std::string& accountId,
                                                            const std::string& sid) const {
    if (const Station* known = station(sid)) {
        return *known;
    }
    const std::string prefix = "stations/" + accountId + "/";
    if (sid.rfind(prefix, 0) != 0) {
        return std::nullopt;
    }
    std::string rest = sid.substr(prefix.size());
    if (const Station* known = station(rest)) {
        Station copy = *known;
        copy.sid = sid;
        return copy;
    }
    return builtStation(accountId, rest);
}

const Catalogue::Track* Catalogue::trackAt(const Station& from, std::uint64_t position,
                                           bool explicitAllowed) const {
    std::vector<const Track*> playable;
    for (const auto& id : from.pool) {
        const Track* t = track(id);
        // Skips ids with no track, and skips explicit tracks when they are not allowed.
        if (t && (explicitAllowed || !t->explicitContent)) {
            playable.push_back(t);
        }
    }
    if (playable.empty()) {
        return nullptr;
    }
    // The position wraps around the playable list: with 60 playable tracks, position 61 gives
    // index 1.
    return playable[position % playable.size()];
}

std::vector<Catalogue::SearchHit> Catalogue::search(const std::string& query,
                                                    size_t maximum) const {
    std::vector<SearchHit> hits;
    std::string needle = HeaderText::lower(query);
    // An empty query gives no hits.
    if (needle.empty()) {
        return hits;
    }
    auto score = [&needle](const std::string& text) {
        std::string haystack = HeaderText::lower(text);
        size_t at = haystack.find(needle);
        if (at == std::string::npos) {
            return 0;
        }
        // An exact match scores 100, a prefix 90, and a match elsewhere 60. For example, "cop"
        // scores 90 against a name starting "Copper" but 60 against "The Copper …".
        return at == 0 ? (haystack.size() == needle.size() ? 100 : 90) : 60;
    };
    for (const auto& a : artistList) {
        if (int s = score(a.name)) {
            hits.push_back(SearchHit{0, a.id, s});
        }
    }
    for (const auto& t : trackList) {
        if (int s = score(t.title)) {
            hits.push_back(SearchHit{1, t.id, s});
        }
    }
    for (const auto& s : stationList) {
        if (int value = score(s.name)) {
            hits.push_back(SearchHit{2, s.sid, value});
        }
    }
    // The stable sort keeps artists before tracks before stations, and catalogue order, among
    // equal scores. Truncating after the sort keeps the highest scores.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const SearchHit& x, const SearchHit& y) { return x.score > y.score; });
    if (hits.size() > maximum) {
        hits.resize(maximum);
    }
    return hits;
}

} // namespace service
