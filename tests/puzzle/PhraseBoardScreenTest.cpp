// The phrase board drawn on a full-size screen from packed letter sets and read back: the cells of
// one and three lines, hidden cells, revealed letters, the bars, and the erase from the background.
#include "BoardTestEnv.h"

#include <memory>

#include "engine/FixedMgr.h"
#include "engine/Image.h"
#include "engine/ImageMgr.h"
#include "engine/ImageSet.h"
#include "game/puzzle/LetterUtils.h"
#include "core/puzzle/Phrase.h"
#include "game/kit/ShellGlobals.h"
#include "game/kit/Sounds.h"
#include "game/puzzle/PhraseDisplay.h"
#include "std/HostClock.h"
#include "platform/host/fake/FakeClock.h"

using boardtest::Rgb;

namespace {

const DWORD kBlank = Rgb(90, 90, 90);
const DWORD kBars = Rgb(0, 0, 250);

DWORD LetterColour(int code)
{
    return Rgb(8 * code, 200, 0);
}

class PhraseBoardScreenTest : public boardtest::ScreenTest {
protected:
    void SetUp() override
    {
        m_clock.reset(new host::FakeClock(0));
        Start(1024, 768);
        Put("GAME/LETTERS/SMALL/BLANK", 1, 30, 32, kBlank);
        for (char c = 'A'; c <= 'Z'; c++)
            Put(std::string("GAME/LETTERS/SMALL/LETTER") + c, 1, 30, 32, LetterColour(c - 'A' + 1));
        Put("GAME/PHRASEBOX/BARS", 1, 640, 2, kBars);
        Put("PLAY/SCREENS", 1, 1024, 768, Rgb(1, 2, 3));
        LoadSets();
        ASSERT_NE(nullptr, g_Kez.GetLogicMgr()->AddLogic(PhraseLetterLogic, PHRASELETTER_LOGIC_NAME, 0));
        g_dwGameTime = 1000;
        g_Kez.UpdateObjects(1);
    }
    void TearDown() override
    {
        m_board.Term();
        boardtest::ScreenTest::TearDown();
    }
    void Step(DWORD ms)
    {
        m_clock->Advance(ms);
        g_dwGameTime += ms;
        g_Kez.UpdateObjects(1);
    }

    std::unique_ptr<host::FakeClock> m_clock;
    CPhraseDisplay m_board;
    CPhrase m_phrase;
};

TEST_F(PhraseBoardScreenTest, HiddenCellsThenRevealedLettersOnOneLine)
{
    ASSERT_TRUE(m_phrase.Init(1, "SAYINGS", "A BB CCC", "", 0));
    ASSERT_TRUE(m_board.Init(&m_phrase));
    Step(20);
    Frame();
    // Freshly laid out cells are hidden until they fly in or are revealed.
    EXPECT_EQ(kBackground, At(403, 91));
    m_board.RevealLetter(LU_CharToLetter('b'), g_dwGameTime, 0);
    Step(20);
    Frame();
    EXPECT_EQ(kBlank, At(467, 91)); // revealing: blank first
    EXPECT_EQ(kBlank, At(499, 91));
    EXPECT_EQ(kBackground, At(403, 91));
    for (int i = 0; i < 25; i++)
        Step(20);
    Frame();
    const int xs[] = { 403, 467, 499, 563, 595, 627 };
    const char shown[] = "ABBCCC";
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(shown[i] == 'B' ? LetterColour(2) : kBackground, At(xs[i], 91)) << xs[i];
    // The blanks between words stay empty.
    EXPECT_EQ(kBackground, At(435, 91));
    EXPECT_EQ(kBackground, At(531, 91));
}

TEST_F(PhraseBoardScreenTest, ThreeFullLinesOfTwenty)
{
    char text[61];
    for (int i = 0; i < 60; i++)
        text[i] = (char)('a' + i % 26);
    text[60] = 0;
    // One word of sixty letters is never played (the library refuses it); the board still lays out a
    // record it is handed across its three lines.
    EXPECT_FALSE(m_phrase.Init(1, "SAYINGS", text, "", 0));
    ASSERT_TRUE(m_board.Init(&m_phrase));
    Step(20);
    EXPECT_EQ(60, m_board.RevealAllLetters(0));
    for (int i = 0; i < 25; i++)
        Step(20);
    Frame();
    for (int line = 0; line < 3; line++)
        for (int col = 0; col < 20; col++) {
            int i = line * 20 + col;
            ASSERT_EQ(LetterColour(i % 26 + 1), At(211 + col * 32, 57 + line * 34)) << "cell " << i;
        }
    EXPECT_EQ(kBackground, At(211 + 20 * 32, 57));
}

TEST_F(PhraseBoardScreenTest, DrawErasesFromTheBackgroundAndLaysTheBars)
{
    // The play screen's background, which the themes paint and the board erases from.
    ASSERT_NE(nullptr, g_Kez.GetImageMgr()->GetImage("PLAY_SCREENS", 1));
    ASSERT_TRUE(m_phrase.Init(1, "SAYINGS", "two lines of text for the board", "", 0));
    ASSERT_TRUE(m_board.Init(&m_phrase));
    ASSERT_EQ(2, m_board.GetNumLinesInPhrase());
    Step(20);
    m_board.Draw();
    Frame();
    EXPECT_EQ(kBars, At(515, 75));
    EXPECT_EQ(kBars, At(515, 109));
    EXPECT_EQ(Rgb(1, 2, 3), At(515, 92));
    EXPECT_EQ(Rgb(1, 2, 3), At(186, 0));
    EXPECT_EQ(Rgb(1, 2, 3), At(843, 144));
    EXPECT_EQ(kBackground, At(185, 0));
    EXPECT_EQ(kBackground, At(844, 144));
    EXPECT_EQ(kBackground, At(500, 145));

    // While cells fly only the erase happens.
    Pages(kBackground);
    m_board.FlyInPhraseLetters(g_dwGameTime + 750, 75);
    m_board.Draw();
    Frame();
    EXPECT_EQ(Rgb(1, 2, 3), At(515, 75));
}

} // namespace
