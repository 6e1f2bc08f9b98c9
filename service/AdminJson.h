#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace service {

// Reads the JSON bodies of the admin interface. Nesting is limited before the document is
// built, so a hostile body cannot exhaust the stack of whatever walks the result later
// (copying, printing, comparing are recursive in the JSON library).
class AdminJson {
public:
    static constexpr int maximumDepth = 32;
    static constexpr std::size_t maximumSize = 1024 * 1024;

    // The document, or nothing with `error` set: too large, nested too deeply or not JSON.
    static std::optional<nlohmann::json> parse(std::string_view text, std::string& error);

    // The deepest nesting of arrays and objects in `text`, counted without recursion;
    // stops counting once `limit` is passed. Brackets inside strings do not count.
    static int depth(std::string_view text, int limit);

    // `value` as an int: a JSON integer within the int range; anything else (a fraction, a
    // number too large, a string) throws std::invalid_argument naming `key`. The JSON
    // library's own conversion would cast an out-of-range number, which is undefined.
    static int integer(const nlohmann::json& value, const std::string& key);
    // The int under `key` of an object, or `fallback` when the key is absent.
    static int integer(const nlohmann::json& object, const std::string& key, int fallback);

    // True for "application/json", with or without parameters, in any letter case.
    static bool isJsonType(std::string_view contentType);
};

} // namespace service
