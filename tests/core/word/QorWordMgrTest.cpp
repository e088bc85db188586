// The dictionary trie: what counts as a word, how leaves turn into nodes and back, the prefix test
// the best-word search prunes with, and the alphabets a manager accepts.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "WordTestSupport.h"

using wordtest::Words;

namespace {

// The manager most tests here start from: built-in alphabets, children kept sorted by byte,
// CompareChar overrides not consulted. The check is EXPECT_TRUE because gtest's ASSERT macros
// return from the function, which a constructor does not allow, so after a failed Init the test
// body still runs.
struct SortedMgr : CQorWordMgr {
    SortedMgr() { EXPECT_TRUE(Init(nullptr, nullptr, true, false, true)); }
};

} // namespace

TEST(QorWordMgr, EmptyWordCaseAndRefusedWords)
{
    SortedMgr m;
    // True here does not mean a word was stored: the empty word is accepted, yet neither counted
    // nor found.
    EXPECT_TRUE(m.AddWord(""));
    EXPECT_EQ(m.GetTotalWords(nullptr), 0);
    EXPECT_FALSE(m.ExistWord(""));

    ASSERT_TRUE(m.AddWord("CAT"));
    EXPECT_TRUE(m.ExistWord("cat"));
    EXPECT_TRUE(m.ExistWord("CaT"));
    EXPECT_TRUE(m.ExistWordAllUpperCaseNoChecks("CAT"));

    std::string long64(64, 'A'), long63(63, 'B');
    // A digit, a UTF-8 accented letter, a space, a hyphen and a 64th letter are each refused by
    // adding, looking up, removing and the prefix test alike. 63 letters is the longest word that
    // fits.
    for (const char* bad : { "CAT1", "caf\xc3\xa9", "CA T", "CAT-", long64.c_str() }) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(m.AddWord(bad));
        EXPECT_FALSE(m.ExistWord(bad));
        EXPECT_FALSE(m.RemoveWord(bad));
        EXPECT_FALSE(m.ExistStartOfWord(bad, -1, INT_MAX));
    }
    EXPECT_FALSE(m.AddWord(nullptr));
    EXPECT_FALSE(m.ExistWord(nullptr));
    // Only CAT is counted, so the refused words left nothing behind.
    EXPECT_EQ(m.GetTotalWords(nullptr), 1);

    EXPECT_TRUE(m.AddWord(long63.c_str()));
    EXPECT_TRUE(m.ExistWord(long63.c_str()));
    EXPECT_EQ(m.GetNumWordsWithLength(63, nullptr), 1);
    // The unchecked form cannot write past the per-length counts either.
    EXPECT_FALSE(m.AddWordAllUpperCaseNoChecks(long64.c_str()));
}

TEST(QorWordMgr, AddingTwiceCountsOnce)
{
    SortedMgr m;
    EXPECT_TRUE(m.AddWord("dog"));
    // Adding a word already present, in either case, still returns true, so callers cannot count
    // new words by the return value.
    EXPECT_TRUE(m.AddWord("DOG"));
    EXPECT_EQ(m.GetTotalWords(nullptr), 1);
    EXPECT_EQ(m.GetNumWordsWithLength(3, nullptr), 1);
}

