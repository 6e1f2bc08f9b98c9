/*
 * Keeps registry values in a RegistryDatabase behind one recursive mutex, and tells watchers on
 * the main loop when a watched value changes. Writes go through State::change, which runs the
 * database call under the lock and, on success, schedules a check. File monitors on the database
 * and its "-wal" log schedule the same check when SQLite's data version moves. Checks from a burst
 * of changes are merged into one main-loop task through the checkPending flag. runChecks compares
 * each watch's current value with the last one seen and calls the callbacks after the lock is
 * released. Registry holds the State through a shared pointer so that posted tasks can hold it
 * weakly.
 */
#include "platform/registry/Registry.h"

#include "platform/fs/DeviceRoot.h"
#include "platform/loop/MainLoop.h"
#include "platform/registry/RegistryDatabase.h"
#include "platform/registry/RegistryName.h"

#include <gio/gio.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

namespace {

// Changes written by another process show up as bursts of events on the log file; a
// short limit keeps the reaction prompt without a check per written page.
constexpr int kMonitorRateLimitMs = 50;

} // namespace

// Held by shared_ptr so that posted checks keep only a weak reference; once the Registry is gone,
// a pending check finds nothing and does nothing.
struct Registry::State : std::enable_shared_from_this<State> {
    // last is the value seen at registration or at the latest check. The callback sits in a
    // shared_ptr, so a copy taken under the lock stays callable after the lock is released, even
    // if the watch is erased.
    struct Watch {
        WatchId id;
        RegistryRoot root;
        std::string key;
        std::string name;
        std::optional<RegistryValue> last;
        std::shared_ptr<WatchCallback> callback;
    };

    explicit State(std::filesystem::path file) : db(std::move(file)) {}

    // Handlers registered with this State as their data are disconnected first, so a queued
    // "changed" signal cannot reach a freed State. Each monitor is then cancelled and released.
    ~State() {
        for (GFileMonitor*& monitor : monitors) {
            if (monitor != nullptr) {
                g_signal_handlers_disconnect_by_data(monitor, this);
                g_file_monitor_cancel(monitor);
                g_object_unref(monitor);
                monitor = nullptr;
            }
        }
    }

    // The value as it stands, nothing when missing; false when it cannot be read now
    // (locked or damaged database), which is not a change.
    bool current(const Watch& w, std::optional<RegistryValue>& out) {
        RegistryValue value;
        const long rc = db.queryValue(w.root, w.key, w.name, value);
        if (rc == RegistryStatus::Success) {
            out = std::move(value);
            return true;
        }
        if (rc == RegistryStatus::NotFound) {
            out.reset();
            return true;
        }
        // Any other status, such as AccessDenied or BadDatabase, leaves out untouched, so
        // runChecks skips the watch this round and keeps its old last value.
        return false;
    }

    // Runs a change of the database under the lock; a successful one may concern a watch.
    template <typename Change>
    long change(Change apply) {
        long rc = 0;
        {
            std::lock_guard<std::recursive_mutex> lock(mutex);
            rc = apply(db);
        }
        // Only a successful change can alter a stored value, so a failed one schedules nothing.
        if (rc == RegistryStatus::Success) {
            scheduleCheck();
        }
        return rc;
    }

    void scheduleCheck() {
        {
            std::lock_guard<std::recursive_mutex> lock(mutex);
            // With no watches there is nothing to compare, so no main-loop task is posted.
            if (watches.empty()) {
                return;
            }
        }
        // exchange returns the earlier flag. When a check is already pending, that task will read
        // this change too. For example, three setValue calls made before the loop runs give one
        // post and one runChecks.
        if (checkPending.exchange(true)) {
            return;
        }
        std::weak_ptr<State> weak = weak_from_this();
        MainLoop::post([weak] {
            if (auto self = weak.lock()) {
                // The flag is cleared before the checks run, so a change made during them, for
                // example by a callback, posts a fresh check instead of being lost.
                self->checkPending = false;
                self->runChecks();
            }
        });
    }

