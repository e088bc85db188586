// Games as a player plays them, under a private X server, with a one-phrase database and a fixed
// seed: a Classic game from its first word to the level-end sign, level 2 and the timed guess that
// ends it; then a Strategy game whose vowel is paid only when chosen, left in the middle, continued in
// the next run of the program and played until the tokens run out. The figures are read from the
// game's own trace lines and its saved game, never taken from the script.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "game/kit/CommandIds.h"
#include "core/web/QorEncrypt.h"
#include "game/puzzle/LetterUtils.h"
#include "game/puzzle/PhraseMgr.h"
#include "game/shell/PlayState.h"
#include "std/HostClock.h"
#include "e2e/OnePhraseDatabase.h"
#include "support/GameUnderX.h"
#include "support/PictureText.h"
#include "support/TestEnv.h"
#include "support/XServer.h"

namespace {

const char kPhrase[] = "the cat naps";
const char kSeed[] = "5";

// The play screen's buttons, in window coordinates.
const int kClassicGuess[2] = { 938, 91 };
const int kClassicShuffle[2] = { 953, 647 };
const int kStrategyVowel[2] = { 961, 280 };
const int kStrategyShuffle[2] = { 961, 607 };

// The figures a trace line "CPlayState - WHAT: level L, score S, turns T, tokens K" gives.
struct Figures {
    int level = -1, score = -1, turns = -1, tokens = -1;
};

class PlayE2E : public lextest::GameWindowTest {
protected:
    PlayE2E() : GameWindowTest("play") {}
    void SetUp() override
    {
        GameWindowTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        // The database the game plays: one phrase, written by the game's own library.
        m_sDir = lextest::MakeTempDir("lexplaye2e");
        m_sPhrases = m_sDir + "/one-phrase.dat";
        ASSERT_TRUE(lextest::WriteOnePhraseDatabase(m_sPhrases, "ANIMALS", kPhrase));
    }
    void TearDown() override
    {
        GameWindowTest::TearDown();
        lextest::RemoveTree(m_sDir);
    }

    // From the start of the program to the title, then a mode's button on the mode dialog.
    bool StartToTitle()
    {
        // No online scores and no offer to download phrases: the game stays on this machine.
        return m_game.StartToTitle(LEX_GAME_EXE, LEX_DATA_DIR, { "Misc:DisableWorldRecords=1", "Content:NeverDownload=1" },
            { "--phrases", m_sPhrases, "--seed", kSeed });
    }
    // Clicks at (x, y) until the log holds line once more than before: a click during a screen's
    // opening or closing is dropped, so one that the game took and came to rest after without the
    // line is made again.
    bool ClickUntilLog(int x, int y, const std::string& line)
    {
        int before = m_game.LogCount(line);
        for (int i = 0; i < 10; i++) {
            m_game.Click(x, y);
            // A click that ends the program is answered in its last lines.
            if (!m_game.WaitStill() && (!m_game.Running() || m_game.Ending()))
                return m_game.WaitForLog(line, before + 1);
            if (m_game.LogCount(line) > before)
                return true;
        }
        ADD_FAILURE() << "clicks at " << x << ", " << y << " never brought: " << line;
        return false;
    }
    // Play on the title, then a button of the mode dialog, which starts the play screen.
    bool ChooseMode(int y)
    {
        m_game.Settle();
        return ClickUntilLog(231, 602, "Screen MODE opens") && ClickUntilLog(597, y, "CPlayState::Init() - Enter");
    }

    // A Classic game in play, past the first game's how-to-play page.
    bool StartClassicInPlay()
    {
        if (!StartToTitle() || !ChooseMode(318))
            return false;
        WaitFor("the level stands");
        m_game.Settle();
        m_game.Key("Return");
        m_game.Settle();
        return true;
    }

    // The last trace line of what, or false when there is none.
    bool Last(const std::string& what, Figures* out, std::string* grid = nullptr) const
    {
        std::string log = m_game.Log();
        std::string key = "CPlayState - " + what;
        size_t at = log.rfind(key);
        if (at == std::string::npos)
            return false;
        std::string line = log.substr(at + key.size(), log.find('\n', at) - at - key.size());
        if (grid) {
            size_t g = line.find(", grid ");
            *grid = g == std::string::npos ? "" : line.substr(g + 7, 7 * 8 - 1);
        }
        size_t colon = line.rfind(": level ");
        return colon != std::string::npos
            && sscanf(line.c_str() + colon, ": level %d, score %d, turns %d, tokens %d", &out->level, &out->score,
                   &out->turns, &out->tokens)
            == 4;
    }
    Figures WaitFor(const std::string& what, int count = 1)
    {
        Figures f;
        EXPECT_TRUE(m_game.WaitForLog("CPlayState - " + what, count)) << "no trace line: " << what;
        EXPECT_TRUE(Last(what, &f)) << what;
        return f;
    }

    // A three-letter path on the grid: a common word worth 175 points (one letter of 3 and two of 1,
    // or two of 2 and one of 1) when the grid has one, else any common word: the seed does not deal
    // the same grid in every run (its tiles land one at a time, as the frames go).
    std::vector<std::pair<int, int>> FindWord(const std::string& grid, std::string* word) const
    {
        std::vector<std::string> worth, others;
        for (const std::string& w : lextest::CommonThreeLetterWords())
            (LetterPoints(w) == 5 ? worth : others).push_back(w);
        worth.insert(worth.end(), others.begin(), others.end());
        return lextest::FindThreeLetterWord(grid, worth, word);
    }
    static int LetterPoints(const std::string& word)
    {
        int points = 0;
        for (char c : word)
            points += LU_GetLetterValue(c);
        return points;
    }
    // A three-letter word's points: 50, and 25 for each of its letters' points.
    static int WordPoints(const std::string& word) { return 50 + 25 * LetterPoints(word); }

    // Clicks a tool button until its trace line has been written count times in all.
    void ClickUntil(const int* button, const std::string& what, int count)
    {
        m_game.Click(button[0], button[1]);
        m_game.WaitStill();
        EXPECT_TRUE(m_game.WaitForLog("CPlayState - " + what, count)) << what << " #" << count;
    }