TEST(QorWordMgr, LeafBecomesNodeAndRemovalLeavesEmptyNodes)
{
    SortedMgr m;
    m.AddWord("CAR");
    CQorWordMgrLetter* a = m.wordTree->GetChildValByLetter('C')->GetChildValByLetter('A');
    // A last letter with nothing below it has no node of its own, only the shared leaf marker.
    // Compare against the marker before reading through a child value.
    EXPECT_EQ(a->GetChildValByLetter('R'), QorWordMgrLeaf());

    m.AddWord("CART");
    CQorWordMgrLetter* r = a->GetChildValByLetter('R');
    // This must stop the test on failure, because the next lines read through r.
    ASSERT_NE(r, QorWordMgrLeaf());
    EXPECT_TRUE(r->isWord);
    EXPECT_EQ(r->GetChildValByLetter('T'), QorWordMgrLeaf());
    EXPECT_TRUE(m.ExistWord("CAR"));
    EXPECT_TRUE(m.ExistWord("CART"));

    EXPECT_TRUE(m.RemoveWord("CART"));
    EXPECT_TRUE(m.ExistWord("CAR"));
    EXPECT_FALSE(m.ExistWord("CART"));
    // A second removal reports false and must not lower the counts again; the zero totals at the
    // end depend on it.
    EXPECT_FALSE(m.RemoveWord("CART"));
    EXPECT_TRUE(m.RemoveWord("CAR"));
    EXPECT_FALSE(m.ExistWord("CAR"));
    // CA is still a path in the tree but was never added as a word, so it can be neither found nor
    // removed.
    EXPECT_FALSE(m.ExistWord("CA"));
    EXPECT_FALSE(m.RemoveWord("CA"));
    // The node stays in the tree, empty.
    EXPECT_EQ(a->GetChildValByLetter('R'), r);
    EXPECT_FALSE(r->isWord);
    EXPECT_EQ(r->GetNumChildren(), 0);
    EXPECT_EQ(m.GetTotalWords(nullptr), 0);
    EXPECT_EQ(m.GetNumWordsWithLength(3, nullptr), 0);
    EXPECT_EQ(m.GetNumWordsWithLength(4, nullptr), 0);
}

TEST(QorWordMgr, PrefixTest)
{
    struct Case {
        const char* words;
        const char* prefix;
        // Both limits count the whole word, not the letters after the prefix. A minimum of -1 asks
        // for a word longer than the prefix, so CAT alone fails for CAT, while a minimum of 3 lets
        // CAT itself count. With CATER (5) and CATERPILLAR (11), the range 6 to 10 matches
        // neither.
        int minLen, maxLen;
        bool expect;
    } cases[] = {
        { "CAR", "CA", -1, INT_MAX, true },
        { "CAT", "CA", -1, INT_MAX, true },
        { "CART", "CART", -1, INT_MAX, false }, // no longer word
        { "CART", "CAR", -1, INT_MAX, true },
        { "CAT", "CAT", 3, 3, true }, // the prefix itself counts when long enough
        { "CAT", "CAT", -1, 3, false },
        { "CAT CATS", "CAT", -1, INT_MAX, true },
        { "CATERPILLAR", "CAT", 4, 10, false }, // only an 11-letter word below
        { "CATERPILLAR", "CAT", 4, 11, true },
        { "CATER CATERPILLAR", "CA", 6, 10, false },
        { "DOG", "CA", -1, INT_MAX, false },
        { "DOG", "", -1, INT_MAX, false },
        { "A", "A", 1, 1, true }, // a leaf at the prefix's end
        { "A", "A", 2, 5, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.words) + " / " + c.prefix);
        // A fresh manager for each row keeps one row's words from satisfying the next row's
        // prefix.
        SortedMgr m;
        m.AddWordsFromMem(c.words);
        EXPECT_EQ(m.ExistStartOfWord(c.prefix, c.minLen, c.maxLen), c.expect);
        // The prefixes in the table are all upper case, so the unchecked form can take them as
        // they are and must agree with the checked one.
        EXPECT_EQ(m.ExistStartOfWordAllUpperCaseNoChecks(c.prefix, c.minLen, c.maxLen), c.expect);
    }
}

TEST(QorWordMgr, APrefixLeftByARemovedWordLeadsToNoWord)
{
    SortedMgr m;
    m.AddWord("CATS");
    m.RemoveWord("CATS");
    // The node for CA still has children, but no word is left below it, with or without a maximum.
    EXPECT_FALSE(m.ExistStartOfWord("CA", 2, INT_MAX));
    // The minimum equals the length of CA, so the prefix itself is within range too and fails only
    // because it is not a word.
    EXPECT_FALSE(m.ExistStartOfWord("CA", 2, 10));
}

