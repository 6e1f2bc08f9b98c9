#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace service {

// The service's state in SQLite: accounts, tokens, what each account heard, skipped and
// rated, built stations, impressions, store actions and uploaded logs. Every statement is
// prepared with bound parameters; one mutex serialises the connection.
class ServiceDatabase {
public:
    struct Account {
        long long id = 0;
        std::string username;
        std::string password;
        int tier = 0;
        bool explicitContent = false;
        bool onHold = false;
        int loginGeneration = 0;
    };
    struct Token {
        long long accountId = 0;
        long long expiresAtMs = 0;
        int generation = 0;
    };
    struct NewAccount {
        std::string username;
        std::string password;
        int tier = 1;
        bool explicitContent = false;
        bool onHold = false;
        int birthYear = 0;
        std::string postalCode;
        std::string gender;
        bool newsletter = false;
    };
    struct BuiltStation {
        std::string sid;
        std::string name;
        std::string type;
    };
    struct Play {
        std::string sid;
        std::string tid;
        std::string end;
        int length = 0;
        int elapsed = 0;
        std::string fid;
    };

    ~ServiceDatabase();
    // Null with `error` set when the database cannot be opened or prepared.
    static std::unique_ptr<ServiceDatabase> open(const std::filesystem::path& file,
                                                 std::string& error);

    // The demo accounts every fresh database starts with.
    static const std::vector<NewAccount>& demoAccounts();

    std::optional<Account> accountById(long long id);
    std::optional<Account> accountByName(const std::string& username);
    std::optional<long long> createAccount(const NewAccount& account);
    int bumpLoginGeneration(long long accountId);
    bool setExplicit(long long accountId, bool on);
    bool setTier(long long accountId, int tier);

    bool storeToken(const std::string& token, const Token& record);
    std::optional<Token> token(const std::string& token);

    // The position of the next entry of a station for an account, advanced by one.
    std::uint64_t takePosition(long long accountId, const std::string& sid);
    bool recordPlay(long long accountId, const Play& play, long long atMs);
    bool recordServed(long long accountId, const std::string& sid, const std::string& tid,
                      long long atMs);
    int servedTracks(long long accountId);
    int servedFromStation(long long accountId, const std::string& sid);
    int secondsPlayedSince(long long accountId, long long sinceMs);
    bool recordSkip(long long accountId, const std::string& sid, long long atMs);
    int skipsSince(long long accountId, const std::string& sid, long long sinceMs);
    std::vector<std::string> recentStations(long long accountId, int limit);

    bool recordRating(long long accountId, const std::string& sid, bool artist,
                      const std::string& itemId, int rating, long long ctime);
    bool addBuiltStation(long long accountId, const BuiltStation& station);
    std::vector<BuiltStation> builtStations(long long accountId);
    bool recordImpression(long long accountId, const std::string& adId, long long atMs);
    bool recordStoreAction(long long accountId, const std::string& action,
                           const std::string& parameters, long long atMs);
    enum class UploadOutcome { Stored, OverQuota, Failed };
    // Keeps an uploaded log unless it and the logs already kept together pass `quotaBytes`;
    // then nothing is stored.
    UploadOutcome recordUpload(const std::string& deviceId, const std::string& deviceType,
                               const std::string& log, long long atMs, std::uint64_t quotaBytes);

    // Every row of every table, for the admin interface.
    nlohmann::json dump();
    // Empties every table and seeds the demo accounts again.
    bool reset();

private:
    ServiceDatabase() = default;
    bool execute(const std::string& sql);
    bool seed();

    sqlite3* db = nullptr;
    std::recursive_mutex mutex;
};

} // namespace service
