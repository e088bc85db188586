// The play screen's rolling counters and the flying word score on a running engine and a fake
// clock, and the two ready-made number displays of the widget library.
#include "LogicTestSupport.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/FixedMgr.h"
#include "engine/ImageSet.h"
#include "engine/MultiSprite.h"
#include "game/puzzle/PlayRound.h"
#include "game/shell/FontNum.h"
#include "game/puzzle/ScoreDisplays.h"
#include "game/kit/Sounds.h"
#include "game/shell/SpriteDigitDisplay.h"
#include "core/kit/UtilsNumbers.h"

namespace {

std::vector<std::string> s_cues;

class ScoreDisplays : public logictest::LogicTest {
protected:
    void SetUp() override
    {
        logictest::LogicTest::SetUp();
        char name[64];
        for (int d = 0; d <= 9; d++) {
            snprintf(name, sizeof name, "GAME_LETTERS_NUMBERS_NUMBER%i", d);
            AddPicture(name, 1, 46, 58);
        }
        AddPicture("GAME_LETTERS_NUMBERS_BLANK", 1, 46, 58);
        s_cues.clear();
        g_tapSoundCue = [](const char* cue) { s_cues.push_back(cue); };
        Play_SetMode(PLAYMODE_CLASSIC);
    }
    void TearDown() override
    {
        g_tapSoundCue = nullptr;
        Play_SetMode(PLAYMODE_CLASSIC);
        logictest::LogicTest::TearDown();
    }
    // What each digit of the counter shows: the digit of its picture set, '_' for the blank.
    std::string Shown(CMultiSprite* counter)
    {
        std::string out;
        for (CSprite* d = counter->GetFirstSprite(); d; d = counter->GetNextSprite()) {
            const char* set = d->GetImageSet() ? d->GetImageSet()->GetName() : "?";
            size_t n = strlen(set);
            out += strstr(set, "BLANK") ? '_' : set[n - 1];
        }
        return out;
    }
    // Flying letters with frames 1 to 10 of width w for the sets named.
    void FlyingSets(const std::vector<std::string>& sets, int w)
    {
        for (const std::string& s : sets)
            for (int f = 1; f <= 10; f++)
                AddPicture(s.c_str(), f, w, 40);
    }
    std::vector<CSprite*> Chars()
    {
        std::vector<CSprite*> out;
        for (CSprite* s = Objects()->GetFirstSprite(); s; s = Objects()->GetNextSprite())
            if (s->GetID() == SCORE_CHAR_ID && s->GetLogic()
                && s->GetLogic()->GetFunction() == ScoreMatchCharLogic)
                out.push_back(s);
        return out;
    }
};

TEST_F(ScoreDisplays, CountersRollFromTheFirstChangedDigitOneStepApart)
{
    CMultiSprite* counter = Score_AddNumberMultiSprite(512, 300, 1000, 1234, 7);
    ASSERT_NE(nullptr, counter);
    Frame();
    ASSERT_EQ(7, counter->GetNumSprites());
    EXPECT_EQ("0001234", Shown(counter));
    // Laid out 47 pixels apart round the counter's x: 512 - 7 * 47 / 2 + 23 = 371.
    EXPECT_EQ(371, counter->GetFirstSprite()->GetX());

    Score_SetNumber(counter, 1299);
    Frame(); // the tens start rolling now, the units 150 ms later
    EXPECT_EQ("0001294", Shown(counter));
    Frame(125);
    EXPECT_EQ("0001294", Shown(counter));
    Frame(25);
    EXPECT_EQ("0001299", Shown(counter));

    // From 0001299 to 0002000 the last four roll, one after another, even the unchanged zero.
    Score_SetNumber(counter, 2000);
    Frame();
    EXPECT_EQ("0002299", Shown(counter));
    RunUntil(g_dwGameTime + 150);
    EXPECT_EQ("0002099", Shown(counter));
    RunUntil(g_dwGameTime + 300);
    EXPECT_EQ("0002000", Shown(counter));

    EXPECT_EQ(2000, Score_GetNum(counter));
    EXPECT_EQ(2005, Score_AddNumber(counter, 5));
    EXPECT_EQ(1990, Score_SubNumber(counter, 15));
    unsigned char bytes[4];
    EXPECT_EQ(bytes + 4, Score_SaveNum(counter, bytes));
    Score_SetNumber(counter, 0);
    EXPECT_EQ(bytes + 4, Score_LoadNum(counter, bytes));
    EXPECT_EQ(1990, Score_GetNum(counter));
    EXPECT_EQ(nullptr, Score_SaveNum(nullptr, bytes));
    EXPECT_EQ(0, Score_AddNumber(nullptr, 3));
}

TEST_F(ScoreDisplays, OverlongAndNegativeValuesAndThePlayCounters)
{
    // 101 on a two-digit counter shows its leading characters; a minus shows as the blank.
    CMultiSprite* turns = Score_AddNumberMultiSprite(300, 618, 1000, 101, 2);
    Frame();
    EXPECT_EQ("101", Shown(turns)); // one digit per character made at the start...
    CMultiSprite* two = Score_AddNumberMultiSprite(300, 618, 1000, 20, 2);
    Frame();
    Score_SetNumber(two, 101);
    RunUntil(g_dwGameTime + 400);
    EXPECT_EQ("10", Shown(two)); // ...but a counter of two digits shows only the first two
    Score_SetNumber(two, -5);
    RunUntil(g_dwGameTime + 400);
    EXPECT_EQ("_5", Shown(two));

    // The play screen's counters and their caps; nothing happens while one is absent.
    g_pTurnMultiSprite = two;
    Score_SetTurns(99);
    Score_IncTurns();
    EXPECT_EQ(99, Score_GetTurns());
    Score_SetTurns(98);
    Score_AddTurns(5);
    EXPECT_EQ(103, Score_GetTurns());
    Score_SetTurns(0);
    Score_DecTurns();
    EXPECT_EQ(0, Score_GetTurns());
    g_pTurnMultiSprite = nullptr;
    Score_AddScore(10);
    Score_IncRound();
    EXPECT_EQ(0, Score_GetScore());
    EXPECT_EQ(0, Score_GetTurns());
}

TEST_F(ScoreDisplays, AClassicThrowZoomsInPausesAndFliesToTheMeter)
{
    FlyingSets({ "GAME_LETTERS_FLYING_LETTERS_C", "GAME_LETTERS_FLYING_LETTERS_A",
                   "GAME_LETTERS_FLYING_LETTERS_T", "GAME_LETTERS_FLYING_NUMBERS_1",
                   "GAME_LETTERS_FLYING_NUMBERS_7", "GAME_LETTERS_FLYING_NUMBERS_5" },
        30);
    Score_AddFlyingGuessMeterScore("cat", 0, 0, 500, 400, 5, 175, 1, false);
    EXPECT_EQ(std::vector<std::string>({ "MatchZoomIn" }), s_cues);
    std::vector<CSprite*> chars = Chars();
    ASSERT_EQ(6u, chars.size());
    RunUntil(g_dwGameTime + 300);
    // Two lines of three 30-pixel pictures with 2-pixel gaps (94 wide) centred on x 500: multiplier 1
    // has no multiplier line, so the points sit one pitch (43) below the word, which is 35 above y.
    int xs[3] = { 500 - 47 + 15, 500 - 47 + 47, 500 - 47 + 79 };
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(xs[i % 3], chars[i]->GetX()) << i;
        EXPECT_EQ(i < 3 ? 365 : 408, chars[i]->GetY()) << i;
        EXPECT_EQ(10, chars[i]->GetImageIndex());
    }
    EXPECT_TRUE(Commands().empty());
    // Each waits 1250 ms plus 42 ms per place, then hands over to a flying sprite of its picture.
    RunUntil(g_dwGameTime + 1250 + 42 * 6 + 50);
    EXPECT_TRUE(Chars().empty());
    EXPECT_EQ(std::vector<std::string>({ "MatchZoomIn", "MatchFlyOut" }), s_cues);
    RunUntil(g_dwGameTime + 800);
    // Only the first points digit carries the meter's command, with points x multiplier.
    std::vector<std::pair<int, int>> posted = Commands();
    ASSERT_EQ(1u, posted.size());
    EXPECT_EQ(std::make_pair(45026, 175), posted[0]);
}

