#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace service {

// The rating a client posts: one "Request" element holding one "TrackRating" or
// "ArtistRating" element.
struct RatingBody {
    std::string account; // "acct" of "Request"
    bool isArtist = false;
    std::string itemId; // "pid" of a track rating, "artistid" of an artist rating
    int rating = 0;     // -100 to 100
    std::string sid;    // account id, "/", station id
    long long ctime = 0;

    // Empty optional when the body is not such a document or a value is out of range.
    static std::optional<RatingBody> parse(std::string_view body);
};

} // namespace service
