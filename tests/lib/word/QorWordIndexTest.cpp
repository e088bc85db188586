// The flat lookup index of a dictionary read from a word tree: it answers every lookup as the
// trie does, is dropped by any change, and serves custom alphabets of up to 26 letters.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "WordTestSupport.h"

namespace {

// A manager holding the words through the trie only, and one that read them from its word tree.
struct Pair {
    // Both hold the same words, so a differing answer can only come from the way the lookup is
    // done.
    CQorWordMgr trie, indexed;
    Pair(std::initializer_list<const char*> words, const char* lower = nullptr, const char* upper = nullptr)
    {
        EXPECT_TRUE(trie.Init(lower, upper, true, false, true));
        EXPECT_TRUE(indexed.Init(lower, upper, true, false, true));
        for (const char* w : words)
            EXPECT_TRUE(trie.AddWord(w)) << w;
        std::string bytes = wordtest::TreeBytes(trie);
        // The read returns the number of words, so a word lost on the way through the tree shows
        // up here and not as a puzzling lookup difference.
        EXPECT_EQ((int)words.size(), indexed.ReadWordTreeFromMem(bytes.c_str()));
    }
};

} // namespace

TEST(QorWordIndex, AnswersEveryLookupAsTheTrieDoes)
{
    Pair p({ "A", "AT", "ATE", "ATES", "BAT", "BATS", "BATSMAN", "ZYZZYVA", "QUA" });
    // These two checks give the comparison its meaning: if neither or both had an index, the same
    // code would answer twice.
    ASSERT_EQ(nullptr, p.trie.GetIndex());
    ASSERT_NE(nullptr, p.indexed.GetIndex());
    // Ten times as long as the longest stored words, so both lookups have to stop well before the
    // text ends.
    std::string long70(70, 'A');
    const char* texts[] = { "A", "a", "At", "ATE", "ATES", "ATESX", "B", "BA", "BAT", "bats", "BATSM", "BATSMAN",
        "BATSMANS", "Z", "ZYZZYV", "zyzzyva", "QU", "QUA", "X", "", "AT1", "A T", "caf\xc3\xa9", long70.c_str() };
    // The windows cover no real limit, a single length, a range that starts above the longest
    // stored word (7 letters), and ranges with low upper ends.
    struct Range {
        int minLen, maxLen;
    } ranges[] = { { -1, INT_MAX }, { 0, INT_MAX }, { 3, 3 }, { 4, 7 }, { 8, 100 }, { -1, 4 }, { 1, 2 } };
    for (const char* t : texts) {
        SCOPED_TRACE(t);
        EXPECT_EQ(p.trie.ExistWord(t), p.indexed.ExistWord(t));
        // The unchecked form gets the same texts, lower case, blanks and non-ASCII bytes included,
        // and must still agree with the trie.
        EXPECT_EQ(p.trie.ExistWordAllUpperCaseNoChecks(t), p.indexed.ExistWordAllUpperCaseNoChecks(t));
        for (const Range& r : ranges) {
            SCOPED_TRACE(std::to_string(r.minLen) + ".." + std::to_string(r.maxLen));
            EXPECT_EQ(p.trie.ExistStartOfWord(t, r.minLen, r.maxLen), p.indexed.ExistStartOfWord(t, r.minLen, r.maxLen));
            EXPECT_EQ(p.trie.ExistStartOfWordAllUpperCaseNoChecks(t, r.minLen, r.maxLen),
                p.indexed.ExistStartOfWordAllUpperCaseNoChecks(t, r.minLen, r.maxLen));
        }
    }
    EXPECT_FALSE(p.indexed.ExistWord(nullptr));
    EXPECT_FALSE(p.indexed.ExistStartOfWord(nullptr, -1, INT_MAX));
    // The lower-case form is no stored letter for the unchecked lookups, as in the trie.
    EXPECT_FALSE(p.indexed.ExistWordAllUpperCaseNoChecks("bat"));
}

TEST(QorWordIndex, AnyChangeDropsItAndTheTrieAnswers)
{
    Pair p({ "CAT", "CATS" });
    EXPECT_TRUE(p.indexed.AddWord("dog"));
    EXPECT_EQ(nullptr, p.indexed.GetIndex());
    EXPECT_TRUE(p.indexed.ExistWord("DOG"));
    // Rebuilt first so that RemoveWord has an index to drop; otherwise the null check below would
    // prove nothing.
    EXPECT_TRUE(p.indexed.BuildIndex());
    EXPECT_TRUE(p.indexed.RemoveWord("cats"));
    EXPECT_EQ(nullptr, p.indexed.GetIndex());
    EXPECT_FALSE(p.indexed.ExistWord("CATS"));
    // CAT is still a word, but a start needs a longer word after it, and CATS was the only one.
    EXPECT_FALSE(p.indexed.ExistStartOfWord("CAT", -1, INT_MAX));
    EXPECT_TRUE(p.indexed.BuildIndex());
    EXPECT_FALSE(p.indexed.ExistStartOfWord("CAT", -1, INT_MAX)) << "a removed word leaves no longer word";
    p.indexed.RemoveAllWords();
    EXPECT_EQ(nullptr, p.indexed.GetIndex());
    EXPECT_FALSE(p.indexed.ExistWord("CAT"));
}

TEST(QorWordIndex, CustomAlphabetsUpToTwentySixLetters)
{
    // The two alphabets are matched by position, so "xYz" finds "xyz", while A is no letter here
    // at all.
    Pair small({ "xyz", "zyx" }, "xyz", "XYZ");
    ASSERT_NE(nullptr, small.indexed.GetIndex());
    EXPECT_TRUE(small.indexed.ExistWord("xYz"));
    EXPECT_FALSE(small.indexed.ExistWord("XYA"));
    EXPECT_TRUE(small.indexed.ExistStartOfWord("zy", -1, INT_MAX));

    // The final 0 merely holds the place of the 27th letter, which the next two lines set to a
    // single non-ASCII byte.
    std::string lower = "abcdefghijklmnopqrstuvwxyz0", upper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0";
    lower.back() = '\xe9';
    upper.back() = '\xc9';
    // Reading the tree still succeeds with 27 letters. Only the index is left out, and the trie
    // answers instead.
    Pair big({ "ABC", "\xe9t\xe9" }, lower.c_str(), upper.c_str());
    EXPECT_EQ(nullptr, big.indexed.GetIndex()) << "27 letters do not fit the index's mask";
    EXPECT_TRUE(big.indexed.ExistWord("\xc9T\xc9"));
}
