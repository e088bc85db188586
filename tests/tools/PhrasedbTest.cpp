// phrasedb and the game's own phrases: the shipped database holds every phrase of the source, and the
// tool refuses, with the line number, every line the game could not play.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "ServerServices.h"
#include "core/web/QorEncrypt.h"
#include "game/puzzle/PhraseMgr.h"
#include "support/TestEnv.h"

namespace {

// Runs the phrasedb tool as a child process and reads its databases back through CPhraseMgr, so
// writer and reader are checked against each other. The first test compares the shipped database
// with ReadSource's own parse of the source text, the second builds a small source and loads the
// result, and the third feeds in faulty sources and expects a named line and no database. The two
// tests that load a database first load the key file into this process, while the tool is given
// the same file by --key.
const std::string kTool = std::string(LEX_BINARY_DIR) + "/tools/phrasedb/phrasedb";
const std::string kKey = std::string(LEX_DATA_DIR) + "/Data/scrambler.key";
const std::string kSource = std::string(LEX_SOURCE_DIR) + "/data/phrases/phrases.txt";

// One phrase line as written: no field is trimmed or changed in case, and credit is empty when the
// line has no second bar.
struct SourcePhrase {
    std::string category, phrase, credit;
};

// The phrase lines of the shipped source, read independently of the tool.
std::vector<SourcePhrase> ReadSource()
{
    std::vector<uint8_t> bytes;
    // ASSERT macros return nothing, so they can't be used in a function with a result. A failed
    // read is recorded here and then yields no phrases, which stops the caller at its count of
    // 1000.
    EXPECT_TRUE(lextest::ReadFile(kSource, &bytes));
    std::vector<SourcePhrase> phrases;
    std::string text(bytes.begin(), bytes.end());
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        // A last line without a newline must set the end explicitly, because npos + 1 wraps to 0
        // and would start the text again.
        at = end == std::string::npos ? text.size() : end + 1;
        if (line.empty() || line[0] == '#' || line.compare(0, 9, "category ") == 0)
            continue;
        // For "FOOD|Apple pie|Ann" the bars are at 4 and 14, so the phrase is the 14 - 4 - 1 = 9
        // characters from position 5.
        size_t bar = line.find('|'), bar2 = line.find('|', bar + 1);
        SourcePhrase p;
        p.category = line.substr(0, bar);
        p.phrase = line.substr(bar + 1, bar2 == std::string::npos ? std::string::npos : bar2 - bar - 1);
        p.credit = bar2 == std::string::npos ? "" : line.substr(bar2 + 1);
        phrases.push_back(p);
    }
    return phrases;
}

// The cast to unsigned char keeps a negative char from reaching tolower, whose behaviour is
// undefined for one.
std::string Lower(std::string s)
{
    for (char& c : s)
        c = (char)tolower((unsigned char)c);
    return s;
}

struct RunResult {
    int nExit;
    std::string sOutput;
};

// args goes to the shell as it stands, so callers put each path in single quotes. Each run
// overwrites tool.log in dir.
RunResult RunTool(const std::string& dir, const std::string& args)
{
    std::string log = dir + "/tool.log";
    // The order matters: 2>&1 after the file redirection sends the error output to the log as
    // well.
    std::string command = "'" + kTool + "' " + args + " > '" + log + "' 2>&1";
    int status = system(command.c_str());
    RunResult result;
    // system gives a wait status, not the exit code. A tool ended by a signal gives -1, which
    // matches none of the codes expected here (0, 1 and 2).
    result.nExit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::vector<uint8_t> bytes;
    lextest::ReadFile(log, &bytes);
    result.sOutput.assign(bytes.begin(), bytes.end());
    return result;
}

const char kCategories[] = "category 1 SAYINGS\ncategory 2 PLACES\ncategory 3 FOOD\ncategory 4 THINGS\n"
                           "category 5 PEOPLE\ncategory 6 TITLES\ncategory 7 MILESTONES\ncategory 8 ANIMALS\n"
                           "category 9 EVENTS\ncategory 10 SPORTS\ncategory 11 PLANTS AND TREES\n"
                           "category 12 MUSIC\ncategory 13 NATURE\ncategory 14 HOUSEHOLD\n"
                           "category 15 ACTIVITIES\n";

} // namespace

