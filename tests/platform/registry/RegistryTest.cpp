/*
 * Tests the Registry class: a store of typed values in a SQLite file, kept under case-insensitive
 * backslash key paths in separate roots. The fixture gives each test a new folder and a Registry
 * on registry.db inside it, and closes the Registry before deleting the folder. The tests cover
 * reading values back, how names match, creating keys, deleting, refusing bad input, file
 * permissions, and recovery from damaged, unopenable or locked databases. The last tests register
 * watchers and pump MainLoop::runUntil with a timeout so that change callbacks can arrive, whether
 * the change comes from this Registry, another process or another thread.
 */
#include "platform/registry/Registry.h"
#include "platform/loop/MainLoop.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

// posix_spawn takes an environment array; passing environ lets the spawned writer inherit the
// test's environment.
extern char** environ;

using platform::MainLoop;
using platform::Registry;
using platform::RegistryRoot;
using platform::RegistryStatus;
using platform::RegistryValue;

namespace {

// Builds the folder name from the process id, suite and test name, so parallel runs and separate
// tests never share a database file.
std::filesystem::path freshFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("orvella-registry-" + std::to_string(::getpid()) + "-" +
                                 info->test_suite_name() + "-" + info->name());
    // Clears anything left under the same name by an earlier run before creating the folder, so
    // each test starts with no database.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// Shorthand for a Binary value holding the given bytes; the tests use it wherever the exact value
// type does not matter.
RegistryValue binary(std::vector<uint8_t> bytes) {
    RegistryValue v;
    v.type = RegistryValue::Binary;
    v.data = std::move(bytes);
    return v;
}

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = freshFolder();
        registry_ = std::make_unique<Registry>(dir_ / "registry.db");
    }
    void TearDown() override {
        // The Registry is released first so its database connection is closed before its files are
        // deleted.
        registry_.reset();
        std::filesystem::remove_all(dir_);
    }

    std::filesystem::path dir_;
    std::unique_ptr<Registry> registry_;
};

// Writes one value of each kind under its own name and requires an exact round trip; the empty
// binary value and the string with a character outside the BMP check the edges of the encoding.
TEST_F(RegistryTest, StoresTypedValuesAndReadsThemBack) {
    const RegistryValue values[] = {
        RegistryValue::fromDWord(0x00010000u),
        RegistryValue::fromString(u"caf\u00e9 \U0001F3B5"),
        binary({1, 0, 255, 7}),
        binary({}),
    };
    int n = 0;
    for (const RegistryValue& v : values) {
        // Names come out as v0, v1, v2, v3, because u'0' + n gives one digit; this only works for
        // fewer than ten values.
        const std::u16string name = u"v" + std::u16string(1, static_cast<char16_t>(u'0' + n++));
        ASSERT_EQ(registry_->setValue(RegistryRoot::CurrentUser, u"SOFTWARE\\Orvella", name, v),
                  RegistryStatus::Success);
        RegistryValue read;
        ASSERT_EQ(
            registry_->queryValue(RegistryRoot::CurrentUser, u"SOFTWARE\\Orvella", name, read),
            RegistryStatus::Success);
        EXPECT_EQ(read, v);
    }
    // Replacing keeps one value, of the new type.
    ASSERT_EQ(registry_->setValue(RegistryRoot::CurrentUser, u"SOFTWARE\\Orvella", u"v0",
                                  RegistryValue::fromString(u"x")),
              RegistryStatus::Success);
    RegistryValue read;
    registry_->queryValue(RegistryRoot::CurrentUser, u"SOFTWARE\\Orvella", u"v0", read);
    EXPECT_EQ(read.string(), std::u16string(u"x"));
    // v0 was first stored as a DWord, so an empty dword() shows the type was replaced along with
    // the data.
    EXPECT_FALSE(read.dword().has_value());
}

TEST_F(RegistryTest, KeyPathsAndNamesIgnoreCaseAndStrayBackslashes) {
    ASSERT_EQ(registry_->setValue(RegistryRoot::LocalMachine, u"System\\State\\Phone", u"Status",
                                  RegistryValue::fromDWord(5)),
              RegistryStatus::Success);
    struct Case {
        const char16_t* key;
        const char16_t* name;
    };
    // Each spelling differs from the stored one only in case or in extra, leading, trailing or
    // doubled backslashes, so all of them must find the same value.
    const Case same[] = {
        {u"SYSTEM\\STATE\\PHONE", u"status"},
        {u"\\system\\state\\phone\\", u"STATUS"},
        {u"System\\\\State\\Phone", u"Status"},
    };
    for (const Case& c : same) {
        RegistryValue read;
        EXPECT_EQ(registry_->queryValue(RegistryRoot::LocalMachine, c.key, c.name, read),
                  RegistryStatus::Success);
        EXPECT_EQ(read.dword(), 5u);
    }
    RegistryValue read;
    // Another root is another tree.
    EXPECT_EQ(
        registry_->queryValue(RegistryRoot::CurrentUser, u"System\\State\\Phone", u"Status", read),
        RegistryStatus::NotFound);
    // Only whole names match.
    EXPECT_EQ(registry_->queryValue(RegistryRoot::LocalMachine, u"System\\State", u"Status", read),
              RegistryStatus::NotFound);
}

