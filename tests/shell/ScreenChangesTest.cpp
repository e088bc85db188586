// Leaving a game in progress by every way the screens have: the play screen ends, and saves the game
// from its own sprites, before the next screen is built; the saved game then continues as it was
// left. Commands go through the game manager as the game window hands them over.
#include "shell/PlayTestEnv.h"

#include <ostream>

#include "engine/DynamicMgr.h"
#include "engine/ImageMgr.h"
#include "engine/SoundMgr.h"
#include "game/shell/MessageBoxState.h"
#include "game/online/NetPlayerMgr.h"
#include "game/shell/Logics.h"
#include "game/shell/QuitState.h"
#include "game/puzzle/PlayRound.h"

namespace {

using playtest::PlayTest;

const std::vector<std::string> kCatGrid
    = { "CATQZXJ", "QZXJQZX", "JQZXJQZ", "XJQZXJQ", "ZXJQZXJ", "QZXJQZX", "JQZXJQZ" };

class ScreenChanges : public PlayTest {
protected:
    void SetUp() override
    {
        PlayTest::SetUp();
        // A game left in an earlier test may have left the clicks ignored until its own clock time.
        g_dwIgnoreClickTime = 0;
    }
    // What the game window does with a command: the game manager offers it to the current screen,
    // then acts on it itself.
    bool OnCommand(unsigned short notify, unsigned long id, long param) override
    {
        m_log.emplace_back((int)id, (int)param);
        return g_GameMgr.OnCommand(notify, id, param);
    }
    bool Command(int id, int param = 0)
    {
        bool taken = OnCommand(0, (unsigned long)id, param);
        Pump();
        return taken;
    }

