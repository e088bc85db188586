// The mode and quit dialogs over a covered screen: their buttons by variant, what each choice sets
// and posts after the dialog has popped, and the keys.
#include "FrontEndTestEnv.h"

#include "game/kit/ShellGlobals.h"
#include "game/kit/Sounds.h"
#include "game/puzzle/PlayRound.h"
#include "game/kit/GameMgrOptions.h"
#include "game/shell/ModeState.h"
#include "game/shell/QuitState.h"
#include "game/kit/User.h"
#include "game/kit/UserMgr.h"
#include "support/TestEnv.h"

#include <cstdio>

using frontendtest::Log;

namespace {

// The current profile's saved game: a file in the test's user folder, or none.
void SetSaved(bool saved)
{
    g_UserMgr.UpdateDefaultUser();
    char name[CUser::SAVEFILENAME_SIZE] = "";
    ASSERT_TRUE(g_User.GetSaveFileName(name));
    if (saved)
        ASSERT_TRUE(lextest::WriteFile(name, frontendtest::SavedGameFile()));
    else
        std::remove(name);
}
class ModeAndQuit : public frontendtest::FrontEndTest {
protected:
    void SetUp() override
    {
        frontendtest::FrontEndTest::SetUp();
        snprintf(g_sUserDataPath, sizeof g_sUserDataPath, "%s/", lextest::MakeTempDir("lexmode").c_str());
        g_bPhrasePack = false;
        g_bDisablePartyMode = false;
        Play_SetMode(PLAYMODE_CLASSIC);
        g_User.Clear();
        g_User.Init("Ann");
    }
    void TearDown() override
    {
        g_sUserDataPath[0] = 0;
        g_bPhrasePack = false;
        Play_SetMode(PLAYMODE_CLASSIC);
        frontendtest::FrontEndTest::TearDown();
    }
    bool Has(int id) { return DialogGui() && DialogGui()->GetControlFromID(id); }
};

TEST_F(ModeAndQuit, ModeButtonsFollowTheVariant)
{
    struct {
        bool saved, pack, noParty;
        int variant;
        bool cont, party;
    } cases[] = {
        { false, false, false, 1, false, true },
        { false, false, true, 2, false, false },
        { true, true, false, 2, false, false }, // a phrase pack hides Continue even with a save
        { true, false, false, 3, true, true },
        { true, false, true, 4, true, false },
    };
    for (auto& c : cases) {
        SetSaved(c.saved);
        g_bPhrasePack = c.pack;
        g_bDisablePartyMode = c.noParty;
        EXPECT_EQ(c.variant, CModeState::GetVariant());
        CModeState::Do(false);
        ASSERT_EQ((UINT)STATE_MODE, Cur());
        EXPECT_EQ(c.cont, Has(CMD_MODE_CONTINUE)) << c.variant;
        EXPECT_TRUE(Has(CMD_MODE_CLASSIC));
        EXPECT_TRUE(Has(CMD_MODE_STRATEGY));
        EXPECT_EQ(c.party, Has(CMD_MODE_PARTY)) << c.variant;
        Key(0x35, 27); // Esc closes without a choice
        EXPECT_EQ(frontendtest::kCoveredScreen, Cur());
    }
    // So do its close button and a click outside the box; a click inside on no button does not.
    CModeState::Do(false);
    ClickControl(MB_CANCEL);
    EXPECT_EQ(frontendtest::kCoveredScreen, Cur());
    CModeState::Do(false);
    Click(512, 160 + 60);
    EXPECT_EQ((UINT)STATE_MODE, Cur());
    Click(40, 40);
    EXPECT_EQ(frontendtest::kCoveredScreen, Cur());
    EXPECT_TRUE(Log().empty() || Log().back().rfind("Pop", 0) == 0);
    EXPECT_EQ(PLAYMODE_CLASSIC, g_nPlayMode);
}

TEST_F(ModeAndQuit, ModeChoicesSetTheModeAndHandOver)
{
    // A saved game the profile was not warned about: a new game asks first, once per profile.
    SetSaved(true);
    CModeState::Do(false);
    ClickControl(CMD_MODE_STRATEGY);
    EXPECT_EQ(frontendtest::kCoveredScreen, Cur());
    EXPECT_EQ(PLAYMODE_STRATEGY, g_nPlayMode);
    EXPECT_EQ("Cmd 45163 0", Log().back());
    g_User.SetDidSaveGameWarning();
    CModeState::Do(false);
    ClickControl(CMD_MODE_CLASSIC);
    EXPECT_EQ(PLAYMODE_CLASSIC, g_nPlayMode);
    EXPECT_EQ("Cmd 40005 0", Log().back());
    CModeState::Do(false);
    ClickControl(CMD_MODE_CONTINUE);
    EXPECT_EQ("Cmd 43078 0", Log().back());

    // A phrase pack never warns; Party goes to the id request without an online id.
    SetSaved(false);
    CModeState::Do(false);
    Command(CMD_MODE_PARTY);
    EXPECT_EQ(PLAYMODE_PARTY, g_nPlayMode);
    EXPECT_EQ("Cmd 45148 0", Log().back());
    g_User.SetQorID("ID7");
    CModeState::Do(false);
    Command(CMD_MODE_PARTY);
    EXPECT_EQ("Cmd 45146 0", Log().back());
}

TEST_F(ModeAndQuit, QuitAnswersThroughItsStatics)
{
    CQuitState::Do(false);
    ASSERT_EQ((UINT)STATE_QUIT, Cur());
    EXPECT_TRUE(Has(CMD_QUIT_TO_TITLE));
    EXPECT_TRUE(Has(CMD_QUIT_TO_DESKTOP));
    Key(0x24, 13); // Enter goes back to the game, like Esc
    EXPECT_EQ(frontendtest::kCoveredScreen, Cur());
    EXPECT_TRUE(CQuitState::m_bEscDialog);
    EXPECT_FALSE(CQuitState::m_bExitApp);

    CQuitState::Do(false);
    EXPECT_FALSE(CQuitState::m_bEscDialog);
    ClickControl(CMD_QUIT_TO_DESKTOP);
    EXPECT_EQ(frontendtest::kCoveredScreen, Cur());
    EXPECT_TRUE(CQuitState::m_bExitApp);
    EXPECT_FALSE(CQuitState::m_bEscDialog);

    CQuitState::Do(false);
    ClickControl(CMD_QUIT_TO_TITLE);
    EXPECT_FALSE(CQuitState::m_bExitApp);
    EXPECT_FALSE(CQuitState::m_bEscDialog);
}

// In Party the dialog sends the local player's figures through the party connection on its way
// in; with no connection (and no local player) there is nothing to send and the dialog opens alone.
TEST_F(ModeAndQuit, QuitInPartyOpensOnceWithoutAPartyConnection)
{
    Play_SetMode(PLAYMODE_PARTY);
    CQuitState::Do(false);
    CQuitState::Do(false); // already open: nothing, not even the statistics
    EXPECT_EQ((UINT)STATE_QUIT, Cur());
    EXPECT_TRUE(Has(CMD_QUIT_TO_TITLE)); // the button shows the scores picture in Party
    Key(0x35, 27);
    EXPECT_TRUE(CQuitState::m_bEscDialog);
    EXPECT_EQ(frontendtest::kCoveredScreen, Cur()); // one dialog, so one Escape leaves it
}

} // namespace