    // The saved game of the profile, deciphered, or empty.
    std::string SavedGameText() const
    {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(m_game.UserFile(""), ec))
            if (entry.path().extension() == ".sav") {
                std::vector<uint8_t> bytes;
                if (!lextest::ReadFile(entry.path().string(), &bytes) || bytes.size() != 100000)
                    return "";
                bytes[99905] = 0; // the version byte ends the text
                static unsigned char plain[100000];
                int size = 0;
                if (!qorDecryptToBuf(reinterpret_cast<const char*>(bytes.data()), plain, sizeof plain, &size, 0))
                    return "";
                return std::string(reinterpret_cast<const char*>(plain), (size_t)size);
            }
        return "";
    }

    // A twelve-tile chain dragged in the mode whose button stands at modeY on the mode dialog.
    void TwelveLetterChainFitsItsBox(int modeY);

    std::string m_sDir, m_sPhrases;
};

} // namespace

// The most ordinary way out of a game: Quit on the bottom bar, back to the title, then the program
// quits. Everything the player has is in the user folder afterwards: the profile with its game
// counted, and the game, whole, to continue.
TEST_F(PlayE2E, ClassicLeftByQuitBackToTheTitleKeepsTheUserFolder)
{
    ASSERT_TRUE(StartToTitle());
    ASSERT_TRUE(ChooseMode(318)); // Classic
    WaitFor("the level stands");
    m_game.Settle();
    m_game.Key("Return");
    ASSERT_TRUE(ClickUntilLog(89, 750, "Screen QUIT opens"));
    m_game.Settle();
    ASSERT_TRUE(ClickUntilLog(512, 439, "Screen TITLE opens"));
    EXPECT_TRUE(m_game.WaitForLog("CPlayState::Term() - Exit"));
    EXPECT_NE(m_game.Log().find("CPlayState::Term() - Auto-saving"), std::string::npos);
    m_game.Settle();
    m_game.Key("ctrl+q");
    EXPECT_EQ(m_game.WaitExit(30000), 0);

    std::vector<uint8_t> bytes;
    ASSERT_TRUE(lextest::ReadFile(m_game.ConfigFile("preferences"), &bytes));
    std::string prefs(bytes.begin(), bytes.end());
    EXPECT_NE(prefs.find("NumUsers=1"), std::string::npos) << prefs;
    EXPECT_NE(prefs.find("NumPlays=1"), std::string::npos) << prefs;
    EXPECT_EQ(SavedGameText().size(), CPlayState::GetSaveSize()) << "no whole saved game after leaving";
}

// The display going away ends the program from inside the window library, not through the game's
// own way out; the game in play, the options and the profile are still saved, and nothing crashes.
TEST_F(PlayE2E, ClassicWhoseDisplayGoesAwayKeepsTheUserFolder)
{
    ASSERT_TRUE(StartToTitle());
    ASSERT_TRUE(ChooseMode(318)); // Classic
    WaitFor("the level stands");
    m_game.Settle();
    m_game.Key("Return"); // past the first game's how-to-play page
    m_game.Settle();
    m_x.Stop();
    EXPECT_GE(m_game.WaitExit(60000), 0) << "the game did not end when its display went away";
    EXPECT_TRUE(m_game.WaitForLog("CPlayState::Term() - Auto-saving", 1, 1000));

    std::vector<uint8_t> bytes;
    ASSERT_TRUE(lextest::ReadFile(m_game.ConfigFile("preferences"), &bytes));
    std::string prefs(bytes.begin(), bytes.end());
    EXPECT_NE(prefs.find("NumUsers=1"), std::string::npos) << prefs;
    EXPECT_EQ(SavedGameText().size(), CPlayState::GetSaveSize()) << "no whole saved game after the display went";
}

TEST_F(PlayE2E, ClassicFromTheFirstWordToTheTimedGuess)
{
    ASSERT_TRUE(StartToTitle());
    ASSERT_TRUE(ChooseMode(318)); // Classic
    // The first game of the profile opens the how-to-play pages over the first level.
    Figures start = WaitFor("the level stands");
    EXPECT_EQ(start.level, 1);
    EXPECT_EQ(start.turns, 20);
    EXPECT_EQ(start.score, 0);
    std::string grid;
    ASSERT_TRUE(Last("the level stands", &start, &grid));
    m_game.Settle();
    m_game.Key("Return");
    m_game.Photo("play-grid");

    std::string word;
    std::vector<std::pair<int, int>> path = FindWord(grid, &word);
    ASSERT_EQ(path.size(), 3u) << "no common word on the grid " << grid;
    const int points = WordPoints(word);
    m_game.Drag(path);
    m_game.Key("Return", false);
    Figures made = WaitFor("a word was accepted");
    EXPECT_EQ(made.score, points) << word;
    EXPECT_EQ(made.turns, 19);
    m_game.Photo("play-board"); // the word's first letter stands revealed on the board

    // The right guess: the level-end sign with the bonus of the turns left times the best word.
    ASSERT_TRUE(ClickUntilLog(kClassicGuess[0], kClassicGuess[1], "Screen GUESS opens"));
    m_game.Settle();
    m_game.Type(kPhrase);
    m_game.Key("Return", false);
    EXPECT_EQ(WaitFor("the guess was right").score, points);
    const std::string bonusLine = std::to_string(19 * points) + " bonus points";
    Figures bonus = WaitFor(bonusLine);
    EXPECT_EQ(bonus.score, points + 19 * points);
    m_game.WaitStill(bonusLine); // the sign has slid in; its stars fly on
    m_game.PhotoNow("play-level-end");
    ASSERT_TRUE(ClickUntilLog(650, 500, "CPlayState::SetSub_Reset() - ENTER (Level = 2"));
    ASSERT_TRUE(m_game.WaitForLog("CPlayState - the level stands", 2));
    Figures level2;
    ASSERT_TRUE(Last("the level stands", &level2));
    EXPECT_EQ(level2.level, 2);
    EXPECT_EQ(level2.score, 20 * points);
    ASSERT_GT(level2.turns, 0);

    // Every shuffle takes a turn; at none left the timed guess opens, and a wrong guess ends the game.
    m_game.Settle();
    for (int n = 1; n <= level2.turns; n++)
        ClickUntil(kClassicShuffle, "the grid was shuffled", n);
    EXPECT_EQ(WaitFor("the final guess opens").turns, 0);
    m_game.Settle();
    m_game.Type("a dog barks");
    m_game.Key("Return", false);
    EXPECT_EQ(WaitFor("the guess was wrong").turns, 0);
    Figures over = WaitFor("the game is over");
    EXPECT_EQ(over.level, 2);
    EXPECT_EQ(over.score, 20 * points);
    m_game.WaitStill("CPlayState - the game is over"); // the sign has slid in
    m_game.PhotoNow("play-game-over");
}

