// The front end drawn with the game's own data: the built MAIN.REZ opened as the game's archive, the
// options box and the high-score screen shown through their screens, photographed (into
// build/photos/ for review) and checked at a few places of their layout: the box's labels sit inside
// its dark body, the check boxes and slider are where the code puts them, the score table's cells are
// the grey the code fills rows with.
#include "FrontEndTestEnv.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/ImageMgr.h"
#include "engine/rez/RezMgr.h"
#include "game/kit/GameMgrOptions.h"
#include "game/puzzle/PlayRound.h"
#include "game/kit/ScoreContext.h"
#include "game/kit/User.h"
#include "game/kit/UserMgr.h"
#include "game/online/HighScoreMgr.h"
#include "game/online/HighScorePartyMgr.h"
#include "game/shell/ModeState.h"
#include "game/shell/NetCheckStates.h"
#include "game/shell/OptionsState.h"
#include "game/shell/ScoresState.h"
#include "game/shell/UtilsScores.h"
#include "support/TestEnv.h"

namespace {

int Red(DWORD c)
{
    return (int)(c & 0xFF);
}
int Green(DWORD c)
{
    return (int)((c >> 8) & 0xFF);
}
int Blue(DWORD c)
{
    return (int)((c >> 16) & 0xFF);
}
int Luma(DWORD c)
{
    return (299 * Red(c) + 587 * Green(c) + 114 * Blue(c)) / 1000;
}

class DataScreens : public frontendtest::BuiltDataTest {
protected:
    void SetUp() override
    {
        frontendtest::BuiltDataTest::SetUp();
        g_User.Clear();
        g_User.Init("Ann");
    }
    // Runs the current screen's frame and keeps the picture.
    void Show()
    {
        for (int i = 0; i < 3; i++) {
            Deliver();
            ASSERT_NE(nullptr, g_StateMgr.GetCurState());
            g_StateMgr.GetCurState()->OnUpdate();
        }
    }
    void Photograph(const char* name)
    {
        std::string dir = std::string(LEX_BINARY_DIR) + "/photos";
        std::filesystem::create_directories(dir);
        FILE* fp = fopen((dir + "/" + name + ".ppm").c_str(), "wb");
        ASSERT_NE(nullptr, fp);
        fprintf(fp, "P6\n%d %d\n255\n", kWidth, kHeight);
        for (int y = 0; y < kHeight; y++)
            for (int x = 0; x < kWidth; x++) {
                DWORD c = At(x, y);
                unsigned char rgb[3] = { (unsigned char)Red(c), (unsigned char)Green(c), (unsigned char)Blue(c) };
                fwrite(rgb, 1, 3, fp);
            }
        fclose(fp);
    }
    // How many pixels of the rectangle are nearly white (text) and how dark the rest is on average.
    void Inspect(int x0, int y0, int x1, int y1, int* light, int* meanLuma)
    {
        long sum = 0;
        int n = 0;
        *light = 0;
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++) {
                int l = Luma(At(x, y));
                if (l > 200)
                    ++*light;
                sum += l;
                ++n;
            }
        *meanLuma = n ? (int)(sum / n) : 0;
    }
};

TEST_F(DataScreens, TheOptionsBoxShowsItsLabelsOnItsDarkBody)
{
    COptionsState::Do(false);
    COptionsState* box = CurAs<COptionsState>();
    ASSERT_NE(nullptr, box);
    Show();
    Photograph("options");
    const tagRECT& r = box->GetBoxRect();
    EXPECT_EQ(420, r.right - r.left);
    EXPECT_EQ(480, r.bottom - r.top);
    // Each check box's label: white writing to the right of the box, on a dark body.
    for (int y : { 112, 137, 162, 187, 212 }) {
        int light = 0, luma = 0;
        Inspect(r.left + 102, r.top + y - 9, r.left + 300, r.top + y + 9, &light, &luma);
        EXPECT_GT(light, 20) << "no label at T + " << y;
        EXPECT_LT(luma, 120) << "the label's background is not the dark body at T + " << y;
        // The check box itself: a light square round L + 80 (its corner, clear of any tick).
        EXPECT_GT(Luma(At(r.left + 74, r.top + y - 5)), 150) << "no check box at T + " << y;
    }
    // "Sound" and "Music" above their tracks.
    for (int y : { 309, 377 }) {
        int light = 0, luma = 0;
        Inspect(r.left + 61, r.top + y - 9, r.left + 140, r.top + y + 9, &light, &luma);
        EXPECT_GT(light, 10) << "no slider label at T + " << y;
    }
    // The title band above the body names the box.
    int titleLight = 0, titleLuma = 0;
    Inspect(r.left + 120, r.top + 16, r.right - 120, r.top + 58, &titleLight, &titleLuma);
    EXPECT_GT(titleLight, 150) << "the title band is empty";
    // The frame round the body is the bright orange of the house style.
    DWORD frame = At(r.left + 14, r.top + 40);
    EXPECT_GT(Red(frame), 180);
    EXPECT_LT(Blue(frame), 150);
}

