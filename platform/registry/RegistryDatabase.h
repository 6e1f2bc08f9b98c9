#pragma once

#include "platform/registry/RegistryValue.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

typedef struct sqlite3 sqlite3;

namespace platform {

// The SQLite file behind the registry. Key paths and value names arrive normalised
// (RegistryName); every operation returns a RegistryStatus value.
//
// The file is opened on first use and again after any failure, so a database that was
// missing or locked at one moment works at the next. A file that SQLite finds damaged is
// renamed with a ".corrupt-<time>" suffix (kept for inspection, never deleted) and a new
// empty database takes its place.
class RegistryDatabase {
public:
    explicit RegistryDatabase(std::filesystem::path file);
    ~RegistryDatabase();
    RegistryDatabase(const RegistryDatabase&) = delete;
    RegistryDatabase& operator=(const RegistryDatabase&) = delete;

    static constexpr size_t kMaxValueBytes = 1u << 20;

    long keyExists(RegistryRoot root, const std::string& keyPath);
    long createKey(RegistryRoot root, const std::string& keyPath);
    long setValue(RegistryRoot root, const std::string& keyPath, const std::string& name,
                  const RegistryValue& value);
    long queryValue(RegistryRoot root, const std::string& keyPath, const std::string& name,
                    RegistryValue& out);
    long deleteValue(RegistryRoot root, const std::string& keyPath, const std::string& name);

    // SQLite's data version: it changes when another connection has committed.
    std::optional<int64_t> dataVersion();

    const std::filesystem::path& file() const { return file_; }
    // Where the last damaged file was moved, if one was.
    const std::optional<std::filesystem::path>& setAside() const { return setAside_; }
    bool isOpen() const { return db_ != nullptr; }

private:
    bool ensureOpen();
    bool openOnce(int* failure);
    void close();
    // Maps a failed SQLite result to a status; a damaged file is set aside on the way.
    long failure(int rc);
    void setAsideDamagedFile();
    long insertKeyChain(RegistryRoot root, const std::string& keyPath);
    // Runs work (an SQLite result) inside one write transaction: committed when it
    // succeeds, rolled back otherwise.
    long inTransaction(const std::function<int()>& work);

    const std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    std::optional<std::filesystem::path> setAside_;
};

} // namespace platform