TEST(QorWordMgr, RemoveAllWordsKeepsManagerUsable)
{
    SortedMgr m;
    m.AddWordsFromMem("one two three four");
    int before = m.GetTreeMemUsage();
    m.RemoveAllWords();
    EXPECT_TRUE(m.IsInitialized());
    EXPECT_EQ(m.GetTotalWords(nullptr), 0);
    for (int n = 1; n < 64; ++n)
        EXPECT_EQ(m.GetNumWordsWithLength(n, nullptr), 0);
    EXPECT_EQ(m.wordTree->GetNumChildren(), 0);
    EXPECT_FALSE(m.ExistWord("ONE"));
    // Unlike RemoveWord, which leaves empty nodes in place, clearing everything gives memory back.
    EXPECT_LT(m.GetTreeMemUsage(), before);
    EXPECT_TRUE(m.AddWord("five"));
    EXPECT_TRUE(m.ExistWord("FIVE"));
}

TEST(QorWordMgr, InitChecksAlphabetsAndStartsOver)
{
    CQorWordMgr m;
    EXPECT_FALSE(m.AddWord("CAT")); // not initialised
    // Alphabets come as a pair or not at all, must be equally long and may not contain digits.
    EXPECT_FALSE(m.Init("abc", nullptr, true, false, true));
    EXPECT_FALSE(m.Init(nullptr, "ABC", true, false, true));
    EXPECT_FALSE(m.Init("abc", "AB", true, false, true));
    EXPECT_FALSE(m.Init("ab0", "ABC", true, false, true));
    EXPECT_FALSE(m.Init("abc", "A1C", true, false, true));
    std::string big(257, 'x');
    EXPECT_FALSE(m.Init(big.c_str(), big.c_str(), true, false, true));
    EXPECT_FALSE(m.IsInitialized());

    ASSERT_TRUE(m.Init(nullptr, nullptr, true, false, true));
    m.AddWord("CAT");
    // Init on a manager already in use needs no Term first, and drops the words it held.
    ASSERT_TRUE(m.Init(nullptr, nullptr, true, false, true));
    EXPECT_FALSE(m.ExistWord("CAT"));
    EXPECT_EQ(m.GetTotalWords(nullptr), 0);
    m.Term();
    m.Term(); // harmless twice
    EXPECT_FALSE(m.IsInitialized());
}

TEST(QorWordMgr, CustomAlphabetMapsByPosition)
{
    CQorWordMgr m;
    // Position pairs the letters: p with A, q with B, r with C. So pq is stored as AB, and pB
    // finds it because each letter is looked up in either alphabet.
    ASSERT_TRUE(m.Init("pqr", "ABC", true, false, true));
    EXPECT_TRUE(m.AddWord("pq")); // lower-case alphabet: A B
    EXPECT_TRUE(m.ExistWord("AB"));
    EXPECT_TRUE(m.ExistWord("pB"));
    EXPECT_FALSE(m.AddWord("ab")); // not in this alphabet
    EXPECT_FALSE(m.AddWord("D"));
    EXPECT_EQ(m.GetTotalWords(nullptr), 1);
}

TEST(QorWordMgr, CustomCompareOrdersChildren)
{
    struct Reversed : wordtest::RecordingWordMgr {
        int CompareChar(char a, char b) override { return -CQorWordMgr::CompareChar(a, b); }
    };
    Reversed m;
    // The fourth argument decides whether the CompareChar override is used; the third turns
    // sorting on.
    ASSERT_TRUE(m.Init(nullptr, nullptr, true, true, true));
    m.AddWordsFromMem("b a c ab");
    // The comparison orders only siblings. A word still comes before its own extensions, so A
    // precedes AB even in reverse order.
    EXPECT_EQ(Words(m), (std::vector<std::string> { "C", "B", "A", "AB" }));

    // Without custom compare the same manager class sorts by byte.
    Reversed plain;
    ASSERT_TRUE(plain.Init(nullptr, nullptr, true, false, true));
    plain.AddWordsFromMem("b a c ab");
    EXPECT_EQ(Words(plain), (std::vector<std::string> { "A", "AB", "B", "C" }));

    // Unsorted keeps the order of adding.
    CQorWordMgr unsorted;
    ASSERT_TRUE(unsorted.Init(nullptr, nullptr, false, false, true));
    unsorted.AddWordsFromMem("b a c ab");
    // AB was added last but is listed before C, because it hangs below A and the iterator finishes
    // that branch first.
    EXPECT_EQ(Words(unsorted), (std::vector<std::string> { "B", "A", "AB", "C" }));
}