// Clicks that come faster than the vowel dialog closes are one choice: the vowel is paid for once.
TEST_F(PlayE2E, StrategyABurstOfClicksOnAVowelPaysForItOnce)
{
    ASSERT_TRUE(StartToTitle());
    ASSERT_TRUE(ChooseMode(408)); // Strategy
    EXPECT_EQ(WaitFor("the level stands").tokens, 20);
    m_game.Settle();
    m_game.Key("Return");
    ASSERT_TRUE(ClickUntilLog(kStrategyVowel[0], kStrategyVowel[1], "Screen VOWEL opens"));
    EXPECT_EQ(WaitFor("the vowel dialog opens").tokens, 20);
    m_game.Settle();
    m_game.ClickBurst(291 + 86 * 2, 415, 5); // I, five times
    Figures bought = WaitFor("a vowel was bought");
    ASSERT_TRUE(m_game.WaitForLog("Screen VOWEL closes"));
    m_game.WaitStill();
    EXPECT_EQ(m_game.LogCount("CPlayState - a vowel was bought"), 1);
    Figures now;
    ASSERT_TRUE(Last("a vowel was bought", &now));
    EXPECT_EQ(now.tokens, bought.tokens);
    EXPECT_EQ(bought.tokens, 18);
}

TEST_F(PlayE2E, StrategyLeftAndContinuedInTheNextRunUntilTheTokensRunOut)
{
    ASSERT_TRUE(StartToTitle());
    ASSERT_TRUE(ChooseMode(408)); // Strategy
    Figures start = WaitFor("the level stands");
    EXPECT_EQ(start.tokens, 20);
    std::string grid;
    ASSERT_TRUE(Last("the level stands", &start, &grid));
    m_game.Settle();
    m_game.Key("Return");

    // The vowel dialog costs nothing until a vowel is chosen.
    ASSERT_TRUE(ClickUntilLog(kStrategyVowel[0], kStrategyVowel[1], "Screen VOWEL opens"));
    EXPECT_EQ(WaitFor("the vowel dialog opens").tokens, 20);
    std::vector<uint8_t> vowels = m_game.Photo("play-vowel");
    // The six vowel buttons are the dialog's own orange pictures, not the plain stand-ins drawn when
    // a picture is missing.
    for (int k = 0; k < 6; k++) {
        const uint8_t* p = &vowels[((size_t)(415 + 12) * lextest::GameUnderX::kWidth + (size_t)(291 + 86 * k - 26)) * 3];
        EXPECT_TRUE(p[0] > p[2] + 80 && p[0] > p[1] + 30)
            << "vowel button " << k << " is " << (int)p[0] << "," << (int)p[1] << "," << (int)p[2];
    }
    ASSERT_TRUE(ClickUntilLog(291, 415, "CPlayState - a vowel was bought")); // A
    Figures bought = WaitFor("a vowel was bought");
    EXPECT_GT(bought.tokens, 0);
    EXPECT_LT(bought.tokens, 20);
    m_game.Photo("play-vowel-bought");

    // Leaving the program keeps the game.
    m_game.Key("ctrl+q");
    ClickUntilLog(446, 513, "CPlayState::Term() - Auto-saving"); // Yes
    EXPECT_EQ(m_game.WaitExit(30000), 0);
    std::string saved = SavedGameText();
    ASSERT_EQ(saved.size(), CPlayState::GetSaveSize()) << "no whole saved game after leaving";
    int32_t savedLevel, savedScore;
    memcpy(&savedLevel, saved.data() + saved.size() - 240, 4);
    memcpy(&savedScore, saved.data() + saved.size() - 236, 4);
    EXPECT_EQ(savedLevel, 1);
    EXPECT_EQ(savedScore, bought.score);

    // The next run continues it where it was left: the same grid and the same tokens.
    ASSERT_TRUE(StartToTitle());
    ASSERT_TRUE(ChooseMode(272)); // Continue, above Classic now that a game is saved
    std::string resumedGrid;
    Figures resumed;
    ASSERT_TRUE(m_game.WaitForLog("CPlayState - a saved game was continued"));
    ASSERT_TRUE(Last("a saved game was continued", &resumed, &resumedGrid));
    EXPECT_EQ(resumedGrid, grid);
    EXPECT_EQ(resumed.tokens, bought.tokens);
    EXPECT_EQ(resumed.score, bought.score);
    EXPECT_EQ(resumed.level, 1);
    m_game.Photo("play-continued");

    // Shuffles spend the tokens; at none left the final guess opens, and a wrong guess ends it.
    int left = bought.tokens;
    for (int n = 1; n <= 20 && left > 0; n++) {
        ClickUntil(kStrategyShuffle, "the grid was shuffled", n);
        Figures f;
        ASSERT_TRUE(Last("the grid was shuffled", &f));
        ASSERT_LT(f.tokens, left) << "a shuffle cost nothing";
        left = f.tokens;
    }
    EXPECT_EQ(WaitFor("out of tokens, the final guess opens").tokens, 0);
    m_game.Settle();
    m_game.Type("a dog barks");
    m_game.Key("Return", false);
    EXPECT_EQ(WaitFor("the guess was wrong").tokens, 0);
    WaitFor("the game is over");
}

