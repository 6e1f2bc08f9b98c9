#pragma once

#include <mutex>
#include <string>

namespace service {

// The settings that tests and demos may change while the service runs.
struct RuntimeSettings {
    int tokenLifetimeSeconds = 3600;
    int freeTrackLimit = 0;    // tracks a tier-0 account may hear in all; 0 = no limit (445)
    int freeDailySeconds = 0;  // seconds a tier-0 account may hear per day; 0 = no limit (446)
    int stationTrackLimit = 0; // tracks one station gives an account; 0 = endless (404)
    int adInterval = 4;        // every n-th entry of a basic account is an ad slot; 0 = none
    int skipLimit = 6;         // skips per hour per station below tier 5
    std::string latestVersion = "1.0.154";
    std::string mandatoryVersion = "1.0.0";
    bool signUpBlocked = false;   // sign-up answers 403 (address flagged)
    bool maintenance = false;     // the next-track request answers 302
    bool paymentDeclined = false; // upgrades answer 402 (payment declined)
};

// Thread-safe holder of the current settings.
class RuntimeConfig {
public:
    RuntimeSettings get() const;
    void set(const RuntimeSettings& settings);
    void reset();

private:
    mutable std::mutex mutex;
    RuntimeSettings settings;
};

} // namespace service
