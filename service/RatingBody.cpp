/*
 * Parses a rating body with SimpleXml. Exactly two elements are required: "Request" first and a
 * second one at depth 2. The fields of RatingBody are filled from their attributes, and any
 * missing, malformed or out-of-range value gives an empty optional.
 */
#include "service/RatingBody.h"

#include "service/SimpleXml.h"

#include <charconv>

namespace service {

namespace {

template <typename T>
bool readNumber(const std::string& text, T& value) {
    if (text.empty()) {
        return false;
    }
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

} // namespace

std::optional<RatingBody> RatingBody::parse(std::string_view body) {
    auto elements = SimpleXml::parse(body);
    if (!elements || elements->size() != 2 || (*elements)[0].name != "Request" ||
        (*elements)[1].depth != 2) {
        return std::nullopt;
    }
    const auto& request = (*elements)[0];
    const auto& item = (*elements)[1];
    RatingBody rating;
    auto acct = request.attributes.find("acct");
    if (acct == request.attributes.end() || acct->second.empty()) {
        return std::nullopt;
    }
    rating.account = acct->second;
    const char* idName = nullptr;
    if (item.name == "TrackRating") {
        idName = "pid";
    } else if (item.name == "ArtistRating") {
        idName = "artistid";
        rating.isArtist = true;
    } else {
        return std::nullopt;
    }
    auto get = [&item](const char* name) -> std::optional<std::string> {
        auto it = item.attributes.find(name);
        if (it == item.attributes.end()) {
            return std::nullopt;
        }
        return it->second;
    };
    auto id = get(idName);
    auto value = get("rating");
    auto sid = get("sid");
    auto ctime = get("ctime");
    // The id must be non-empty. rating, sid and ctime only have to be present here; empty values
    // fail in readNumber or in the sid check below.
    if (!id || id->empty() || !value || !sid || !ctime) {
        return std::nullopt;
    }
    rating.itemId = *id;
    rating.sid = *sid;
    if (!readNumber(*value, rating.rating) || rating.rating < -100 || rating.rating > 100 ||
        !readNumber(*ctime, rating.ctime)) {
        return std::nullopt;
    }
    // sid must start with the account and '/' and have more after it. With account "42", "42/7" is
    // accepted, while "42/" and "421/7" are refused.
    if (rating.sid.rfind(rating.account + "/", 0) != 0 ||
        rating.sid.size() == rating.account.size() + 1) {
        return std::nullopt;
    }
    return rating;
}

} // namespace service
