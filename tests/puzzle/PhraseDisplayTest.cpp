// The phrase board and its cells on a small engine, their state read from the cells: word wrap and layout,
// reveals and their timing, hints, guesses, flights, and the saved blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BoardTestEnv.h"
#include "engine/DynamicMgr.h"
#include "engine/Logic.h"
#include "engine/Sprite.h"
#include "game/puzzle/SaveBytes.h"
#include "game/puzzle/LetterUtils.h"
#include "core/puzzle/Phrase.h"
#include "game/kit/UtilsDraw.h"
#include "lib/font/QorText.h"
#include "game/kit/Sounds.h"
#include "game/kit/PlayInput.h"
#include "game/puzzle/PhraseDisplay.h"
#include "game/puzzle/PhraseMgr.h"
#include "game/kit/UtilsSprites.h"
#include "game/kit/ShellGlobals.h"
#include "lib/info/QorInfo.h"
#include "std/HostClock.h"
#include "platform/host/fake/FakeClock.h"
#include "std/QorRandom.h"

namespace {

// Lays phrases out on a CPhraseDisplay and follows its cells through reveals, hints, flights,
// saving and loading. The fixture loads no pictures, so results are read from cell coordinates,
// the states of the cells' sprite logic, sprite counts, and the cue names and text calls that hook
// functions record. Time moves only through Step, which advances the fake clock and the game time
// together and then runs one engine update. Phrases made by the fixture stay owned by it while the
// board uses them, and Term clears the board before another phrase is laid out.
std::vector<std::string> g_cues;

// Installed as g_tapSoundCue by SetUp; it keeps the names in the order they are played, so tests
// can check both number and sequence.
void HearCue(const char* cue)
{
    g_cues.push_back(cue);
}

class PhraseDisplayTest : public boardtest::ScreenTest {
protected:
    void SetUp() override
    {
        Start(64, 48);
        // This has to come before any board is laid out, because the cells' sprites run on this
        // logic and State reads their progress from it.
        ASSERT_NE(nullptr, g_Kez.GetLogicMgr()->AddLogic(PhraseLetterLogic, PHRASELETTER_LOGIC_NAME, 0));
        g_dwGameTime = 1000;
        g_cues.clear();
        g_tapSoundCue = HearCue;
        // A fixed seed makes the random hints and the off-screen starting places the same in each
        // run.
        Qor_Randomize(7);
        g_Kez.UpdateObjects(1);
    }
    void TearDown() override
    {
        // The board goes first, while the engine that holds its cells' sprites is still up.
        m_board.Term();
        g_tapSoundCue = nullptr;
        // A failed ASSERT leaves a test at once, possibly between setting this flag and clearing
        // it, so it is cleared here for the next test.
        g_bInitSpriteForLoadGame = false;
        boardtest::ScreenTest::TearDown();
    }
    // The ID is the phrase's place in the list counted from 1, since the size is read after the
    // phrase is added. The result of Init is ignored on purpose: a phrase it refuses, such as
    // sixty letters in one word, can still be laid out by the board.
    CPhrase* Phrase(const char* text, const char* credit = "")
    {
        m_phrases.emplace_back(new CPhrase);
        m_phrases.back()->Init((DWORD)m_phrases.size(), "SAYINGS", text, credit, 0);
        return m_phrases.back().get();
    }
    // One engine update ms later.
    void Step(DWORD ms)
    {
        m_clock.Advance(ms);
        g_dwGameTime += ms;
        g_Kez.UpdateObjects(1);
    }
    // The cell must exist and have its sprite; there is no check for either.
    DWORD State(int cell) { return m_board.GetLetter(cell)->GetSprite()->GetLogic()->GetState(); }

