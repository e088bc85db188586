// The flat trie: read straight from a word tree it answers every lookup as the one made from edited
// words does, takes edits (made again after them), and serves custom alphabets of up to 26 letters.
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <set>
#include <string>

#include "WordTestSupport.h"

namespace {

// Whether a word of the set begins with prefix and has minLen to maxLen letters (a negative minLen:
// longer than the prefix), as the managers answer it.
bool StartsAWord(const std::set<std::string>& words, const std::string& prefix, int minLen, int maxLen)
{
    int least = minLen < 0 ? (int)prefix.size() + 1 : minLen;
    for (auto it = words.lower_bound(prefix); it != words.end() && it->compare(0, prefix.size(), prefix) == 0; ++it)
        if ((int)it->size() >= least && (int)it->size() <= maxLen && !prefix.empty())
            return true;
    return false;
}

// A manager given the words by edits, and one that read them from its word tree.
struct Pair {
    CQorWordMgr trie, indexed;
    Pair(std::initializer_list<const char*> words, const char* lower = nullptr, const char* upper = nullptr)
    {
        EXPECT_TRUE(trie.Init(lower, upper, true, false, true));
        EXPECT_TRUE(indexed.Init(lower, upper, true, false, true));
        for (const char* w : words)
            EXPECT_TRUE(trie.AddWord(w)) << w;
        std::string bytes = wordtest::TreeBytes(trie);
        EXPECT_EQ((int)words.size(), indexed.ReadWordTreeFromMem(bytes.c_str()));
    }
};

} // namespace