// A chain left standing (not played) and then a press on a tile away from it starts a new word, and
// the drag from that tile takes every tile it passes, however quick: the word is played whole on
// Return. (The press puts the other tiles back at rest, and a drag that comes within the same frame
// finds them on their way there.)
TEST_F(PlayE2E, StrategyADragAfterAChainLeftStandingTakesEveryTile)
{
    ASSERT_TRUE(StartToTitle());
    ASSERT_TRUE(ChooseMode(408)); // Strategy
    Figures start = WaitFor("the level stands");
    std::string grid;
    ASSERT_TRUE(Last("the level stands", &start, &grid));
    m_game.Settle();
    m_game.Key("Return"); // past the first game's how-to-play page

    std::string word;
    std::vector<std::pair<int, int>> path = lextest::FindThreeLetterWord(grid, lextest::CommonThreeLetterWords(), &word);
    ASSERT_EQ(path.size(), 3u) << "no common word on the grid " << grid;
    // Three tiles in a row, none on the word's path nor beside its first tile, left as a chain that
    // Return does not play (when they spell a word after all, it is played and counted).
    auto col = [](int x) { return (x - lextest::PlayTileX(0)) / 66; };
    auto row = [](int y) { return (y - lextest::PlayTileY(0)) / 69; };
    std::vector<std::pair<int, int>> standing;
    for (int r = 0; r < 7 && standing.empty(); r++)
        for (int c = 0; c + 2 < 7 && standing.empty(); c++) {
            bool clear = true;
            for (int k = 0; k < 3; k++) {
                for (size_t i = 0; i < path.size(); i++)
                    clear = clear && !(col(path[i].first) == c + k && row(path[i].second) == r);
                clear = clear && (abs(col(path[0].first) - (c + k)) > 1 || abs(row(path[0].second) - r) > 1);
            }
            if (clear)
                for (int k = 0; k < 3; k++)
                    standing.push_back({ lextest::PlayTileX(c + k), lextest::PlayTileY(r) });
        }
    ASSERT_EQ(standing.size(), 3u);
    m_game.Drag(standing);
    m_game.Key("Return");
    int played = m_game.LogCount("CPlayState - a word was accepted");
    m_game.Drag(path, "0");
    m_game.Settle();
    m_game.Key("Return");
    EXPECT_EQ(m_game.LogCount("CPlayState - a word was accepted"), played + 1) << word << " was not played whole";
    EXPECT_EQ(m_game.TopScreen(), "PLAY");
}

// A saved game whose file passes its check but whose play screen stands in a sub-state no game is
// ever kept in is refused on Continue, as a damaged one is: the load-error box over the title, never
// a play screen stuck in that sub-state.
TEST_F(PlayE2E, ClassicSavedInASubStateOutOfRangeIsRefusedOnContinue)
{
    ASSERT_TRUE(StartToTitle());
    ASSERT_TRUE(ChooseMode(318)); // Classic
    WaitFor("the level stands");
    m_game.Settle();
    m_game.Key("Return");
    m_game.Key("ctrl+q");
    ClickUntilLog(446, 513, "CPlayState::Term() - Auto-saving"); // Yes
    ASSERT_EQ(m_game.WaitExit(30000), 0);
    std::string saved = SavedGameText();
    ASSERT_EQ(saved.size(), CPlayState::GetSaveSize());
    std::string file;
    for (const auto& entry : std::filesystem::directory_iterator(m_game.UserFile("")))
        if (entry.path().extension() == ".sav")
            file = entry.path().string();
    ASSERT_FALSE(file.empty());

    for (int32_t sub : { 999, -1 }) {
        SCOPED_TRACE(sub);
        // The sub-state stands 56 bytes before the end of the image; the file is written as the
        // game writes it, so its check passes.
        std::string image = saved;
        memcpy(&image[image.size() - 56], &sub, 4);
        std::vector<uint8_t> block(100000, 0);
        ASSERT_TRUE(qorEncryptFromBuf(reinterpret_cast<const unsigned char*>(image.data()), (int)image.size(),
            reinterpret_cast<char*>(block.data()), (int)block.size(), 0));
        block[99905] = 3; // the format's version
        block[99910] = 0; // Classic
        ASSERT_TRUE(lextest::WriteFile(file, std::string(block.begin(), block.end())));

        int refusals = m_game.LogCount("CPlayState::Load() - the saved sub-states");
        ASSERT_TRUE(StartToTitle());
        ASSERT_TRUE(ChooseMode(272)); // Continue
        EXPECT_TRUE(m_game.WaitForLog("CPlayState::Load() - the saved sub-states", refusals + 1));
        EXPECT_TRUE(m_game.WaitForScreen("MESSAGEBOX"));
        m_game.Photo(sub < 0 ? "play-substate-refused-minus1" : "play-substate-refused-999");
        EXPECT_EQ(m_game.OpenScreens().front(), "TITLE");
        m_game.Stop();
    }
}

// A wrong guess says so, in a box over the game with what it cost, rather than closing with only the
// turn count dropping; OK goes back to the game.
TEST_F(PlayE2E, ClassicAWrongGuessSaysSoAndWhatItCost)
{
    ASSERT_TRUE(lextest::CanReadPictureText()) << "tesseract and ImageMagick read the box (scripts/setup)";
    ASSERT_TRUE(StartToTitle());
    ASSERT_TRUE(ChooseMode(318)); // Classic
    WaitFor("the level stands");
    m_game.Settle();
    m_game.Key("Return");
    ASSERT_TRUE(ClickUntilLog(kClassicGuess[0], kClassicGuess[1], "Screen GUESS opens"));
    m_game.Settle();
    m_game.Type("a dog barks");
    int boxes = m_game.LogCount("Screen MESSAGEBOX opens");
    m_game.Key("Return", false);
    EXPECT_EQ(WaitFor("the guess was wrong").turns, 19);
    ASSERT_TRUE(m_game.WaitForLog("Screen MESSAGEBOX opens", boxes + 1)) << "the wrong guess showed nothing";
    m_game.MoveMouse(100, 100);
    std::vector<uint8_t> box = m_game.Photo("play-wrong-guess");
    std::string read = lextest::ReadPictureText(box, lextest::GameUnderX::kWidth, 262, 222, 500, 320, true, m_sDir);
    EXPECT_GE(lextest::WordsRead("Not quite!", read), 0.99) << read;
    EXPECT_GE(lextest::WordsRead("That is not the phrase, and the guess cost a turn.", read), 0.8) << read;
    m_game.Key("Return");
    EXPECT_EQ(m_game.TopScreen(), "PLAY");
}