TEST(Phrasedb, ShippedDatabaseHoldsEveryPhraseOfTheSource)
{
    ASSERT_TRUE(QorEncryptLoadKeyFile(kKey.c_str()));
    std::vector<SourcePhrase> source = ReadSource();
    ASSERT_GE(source.size(), 1000u);

    std::unique_ptr<CPhraseMgr> mgr(new CPhraseMgr);
    ASSERT_TRUE(mgr->Init((std::string(LEX_DATA_DIR) + "/Lexitrope2.dat").c_str()));
    // This has to stop the test on a mismatch, since the loop below uses one index for both lists.
    ASSERT_EQ(mgr->GetNumValidPhrases(), (int)source.size());

    // In source order, ids from 1, every text as written (lower case), unplayed.
    std::map<std::string, int> perCategory;
    for (size_t i = 0; i < source.size(); ++i) {
        CPhrase* phrase = mgr->GetPhraseAt((int)i);
        ASSERT_TRUE(phrase->IsValid()) << i;
        EXPECT_EQ(phrase->GetID(), i + 1);
        EXPECT_EQ(phrase->GetCategory(), source[i].category);
        // Only the phrase is lowered before comparing; category and credit must match the source
        // exactly.
        EXPECT_EQ(phrase->GetPhrase(), Lower(source[i].phrase));
        EXPECT_EQ(phrase->GetCredit(), source[i].credit);
        EXPECT_EQ(phrase->GetUses(), 0);
        ++perCategory[source[i].category];
    }
    EXPECT_EQ(perCategory.size(), 15u);
    for (const auto& entry : perCategory)
        EXPECT_GE(entry.second, 20) << entry.first;
    // The phrase server numbers its phrases above the shipped ones; the game would drop a downloaded
    // phrase whose id a shipped one already has.
    EXPECT_LT(source.size(), (size_t)SERVER_FIRST_PHRASE_ID);

    // The shipped copy is not marked as the player's own database.
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(lextest::ReadFile(std::string(LEX_DATA_DIR) + "/Lexitrope2.dat", &bytes));
    ASSERT_GE(bytes.size(), 32u);
    EXPECT_EQ(bytes[16], 0);
}

TEST(Phrasedb, BuildsASmallSourceThroughTheGamesWriter)
{
    ASSERT_TRUE(QorEncryptLoadKeyFile(kKey.c_str()));
    std::string dir = lextest::MakeTempDir("phrasedb");
    std::string source = dir + "/phrases.txt";
    // Four phrases with what the tool must tolerate: a comment, a blank line, spaces around
    // fields, a carriage return, a lower-case category, an empty credit and no final newline.
    ASSERT_TRUE(lextest::WriteFile(source,
        std::string("# a comment\n\n") + kCategories
            + "FOOD|Apple pie\n  NATURE | A full moon |  Ann  \r\nmusic|A lullaby|\nSAYINGS|Big deal"));
    std::string out = dir + "/out.dat";
    RunResult run = RunTool(dir, "--key '" + kKey + "' '" + source + "' '" + out + "'");
    ASSERT_EQ(run.nExit, 0) << run.sOutput;
    EXPECT_NE(run.sOutput.find("4 phrases"), std::string::npos) << run.sOutput;

    std::unique_ptr<CPhraseMgr> mgr(new CPhraseMgr);
    mgr->Init();
    ASSERT_EQ(mgr->LoadPhrasesFromFile(out.c_str()), 4);
    EXPECT_STREQ(mgr->GetPhraseAt(1)->GetCategory(), "NATURE");
    EXPECT_STREQ(mgr->GetPhraseAt(1)->GetPhrase(), "a full moon");
    EXPECT_STREQ(mgr->GetPhraseAt(1)->GetCredit(), "Ann");
    // The category was written "music", and the bar with nothing after it counts as no credit.
    EXPECT_STREQ(mgr->GetPhraseAt(2)->GetCategory(), "MUSIC");
    EXPECT_FALSE(mgr->GetPhraseAt(2)->ExistCredit());
    EXPECT_EQ(mgr->GetPhraseAt(3)->GetID(), 4u);

    // Without --key the key file is looked for in the resources folder of the output.
    RunResult noKey = RunTool(dir, "'" + source + "' '" + out + "'");
    EXPECT_EQ(noKey.nExit, 1);
    EXPECT_NE(noKey.sOutput.find(dir + "/Data/scrambler.key"), std::string::npos) << noKey.sOutput;
    // Missing arguments give status 2, apart from the 1 for input the tool refuses.
    EXPECT_EQ(RunTool(dir, "").nExit, 2);
    lextest::RemoveTree(dir);
}

