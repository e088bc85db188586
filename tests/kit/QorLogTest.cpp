// The application log: opening and closing, the user folder and planted links, flushing, lines from
// two threads, and the lower layers writing through the hook.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "game/kit/QorLog.h"
#include "lib/info/QorInfo.h"
#include "std/LogHook.h"
#include "platform/host/HostPaths.h"
#include "support/TestEnv.h"

namespace {

// Each test gets its own temporary folder, made in SetUp and removed with its contents in
// TearDown, so the files of one test can't affect the next.
class QorLogTest : public ::testing::Test {
protected:
    void SetUp() override { m_sDir = lextest::MakeTempDir("qorlog"); }
    void TearDown() override { lextest::RemoveTree(m_sDir); }

    std::string PathOf(const char* name) const { return m_sDir + "/" + name; }
    // A failed read gives a marker text instead of an empty string, so a missing log can't pass
    // for an empty one in a comparison.
    static std::string Contents(const std::string& path)
    {
        std::vector<uint8_t> bytes;
        if (!lextest::ReadFile(path, &bytes))
            return "<unreadable>";
        return std::string(bytes.begin(), bytes.end());
    }

    std::string m_sDir;
};

} // namespace

TEST_F(QorLogTest, SecondInitFailsAndKeepsTheFirstFile)
{
    CQorLog log;
    std::string first = PathOf("first.log"), second = PathOf("second.log");
    // The second argument asks for flushing after each write, the third for appending to what the
    // file already holds.
    ASSERT_TRUE(log.Init(first.c_str(), false, false));
    EXPECT_FALSE(log.Init(second.c_str(), false, false));
    EXPECT_TRUE(log.printf("value %d\n", 7));
    EXPECT_TRUE(log.printString("plain"));
    EXPECT_FALSE(log.Term()); // it was open
    EXPECT_TRUE(log.Term()); // nothing left to close
    // The file is compared only after Term because this log was opened without flushing, so
    // earlier its text might still sit in a buffer. printString adds no line end, hence the bare
    // "plain".
    EXPECT_EQ(Contents(first), "value 7\nplain");
    // The refused Init must not leave a second file behind, not even an empty one.
    EXPECT_EQ(access(second.c_str(), F_OK), -1);

    // After Term nothing is written.
    EXPECT_FALSE(log.printf("late\n"));
    EXPECT_FALSE(log.printString("late"));
    EXPECT_EQ(Contents(first), "value 7\nplain");
}

TEST_F(QorLogTest, AppendsAcrossRuns)
{
    std::string path = PathOf("append.log");
    ASSERT_TRUE(lextest::WriteFile(path, std::string("old\n")));
    CQorLog log;
    ASSERT_TRUE(log.Init(path.c_str(), true, true));
    // With flushing every line is on disk at once, before the log is closed.
    log.printf("new %s\n", "line");
    EXPECT_EQ(Contents(path), "old\nnew line\n");
    log.printf("more\n");
    EXPECT_EQ(Contents(path), "old\nnew line\nmore\n");
}

TEST_F(QorLogTest, AFileThatCannotBeCreatedWritesNothing)
{
    CQorLog log;
    std::string path = PathOf("no/such/folder/x.log");
    // Init answers true even when no file could be opened; IsFileOpen is what tells the two cases
    // apart.
    ASSERT_TRUE(log.Init(path.c_str(), false, false));
    EXPECT_FALSE(log.IsFileOpen());
    // In this state the two writers differ: printf still answers true though the text goes
    // nowhere, while printString answers false. After Term both answer false.
    EXPECT_TRUE(log.printf("lost\n"));
    EXPECT_FALSE(log.printString("lost"));

    CQorLog unnamed;
    ASSERT_TRUE(unnamed.Init(nullptr, false, false));
    EXPECT_FALSE(unnamed.IsFileOpen());
}

