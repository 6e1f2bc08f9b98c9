/*
 * Keeps the service's state in one SQLite file and offers it as typed calls. open creates the file
 * with owner-only permissions, opens a serialised connection, switches to write-ahead logging,
 * creates any missing tables and seeds the demo accounts. Each public method takes the recursive
 * mutex, builds a short-lived Statement, binds its arguments in placeholder order and steps it.
 * Failures are written to standard error and come back as false, an empty optional, zero or
 * Failed. dump and reset walk the same fixed table list.
 */
#include "service/ServiceDatabase.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace service {

namespace {

// Every table uses IF NOT EXISTS, so running the schema on an existing file leaves its rows alone
// and only adds tables that are missing. The at columns hold the millisecond times that callers
// pass in.
const char* const schema = R"SQL(
CREATE TABLE IF NOT EXISTS accounts (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  username TEXT NOT NULL UNIQUE,
  password TEXT NOT NULL,
  tier INTEGER NOT NULL DEFAULT 1,
  explicit INTEGER NOT NULL DEFAULT 0,
  on_hold INTEGER NOT NULL DEFAULT 0,
  birth_year INTEGER NOT NULL DEFAULT 0,
  postal_code TEXT NOT NULL DEFAULT '',
  gender TEXT NOT NULL DEFAULT '',
  newsletter INTEGER NOT NULL DEFAULT 0,
  login_generation INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS tokens (
  token TEXT PRIMARY KEY, account_id INTEGER NOT NULL, expires_at INTEGER NOT NULL,
  generation INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS positions (
  account_id INTEGER NOT NULL, sid TEXT NOT NULL, position INTEGER NOT NULL,
  PRIMARY KEY (account_id, sid));
CREATE TABLE IF NOT EXISTS plays (
  id INTEGER PRIMARY KEY AUTOINCREMENT, account_id INTEGER NOT NULL, sid TEXT NOT NULL,
  tid TEXT NOT NULL, end_kind TEXT NOT NULL, length INTEGER NOT NULL, elapsed INTEGER NOT NULL,
  fid TEXT NOT NULL, at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS served (
  id INTEGER PRIMARY KEY AUTOINCREMENT, account_id INTEGER NOT NULL, sid TEXT NOT NULL,
  tid TEXT NOT NULL, at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS skips (
  id INTEGER PRIMARY KEY AUTOINCREMENT, account_id INTEGER NOT NULL, sid TEXT NOT NULL,
  at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS ratings (
  id INTEGER PRIMARY KEY AUTOINCREMENT, account_id INTEGER NOT NULL, sid TEXT NOT NULL,
  kind TEXT NOT NULL, item_id TEXT NOT NULL, rating INTEGER NOT NULL, ctime INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS built_stations (
  account_id INTEGER NOT NULL, sid TEXT NOT NULL, name TEXT NOT NULL, type TEXT NOT NULL,
  PRIMARY KEY (account_id, sid));
CREATE TABLE IF NOT EXISTS impressions (
  id INTEGER PRIMARY KEY AUTOINCREMENT, account_id INTEGER NOT NULL, ad_id TEXT NOT NULL,
  at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS store_actions (
  id INTEGER PRIMARY KEY AUTOINCREMENT, account_id INTEGER NOT NULL, action TEXT NOT NULL,
  parameters TEXT NOT NULL, at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS log_uploads (
  id INTEGER PRIMARY KEY AUTOINCREMENT, device_id TEXT NOT NULL, device_type TEXT NOT NULL,
  log TEXT NOT NULL, at INTEGER NOT NULL);
)SQL";

// Must name every table of the schema, because dump reads and reset empties only the tables listed
// here.
const char* const tables[] = {"accounts",    "tokens",        "positions",  "plays",
                              "served",      "skips",         "ratings",    "built_stations",
                              "impressions", "store_actions", "log_uploads"};

// One prepared statement; binds, steps and reports failures on the log.
class Statement {
public:
    // Prepares on construction. A failed prepare is reported and leaves the statement null, which
    // makes valid false, so later binds and steps do nothing.
    Statement(sqlite3* db, const char* sql) : connection(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
            report("prepare");
            statement = nullptr;
        }
    }
    // sqlite3_finalize accepts a null statement, so a statement whose prepare failed is torn down
    // the same way.
    ~Statement() { sqlite3_finalize(statement); }
    // Copying is deleted because two copies would finalize the same handle.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // False after a failed prepare, bind or step, and it stays false for the life of the
    // statement.
    bool valid() const { return statement != nullptr && ok; }

    // Each bind takes the next placeholder because index is incremented before use, and SQLite
    // numbers parameters from 1. The chain of binds must therefore follow the order of the
    // question marks in the SQL.
    Statement& bind(long long value) {
        if (valid() && sqlite3_bind_int64(statement, ++index, value) != SQLITE_OK) {
            fail("bind");
        }
        return *this;
    }
    // Widens to the 64-bit bind so that ints and long longs go through one path.
    Statement& bind(int value) { return bind(static_cast<long long>(value)); }
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so temporaries such as the "artist" or "track"
    // string in recordRating may be passed. The explicit length keeps embedded zero bytes.
    Statement& bind(const std::string& value) {
        if (valid() &&
            sqlite3_bind_text(statement, ++index, value.data(), static_cast<int>(value.size()),
                              SQLITE_TRANSIENT) != SQLITE_OK) {
            fail("bind");
        }
        return *this;
    }

    // True when a row is available; false at the end or on failure (see valid()).
    bool step() {
        if (!valid()) {
            return false;
        }
        int result = sqlite3_step(statement);
        if (result == SQLITE_ROW) {
            return true;
        }
        // Anything other than a row or the end, such as a UNIQUE violation on a duplicate
        // username, marks the statement failed.
        if (result != SQLITE_DONE) {
            fail("step");
        }
        return false;
    }
    // For statements that return no rows: one step, then success means nothing failed. An INSERT
    // reports true once SQLite reaches SQLITE_DONE.
    bool run() {
        step();
        return valid();
    }

    long long integer(int column) { return sqlite3_column_int64(statement, column); }
    // The text pointer is fetched before the byte count, the order SQLite needs for the count to
    // match the converted text. A NULL column gives a null pointer and so an empty string.
    std::string text(int column) {
        const unsigned char* value = sqlite3_column_text(statement, column);
        int length = sqlite3_column_bytes(statement, column);
        return value
                   ? std::string(reinterpret_cast<const char*>(value), static_cast<size_t>(length))
                   : std::string();
    }
    // Exposes the handle for the column metadata that dump reads.
    sqlite3_stmt* raw() { return statement; }

private:
    // Logs the failure and latches ok to false, so every later call on this statement becomes a
    // no-op.
    void fail(const char* what) {
        report(what);
        ok = false;
    }
    void report(const char* what) {
        std::cerr << "orvella-service: sqlite " << what << ": " << sqlite3_errmsg(connection)
                  << "\n";
    }

    sqlite3* connection;
    sqlite3_stmt* statement = nullptr;
    int index = 0;
    bool ok = true;
};

// Reads columns by position, so this order must match the SELECT list in accountColumns: id,
// username, password, tier, explicit, on_hold, login_generation.
ServiceDatabase::Account readAccount(Statement& s) {
    ServiceDatabase::Account a;
    a.id = s.integer(0);
    a.username = s.text(1);
    a.password = s.text(2);
    a.tier = static_cast<int>(s.integer(3));
    a.explicitContent = s.integer(4) != 0;
    a.onHold = s.integer(5) != 0;
    a.loginGeneration = static_cast<int>(s.integer(6));
    return a;
}

// Ends in a space so that callers can append a WHERE clause directly.
const char* const accountColumns =
    "SELECT id, username, password, tier, explicit, on_hold, login_generation FROM accounts ";

} // namespace

// db stays null when the object is dropped before sqlite3_open_v2 runs. After a failed open SQLite
// may still hand back a handle, and this closes it.
ServiceDatabase::~ServiceDatabase() {
    if (db && sqlite3_close(db) != SQLITE_OK) {
        std::cerr << "orvella-service: sqlite close: " << sqlite3_errmsg(db) << "\n";
    }
}

// Built once on the first call and shared. The order matters, because seed gives the entries ids
// 1001, 1002, 1003 and 1004 in this order.
const std::vector<ServiceDatabase::NewAccount>& ServiceDatabase::demoAccounts() {
    static const std::vector<NewAccount> accounts = {
        {"basic@orvella.localhost", "basic123", 1, false, false, 1990, "10001", "F", false},
        {"plus@orvella.localhost", "plus1234", 5, true, false, 1985, "94103", "M", true},
        {"onhold@orvella.localhost", "onhold12", 1, false, true, 1979, "60601", "F", false},
        {"guest@orvella.localhost", "guest123", 0, false, false, 2000, "73301", "M", false},
    };
    return accounts;
}

std::unique_ptr<ServiceDatabase> ServiceDatabase::open(const std::filesystem::path& file,
                                                       std::string& error) {
    std::unique_ptr<ServiceDatabase> database(new ServiceDatabase());
    // Passwords live here: the file is the owner's alone, made so before SQLite creates it
    // (its journal files then take the same mode), and tightened if an older run left it open.
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // fchmod on the descriptor also covers a file that already existed with wider permissions,
    // because the mode given to open applies only when it creates the file.
    if (fd < 0 || fchmod(fd, 0600) != 0) {
        error = "cannot create " + file.string() + ": " + std::strerror(errno);
        if (fd >= 0) {
            ::close(fd);
        }
        return nullptr;
    }
    ::close(fd);
    // FULLMUTEX makes SQLite serialise use of the connection itself, in addition to the class
    // mutex.
    int result = sqlite3_open_v2(file.c_str(), &database->db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                                 nullptr);
    if (result != SQLITE_OK) {
        error = "cannot open " + file.string() + ": " +
                (database->db ? sqlite3_errmsg(database->db) : sqlite3_errstr(result));
        // Returning null destroys the half-built object, and its destructor closes any handle
        // SQLite returned with the error.
        return nullptr;
    }
    // Waits up to five seconds on a locked database instead of failing at once. The steps run in
    // order and stop at the first failure: WAL journaling, NORMAL sync, the schema, then the demo
    // accounts, which need the accounts table to exist.
    if (sqlite3_busy_timeout(database->db, 5000) != SQLITE_OK ||
        !database->execute("PRAGMA journal_mode=WAL") ||
        !database->execute("PRAGMA synchronous=NORMAL") || !database->execute(schema) ||
        !database->seed()) {
        error = "cannot prepare " + file.string() + ": " + sqlite3_errmsg(database->db);
        return nullptr;
    }
    return database;
}

// sqlite3_exec runs every statement in the string, which is how the multi-statement schema and
// reset's transaction commands are carried out. The error text it allocates is freed after
// logging.
bool ServiceDatabase::execute(const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        std::cerr << "orvella-service: sqlite: " << (message ? message : "error") << "\n";
        sqlite3_free(message);
        return false;
    }
    return true;
}

bool ServiceDatabase::seed() {
    // Locks even when reset already holds the mutex; the mutex is recursive, so this nested lock
    // does not deadlock.
    std::lock_guard lock(mutex);
    // The demo accounts have fixed ids (1001 upwards) so that documents and tests can
    // name them; accounts made by sign-up follow them.
    long long id = 1001;
    for (const auto& account : demoAccounts()) {
        // INSERT OR IGNORE skips an account whose id or username already exists, so reopening a
        // database keeps the demo rows and any later changes to them, such as a new tier. Because
        // the ids are explicit, AUTOINCREMENT continues after the highest one, so the first
        // sign-up gets 1005.
        Statement s(db, "INSERT OR IGNORE INTO accounts (id, username, password, tier, explicit, "
                        "on_hold, birth_year, postal_code, gender, newsletter) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        s.bind(id++).bind(account.username).bind(account.password).bind(account.tier);
        s.bind(account.explicitContent ? 1 : 0)
            .bind(account.onHold ? 1 : 0)
            .bind(account.birthYear);
        s.bind(account.postalCode).bind(account.gender).bind(account.newsletter ? 1 : 0);
        if (!s.run()) {
            return false;
        }
    }
    return true;
}

std::optional<ServiceDatabase::Account> ServiceDatabase::accountById(long long id) {
    std::lock_guard lock(mutex);
    // The SQL is built from the fixed column list and a fixed clause, and the id itself is bound.
    Statement s(db, (std::string(accountColumns) + "WHERE id = ?").c_str());
    s.bind(id);
    if (!s.step()) {
        return std::nullopt;
    }
    return readAccount(s);
}

std::optional<ServiceDatabase::Account>
ServiceDatabase::accountByName(const std::string& username) {
    std::lock_guard lock(mutex);
    // NOCASE makes the match ignore ASCII case, so a name is found whatever case it was stored in.
    Statement s(db, (std::string(accountColumns) + "WHERE username = ? COLLATE NOCASE").c_str());
    s.bind(username);
    if (!s.step()) {
        return std::nullopt;
    }
    return readAccount(s);
}

std::optional<long long> ServiceDatabase::createAccount(const NewAccount& account) {
    std::lock_guard lock(mutex);
    Statement s(db,
                "INSERT INTO accounts (username, password, tier, explicit, on_hold, birth_year, "
                "postal_code, gender, newsletter) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    s.bind(account.username).bind(account.password).bind(account.tier);
    s.bind(account.explicitContent ? 1 : 0).bind(account.onHold ? 1 : 0).bind(account.birthYear);
    s.bind(account.postalCode).bind(account.gender).bind(account.newsletter ? 1 : 0);
    // A duplicate username fails the UNIQUE constraint during the step, which gives an empty
    // optional.
    if (!s.run()) {
        return std::nullopt;
    }
    // Read under the same lock as the insert, so no other call on this object can change the last
    // rowid in between.
    return sqlite3_last_insert_rowid(db);
}

// Returns the generation after the increment: a stored 2 becomes 3, and 3 is returned. Returns 0
// when no account has that id.
int ServiceDatabase::bumpLoginGeneration(long long accountId) {
    std::lock_guard lock(mutex);
    Statement update(db,
                     "UPDATE accounts SET login_generation = login_generation + 1 WHERE id = ?");
    update.bind(accountId).run();
    Statement read(db, "SELECT login_generation FROM accounts WHERE id = ?");
    read.bind(accountId);
    return read.step() ? static_cast<int>(read.integer(0)) : 0;
}

bool ServiceDatabase::setExplicit(long long accountId, bool on) {
    std::lock_guard lock(mutex);
    Statement s(db, "UPDATE accounts SET explicit = ? WHERE id = ?");
    // sqlite3_changes is 1 only when a row with that id existed, so an unknown id returns false
    // even though the UPDATE itself succeeds.
    return s.bind(on ? 1 : 0).bind(accountId).run() && sqlite3_changes(db) == 1;
}

bool ServiceDatabase::setTier(long long accountId, int tier) {
    std::lock_guard lock(mutex);
    Statement s(db, "UPDATE accounts SET tier = ? WHERE id = ?");
    // As in setExplicit, an unknown id gives false.
    return s.bind(tier).bind(accountId).run() && sqlite3_changes(db) == 1;
}

bool ServiceDatabase::storeToken(const std::string& token, const Token& record) {
    std::lock_guard lock(mutex);
    // OR REPLACE means that storing an existing token overwrites its account, expiry and
    // generation.
    Statement s(db, "INSERT OR REPLACE INTO tokens (token, account_id, expires_at, generation) "
                    "VALUES (?, ?, ?, ?)");
    return s.bind(token)
        .bind(record.accountId)
        .bind(record.expiresAtMs)
        .bind(record.generation)
        .run();
}

std::optional<ServiceDatabase::Token> ServiceDatabase::token(const std::string& token) {
    std::lock_guard lock(mutex);
    // Returns the record as stored; this call does not compare the expiry or the generation.
    Statement s(db, "SELECT account_id, expires_at, generation FROM tokens WHERE token = ?");
    s.bind(token);
    if (!s.step()) {
        return std::nullopt;
    }
    return Token{s.integer(0), s.integer(1), static_cast<int>(s.integer(2))};
}

// Reads and advances within one locked call. A missing row counts as 0, so the first call for a
// station returns 0 and stores 1, and the next returns 1 and stores 2.
std::uint64_t ServiceDatabase::takePosition(long long accountId, const std::string& sid) {
    std::lock_guard lock(mutex);
    Statement read(db, "SELECT position FROM positions WHERE account_id = ? AND sid = ?");
    read.bind(accountId).bind(sid);
    std::uint64_t position = read.step() ? static_cast<std::uint64_t>(read.integer(0)) : 0;
    Statement write(
        db, "INSERT OR REPLACE INTO positions (account_id, sid, position) VALUES (?, ?, ?)");
    write.bind(accountId).bind(sid).bind(static_cast<long long>(position + 1)).run();
    return position;
}

bool ServiceDatabase::recordPlay(long long accountId, const Play& play, long long atMs) {
    std::lock_guard lock(mutex);
    Statement s(db, "INSERT INTO plays (account_id, sid, tid, end_kind, length, elapsed, fid, at) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    return s.bind(accountId)
        .bind(play.sid)
        .bind(play.tid)
        .bind(play.end)
        .bind(play.length)
        .bind(play.elapsed)
        .bind(play.fid)
        .bind(atMs)
        .run();
}

bool ServiceDatabase::recordServed(long long accountId, const std::string& sid,
                                   const std::string& tid, long long atMs) {
    std::lock_guard lock(mutex);
    Statement s(db, "INSERT INTO served (account_id, sid, tid, at) VALUES (?, ?, ?, ?)");
    return s.bind(accountId).bind(sid).bind(tid).bind(atMs).run();
}

int ServiceDatabase::servedTracks(long long accountId) {
    std::lock_guard lock(mutex);
    Statement s(db, "SELECT COUNT(*) FROM served WHERE account_id = ?");
    s.bind(accountId);
    return s.step() ? static_cast<int>(s.integer(0)) : 0;
}

int ServiceDatabase::servedFromStation(long long accountId, const std::string& sid) {
    std::lock_guard lock(mutex);
    Statement s(db, "SELECT COUNT(*) FROM served WHERE account_id = ? AND sid = ?");
    s.bind(accountId).bind(sid);
    return s.step() ? static_cast<int>(s.integer(0)) : 0;
}

int ServiceDatabase::secondsPlayedSince(long long accountId, long long sinceMs) {
    std::lock_guard lock(mutex);
    // COALESCE turns the NULL sum over no rows into 0. Only plays whose at is at or after sinceMs
    // are counted.
    Statement s(db, "SELECT COALESCE(SUM(elapsed), 0) FROM plays WHERE account_id = ? AND at >= ?");
    s.bind(accountId).bind(sinceMs);
    return s.step() ? static_cast<int>(s.integer(0)) : 0;
}

bool ServiceDatabase::recordSkip(long long accountId, const std::string& sid, long long atMs) {
    std::lock_guard lock(mutex);
    Statement s(db, "INSERT INTO skips (account_id, sid, at) VALUES (?, ?, ?)");
    return s.bind(accountId).bind(sid).bind(atMs).run();
}

int ServiceDatabase::skipsSince(long long accountId, const std::string& sid, long long sinceMs) {
    std::lock_guard lock(mutex);
    Statement s(db, "SELECT COUNT(*) FROM skips WHERE account_id = ? AND sid = ? AND at >= ?");
    s.bind(accountId).bind(sid).bind(sinceMs);
    return s.step() ? static_cast<int>(s.integer(0)) : 0;
}

std::vector<std::string> ServiceDatabase::recentStations(long long accountId, int limit) {
    std::lock_guard lock(mutex);
    // Gives one row per station, newest first by the id of its last served row. For example,
    // serving A, B, A gives A then B. limit caps how many come back.
    Statement s(db,
                "SELECT sid FROM served WHERE account_id = ? GROUP BY sid ORDER BY MAX(id) DESC "
                "LIMIT ?");
    s.bind(accountId).bind(limit);
    std::vector<std::string> sids;
    while (s.step()) {
        sids.push_back(s.text(0));
    }
    return sids;
}

bool ServiceDatabase::recordRating(long long accountId, const std::string& sid, bool artist,
                                   const std::string& itemId, int rating, long long ctime) {
    std::lock_guard lock(mutex);
    Statement s(db, "INSERT INTO ratings (account_id, sid, kind, item_id, rating, ctime) "
                    "VALUES (?, ?, ?, ?, ?, ?)");
    return s.bind(accountId)
        .bind(sid)
        .bind(std::string(artist ? "artist" : "track"))
        .bind(itemId)
        .bind(rating)
        .bind(ctime)
        .run();
}

bool ServiceDatabase::addBuiltStation(long long accountId, const BuiltStation& station) {
    std::lock_guard lock(mutex);
    // Keyed by account and station, so building a station again replaces its name and type.
    // REPLACE deletes the row and inserts it again, which gives it a new rowid.
    Statement s(db, "INSERT OR REPLACE INTO built_stations (account_id, sid, name, type) "
                    "VALUES (?, ?, ?, ?)");
    return s.bind(accountId).bind(station.sid).bind(station.name).bind(station.type).run();
}

std::vector<ServiceDatabase::BuiltStation> ServiceDatabase::builtStations(long long accountId) {
    std::lock_guard lock(mutex);
    Statement s(db,
                "SELECT sid, name, type FROM built_stations WHERE account_id = ? ORDER BY rowid");
    s.bind(accountId);
    std::vector<BuiltStation> stations;
    while (s.step()) {
        stations.push_back(BuiltStation{s.text(0), s.text(1), s.text(2)});
    }
    return stations;
}

bool ServiceDatabase::recordImpression(long long accountId, const std::string& adId,
                                       long long atMs) {
    std::lock_guard lock(mutex);
    Statement s(db, "INSERT INTO impressions (account_id, ad_id, at) VALUES (?, ?, ?)");
    return s.bind(accountId).bind(adId).bind(atMs).run();
}

bool ServiceDatabase::recordStoreAction(long long accountId, const std::string& action,
                                        const std::string& parameters, long long atMs) {
    std::lock_guard lock(mutex);
    Statement s(
        db, "INSERT INTO store_actions (account_id, action, parameters, at) VALUES (?, ?, ?, ?)");
    return s.bind(accountId).bind(action).bind(parameters).bind(atMs).run();
}

ServiceDatabase::UploadOutcome ServiceDatabase::recordUpload(const std::string& deviceId,
                                                             const std::string& deviceType,
                                                             const std::string& log, long long atMs,
                                                             std::uint64_t quotaBytes) {
    std::lock_guard lock(mutex);
    // The byte count of the three strings, the same measure the query below applies to the rows
    // already stored.
    const std::uint64_t size = deviceId.size() + deviceType.size() + log.size();
    // Rejecting an upload that alone exceeds the quota also keeps quotaBytes - size below from
    // wrapping around.
    if (size > quotaBytes) {
        return UploadOutcome::OverQuota;
    }
    // Checked and stored under the one lock, so parallel uploads cannot overshoot together.
    Statement used(db, "SELECT COALESCE(SUM(LENGTH(CAST(device_id AS BLOB)) + "
                       "LENGTH(CAST(device_type AS BLOB)) + LENGTH(CAST(log AS BLOB))), 0) "
                       "FROM log_uploads");
    if (!used.step()) {
        return UploadOutcome::Failed;
    }
    // LENGTH of a BLOB counts bytes, not characters, which matches std::string::size. With a quota
    // of 1000 and 900 bytes kept, a 100-byte upload passes (900 > 900 is false) and fills the
    // quota exactly, while a 101-byte upload is OverQuota.
    if (static_cast<std::uint64_t>(used.integer(0)) > quotaBytes - size) {
        return UploadOutcome::OverQuota;
    }
    Statement s(db,
                "INSERT INTO log_uploads (device_id, device_type, log, at) VALUES (?, ?, ?, ?)");
    return s.bind(deviceId).bind(deviceType).bind(log).bind(atMs).run() ? UploadOutcome::Stored
                                                                        : UploadOutcome::Failed;
}

nlohmann::json ServiceDatabase::dump() {
    std::lock_guard lock(mutex);
    // Returns an object keyed by table name; each row is an object keyed by column name.
    nlohmann::json all = nlohmann::json::object();
    for (const char* table : tables) {
        // Table names come from the fixed list above, never from a request.
        Statement s(db, (std::string("SELECT * FROM ") + table).c_str());
        nlohmann::json rows = nlohmann::json::array();
        while (s.step()) {
            nlohmann::json row = nlohmann::json::object();
            int columns = sqlite3_column_count(s.raw());
            for (int c = 0; c < columns; ++c) {
                std::string name = sqlite3_column_name(s.raw(), c);
                // INTEGER values become JSON numbers. Every other value, including NULL, goes
                // through text and becomes a string.
                if (sqlite3_column_type(s.raw(), c) == SQLITE_INTEGER) {
                    row[name] = s.integer(c);
                } else {
                    row[name] = s.text(c);
                }
            }
            rows.push_back(std::move(row));
        }
        all[table] = std::move(rows);
    }
    return all;
}

bool ServiceDatabase::reset() {
    std::lock_guard lock(mutex);
    // The deletes, the sequence reset and the reseeding run in one transaction, so any failure
    // rolls everything back and leaves the old data in place.
    bool ok = execute("BEGIN");
    for (const char* table : tables) {
        ok = ok && execute(std::string("DELETE FROM ") + table);
    }
    // Emptying sqlite_sequence restarts the AUTOINCREMENT counters, so rows of plays, served and
    // the other tables are numbered from 1 again, and the next sign-up after the reseeded demo
    // accounts gets 1005.
    ok = ok && execute("DELETE FROM sqlite_sequence") && seed();
    // execute runs even when ok is false, so that ROLLBACK is issued. The result is true only when
    // every step and the COMMIT succeeded.
    return execute(ok ? "COMMIT" : "ROLLBACK") && ok;
}

} // namespace service
