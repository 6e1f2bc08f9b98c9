/*
 * Turns a TYPE/MAJOR.MINOR string into a DeviceProfile, and picks the process's profile from the
 * environment. The struct's defaults are kept whenever the variable is absent or malformed.
 */
#include "platform/device/DeviceProfile.h"

#include <charconv>
#include <cstdlib>

namespace platform {

namespace {

// Accepts only a whole, non-negative decimal. from_chars must consume every character, so a minor
// part of "2.1" (from "5.2.1") fails, and so does "-1".
bool parseNumber(std::string_view text, int& out) {
    if (text.empty()) {
        return false;
    }
    auto result = std::from_chars(text.data(), text.data() + text.size(), out);
    return result.ec == std::errc() && result.ptr == text.data() + text.size() && out >= 0;
}

} // namespace

std::optional<DeviceProfile> DeviceProfile::parse(std::string_view text) {
    // The last slash splits type from version, so a type may itself contain slashes. For example,
    // "!notce/4.2" gives NotWindowsCE, OS 4.2 and an empty platform type.
    size_t slash = text.rfind('/');
    if (slash == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view type = text.substr(0, slash);
    std::string_view version = text.substr(slash + 1);
    size_t dot = version.find('.');
    DeviceProfile profile;
    if (dot == std::string_view::npos || !parseNumber(version.substr(0, dot), profile.osMajor) ||
        !parseNumber(version.substr(dot + 1), profile.osMinor)) {
        return std::nullopt;
    }
    // Cleared so that the three ! forms carry no platform type. Only an Answered profile keeps the
    // text, which is empty for "/5.2".
    profile.platformType.clear();
    if (type == "!denied") {
        profile.query = Query::AccessDenied;
    } else if (type == "!failed") {
        profile.query = Query::Failed;
    } else if (type == "!notce") {
        profile.query = Query::NotWindowsCE;
    } else {
        profile.query = Query::Answered;
        profile.platformType = std::string(type);
    }
    return profile;
}

DeviceProfile DeviceProfile::current() {
    if (const char* value = std::getenv("ORVELLA_DEVICE_PROFILE"); value != nullptr) {
        if (auto profile = parse(value)) {
            return *profile;
        }
    }
    return DeviceProfile{};
}

} // namespace platform