    host::FakeClock m_clock { 0 };
    CPhraseDisplay m_board;
    // Held by pointer, so the addresses given to the board stay good when the vector grows.
    // Members are destroyed in reverse order, phrases before the board, which is why TearDown ends
    // the board first.
    std::vector<std::unique_ptr<CPhrase>> m_phrases;
};

TEST_F(PhraseDisplayTest, WordWrap)
{
    // GetSubLine returns the index where the next line starts, or 0 when the text is used up; 0 is
    // free for that because no later line can start there. A word that does not fit moves down
    // whole: in the fox row the blank at 19 is dropped and the next line starts at 20. A word
    // longer than the line is cut, so with no blank to skip the next start is 20 and not 21.
    struct Case {
        const char* text;
        int start;
        const char* line;
        int next;
    } cases[] = {
        { "a bb ccc", 0, "a bb ccc", 0 },
        { "abcdefghijklmnopqrst uvw", 0, "abcdefghijklmnopqrst", 21 },
        { "abcdefghijklmnopqrst uvw", 21, "uvw", 0 },
        { "abcdefghijklmnopqrstuvwxy", 0, "abcdefghijklmnopqrst", 20 },
        { "abcdefghijklmnopqrstuvwxy", 20, "uvwxy", 0 },
        { "the quick brown fox jumps", 0, "the quick brown fox", 20 },
        { "ab cd", 2, "cd", 0 }, // the leading blank is skipped
        { "ab ", 0, "ab", 0 }, // and a trailing one dropped
        { "ab", 2, "", 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " from " + std::to_string(c.start));
        // Starts empty, so the row that begins at the end of its text passes whether the call
        // writes an empty string or writes nothing.
        char out[32] = "";
        EXPECT_EQ(c.next, m_board.GetSubLine(c.text, c.start, 20, out));
        EXPECT_STREQ(c.line, out);
    }
    char out[32];
    EXPECT_EQ(0, m_board.GetSubLine(nullptr, 0, 20, out));
    EXPECT_EQ(0, m_board.GetSubLine("abc", 0, 20, nullptr));
}

TEST_F(PhraseDisplayTest, OneLineIsCentredAndBlanksGetNoCell)
{
    ASSERT_TRUE(m_board.Init(Phrase("A BB CCC")));
    EXPECT_EQ(1, m_board.GetNumLinesInPhrase());
    // The row has 20 columns of 32 pixels from x 211. Eight characters leave 12 columns over, 6 on
    // each side, so the first cell is at 211 + 6 * 32 = 403. A blank still takes up a column,
    // which puts the first B two columns on, at 467.
    const int xs[] = { 403, 467, 499, 563, 595, 627 };
    const char letters[] = "ABBCCC";
    ASSERT_EQ(6, m_board.GetNumLetters());
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(xs[i], m_board.GetLetter(i)->GetCoordX()) << i;
        EXPECT_EQ(91, m_board.GetLetter(i)->GetCoordY()) << i;
        EXPECT_EQ(LU_CharToLetter(letters[i]), m_board.GetLetter(i)->GetLetter()) << i;
    }
    EXPECT_FALSE(m_board.IsFull());
    EXPECT_FALSE(m_board.Init(nullptr));
}