// Keys come into existence through createKey or setValue, and that creates every missing parent on
// the way.
TEST_F(RegistryTest, KeysExistOnceCreatedWithTheirParents) {
    EXPECT_EQ(registry_->openKey(RegistryRoot::CurrentUser, u"A\\B\\C"), RegistryStatus::NotFound);
    // The empty path names the root itself, which counts as present even in a new database.
    EXPECT_EQ(registry_->openKey(RegistryRoot::CurrentUser, u""), RegistryStatus::Success);
    ASSERT_EQ(registry_->createKey(RegistryRoot::CurrentUser, u"A\\B\\C"), RegistryStatus::Success);
    EXPECT_EQ(registry_->openKey(RegistryRoot::CurrentUser, u"a\\b"), RegistryStatus::Success);
    EXPECT_EQ(registry_->openKey(RegistryRoot::CurrentUser, u"A"), RegistryStatus::Success);
    EXPECT_EQ(registry_->openKey(RegistryRoot::LocalMachine, u"A"), RegistryStatus::NotFound);
    RegistryValue read;
    // An existing key with no such value still reports NotFound, the same status as a missing key.
    EXPECT_EQ(registry_->queryValue(RegistryRoot::CurrentUser, u"A\\B\\C", u"x", read),
              RegistryStatus::NotFound);
    // setValue alone creates X\Y, and with it the parent X.
    ASSERT_EQ(registry_->setValue(RegistryRoot::CurrentUser, u"X\\Y", u"v", binary({1})),
              RegistryStatus::Success);
    EXPECT_EQ(registry_->openKey(RegistryRoot::CurrentUser, u"X"), RegistryStatus::Success);
}

// Deleting matches names without regard to case, reports NotFound both for a value already gone
// and for a missing key, and leaves the key in place.
TEST_F(RegistryTest, DeletingReportsWhatWasThere) {
    registry_->setValue(RegistryRoot::CurrentUser, u"K", u"v", binary({1}));
    EXPECT_EQ(registry_->deleteValue(RegistryRoot::CurrentUser, u"k", u"V"),
              RegistryStatus::Success);
    RegistryValue read;
    EXPECT_EQ(registry_->queryValue(RegistryRoot::CurrentUser, u"K", u"v", read),
              RegistryStatus::NotFound);
    EXPECT_EQ(registry_->deleteValue(RegistryRoot::CurrentUser, u"K", u"v"),
              RegistryStatus::NotFound);
    EXPECT_EQ(registry_->deleteValue(RegistryRoot::CurrentUser, u"Nope", u"v"),
              RegistryStatus::NotFound);
    // The key stays.
    EXPECT_EQ(registry_->openKey(RegistryRoot::CurrentUser, u"K"), RegistryStatus::Success);
}

// Each call is refused with InvalidParameter before anything is stored: a name with an embedded
// NUL, a 2000-unit key path, and data one byte over 1 MiB ((1u << 20) + 1 = 1048577 bytes).
TEST_F(RegistryTest, RefusesNamesItCannotStore) {
    const std::u16string withNul(u"a\0b", 3);
    const std::u16string longPath(2000, u'k');
    RegistryValue read;
    EXPECT_EQ(registry_->setValue(RegistryRoot::CurrentUser, u"K", withNul, binary({})),
              RegistryStatus::InvalidParameter);
    EXPECT_EQ(registry_->setValue(RegistryRoot::CurrentUser, longPath, u"v", binary({})),
              RegistryStatus::InvalidParameter);
    EXPECT_EQ(registry_->queryValue(RegistryRoot::CurrentUser, withNul, u"v", read),
              RegistryStatus::InvalidParameter);
    EXPECT_EQ(registry_->setValue(RegistryRoot::CurrentUser, u"K", u"big",
                                  binary(std::vector<uint8_t>((1u << 20) + 1, 0))),
              RegistryStatus::InvalidParameter);
    // watchValue has no status to return; an id of 0 is its refusal.
    EXPECT_EQ(registry_->watchValue(RegistryRoot::CurrentUser, withNul, u"v", [](auto&, auto&) {}),
              0u);
}

