// Word submission on a real grid and chain: scoring with the tiles' multipliers, the turn, the
// reveal of the first letter on a stand-in phrase board, the power-ups a word uses, the new
// power-up it may leave, the party path, and the tiles sent flipping.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "PuzzleTestEnv.h"
#include "engine/Sprite.h"
#include "game/puzzle/GameStats.h"
#include "game/puzzle/LetterLogics.h"
#include "game/puzzle/LetterTracker.h"

using puzzletest::Cues;
using puzzletest::PuzzleTest;

namespace {

// A phrase board that holds one text: cells are its letters, one after another 32 pixels apart.
struct FakeBoard {
    std::string phrase;
    std::set<int> shown;
    struct Reveal {
        int code;
        DWORD start;
        DWORD step;
        int found;
    };
    std::vector<Reveal> reveals;
};
FakeBoard g_board;

struct Flight {
    int x0, y0, x1, y1, z, apexY;
    DWORD t0, t1;
    std::string set;
    int command;
    bool trail;
};
std::vector<Flight> g_flights;

struct FlyingScore {
    std::string word;
    DWORD start, end;
    int x, y, z, points, multiplier;
};
std::vector<FlyingScore> g_scores;
std::vector<int> g_tips;

struct PartyLog {
    bool hasPlayer = false;
    std::vector<std::string> events;
};
PartyLog g_party;

const PartyWordHooks_struct kPartyHooks = {
    [](const char* text, int points) {
        g_party.events.push_back("word " + std::string(text) + " " + std::to_string(points));
    },
    []() { return g_party.hasPlayer; },
    []() { g_party.events.push_back("reset"); },
    [](int ch) { g_party.events.push_back(std::string("revealed ") + (char)ch); },
    [](int ch) { g_party.events.push_back(std::string("tried ") + (char)ch); },
    [](const char* text, int total, int revealed) {
        g_party.events.push_back(
            "done " + std::string(text) + " " + std::to_string(total) + " " + std::to_string(revealed));
    },
};

int Count(const std::string& cue)
{
    int n = 0;
    for (const std::string& c : Cues())
        n += c == cue;
    return n;
}

const DWORD kNow = 10000;

class SubmitTest : public PuzzleTest {
protected:
    void SetUp() override
    {
        PuzzleTest::SetUp();
        for (const char* name : { "LetterAwardLogic", "LetterPartyAwardLogic" })
            ASSERT_NE(nullptr, g_Kez.GetLogicMgr()->AddLogic(puzzletest::Idle, name, 0));
        g_board = FakeBoard();
        g_board.phrase = "THE CAT SAT ON AN EASEL";
        g_flights.clear();
        g_scores.clear();
        g_tips.clear();
        g_party = PartyLog();
        g_pfnPhraseIsLetterAlreadyRevealed = [](int code) { return g_board.shown.count(code) > 0; };
        g_pfnPhraseRevealLetter = [](int code, DWORD start, DWORD step) {
            int found = 0;
            for (char ch : g_board.phrase)
                found += LU_CharToLetter(ch) == code;
            if (found)
                g_board.shown.insert(code);
            g_board.reveals.push_back({ code, start, step, found });
            return found;
        };
        g_pfnPhraseGetFirstLetterCoord = [](int code, int& x, int& y) {
            for (size_t i = 0; i < g_board.phrase.size(); i++)
                if (LU_CharToLetter(g_board.phrase[i]) == code) {
                    x = 211 + 32 * (int)i;
                    y = 100;
                    return true;
                }
            return false;
        };
        g_pfnRequestPopupTip = [](int tip, DWORD) { g_tips.push_back(tip); };
        g_pfnScoreAddFlyingGuessMeterScore = [](const char* word, DWORD start, DWORD end, int x, int y, int z,
                                                 int points, int multiplier, bool) {
            g_scores.push_back({ word, start, end, x, y, z, points, multiplier });
        };
        g_pfnAddFlyingSprite
            = [](int x0, int y0, int x1, int y1, int z, int apexY, DWORD t0, DWORD t1, const char* set, int,
                  int command, int, bool, bool, bool trail) -> CSprite* {
            g_flights.push_back({ x0, y0, x1, y1, z, apexY, t0, t1, set, command, trail });
            return nullptr;
        };
        g_dwGameTime = kNow;
        g_nScore = 0;
        g_nTurns = 5;
        g_bAnyWord = false;
        g_bMorePowerups = false;
        g_GameStats.Clear();
        g_LetterTracker.Clear();
        CLetterChain::ResetGameWordStats();
        g_LetterChain.ResetWordStats();
        SetGrid({ "CATSDOG", "EATERSX", "QUITBAN", "HOLDMEN", "OPRSTUV", "WXYZABC", "DEFGHIJ" });
        AddWords({ "cat", "eat", "eater", "ate", "toe" });
    }

