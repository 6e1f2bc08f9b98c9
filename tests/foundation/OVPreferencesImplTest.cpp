/*
 * Tests OVPreferencesImpl over a file-backed Registry. Credentials are stored scrambled as two
 * binary values under the preferences key. getRegistryValue writes a default when a value is
 * missing. A table of three machine DWORDs is set by applyUnattendedValues and put back by
 * restoreUnattendedValues. Each test gets its own database file, a fresh Registry and a
 * preferences object built on it. The helpers read and write the registry directly, bypassing the
 * preferences object, so each test can check what was stored.
 */
#include "foundation/OVPreferencesImpl.h"
#include "platform/registry/Registry.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using platform::Registry;
using platform::RegistryRoot;
using platform::RegistryStatus;
using platform::RegistryValue;

namespace {

// The credentials key under CurrentUser; the other three are LocalMachine keys from the unattended
// table.
const char16_t* const kPrefs = u"SOFTWARE\\Orvella\\Radio\\Preferences";
const char16_t* const kPowerKey = u"SYSTEM\\CurrentControlSet\\Control\\Power\\State\\Unattended";
const char16_t* const kPlayerKey = u"Software\\Microsoft\\MediaPlayer\\Preferences";
const char16_t* const kWifiKey = u"Comm\\BCMSDDHD1\\Parms";

// Each test has its own registry file, so tests may run side by side.
class OVPreferencesImplTest : public ::testing::Test {
protected:
    // The folder name carries the process id and test name, so concurrent processes and tests
    // never share a file. remove_all clears anything left by an earlier run.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::filesystem::temp_directory_path() /
               ("orvella-prefs-" + std::to_string(::getpid()) + "-" + info->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        registry_ = std::make_unique<Registry>(dir_ / "registry.db");
        prefs_ = OVMake<OVPreferencesImpl>(*registry_);
    }
    // Released in reverse order of creation, since the preferences object was built on *registry_.
    void TearDown() override {
        prefs_.reset();
        registry_.reset();
        std::filesystem::remove_all(dir_);
    }

    // Any status other than Success reads as no value.
    std::optional<RegistryValue> raw(RegistryRoot root, const char16_t* key, const char16_t* name) {
        RegistryValue v;
        if (registry_->queryValue(root, key, name, v) != RegistryStatus::Success) {
            return std::nullopt;
        }
        return v;
    }
    std::optional<uint32_t> machineDWord(const char16_t* key, const char16_t* name) {
        auto v = raw(RegistryRoot::LocalMachine, key, name);
        // Empty both when the value is missing and when dword() itself gives no number.
        return v ? v->dword() : std::nullopt;
    }
    void setMachineDWord(const char16_t* key, const char16_t* name, uint32_t value) {
        ASSERT_EQ(registry_->setValue(RegistryRoot::LocalMachine, key, name,
                                      RegistryValue::fromDWord(value)),
                  RegistryStatus::Success);
    }
    OVAutoPtr<OVUnattendedRegVal> entry(const char16_t* tableKey) {
        return prefs_->unattendedValues()->valueForKey(tableKey);
    }

    std::filesystem::path dir_;
    std::unique_ptr<Registry> registry_;
    OVAutoPtr<OVPreferencesImpl> prefs_;
};

TEST_F(OVPreferencesImplTest, TheUserNameAbIsStoredAsSixScrambledBytes) {
    // Each UTF-16 unit is stored as two little-endian bytes, followed by a two-byte terminator.
    // "ab" becomes a,0,b,0,0,0: six bytes, each XORed with the key byte at the same index.
    ASSERT_TRUE(prefs_->saveCredentials(OVStr(u"ab").get(), OVStr(u"pw").get()));
    const auto stored = raw(RegistryRoot::CurrentUser, kPrefs, u"cache1");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->type, RegistryValue::Binary);
    const std::vector<uint8_t> expected = {'a' ^ 'k', 0 ^ '4', 'b' ^ 'T',
                                           0 ^ 'z',   0 ^ '9', 0 ^ 'p'};
    EXPECT_EQ(stored->data, expected);
    // The password starts the key over: byte i always uses key byte i mod 16.
    EXPECT_EQ(raw(RegistryRoot::CurrentUser, kPrefs, u"cache2")->data,
              (std::vector<uint8_t>{'p' ^ 'k', 0 ^ '4', 'w' ^ 'T', 0 ^ 'z', 0 ^ '9', 0 ^ 'p'}));
}