TEST_F(ScoreDisplays, AStrategyThrowWithAMultiplierFadesWhereItStopped)
{
    Play_SetMode(PLAYMODE_STRATEGY);
    FlyingSets({ "GAME_LETTERS_FLYING_LETTERS_O", "GAME_LETTERS_FLYING_TIMES_X", "GAME_LETTERS_FLYING_TIMES_2",
                   "GAME_LETTERS_FLYING_NUMBERS_8", "GAME_LETTERS_FLYING_NUMBERS_COMMA" },
        20);
    // "Q" has no picture and is left out of its line.
    Score_AddFlyingGuessMeterScore("oq", 0, 0, 500, 400, 5, 8888, 2, false);
    std::vector<CSprite*> chars = Chars();
    ASSERT_EQ(1u + 2u + 5u, chars.size());
    RunUntil(g_dwGameTime + 300);
    EXPECT_EQ(315, chars[0]->GetY()); // a multiplier puts the top line 85 above y
    EXPECT_EQ(358, chars[1]->GetY());
    EXPECT_EQ(401, chars[3]->GetY());
    RunUntil(g_dwGameTime + 1250 + 42 * 8 + 600);
    EXPECT_TRUE(Chars().empty());
    EXPECT_EQ(std::vector<std::string>({ "MatchZoomIn", "MatchFadeOut" }), s_cues);
    RunUntil(g_dwGameTime + 1000);
    EXPECT_TRUE(Commands().empty());
}