    void TearDown() override
    {
        g_pfnPhraseIsLetterAlreadyRevealed = nullptr;
        g_pfnPhraseRevealLetter = nullptr;
        g_pfnPhraseGetFirstLetterCoord = nullptr;
        g_pfnRequestPopupTip = nullptr;
        g_pfnScoreAddFlyingGuessMeterScore = nullptr;
        g_pfnAddFlyingSprite = nullptr;
        g_pPartyWordHooks = nullptr;
        g_nPlayMode = PLAYMODE_CLASSIC;
        PuzzleTest::TearDown();
    }

    void Chain(std::initializer_list<std::pair<int, int>> cows)
    {
        for (auto cow : cows)
            Press(cow.first, cow.second);
    }
    static CGridLetter* Cell(int col, int row) { return g_GridMgr.GetGridLetterAtCow(col, row); }
    void PutPowerup(int col, int row, int id)
    {
        ASSERT_TRUE(Cell(col, row)->AddPowerup(id, X(col), Y(row))) << id;
    }
    static int PowerupsOnGrid()
    {
        int n = 0;
        for (int col = 0; col < 7; col++)
            for (int row = 0; row < 7; row++)
                n += Cell(col, row)->GetPowerupSprite() != nullptr;
        return n;
    }
};

} // namespace

TEST_F(SubmitTest, DictionaryWordScoresUsesATurnRevealsAndFlipsItsTiles)
{
    Chain({ { 0, 0 }, { 1, 0 }, { 2, 0 } });
    ASSERT_TRUE(g_LetterChain.SubmitWord());

    EXPECT_EQ(175, g_nScore);
    EXPECT_EQ(4, g_nTurns);
    EXPECT_EQ(1, g_nNumWordsMade);
    EXPECT_EQ(1, g_GameStats.GetLevelWords());
    EXPECT_EQ(1, g_GameStats.GetLevelPhraseLetters());
    EXPECT_STREQ("cat", g_LetterChain.GetBestWordString());
    EXPECT_EQ(175, g_LetterChain.GetBestWordPoints());
    EXPECT_EQ(175, CLetterChain::GetBestGameWordPoints());

    // C shows in the phrase once, starting one second on; the tracker marks it.
    ASSERT_EQ(1u, g_board.reveals.size());
    EXPECT_EQ(LU_CharToLetter('C'), g_board.reveals[0].code);
    EXPECT_EQ(kNow + 1000, g_board.reveals[0].start);
    EXPECT_EQ(500u, g_board.reveals[0].step);
    EXPECT_TRUE(g_LetterTracker.IsLetterUsed(LU_CharToLetter('C')));

    // The score flies from the last tile; a star flies from the first tile to the C cell.
    ASSERT_EQ(1u, g_scores.size());
    EXPECT_EQ("cat", g_scores[0].word);
    EXPECT_EQ(kNow + 950, g_scores[0].start);
    EXPECT_EQ(kNow + 1700, g_scores[0].end);
    EXPECT_EQ(X(2), g_scores[0].x);
    EXPECT_EQ(Y(0), g_scores[0].y);
    EXPECT_EQ(175, g_scores[0].points);
    EXPECT_EQ(1, g_scores[0].multiplier);
    ASSERT_EQ(1u, g_flights.size());
    EXPECT_EQ("GAME_STAR", g_flights[0].set);
    EXPECT_EQ(X(0), g_flights[0].x0);
    EXPECT_EQ(211 + 32 * 4, g_flights[0].x1);
    EXPECT_EQ(100 - 32, g_flights[0].apexY);
    EXPECT_EQ(45173, g_flights[0].command);
    EXPECT_TRUE(g_flights[0].trail);
    EXPECT_EQ(std::vector<int>({ 4 }), g_tips);

    for (int col = 0; col < 3; col++)
        EXPECT_EQ(GRIDTILE_FLIP_START, Cell(col, 0)->GetSpriteLogicState()) << col;
    EXPECT_EQ(GRIDTILE_AT_REST, Cell(3, 0)->GetSpriteLogicState());
    EXPECT_EQ(0, g_LetterChain.GetNumLinks());
    EXPECT_FALSE(g_LetterChain.IsDirty()); // the panel keeps the word until the chain changes
    EXPECT_EQ(1, Count("SubmitWordGood"));
    EXPECT_EQ(0, Utils_GetNumSpritesWithID(SPRITEID_BIGWORDAWARD));
}