TEST_F(OVPreferencesImplTest, CredentialsComeBackAsSaved) {
    // Covers an empty name, one character, and a name with a surrogate pair that is longer than
    // sixteen units, so the key wraps around.
    const char16_t* const names[] = {u"listener@example.com", u"", u"x",
                                     u"p\u00e4ssw\u00f6rd \u2713 \U0001F3B5 and more than sixteen"};
    for (const char16_t* name : names) {
        ASSERT_TRUE(prefs_->saveCredentials(OVStr(name).get(), OVStr(u"secret").get()));
        OVAutoPtr<OVString> user;
        OVAutoPtr<OVString> pass;
        ASSERT_TRUE(prefs_->loadCredentials(user, pass));
        EXPECT_EQ(user->view(), std::u16string_view(name));
        EXPECT_EQ(pass->view(), u"secret");
    }
}

// Loading succeeds only when both values exist and are non-empty. The checks run with neither
// value, with cache1 alone, with an empty cache2, and with an empty cache1.
TEST_F(OVPreferencesImplTest, LoadingNeedsBothValues) {
    OVAutoPtr<OVString> user;
    OVAutoPtr<OVString> pass;
    EXPECT_FALSE(prefs_->loadCredentials(user, pass));

    // scramble is called directly to produce a correctly stored value without going through
    // saveCredentials.
    const auto one = OVPreferencesImpl::scramble(u"me");
    registry_->setValue(RegistryRoot::CurrentUser, kPrefs, u"cache1",
                        RegistryValue{RegistryValue::Binary, one});
    EXPECT_FALSE(prefs_->loadCredentials(user, pass));

    // A stored value of no bytes is treated as missing.
    registry_->setValue(RegistryRoot::CurrentUser, kPrefs, u"cache2",
                        RegistryValue{RegistryValue::Binary, {}});
    EXPECT_FALSE(prefs_->loadCredentials(user, pass));
    registry_->setValue(RegistryRoot::CurrentUser, kPrefs, u"cache1",
                        RegistryValue{RegistryValue::Binary, {}});
    registry_->setValue(RegistryRoot::CurrentUser, kPrefs, u"cache2",
                        RegistryValue{RegistryValue::Binary, one});
    EXPECT_FALSE(prefs_->loadCredentials(user, pass));
}

TEST_F(OVPreferencesImplTest, ClearingDeletesBothAndAMissingKeyCountsAsCleared) {
    // With nothing saved the key is missing, and that counts as cleared, so the first clear
    // returns true.
    EXPECT_TRUE(prefs_->clearCredentials());
    prefs_->saveCredentials(OVStr(u"a").get(), OVStr(u"b").get());
    EXPECT_TRUE(prefs_->clearCredentials());
    OVAutoPtr<OVString> user;
    OVAutoPtr<OVString> pass;
    EXPECT_FALSE(prefs_->loadCredentials(user, pass));
    EXPECT_FALSE(raw(RegistryRoot::CurrentUser, kPrefs, u"cache2").has_value());
    // The key is there now, the values are not: deleting them fails.
    EXPECT_FALSE(prefs_->clearCredentials());
}

