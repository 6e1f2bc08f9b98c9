/*
 * Wraps one SQLite connection to the registry file, opened lazily by ensureOpen and reopened after
 * any failure that closed it. Keys are rows of "keys" and values are rows of "vals", both looked
 * up by RegistryName::fold of the path and name, with the given spelling stored beside them.
 * Writes run inside inTransaction: the chain of keys and then the value are inserted in one
 * immediate transaction. Every failed SQLite result passes through failure(). Damage sets the file
 * aside, lock and permission problems leave the connection open, and anything else closes it so
 * the next call starts over.
 */
#include "platform/registry/RegistryDatabase.h"

#include <functional>

#include "platform/fs/DeviceRoot.h"
#include "platform/registry/RegistryName.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <system_error>

namespace platform {

namespace {

// Waits up to this long for another connection's lock before giving up with SQLITE_BUSY, which
// failure() maps to AccessDenied.
constexpr int kBusyTimeoutMs = 250;

// IF NOT EXISTS lets this run on every open. The primary keys make each key unique per root, and
// each value unique per root, key and name, on the fold columns.
const char* const kSchema =
    "CREATE TABLE IF NOT EXISTS keys("
    "  root INTEGER NOT NULL, fold TEXT NOT NULL, path TEXT NOT NULL,"
    "  PRIMARY KEY(root, fold)) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS vals("
    "  root INTEGER NOT NULL, keyfold TEXT NOT NULL, namefold TEXT NOT NULL,"
    "  name TEXT NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL,"
    "  PRIMARY KEY(root, keyfold, namefold)) WITHOUT ROWID;";

// A prepared statement that finalises itself.
class Statement {
public:
    // A failed preparation is kept in rc_. bind and step then return that code without using the
    // null statement, and finalising a null statement does nothing.
    Statement(sqlite3* db, const char* sql) {
        rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return rc_ == SQLITE_OK; }
    int rc() const { return rc_; }
    sqlite3_stmt* get() const { return stmt_; }

    // Binds in order; remembers the first failure.
    Statement& bind(int64_t value) {
        // Parameters are numbered from 1, so the order of bind calls must match ?1, ?2 and onward.
        keep(sqlite3_bind_int64(stmt_, ++index_, value));
        return *this;
    }
    Statement& bind(const std::string& text) {
        // SQLITE_TRANSIENT makes SQLite copy the text, so temporaries such as the result of fold()
        // may be destroyed right after binding.
        keep(sqlite3_bind_text(stmt_, ++index_, text.data(), static_cast<int>(text.size()),
                               SQLITE_TRANSIENT));
        return *this;
    }
    Statement& bindBlob(const std::vector<uint8_t>& bytes) {
        // A zero-length blob still needs a non-null pointer to be stored as a blob.
        static const uint8_t kNothing = 0;
        keep(sqlite3_bind_blob(stmt_, ++index_, bytes.empty() ? &kNothing : bytes.data(),
                               static_cast<int>(bytes.size()), SQLITE_TRANSIENT));
        return *this;
    }
    int step() {
        if (rc_ != SQLITE_OK) {
            return rc_;
        }
        return sqlite3_step(stmt_);
    }

private:
    // Only the first failure is kept, so step reports the earliest problem.
    void keep(int rc) {
        if (rc_ == SQLITE_OK && rc != SQLITE_OK) {
            rc_ = rc;
        }
    }

