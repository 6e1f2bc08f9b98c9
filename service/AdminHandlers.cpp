/*
 * Serves the local admin JSON interface. handle claims every admin path, refuses clients that are
 * not on loopback and pages from other origins, and parses POST bodies as JSON. It then dispatches
 * on the path remainder and the method to operations on the recorded requests, the injected
 * faults, the runtime settings and the database. Every answer goes out as indented JSON through
 * reply, and errors go out through fail as {"error": message}. Config changes are applied to a
 * copy and stored only when every key is valid.
 */
#include "service/AdminHandlers.h"

#include "service/AdminJson.h"
#include "service/HeaderText.h"

namespace service {

bool AdminHandlers::isLoopback(const std::string& address) {
    return address == "127.0.0.1" || address == "::1" || address == "::ffff:127.0.0.1";
}

bool AdminHandlers::isOwnOrigin(const std::string& origin) {
    // scheme "://" host [":" port], nothing else.
    const std::string text = HeaderText::lower(origin);
    size_t start = text.find("://");
    if (start == std::string::npos) {
        return false;
    }
    const std::string scheme = text.substr(0, start);
    std::string host = text.substr(start + 3);
    if (scheme != "http" && scheme != "https") {
        return false;
    }
    if (!host.empty() && host.front() == '[') {
        size_t close = host.find(']');
        if (close == std::string::npos) {
            return false;
        }
        std::string rest = host.substr(close + 1);
        host = host.substr(0, close + 1);
        if (!rest.empty() && rest.front() != ':') {
            return false;
        }
    } else if (size_t colon = host.find(':'); colon != std::string::npos) {
        host = host.substr(0, colon);
    }
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

// The JSON is indented by two spaces and is not escaped to ASCII. Invalid UTF-8 is replaced
// instead of throwing, and a newline ends the text.
void AdminHandlers::reply(ServiceResponse& response, const nlohmann::json& json, int status) {
    response.setText(json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n",
                     "application/json", status);
}

void AdminHandlers::fail(ServiceResponse& response, int status, const std::string& message) {
    reply(response, {{"error", message}}, status);
}

// The keys match those of applySettings, so a GET result can be posted back unchanged.
nlohmann::json AdminHandlers::settingsToJson(const RuntimeSettings& s) {
    return {{"tokenLifetimeSeconds", s.tokenLifetimeSeconds},
            {"freeTrackLimit", s.freeTrackLimit},
            {"freeDailySeconds", s.freeDailySeconds},
            {"stationTrackLimit", s.stationTrackLimit},
            {"adInterval", s.adInterval},
            {"skipLimit", s.skipLimit},
            {"latestVersion", s.latestVersion},
            {"mandatoryVersion", s.mandatoryVersion},
            {"signUpBlocked", s.signUpBlocked},
            {"maintenance", s.maintenance},
            {"paymentDeclined", s.paymentDeclined}};
}

// Keys are applied in order straight into s, so a failure can leave s partly changed; handle
// therefore passes a copy. An unknown key fails the whole request, and any exception from a
// conversion becomes the error text. Unlike the counts, tokenLifetimeSeconds is not checked for a
// negative value.
bool AdminHandlers::applySettings(const nlohmann::json& json, RuntimeSettings& s,
                                  std::string& error) {
    if (!json.is_object()) {
        error = "settings are a JSON object";
        return false;
    }
    try {
        for (auto item = json.begin(); item != json.end(); ++item) {
            const std::string key = item.key();
            const nlohmann::json& value = item.value();
            // Reads an integer and rejects negatives; 0 is allowed.
            auto count = [&value, &key]() {
                int n = AdminJson::integer(value, key);
                if (n < 0) {
                    throw std::invalid_argument(key + " must not be negative");
                }
                return n;
            };
            if (key == "tokenLifetimeSeconds") {
                s.tokenLifetimeSeconds = AdminJson::integer(value, key);
            } else if (key == "freeTrackLimit") {
                s.freeTrackLimit = count();
            } else if (key == "freeDailySeconds") {
                s.freeDailySeconds = count();
            } else if (key == "stationTrackLimit") {
                s.stationTrackLimit = count();
            } else if (key == "adInterval") {
                s.adInterval = count();
            } else if (key == "skipLimit") {
                s.skipLimit = count();
            } else if (key == "latestVersion") {
                s.latestVersion = value.get<std::string>();
            } else if (key == "mandatoryVersion") {
                s.mandatoryVersion = value.get<std::string>();
            } else if (key == "signUpBlocked") {
                s.signUpBlocked = value.get<bool>();
            } else if (key == "maintenance") {
                s.maintenance = value.get<bool>();
            } else if (key == "paymentDeclined") {
                s.paymentDeclined = value.get<bool>();
            } else {
                error = "unknown setting " + key;
                return false;
            }
        }
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    return true;
}

bool AdminHandlers::handle(const ServiceRequest& request, ServiceResponse& response) {
    // Paths outside the admin interface are left to other handlers. From here on the method always
    // returns true, refusals included.
    if (!isAdminPath(request.path)) {
        return false;
    }
    if (!isLoopback(request.remoteAddress)) {
        fail(response, 403, "the admin interface answers loopback clients only");
        return true;
    }
    // A web page the operator happens to open can send requests to loopback addresses; a
    // browser names such a page in Origin, and cannot send a JSON content type to another
    // site without asking first (which this interface never allows).
    if (request.hasHeader("origin") && !isOwnOrigin(request.header("origin"))) {
        fail(response, 403, "the admin interface does not answer web pages of other sites");
        return true;
    }
    // The first 6 characters of the path are dropped, so "admin/config" gives "config". A path of
    // 6 characters or fewer gives an empty name, which ends in the 404 branch.
    const std::string what = request.path.size() > 6 ? request.path.substr(6) : std::string();
    const std::string& method = request.method;
    nlohmann::json body;
    // Only POST bodies are read, and their content type is checked even when the body is empty. An
    // empty body leaves body as JSON null.
    if (method == "POST") {
        if (!AdminJson::isJsonType(request.header("content-type"))) {
            fail(response, 415, "admin requests are sent as application/json");
            return true;
        }
        if (!request.body.empty()) {
            std::string error;
            auto document = AdminJson::parse(request.body, error);
            if (!document) {
                fail(response, 400, error);
                return true;
            }
            body = std::move(*document);
        }
    }

    // A missing or non-numeric since is passed on as 0.
    if (what == "requests" && method == "GET") {
        auto since = ServiceContext::number(request.param("since"));
        reply(response, context.requests.toJson(since ? static_cast<std::uint64_t>(*since) : 0));
    } else if ((what == "requests" && method == "DELETE") ||
               (what == "requests/clear" && method == "POST")) {
        context.requests.clear();
        reply(response, {{"ok", true}});
    } else if (what == "faults" && method == "GET") {
        reply(response, context.faults.list());
    } else if (what == "faults" && method == "POST") {
        // All items are parsed before any is added, so one bad item rejects the whole request with
        // fromJson's message and changes nothing.
        std::vector<FaultInjector::Fault> faults;
        std::string error;
        auto read = [&faults, &error](const nlohmann::json& item) {
            auto fault = FaultInjector::fromJson(item, error);
            if (fault) {
                faults.push_back(std::move(*fault));
            }
            return fault.has_value();
        };
        // One fault or a list of them; the body is read in place, never copied.
        bool ok = true;
        if (body.is_array()) {
            for (const auto& item : body) {
                if (!(ok = read(item))) {
                    break;
                }
            }
        } else {
            ok = read(body);
        }
        if (!ok) {
            fail(response, 400, error);
            return true;
        }
        for (auto& fault : faults) {
            context.faults.add(std::move(fault));
        }
        reply(response, {{"ok", true}, {"faults", context.faults.list()}});
    } else if ((what == "faults" && method == "DELETE") ||
               (what == "faults/clear" && method == "POST")) {
        context.faults.clear();
        reply(response, {{"ok", true}});
    } else if (what == "config" && method == "GET") {
        reply(response, settingsToJson(context.config.get()));
    } else if (what == "config" && method == "POST") {
        // The change goes into a copy of the settings, which is stored only when applySettings
        // succeeds.
        RuntimeSettings settings = context.config.get();
        std::string error;
        if (!applySettings(body, settings, error)) {
            fail(response, 400, error);
            return true;
        }
        context.config.set(settings);
        reply(response, settingsToJson(settings));
    } else if (what == "uploads" && method == "GET") {
        // The uploads answer is the log_uploads member of the full database dump.
        reply(response, context.database.dump()["log_uploads"]);
    } else if (what == "state" && method == "GET") {
        reply(response, context.database.dump());
    } else if (what == "reset" && method == "POST") {
        context.requests.clear();
        context.faults.clear();
        context.config.reset();
        if (!context.database.reset()) {
            fail(response, 500, "the database could not be reset");
            return true;
        }
        reply(response, {{"ok", true}});
    } else if (what == "accounts" && method == "POST") {
        ServiceDatabase::NewAccount account;
        try {
            account.username = body.at("username").get<std::string>();
            account.password = body.at("password").get<std::string>();
            account.tier = AdminJson::integer(body, "tier", 1);
            account.explicitContent = body.value("explicit", false);
            account.onHold = body.value("onHold", false);
        } catch (const std::exception& e) {
            fail(response, 400, e.what());
            return true;
        }
        auto id = context.database.createAccount(account);
        if (!id) {
            fail(response, 409, "the account could not be created (name taken?)");
            return true;
        }
        reply(response, {{"id", *id}});
    } else {
        // Anything else gets 404, including a known name with a method it does not support.
        fail(response, 404, "no admin operation " + method + " /admin/" + what);
    }
    return true;
}

} // namespace service