    std::string Log()
    {
        std::string s;
        for (auto& c : m_log)
            s += " " + std::to_string(c.first) + "/" + std::to_string(c.second);
        return s;
    }
    // A Classic game with one word played: 175 points, 19 turns left, in play.
    void PlayAWord()
    {
        ASSERT_TRUE(StartGame(PLAYMODE_CLASSIC));
        ASSERT_TRUE(RunUntilPlay());
        SetGrid(kCatGrid);
        PlayFrame();
        Drag({ { 0, 0 }, { 1, 0 }, { 2, 0 } });
        Key(13);
        PlayFor(4000);
        ASSERT_NE(Play(), nullptr) << "on screen " << Cur() << Log();
        ASSERT_EQ(Play()->GetSubState(), PLAYSUB_PLAY);
        ASSERT_EQ(g_nScore, 175);
        ASSERT_EQ(g_nTurns, 19);
    }
    // Continues the saved game from its file and checks it is the game that was left.
    void ExpectTheGameContinues()
    {
        ASSERT_TRUE(ExistSaveFile()) << "the game was not saved on the way out";
        Play_SetScore(0);
        Play_SetTurns(0);
        g_dwSaveDataSize = 0;
        ASSERT_TRUE(g_GameMgr.LoadGame());
        Pump();
        ASSERT_NE(Play(), nullptr);
        EXPECT_EQ(Play()->GetSubState(), PLAYSUB_PLAY);
        EXPECT_EQ(g_nScore, 175);
        EXPECT_EQ(g_nTurns, 19);
        EXPECT_FALSE(Logged(CMD_LOADGAME_ERROR));
    }
};

// A way out of a game: a command (with its parameter) and the screen it lands on. The quit dialog's
// "Back to the title" is reached through the bottom bar's Quit first. The switches go to every
// screen of the table a player reaches with SetState; the dialogs are pushed over a screen.
struct Way {
    const char* sName;
    int nCommand, nParam;
    UINT nLandsOn;
};

const Way kWays[] = {
    { "QuitBackToTheTitle", CMD_QUIT_TO_TITLE, 0, STATE_TITLE },
    { "GoToTheTitle", CMD_GOTO_TITLE, 0, STATE_TITLE },
    { "PackGameOverClosed", kMessageBoxResultCommand, BOX_PACK_GAMEOVER, STATE_TITLE },
    { "SetLogo", CMD_SET_STATE, STATE_LOGO, STATE_LOGO },
    { "SetLogo2", CMD_SET_STATE, STATE_LOGO2, STATE_LOGO2 },
    { "SetTitle", CMD_SET_STATE, STATE_TITLE, STATE_TITLE },
    { "SetScores", CMD_SET_STATE, STATE_SCORES, STATE_SCORES },
    { "SetLoading", CMD_SET_STATE, STATE_LOADING, STATE_LOADING },
    { "SetCreate", CMD_SET_STATE, STATE_CREATE, STATE_CREATE },
    { "SetLobby", CMD_SET_STATE, STATE_JOIN, STATE_JOIN },
};

void PrintTo(const Way& way, std::ostream* os)
{
    *os << way.sName;
}

class WaysOut : public ScreenChanges, public ::testing::WithParamInterface<Way> { };

TEST_P(WaysOut, SaveTheGameWhole)
{
    const Way& way = GetParam();
    PlayAWord();
    ASSERT_FALSE(HasFatalFailure());
    m_log.clear();
    if (way.nCommand == CMD_QUIT_TO_TITLE) {
        Command(CMD_PLAY_QUIT_DIALOG);
        ASSERT_EQ(Cur(), (UINT)STATE_QUIT);
    }
    Command(way.nCommand, way.nParam);
    if (way.nCommand == kMessageBoxResultCommand)
        PlayFor(500); // the play screen leaves after a short delay
    EXPECT_EQ(Cur(), way.nLandsOn);
    ExpectTheGameContinues();
}

INSTANTIATE_TEST_SUITE_P(ScreenChanges, WaysOut, ::testing::ValuesIn(kWays),
    [](const ::testing::TestParamInfo<Way>& info) { return std::string(info.param.sName); });

TEST_F(ScreenChanges, ShuttingDownInAGameSavesIt)
{
    PlayAWord();
    g_StateMgr.Term();
    ASSERT_TRUE(g_StateMgr.Init(nullptr));
    ExpectTheGameContinues();
}

// Building a screen object changes nothing another screen owns: the game's sprites, tiles, pictures
// and sounds are all still there, and its saved image is the same.
TEST_F(ScreenChanges, NoScreenIsBuiltAtTheExpenseOfTheCurrentOne)
{
    PlayAWord();
    g_pPlayState->SaveToMemory();
    std::vector<unsigned char> image = Memory();
    CDynamicMgr* sprites = g_Kez.GetDynamicMgr();
    CImageMgr* pictures = g_Kez.GetImageMgr();
    const int nSprites = sprites->GetNumDynamics(), nSets = pictures->GetNumImageSets();
    const int nSounds = g_Kez.GetSoundMgr() ? g_Kez.GetSoundMgr()->GetNumSounds() : 0;
    // Every id the table may name, so a screen numbered past the others is built here too.
    for (UINT id = 0; id < 256; id++) {
        CQorGameState* made = g_StateMgr.CreateGameState(id);
        if (!made)
            continue;
        SCOPED_TRACE(CStateMgr::GetStateName(id));
        delete made;
        EXPECT_EQ(sprites->GetNumDynamics(), nSprites);
        EXPECT_EQ(pictures->GetNumImageSets(), nSets);
        EXPECT_EQ(g_Kez.GetSoundMgr() ? g_Kez.GetSoundMgr()->GetNumSounds() : 0, nSounds);
        ASSERT_TRUE(g_pPlayState->SaveToMemory());
        EXPECT_EQ(Memory(), image);
    }
}

// A Party game whose server went away: the box says the player is back in the lobby, and its OK
// leads there, with the play screen ended first and its board let go.
TEST_F(ScreenChanges, APartyGameThatLostItsServerGoesBackToTheLobby)
{
    g_JoinLocalPlayer.Init("Ann", 3, 0, 0, -1, nullptr);
    ASSERT_TRUE(StartGame(PLAYMODE_PARTY));
    PlayFor(1000);
    ASSERT_EQ(Cur(), (UINT)STATE_PLAY) << Log();
    // What the round manager posts when it finds the link gone.
    Command(CMD_PARTY_DISCONNECTED);
    ASSERT_EQ(Cur(), (UINT)STATE_MESSAGEBOX) << Log();
    Command(MB_OK);
    PlayFor(300);
    EXPECT_EQ(Cur(), (UINT)STATE_JOIN) << Log();
    EXPECT_FALSE(ExistSaveFile());
    g_StateMgr.Term();
    g_JoinLocalPlayer.Clear();
}

// The number displays forget their pictures when they end: a Strategy game, then a Classic game in
// the next engine run, whose saves still name the token counter's set.
TEST_F(ScreenChanges, AStrategyGameThenAClassicGameInTheNextEngineRun)
{
    ASSERT_TRUE(StartGame(PLAYMODE_STRATEGY));
    ASSERT_TRUE(RunUntilPlay());
    ASSERT_TRUE(Command(CMD_GOTO_TITLE));
    g_StateMgr.Term();
    g_Kez.Term();
    ASSERT_EQ(1, g_Kez.Init(&logictest::SharedWindow(), 1024, 768, 32, 0x1680));
    AddLogics(&g_Kez);
    ASSERT_TRUE(g_StateMgr.Init(nullptr));
    ASSERT_TRUE(StartGame(PLAYMODE_CLASSIC));
    ASSERT_TRUE(RunUntilPlay());
    EXPECT_TRUE(g_pPlayState->SaveToMemory());
    EXPECT_TRUE(g_GameMgr.SaveGameDataToFile());
}

} // namespace