TEST_F(PhraseDisplayTest, ThreeLinesAndTheFullFlag)
{
    // Sixty letters without a blank are cut into three full lines.
    std::string sixty;
    // The letters run through the alphabet again after z, so the text has no blank at which to
    // wrap.
    for (int i = 0; i < 60; i++)
        sixty += (char)('a' + i % 26);
    ASSERT_TRUE(m_board.Init(Phrase(sixty.c_str())));
    EXPECT_EQ(3, m_board.GetNumLinesInPhrase());
    ASSERT_EQ(60, m_board.GetNumLetters());
    EXPECT_TRUE(m_board.IsFull());
    EXPECT_EQ(211, m_board.GetLetter(0)->GetCoordX());
    EXPECT_EQ(57, m_board.GetLetter(0)->GetCoordY());
    EXPECT_EQ(211 + 19 * 32, m_board.GetLetter(59)->GetCoordX());
    EXPECT_EQ(57 + 2 * 34, m_board.GetLetter(59)->GetCoordY());
    // No room for a 61st cell.
    EXPECT_EQ(nullptr, m_board.AddPhraseLetter(10, 10, 'x'));
    m_board.Term();

    std::string a(19, 'a'), b(19, 'b');
    ASSERT_TRUE(m_board.Init(Phrase((a + " " + b + " " + std::string(20, 'c')).c_str())));
    EXPECT_EQ(3, m_board.GetNumLinesInPhrase());
    EXPECT_TRUE(m_board.IsFull());
    // A line of 19 has one column over, and half of it, 16 pixels, goes to the left.
    EXPECT_EQ(211 + 16, m_board.GetLetter(0)->GetCoordX());
    m_board.Term();
    ASSERT_TRUE(m_board.Init(Phrase((a + " " + b + " " + std::string(19, 'c')).c_str())));
    // These 57 cells differ from the 58 above only in the last line, 19 long instead of 20. Full
    // therefore does not mean that all sixty cells are used.
    EXPECT_FALSE(m_board.IsFull());
    m_board.Term();
    ASSERT_TRUE(m_board.Init(Phrase((a + " " + b).c_str())));
    EXPECT_EQ(2, m_board.GetNumLinesInPhrase());
    // Two lines are centred vertically as well: they start 17 pixels, half a line, below the top
    // line's 57. Cell 19 is the first of the second line because the blank between the words has
    // no cell.
    EXPECT_EQ(74, m_board.GetLetter(0)->GetCoordY());
    EXPECT_EQ(108, m_board.GetLetter(19)->GetCoordY());
}

TEST_F(PhraseDisplayTest, Guesses)
{
    // Case and punctuation do not count. A longer phrase forgives one wrong, missing or extra
    // letter but not two, while at 20 characters the guess must match exactly. An empty guess is
    // wrong.
    struct Case {
        const char* phrase;
        const char* guess;
        bool right;
    } cases[] = {
        { "The cat's hat", "the cats hat", true }, { "The cat's hat", "THE CAT'S HAT!", true },
        { "The cat's hat", "the cats hut", false }, { "The cat's hat", "", false },
        { "a long phrase of words", "a long phrase of wards", true }, // 22 characters: one typo
        { "a long phrase of words", "a long phrase of word", true },
        { "a long phrase of words", "a long phrase of wordss", true },
        { "a long phrase of words", "a long phrese of wards", false },
        { "twenty letters phras", "twenty letters phraz", false }, // 20 characters: exact
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.phrase) + " / " + c.guess);
        m_board.Term();
        ASSERT_TRUE(m_board.Init(Phrase(c.phrase)));
        EXPECT_EQ(c.right, m_board.GuessPhrase(c.guess));
    }
    EXPECT_FALSE(m_board.GuessPhrase(nullptr));
    m_board.Term();
    EXPECT_FALSE(m_board.GuessPhrase("the cats hat"));
}

TEST_F(PhraseDisplayTest, RevealsCountMatchesAndPercent)
{
    ASSERT_TRUE(m_board.Init(Phrase("bob")));
    EXPECT_EQ(0, m_board.GetPercentRevealed());
    // The start at 2000 is still ahead of the game time and no update runs, yet the cell counts as
    // revealed: the request itself marks it, not the end of the animation. One of three cells is
    // 33.3 %, cut to 33.
    EXPECT_EQ(1, m_board.RevealLetter(LU_CharToLetter('o'), 2000, 100));
    EXPECT_EQ(33, m_board.GetPercentRevealed());
    EXPECT_TRUE(m_board.IsLetterAlreadyRevealed(LU_CharToLetter('o')));
    EXPECT_FALSE(m_board.IsLetterAlreadyRevealed(LU_CharToLetter('b')));
    EXPECT_EQ(2, m_board.RevealLetter(LU_CharToLetter('b'), 3000, 100));
    EXPECT_EQ(100, m_board.GetPercentRevealed());
    // Already displayed: counted, unchanged.
    EXPECT_EQ(2, m_board.RevealLetter(LU_CharToLetter('b'), 9000, 100));
    // Code 0 matches no cell, and it is also what GetRandomHiddenLetter returns when nothing is
    // left to pick.
    EXPECT_EQ(0, m_board.RevealLetter(0, 9000, 100));
    EXPECT_EQ(0, m_board.GetNumHiddenLetters());
    EXPECT_EQ(0, m_board.GetRandomHiddenLetter());
}

