#include "service/AdminHandlers.h"

namespace service {

bool AdminHandlers::isLoopback(const std::string& address) {
    return address == "127.0.0.1" || address == "::1" || address == "::ffff:127.0.0.1";
}

void AdminHandlers::reply(ServiceResponse& response, const nlohmann::json& json, int status) {
    response.setText(json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n",
                     "application/json", status);
}

void AdminHandlers::fail(ServiceResponse& response, int status, const std::string& message) {
    reply(response, {{"error", message}}, status);
}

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
            auto count = [&value, &key]() {
                int n = value.get<int>();
                if (n < 0) {
                    throw std::invalid_argument(key + " must not be negative");
                }
                return n;
            };
            if (key == "tokenLifetimeSeconds") {
                s.tokenLifetimeSeconds = value.get<int>();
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
    if (!isAdminPath(request.path)) {
        return false;
    }
    if (!isLoopback(request.remoteAddress)) {
        fail(response, 403, "the admin interface answers loopback clients only");
        return true;
    }
    const std::string what = request.path.size() > 6 ? request.path.substr(6) : std::string();
    const std::string& method = request.method;
    nlohmann::json body;
    if (method == "POST" && !request.body.empty()) {
        body = nlohmann::json::parse(request.body, nullptr, false);
        if (body.is_discarded()) {
            fail(response, 400, "the body is not JSON");
            return true;
        }
    }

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
        std::vector<FaultInjector::Fault> faults;
        for (const auto& item : body.is_array() ? body : nlohmann::json::array({body})) {
            std::string error;
            auto fault = FaultInjector::fromJson(item, error);
            if (!fault) {
                fail(response, 400, error);
                return true;
            }
            faults.push_back(*fault);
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
        RuntimeSettings settings = context.config.get();
        std::string error;
        if (!applySettings(body, settings, error)) {
            fail(response, 400, error);
            return true;
        }
        context.config.set(settings);
        reply(response, settingsToJson(settings));
    } else if (what == "uploads" && method == "GET") {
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
            account.tier = body.value("tier", 1);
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
        fail(response, 404, "no admin operation " + method + " /admin/" + what);
    }
    return true;
}

} // namespace service
