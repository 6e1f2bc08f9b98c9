/*
 * Tests the reference counting and storage rules of the dictionary family. Covered are
 * OVDictionary, OVDictionaryBase over a handle type, OVArguments as an ordered list that keeps
 * duplicate keys, and OVKeyValuePair. Refcounts are read directly where an object's references
 * matter. Tracked objects count their destruction in a caller's int, so tests can see exactly when
 * replace, remove, removeAll or the end of a dictionary drops the last reference.
 */
#include "foundation/OVDictionaryBase.h"
#include "foundation/OVArguments.h"
#include "foundation/OVInteger.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Increments the caller's counter from its destructor; the counter must outlive every Tracked that
// points at it.
struct Tracked : OVObject {
    explicit Tracked(int* counter) : destroyed(counter) {}
    ~Tracked() override { ++*destroyed; }
    int* destroyed;
};

TEST(OVDictionaryBase, LookupHandsOutANewReferenceOrLeavesTheHandleNull) {
    OVDictionary dictionary;
    OVAutoPtr<OVObject> value = OVMake<OVInteger>(5);
    dictionary.set(u"nextTrack", value);
    // Two references: the local handle and the one the dictionary keeps after set.
    EXPECT_EQ(value->refCount(), 2u);

    OVAutoPtr<OVObject> found;
    // A successful lookup puts a new reference into found, raising the count from 2 to 3.
    ASSERT_TRUE(dictionary.lookup(u"nextTrack", found));
    EXPECT_EQ(found.get(), value.get());
    EXPECT_EQ(value->refCount(), 3u);

    OVAutoPtr<OVObject> missing = OVMake<OVInteger>(1);
    // A failed lookup clears the out handle and releases the Integer it held, rather than leaving
    // it untouched.
    EXPECT_FALSE(dictionary.lookup(u"onDeckTrack", missing));
    EXPECT_FALSE(missing);
}

TEST(OVDictionaryBase, KeysAreCaseSensitive) {
    OVDictionaryBase<OVAutoPtr<OVInteger>> dictionary;
    dictionary.set(u"spot", OVMake<OVInteger>(1));
    EXPECT_FALSE(dictionary.valueForKey(u"Spot"));
    EXPECT_TRUE(dictionary.valueForKey(u"spot"));
}

// Counting through: replacing "a" destroys the first value (1), removing "b" destroys it (2), and
// the second remove finds nothing and returns false. Leaving the scope destroys the new "a" and
// "c", giving 4.
TEST(OVDictionaryBase, ValuesAreReleasedOnReplaceRemoveAndDestruction) {
    int destroyed = 0;
    {
        OVDictionary dictionary;
        dictionary.set(u"a", OVMake<Tracked>(&destroyed));
        dictionary.set(u"a", OVMake<Tracked>(&destroyed)); // replaces
        EXPECT_EQ(destroyed, 1);
        dictionary.set(u"b", OVMake<Tracked>(&destroyed));
        EXPECT_TRUE(dictionary.remove(u"b"));
        EXPECT_FALSE(dictionary.remove(u"b"));
        EXPECT_EQ(destroyed, 2);
        dictionary.set(u"c", OVMake<Tracked>(&destroyed));
    }
    EXPECT_EQ(destroyed, 4);
}

TEST(OVDictionaryBase, LastReferenceInADictionaryDestroysTheObjectOnce) {
    int destroyed = 0;
    OVDictionary dictionary;
    {
        // After this block the dictionary holds the only reference, so nothing is destroyed until
        // removeAll drops it.
        OVAutoPtr<Tracked> object = OVMake<Tracked>(&destroyed);
        dictionary.set(u"only", object);
    }
    EXPECT_EQ(destroyed, 0);
    dictionary.removeAll();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(dictionary.count(), 0u);
}

TEST(OVDictionaryBase, ForEachVisitsEveryEntry) {
    OVDictionaryBase<OVAutoPtr<OVInteger>> dictionary;
    for (int i = 0; i < 100; ++i) {
        // Keys are the decimal strings "0" to "99", so forEach has 100 distinct entries to find.
        dictionary.set(OVString::fromInt(i)->view(), OVMake<OVInteger>(i));
    }
    std::map<std::u16string, int> seen;
    dictionary.forEach([&seen](std::u16string_view key, const OVAutoPtr<OVInteger>& value) {
        // The key is copied into a std::u16string because the map must own its keys, while the
        // callback only lends a view.
        seen[std::u16string(key)] = value->intValue();
    });
    ASSERT_EQ(seen.size(), 100u);
    EXPECT_EQ(seen[u"42"], 42);
}

TEST(OVArguments, KeepInsertionOrderAndDuplicateKeys) {
    OVArguments arguments;
    arguments.add(u"station", u"17");
    arguments.add(u"skip", u"1");
    // A repeated key is appended as a third entry instead of replacing the first "station".
    arguments.add(u"station", u"18");
    ASSERT_EQ(arguments.count(), 3u);
    auto keyAt = [&](size_t i) {
        // Entries hold key and value as object handles; the cast to OVString holds because add was
        // given strings.
        return static_cast<OVString*>(arguments[i]->key.get())->view();
    };
    auto valueAt = [&](size_t i) {
        return static_cast<OVString*>(arguments[i]->value.get())->view();
    };
    EXPECT_EQ(keyAt(0), u"station");
    EXPECT_EQ(valueAt(0), u"17");
    EXPECT_EQ(keyAt(2), u"station");
    EXPECT_EQ(valueAt(2), u"18");
    arguments.removeAll();
    EXPECT_TRUE(arguments.empty());
}

TEST(OVKeyValuePair, HoldsAReferenceToKeyAndValue) {
    OVAutoPtr<OVObject> key = OVStr(u"k");
    OVAutoPtr<OVObject> value = OVMake<OVInteger>(3);
    {
        OVKeyValuePair pair(key, value);
        // The pair adds one reference to each of key and value.
        EXPECT_EQ(key->refCount(), 2u);
        EXPECT_EQ(value->refCount(), 2u);
    }
    // Destroying the pair gives its reference back, leaving only the local handle.
    EXPECT_EQ(key->refCount(), 1u);
}

} // namespace