TEST_F(PhraseDisplayTest, HintsRevealConsonantsFirst)
{
    // The choice is random, so it is repeated on fresh boards; the generator is not seeded again
    // between rounds.
    for (int round = 0; round < 20; round++) {
        m_board.Term();
        ASSERT_TRUE(m_board.Init(Phrase("a tie, you see!")));
        ASSERT_TRUE(m_board.GiveHint());
        for (int i = 0; i < m_board.GetNumLetters(); i++) {
            CPhraseLetter* cell = m_board.GetLetter(i);
            if (cell->IsDisplayed()) {
                EXPECT_FALSE(LU_IsVowel(cell->GetLetter())) << "round " << round;
            }
        }
    }
    m_board.Term();
    // The twenty rounds above left cues of their own, which would spoil the count below.
    g_cues.clear();
    // With no consonant in the phrase the hints fall back on vowels, one cell at a time here.
    ASSERT_TRUE(m_board.Init(Phrase("ae")));
    ASSERT_TRUE(m_board.GiveHint());
    EXPECT_EQ(1, m_board.GetNumHiddenLetters());
    ASSERT_TRUE(m_board.GiveHint());
    EXPECT_FALSE(m_board.GiveHint()); // nothing left
    // Two hints were given, so two cues; the refused third one makes no sound.
    EXPECT_EQ(std::vector<std::string>(2, "GivePhraseHint"), g_cues);
}

TEST_F(PhraseDisplayTest, RandomHiddenLetterSkipsPunctuation)
{
    ASSERT_TRUE(m_board.Init(Phrase("x!?")));
    for (int i = 0; i < 10; i++)
        EXPECT_EQ(LU_CharToLetter('x'), m_board.GetRandomHiddenLetter());
    m_board.RevealLetter(LU_CharToLetter('x'), 0, 0);
    // The two punctuation cells are still hidden at this point, but they are never offered as a
    // letter.
    EXPECT_EQ(0, m_board.GetRandomHiddenLetter());
    EXPECT_EQ(2, m_board.RevealNonAlphaLetters(10));
    // RevealAllLetters counts only the cells it newly reveals, unlike RevealLetter, which also
    // counts matches already displayed.
    EXPECT_EQ(0, m_board.RevealAllLetters(10));
}

TEST_F(PhraseDisplayTest, ARevealRunsFourHundredMillisecondsFromItsStart)
{
    ASSERT_TRUE(m_board.Init(Phrase("ab")));
    Step(20);
    EXPECT_EQ((DWORD)PLSTATE_HIDDEN, State(0));
    CPhraseLetter* a = m_board.GetLetter(0);
    // A start in the past begins at the next update; the letter shows at start + 400.
    DWORD start = g_dwGameTime - 300;
    EXPECT_TRUE(a->SetDisplayed(start));
    // A second request still returns true but does not move the start; if it did, the cell would
    // not be revealing after the next update.
    EXPECT_TRUE(a->SetDisplayed(g_dwGameTime + 5000)); // ignored
    Step(20);
    EXPECT_EQ((DWORD)PLSTATE_REVEALING, State(0));
    EXPECT_TRUE(a->IsRevealing());
    EXPECT_EQ(1, m_board.GetNumRevealingLetters());
    EXPECT_EQ(std::vector<std::string> { "RevealPhraseLetter" }, g_cues);
    // The start was 1020 - 300 = 720, so this step ends at 1119, 399 ms after it, with the cell
    // still revealing. The next millisecond reaches the 400.
    Step(start + 399 - g_dwGameTime);
    EXPECT_EQ((DWORD)PLSTATE_REVEALING, State(0));
    Step(1);
    // The state is read one update after the 400 ms mark.
    Step(20);
    EXPECT_EQ((DWORD)PLSTATE_LETTERSHOWN, State(0));
    EXPECT_FALSE(a->IsRevealing());
}