TEST_F(ScoreDisplays, SpriteDigitDisplayPlacesAndShowsDigits)
{
    for (int d = 0; d <= 9; d++)
        AddPicture("TEST_DIGITS", d, 20, 30);
    CSpriteDigitDisplay display;
    EXPECT_FALSE(display.Init(&g_Kez, "TEST_DIGITS", 0, 1, 0, 0, 10));
    EXPECT_FALSE(display.Init(&g_Kez, "NO_SUCH_SET", 3, 1, 0, 0, 10));
    ASSERT_TRUE(display.Init(&g_Kez, "TEST_DIGITS", 4, 7, 500, 100, 10));
    int xs[4] = { 470, 490, 510, 530 };
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(xs[i], display.GetDigitSprite(i)->GetX());
    ASSERT_TRUE(display.Init(&g_Kez, "TEST_DIGITS", 3, 47, 500, 100, 10));
    auto shown = [&]() {
        std::string s;
        for (int i = 0; i < 3; i++)
            s += (char)('0' + display.GetDigitSprite(i)->GetImageIndex());
        return s;
    };
    EXPECT_EQ("047", shown());
    display.SetVal(1234);
    EXPECT_EQ("234", shown());
    display.SetVal(46);
    EXPECT_EQ("046", shown());
    display.SetPos(100, 50);
    EXPECT_EQ(80, display.GetDigitSprite(0)->GetX());
    EXPECT_EQ(50, display.GetDigitSprite(0)->GetY());
    display.Term();
    Frame();
    EXPECT_EQ(0, Objects()->GetNumDynamics());
}

TEST_F(ScoreDisplays, FontNumFormatsAndSavesItsState)
{
    QorFontInfo_struct font = {};
    strcpy(font.m_szName, "Primary");
    font.m_nSizeY = 1024;
    CFontNum num;
    ASSERT_TRUE(num.Init(font, tagRECT { 0, 0, 300, 40 }, CFontNum::FONTNUM_COMMAS | CFontNum::FONTNUM_PREFIX));
    num.SetPrefix("$");
    snprintf(g_sThousandsSeparator, sizeof g_sThousandsSeparator, ",");
    num.SetNumber(1234567, false);
    EXPECT_STREQ("$1,234,567", num.GetText());
    EXPECT_FALSE(num.SetEraseInfo(5, 6, "NO_SUCH_SET", 1));
    AddPicture("TEST_ERASE", 1, 10, 10);
    EXPECT_TRUE(num.SetEraseInfo(5, 6, "TEST_ERASE", 1));

    unsigned char buffer[16];
    EXPECT_EQ(buffer + 16, num.Save(buffer));
    CFontNum other;
    EXPECT_EQ(buffer + 16, other.Load(buffer));
    EXPECT_EQ(1234567, other.GetNumber());
    EXPECT_TRUE(other.IsFlagSet(CFontNum::FONTNUM_PREFIX));
    EXPECT_EQ(nullptr, other.Load(nullptr));
    // Hidden numbers draw nothing and say so.
    CFontNum hidden;
    hidden.Init(font, tagRECT { 0, 0, 10, 10 }, CFontNum::FONTNUM_HIDDEN);
    EXPECT_TRUE(hidden.SetNumber(5, false));
    EXPECT_STREQ("", hidden.GetText());
}

} // namespace