// The game-over sign says the whole phrase stands on the board: a click that comes while the board
// still reveals it (an impatient player clicks through the sign) opens the name box only once every
// letter shows, never over a board frozen part-way, as the box stops the game's clock.
TEST_F(PlayE2E, StrategyTheNameBoxOpensOverTheWholePhrase)
{
    ASSERT_TRUE(StartToTitle());
    ASSERT_TRUE(ChooseMode(408)); // Strategy
    Figures start = WaitFor("the level stands");
    std::string grid;
    ASSERT_TRUE(Last("the level stands", &start, &grid));
    m_game.Settle();
    m_game.Key("Return");
    // A word, so the game ends with a score to put a name to.
    std::string word;
    std::vector<std::pair<int, int>> path = lextest::FindThreeLetterWord(grid, lextest::CommonThreeLetterWords(), &word);
    ASSERT_EQ(path.size(), 3u) << "no common word on the grid " << grid;
    m_game.Drag(path);
    m_game.Key("Return", false);
    Figures made = WaitFor("a word was accepted");
    ASSERT_GT(made.score, 0);
    int left = made.tokens;
    for (int n = 1; n <= 20 && left > 0; n++) {
        ClickUntil(kStrategyShuffle, "the grid was shuffled", n);
        Figures f;
        ASSERT_TRUE(Last("the grid was shuffled", &f));
        left = f.tokens;
    }
    WaitFor("out of tokens, the final guess opens");
    m_game.Settle();
    m_game.Type("a dog barks");
    m_game.Key("Return", false);
    WaitFor("the game is over");
    // Clicks from the moment the game is over until well after the sign has slid in and the
    // board has begun its reveal.
    m_game.ClickBurst(100, 120, 120);
    if (m_game.TopScreen() != "SCORENAME") {
        m_game.WaitStill();
        m_game.Click(100, 120);
    }
    ASSERT_TRUE(m_game.WaitForScreen("SCORENAME"));
    m_game.MoveMouse(100, 700);
    std::vector<uint8_t> shot = m_game.Photo("play-name-box-over-the-phrase");
    // The board's cells of "the cat naps": none is still the blank blue of a hidden letter.
    const int cells[] = { 339, 371, 402, 468, 499, 530, 596, 627, 658, 690 };
    for (int x : cells) {
        const uint8_t* p = &shot[((size_t)90 * lextest::GameUnderX::kWidth + (size_t)x) * 3];
        bool hidden = abs(p[0] - 90) < 25 && abs(p[1] - 138) < 25 && abs(p[2] - 191) < 25;
        EXPECT_FALSE(hidden) << "the cell at x " << x << " is still hidden under the name box";
    }
}

namespace {

// Makes dir a folder in which no file can be made (the game's open files stay writable), as a full
// disk leaves it: read-only for a player, immutable for the superuser, whom permissions do not stop.
// False when neither holds here.
bool MakeFolderRefuseNewFiles(const std::string& dir)
{
    auto refuses = [&dir]() {
        std::string probe = dir + "/.probe-" + std::to_string(getpid());
        FILE* f = fopen(probe.c_str(), "w");
        if (!f)
            return true;
        fclose(f);
        remove(probe.c_str());
        return false;
    };
    if (system(("chmod a-w '" + dir + "'").c_str()) == 0 && refuses())
        return true;
    return system(("chattr +i '" + dir + "' 2>/dev/null").c_str()) == 0 && refuses();
}

void LetFolderTakeNewFiles(const std::string& dir)
{
    if (system(("chattr -i '" + dir + "' 2>/dev/null; chmod u+w '" + dir + "'").c_str()) != 0)
        ADD_FAILURE() << "cannot make " << dir << " writable again";
}

// Lets the folder take files again however the test ends, so its tree can be removed.
struct FolderRefusal {
    std::string sDir;
    ~FolderRefusal()
    {
        if (!sDir.empty())
            LetFolderTakeNewFiles(sDir);
    }
    void End()
    {
        LetFolderTakeNewFiles(sDir);
        sDir.clear();
    }
};

} // namespace