// Unscrambling reads two-byte units until a zero unit or the end of the data. {'a',0,'b'} gives
// "a" because the odd last byte has no pair, {'a'} gives "", and a leading zero unit gives "".
TEST_F(OVPreferencesImplTest, UnscramblingOddOrUnterminatedBytesIsSafe) {
    struct Case {
        std::vector<uint8_t> plain;
        std::u16string text;
    };
    const Case cases[] = {
        {{'a', 0, 'b', 0, 0, 0}, u"ab"}, {{'a', 0, 'b', 0}, u"ab"},
        {{'a', 0, 'b'}, u"a"},           {{'a'}, u""},
        {{0, 0, 'a', 0}, u""},
    };
    const char key[] = "k4Tz9pQw2mXv7rLb";
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = c.plain;
        // Scrambles the plain bytes the same way storage does, XOR with key[i % 16], so unscramble
        // sees stored-form input.
        for (size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] ^= static_cast<uint8_t>(key[i % 16]);
        }
        EXPECT_EQ(OVPreferencesImpl::unscramble(bytes)->view(), c.text);
    }
}

TEST_F(OVPreferencesImplTest, ReadingAppliesTheDefaultOnlyInsideAnExistingKey) {
    const auto key = OVStr(u"Software\\Test");
    const auto name = OVStr(u"v");
    const uint8_t def[] = {7, 8, 9};
    uint32_t type = 0;
    std::vector<uint8_t> data;
    // Without the key, even a usable default gives NotFound, and the next check shows the key was
    // not created.
    EXPECT_EQ(prefs_->getRegistryValue(RegistryRoot::CurrentUser, key.get(), name.get(), &type,
                                       &data, RegistryValue::Binary, def, sizeof def),
              RegistryStatus::NotFound);
    EXPECT_EQ(registry_->openKey(RegistryRoot::CurrentUser, u"Software\\Test"),
              RegistryStatus::NotFound);

    ASSERT_EQ(registry_->createKey(RegistryRoot::CurrentUser, u"Software\\Test"),
              RegistryStatus::Success);
    // No default given (null data or zero size): a plain failure.
    EXPECT_EQ(
        prefs_->getRegistryValue(RegistryRoot::CurrentUser, key.get(), name.get(), &type, &data),
        RegistryStatus::NotFound);
    EXPECT_EQ(prefs_->getRegistryValue(RegistryRoot::CurrentUser, key.get(), name.get(), &type,
                                       &data, RegistryValue::Binary, def, 0),
              RegistryStatus::NotFound);
    EXPECT_EQ(prefs_->getRegistryValue(RegistryRoot::CurrentUser, key.get(), name.get(), &type,
                                       &data, RegistryValue::Binary, def, sizeof def),
              RegistryStatus::Success);
    EXPECT_EQ(type, RegistryValue::Binary);
    EXPECT_EQ(data, (std::vector<uint8_t>{7, 8, 9}));
    EXPECT_EQ(raw(RegistryRoot::CurrentUser, u"Software\\Test", u"v")->data, data);

    // A stored value wins over the default.
    const uint8_t other[] = {1};
    // The stored value is returned as it is; the DWord type and the {1} default passed here are
    // ignored.
    EXPECT_EQ(prefs_->getRegistryValue(RegistryRoot::CurrentUser, key.get(), name.get(), &type,
                                       &data, RegistryValue::DWord, other, sizeof other),
              RegistryStatus::Success);
    EXPECT_EQ(data, (std::vector<uint8_t>{7, 8, 9}));
}

TEST_F(OVPreferencesImplTest, ADamagedDatabaseStartsWithAnEmptyCache) {
    prefs_.reset();
    registry_.reset();
    // Overwrites the database with 4096 junk bytes. Loading then finds nothing, but saving and
    // loading still work.
    std::ofstream(dir_ / "registry.db", std::ios::binary) << std::string(4096, '\x5a');
    registry_ = std::make_unique<Registry>(dir_ / "registry.db");
    prefs_ = OVMake<OVPreferencesImpl>(*registry_);
    OVAutoPtr<OVString> user;
    OVAutoPtr<OVString> pass;
    EXPECT_FALSE(prefs_->loadCredentials(user, pass));
    EXPECT_TRUE(prefs_->saveCredentials(OVStr(u"a").get(), OVStr(u"b").get()));
    EXPECT_TRUE(prefs_->loadCredentials(user, pass));
}

