// The wordtree tool and the dictionary it makes for the game: which words of a list it keeps, that
// the same list always gives the same bytes, and that the shipped tree holds exactly the kept words.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

#include "core/word/QorWordMgr.h"
#include "support/TestEnv.h"

// Runs the built wordtree program as a child process on small lists written to a temporary
// directory, then checks its exit status and the bytes of its output. The small cases pin the
// filter, the independence from input order and the failure codes. The last test starts no tool:
// it applies the same filter to the system word list itself, reads the shipped tree through
// CQorWordMgr, and compares count, order and rewritten bytes.
extern char** environ;

namespace {

const std::string kTool = std::string(LEX_BINARY_DIR) + "/tools/wordtree/wordtree";
const char* kDebianList = "/usr/share/dict/american-english-large";

// Runs the tool; its exit status, or -1 when it could not be started.
int RunTool(const std::vector<std::string>& args)
{
    // posix_spawn wants mutable char pointers, hence the casts. They point into kTool and args,
    // which both outlive the call.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(kTool.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    // The argument array must end in a null pointer, as argv does in main.
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawn(&pid, kTool.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    // A child ended by a signal has no exit status, so it gives -1 too, which no real status (0 to
    // 255) can equal.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

std::string ReadText(const std::string& path)
{
    std::vector<uint8_t> bytes;
    // An unreadable file gives a marker text instead of an error, so a comparison with expected
    // tree bytes fails and prints it.
    if (!lextest::ReadFile(path, &bytes))
        return "<unreadable>";
    return std::string(bytes.begin(), bytes.end());
}

bool Exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Gives each test its own directory, made before the body and removed afterwards, so output names
// such as out.qwt cannot meet between tests.
class WordTreeTool : public ::testing::Test {
protected:
    void SetUp() override { m_dir = lextest::MakeTempDir("wordtreetool"); }
    void TearDown() override { lextest::RemoveTree(m_dir); }
    std::string Path(const char* name) const { return m_dir + "/" + name; }
    std::string m_dir;
};

} // namespace

TEST_F(WordTreeTool, KeepsLowerCaseWordsOfThreeToTwentyFourLetters)
{
    ASSERT_TRUE(lextest::WriteFile(Path("list"),
        "cart\ncat\r\ndog\nAachen\naardvark's\ncaf\xc3\xa9\nox\nx1y\n\n bird\ncat\nDOG\nhigh-tech\n"));
    ASSERT_EQ(RunTool({ Path("list"), Path("out.qwt") }), 0);
    EXPECT_EQ(ReadText(Path("out.qwt")), "CD0A0Rt0t0O0g"); // CART, CAT, DOG

    // The two lengths sit on either side of the upper limit: 24 letters stay and 25 go. With abc
    // at the lower limit, the tree must hold 2 words.
    std::string w24(24, 'q'), w25(25, 'z');
    ASSERT_TRUE(lextest::WriteFile(Path("lengths"), w24 + "\n" + w25 + "\nabc\n"));
    ASSERT_EQ(RunTool({ Path("lengths"), Path("lengths.qwt") }), 0);
    CQorWordMgr m;
    ASSERT_TRUE(m.Init(nullptr, nullptr, true, false, true));
    EXPECT_EQ(m.ReadWordTreeFromFile(Path("lengths.qwt").c_str()), 2);
    EXPECT_TRUE(m.ExistWord(w24.c_str()));
    EXPECT_FALSE(m.ExistWord(w25.c_str()));
    EXPECT_TRUE(m.ExistWord("abc"));
}

TEST_F(WordTreeTool, SameListSameBytesInAnyOrder)
{
    // The words share long beginnings (ban, band, bandana), so the order of insertion would show
    // if it shaped the tree. The second list is reversed and also ends its lines in CR LF.
    std::vector<std::string> words
        = { "zebra", "apple", "apples", "applesauce", "banana", "band", "ban", "bandana" };
    std::string a, b;
    for (const std::string& w : words)
        a += w + "\n";
    std::reverse(words.begin(), words.end());
    for (const std::string& w : words)
        b += w + "\r\n";
    ASSERT_TRUE(lextest::WriteFile(Path("a"), a));
    ASSERT_TRUE(lextest::WriteFile(Path("b"), b));
    ASSERT_EQ(RunTool({ Path("a"), Path("a.qwt") }), 0);
    ASSERT_EQ(RunTool({ Path("b"), Path("b.qwt") }), 0);
    EXPECT_EQ(ReadText(Path("a.qwt")), ReadText(Path("b.qwt")));
}

TEST_F(WordTreeTool, Failures)
{
    // Wrong usage gives 2, while failures with files or content give 1.
    EXPECT_EQ(RunTool({}), 2);
    EXPECT_EQ(RunTool({ Path("missing"), Path("out.qwt") }), 1);
    // None of these words passes the filter: two have capitals and ox is too short. An empty
    // result counts as a failure and must leave no output file.
    ASSERT_TRUE(lextest::WriteFile(Path("proper"), "Aachen\nBoston\nox\n"));
    EXPECT_EQ(RunTool({ Path("proper"), Path("out.qwt") }), 1);
    EXPECT_FALSE(Exists(Path("out.qwt")));
    ASSERT_TRUE(lextest::WriteFile(Path("good"), "cat\n"));
    EXPECT_EQ(RunTool({ Path("good"), Path("no/such/dir/out.qwt") }), 1);
}

TEST(ShippedDictionary, HoldsExactlyTheKeptWordsAndWritesTheSameBytes)
{
    const std::string tree = std::string(LEX_DATA_DIR) + "/Data/wordtree.qwt";
    ASSERT_TRUE(Exists(tree)) << tree << " is missing: build the data target";
    EXPECT_TRUE(Exists(std::string(LEX_DATA_DIR) + "/licences/wamerican-large.txt"));

    std::ifstream in(kDebianList);
    ASSERT_TRUE(in) << kDebianList;
    std::set<std::string> kept;
    std::string line;
    // This repeats the tool's filter independently: 3 to 24 bytes, all from a to z. The range test
    // also drops accented letters, whose UTF-8 bytes lie outside it.
    while (std::getline(in, line)) {
        if (line.size() < 3 || line.size() > 24)
            continue;
        if (std::all_of(line.begin(), line.end(), [](char c) { return c >= 'a' && c <= 'z'; })) {
            // The tree holds capitals, and in ASCII these lie 32 below the small letters: a is 97,
            // A is 65.
            std::transform(line.begin(), line.end(), line.begin(), [](char c) { return (char)(c - 32); });
            kept.insert(line);
        }
    }
    // Guards against a cut-off word list, with which the comparisons below would prove little.
    ASSERT_GT(kept.size(), 100000u);

    CQorWordMgr dict;
    ASSERT_TRUE(dict.Init(nullptr, nullptr, true, false, true));
    ASSERT_EQ(dict.ReadWordTreeFromFile(tree.c_str()), (int)kept.size());
    std::vector<std::string> words;
    CQorWordMgrIterator it(&dict);
    for (const char* w = it.GetFirst(); w; w = it.GetNext())
        words.push_back(w);
    // A std::set runs in byte order, so the iterator must deliver the words sorted as well as
    // complete. Passing both ends also makes a difference in length fail.
    EXPECT_TRUE(std::equal(words.begin(), words.end(), kept.begin(), kept.end()));
    EXPECT_EQ(dict.GetTotalWords(nullptr), (int)kept.size());

    std::string original = ReadText(tree);
    // The 16 spare bytes let a slightly longer rewrite show up as a mismatch with the original.
    std::vector<char> again(original.size() + 16);
    int n = dict.WriteWordTreeToMem(again.data(), (int)again.size());
    EXPECT_EQ(std::string(again.data(), (size_t)n), original);
}