TEST_F(PhraseDisplayTest, RevealsAfterALongPauseAreSilent)
{
    ASSERT_TRUE(m_board.Init(Phrase("abc")));
    Step(20);
    EXPECT_EQ(3, m_board.RevealAllLetters(0));
    // One update arrives 600 ms after the start. The reveal in the test above began 320 ms late
    // and still had its cue; these have none. The cells are also only now entering the revealing
    // state, although more than 400 ms have passed.
    Step(600);
    EXPECT_EQ(3, m_board.GetNumRevealingLetters());
    EXPECT_TRUE(g_cues.empty());
}

TEST_F(PhraseDisplayTest, FlyInWaitsOffScreenThenLandsBlank)
{
    ASSERT_TRUE(m_board.Init(Phrase("ab")));
    DWORD start = g_dwGameTime + 750;
    EXPECT_EQ(2, m_board.FlyInPhraseLetters(start, 75));
    EXPECT_EQ(2, m_board.GetNumFlyingLetters());
    // The cells are moved off the left edge at once, already on their own row, so the flight only
    // has to bring them across.
    for (int i = 0; i < 2; i++) {
        EXPECT_GE(m_board.GetLetter(i)->GetCoordX(), -80);
        EXPECT_LE(m_board.GetLetter(i)->GetCoordX(), -40);
        EXPECT_EQ(91, m_board.GetLetter(i)->GetCoordY());
    }
    Step(20);
    EXPECT_LE(m_board.GetLetter(0)->GetCoordX(), -40); // still before start + 35
    // The second cell starts 75 ms after the first, and a further 1100 ms leaves time for it to
    // land.
    while (g_dwGameTime < start + 75 + 1100)
        Step(25);
    EXPECT_EQ(0, m_board.GetNumFlyingLetters());
    // Two letters leave 18 columns over, so the line starts at 211 + 9 * 32 = 499.
    EXPECT_EQ(499, m_board.GetLetter(0)->GetCoordX());
    EXPECT_EQ(531, m_board.GetLetter(1)->GetCoordX());
    EXPECT_EQ((DWORD)PLSTATE_HIDDEN, State(0));
    EXPECT_EQ(2, (int)std::count(g_cues.begin(), g_cues.end(), "FlyInPhraseLetterLand"));
}

TEST_F(PhraseDisplayTest, FlyOutEmptiesTheBoardAndTheSpritesGoWhenTheyArrive)
{
    ASSERT_TRUE(m_board.Init(Phrase("abc")));
    Step(20);
    EXPECT_EQ(3, g_Kez.GetDynamicMgr()->GetNumIDs(PHRASELETTER_SPRITE_ID));
    EXPECT_EQ(3, m_board.FlyOutPhraseLetters(g_dwGameTime + 50, 50));
    // The board lets go of its cells and phrase as soon as the flight is ordered, so a new phrase
    // can be laid out while the old sprites are still leaving.
    EXPECT_EQ(0, m_board.GetNumLetters());
    EXPECT_EQ(nullptr, m_board.GetPhrase());
    ASSERT_TRUE(m_board.Init(Phrase("de")));
    for (int i = 0; i < 80; i++)
        Step(25);
    // After 2000 ms the three old sprites have gone, and the two left belong to the new phrase.
    EXPECT_EQ(2, g_Kez.GetDynamicMgr()->GetNumIDs(PHRASELETTER_SPRITE_ID));
    EXPECT_EQ(3, (int)std::count(g_cues.begin(), g_cues.end(), "FlyOutPhraseLetterLeave"));
}

