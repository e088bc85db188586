// Dictionary walks: counts that avoid letters, random words in their n-th-word order, words from a bag
// of letters, listings, merging and the iterator.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "WordTestSupport.h"
#include "std/HostRandom.h"

using wordtest::RecordingWordMgr;
using wordtest::Words;

namespace {

typedef std::vector<std::string> Strings;

// ASSERT_TRUE returns only from this helper, so a failed Init is reported but the calling test
// still runs on. The flag decides whether a listing gives a word before or after the longer words
// that begin with it.
void InitWith(CQorWordMgr& m, const char* words, bool shortBeforeLong = true)
{
    ASSERT_TRUE(m.Init(nullptr, nullptr, true, false, shortBeforeLong));
    m.AddWordsFromMem(words);
}

} // namespace

TEST(WordQueries, CountsAvoidingLetters)
{
    CQorWordMgr m;
    InitWith(m, "cat dog cow tea ant pig ox tiger");
    EXPECT_EQ(m.GetNumWordsWithLength(3, nullptr), 6);
    // An empty string avoids nothing, just as null does, so both give all six three-letter words.
    EXPECT_EQ(m.GetNumWordsWithLength(3, ""), 6);
    EXPECT_EQ(m.GetNumWordsWithLength(3, "t"), 3); // dog cow pig
    EXPECT_EQ(m.GetNumWordsWithLength(3, "TO"), 1); // pig
    EXPECT_EQ(m.GetNumWordsWithLength(2, "T"), 1); // ox
    EXPECT_EQ(m.GetNumWordsWithLength(5, "T"), 0);
    EXPECT_EQ(m.GetTotalWords(nullptr), 8);
    EXPECT_EQ(m.GetTotalWords("t"), 4);
    // Lengths run from 1 to 63; the values just outside give zero instead of being clamped.
    for (int bad : { 0, 64, -1 })
        EXPECT_EQ(m.GetNumWordsWithLength(bad, nullptr), 0) << bad;
    // Letters that do not normalise count nothing.
    EXPECT_EQ(m.GetNumWordsWithLength(3, "t1"), 0);
    // No stored word has a Q, so avoiding it would leave all 8 words. The zero shows that a list
    // of 64 letters is itself refused.
    EXPECT_EQ(m.GetTotalWords(std::string(64, 'q').c_str()), 0);
}

TEST(WordQueries, RandomWordFollowsTheNthWordOrder)
{
    CQorWordMgr m;
    InitWith(m, "ab abc ad b");
    // A word comes after the longer words that begin with it, although this manager lists short
    // before long: the n-th-word walk does not follow that flag.
    const Strings order = { "ABC", "AB", "AD", "B" };
    char out[QORWORD_MAX_CHARS];

    // Count 1 always gives the first word of the order.
    for (uint32_t seed = 0; seed < 20; ++seed) {
        host::RandomSeed(seed);
        ASSERT_TRUE(m.GetRandomWord(out, 0, nullptr, 1));
        EXPECT_STREQ(out, "ABC");
    }
    // Each draw is (r1 * 32768 + r2) mod count + 1 of two 15-bit values.
    for (uint32_t seed = 0; seed < 50; ++seed) {
        host::RandomSeed(seed);
        // The two draws are taken in the order the manager takes them, and seeding again below
        // lets it repeat them. With r1 = 5 and r2 = 7 the sum is 163847, which mod 4 is 3, so the
        // word is B.
        uint32_t r1 = host::RandomNext() & 0x7FFF, r2 = host::RandomNext() & 0x7FFF;
        int n = (int)((r1 * 32768 + r2) % 4);
        host::RandomSeed(seed);
        // A count of 0 makes the manager count the matching words itself, here 4, which is the
        // modulus used above.
        ASSERT_TRUE(m.GetRandomWord(out, 0, nullptr, 0));
        EXPECT_EQ(out, order[n]) << seed;
    }
    // By length and avoiding letters.
    std::set<std::string> seen;
    for (uint32_t seed = 0; seed < 64; ++seed) {
        host::RandomSeed(seed);
        // AB and AD have two letters and the D rules out AD, so every seed must give AB.
        ASSERT_TRUE(m.GetRandomWord(out, 2, "d", 0));
        seen.insert(out);
    }
    EXPECT_EQ(seen, (std::set<std::string> { "AB" }));

    EXPECT_FALSE(m.GetRandomWord(nullptr, 0, nullptr, 0));
    EXPECT_FALSE(m.GetRandomWord(out, 64, nullptr, 0));
    EXPECT_FALSE(m.GetRandomWord(out, -1, nullptr, 0));
    EXPECT_FALSE(m.GetRandomWord(out, 5, nullptr, 0)); // no such words
    // The count is given, so no counting is needed, yet letters that do not normalise still make
    // the call fail.
    EXPECT_FALSE(m.GetRandomWord(out, 0, "A1", 3));
    // A count beyond the words there are: the walk ends first.
    out[0] = 'x';
    bool any = false;
    for (uint32_t seed = 0; seed < 50 && !any; ++seed) {
        host::RandomSeed(seed);
        // Only draws 1 to 4 of 1000 reach a word, so one of the first seeds almost surely fails. A
        // failed walk must leave an empty string in the buffer.
        if (!m.GetRandomWord(out, 0, nullptr, 1000)) {
            EXPECT_STREQ(out, "");
            any = true;
        }
    }
    EXPECT_TRUE(any);
}