    sqlite3_stmt* stmt_ = nullptr;
    int rc_ = SQLITE_OK;
    int index_ = 0;
};

bool isDamage(int rc) {
    // Extended result codes are switched on in openOnce, and they carry the primary code in the
    // low eight bits.
    const int primary = rc & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

int64_t rootNumber(RegistryRoot root) {
    return static_cast<int64_t>(root);
}

} // namespace

RegistryDatabase::RegistryDatabase(std::filesystem::path file) : file_(std::move(file)) {}

RegistryDatabase::~RegistryDatabase() {
    close();
}

void RegistryDatabase::close() {
    if (db_ != nullptr) {
        // Closing fails only with unfinalised statements, and every statement here
        // finalises itself before this can run.
        if (sqlite3_close(db_) != SQLITE_OK) {
            std::fprintf(stderr, "registry: database did not close cleanly\n");
        }
        db_ = nullptr;
    }
}

bool RegistryDatabase::openOnce(int* failure) {
    *failure = SQLITE_CANTOPEN;
    if (!DeviceRoot::ensureParentFolders(file_)) {
        return false;
    }
    // Created by us first, owner-only, so that SQLite's own files (which copy the
    // database's permissions) are private as well.
    const int fd = ::open(file_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        *failure = errno == EACCES || errno == EPERM ? SQLITE_PERM : SQLITE_CANTOPEN;
        return false;
    }
    struct stat st {};
    // An existing file readable or writable by group or others is narrowed to 0600. A failure to
    // do so is not treated as an error.
    if (::fstat(fd, &st) == 0 && (st.st_mode & 0077) != 0) {
        ::fchmod(fd, 0600);
    }
    ::close(fd);

    int rc = sqlite3_open_v2(file_.c_str(), &db_,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                             nullptr);
    if (rc == SQLITE_OK) {
        // Extended codes give failure() and isDamage finer codes, which they mask back to the
        // primary code.
        rc = sqlite3_extended_result_codes(db_, 1);
    }
    if (rc == SQLITE_OK) {
        rc = sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    }
    if (rc == SQLITE_OK) {
        // WAL lets readers go on while another process writes; every commit touches the
        // "-wal" file, which is what the change monitor watches.
        rc = sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    }
    if (rc == SQLITE_OK) {
        // With WAL this still never corrupts the file; a power cut may only lose the last
        // commit, which for settings is a fair price for not syncing on every write.
        rc = sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    }
    if (rc == SQLITE_OK) {
        rc = sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr);
    }
    if (rc == SQLITE_OK) {
        // quick_check returns "ok" in its first row for a healthy file. Any other text is treated
        // as corruption, so ensureOpen sets the file aside and opens a fresh one.
        Statement check(db_, "PRAGMA quick_check");
        rc = check.step();
        if (rc == SQLITE_ROW) {
            const auto* text = sqlite3_column_text(check.get(), 0);
            rc = text != nullptr && std::string(reinterpret_cast<const char*>(text)) == "ok"
                     ? SQLITE_OK
                     : SQLITE_CORRUPT;
        } else if (rc == SQLITE_DONE) {
            rc = SQLITE_OK;
        }
    }
    if (rc != SQLITE_OK) {
        *failure = rc;
        // Leaves db_ null, so the next ensureOpen tries again from scratch.
        close();
        return false;
    }
    return true;
}

bool RegistryDatabase::ensureOpen() {
    if (db_ != nullptr) {
        return true;
    }
    int rc = SQLITE_OK;
    if (openOnce(&rc)) {
        return true;
    }
    // Only damage earns an immediate second attempt, on a fresh file. Any other failure, or a
    // second failure, returns false, and the next operation retries.
    if (isDamage(rc)) {
        setAsideDamagedFile();
        return openOnce(&rc);
    }
    return false;
}

void RegistryDatabase::setAsideDamagedFile() {
    // Closed first, because the file is about to be renamed under the connection.
    close();
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::filesystem::path target = file_;
    target += std::string(".corrupt-") + stamp;
    std::error_code ec;
    // When the stamped name is already taken, the suffixes -1, -2 and onward are tried, up to
    // -999.
    for (int n = 1; std::filesystem::exists(target, ec) && n < 1000; ++n) {
        target = file_;
        target += std::string(".corrupt-") + stamp + "-" + std::to_string(n);
    }
    std::filesystem::rename(file_, target, ec);
    // When the rename fails, nothing is recorded and the damaged file stays in place.
    if (ec) {
        return;
    }
    // The log of the damaged file goes with it; the shared-memory index is rebuilt from
    // the log and has nothing to keep.
    std::filesystem::path wal = file_;
    wal += "-wal";
    std::filesystem::path walTarget = target;
    walTarget += "-wal";
    // The log's rename result is not checked. setAside_ is recorded once the main file has moved.
    std::filesystem::rename(wal, walTarget, ec);
    std::filesystem::path shm = file_;
    shm += "-shm";
    std::filesystem::remove(shm, ec);
    setAside_ = target;
}

long RegistryDatabase::failure(int rc) {
    const int primary = rc & 0xFF;
    // setAsideDamagedFile closes the connection too, so the next operation opens an empty
    // database.
    if (isDamage(rc)) {
        setAsideDamagedFile();
        return RegistryStatus::BadDatabase;
    }
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_READONLY ||
        primary == SQLITE_PERM || primary == SQLITE_AUTH) {
        // The connection stays open for these: the file is sound, and a later try may succeed.
        return RegistryStatus::AccessDenied;
    }
    // Anything else (I/O trouble, a file gone): start over with the next operation.
    close();
    return RegistryStatus::BadDatabase;
}

long RegistryDatabase::keyExists(RegistryRoot root, const std::string& keyPath) {
    if (!ensureOpen()) {
        return RegistryStatus::BadDatabase;
    }
    // The empty path is the root, which exists without a row.
    if (keyPath.empty()) {
        return RegistryStatus::Success;
    }
    Statement st(db_, "SELECT 1 FROM keys WHERE root = ?1 AND fold = ?2");
    st.bind(rootNumber(root)).bind(RegistryName::fold(keyPath));
    const int rc = st.step();
    if (rc == SQLITE_ROW) {
        return RegistryStatus::Success;
    }
    return rc == SQLITE_DONE ? RegistryStatus::NotFound : failure(rc);
}

long RegistryDatabase::insertKeyChain(RegistryRoot root, const std::string& keyPath) {
    // Inserts the key, then its parent, and so on until RegistryName::parent gives an empty path.
    // OR IGNORE keeps existing rows and their stored spelling. The result is an SQLite code
    // (SQLITE_OK on success), as inTransaction expects.
    for (std::string path = keyPath; !path.empty(); path = RegistryName::parent(path)) {
        Statement st(db_, "INSERT OR IGNORE INTO keys(root, fold, path) VALUES(?1, ?2, ?3)");
        st.bind(rootNumber(root)).bind(RegistryName::fold(path)).bind(path);
        const int rc = st.step();
        if (rc != SQLITE_DONE) {
            return rc;
        }
    }
    return SQLITE_OK;
}