// The database and its -wal and -shm side files must carry no group or other permission bits; for
// example, mode 0644 & 0077 = 044 fails and 0600 passes.
TEST_F(RegistryTest, TheDatabaseIsPrivateToItsOwner) {
    registry_->setValue(RegistryRoot::CurrentUser, u"K", u"v", binary({1}));
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::filesystem::path file = dir_ / "registry.db";
        file += suffix;
        struct stat st {};
        // A side file that does not exist is skipped, since only files that are present can leak.
        if (::stat(file.c_str(), &st) == 0) {
            EXPECT_EQ(st.st_mode & 0077, 0u) << file;
        }
    }
}

// Replaces the database with text, reopens it, and expects an empty working store, with the
// damaged file kept under a registry.db.corrupt- name.
TEST_F(RegistryTest, ADamagedFileIsSetAsideAndReplaced) {
    // Closes the current connection first so the file can be overwritten while nothing holds it
    // open.
    registry_.reset();
    const std::string garbage(8192, 'x');
    {
        std::ofstream out(dir_ / "registry.db", std::ios::binary);
        out << "This is not a database. " << garbage;
    }
    registry_ = std::make_unique<Registry>(dir_ / "registry.db");
    RegistryValue read;
    EXPECT_EQ(registry_->queryValue(RegistryRoot::CurrentUser, u"K", u"v", read),
              RegistryStatus::NotFound);
    const auto aside = registry_->setAsideFile();
    ASSERT_TRUE(aside.has_value());
    EXPECT_NE(aside->filename().string().find("registry.db.corrupt-"), std::string::npos);
    std::ifstream in(*aside, std::ios::binary);
    std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // rfind with position 0 only matches at the start, so this checks that the moved file still
    // begins with the original text.
    EXPECT_EQ(kept.rfind("This is not a database.", 0), 0u);
    EXPECT_EQ(registry_->setValue(RegistryRoot::CurrentUser, u"K", u"v", binary({9})),
              RegistryStatus::Success);
    EXPECT_EQ(registry_->queryValue(RegistryRoot::CurrentUser, u"K", u"v", read),
              RegistryStatus::Success);
}

TEST_F(RegistryTest, ADatabaseThatCannotBeOpenedFailsEveryOperation) {
    // The database would live inside a plain file: it can never be created.
    std::ofstream(dir_ / "plainfile") << "x";
    // The parent path is a regular file, so this Registry never gets a database.
    Registry broken(dir_ / "plainfile" / "registry.db");
    RegistryValue read;
    EXPECT_EQ(broken.setValue(RegistryRoot::CurrentUser, u"K", u"v", binary({1})),
              RegistryStatus::BadDatabase);
    EXPECT_EQ(broken.queryValue(RegistryRoot::CurrentUser, u"K", u"v", read),
              RegistryStatus::BadDatabase);
    EXPECT_EQ(broken.openKey(RegistryRoot::CurrentUser, u"K"), RegistryStatus::BadDatabase);
    EXPECT_EQ(broken.deleteValue(RegistryRoot::CurrentUser, u"K", u"v"),
              RegistryStatus::BadDatabase);
    EXPECT_EQ(broken.createKey(RegistryRoot::CurrentUser, u"K"), RegistryStatus::BadDatabase);
    // A watch is still accepted and given a non-zero id even though every data operation fails.
    EXPECT_NE(broken.watchValue(RegistryRoot::CurrentUser, u"K", u"v", [](auto&, auto&) {}), 0u);
}

// A second raw SQLite connection holds an exclusive transaction. While it does, setValue reports
// AccessDenied, reads still succeed and see the old value, and writes work again once the lock is
// released.
TEST_F(RegistryTest, ALockedDatabaseRefusesWritesAndRecovers) {
    registry_->setValue(RegistryRoot::CurrentUser, u"K", u"v", binary({1}));
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((dir_ / "registry.db").c_str(), &other), SQLITE_OK);
    // BEGIN EXCLUSIVE takes the write lock at once rather than at the first write.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(registry_->setValue(RegistryRoot::CurrentUser, u"K", u"v", binary({2})),
              RegistryStatus::AccessDenied);
    RegistryValue read;
    EXPECT_EQ(registry_->queryValue(RegistryRoot::CurrentUser, u"K", u"v", read),
              RegistryStatus::Success);
    EXPECT_EQ(read.data, std::vector<uint8_t>{1});
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    EXPECT_EQ(registry_->setValue(RegistryRoot::CurrentUser, u"K", u"v", binary({2})),
              RegistryStatus::Success);
}

// One callback's arguments; an empty optional means the value did not exist on that side of the
// change.
struct Seen {
    std::optional<RegistryValue> before;
    std::optional<RegistryValue> after;
};

