// Word-tree files and plain word lists: the format byte for byte, and damaged trees read safely.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <sys/stat.h>

#include "WordTestSupport.h"
#include "support/TestEnv.h"

using wordtest::TreeBytes;
using wordtest::Words;

namespace {

struct Mgr : CQorWordMgr {
    explicit Mgr(bool sorted = true) { EXPECT_TRUE(Init(nullptr, nullptr, sorted, false, true)); }
};

std::set<std::string> WordSet(CQorWordMgr& m)
{
    auto w = Words(m);
    return std::set<std::string>(w.begin(), w.end());
}

class WordTreeFiles : public ::testing::Test {
protected:
    void SetUp() override { m_dir = lextest::MakeTempDir("wordtree"); }
    void TearDown() override { lextest::RemoveTree(m_dir); }
    std::string Path(const char* name) const { return m_dir + "/" + name; }
    std::string m_dir;
};

} // namespace

TEST(WordTreeFormat, WorkedExampleRoundTrips)
{
    Mgr m;
    EXPECT_EQ(m.ReadWordTreeFromMem("aCD0A0Rt1t0O1g"), 6);
    EXPECT_EQ(Words(m), (std::vector<std::string> { "A", "CAR", "CART", "CAT", "DO", "DOG" }));
    EXPECT_EQ(m.GetNumWordsWithLength(1, nullptr), 1);
    EXPECT_EQ(m.GetNumWordsWithLength(2, nullptr), 1);
    EXPECT_EQ(m.GetNumWordsWithLength(3, nullptr), 3);
    EXPECT_EQ(m.GetNumWordsWithLength(4, nullptr), 1);
    EXPECT_EQ(m.GetTotalWords(nullptr), 6);
    EXPECT_EQ(TreeBytes(m), "aCD0A0Rt1t0O1g");

    // The same tree built word by word writes the same bytes.
    Mgr built;
    built.AddWordsFromMem("dog cart a cat do car");
    EXPECT_EQ(TreeBytes(built), "aCD0A0Rt1t0O1g");
}

TEST(WordTreeFormat, UnsortedKeepsOrderAndSortedReorders)
{
    Mgr unsorted(false);
    unsorted.AddWord("DOG");
    unsorted.AddWord("CAT");
    EXPECT_EQ(TreeBytes(unsorted), "DC0O0g0A0t");

    Mgr again(false);
    EXPECT_EQ(again.ReadWordTreeFromMem("DC0O0g0A0t"), 2);
    EXPECT_EQ(TreeBytes(again), "DC0O0g0A0t");

    // Sorted: the children are stored in order while the subtrees are still read in run order.
    Mgr sorted;
    EXPECT_EQ(sorted.ReadWordTreeFromMem("DC0O0g0A0t"), 2);
    EXPECT_TRUE(sorted.ExistWord("DOG"));
    EXPECT_TRUE(sorted.ExistWord("CAT"));
    EXPECT_FALSE(sorted.ExistWord("COG"));
    EXPECT_EQ(TreeBytes(sorted), "CD0A0t0O0g");
}

TEST(WordTreeFormat, NodeMarksAndLeaves)
{
    Mgr m(false);
    EXPECT_EQ(m.ReadWordTreeFromMem("Ab0Bd1c"), 4);
    EXPECT_EQ(WordSet(m), (std::set<std::string> { "B", "AD", "AB", "ABC" }));
    EXPECT_EQ(TreeBytes(m), "Ab0Bd1c");
}

TEST(WordTreeFormat, EmptyTreeIsZeroBytes)
{
    Mgr m;
    char buf[4] = { 'x', 'x', 'x', 'x' };
    EXPECT_EQ(m.WriteWordTreeToMem(buf, sizeof(buf)), 0);
    EXPECT_EQ(buf[0], 'x');
    EXPECT_EQ(m.ReadWordTreeFromMem(""), 0);
    EXPECT_EQ(m.ReadWordTreeFromMem(nullptr), 0);
    CQorWordMgr uninit;
    EXPECT_EQ(uninit.WriteWordTreeToMem(buf, sizeof(buf)), 0);
    EXPECT_EQ(uninit.ReadWordTreeFromMem("abc"), 0);
}