TEST_F(PhraseDisplayTest, SavedBoardComesBackWithItsLettersShown)
{
    // Load finds the phrase again by its ID through g_PhraseMgr, so this one is added there and
    // not made with the fixture's Phrase.
    CPhrase* phrase = g_PhraseMgr.AddPhrase(4242, "SAYINGS", "to be or not", "", 0);
    ASSERT_NE(nullptr, phrase);
    ASSERT_TRUE(m_board.Init(phrase));
    Step(20);
    m_board.RevealLetter(LU_CharToLetter('o'), g_dwGameTime, 0);
    Step(20); // revealing
    ASSERT_EQ((DWORD)PLSTATE_REVEALING, State(1));

    // Four extra bytes of 0xEE stand behind the block, to show that Save writes nothing past its
    // size.
    std::vector<unsigned char> block(PHRASEDISPLAY_SAVE_SIZE + 4, 0xEE);
    EXPECT_EQ(block.data() + PHRASEDISPLAY_SAVE_SIZE, m_board.Save(block.data()));
    EXPECT_EQ(0xEE, block[PHRASEDISPLAY_SAVE_SIZE]);
    // The block starts with the phrase ID, low byte first, and the cell count is at byte 4: nine
    // letters, as blanks have no cell.
    EXPECT_EQ(4242u, block[0] | block[1] << 8);
    EXPECT_EQ(9, block[4]);
    m_board.Term();
    Step(20);

    // The flag must be set while Load makes the sprites and is cleared straight after, as the
    // later Init of a board should not see it.
    g_bInitSpriteForLoadGame = true;
    EXPECT_EQ(block.data() + PHRASEDISPLAY_SAVE_SIZE, m_board.Load(block.data()));
    g_bInitSpriteForLoadGame = false;
    EXPECT_EQ(phrase, m_board.GetPhrase());
    ASSERT_EQ(9, m_board.GetNumLetters());
    EXPECT_EQ(3, 9 - m_board.GetNumHiddenLetters());
    // Cell 1, an o, was saved in the middle of its reveal. It comes back with the letter shown
    // instead of resuming the animation, and the cells not yet revealed come back blank.
    EXPECT_EQ((DWORD)PLSTATE_SHOWLETTER, State(1));
    EXPECT_EQ((DWORD)PLSTATE_SHOWBLANK, State(0));
    EXPECT_EQ(0, m_board.GetNumRevealingLetters());
    Step(20);
    EXPECT_EQ((DWORD)PLSTATE_LETTERSHOWN, State(1));

    // A cell saved far off the page (its sprite's sums would overflow) fails the load, and the
    // cells loaded before it take their sprites with them.
    m_board.Term();
    Step(20);
    std::vector<unsigned char> bad = block;
    // The cells follow a 16-byte header, so this overwrites a position field of the fourth cell
    // and three good cells load before the bad one.
    PutInt32(&bad[16 + 3 * PHRASELETTER_SAVE_SIZE + 4], INT_MIN);
    g_bInitSpriteForLoadGame = true;
    EXPECT_EQ(nullptr, m_board.Load(bad.data()));
    EXPECT_EQ(0, m_board.GetNumLetters());
    // Sprites of dropped cells leave the engine during its next update, so the count is only taken
    // after one.
    Step(20);
    EXPECT_EQ(0, g_Kez.GetDynamicMgr()->GetNumIDs(PHRASELETTER_SPRITE_ID));

    // A phrase no longer in the library, or a damaged cell count, fails the load before any cell
    // makes a sprite.
    m_board.Term();
    g_PhraseMgr.RemovePhraseFromID(4242);
    EXPECT_EQ(nullptr, m_board.Load(block.data()));
    EXPECT_EQ(0, g_Kez.GetDynamicMgr()->GetNumIDs(PHRASELETTER_SPRITE_ID));
    g_bInitSpriteForLoadGame = false;
    m_board.Term();
    block[4] = 61;
    EXPECT_EQ(nullptr, m_board.Load(block.data()));
    EXPECT_EQ(nullptr, m_board.Load(nullptr));
    EXPECT_EQ(nullptr, m_board.Save(nullptr));
}

} // namespace