// The watch is registered with different case than the writes use, so matching ignores case here
// too. A change reports old and new values, a rewrite of the same value and a write to another
// name report nothing, a delete reports an empty after, and after unwatch nothing arrives.
TEST_F(RegistryTest, WatchersHearOfChangesMadeHere) {
    std::vector<Seen> seen;
    registry_->setValue(RegistryRoot::LocalMachine, u"W", u"v", RegistryValue::fromDWord(1));
    const auto id = registry_->watchValue(RegistryRoot::LocalMachine, u"w", u"V",
                                          [&](const auto& b, const auto& a) {
                                              seen.push_back({b, a});
                                          });
    ASSERT_NE(id, 0u);
    registry_->setValue(RegistryRoot::LocalMachine, u"W", u"v", RegistryValue::fromDWord(2));
    // runUntil pumps the loop until the predicate holds or 3000 ms pass, and returns whether it
    // held; callbacks only run while the loop is pumped.
    ASSERT_TRUE(MainLoop::runUntil([&] { return seen.size() == 1; }, 3000));
    EXPECT_EQ(seen[0].before->dword(), 1u);
    EXPECT_EQ(seen[0].after->dword(), 2u);

    // The same value again is no change; another value in the key is not watched.
    registry_->setValue(RegistryRoot::LocalMachine, u"W", u"v", RegistryValue::fromDWord(2));
    registry_->setValue(RegistryRoot::LocalMachine, u"W", u"other", RegistryValue::fromDWord(3));
    // The predicate is never true, so the loop runs the full 200 ms, giving any wrong callback
    // time to show up.
    MainLoop::runUntil([] { return false; }, 200);
    EXPECT_EQ(seen.size(), 1u);

    registry_->deleteValue(RegistryRoot::LocalMachine, u"W", u"v");
    ASSERT_TRUE(MainLoop::runUntil([&] { return seen.size() == 2; }, 3000));
    EXPECT_FALSE(seen[1].after.has_value());

    registry_->unwatch(id);
    registry_->setValue(RegistryRoot::LocalMachine, u"W", u"v", RegistryValue::fromDWord(4));
    MainLoop::runUntil([] { return false; }, 200);
    EXPECT_EQ(seen.size(), 2u);
}

// Changes made by a separate process through the writer tool reach the watcher. The first write
// creates the value, so before is empty; the second changes 65536 to 0.
TEST_F(RegistryTest, WatchersHearOfChangesWrittenByAnotherProcess) {
    std::vector<Seen> seen;
    registry_->watchValue(RegistryRoot::LocalMachine, u"System\\State\\Phone", u"Status",
                          [&](const auto& b, const auto& a) {
                              seen.push_back({b, a});
                          });
    const std::string db = (dir_ / "registry.db").string();
    // Runs the writer with DATABASE ROOT KEY NAME VALUE and returns its exit status, or -1 if the
    // spawn fails or the child does not exit normally.
    auto run = [&](const char* value) {
        const char* args[] = {ORVELLA_REGISTRY_WRITER,
                              db.c_str(),
                              "2",
                              "System\\State\\Phone",
                              "Status",
                              value,
                              nullptr};
        pid_t pid = 0;
        // posix_spawn wants char* const*, which is why the array of string literals is const_cast.
        if (posix_spawn(&pid, ORVELLA_REGISTRY_WRITER, nullptr, nullptr,
                        const_cast<char* const*>(args), environ) != 0) {
            return -1;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    ASSERT_EQ(run("65536"), 0);
    ASSERT_TRUE(MainLoop::runUntil([&] { return seen.size() == 1; }, 5000));
    EXPECT_FALSE(seen[0].before.has_value());
    EXPECT_EQ(seen[0].after->dword(), 65536u);
    ASSERT_EQ(run("0"), 0);
    ASSERT_TRUE(MainLoop::runUntil([&] { return seen.size() == 2; }, 5000));
    EXPECT_EQ(seen[1].after->dword(), 0u);
}

// A second Registry on the same file writes from a worker thread. The thread is joined before the
// loop is pumped, so the change is only reported later on the main loop.
TEST_F(RegistryTest, WatchersHearOfChangesFromAnotherConnectionOnAnyThread) {
    std::vector<Seen> seen;
    registry_->watchValue(RegistryRoot::LocalMachine, u"K", u"v",
                          [&](const auto& b, const auto& a) {
                              seen.push_back({b, a});
                          });
    std::thread writer([&] {
        // other is destroyed when the lambda returns, so its connection is closed before join
        // completes.
        Registry other(dir_ / "registry.db");
        other.setValue(RegistryRoot::LocalMachine, u"K", u"v", RegistryValue::fromDWord(7));
    });
    writer.join();
    ASSERT_TRUE(MainLoop::runUntil([&] { return seen.size() == 1; }, 5000));
    EXPECT_EQ(seen[0].after->dword(), 7u);
}

} // namespace
