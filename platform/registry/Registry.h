#pragma once

#include "platform/registry/RegistryValue.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace platform {

// The registry: typed values per (root, key path, value name), kept in a SQLite file.
// Key paths and value names compare without regard to case. Every operation returns a
// RegistryStatus value and never throws; a database that is missing, locked or damaged
// makes the operations fail (a damaged file is set aside and replaced by an empty one).
//
// Usable from any thread. Watch callbacks run on the main loop, for changes made through
// this object and for changes written by other connections or processes (noticed through
// a file monitor on the database and its write-ahead log).
class Registry {
public:
    explicit Registry(std::filesystem::path file);
    ~Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // The device's registry, "registry.db" under the device root, created on first use.
    static Registry& shared();

    // Creates the key and any missing keys above it.
    long createKey(RegistryRoot root, std::u16string_view keyPath);
    // Success when the key exists (the root itself always does), NotFound otherwise.
    long openKey(RegistryRoot root, std::u16string_view keyPath);
    // Creates the key when needed and stores the value, replacing any earlier one.
    long setValue(RegistryRoot root, std::u16string_view keyPath, std::u16string_view name,
                  const RegistryValue& value);
    // NotFound when the key or the value is missing.
    long queryValue(RegistryRoot root, std::u16string_view keyPath, std::u16string_view name,
                    RegistryValue& out);
    // NotFound when the key or the value is missing.
    long deleteValue(RegistryRoot root, std::u16string_view keyPath, std::u16string_view name);

    // Before and after a change; nothing stands for a missing value.
    using WatchCallback = std::function<void(const std::optional<RegistryValue>& before,
                                             const std::optional<RegistryValue>& after)>;
    using WatchId = uint64_t;
    // Calls back on the main loop whenever the value differs from what it was when last
    // seen (at registration, then at each call). 0 when the names are not valid. Register
    // on the main thread: the file monitor reports to the context it was created in.
    WatchId watchValue(RegistryRoot root, std::u16string_view keyPath, std::u16string_view name,
                       WatchCallback callback);
    void unwatch(WatchId id);

    const std::filesystem::path& file() const;
    // Where a damaged database file was moved, if one was found.
    std::optional<std::filesystem::path> setAsideFile() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

} // namespace platform