// Leaving a game that cannot be saved (no file can be made in the user folder, as on a full disk):
// the save error box stands over the game, which stays open, as a direct save does, rather than the
// title taking the player away from a game that is then lost. Once files can be made again, the same
// way out leaves with the game saved.
TEST_F(PlayE2E, ClassicLeftWhenItCannotBeSavedStaysOpenAndSaysSo)
{
    ASSERT_TRUE(StartToTitle());
    ASSERT_TRUE(ChooseMode(318)); // Classic
    WaitFor("the level stands");
    m_game.Settle();
    m_game.Key("Return");
    const std::string folder = m_game.UserFile("");
    FolderRefusal refusal;
    if (!MakeFolderRefuseNewFiles(folder))
        GTEST_SKIP() << "no way here to keep files from being made in " << folder;
    refusal.sDir = folder;

    int titles = m_game.LogCount("Screen TITLE opens");
    ASSERT_TRUE(ClickUntilLog(89, 750, "Screen QUIT opens"));
    m_game.Settle();
    ASSERT_TRUE(ClickUntilLog(512, 439, "Screen QUIT closes")); // to the title
    m_game.WaitStill();
    bool told = m_game.WaitForLog("CPlayState - the game cannot be saved, so it stays open");
    m_game.MoveMouse(100, 700);
    std::vector<uint8_t> shot = m_game.Photo("play-leave-unsaved");
    refusal.End();
    EXPECT_TRUE(told);
    EXPECT_EQ(m_game.LogCount("Screen TITLE opens"), titles) << "the game was left for the title unsaved";
    std::vector<std::string> open = m_game.OpenScreens();
    ASSERT_FALSE(open.empty());
    EXPECT_EQ(open.back(), "MESSAGEBOX");
    ASSERT_GE(open.size(), 2u);
    EXPECT_EQ(open[open.size() - 2], "PLAY");
    if (lextest::CanReadPictureText()) {
        std::string read = lextest::ReadPictureText(shot, lextest::GameUnderX::kWidth, 262, 280, 500, 220, true, m_sDir);
        EXPECT_GE(lextest::WordsRead("Sorry, the game could not be saved, so it stays open", read), 0.8) << read;
    }

    m_game.Key("Return"); // OK: back to the game
    EXPECT_EQ(m_game.TopScreen(), "PLAY");
    ASSERT_TRUE(ClickUntilLog(89, 750, "Screen QUIT opens"));
    m_game.Settle();
    ASSERT_TRUE(ClickUntilLog(512, 439, "Screen TITLE opens"));
    EXPECT_EQ(SavedGameText().size(), CPlayState::GetSaveSize()) << "no whole saved game after leaving";
}

// The close box asks as Quit does. With the user folder refusing new files, and then with a folder
// standing in the saved game's place (the save's last step, the rename, fails), the game stays open
// under the box that says so, with the true cause and its title; the session's end (SIGTERM) is not
// refused. Once the way is clear, the close box ends the program with the game saved.
TEST_F(PlayE2E, ClassicClosedWhenItCannotBeSavedStaysOpenAndSaysWhy)
{
    ASSERT_TRUE(StartClassicInPlay());
    const std::string folder = m_game.UserFile("");
    FolderRefusal refusal;
    if (!MakeFolderRefuseNewFiles(folder))
        GTEST_SKIP() << "no way here to keep files from being made in " << folder;
    refusal.sDir = folder;

    struct Case {
        const char* what;
        const char* cause; // the log's words for the cause the box gives
    };
    const Case cases[] = {
        { "a folder that refuses new files", "The game's folder does not let files be written in it" },
        { "a folder in the saved game's place", "Something that is not a saved game (a folder, say) stands in its place" },
    };
    std::string savePath;
    for (const Case& c : cases) {
        if (c.cause == cases[1].cause) {
            // The path the refused trial named, now taken by a folder in a folder that takes files.
            std::string log = m_game.Log();
            const std::string beside = "no saved game can be written beside ";
            size_t at = log.find(beside);
            ASSERT_NE(at, std::string::npos);
            at += beside.size();
            savePath = log.substr(at, log.find(" (", at) - at);
            refusal.End();
            remove(savePath.c_str());
            ASSERT_EQ(mkdir(savePath.c_str(), 0755), 0) << savePath;
            m_game.Key("Return"); // the first box's OK
        }
        int boxes = m_game.LogCount("Screen MESSAGEBOX opens");
        ASSERT_TRUE(m_game.CloseBox());
        ASSERT_TRUE(m_game.WaitForLog("Screen MESSAGEBOX opens", boxes + 1)) << c.what << ": no box";
        m_game.MoveMouse(100, 700);
        std::vector<uint8_t> shot = m_game.Photo(std::string("play-closed-unsaved-") + (savePath.empty() ? "1" : "2"));
        EXPECT_TRUE(m_game.Running()) << c.what << ": the close box ended the game unsaved";
        EXPECT_NE(m_game.Log().find(std::string("the game could not be saved: ") + c.cause), std::string::npos)
            << c.what;
        std::vector<std::string> open = m_game.OpenScreens();
        ASSERT_GE(open.size(), 2u);
        EXPECT_EQ(open.back(), "MESSAGEBOX");
        EXPECT_EQ(open[open.size() - 2], "PLAY");
        if (lextest::CanReadPictureText()) {
            std::string read = lextest::ReadPictureText(shot, lextest::GameUnderX::kWidth, 262, 200, 500, 340, true, m_sDir);
            EXPECT_GE(lextest::WordsRead(std::string("Not saved Sorry, the game could not be saved, so it stays open ") + c.cause, read), 0.7)
                << c.what << ": " << read;
        }
    }

    rmdir(savePath.c_str());
    m_game.Key("Return");
    ASSERT_TRUE(m_game.CloseBox());
    EXPECT_EQ(m_game.WaitExit(60000), 0);
    EXPECT_EQ(SavedGameText().size(), CPlayState::GetSaveSize()) << "no whole saved game after the close box";
}

