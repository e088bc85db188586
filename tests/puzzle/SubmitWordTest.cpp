// Word submission on a real grid, chain and phrase board: scoring with the tiles' multipliers, the
// turn, the reveal of the first letter, the power-ups a word uses, the new power-up it may leave,
// the flights it starts, the party path, and the tiles sent flipping.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PuzzleTestEnv.h"
#include "engine/Sprite.h"
#include "game/puzzle/GameStats.h"
#include "game/puzzle/LetterLogics.h"
#include "game/puzzle/LetterTracker.h"
#include "core/puzzle/Phrase.h"
#include "game/puzzle/PhraseDisplay.h"
#include "game/shell/GenericLogics.h"
#include "game/kit/LogicSlots.h"
#include "game/puzzle/ScoreDisplays.h"
#include "lib/funcs/QorFuncSimpProjectile.h"
#include "game/puzzle/PlayRound.h"

using puzzletest::Cues;
using puzzletest::PuzzleTest;

namespace {

// The flights the word started, read off the flying sprites.
struct Flight {
    int x0, y0, x1, y1, z;
    DWORD t0, t1;
    int command;
    bool trail;
};
std::vector<Flight> Flights()
{
    std::vector<Flight> flights;
    CDynamicMgr* mgr = g_Kez.GetDynamicMgr();
    for (CDynamic* object = mgr->GetFirstSprite(); object; object = mgr->GetNextSprite()) {
        if (object->GetID() != 201)
            continue;
        LogicSlots slots(object->GetLogic());
        auto* path = static_cast<CQorFuncSimpProjectile*>(slots.m_pUserData);
        int x1 = 0, y1 = 0;
        path->GetPos((int)slots.m_dwTime2 + 100, x1, y1);
        flights.push_back({ object->GetX(), object->GetY(), x1, y1, object->GetZ(), slots.m_dwTime1,
            slots.m_dwTime2, (int)slots.m_nParam1, slots.m_nParam5 != 0 });
    }
    return flights;
}

// Word 3 of a phrase cell's logic record: when its reveal starts.
DWORD RevealStart(int cell)
{
    return (DWORD)g_PhraseDisplay.GetLetter(cell)->GetSprite()->GetLogic()->m_nUser[3];
}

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
    nullptr,
    nullptr,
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
        ASSERT_NE(nullptr, g_Kez.GetLogicMgr()->AddLogic(PhraseLetterLogic, PHRASELETTER_LOGIC_NAME, 0));
        ASSERT_NE(nullptr, g_Kez.GetLogicMgr()->AddLogic(FlyingObjectLogic, "FlyingObjectLogic", 0));
        SetPhrase("THE CAT SAT ON AN EASEL");
        g_scores.clear();
        g_tips.clear();
        g_party = PartyLog();
        g_pfnRequestPopupTip = [](int tip, DWORD) { g_tips.push_back(tip); };
        g_tapFlyingGuessMeterScore = [](const char* word, DWORD start, DWORD end, int x, int y, int z,
                                                 int points, int multiplier, bool) {
            g_scores.push_back({ word, start, end, x, y, z, points, multiplier });
        };
        g_dwGameTime = kNow;
        Play_SetScore(0);
        Play_SetTurns(5);
        g_bAnyWord = false;
        Play_SetMorePowerups(false);
        g_GameStats.Clear();
        g_LetterTracker.Clear();
        CLetterChain::ResetGameWordStats();
        g_LetterChain.ResetWordStats();
        SetGrid({ "CATSDOG", "EATERSX", "QUITBAN", "HOLDMEN", "OPRSTUV", "WXYZABC", "DEFGHIJ" });
        AddWords({ "cat", "eat", "eater", "ate", "toe" });
    }

    void TearDown() override
    {
        g_PhraseDisplay.Term();
        g_PhraseDisplay.Clear();
        g_pfnRequestPopupTip = nullptr;
        g_tapFlyingGuessMeterScore = nullptr;
        g_pPartyWordHooks = nullptr;
        Play_SetMode(PLAYMODE_CLASSIC);
        PuzzleTest::TearDown();
    }

    void SetPhrase(const char* text)
    {
        g_PhraseDisplay.Term();
        g_PhraseDisplay.Clear();
        ASSERT_TRUE(m_phrase.Init(1, "SAYINGS", text, "", 0));
        ASSERT_TRUE(g_PhraseDisplay.Init(&m_phrase));
    }
    // The board index of the nth (0-based) cell holding that letter, -1 when none.
    static int CellOf(char ch, int nth)
    {
        for (int i = 0; i < g_PhraseDisplay.GetNumLetters(); i++)
            if (g_PhraseDisplay.GetLetter(i)->GetLetter() == LU_CharToLetter(ch) && nth-- == 0)
                return i;
        return -1;
    }
    static bool Displayed(int cell) { return g_PhraseDisplay.GetLetter(cell)->IsDisplayed(); }

    void Chain(std::initializer_list<std::pair<int, int>> cows)
    {
        for (auto cow : cows)
            Press(cow.first, cow.second);
    }
    static CGridLetter* Cell(int col, int row) { return g_GridMgr.GetGridLetterAtCow(col, row); }
    void PutPowerup(int col, int row, int id) { ASSERT_TRUE(g_GridMgr.PlacePowerup(col, row, id)) << id; }
    static int PowerupsOnGrid()
    {
        int n = 0;
        for (int col = 0; col < 7; col++)
            for (int row = 0; row < 7; row++)
                n += g_GridMgr.GetPowerupAtCow(col, row) != POWERUP_NONE;
        return n;
    }

    CPhrase m_phrase;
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

    // C shows in the phrase once, starting one second on, and nothing else does; the tracker marks it.
    int c = CellOf('C', 0);
    EXPECT_TRUE(Displayed(c));
    EXPECT_EQ(kNow + 1000, RevealStart(c));
    for (int i = 0; i < g_PhraseDisplay.GetNumLetters(); i++)
        EXPECT_EQ(i == c, Displayed(i)) << i;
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
    std::vector<Flight> flights = Flights();
    ASSERT_EQ(1u, flights.size());
    EXPECT_EQ(X(0), flights[0].x0);
    EXPECT_EQ(Y(0), flights[0].y0);
    EXPECT_EQ(g_PhraseDisplay.GetLetter(c)->GetCoordX(), flights[0].x1);
    EXPECT_EQ(g_PhraseDisplay.GetLetter(c)->GetCoordY(), flights[0].y1);
    EXPECT_EQ(110, flights[0].z);
    EXPECT_EQ(kNow, flights[0].t0);
    EXPECT_EQ(kNow + 1000, flights[0].t1);
    EXPECT_EQ(45173, flights[0].command);
    EXPECT_TRUE(flights[0].trail);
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
    g_PhraseDisplay.RevealLetter(LU_CharToLetter('T'), kNow, 0);
    Utils_RemoveSpriteID(201, true);
    SetGrid({ "TOEXXXX", "ATEXXXX", "XXXXXXX", "XXXXXXX", "XXXXXXX", "XXXXXXX", "XXXXXXX" });
    Chain({ { 0, 0 }, { 1, 0 }, { 2, 0 } });
    ASSERT_TRUE(g_LetterChain.SubmitWord());
    EXPECT_EQ(1, Count("LetterAlreadyRevealed"));
    EXPECT_TRUE(Flights().empty());
    EXPECT_TRUE(g_tips.empty());
    EXPECT_EQ(0, g_GameStats.GetLevelPhraseLetters());

    SetPhrase("NO SUCH LETTER");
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
    EXPECT_EQ(2, g_GridMgr.GetPowerupUsedCount(POWERUP_MULTI2)); // counted by both passes over the links
}