TEST(WordTreeFormat, WriteNeverPassesTheBufferSize)
{
    Mgr m;
    m.ReadWordTreeFromMem("aCD0A0Rt1t0O1g");
    for (int size = 0; size < 14; ++size) {
        // Exactly sized on the heap, so AddressSanitizer sees any byte written past it.
        std::vector<char> buf((size_t)size + 1);
        EXPECT_EQ(m.WriteWordTreeToMem(buf.data() + 1, size - 1 < 0 ? 0 : size), 0) << size;
    }
    char* exact = new char[14];
    EXPECT_EQ(m.WriteWordTreeToMem(exact, 14), 14);
    EXPECT_EQ(std::string(exact, 14), "aCD0A0Rt1t0O1g");
    delete[] exact;
    EXPECT_EQ(m.WriteWordTreeToMem(nullptr, 100), 0);
}

TEST(WordTreeFormat, DamagedTreesReadSafely)
{
    std::string a63(63, 'A');
    std::string deep63 = "A";
    for (int i = 1; i < 63; ++i)
        deep63 += "0A";
    deep63 += "1"; // the node at depth 63 is a word of 63 letters
    std::string deep64 = deep63 + "a"; // a leaf below it would be a word of 64 letters
    std::string veryDeep = "A";
    for (int i = 0; i < 200000; ++i)
        veryDeep += "0A";

    struct Case {
        std::string data;
        int words;
        std::set<std::string> expect;
    } cases[] = {
        { "ab-c", 2, { "A", "B" } }, // a hyphen in a run stops the reading
        { "aC2At", 1, { "A" } }, // a bad mark
        { "aC", 1, { "A" } }, // truncated before a mark
        { "aCD0A0Rt1", 3, { "A", "CAR", "CAT" } }, // truncated inside a subtree
        { "a\xc3\xa9", 1, { "A" } }, // bytes outside the alphabet
        { "Ab0Bd1c0x", 4, { "B", "AD", "AB", "ABC" } }, // trailing bytes past the last subtree
        { deep63, 1, { a63 } }, { deep64, 1, { a63 } }, // the leaf is refused, the word above it stays
        { veryDeep, 0, {} }, // stops at the depth limit instead of recursing on
        { std::string(300, 'A'), 0, {} }, // over-long run of nodes: the array stops at 256
        // A letter named twice in one node is one entry, so every word counted can be found.
        { "AA00s", 1, { "AS" } }, { "aA1b", 2, { "A", "AB" } }, { "Bb1", 1, { "B" } },
        { "aCD0cC10", 2, { "A", "CC" } }, { "AaA00b", 2, { "A", "AB" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data.substr(0, 20));
        Mgr m;
        EXPECT_EQ(m.ReadWordTreeFromMem(c.data.c_str()), c.words);
        EXPECT_EQ(WordSet(m), c.expect);
        EXPECT_EQ(m.GetTotalWords(nullptr), c.words);
        EXPECT_EQ(m.GetNumWordsWithLength(63, nullptr), c.expect.count(a63) ? 1 : 0);
        for (const std::string& w : c.expect)
            EXPECT_TRUE(m.ExistWord(w.c_str())) << w;
    }

    // A run of one leaf named over and over is one word.
    Mgr leaves(false);
    EXPECT_EQ(leaves.ReadWordTreeFromMem(std::string(300, 'a').c_str()), 1);
    EXPECT_EQ(leaves.GetTotalWords(nullptr), 1);

    // Read into a tree that has words already, the tree's entries take the file's words.
    Mgr used;
    used.AddWordsFromMem("cat do");
    EXPECT_EQ(used.ReadWordTreeFromMem("aCD0A0Rt1t0O1g"), 4); // A, CAR, CART and DOG are new
    EXPECT_EQ(WordSet(used), (std::set<std::string> { "A", "CAR", "CART", "CAT", "DO", "DOG" }));
    EXPECT_EQ(used.GetTotalWords(nullptr), 6);
    for (const std::string& w : WordSet(used))
        EXPECT_TRUE(used.ExistWord(w.c_str())) << w;

    // Every truncation of a good tree reads without error and gives only words of the tree.
    std::string good = "aCD0A0Rt1t0O1g";
    for (size_t n = 0; n <= good.size(); ++n) {
        wordtest::MemRez rez;
        rez.items["T"] = good.substr(0, n);
        Mgr m;
        int words = m.ReadWordTreeFromQorRezFile(&rez, "T");
        for (const std::string& w : Words(m))
            EXPECT_TRUE(w == "A" || w == "CAR" || w == "CART" || w == "CAT" || w == "DO" || w == "DOG") << w;
        EXPECT_EQ(words, (int)Words(m).size());
    }
}

TEST(WordTreeFormat, CustomAlphabetWritesLeavesInItsLowerCase)
{
    CQorWordMgr m;
    ASSERT_TRUE(m.Init("pqr", "ABC", true, false, true));
    m.AddWord("AB");
    m.AddWord("r"); // C
    EXPECT_EQ(TreeBytes(m), "Ar0q");
    CQorWordMgr back;
    ASSERT_TRUE(back.Init("pqr", "ABC", true, false, true));
    EXPECT_EQ(back.ReadWordTreeFromMem("Ar0q"), 2);
    EXPECT_TRUE(back.ExistWord("AB"));
    EXPECT_TRUE(back.ExistWord("C"));
    // A default-alphabet letter is not in this alphabet and stops the reading.
    CQorWordMgr other;
    ASSERT_TRUE(other.Init("pqr", "ABC", true, false, true));
    EXPECT_EQ(other.ReadWordTreeFromMem("Ab0q"), 0);
}

TEST(PlainWordList, TokensAndLimits)
{
    Mgr m;
    EXPECT_EQ(m.AddWordsFromMem("cat  DOG\tbird\nx1y"), 3);
    EXPECT_EQ(Words(m), (std::vector<std::string> { "BIRD", "CAT", "DOG" }));

    // Bytes from 128 up separate words like blanks; control bytes too.
    Mgr sep;
    EXPECT_EQ(sep.AddWordsFromMem("one\xc3\xa9two\x01three\x7f"), 2); // "three\x7f" is not a word
    EXPECT_EQ(Words(sep), (std::vector<std::string> { "ONE", "TWO" }));

    // A word of 64 or more bytes ends the list; 63 is still a word.
    Mgr longer;
    std::string text = "alpha " + std::string(63, 'b') + " gamma " + std::string(70, 'x') + " delta epsilon";
    EXPECT_EQ(longer.AddWordsFromMem(text.c_str()), 3);
    EXPECT_TRUE(longer.ExistWord("GAMMA"));
    EXPECT_FALSE(longer.ExistWord("DELTA"));

    // Words already stored count; removal counts only what it removed.
    EXPECT_EQ(m.AddWordsFromMem("cat cow"), 2);
    EXPECT_EQ(m.RemoveWordsFromMem("cat horse cat bird"), 2);
    EXPECT_EQ(Words(m), (std::vector<std::string> { "COW", "DOG" }));
    EXPECT_EQ(m.AddWordsFromMem(nullptr), 0);
    EXPECT_EQ(m.AddWordsFromMem("   \n"), 0);
}

TEST(PlainWordList, ArchiveItemsEndAtTheirLastByte)
{
    wordtest::MemRez rez;
    rez.items["LIST"] = "cat dog"; // no terminator: the parse must stop at the end
    rez.items["TREE"] = "aCD0A0Rt1t0O1g";
    rez.items["EMPTY"] = "";
    Mgr m;
    EXPECT_EQ(m.AddWordsFromQorRezFile(&rez, "LIST"), 2);
    EXPECT_EQ(m.RemoveWordsFromQorRezFile(&rez, "LIST"), 2);
    EXPECT_EQ(m.AddWordsFromQorRezFile(&rez, "MISSING"), 0);
    EXPECT_EQ(m.AddWordsFromQorRezFile(&rez, "EMPTY"), 0);
    EXPECT_EQ(m.AddWordsFromQorRezFile(nullptr, "LIST"), 0);
    EXPECT_EQ(m.ReadWordTreeFromQorRezFile(&rez, "TREE"), 6);
    EXPECT_EQ(m.ReadWordTreeFromQorRezFile(&rez, nullptr), 0);
    EXPECT_EQ(m.ReadWordTreeFromQorRezFile(&rez, "EMPTY"), 0);
}

TEST_F(WordTreeFiles, SaveAndReadBack)
{
    Mgr m;
    m.ReadWordTreeFromMem("aCD0A0Rt1t0O1g");
    std::string path = Path("Lexitrope2.awl");
    ASSERT_TRUE(m.SaveWordTreeToFile(path.c_str()));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(lextest::ReadFile(path, &bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "aCD0A0Rt1t0O1g");
    struct stat st;
    EXPECT_NE(stat((path + ".tmp").c_str(), &st), 0); // the temporary file is gone

    Mgr back(false);
    bool found = false;
    EXPECT_EQ(back.ReadWordTreeFromFile(path.c_str(), &found), 6);
    EXPECT_TRUE(found);
    EXPECT_EQ(back.AddWordsFromFile(path.c_str()), 0); // a word tree is one token, and not a word

    CQorWordMgr uninit;
    EXPECT_FALSE(uninit.SaveWordTreeToFile(path.c_str()));
    EXPECT_EQ(uninit.ReadWordTreeFromFile(path.c_str()), 0);
    EXPECT_FALSE(m.SaveWordTreeToFile(nullptr));
    EXPECT_FALSE(m.SaveWordTreeToFile(Path("no/such/folder/list.bwl").c_str()));
    // The failed save left the good file alone.
    ASSERT_TRUE(lextest::ReadFile(path, &bytes));
    EXPECT_EQ(bytes.size(), 14u);
}

TEST_F(WordTreeFiles, EmptiedListIsToldFromMissingList)
{
    // Emptied word by word (the nodes stay and are written) or all at once (nothing is written):
    // either way the file is there and holds no words, and the built-in list must not come back.
    Mgr removed(false), reset(false);
    removed.AddWordsFromMem("badword");
    removed.RemoveWordsFromMem("badword");
    reset.AddWordsFromMem("badword");
    reset.RemoveAllWords();
    std::string path = Path("Lexitrope2.bwl"), path2 = Path("Lexitrope2.rwl");
    ASSERT_TRUE(removed.SaveWordTreeToFile(path2.c_str()));
    ASSERT_TRUE(reset.SaveWordTreeToFile(path.c_str()));

    Mgr reread(false);
    bool found = false;
    EXPECT_EQ(reread.ReadWordTreeFromFile(path2.c_str(), &found), 0);
    EXPECT_TRUE(found);
    found = false;
    EXPECT_EQ(reread.ReadWordTreeFromFile(path.c_str(), &found), 0);
    EXPECT_TRUE(found);

    found = true;
    EXPECT_EQ(reread.ReadWordTreeFromFile(Path("missing.bwl").c_str(), &found), 0);
    EXPECT_FALSE(found);
    EXPECT_EQ(CQorWordMgr::Internal_ReadDataFromFileToMem(path.c_str()), nullptr);
    EXPECT_EQ(CQorWordMgr::Internal_ReadDataFromFileToMem(nullptr), nullptr);
}

TEST_F(WordTreeFiles, PlainListFiles)
{
    std::string path = Path("words.txt");
    ASSERT_TRUE(lextest::WriteFile(path, "apple\nbanana\r\ncherry\n"));
    char* data = CQorWordMgr::Internal_ReadDataFromFileToMem(path.c_str());
    ASSERT_NE(data, nullptr);
    EXPECT_STREQ(data, "apple\nbanana\r\ncherry\n");
    delete[] data;
    Mgr m;
    EXPECT_EQ(m.AddWordsFromFile(path.c_str()), 3);
    EXPECT_EQ(m.RemoveWordsFromFile(path.c_str()), 3);
    EXPECT_EQ(m.AddWordsFromFile(Path("missing.txt").c_str()), 0);
}

TEST_F(WordTreeFiles, FolderInPlaceOfAFileReadsAsMissing)
{
    // A folder opens for reading and seeks to an end near 2^63: it must be refused before sizing.
    std::string dir = Path("Lexitrope2.bwl");
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    Mgr m;
    bool found = true;
    EXPECT_EQ(m.ReadWordTreeFromFile(dir.c_str(), &found), 0);
    EXPECT_FALSE(found);
    EXPECT_EQ(m.AddWordsFromFile(dir.c_str()), 0);
    EXPECT_EQ(CQorWordMgr::Internal_ReadDataFromFileToMem(dir.c_str()), nullptr);
}