TEST_F(OVPreferencesImplTest, AnUnusableDatabaseFailsQuietly) {
    // A plain file sits where the database folder should be, so the database cannot be created.
    // Credential calls return false, while apply and restore still return true.
    std::ofstream(dir_ / "plain") << "x";
    Registry broken(dir_ / "plain" / "registry.db");
    auto prefs = OVMake<OVPreferencesImpl>(broken);
    OVAutoPtr<OVString> user;
    OVAutoPtr<OVString> pass;
    EXPECT_FALSE(prefs->saveCredentials(OVStr(u"a").get(), OVStr(u"b").get()));
    EXPECT_FALSE(prefs->loadCredentials(user, pass));
    EXPECT_FALSE(prefs->clearCredentials());
    EXPECT_TRUE(prefs->applyUnattendedValues());
    EXPECT_TRUE(prefs->restoreUnattendedValues());
}

TEST_F(OVPreferencesImplTest, TheUnattendedTableHasItsThreeEntries) {
    struct Case {
        const char16_t* tableKey;
        const char16_t* keyPath;
        const char16_t* valueName;
        uint32_t desired;
    };
    const Case cases[] = {
        {u"WAV", kPowerKey, u"wav1:", 0},
        {u"MEDIAPLAYER", kPlayerKey, u"UnattendedPlayback", 1},
        {u"HTCWIFI", kWifiKey, u"HTCKeepWifiOnWhenUnattended", 1},
    };
    // Each entry is under LocalMachine, and savedValue starts equal to desiredValue before any
    // apply.
    EXPECT_EQ(prefs_->unattendedValues()->count(), 3u);
    for (const Case& c : cases) {
        auto e = entry(c.tableKey);
        ASSERT_TRUE(e) << std::string(c.tableKey, c.tableKey + 3);
        EXPECT_EQ(e->keyPath->view(), std::u16string_view(c.keyPath));
        EXPECT_EQ(e->valueName->view(), std::u16string_view(c.valueName));
        EXPECT_EQ(e->desiredValue, c.desired);
        EXPECT_EQ(e->savedValue, c.desired);
        EXPECT_EQ(e->root, RegistryRoot::LocalMachine);
    }
}

// The old values are set to differ from the desired ones. Apply writes 0, 1 and 1 and keeps the
// old value in savedValue, 4 for WAV.
TEST_F(OVPreferencesImplTest, ApplySetsDesiredValuesAndRestorePutsBackTheOldOnes) {
    setMachineDWord(kPowerKey, u"wav1:", 4);
    setMachineDWord(kPlayerKey, u"UnattendedPlayback", 0);
    setMachineDWord(kWifiKey, u"HTCKeepWifiOnWhenUnattended", 0);
    EXPECT_TRUE(prefs_->applyUnattendedValues());
    EXPECT_EQ(machineDWord(kPowerKey, u"wav1:"), 0u);
    EXPECT_EQ(machineDWord(kPlayerKey, u"UnattendedPlayback"), 1u);
    EXPECT_EQ(machineDWord(kWifiKey, u"HTCKeepWifiOnWhenUnattended"), 1u);
    EXPECT_EQ(entry(u"WAV")->savedValue, 4u);

    // A second apply finds the desired values in place and keeps the first saved ones.
    prefs_->applyUnattendedValues();
    EXPECT_EQ(entry(u"WAV")->savedValue, 4u);

    // Restore writes the saved values back (4, 0, 0) and resets each savedValue to its desired
    // value: 0 for WAV, 1 for MEDIAPLAYER.
    EXPECT_TRUE(prefs_->restoreUnattendedValues());
    EXPECT_EQ(machineDWord(kPowerKey, u"wav1:"), 4u);
    EXPECT_EQ(machineDWord(kPlayerKey, u"UnattendedPlayback"), 0u);
    EXPECT_EQ(machineDWord(kWifiKey, u"HTCKeepWifiOnWhenUnattended"), 0u);
    EXPECT_EQ(entry(u"WAV")->savedValue, 0u);
    EXPECT_EQ(entry(u"MEDIAPLAYER")->savedValue, 1u);
}