// Ctrl+Q asks before leaving a game that leaving keeps. With a game that cannot be saved the box
// that opens says so before the player answers anything (never "It is saved"), and the game stays
// open under it, as under the close box; once files can be made again, Ctrl+Q asks its question
// and Yes ends the program with the game saved.
TEST_F(PlayE2E, ClassicQuitByCtrlQWhenItCannotBeSavedSaysSoBeforeTheAnswer)
{
    ASSERT_TRUE(StartClassicInPlay());
    const std::string folder = m_game.UserFile("");
    FolderRefusal refusal;
    if (!MakeFolderRefuseNewFiles(folder))
        GTEST_SKIP() << "no way here to keep files from being made in " << folder;
    refusal.sDir = folder;

    {
        int boxes = m_game.LogCount("Screen MESSAGEBOX opens");
        m_game.Key("ctrl+q", false);
        ASSERT_TRUE(m_game.WaitForLog("Screen MESSAGEBOX opens", boxes + 1)) << "no box";
        m_game.MoveMouse(100, 700);
        std::vector<uint8_t> shot = m_game.Photo("play-quit-unsaved");
        EXPECT_NE(m_game.Log().find("the game could not be saved: The game's folder does not let files be written"),
            std::string::npos);
        std::vector<std::string> open = m_game.OpenScreens();
        ASSERT_GE(open.size(), 2u);
        EXPECT_EQ(open.back(), "MESSAGEBOX");
        EXPECT_EQ(open[open.size() - 2], "PLAY");
        if (lextest::CanReadPictureText()) {
            std::string read = lextest::ReadPictureText(shot, lextest::GameUnderX::kWidth, 262, 200, 500, 340, true, m_sDir);
            EXPECT_GE(lextest::WordsRead("Not saved Sorry, the game could not be saved, so it stays open", read), 0.7) << read;
            EXPECT_EQ(read.find("It is saved"), std::string::npos) << read;
        }
        m_game.Key("Return"); // the box's only answer, OK: back to the game
        EXPECT_TRUE(m_game.Running());
        EXPECT_EQ(m_game.TopScreen(), "PLAY");
    }

    refusal.End();
    int boxes = m_game.LogCount("Screen MESSAGEBOX opens");
    m_game.Key("ctrl+q", false);
    ASSERT_TRUE(m_game.WaitForLog("Screen MESSAGEBOX opens", boxes + 1));
    std::vector<uint8_t> shot = m_game.Photo("play-quit-question");
    if (lextest::CanReadPictureText()) {
        std::string read = lextest::ReadPictureText(shot, lextest::GameUnderX::kWidth, 262, 200, 500, 340, true, m_sDir);
        EXPECT_GE(lextest::WordsRead("Leave this game? It is saved, so you can continue it later.", read), 0.7) << read;
    }
    m_game.Key("Return", false); // Yes
    EXPECT_EQ(m_game.WaitExit(60000), 0);
    EXPECT_EQ(SavedGameText().size(), CPlayState::GetSaveSize()) << "no whole saved game after Ctrl+Q";
}

// The session's end is not refused: SIGTERM with the game unsaveable ends the program, which saves
// what it can on the way out.
TEST_F(PlayE2E, ClassicEndedBySigtermWhenItCannotBeSavedStillEnds)
{
    ASSERT_TRUE(StartClassicInPlay());
    FolderRefusal refusal;
    if (!MakeFolderRefuseNewFiles(m_game.UserFile("")))
        GTEST_SKIP() << "no way here to keep files from being made";
    refusal.sDir = m_game.UserFile("");
    kill(m_game.Pid(), SIGTERM);
    EXPECT_EQ(m_game.WaitExit(60000), 0) << "the session's end was refused";
}

// A level's opening spin is seen whole: the play screen's opening transition holds the loop with the
// board still, and the spin is under way on the game's clock only from the first frame after it,
// not most of a second into it.
TEST_F(PlayE2E, ClassicTheOpeningSpinStartsWhenTheBoardIsSeen)
{
    ASSERT_TRUE(StartToTitle());
    ASSERT_TRUE(ChooseMode(318)); // Classic
    const std::string line = "CPlayState - the first frame after the opening transition, ";
    ASSERT_TRUE(m_game.WaitForLog(line)) << "no first frame of the spin";
    std::string log = m_game.Log();
    size_t at = log.find(line);
    int into = -1;
    ASSERT_EQ(sscanf(log.c_str() + at + line.size(), "%d ms", &into), 1);
    // The first frame's step of the game's clock, at most 100 ms, and nothing from the transition.
    EXPECT_GE(into, 0);
    EXPECT_LE(into, 100) << "the spin had run " << into << " ms behind the transition";
    EXPECT_LT(at, log.find("CPlayState - the level stands"));
}

// The guess forgives one letter wrong, missing or extra on a phrase of more than 20 letters and
// spaces; the how-to-play page on guessing of each mode says so, so a player is never surprised by it.
TEST_F(PlayE2E, TheGuessingPagesTellOfTheForgivenLetter)
{
    ASSERT_TRUE(lextest::CanReadPictureText()) << "tesseract and ImageMagick read the page (scripts/setup)";
    const struct {
        const char* mode;
        int y; // the mode's button on the mode dialog
        int page; // the guessing page among the mode's pages
        const char* wording;
    } modes[] = {
        { "classic", 318, 8, "On a phrase of more than 20 letters and spaces, one letter wrong, missing or extra is forgiven." },
        { "strategy", 408, 6, "on a phrase of more than 20 letters and spaces one letter wrong, missing or extra is forgiven." },
    };
    for (const auto& m : modes) {
        SCOPED_TRACE(m.mode);
        ASSERT_TRUE(StartToTitle());
        ASSERT_TRUE(ChooseMode(m.y));
        ASSERT_TRUE(m_game.WaitForScreen("GAMEPLAY")); // the mode's first game opens its pages
        m_game.Settle();
        for (int page = 2; page <= m.page; page++) {
            ASSERT_TRUE(m_game.ClickControl(CMD_TIPS_NEXT)) << "page " << page;
            m_game.Settle();
        }
        m_game.MoveMouse(10, 10);
        std::vector<uint8_t> shot = m_game.Photo(std::string("play-help-guessing-") + m.mode);
        // The page's wording, dark on the light page under its heading and example tiles.
        std::string read = lextest::ReadPictureText(shot, lextest::GameUnderX::kWidth, 200, 300, 630, 240, false, m_sDir);
        EXPECT_GE(lextest::WordsRead(m.wording, read), 0.8) << read;
        m_game.Stop();
    }
}

// The first level of a mode opens with its how-to-play page standing over the board; Escape there
// is the way to the game menu, as from every other moment of play: the page goes and the menu
// stands in its place, over the level.
static void EscapeOnTheOpeningPageOpensTheMenu(lextest::GameUnderX& game, int modeY, const std::function<bool(int)>& choose)
{
    ASSERT_TRUE(choose(modeY));
    ASSERT_TRUE(game.WaitForScreen("GAMEPLAY")) << "no how-to-play page at the level's opening";
    game.Settle();
    game.Key("Escape");
    ASSERT_TRUE(game.WaitForLog("Screen MENU opens")) << "Escape on the opening page opened no menu";
    EXPECT_TRUE(game.WaitForScreen("MENU"));
    std::vector<std::string> open = game.OpenScreens();
    EXPECT_EQ(std::count(open.begin(), open.end(), "GAMEPLAY"), 0) << "the page still stands under the menu";
}