TEST(Phrasedb, RefusesEveryLineTheGameCouldNotPlayWithItsLineNumber)
{
    std::string dir = lextest::MakeTempDir("phrasedb");
    // Twenty letters fill a line in these cases: three such words and a "b" need a fourth line,
    // and an added "s" makes a word of 21. The three words with their two spaces come to 62
    // characters, the case for the record's length.
    std::string twenty(20, 'a');
    // The expected text starts with a colon because it is joined to the source's path. The
    // repeated phrase differs from the first in case and category, and must still be caught.
    struct Case {
        const char* what;
        std::string body; // after the fifteen category lines (lines 1 to 15)
        std::string expected;
    } cases[] = {
        { "a character the board lacks", "FOOD|Apple pie\nFOOD|Fish & chips; peas\n",
            ":17: phrase does not fit" },
        { "a digit", "FOOD|Seven up\nFOOD|Tea for 2\n", ":17: phrase does not fit" },
        { "four lines", "FOOD|" + twenty + " " + twenty + " " + twenty + " b\n", ":16: phrase does not fit" },
        { "a word longer than a line", "FOOD|A " + twenty + "s pie\n", ":16: phrase does not fit" },
        { "longer than the record", "FOOD|" + twenty + " " + twenty + " " + twenty + "\n",
            ":16: phrase does not fit" },
        { "a category outside the fifteen", "FOOD|Apple pie\nFRUIT|A banana\n",
            ":17: not one of the game's fifteen categories: FRUIT" },
        { "a repeated phrase", "FOOD|Apple pie\nFOOD|Lemon tart\nTHINGS|APPLE PIE\n",
            ":18: phrase repeated: APPLE PIE (first on line 16)" },
        { "a credit too long", "FOOD|Apple pie|" + std::string(51, 'c') + "\n",
            ":16: credit longer than 50" },
        { "no letter", "FOOD|?!\n", ":16: phrase has no letter" },
        { "no bar", "FOOD apple pie\n", ":16: not a phrase line" },
    };
    for (const Case& c : cases) {
        std::string source = dir + "/source.txt";
        ASSERT_TRUE(lextest::WriteFile(source, kCategories + c.body));
        std::string out = dir + "/out.dat";
        RunResult run = RunTool(dir, "--key '" + kKey + "' '" + source + "' '" + out + "'");
        EXPECT_EQ(run.nExit, 1) << c.what;
        EXPECT_NE(run.sOutput.find(source + c.expected), std::string::npos) << c.what << "\n" << run.sOutput;
        std::vector<uint8_t> bytes;
        // Every case uses the same output path, so a file left by one would also fail those after
        // it.
        EXPECT_FALSE(lextest::ReadFile(out, &bytes)) << c.what << ": nothing is written";
    }

    // The categories themselves: all fifteen, and the two the creation screen draws by name.
    struct CategoryCase {
        const char* what;
        std::string categories;
        std::string expected;
    } categoryCases[] = {
        { "only fourteen", std::string(kCategories).substr(0, std::string(kCategories).find("category 15")),
            "the source must name all fifteen categories" },
        { "category 7 renamed",
            std::string(kCategories).replace(std::string(kCategories).find("MILESTONES"), 10, "LANDMARKS"),
            "category 7 must be MILESTONES" },
        { "a number twice", std::string(kCategories) + "category 3 FRUIT\n",
            ":16: category number given twice" },
        { "a lower-case name",
            std::string(kCategories).replace(std::string(kCategories).find("FOOD"), 4, "Food"),
            ":3: not a category line" },
    };
    for (const CategoryCase& c : categoryCases) {
        std::string source = dir + "/source.txt";
        // The phrase added is a good one, so the category list is the only thing to refuse.
        ASSERT_TRUE(lextest::WriteFile(source, c.categories + "SAYINGS|Big deal\n"));
        RunResult run = RunTool(dir, "--key '" + kKey + "' '" + source + "' '" + dir + "/out.dat'");
        EXPECT_EQ(run.nExit, 1) << c.what;
        // Searched without the path, as a fault of the whole list, such as a missing category, is
        // expected without a line number.
        EXPECT_NE(run.sOutput.find(c.expected), std::string::npos) << c.what << "\n" << run.sOutput;
    }
    lextest::RemoveTree(dir);
}