TEST_F(OVPreferencesImplTest, ValuesAlreadyRightAreNeitherChangedNorRestored) {
    setMachineDWord(kPlayerKey, u"UnattendedPlayback", 1);
    prefs_->applyUnattendedValues();
    // The entry stayed clean: there is nothing for restore to put back.
    EXPECT_EQ(entry(u"MEDIAPLAYER")->savedValue, 1u);
    EXPECT_EQ(machineDWord(kPlayerKey, u"UnattendedPlayback"), 1u);
    prefs_->restoreUnattendedValues();
    EXPECT_EQ(machineDWord(kPlayerKey, u"UnattendedPlayback"), 1u);
}

TEST_F(OVPreferencesImplTest, AValueChangedByTheUserMeanwhileIsKept) {
    // Restore writes back only when the current value still equals the desired one. The user's 0
    // here, and 7 in the second round, are left as found, and savedValue is reset to 1.
    setMachineDWord(kPlayerKey, u"UnattendedPlayback", 0);
    prefs_->applyUnattendedValues();
    EXPECT_EQ(machineDWord(kPlayerKey, u"UnattendedPlayback"), 1u);
    setMachineDWord(kPlayerKey, u"UnattendedPlayback", 0);
    prefs_->restoreUnattendedValues();
    EXPECT_EQ(machineDWord(kPlayerKey, u"UnattendedPlayback"), 0u);
    EXPECT_EQ(entry(u"MEDIAPLAYER")->savedValue, 1u);

    setMachineDWord(kPlayerKey, u"UnattendedPlayback", 0);
    prefs_->applyUnattendedValues();
    setMachineDWord(kPlayerKey, u"UnattendedPlayback", 7);
    prefs_->restoreUnattendedValues();
    EXPECT_EQ(machineDWord(kPlayerKey, u"UnattendedPlayback"), 7u);
}

TEST_F(OVPreferencesImplTest, MissingOrOddValuesAreLeftAlone) {
    // "wav1:" missing: not created. A string and a short DWORD: not touched.
    registry_->createKey(RegistryRoot::LocalMachine, kPowerKey);
    registry_->setValue(RegistryRoot::LocalMachine, kPlayerKey, u"UnattendedPlayback",
                        RegistryValue::fromString(u"0"));
    registry_->setValue(RegistryRoot::LocalMachine, kWifiKey, u"HTCKeepWifiOnWhenUnattended",
                        RegistryValue{RegistryValue::DWord, {0, 0}});
    // Apply changes only existing four-byte DWORDs, so the missing, string and two-byte values
    // stay as they were. savedValue stays equal to desiredValue for all three, so restore has
    // nothing to write and "wav1:" is still absent afterwards.
    prefs_->applyUnattendedValues();
    EXPECT_FALSE(raw(RegistryRoot::LocalMachine, kPowerKey, u"wav1:").has_value());
    EXPECT_EQ(raw(RegistryRoot::LocalMachine, kPlayerKey, u"UnattendedPlayback")->string(),
              std::u16string(u"0"));
    EXPECT_EQ(raw(RegistryRoot::LocalMachine, kWifiKey, u"HTCKeepWifiOnWhenUnattended")->data,
              (std::vector<uint8_t>{0, 0}));
    for (const char16_t* k : {u"WAV", u"MEDIAPLAYER", u"HTCWIFI"}) {
        EXPECT_EQ(entry(k)->savedValue, entry(k)->desiredValue);
    }
    prefs_->restoreUnattendedValues();
    EXPECT_FALSE(raw(RegistryRoot::LocalMachine, kPowerKey, u"wav1:").has_value());
}

TEST(OVPreferencesImplInstanceTest, IsOneObjectForTheProcess) {
    // instance returns the same object on every call, and that object has the same three-entry
    // table.
    EXPECT_EQ(OVPreferencesImpl::instance(), OVPreferencesImpl::instance());
    EXPECT_EQ(OVPreferencesImpl::instance()->unattendedValues()->count(), 3u);
}

} // namespace