TEST_F(SubmitTest, RevealSoundsAndTipsFollowWhatThePhraseHeld)
{
    // A letter already shown: the cue for it, no star, no tip; a letter not in the phrase: tip 5.
    g_board.shown.insert(LU_CharToLetter('T'));
    SetGrid({ "TOEXXXX", "ATEXXXX", "XXXXXXX", "XXXXXXX", "XXXXXXX", "XXXXXXX", "XXXXXXX" });
    Chain({ { 0, 0 }, { 1, 0 }, { 2, 0 } });
    ASSERT_TRUE(g_LetterChain.SubmitWord());
    EXPECT_EQ(1, Count("LetterAlreadyRevealed"));
    EXPECT_TRUE(g_flights.empty());
    EXPECT_TRUE(g_tips.empty());
    EXPECT_EQ(0, g_GameStats.GetLevelPhraseLetters());

    g_board.phrase = "NO SUCH LETTER";
    SetGrid({ "TOEXXXX", "ATEXXXX", "XXXXXXX", "XXXXXXX", "XXXXXXX", "XXXXXXX", "XXXXXXX" });
    Chain({ { 0, 1 }, { 1, 1 }, { 2, 1 } });
    ASSERT_TRUE(g_LetterChain.SubmitWord());
    EXPECT_EQ(1, Count("LetterNotInPhrase"));
    EXPECT_EQ(std::vector<int>({ 5 }), g_tips);
}

TEST_F(SubmitTest, MultipliersMultiplyTheScoreButNotThePanel)
{
    PutPowerup(0, 0, POWERUP_MULTI2);
    PutPowerup(2, 0, POWERUP_MULTI3);
    int before = PowerupsOnGrid();
    Chain({ { 0, 0 }, { 1, 0 }, { 2, 0 } });
    ASSERT_TRUE(g_LetterChain.SubmitWord());
    EXPECT_EQ(175 * 6, g_nScore);
    EXPECT_EQ(175, g_LetterChain.GetBestWordPoints());
    ASSERT_EQ(1u, g_scores.size());
    EXPECT_EQ(6, g_scores[0].multiplier);
    EXPECT_EQ(175 * 6, g_scores[0].points);
    EXPECT_EQ(1, Count("SubmitWordSpecial"));
    EXPECT_EQ(0, Count("SubmitWordGood"));
    // A word that used a power-up leaves none behind; the badges go with their flipping tiles.
    EXPECT_EQ(before, PowerupsOnGrid());
    EXPECT_EQ(2, CGridLetter::GetPowerupUsedCount(POWERUP_MULTI2)); // counted by both passes over the links
}

TEST_F(SubmitTest, FreeVowelOnAWordStartingWithItRevealsTwiceAndLeavesTheGrid)
{
    PutPowerup(1, 1, POWERUP_VOWEL_A + 1); // free E on the A of "eat"
    PutPowerup(6, 6, POWERUP_VOWEL_A + 1);
    Chain({ { 0, 1 }, { 1, 1 }, { 2, 1 } }); // e-a-t
    ASSERT_TRUE(g_LetterChain.SubmitWord());
    int e = LU_CharToLetter('E');
    ASSERT_EQ(2u, g_board.reveals.size());
    EXPECT_EQ(e, g_board.reveals[0].code);
    EXPECT_EQ(e, g_board.reveals[1].code);
    int found = g_board.reveals[0].found;
    EXPECT_EQ(3, found); // THE, EASEL
    EXPECT_EQ(kNow + 1000 + found * 500 + 500, g_board.reveals[1].start);
    EXPECT_FALSE(g_GridMgr.ExistPowerup(POWERUP_VOWEL_A + 1));
    EXPECT_EQ(1, Count("SubmitWordSpecial"));
}

TEST_F(SubmitTest, AWordStartingWithAVowelTakesThatVowelOffTheGrid)
{
    PutPowerup(6, 6, POWERUP_VOWEL_A); // free A, on no tile of the word
    Chain({ { 1, 1 }, { 2, 1 }, { 3, 1 } }); // a-t-e
    ASSERT_TRUE(g_LetterChain.SubmitWord());
    EXPECT_FALSE(g_GridMgr.ExistPowerup(POWERUP_VOWEL_A));
    EXPECT_TRUE(CGridLetter::IsPowerupAlreadyUsedForVowel(LU_CharToLetter('A')));
    EXPECT_EQ(1, Count("SubmitWordGood"));
}