long RegistryDatabase::inTransaction(const std::function<int()>& work) {
    // IMMEDIATE takes the write lock at the start, so a busy database fails here, after the busy
    // timeout, before anything is written.
    int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        rc = work();
    }
    if (rc == SQLITE_OK) {
        rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        // A failed step leaves the transaction open; nothing half-written may stay.
        if (db_ != nullptr && !sqlite3_get_autocommit(db_)) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        // failure() may close the connection or set the file aside, so db_ can be null afterwards.
        // It is checked before the rollback for that reason.
        return failure(rc);
    }
    return RegistryStatus::Success;
}

long RegistryDatabase::createKey(RegistryRoot root, const std::string& keyPath) {
    if (!ensureOpen()) {
        return RegistryStatus::BadDatabase;
    }
    return inTransaction([&] { return static_cast<int>(insertKeyChain(root, keyPath)); });
}

long RegistryDatabase::setValue(RegistryRoot root, const std::string& keyPath,
                                const std::string& name, const RegistryValue& value) {
    // 1u << 20 is 1048576 bytes. A larger value is rejected before the database is opened.
    if (value.data.size() > kMaxValueBytes) {
        return RegistryStatus::InvalidParameter;
    }
    if (!ensureOpen()) {
        return RegistryStatus::BadDatabase;
    }
    return inTransaction([&] {
        int rc = static_cast<int>(insertKeyChain(root, keyPath));
        if (rc != SQLITE_OK) {
            return rc;
        }
        // A row with the same root, key fold and name fold is replaced, so the newest spelling,
        // type and data win.
        Statement st(db_, "INSERT OR REPLACE INTO vals(root, keyfold, namefold, name, type, data) "
                          "VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
        st.bind(rootNumber(root))
            .bind(RegistryName::fold(keyPath))
            .bind(RegistryName::fold(name))
            .bind(name)
            .bind(static_cast<int64_t>(value.type))
            .bindBlob(value.data);
        rc = st.step();
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    });
}

long RegistryDatabase::queryValue(RegistryRoot root, const std::string& keyPath,
                                  const std::string& name, RegistryValue& out) {
    // A missing key gives NotFound here, as does any failure status keyExists returns.
    const long exists = keyExists(root, keyPath);
    if (exists != RegistryStatus::Success) {
        return exists;
    }
    Statement st(db_, "SELECT type, data FROM vals WHERE root = ?1 AND keyfold = ?2 AND "
                      "namefold = ?3");
    st.bind(rootNumber(root)).bind(RegistryName::fold(keyPath)).bind(RegistryName::fold(name));
    const int rc = st.step();
    if (rc == SQLITE_DONE) {
        return RegistryStatus::NotFound;
    }
    if (rc != SQLITE_ROW) {
        return failure(rc);
    }
    const sqlite3_int64 type = sqlite3_column_int64(st.get(), 0);
    const void* bytes = sqlite3_column_blob(st.get(), 1);
    const int size = sqlite3_column_bytes(st.get(), 1);
    // Another writer may have stored anything; keep what is read within bounds.
    if (type < 0 || type > UINT32_MAX || size < 0 || static_cast<size_t>(size) > kMaxValueBytes) {
        return RegistryStatus::InvalidParameter;
    }
    out.type = static_cast<uint32_t>(type);
    const auto* begin = static_cast<const uint8_t*>(bytes);
    // For a zero-length blob SQLite returns a null pointer. Both ends then stay null, and data
    // becomes empty.
    out.data.assign(begin, begin == nullptr ? begin : begin + size);
    return RegistryStatus::Success;
}

long RegistryDatabase::deleteValue(RegistryRoot root, const std::string& keyPath,
                                   const std::string& name) {
    // Deleting under a missing key reports NotFound without touching vals.
    const long exists = keyExists(root, keyPath);
    if (exists != RegistryStatus::Success) {
        return exists;
    }
    Statement st(db_, "DELETE FROM vals WHERE root = ?1 AND keyfold = ?2 AND namefold = ?3");
    st.bind(rootNumber(root)).bind(RegistryName::fold(keyPath)).bind(RegistryName::fold(name));
    const int rc = st.step();
    if (rc != SQLITE_DONE) {
        return failure(rc);
    }
    // No deleted row means the value was missing, which is NotFound.
    return sqlite3_changes(db_) > 0 ? RegistryStatus::Success : RegistryStatus::NotFound;
}

std::optional<int64_t> RegistryDatabase::dataVersion() {
    if (!ensureOpen()) {
        // An empty result is what Registry's onFileChanged treats as "maybe changed".
        return std::nullopt;
    }
    Statement st(db_, "PRAGMA data_version");
    if (st.step() != SQLITE_ROW) {
        return std::nullopt;
    }
    return sqlite3_column_int64(st.get(), 0);
}

} // namespace platform
