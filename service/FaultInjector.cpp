/*
 * Holds armed faults in a vector under one mutex and converts them to and from their admin JSON
 * form. fromJson reads every field inside one try block, then range-checks status, delay and host
 * before returning a fault. take scans faults in the order they were added and returns a copy of
 * the first whose host and path prefix match, counting down counted faults and erasing them when
 * they run out. list and clear give the admin view and reset.
 */
#include "service/FaultInjector.h"

#include "service/AdminJson.h"

namespace service {

std::optional<FaultInjector::Fault> FaultInjector::fromJson(const nlohmann::json& json,
                                                            std::string& error) {
    if (!json.is_object()) {
        error = "a fault is a JSON object";
        return std::nullopt;
    }
    Fault fault;
    try {
        fault.path = json.at("path").get<std::string>();
        // Stripping leading slashes makes "/a/b" and "a/b" arm the same prefix.
        while (!fault.path.empty() && fault.path.front() == '/') {
            fault.path.erase(0, 1);
        }
        fault.host = json.value("host", std::string());
        if (json.contains("code")) {
            fault.code = AdminJson::integer(json.at("code"), "code");
        }
        if (json.contains("status")) {
            fault.status = AdminJson::integer(json.at("status"), "status");
        }
        if (json.contains("body")) {
            fault.body = json.at("body").get<std::string>();
        }
        fault.malformed = json.value("malformed", false);
        fault.delayMs = AdminJson::integer(json, "delayMs", 0);
        fault.drop = json.value("drop", false);
        // "sticky": true sets times to 0, which take never counts down; otherwise a missing
        // "times" means one request.
        fault.times = json.value("sticky", false) ? 0 : AdminJson::integer(json, "times", 1);
    } catch (const std::exception& e) {
        error = std::string("bad fault: ") + e.what();
        return std::nullopt;
    }
    // Checked only after reading; code has no range check at all.
    if (fault.status && (*fault.status < 100 || *fault.status > 599)) {
        error = "status must be 100 to 599";
        return std::nullopt;
    }
    // Example: 60000 is accepted, 60001 or -1 refused.
    if (fault.delayMs < 0 || fault.delayMs > 60000) {
        error = "delayMs must be 0 to 60000";
        return std::nullopt;
    }
    if (!fault.host.empty() && fault.host != "www" && fault.host != "store" &&
        fault.host != "images" && fault.host != "m") {
        error = "host must be www, store, images or m";
        return std::nullopt;
    }
    return fault;
}

nlohmann::json FaultInjector::toJson(const Fault& fault) {
    nlohmann::json json = {{"path", fault.path},           {"host", fault.host},
                           {"malformed", fault.malformed}, {"delayMs", fault.delayMs},
                           {"drop", fault.drop},           {"times", fault.times}};
    if (fault.code) {
        json["code"] = *fault.code;
    }
    if (fault.status) {
        json["status"] = *fault.status;
    }
    if (fault.body) {
        json["body"] = *fault.body;
    }
    return json;
}

void FaultInjector::add(Fault fault) {
    std::lock_guard lock(mutex);
    faults.push_back(std::move(fault));
}

std::optional<FaultInjector::Fault> FaultInjector::take(const std::string& hostLabel,
                                                        const std::string& path) {
    std::lock_guard lock(mutex);
    for (auto it = faults.begin(); it != faults.end(); ++it) {
        // rfind(prefix, 0) == 0 is a starts-with test, so an empty fault path matches every
        // request and "items" also matches "items2".
        if ((!it->host.empty() && it->host != hostLabel) || path.rfind(it->path, 0) != 0) {
            continue;
        }
        Fault fault = *it;
        // The copy is taken before counting down. Example with times 2: the first match leaves 1,
        // the second erases it; times of 0 or less is never touched.
        if (it->times > 0 && --it->times == 0) {
            // Returning straight after erase keeps the invalidated iterator from being used again.
            faults.erase(it);
        }
        return fault;
    }
    return std::nullopt;
}

nlohmann::json FaultInjector::list() const {
    std::lock_guard lock(mutex);
    nlohmann::json list = nlohmann::json::array();
    for (const auto& fault : faults) {
        list.push_back(toJson(fault));
    }
    return list;
}

void FaultInjector::clear() {
    std::lock_guard lock(mutex);
    faults.clear();
}

} // namespace service