TEST_F(SubmitTest, ExtraTurnsComeAfterTheWordsOwnTurnAndTokensFly)
{
    g_nTurns = 0;
    PutPowerup(0, 0, POWERUP_TURNS1);
    PutPowerup(1, 0, POWERUP_TURNS3);
    PutPowerup(2, 0, POWERUP_TOKEN);
    Chain({ { 0, 0 }, { 1, 0 }, { 2, 0 } });
    ASSERT_TRUE(g_LetterChain.SubmitWord());
    EXPECT_EQ(4, g_nTurns); // no turn to use at 0, then four extra
    EXPECT_EQ(1, Count("ExtraTurnAwarded"));
    ASSERT_EQ(2u, g_flights.size()); // the star and one token
    const Flight& token = g_flights[1];
    EXPECT_EQ("GAME_POWERUPS_TOKEN_SCALE", token.set);
    EXPECT_EQ(44209, token.command);
    EXPECT_EQ(X(2), token.x0);
    EXPECT_EQ(263, token.x1);
    EXPECT_EQ(619, token.y1);
    EXPECT_EQ(Y(0) - 100, token.apexY);
    DWORD duration = token.t1 - token.t0;
    EXPECT_EQ(0u, duration % 50);
    EXPECT_GE(duration, 700u);
    EXPECT_LE(duration, 1100u);
}

TEST_F(SubmitTest, AWordWithoutPowerupsLeavesAtMostOne)
{
    g_bMorePowerups = true; // 75% a tile: some word of a few leaves one
    int most = 0;
    for (int round = 0; round < 6; round++) {
        SetGrid({ "CATSDOG", "EATERSX", "QUITBAN", "HOLDMEN", "OPRSTUV", "WXYZABC", "DEFGHIJ" });
        for (int id = 1; id < POWERUP_COUNT; id++)
            g_GridMgr.RemovePowerup(id);
        CGridLetter::ResetPowerupCounts(false);
        Chain({ { 0, 0 }, { 1, 0 }, { 2, 0 } });
        ASSERT_TRUE(g_LetterChain.SubmitWord());
        int n = PowerupsOnGrid();
        EXPECT_LE(n, 1);
        most = std::max(most, n);
    }
    EXPECT_EQ(1, most);
}

TEST_F(SubmitTest, FiveLettersStartTheBigWordAward)
{
    Chain({ { 0, 1 }, { 1, 1 }, { 2, 1 }, { 3, 1 }, { 4, 1 } }); // e-a-t-e-r
    ASSERT_TRUE(g_LetterChain.SubmitWord());
    CSprite* award = g_Kez.GetDynamicMgr()->GetSpriteFromID(SPRITEID_BIGWORDAWARD);
    ASSERT_NE(nullptr, award);
    EXPECT_EQ(2500, award->GetZ());
    EXPECT_EQ(5, award->GetLogic()->m_nUser[AWARDLOGIC_USER_LENGTH]);
    EXPECT_EQ(0, award->GetLogic()->m_nUser[AWARDLOGIC_USER_SLOT]);
}

TEST_F(SubmitTest, PartyWordGoesToTheLocalPlayerOrStops)
{
    g_nPlayMode = PLAYMODE_PARTY;
    g_pPartyWordHooks = &kPartyHooks;
    Chain({ { 0, 0 }, { 1, 0 }, { 2, 0 } });
    // No local player: the statistics took the word, but score, turns and the chain are untouched.
    EXPECT_FALSE(g_LetterChain.SubmitWord());
    EXPECT_EQ(0, g_nScore);
    EXPECT_EQ(5, g_nTurns);
    EXPECT_EQ(1, g_GameStats.GetLevelWords());
    EXPECT_EQ(3, g_LetterChain.GetNumLinks());
    EXPECT_TRUE(g_board.reveals.empty());
    EXPECT_EQ(std::vector<std::string>({ "word cat 175" }), g_party.events);

    g_party = PartyLog();
    g_party.hasPlayer = true;
    ASSERT_TRUE(g_LetterChain.SubmitWord());
    EXPECT_EQ(
        std::vector<std::string>({ "word cat 175", "reset", "revealed c", "tried c", "done cat 175 1" }),
        g_party.events);
    EXPECT_EQ(175, g_nScore);
}