TEST_F(SubmitTest, FreeVowelOnAWordStartingWithItRevealsTwiceAndLeavesTheGrid)
{
    PutPowerup(1, 1, POWERUP_VOWEL_A + 1); // free E on the A of "eat"
    PutPowerup(2, 1, POWERUP_VOWEL_A); // free A on its T
    PutPowerup(6, 6, POWERUP_VOWEL_A + 1);
    Chain({ { 0, 1 }, { 1, 1 }, { 2, 1 } }); // e-a-t
    ASSERT_TRUE(g_LetterChain.SubmitWord());
    // E shows from one second on, 500 ms apart (THE, EASEL). The free E finds the three shown
    // already but still takes its turn on the reveal clock, so the free A starts after both.
    for (int nth = 0; nth < 3; nth++)
        EXPECT_EQ(kNow + 1000 + 500 * nth, RevealStart(CellOf('E', nth))) << nth;
    EXPECT_EQ(-1, CellOf('E', 3));
    DWORD afterFirst = kNow + 1000 + 3 * 500 + 500;
    DWORD afterFreeE = afterFirst + 3 * 500 + 500;
    for (int nth = 0; nth < 4; nth++) // CAT, SAT, AN, EASEL
        EXPECT_EQ(afterFreeE + 500 * nth, RevealStart(CellOf('A', nth))) << nth;
    EXPECT_FALSE(g_GridMgr.ExistPowerup(POWERUP_VOWEL_A));
    EXPECT_FALSE(g_GridMgr.ExistPowerup(POWERUP_VOWEL_A + 1));
    EXPECT_EQ(1, Count("SubmitWordSpecial"));
}