TEST(QorWordIndex, AnswersEveryLookupAsTheTrieDoes)
{
    Pair p({ "A", "AT", "ATE", "ATES", "BAT", "BATS", "BATSMAN", "ZYZZYVA", "QUA" });
    ASSERT_FALSE(p.trie.IsFlatOnly());
    ASSERT_TRUE(p.indexed.IsFlatOnly());
    ASSERT_NE(nullptr, p.trie.GetIndex());
    ASSERT_NE(nullptr, p.indexed.GetIndex());
    std::string long70(70, 'A');
    const char* texts[] = { "A", "a", "At", "ATE", "ATES", "ATESX", "B", "BA", "BAT", "bats", "BATSM", "BATSMAN",
        "BATSMANS", "Z", "ZYZZYV", "zyzzyva", "QU", "QUA", "X", "", "AT1", "A T", "caf\xc3\xa9", long70.c_str() };
    struct Range {
        int minLen, maxLen;
    } ranges[] = { { -1, INT_MAX }, { 0, INT_MAX }, { 3, 3 }, { 4, 7 }, { 8, 100 }, { -1, 4 }, { 1, 2 } };
    for (const char* t : texts) {
        SCOPED_TRACE(t);
        EXPECT_EQ(p.trie.ExistWord(t), p.indexed.ExistWord(t));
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

TEST(QorWordIndex, EditsOnADictionaryReadFlat)
{
    Pair p({ "CAT", "CATS", "DOG", "DOGS" });
    CQorWordMgr& m = p.indexed;
    ASSERT_TRUE(m.IsFlatOnly());
    EXPECT_EQ(4, m.GetTotalWords(nullptr));
    EXPECT_EQ(2, m.GetNumWordsWithLength(4, nullptr));
    EXPECT_EQ(std::vector<std::string>({ "CAT", "CATS", "DOG", "DOGS" }), wordtest::Words(m));
    EXPECT_EQ(2, m.GetTotalWords("s")) << "counting while avoiding letters walks the words held flat";

    EXPECT_TRUE(m.AddWord("ant"));
    EXPECT_TRUE(m.AddWord("CAT")) << "a stored word is accepted again";
    EXPECT_TRUE(m.ExistWord("Ant"));
    EXPECT_TRUE(m.ExistStartOfWord("AN", -1, INT_MAX));
    EXPECT_NE(nullptr, m.GetIndex()) << "made again after the edits";
    EXPECT_TRUE(m.RemoveWord("cats"));
    EXPECT_FALSE(m.RemoveWord("cats"));
    EXPECT_FALSE(m.ExistWord("CATS"));
    EXPECT_TRUE(m.ExistWord("CAT"));
    EXPECT_FALSE(m.ExistStartOfWord("CAT", -1, INT_MAX)) << "a removed word leaves no longer word";
    EXPECT_EQ(4, m.GetTotalWords(nullptr));
    EXPECT_EQ(3, m.GetNumWordsWithLength(3, nullptr));
    EXPECT_EQ(1, m.GetNumWordsWithLength(4, nullptr));
    EXPECT_EQ(std::vector<std::string>({ "ANT", "CAT", "DOG", "DOGS" }), wordtest::Words(m));

    // What the edits left reads back flat with the same answers.
    CQorWordMgr back;
    ASSERT_TRUE(back.Init(nullptr, nullptr, true, false, true));
    EXPECT_EQ(4, back.ReadWordTreeFromMem(wordtest::TreeBytes(m).c_str()));
    EXPECT_TRUE(back.IsFlatOnly());
    EXPECT_EQ(wordtest::Words(m), wordtest::Words(back));

    m.RemoveAllWords();
    EXPECT_FALSE(m.ExistWord("CAT"));
    EXPECT_EQ(0, m.GetTotalWords(nullptr));
}

// Trees the flat layout does not take as they stand (a run out of order, a letter named twice) are
// read through the letter trie, with the same words.
TEST(QorWordIndex, TreesOutOfLetterOrderAreStillRead)
{
    const char* trees[] = { "ba", "aa", "BA1t1s", "Aa1b" };
    for (const char* t : trees) {
        SCOPED_TRACE(t);
        CQorWordMgr m;
        ASSERT_TRUE(m.Init(nullptr, nullptr, true, false, true));
        int n = m.ReadWordTreeFromMem(t);
        EXPECT_FALSE(m.IsFlatOnly());
        EXPECT_EQ(n, m.GetTotalWords(nullptr));
        EXPECT_EQ(n, (int)wordtest::Words(m).size());
        EXPECT_NE(nullptr, m.GetIndex());
    }
}

TEST(QorWordIndex, CustomAlphabetsUpToTwentySixLetters)
{
    Pair small({ "xyz", "zyx" }, "xyz", "XYZ");
    ASSERT_NE(nullptr, small.indexed.GetIndex());
    EXPECT_TRUE(small.indexed.ExistWord("xYz"));
    EXPECT_FALSE(small.indexed.ExistWord("XYA"));
    EXPECT_TRUE(small.indexed.ExistStartOfWord("zy", -1, INT_MAX));

    std::string lower = "abcdefghijklmnopqrstuvwxyz0", upper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0";
    lower.back() = '\xe9';
    upper.back() = '\xc9';
    Pair big({ "ABC", "\xe9t\xe9" }, lower.c_str(), upper.c_str());
    EXPECT_EQ(nullptr, big.indexed.GetIndex()) << "27 letters do not fit the index's mask";
    EXPECT_TRUE(big.indexed.ExistWord("\xc9T\xc9"));
}

// Endings that many words share are stored once, so a fault in telling runs apart (a mark or a
// letter deeper down that differs) shows as a word that is not there, or one missing. Words of four
// letters make the endings repeat; every string of them up to one letter past the longest word is
// asked, of the index read from the tree and of the one made again after edits.
TEST(QorWordIndex, SharedEndingsAnswerForEveryPathThroughThem)
{
    const std::string letters = "ABCD";
    std::mt19937 random(20261220);
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::set<std::string> words;
        while (words.size() < 300) {
            std::string w((size_t)(1 + random() % 7), 'A');
            for (char& c : w)
                c = letters[random() % letters.size()];
            words.insert(w);
        }
        CQorWordMgr edited, read;
        ASSERT_TRUE(edited.Init(nullptr, nullptr, true, false, true));
        ASSERT_TRUE(read.Init(nullptr, nullptr, true, false, true));
        for (const std::string& w : words)
            ASSERT_TRUE(edited.AddWord(w.c_str()));
        std::string tree = wordtest::TreeBytes(edited);
        ASSERT_EQ((int)words.size(), read.ReadWordTreeFromMem(tree.c_str()));
        ASSERT_TRUE(read.IsFlatOnly());
        const CQorWordIndex* index = read.GetIndex();
        ASSERT_NE(nullptr, index);
        // Unshared, every letter of the tree is a node, and the root.
        int unshared = 1;
        for (char c : tree)
            unshared += c != '0' && c != '1';
        EXPECT_LT(index->GetNumNodes(), unshared * 3 / 4) << "the common endings are stored once";

        std::vector<std::string> texts = { "" };
        for (size_t i = 0; i < texts.size(); ++i)
            if (texts[i].size() < 8)
                for (char c : letters)
                    texts.push_back(texts[i] + c);
        for (CQorWordMgr* m : { &read, &edited }) {
            for (const std::string& t : texts) {
                ASSERT_EQ(words.count(t) == 1, m->ExistWord(t.c_str())) << t;
                for (int minLen : { -1, 3, 6 })
                    for (int maxLen : { 4, 7, INT_MAX })
                        ASSERT_EQ(StartsAWord(words, t, minLen, maxLen), m->ExistStartOfWord(t.c_str(), minLen, maxLen))
                            << t << " " << minLen << ".." << maxLen;
            }
            EXPECT_EQ(std::vector<std::string>(words.begin(), words.end()), wordtest::Words(*m));
        }

        // Edits on the manager read flat make its letter trie from the shared nodes and the index
        // again from that: the words stay the same, and the edits count.
        ASSERT_TRUE(read.AddWord("DDDDDDDD"));
        ASSERT_TRUE(read.RemoveWord(words.begin()->c_str()));
        EXPECT_TRUE(read.ExistWord("DDDDDDDD"));
        EXPECT_FALSE(read.ExistWord(words.begin()->c_str()));
        words.erase(words.begin());
        words.insert("DDDDDDDD");
        EXPECT_EQ(std::vector<std::string>(words.begin(), words.end()), wordtest::Words(read));
        for (const std::string& t : texts)
            ASSERT_EQ(words.count(t) == 1, read.ExistWord(t.c_str())) << t;
    }
}