    void runChecks() {
        struct Change {
            WatchId id;
            std::shared_ptr<WatchCallback> callback;
            std::optional<RegistryValue> before;
            std::optional<RegistryValue> after;
        };
        std::vector<Change> changes;
        {
            std::lock_guard<std::recursive_mutex> lock(mutex);
            // The version is remembered so that later monitor events schedule a check only after
            // another connection has committed since this point.
            dataVersion = db.dataVersion();
            for (Watch& w : watches) {
                std::optional<RegistryValue> now;
                // Example: a value missing at registration (last empty) that is then set to X
                // gives the change {nothing, X}. A later delete gives {X, nothing}. Re-storing an
                // equal value gives no change.
                if (current(w, now) && now != w.last) {
                    changes.push_back({w.id, w.callback, w.last, now});
                    w.last = now;
                }
            }
        }
        // The callbacks run without the lock, so other threads are not held up while user code
        // executes.
        for (const Change& c : changes) {
            // An earlier callback in this round may have unwatched a later watch. Checking again
            // keeps that callback from firing.
            if (isWatched(c.id)) {
                (*c.callback)(c.before, c.after);
            }
        }
    }

    bool isWatched(WatchId id) {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        for (const Watch& w : watches) {
            if (w.id == id) {
                return true;
            }
        }
        return false;
    }

    // Another connection has committed when SQLite's data version moves.
    void onFileChanged() {
        bool changed = false;
        {
            std::lock_guard<std::recursive_mutex> lock(mutex);
            const std::optional<int64_t> version = db.dataVersion();
            // A version that cannot be read counts as a change, so the check itself decides.
            // Commits made through this connection are caught by change() instead.
            changed = !version || version != dataVersion;
        }
        if (changed) {
            scheduleCheck();
        }
    }

    static void fileChanged(GFileMonitor*, GFile*, GFile*, GFileMonitorEvent event, gpointer data) {
        // Other monitor events, such as attribute changes, are ignored.
        if (event == G_FILE_MONITOR_EVENT_CHANGED || event == G_FILE_MONITOR_EVENT_CREATED ||
            event == G_FILE_MONITOR_EVENT_CHANGES_DONE_HINT ||
            event == G_FILE_MONITOR_EVENT_DELETED) {
            // data is the State registered in startMonitors. The destructor disconnects it before
            // the State goes away.
            static_cast<State*>(data)->onFileChanged();
        }
    }

    // Runs once, under the lock, from the first watchValue. In WAL mode a commit touches the
    // "-wal" file, so both paths are monitored. Index 0 holds the database and index 1 holds the
    // log.
    void startMonitors() {
        if (monitorsStarted) {
            return;
        }
        monitorsStarted = true;
        std::filesystem::path wal = db.file();
        wal += "-wal";
        const std::filesystem::path paths[] = {db.file(), wal};
        for (size_t i = 0; i < 2; ++i) {
            GFile* file = g_file_new_for_path(paths[i].c_str());
            GError* error = nullptr;
            monitors[i] = g_file_monitor_file(file, G_FILE_MONITOR_NONE, nullptr, &error);
            g_object_unref(file);
            if (monitors[i] == nullptr) {
                // Without a monitor only this process's own changes are seen.
                g_clear_error(&error);
                continue;
            }
            g_file_monitor_set_rate_limit(monitors[i], kMonitorRateLimitMs);
            // The State is passed as a raw pointer. Its lifetime is covered by the disconnect in
            // the destructor.
            g_signal_connect(monitors[i], "changed", G_CALLBACK(&State::fileChanged), this);
        }
    }

    // Guards db, watches, nextId, dataVersion and the monitors. checkPending is atomic because it
    // is read and set outside this lock.
    std::recursive_mutex mutex;
    RegistryDatabase db;
    std::vector<Watch> watches;
    // Starts at 1 because watchValue returns 0 for a rejected registration.
    WatchId nextId = 1;
    std::atomic<bool> checkPending{false};
    std::optional<int64_t> dataVersion;
    bool monitorsStarted = false;
    GFileMonitor* monitors[2] = {nullptr, nullptr};
};

Registry::Registry(std::filesystem::path file) : state_(std::make_shared<State>(std::move(file))) {}

Registry::~Registry() = default;

Registry& Registry::shared() {
    // The device root is made sure to exist before its path is used. The static is built on the
    // first call only.
    static Registry registry([] {
        DeviceRoot::ensure();
        return DeviceRoot::path() / "registry.db";
    }());
    return registry;
}