TEST_F(SubmitTest, AWordStartingWithAVowelTakesThatVowelOffTheGrid)
{
    PutPowerup(6, 6, POWERUP_VOWEL_A); // free A, on no tile of the word
    Chain({ { 1, 1 }, { 2, 1 }, { 3, 1 } }); // a-t-e
    ASSERT_TRUE(g_LetterChain.SubmitWord());
    EXPECT_FALSE(g_GridMgr.ExistPowerup(POWERUP_VOWEL_A));
    EXPECT_TRUE(g_GridMgr.IsPowerupAlreadyUsedForVowel(LU_CharToLetter('A')));
    EXPECT_EQ(1, Count("SubmitWordGood"));
}

TEST_F(SubmitTest, ExtraTurnsComeAfterTheWordsOwnTurnAndTokensFly)
{
    Play_SetTurns(0);
    PutPowerup(0, 0, POWERUP_TURNS1);
    PutPowerup(1, 0, POWERUP_TURNS3);
    PutPowerup(2, 0, POWERUP_TOKEN);
    Chain({ { 0, 0 }, { 1, 0 }, { 2, 0 } });
    ASSERT_TRUE(g_LetterChain.SubmitWord());
    EXPECT_EQ(4, g_nTurns); // no turn to use at 0, then four extra
    EXPECT_EQ(1, Count("ExtraTurnAwarded"));
    std::vector<Flight> flights = Flights();
    ASSERT_EQ(2u, flights.size()); // the star and one token
    const Flight& token = flights[0].command == 44209 ? flights[0] : flights[1];
    EXPECT_EQ(44209, token.command);
    EXPECT_EQ(X(2), token.x0);
    EXPECT_EQ(Y(0), token.y0);
    EXPECT_EQ(263, token.x1);
    EXPECT_EQ(619, token.y1);
    EXPECT_EQ(kNow, token.t0);
    DWORD duration = token.t1 - token.t0;
    EXPECT_EQ(0u, duration % 50);
    EXPECT_GE(duration, 700u);
    EXPECT_LE(duration, 1100u);
}

TEST_F(SubmitTest, AWordWithoutPowerupsLeavesAtMostOne)
{
    Play_SetMorePowerups(true); // 75% a tile: some word of a few leaves one
    int most = 0;
    for (int round = 0; round < 6; round++) {
        SetGrid({ "CATSDOG", "EATERSX", "QUITBAN", "HOLDMEN", "OPRSTUV", "WXYZABC", "DEFGHIJ" });
        for (int id = 1; id < POWERUP_COUNT; id++)
            g_GridMgr.RemovePowerup(id);
        g_GridMgr.ResetPowerupCounts(false);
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
    Play_SetMode(PLAYMODE_PARTY);
    g_pPartyWordHooks = &kPartyHooks;
    Chain({ { 0, 0 }, { 1, 0 }, { 2, 0 } });
    // No local player: the statistics took the word, but score, turns and the chain are untouched.
    EXPECT_FALSE(g_LetterChain.SubmitWord());
    EXPECT_EQ(0, g_nScore);
    EXPECT_EQ(5, g_nTurns);
    EXPECT_EQ(1, g_GameStats.GetLevelWords());
    EXPECT_EQ(3, g_LetterChain.GetNumLinks());
    EXPECT_FALSE(Displayed(CellOf('C', 0)));
    EXPECT_EQ(std::vector<std::string>({ "word cat 175" }), g_party.events);

    g_party = PartyLog();
    g_party.hasPlayer = true;
    ASSERT_TRUE(g_LetterChain.SubmitWord());
    EXPECT_EQ(
        std::vector<std::string>({ "word cat 175", "reset", "revealed c", "tried c", "done cat 175 1" }),
        g_party.events);
    EXPECT_EQ(175, g_nScore);
}