TEST_F(QorLogTest, ABareNameLiesInTheUserFolder)
{
    CQorLog log;
    ASSERT_TRUE(log.Init("LEXITROPE2.log", false, false));
    ASSERT_TRUE(log.IsFileOpen());
    std::string dir = host::UserDir();
    // The user folder may come with or without a closing slash, and an empty one must stay empty
    // so that the expected path is just the bare name.
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    EXPECT_EQ(std::string(log.GetPath()), dir + "LEXITROPE2.log");
    log.printf("Application started.\n");
    log.Term();
    EXPECT_EQ(Contents(dir + "LEXITROPE2.log"), "Application started.\n");
    // Removed by hand, because TearDown clears only m_sDir and this log was written to the user
    // folder.
    unlink((dir + "LEXITROPE2.log").c_str());
}

TEST_F(QorLogTest, APlantedLinkIsNotFollowed)
{
    std::string target = PathOf("precious.txt"), link = PathOf("planted.log");
    ASSERT_TRUE(lextest::WriteFile(target, std::string("keep me")));
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    CQorLog log;
    // As with a missing folder, Init succeeds but opens nothing, so the printf below has no file
    // to reach and the link's target keeps its text.
    ASSERT_TRUE(log.Init(link.c_str(), true, false));
    EXPECT_FALSE(log.IsFileOpen());
    log.printf("overwrite?\n");
    log.Term();
    EXPECT_EQ(Contents(target), "keep me");

    // A folder in the log's place is refused as well.
    std::string folder = PathOf("folder.log");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    CQorLog other;
    ASSERT_TRUE(other.Init(folder.c_str(), false, false));
    EXPECT_FALSE(other.IsFileOpen());
}

TEST_F(QorLogTest, TwoThreadsNeverInterleaveInsideALine)
{
    for (bool flush : { false, true }) {
        std::string path = PathOf(flush ? "threads-flush.log" : "threads.log");
        CQorLog log;
        ASSERT_TRUE(log.Init(path.c_str(), flush, false));
        const int lines = flush ? 300 : 3000;
        // The two bodies share no letter, so the first character names the thread that wrote a
        // line, and any mixing of the two inside a line breaks the comparison below.
        const std::string a(150, 'a'), b(150, 'b');
        auto writer = [&](const std::string& body) {
            for (int i = 0; i < lines; ++i)
                log.printf("%s %d\n", body.c_str(), i);
        };
        std::thread t1(writer, a), t2(writer, b);
        // Both threads use log by reference, so they must end before Term closes it and before it
        // goes out of scope.
        t1.join();
        t2.join();
        log.Term();

        std::string text = Contents(path);
        int seenA = 0, seenB = 0;
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            ASSERT_NE(end, std::string::npos);
            std::string line = text.substr(start, end - start);
            const std::string& body = line[0] == 'a' ? a : b;
            int& seen = line[0] == 'a' ? seenA : seenB;
            // The threads' lines may alternate in any order, but each thread's own numbers must
            // rise by one from 0. The count of lines seen so far is therefore the number expected
            // next: the third line of a's must end in " 2".
            ASSERT_EQ(line, body + " " + std::to_string(seen)) << "flush " << flush;
            ++seen;
            start = end + 1;
        }
        // The loop would also accept a file that stops early; these totals catch lines lost at the
        // end.
        EXPECT_EQ(seenA, lines);
        EXPECT_EQ(seenB, lines);
    }
}

TEST_F(QorLogTest, LowerLayersWriteThroughTheHook)
{
    std::string path = PathOf("hook.log");
    CQorLog log;
    ASSERT_TRUE(log.Init(path.c_str(), false, false));
    EXPECT_TRUE(QorLog_Printf(&log, "direct %d\n", 1));
    EXPECT_FALSE(QorLog_Printf(nullptr, "nowhere\n"));

    // QorLog_Trace takes no log argument and writes to the one set by QorLog_SetAppLog, so it
    // answers false until one is set.
    EXPECT_FALSE(QorLog_Trace("no application log yet\n"));
    QorLog_SetAppLog(&log);
    EXPECT_TRUE(QorLog_Trace("trace %s\n", "two"));
    // The hook holds a plain pointer to this local log; left set, it would dangle once the test
    // returns.
    QorLog_SetAppLog(nullptr);
    log.Term();
    EXPECT_EQ(Contents(path), "direct 1\ntrace two\n");
}