TEST_F(PlayE2E, ClassicEscapeOnTheOpeningPageOpensTheMenu)
{
    ASSERT_TRUE(StartToTitle());
    EscapeOnTheOpeningPageOpensTheMenu(m_game, 318, [this](int y) { return ChooseMode(y); });
}

TEST_F(PlayE2E, StrategyEscapeOnTheOpeningPageOpensTheMenu)
{
    ASSERT_TRUE(StartToTitle());
    EscapeOnTheOpeningPageOpensTheMenu(m_game, 408, [this](int y) { return ChooseMode(y); });
}

// The longest chain the grid allows, twelve tiles, stands whole in the word panel beside the board:
// nothing of it is drawn outside the panel (past its left edge, or under the Submit button), and
// the word reads whole there; in both modes that have the panel.
TEST_F(PlayE2E, ATwelveLetterChainFitsItsBox)
{
    for (int modeY : { 318, 408 }) { // Classic, Strategy
        SCOPED_TRACE(modeY == 318 ? "classic" : "strategy");
        TwelveLetterChainFitsItsBox(modeY);
        m_game.Stop();
    }
}

void PlayE2E::TwelveLetterChainFitsItsBox(int modeY)
{
    ASSERT_TRUE(StartToTitle());
    ASSERT_TRUE(ChooseMode(modeY));
    std::string grid;
    Figures start = WaitFor("the level stands");
    ASSERT_TRUE(Last("the level stands", &start, &grid));
    m_game.Settle();
    m_game.Key("Return"); // past the first game's how-to-play page
    m_game.MoveMouse(10, 10);
    std::vector<uint8_t> before = m_game.Settle();
    // Along the top row, then back along the second: twelve neighbouring tiles.
    std::vector<std::pair<int, int>> path;
    std::string word;
    for (int c = 0; c < 7; c++)
        path.push_back({ lextest::PlayTileX(c), lextest::PlayTileY(0) }), word += grid[c];
    for (int c = 6; c >= 2; c--)
        path.push_back({ lextest::PlayTileX(c), lextest::PlayTileY(1) }), word += grid[8 + c];
    for (size_t q = word.find('Q'); q != std::string::npos; q = word.find('Q', q + 1))
        word.insert(q + 1, "U"); // a Qu tile shows two letters
    m_game.Drag(path);
    m_game.MoveMouse(10, 10);
    std::vector<uint8_t> after = m_game.Photo(std::string("play-twelve-letter-chain-") + (modeY == 318 ? "classic" : "strategy"));
    ASSERT_EQ(before.size(), after.size());
    // The panel's dark inset left of the Submit button, and around it the panel's frame, the button
    // and the wood beside them (the board and its highlights begin at x 420; the logo and the ribbon
    // above move on their own).
    const int left = 36, top = 405, right = 258, bottom = 525;
    int outside = 0, inside = 0;
    for (int y = 370; y < 560; y++)
        for (int x = 0; x < 420; x++) {
            size_t at = 3 * ((size_t)y * lextest::GameUnderX::kWidth + x);
            if (before[at] == after[at] && before[at + 1] == after[at + 1] && before[at + 2] == after[at + 2])
                continue;
            (x >= left && x < right && y >= top && y < bottom ? inside : outside)++;
        }
    EXPECT_GT(inside, 0) << "no word drawn in the panel";
    EXPECT_EQ(outside, 0) << "the chain is drawn outside its panel";
    if (lextest::CanReadPictureText()) {
        std::string read = lextest::ReadPictureText(after, lextest::GameUnderX::kWidth, left, top, right - left,
            bottom - top, true, m_sDir);
        read.erase(std::remove_if(read.begin(), read.end(), [](char c) { return !isalpha((unsigned char)c); }),
            read.end());
        EXPECT_EQ(read.size(), word.size()) << "read " << read << " for " << word;
    }
}

// Escape is the way to the game menu at every moment of play, also while the game waits for a
// click: at the level-end sign's "Click to continue", and in the next level's opening while its
// tiles spin in.
TEST_F(PlayE2E, EscapeAtTheLevelEndSignAndInTheLevelsOpeningOpensTheMenu)
{
    ASSERT_TRUE(StartClassicInPlay());
    ASSERT_TRUE(ClickUntilLog(kClassicGuess[0], kClassicGuess[1], "Screen GUESS opens"));
    m_game.Settle();
    m_game.Type(kPhrase);
    m_game.Key("Return", false);
    WaitFor("the game is saved at the level's end");
    m_game.WaitStill("CPlayState - the game is saved at the level's end"); // the sign stands
    m_game.Key("Escape", false);
    ASSERT_TRUE(m_game.WaitForLog("Screen MENU opens")) << "Escape at the level-end sign opened no menu";
    m_game.PhotoNow("play-menu-over-the-level-end-sign");
    m_game.Key("Escape", false); // the menu's Resume: the sign is there again
    ASSERT_TRUE(m_game.WaitForLog("Screen MENU closes"));
    m_game.Settle();
    m_game.Click(650, 500);
    ASSERT_TRUE(m_game.WaitForLog("CPlayState::SetSub_Reset() - ENTER (Level = 2"));
    m_game.Key("Escape", false);
    ASSERT_TRUE(m_game.WaitForLog("Screen MENU opens", 2)) << "Escape in the level's opening opened no menu";
    EXPECT_TRUE(m_game.WaitForScreen("MENU"));
    // The menu came while the tiles were still spinning in (they take 2.5 s), not after.
    std::string log = m_game.Log();
    size_t reset = log.find("CPlayState::SetSub_Reset() - ENTER (Level = 2");
    size_t menu = log.find("Screen MENU opens", log.find("Screen MENU closes"));
    EXPECT_LT(menu, log.find("CPlayState - the level stands", reset)) << "the menu opened only once the level stood";
}
