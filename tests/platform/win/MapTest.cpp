// The name maps: the hash and bucket rules, iteration order, and the table's life cycle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/Map.h"

namespace {

void* P(intptr_t v)
{
    return (void*)v;
}

std::vector<std::string> Keys(const CMapStringToPtr& map)
{
    std::vector<std::string> out;
    CString key;
    void* value;
    for (POSITION pos = map.GetStartPosition(); pos;) {
        map.GetNextAssoc(pos, key, value);
        out.push_back((const char*)key);
    }
    return out;
}

} // namespace

TEST(CMapStringTo, HashAndBuckets)
{
    struct {
        const char* key;
        unsigned int hash;
    } cases[] = {
        { "", 0 },
        { "A", 65 },
        { "AB", 65 * 33 + 66 },
        { "\x80", (unsigned int)-128 }, // bytes of 128 and above count as negative
        { "A\xff", 65u * 33u - 1u },
    };
    for (const auto& c : cases)
        EXPECT_EQ(HashStringKey(c.key), c.hash) << c.key;
    EXPECT_EQ(HashStringKey("AB") % 17, 1u);
    EXPECT_EQ(HashPtrKey(P(0x1230)), 0x123u);
}

TEST(CMapStringTo, LookupIsCaseSensitiveAndSetAtReplaces)
{
    CMapStringToPtr map(10);
    EXPECT_EQ(map.GetStartPosition(), nullptr);
    map.SetAt("AB", P(1));
    void* v = P(42);
    EXPECT_FALSE(map.Lookup("ab", v));
    EXPECT_EQ(v, P(42));
    EXPECT_TRUE(map.Lookup("AB", v));
    EXPECT_EQ(v, P(1));
    map.SetAt("AB", P(2));
    EXPECT_EQ(map.GetCount(), 1);
    EXPECT_TRUE(map.Lookup("AB", v));
    EXPECT_EQ(v, P(2));

    const char* stored = nullptr;
    std::string text = "AB";
    EXPECT_TRUE(map.LookupKey(text.c_str(), stored));
    EXPECT_NE(stored, text.c_str()); // the map's own copy
    EXPECT_STREQ(stored, "AB");

    POSITION pos = map.GetStartPosition();
    EXPECT_EQ(pos, BEFORE_START_POSITION);
    CString key;
    map.GetNextAssoc(pos, key, v);
    EXPECT_EQ(pos, nullptr);
    EXPECT_STREQ(key, "AB");

    // Removing the only key frees the table; lookups then fail without touching the value.
    EXPECT_TRUE(map.RemoveKey("AB"));
    EXPECT_FALSE(map.RemoveKey("AB"));
    v = P(77);
    EXPECT_FALSE(map.Lookup("AB", v));
    EXPECT_EQ(v, P(77));
    EXPECT_EQ(map.GetStartPosition(), nullptr);
    map["again"] = P(5); // a fresh table and block after everything was freed
    EXPECT_EQ(map.GetCount(), 1);
}

TEST(CMapStringTo, IterationGoesUpTheBucketsNewestFirst)
{
    CMapStringToPtr map;
    // "" in bucket 0, "AB" in bucket 1, "A" in bucket 14, and a two-letter mate of AB's bucket.
    std::string mate;
    for (char c = 'A'; c <= 'z' && mate.empty(); c++) {
        std::string k = std::string("B") + c;
        if (HashStringKey(k.c_str()) % 17 == 1)
            mate = k;
    }
    ASSERT_FALSE(mate.empty());
    map.SetAt("A", P(1));
    map.SetAt("AB", P(2));
    map.SetAt(mate.c_str(), P(3));
    map.SetAt("", P(4)); // bucket 0
    EXPECT_EQ(Keys(map), (std::vector<std::string> { "", mate, "AB", "A" }));

    // Removing the entry just returned does not disturb the walk.
    std::vector<std::string> seen;
    CString key;
    void* v;
    for (POSITION pos = map.GetStartPosition(); pos;) {
        map.GetNextAssoc(pos, key, v);
        seen.push_back((const char*)key);
        map.RemoveKey(key);
    }
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_EQ(map.GetCount(), 0);
}

TEST(CMapStringTo, ObjectAndStringValues)
{
    CMapStringToOb obs;
    CObject o;
    obs["IMG"] = &o;
    CObject* got = nullptr;
    EXPECT_TRUE(obs.Lookup("IMG", got));
    EXPECT_EQ(got, &o);
    EXPECT_EQ(obs["missing"], nullptr);
    EXPECT_EQ(obs.GetCount(), 2);

    CMapStringToString texts;
    EXPECT_TRUE(texts["new"].IsEmpty());
    CString value("long enough to own a buffer");
    texts.SetAt("k", value);
    CString out;
    EXPECT_TRUE(texts.Lookup("k", out));
    EXPECT_EQ((const char*)out, (const char*)value); // shares the buffer
    texts.InitHashTable(31); // on a filled map: its entries are released, not leaked
    EXPECT_EQ(texts.GetCount(), 0);
    EXPECT_EQ(texts.GetHashTableSize(), 31u);
    texts.SetAt("k", "v");
    texts.InitHashTable(0); // refused: a table must have buckets
    EXPECT_EQ(texts.GetHashTableSize(), 31u);
    EXPECT_EQ(texts.GetCount(), 1);
}

TEST(CMapPtrToPtr, NeighbouringAddressesShareABucket)
{
    CMapPtrToPtr map;
    map[P(0x1000)] = P(1);
    map[P(0x100F)] = P(2); // same address >> 4
    map[P(0x1010)] = P(3);
    EXPECT_EQ(map.GetValueAt(P(0x100F)), P(2));
    EXPECT_EQ(map.GetValueAt(P(0x2000)), nullptr);
    std::vector<intptr_t> order;
    void *k, *v;
    for (POSITION pos = map.GetStartPosition(); pos;) {
        map.GetNextAssoc(pos, k, v);
        order.push_back((intptr_t)v);
    }
    // 0x100 % 17 = 1 holds the two neighbours, newest first; 0x101 % 17 = 2 follows.
    EXPECT_EQ(order, (std::vector<intptr_t> { 2, 1, 3 }));
    EXPECT_TRUE(map.RemoveKey(P(0x1000)));
    EXPECT_FALSE(map.Lookup(P(0x1000), v));
    EXPECT_TRUE(map.Lookup(P(0x1010), v));
    EXPECT_EQ(v, P(3));
}