TEST(WordQueries, WordsFromABagOfLetters)
{
    RecordingWordMgr m;
    InitWith(m, "act cat at tat tact a ta");
    // TAT and TACT stay out because each letter of the bag serves once and there is a single T.
    EXPECT_EQ(m.FindAllPossibleWordsFromChars("TAC", 1, 63), 5);
    EXPECT_EQ(std::set<std::string>(m.found.begin(), m.found.end()),
        (std::set<std::string> { "A", "ACT", "AT", "CAT", "TA" }));
    EXPECT_EQ(m.found.size(), 5u); // each exactly once

    m.found.clear();
    EXPECT_EQ(m.FindAllPossibleWordsFromChars("tac", 3, 3), 2);
    EXPECT_EQ(m.found, (Strings { "ACT", "CAT" }));

    // TAT needs two Ts.
    m.found.clear();
    EXPECT_EQ(m.FindAllPossibleWordsFromChars("TTAC", 3, 4), 4);
    EXPECT_EQ(std::set<std::string>(m.found.begin(), m.found.end()),
        (std::set<std::string> { "ACT", "CAT", "TACT", "TAT" }));

    // Limits: clamped, or refused.
    EXPECT_EQ(m.FindAllPossibleWordsFromChars("TAC", -5, 100), 5);
    // A minimum above the maximum, or above 63, leaves no length to look for. The call before had
    // -5 to 100 cut to 1 to 63.
    EXPECT_EQ(m.FindAllPossibleWordsFromChars("TAC", 4, 3), 0);
    EXPECT_EQ(m.FindAllPossibleWordsFromChars("TAC", 64, 70), 0);
    EXPECT_EQ(m.FindAllPossibleWordsFromChars(nullptr, 1, 3), 0);
    EXPECT_EQ(m.FindAllPossibleWordsFromChars("T4C", 1, 3), 0);
    // A is a stored word, so the zero comes from the bag being too long at 64 letters.
    EXPECT_EQ(m.FindAllPossibleWordsFromChars(std::string(64, 'A').c_str(), 1, 3), 0);
}

TEST(WordQueries, ListingAndIteratorAgree)
{
    for (bool shortFirst : { true, false }) {
        SCOPED_TRACE(shortFirst);
        RecordingWordMgr m;
        InitWith(m, "abc ad b ab", shortFirst);
        // The flag only moves AB around ABC; words on different branches keep their letter order
        // either way.
        Strings expect = shortFirst ? Strings { "AB", "ABC", "AD", "B" } : Strings { "ABC", "AB", "AD", "B" };
        EXPECT_EQ(m.GetAllWords(), 4);
        EXPECT_EQ(m.listed, expect);

        CQorWordMgrIterator it(&m);
        Strings walked;
        for (const char* w = it.GetFirst(); w; w = it.GetNext())
            walked.push_back(w);
        EXPECT_EQ(walked, expect);
        EXPECT_EQ(it.GetNext(), nullptr);
        EXPECT_STREQ(it.GetFirst(), expect[0].c_str()); // GetFirst starts over
    }
    CQorWordMgrIterator none(nullptr);
    EXPECT_EQ(none.GetFirst(), nullptr);
    CQorWordMgr empty;
    InitWith(empty, "");
    CQorWordMgrIterator it(&empty);
    EXPECT_EQ(it.GetFirst(), nullptr);
}

TEST(WordQueries, MergingCountsWordsWalked)
{
    CQorWordMgr dict, add, remove;
    InitWith(dict, "cat dog");
    InitWith(add, "cat cow cart");
    InitWith(remove, "dog bird");
    // CAT is walked and counted though it is already stored, so 3 is returned while the total
    // grows by only 2.
    EXPECT_EQ(dict.AddWordsFromQorWordMgr(&add), 3);
    EXPECT_EQ(dict.GetTotalWords(nullptr), 4);
    // BIRD was never stored but still counts as walked.
    EXPECT_EQ(dict.RemoveWordsFromQorWordMgr(&remove), 2);
    EXPECT_EQ(Words(dict), (Strings { "CART", "CAT", "COW" }));
    // Merging a manager with itself is refused in both directions, so the words stay as they are.
    EXPECT_EQ(dict.AddWordsFromQorWordMgr(&dict), 0);
    EXPECT_EQ(dict.RemoveWordsFromQorWordMgr(&dict), 0);
    EXPECT_EQ(dict.AddWordsFromQorWordMgr(nullptr), 0);

    // The receiving manager's alphabet decides what fits.
    CQorWordMgr narrow;
    ASSERT_TRUE(narrow.Init("act", "ACT", true, false, true));
    // All three words are walked and counted, but CART and COW have letters outside this alphabet
    // and are not stored.
    EXPECT_EQ(narrow.AddWordsFromQorWordMgr(&dict), 3);
    EXPECT_EQ(Words(narrow), (Strings { "CAT" }));
}