namespace {

// Holds copies of the text, rectangle and font, so a test can look at them after the drawing call
// has returned.
struct DrawnText {
    std::string text;
    tagRECT rect;
    QorFontInfo_struct font;
};
std::vector<DrawnText> g_drawn;

void NoteText(const char* text, const tagRECT& rect, const QorFontInfo_struct& font, int)
{
    g_drawn.push_back({ text, rect, font });
}

const char kLabels[]
    = "[string]\nID=QIS_CATEGORY_LABEL\nval=Category:\n[string]\nID=QIS_SUBMIT_LABEL\nval=By\n";

UINT g_nState;
// Stands in for the shell's current state through g_tapCurStateID; a test changes screens by
// setting g_nState.
UINT CurState()
{
    return g_nState;
}

TEST_F(PhraseDisplayTest, CategoryAndCreditLines)
{
    g_tapDrawTextToPages = NoteText;
    // The two labels have to be loaded first, since the drawn lines are built from them. The
    // category line is put in capitals, label included.
    ASSERT_TRUE(g_QorInfo.LoadFromBuf(kLabels, (long)strlen(kLabels)));
    g_tapCurStateID = CurState;
    g_drawn.clear();
    ASSERT_TRUE(m_board.Init(Phrase("to be", "Will S")));
    m_board.DrawCategoryAndCredit();
    ASSERT_EQ(2u, g_drawn.size());
    EXPECT_EQ("CATEGORY: SAYINGS", g_drawn[0].text);
    EXPECT_EQ(248, g_drawn[0].rect.left);
    EXPECT_EQ(1400, g_drawn[0].font.m_nSizeY);
    EXPECT_STREQ("Primary", g_drawn[0].font.m_szName);
    EXPECT_EQ("By Will S", g_drawn[1].text); // the credit keeps its case
    EXPECT_EQ(24, g_drawn[1].rect.top);
    EXPECT_EQ(1000, g_drawn[1].font.m_nSizeY);
    EXPECT_EQ(0x222222u, g_drawn[1].font.m_dwShadowColour);

    // No phrase: only the create-phrase screen shows what is being typed.
    m_board.Term();
    g_drawn.clear();
    snprintf(g_sCategory, sizeof(g_sCategory), "food");
    snprintf(g_sCredit, sizeof(g_sCredit), "Ann");
    // Any state other than the create-phrase one would do here: the typed texts are filled in, yet
    // nothing is drawn.
    g_nState = 4;
    m_board.DrawCategoryAndCredit();
    EXPECT_TRUE(g_drawn.empty());
    g_nState = STATEID_CREATEPHRASE;
    m_board.DrawCategoryAndCredit();
    ASSERT_EQ(2u, g_drawn.size());
    EXPECT_EQ("CATEGORY: FOOD", g_drawn[0].text);
    EXPECT_EQ("By Ann", g_drawn[1].text);
    // The typed credit has a lighter shadow than the credit of a real phrase, 0x777777 against
    // 0x222222.
    EXPECT_EQ(0x777777u, g_drawn[1].font.m_dwShadowColour);
    EXPECT_EQ(100, g_drawn[1].font.m_nShadowAlpha);

    // The fixture's TearDown clears only the sound hook, so these hooks and text buffers are reset
    // here.
    g_tapDrawTextToPages = nullptr;
    g_tapCurStateID = nullptr;
    g_sCategory[0] = g_sCredit[0] = 0;
}

TEST_F(PhraseDisplayTest, FirstCellOfALetter)
{
    EXPECT_EQ(nullptr, m_board.GetFirstPhraseLetter('a'));
    ASSERT_TRUE(m_board.Init(Phrase("cab tab")));
    // This takes a plain character in either case, not a letter code as RevealLetter does. The
    // first a in "cab tab" is cell 1 and the first b is cell 2; a letter not in the phrase gives
    // null.
    EXPECT_EQ(m_board.GetLetter(1), m_board.GetFirstPhraseLetter('A'));
    EXPECT_EQ(m_board.GetLetter(2), m_board.GetFirstPhraseLetter('b'));
    EXPECT_EQ(nullptr, m_board.GetFirstPhraseLetter('z'));
}

} // namespace