TEST_F(QorLogTest, InformationFileLoadAndDump)
{
    std::string path = PathOf("info.log");
    CQorLog log;
    ASSERT_TRUE(log.Init(path.c_str(), false, false));
    CQorInfo info;
    // Set before loading, so that the load itself is logged line by line as well as the dump.
    info.SetLog(&log);
    EXPECT_EQ(info.GetLog(), &log);
    const char text[]
        = "[BUILD]\nVERSION_SUFFIX = linux\n# comment\n\n[string]\nID=GAME_TITLE\nval=Lexitrope 2\n"
          "[servers]\nphraseGetPassword=s3cret\n";
    // The size leaves out the literal's closing zero byte.
    ASSERT_TRUE(info.LoadFromBuf(text, sizeof(text) - 1));
    info.DumpToLog();
    log.Term();
    // Comment and blank lines are not logged. "VERSION_SUFFIX = linux" is split at the "=" with
    // its blanks kept, giving the name "VERSION_SUFFIX " and the value " linux", hence the double
    // blanks in its dump line. The password is masked both while loading and in the dump.
    EXPECT_EQ(Contents(path),
        "CQorInfo::Load line = [BUILD]\n"
        "CQorInfo::Load line = VERSION_SUFFIX = linux\n"
        "CQorInfo::Load line = [string]\n"
        "CQorInfo::Load line = ID=GAME_TITLE\n"
        "CQorInfo::Load line = val=Lexitrope 2\n"
        "CQorInfo::Load line = [servers]\n"
        "CQorInfo::Load line = phraseGetPassword=(not logged)\n"
        "CQorInfo::DumpToLog start\n"
        "  type = BUILD\n"
        "    ---\n"
        "      name = VERSION_SUFFIX  val =  linux\n"
        "  type = string\n"
        "    ---\n"
        "      name = ID val = GAME_TITLE\n"
        "      name = val val = Lexitrope 2\n"
        "  type = servers\n"
        "    ---\n"
        "      name = phraseGetPassword val = (not logged)\n"
        "CQorInfo::DumpToLog end\n");
    // The secret is still there for the game to read.
    ASSERT_NE(info.GetType("servers"), nullptr);
    // The lookup ignores case: the name was stored as phraseGetPassword and is asked for in lower
    // case.
    EXPECT_STREQ(info.GetType("servers")->GetFirstElem()->GetVal("phrasegetpassword", ""), "s3cret");
}

TEST_F(QorLogTest, DumpOfTheEdgeFixture)
{
    // Names and values are dumped exactly as stored: blanks around "=" kept, escapes resolved.
    CQorInfo info;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(lextest::ReadFile(lextest::Fixture("info/edge.qnf"), &bytes));
    ASSERT_TRUE(info.LoadFromBuf((const char*)bytes.data(), (long)bytes.size()));
    std::string path = PathOf("dump.log");
    CQorLog log;
    ASSERT_TRUE(log.Init(path.c_str(), false, false));
    // Set only after loading, so the file holds the dump alone, without the "CQorInfo::Load" lines
    // of the test above.
    info.SetLog(&log);
    info.DumpToLog();
    log.Term();
    std::vector<uint8_t> expected;
    ASSERT_TRUE(lextest::ReadFile(lextest::Fixture("info/edge.dump"), &expected));
    EXPECT_EQ(Contents(path), std::string(expected.begin(), expected.end()));
}
