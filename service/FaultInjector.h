#pragma once

#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace service {

// Faults that tests and demos arm per endpoint: an envelope code, an HTTP status, a body
// that is not XML, a delay or a broken connection, once, a number of times, or until
// cleared.
class FaultInjector {
public:
    struct Fault {
        std::string path;          // matches requests whose path starts with it (no leading "/")
        std::string host;          // "www", "store", "images", "m"; empty for any host
        std::optional<int> code;   // answer with this code in the endpoint's document
        std::optional<int> status; // HTTP status of the answer
        std::optional<std::string> body; // answer with exactly this body
        bool malformed = false;          // answer with a body that is not XML
        int delayMs = 0;                 // wait before answering
        bool drop = false;               // break the connection instead of answering
        int times = 1;                   // how many requests it hits; 0 or less: until cleared
    };

    // Reads a fault from its JSON form; empty optional with `error` set when invalid.
    static std::optional<Fault> fromJson(const nlohmann::json& json, std::string& error);
    static nlohmann::json toJson(const Fault& fault);

    void add(Fault fault);
    // The first armed fault matching the request, used up by one if it is counted.
    std::optional<Fault> take(const std::string& hostLabel, const std::string& path);
    nlohmann::json list() const;
    void clear();

private:
    mutable std::mutex mutex;
    std::vector<Fault> faults;
};

} // namespace service