TEST(QorWordMgr, ChildArraysGrowThroughEveryClassAndStopAt256)
{
    CQorWordMgr m;
    ASSERT_TRUE(m.Init(nullptr, nullptr, true, false, true));
    // This node is not linked into the manager's tree, so children can be added straight to it.
    // The manager is still passed along, since it supplies the child arrays.
    CQorWordMgrLetter* node = m.AllocLetterNode();
    ASSERT_NE(node, nullptr);
    // Duplicate letters are allowed at this level; the array grows 2, 4, ... 256 and then refuses.
    for (int i = 0; i < 256; ++i) {
        ASSERT_NE(node->AddChild((char)('A' + i % 26), QorWordMgrLeaf(), &m), nullptr) << i;
        ASSERT_EQ(node->GetNumChildren(), i + 1);
    }
    EXPECT_EQ(node->AddChild('Z', QorWordMgrLeaf(), &m), nullptr);
    EXPECT_EQ(node->GetNumChildren(), 256);
    // Sorted by letter, duplicates after their equals.
    for (int i = 1; i < 256; ++i)
        EXPECT_LE(node->GetChildByIndex(i - 1)->m_chLetter, node->GetChildByIndex(i)->m_chLetter);
    // And shrinks back down through every class.
    for (int i = 255; i >= 0; --i) {
        // Copy the letter out before removing: the removal changes the array that the child
        // pointer refers to.
        char letter = node->GetChildByIndex(i)->m_chLetter;
        ASSERT_TRUE(node->RemoveChild(letter, &m)) << i;
        ASSERT_EQ(node->GetNumChildren(), i);
    }
    EXPECT_FALSE(node->RemoveChild('A', &m));
    // A capacity without a class is refused and freeing it is ignored.
    EXPECT_EQ(m.AllocLetterChildAry(3), nullptr);
    EXPECT_EQ(m.AllocLetterChildAry(512), nullptr);
    // Four is a valid capacity, so only the address can show that this stack array is not the
    // manager's; a capacity of three has no class at all.
    CQorWordMgrLetterChild stray[4];
    m.FreeLetterChildAry(4, stray); // held by no chunk: ignored
    m.FreeLetterChildAry(3, stray);
}

TEST(QorWordMgr, FreedArraysAreReusedFirst)
{
    CQorWordMgr m;
    ASSERT_TRUE(m.Init(nullptr, nullptr, false, false, true));
    CQorWordMgrLetterChild* a = m.AllocLetterChildAry(4);
    CQorWordMgrLetterChild* b = m.AllocLetterChildAry(4);
    // Pointer arithmetic counts children, so the second array starts right behind the four slots
    // of the first. This relies on a fresh manager, where both come from the same chunk.
    EXPECT_EQ(b, a + 4); // handed out in address order
    m.FreeLetterChildAry(4, a);
    // A freed array goes out again before unused space does, so a pointer kept past the free would
    // soon see another node's children.
    EXPECT_EQ(m.AllocLetterChildAry(4), a);
}

TEST(QorWordMgr, MemoryUsageCountsChunks)
{
    CQorWordMgr m;
    ASSERT_TRUE(m.Init(nullptr, nullptr, true, false, true));
    int nodeChunk = (int)sizeof(CQorWordMgrLetterAllocationChunk);
    // Even without words there is one node chunk, because the root node exists from Init on.
    EXPECT_EQ(m.GetTreeMemUsage(), nodeChunk);
    m.AddWord("A");
    // The single letter A needs a child array of capacity 2 for the root but no new node, as it
    // ends in the leaf marker. Usage rises by a whole chunk of 1024 such arrays plus its header.
    int cap2Chunk
        = (int)(sizeof(CQorWordMgrLetterChild) * 2 * 1024 + sizeof(CQorWordMgrLetterChildAllocationChunk));
    EXPECT_EQ(m.GetTreeMemUsage(), nodeChunk + cap2Chunk);
    // 1025 nodes take a second node chunk.
    for (int i = 0; i < 1024; ++i)
        m.AllocLetterNode();
    // The root and the 1024 new nodes make 1025. The new nodes have no children, so the array part
    // stays the same.
    EXPECT_EQ(m.GetTreeMemUsage(), 2 * nodeChunk + cap2Chunk);
}