TEST_F(DataScreens, TheScoreScreenShowsItsTabsPanelAndGreyCells)
{
    const char* boards[6] = { "classic", "strategy", "classic_daily", "strategy_daily", "classic_alltime",
        "strategy_alltime" };
    CHighScoreMgr* tables[6] = { &g_aryHighScoresLocal[0], &g_aryHighScoresLocal[1], &g_aryHighScoresDaily[0],
        &g_aryHighScoresDaily[1], &g_aryHighScoresAllTime[0], &g_aryHighScoresAllTime[1] };
    for (int i = 0; i < 6; i++)
        ASSERT_TRUE(tables[i]->Init(boards[i], false, 25));
    for (int i = 0; i < 3; i++)
        ASSERT_TRUE(g_aryHighScoreMgrsParty[i].Init("party", i == 2, 25));
    ASSERT_TRUE(tables[0]->AddEntry("Ann", 12450, "PHRASE", 4, 350, "g1", "inst", 0, 0, 0, 0, 0));
    g_pLastGameEntry = nullptr;
    Play_SetMode(PLAYMODE_CLASSIC);
    ASSERT_TRUE(g_StateMgr.SetState(STATE_SCORES, 0, nullptr, 0));
    Show();
    Photograph("scores");
    // A cell of an empty row: the grey 0xC1C1C1 the panel leaves for the code.
    DWORD cell = At(600, 216 + 21 * 15 + 8);
    EXPECT_NEAR(Red(cell), 0xC1, 12);
    EXPECT_NEAR(Green(cell), 0xC1, 12);
    EXPECT_NEAR(Blue(cell), 0xC1, 12);
    // The tabs strip: light writing on each coloured tab.
    for (int k = 0; k < 8; k++) {
        int light = 0, luma = 0;
        Inspect(23 + 123 * k + 10, 100, 23 + 123 * k + 105, 140, &light, &luma);
        EXPECT_GT(light, 15) << "tab " << k << " has no label";
    }
    g_StateMgr.Term();
    for (CHighScoreMgr* t : tables)
        t->Term();
    for (int i = 0; i < 3; i++)
        g_aryHighScoreMgrsParty[i].Term();
}

TEST_F(DataScreens, TheNoRecordsServerBoxKeepsItsCheckBoxLabelClearOfTheOkButton)
{
    ASSERT_TRUE(CNoCommState::Do(false));
    CNoCommState* box = CurAs<CNoCommState>();
    ASSERT_NE(nullptr, box);
    Show();
    Photograph("nocomm");
    const tagRECT& r = box->GetBoxRect();
    ASSERT_NE(nullptr, DialogGui());
    CQorGuiCtrl* ok = DialogGui()->GetControlFromID(1);
    CQorGuiCtrl* check = DialogGui()->GetControlFromID(2);
    ASSERT_NE(nullptr, ok);
    ASSERT_NE(nullptr, check);
    EXPECT_NEAR(r.left + 81, check->GetCenterX(), 1);
    EXPECT_NEAR(r.top + 232, check->GetCenterY(), 1);
    // The label stands beside its check box, on the box's line.
    int light = 0, luma = 0;
    Inspect(check->GetCenterX() + 20, check->GetCenterY() - 9, check->GetCenterX() + 200, check->GetCenterY() + 9,
        &light, &luma);
    EXPECT_GT(light, 30) << "no label beside the check box";
    // Between the check box's line and the OK button the body holds no writing.
    Inspect(r.left + 40, check->GetCenterY() + 16, r.right - 40, ok->GetRect().top - 2, &light, &luma);
    EXPECT_LT(light, 5) << "writing runs between the check box and the OK button";
    g_StateMgr.PopState();
}

// The mode box in each of its looks: a saved game adds Continue, Party mode adds Party.
TEST_F(DataScreens, TheModeBoxDescriptionsStopShortOfTheirButtons)
{
    // The profile's saved game, in a user folder of the test's own.
    snprintf(g_sUserDataPath, sizeof g_sUserDataPath, "%s/", lextest::MakeTempDir("lexmodebox").c_str());
    g_UserMgr.UpdateDefaultUser();
    char saveFile[CUser::SAVEFILENAME_SIZE] = "";
    ASSERT_TRUE(g_User.GetSaveFileName(saveFile));
    bool party = g_bDisablePartyMode;
    struct Look {
        bool bSaved, bParty;
        int nVariant;
        const char* sName;
    } looks[] = { { false, true, 1, "mode-1" }, { false, false, 2, "mode-2" }, { true, true, 3, "mode-3" },
        { true, false, 4, "mode-4" } };
    for (const Look& look : looks) {
        SCOPED_TRACE(look.sName);
        if (look.bSaved)
            ASSERT_TRUE(lextest::WriteFile(saveFile, frontendtest::SavedGameFile()));
        else
            std::remove(saveFile);
        g_bDisablePartyMode = !look.bParty;
        ASSERT_EQ(look.nVariant, CModeState::GetVariant());
        CModeState::Do(false);
        CModeState* box = CurAs<CModeState>();
        ASSERT_NE(nullptr, box);
        Show();
        Photograph(look.sName);
        ASSERT_NE(nullptr, DialogGui());
        int buttons = 0;
        for (int command : { CMD_MODE_CONTINUE, CMD_MODE_CLASSIC, CMD_MODE_STRATEGY, CMD_MODE_PARTY }) {
            CQorGuiCtrl* button = DialogGui()->GetControlFromID(command);
            if (!button)
                continue;
            ++buttons;
            const tagRECT& b = button->GetRect();
            // Its description, white writing left of the button on the button's line...
            int light = 0, luma = 0;
            Inspect(box->GetBoxRect().left + 30, b.top + 8, b.left - 30, b.bottom - 8, &light, &luma);
            EXPECT_GT(light, 20) << "no description beside button " << command;
            // ...ends before it: a clear gap stands between the writing and the button.
            Inspect(b.left - 14, b.top, b.left - 2, b.bottom, &light, &luma);
            EXPECT_LT(light, 3) << "the description runs under button " << command;
        }
        EXPECT_EQ(look.nVariant == 3 ? 4 : (look.nVariant == 2 ? 2 : 3), buttons);
        g_StateMgr.PopState();
        Deliver();
    }
    g_bDisablePartyMode = party;
    std::remove(saveFile);
    g_sUserDataPath[0] = 0;
}

} // namespace