long Registry::createKey(RegistryRoot root, std::u16string_view keyPath) {
    const auto key = RegistryName::keyPath(keyPath);
    if (!key) {
        return RegistryStatus::InvalidParameter;
    }
    long rc = RegistryStatus::Success;
    // An empty normalised path is the root itself, which always exists, so Success is returned
    // without touching the database.
    if (!key->empty()) {
        std::lock_guard<std::recursive_mutex> lock(state_->mutex);
        rc = state_->db.createKey(root, *key);
    }
    return rc;
}

long Registry::openKey(RegistryRoot root, std::u16string_view keyPath) {
    const auto key = RegistryName::keyPath(keyPath);
    if (!key) {
        return RegistryStatus::InvalidParameter;
    }
    std::lock_guard<std::recursive_mutex> lock(state_->mutex);
    // keyExists answers Success for the empty root path and NotFound for a missing key.
    return state_->db.keyExists(root, *key);
}

long Registry::setValue(RegistryRoot root, std::u16string_view keyPath, std::u16string_view name,
                        const RegistryValue& value) {
    const auto key = RegistryName::keyPath(keyPath);
    const auto valueName = RegistryName::valueName(name);
    if (!key || !valueName) {
        return RegistryStatus::InvalidParameter;
    }
    // Goes through change() so that a successful write schedules a check of the watches.
    return state_->change(
        [&](RegistryDatabase& db) { return db.setValue(root, *key, *valueName, value); });
}

long Registry::queryValue(RegistryRoot root, std::u16string_view keyPath, std::u16string_view name,
                          RegistryValue& out) {
    const auto key = RegistryName::keyPath(keyPath);
    const auto valueName = RegistryName::valueName(name);
    if (!key || !valueName) {
        return RegistryStatus::InvalidParameter;
    }
    std::lock_guard<std::recursive_mutex> lock(state_->mutex);
    return state_->db.queryValue(root, *key, *valueName, out);
}

long Registry::deleteValue(RegistryRoot root, std::u16string_view keyPath,
                           std::u16string_view name) {
    const auto key = RegistryName::keyPath(keyPath);
    const auto valueName = RegistryName::valueName(name);
    if (!key || !valueName) {
        return RegistryStatus::InvalidParameter;
    }
    return state_->change(
        [&](RegistryDatabase& db) { return db.deleteValue(root, *key, *valueName); });
}

Registry::WatchId Registry::watchValue(RegistryRoot root, std::u16string_view keyPath,
                                       std::u16string_view name, WatchCallback callback) {
    const auto key = RegistryName::keyPath(keyPath);
    const auto valueName = RegistryName::valueName(name);
    // A watch is refused (0) for an invalid key or name, or for an empty callback.
    if (!key || !valueName || !callback) {
        return 0;
    }
    std::lock_guard<std::recursive_mutex> lock(state_->mutex);
    State::Watch w{
        state_->nextId++, root,         *key,
        *valueName,       std::nullopt, std::make_shared<WatchCallback>(std::move(callback))};
    // The current value becomes the baseline, so the first callback fires only on a later
    // difference. When the value cannot be read now, the baseline stays "nothing".
    state_->current(w, w.last);
    // Remembering the version here keeps the first monitor event from counting this connection's
    // existing state as a change.
    state_->dataVersion = state_->db.dataVersion();
    state_->watches.push_back(std::move(w));
    state_->startMonitors();
    // Read back while still under the lock, so another thread cannot have appended in between.
    return state_->watches.back().id;
}

void Registry::unwatch(WatchId id) {
    std::lock_guard<std::recursive_mutex> lock(state_->mutex);
    // An unknown id is ignored. A check already collected for this id is dropped by isWatched
    // before its callback runs.
    std::erase_if(state_->watches, [id](const State::Watch& w) { return w.id == id; });
}

const std::filesystem::path& Registry::file() const {
    // Read without the lock: the database's path is fixed at construction.
    return state_->db.file();
}

std::optional<std::filesystem::path> Registry::setAsideFile() const {
    // Locked because any operation may set a damaged file aside and record its new path.
    std::lock_guard<std::recursive_mutex> lock(state_->mutex);
    return state_->db.setAside();
}

} // namespace platform
