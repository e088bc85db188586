// The trie against std::set under random adds, removes, lookups and prefix tests, with alphabets small
// enough to make dense trees and large enough to fill every child-array size class.
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <set>
#include <string>

#include "WordTestSupport.h"

namespace {

// Stored letters compare as signed bytes.
struct SignedLess {
    bool operator()(const std::string& a, const std::string& b) const
    {
        size_t n = std::min(a.size(), b.size());
        for (size_t i = 0; i < n; ++i)
            if (a[i] != b[i])
                return (signed char)a[i] < (signed char)b[i];
        return a.size() < b.size();
    }
};
typedef std::set<std::string, SignedLess> Model;

bool ModelPrefix(const Model& model, const std::string& prefix, int minLen, int maxLen)
{
    if (prefix.empty())
        return false;
    if (minLen < 0)
        minLen = (int)prefix.size() + 1;
    // Words beginning with the prefix follow it directly in signed-byte order.
    for (auto it = model.lower_bound(prefix); it != model.end() && it->compare(0, prefix.size(), prefix) == 0;
         ++it)
        if ((int)it->size() >= minLen && (int)it->size() <= maxLen)
            return true;
    return false;
}

struct DiffSetup {
    const char* name;
    std::string lower, upper; // both empty: A to Z
    bool sorted;
    int maxLen;
    int ops;
};

void RunDifferential(const DiffSetup& s, uint32_t seed)
{
    SCOPED_TRACE(std::string(s.name) + " seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    bool custom = !s.upper.empty();
    const char* lower = custom ? s.lower.c_str() : nullptr;
    const char* upper = custom ? s.upper.c_str() : nullptr;
    std::string alphabet = custom ? s.upper : "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    CQorWordMgr m;
    ASSERT_TRUE(m.Init(lower, upper, s.sorted, false, true));
    Model model;
    // Words are drawn from a small pool so adds, removes and lookups meet each other often.
    std::vector<std::string> pool;
    std::uniform_int_distribution<int> letter(0, (int)alphabet.size() - 1), len(1, s.maxLen);
    for (int i = 0; i < s.ops / 4 + 50; ++i) {
        std::string w;
        int n = len(rng);
        for (int k = 0; k < n; ++k)
            w += alphabet[letter(rng)];
        pool.push_back(w);
    }
    std::uniform_int_distribution<size_t> pick(0, pool.size() - 1);
    std::uniform_int_distribution<int> op(0, 9);
    for (int i = 0; i < s.ops; ++i) {
        const std::string& w = pool[pick(rng)];
        int o = op(rng);
        if (o < 4) {
            ASSERT_TRUE(m.AddWord(w.c_str()));
            model.insert(w);
        } else if (o < 6) {
            ASSERT_EQ(m.RemoveWord(w.c_str()), model.erase(w) == 1) << w;
        } else if (o < 8) {
            ASSERT_EQ(m.ExistWord(w.c_str()), model.count(w) == 1) << w;
        } else {
            std::string prefix = w.substr(0, std::uniform_int_distribution<size_t>(1, w.size())(rng));
            int minLen = o == 8 ? -1 : (int)prefix.size();
            int maxLen = o == 8 ? INT_MAX : (int)prefix.size() + 2;
            // The unbounded test answers from the node's children alone, which removal may have
            // left empty of words; compare it only where the two must agree.
            bool expect = ModelPrefix(model, prefix, minLen, maxLen);
            bool got = m.ExistStartOfWord(prefix.c_str(), minLen, maxLen);
            if (maxLen != INT_MAX || expect) {
                ASSERT_EQ(got, expect) << prefix << " " << minLen << " " << maxLen;
            }
        }
    }
    ASSERT_EQ(m.GetTotalWords(nullptr), (int)model.size());
    for (int n = 1; n < 64; ++n) {
        int count = 0;
        for (const std::string& w : model)
            count += (int)w.size() == n;
        ASSERT_EQ(m.GetNumWordsWithLength(n, nullptr), count) << n;
    }
    std::vector<std::string> words = wordtest::Words(m);
    if (s.sorted) {
        ASSERT_EQ(words, std::vector<std::string>(model.begin(), model.end()));
    } else {
        ASSERT_EQ(Model(words.begin(), words.end()), model);
        ASSERT_EQ(words.size(), model.size());
    }

    // The written tree reads back into a fresh manager as the same words, and writes the same bytes.
    // An alphabet whose two cases are the same string cannot tell leaves from nodes in a file.
    if (custom && s.lower == s.upper)
        return;
    std::string bytes = wordtest::TreeBytes(m);
    CQorWordMgr back;
    ASSERT_TRUE(back.Init(lower, upper, s.sorted, false, true));
    ASSERT_EQ(back.ReadWordTreeFromMem(bytes.c_str()), (int)model.size());
    ASSERT_EQ(wordtest::Words(back), words);
    ASSERT_EQ(wordtest::TreeBytes(back), bytes);
}

// Bytes from..to, never the marks '0' and '1'.
std::string Bytes(int from, int to)
{
    std::string a;
    for (int c = from; c <= to; ++c)
        if (c != '0' && c != '1')
            a += (char)c;
    return a;
}

} // namespace

TEST(WordMgrDifferential, AgainstStdSet)
{
    std::string low = Bytes(2, 127), high = Bytes(128, 128 + (int)low.size() - 1), all = Bytes(1, 255);
    const DiffSetup setups[] = {
        // Child arrays of capacity 2 to 32.
        { "A-Z sorted", "", "", true, 6, 20000 },
        { "A-Z unsorted", "", "", false, 6, 20000 },
        // Deep and narrow.
        { "two letters deep", "ab", "AB", true, 40, 5000 },
        // Up to 124 children a node: capacity 128, and high bytes as signed letters.
        { "wide pair", high, low, true, 3, 20000 },
        { "wide pair unsorted", high, low, false, 3, 20000 },
        // 253 children a node: capacity 256.
        { "widest", all, all, true, 2, 20000 },
    };
    for (const DiffSetup& s : setups)
        for (uint32_t seed = 1; seed <= 3; ++seed)
            RunDifferential(s, seed);
}
