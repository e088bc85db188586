// The play screen's saved game (resume, layout, refused images), its commands as a table, the
// rules objects' prices and bonuses, the pop-up tips and the how-to-play pages and the menu.
#include "shell/PlayTestEnv.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "engine/Sprite.h"
#include "engine/Logic.h"
#include "engine/Kez.h"
#include "engine/DynamicMgr.h"
#include "lib/gui/QorGuiMgr.h"
#include "game/puzzle/LetterLogics.h"
#include "game/kit/LogicSlots.h"
#include "game/kit/ShellGlobals.h"
#include "game/kit/Sounds.h"
#include "game/kit/UtilsSprites.h"
#include "game/kit/UtilsSystem.h"
#include "game/kit/ScoreContext.h"
#include "game/puzzle/GameStats.h"
#include "game/puzzle/GridMgr.h"
#include "game/puzzle/GuessMeter.h"
#include "game/puzzle/LetterTracker.h"
#include "game/puzzle/LevelMgr.h"
#include "game/puzzle/ModeClassicMgr.h"
#include "game/puzzle/ModeStrategyMgr.h"
#include "game/puzzle/PatNum.h"
#include "game/shell/GameplayState.h"
#include "game/shell/GuessState.h"
#include "game/shell/PopupTipState.h"
#include "lib/clicks/NavServices.h"
#include "lib/info/QorInfo.h"
#include "game/puzzle/PlayRound.h"

namespace {

using playtest::PlayTest;

const std::vector<std::string> kCatGrid
    = { "CATQZXJ", "QZXJQZX", "JQZXJQZ", "XJQZXJQ", "ZXJQZXJ", "QZXJQZX", "JQZXJQZ" };

std::vector<std::string>& Cues()
{
    static std::vector<std::string> cues;
    return cues;
}

class PlayMore : public PlayTest {
protected:
    void SetUp() override
    {
        PlayTest::SetUp();
        Cues().clear();
        g_tapSoundCue = [](const char* cue) { Cues().push_back(cue); };
    }
    void TearDown() override
    {
        g_tapSoundCue = nullptr;
        PlayTest::TearDown();
    }
    bool Heard(const char* cue) const
    {
        for (auto& c : Cues())
            if (c == cue)
                return true;
        return false;
    }
    std::vector<unsigned char> Image()
    {
        EXPECT_TRUE(g_pPlayState->SaveToMemory());
        return Memory();
    }
};

int32_t IntAt(const std::vector<unsigned char>& image, size_t offset)
{
    int32_t value;
    memcpy(&value, image.data() + offset, 4);
    return value;
}

TEST_F(PlayMore, LeavingAndContinuingRestoresTheGameExactly)
{
    ASSERT_TRUE(StartGame(PLAYMODE_CLASSIC));
    ASSERT_TRUE(RunUntilPlay());
    SetGrid(kCatGrid);
    PlayFrame();
    Drag({ { 0, 0 }, { 1, 0 }, { 2, 0 } });
    Key(13);
    PlayFor(4000);
    ASSERT_EQ(Play()->GetSubState(), PLAYSUB_PLAY);
    std::vector<unsigned char> before = Image();
    ASSERT_EQ(before.size(), CPlayState::GetSaveSize());

    // Leaving writes the game; continuing reads it back into a fresh screen.
    ASSERT_TRUE(g_StateMgr.SetState(STATE_MESSAGEBOX, 0, nullptr, BASESTATE_NOLOAD));
    EXPECT_TRUE(ExistSaveFile());
    Play_SetScore(0);
    Play_SetTurns(0);
    g_dwGameTime = 0;
    memset(g_SaveData, 0, sizeof g_SaveData);
    g_dwSaveDataSize = 0;
    ASSERT_TRUE(g_GameMgr.LoadGame());
    ASSERT_NE(Play(), nullptr);
    EXPECT_EQ(Play()->GetSubState(), PLAYSUB_PLAY); // no intro replayed
    EXPECT_EQ(g_nScore, 175);
    EXPECT_EQ(g_nTurns, 19);
    std::vector<unsigned char> after = Image();
    EXPECT_EQ(before, after);
}

TEST_F(PlayMore, TheImageLayout)
{
    ASSERT_TRUE(StartGame(PLAYMODE_STRATEGY));
    ASSERT_TRUE(RunUntilPlay());
    g_dwGameTime = 123456;
    g_dwPlayTime = 654;
    Play_SetLevel(7);
    Play_SetScore(4242);
    snprintf(g_sGameGuid, sizeof g_sGameGuid, "%s", "guid-of-the-game");
    std::vector<unsigned char> image = Image();
    const size_t trailer = image.size() - 240;
    const size_t grid = 524, board = grid + CGridMgr::SAVE_SIZE, tracker = board + PHRASEDISPLAY_SAVE_SIZE,
                 chain = tracker + CLetterTracker::SAVE_SIZE, meter = chain + CLetterChain::SAVE_SIZE,
                 level = meter + CGuessMeter::SAVE_SIZE, cheat = level + CLevelMgr::SAVE_SIZE,
                 tokens = cheat + 4, stats = tokens + 12 + PATNUM_SAVE_SIZE;
    EXPECT_EQ(stats + CGameStats::SAVE_SIZE, trailer);
    struct Row {
        size_t nOffset;
        int32_t nValue;
        const char* sWhat;
    };
    const Row rows[] = {
        { 0, 0, "pack flag" },
        { 516, 123456, "game time" },
        { 520, 654, "play time" },
        { level, g_LevelMgr.GetLevel(), "level block: the level" },
        { tokens + 4, g_TokenMgr.GetCurrentTokens(), "token block: current tokens" },
        { trailer + 0, 7, "trailer 0: level" },
        { trailer + 4, 4242, "trailer 1: score" },
        { trailer + 4 * 46, PLAYSUB_PLAY, "trailer 46: sub-state" },
    };
    for (const Row& row : rows)
        EXPECT_EQ(IntAt(image, row.nOffset), row.nValue) << row.sWhat << " at " << row.nOffset;
    EXPECT_STREQ((const char*)image.data() + trailer + 4 * 18, "guid-of-the-game");
    // The path is always 512 bytes, also when no pack is played.
    EXPECT_EQ(IntAt(image, 4), 0);
}

// The image of a game in play, with every figure of the trailer set to a value of its own, is byte
// for byte the image a release of the game already wrote (tests/fixtures/saves/classic-in-play.bin),
// and loading that file gives back the round's figures: a saved game outlives a change of the code
// that writes it.
TEST_F(PlayMore, TheImageIsTheBytesTheGameAlwaysWrote)
{
    ASSERT_TRUE(StartGame(PLAYMODE_CLASSIC));
    ASSERT_TRUE(RunUntilPlay());
    SetGrid(kCatGrid);
    PlayFrame();
    Drag({ { 0, 0 }, { 1, 0 }, { 2, 0 } });
    Key(13);
    PlayFor(4000);
    ASSERT_EQ(Play()->GetSubState(), PLAYSUB_PLAY);
    g_dwGameTime = 123456;
    g_dwPlayTime = 6543;
    Play_SetLevel(7);
    Play_SetScore(4242);
    Play_SetTurns(13);
    Play_SetStartLevel(3);
    g_nMulti = 2;
    g_dwLastTipTime = 777;
    Play_SetMorePowerups(true);
    g_bAnyWord = true;
    Play_SetLettersClicked(21);
    Play_SetWordsMade(5);
    g_nNumShuffleButtons = 1;
    g_nNumBuyVowelButtons = 2;
    g_nNumBigWordButtons = 3;
    g_nNumPhraseHintButtons = 4;
    g_dwValidWordSitTime = 1111;
    g_dwNoLetterClickTime = 2222;
    g_dwNoNewWordTime = 3333;
    g_int64GameStartTime = 0x0123456789ABCDEFLL;
    memset(g_sGameGuid, 0, sizeof g_sGameGuid);
    snprintf(g_sGameGuid, sizeof g_sGameGuid, "%s", "guid-of-the-game");
    std::vector<unsigned char> image = Image();
    const std::string golden = LEX_SOURCE_DIR "/tests/fixtures/saves/classic-in-play.bin";
    std::ifstream in(golden, std::ios::binary);
    std::vector<unsigned char> want((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Where two images first differ, as the trailer's slot when it is there.
    auto difference = [](const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
        if (a.size() != b.size())
            return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
        const size_t trailer = a.size() - 240;
        for (size_t i = 0; i < a.size(); i++)
            if (a[i] != b[i])
                return "byte " + std::to_string(i)
                    + (i >= trailer ? ", trailer slot " + std::to_string((i - trailer) / 4) : std::string());
        return std::string();
    };
    EXPECT_EQ("", difference(want, image)) << golden;

    Play_SetLevel(0);
    Play_SetScore(0);
    Play_SetTurns(0);
    Play_SetStartLevel(0);
    Play_SetLettersClicked(0);
    Play_SetWordsMade(0);
    Play_SetMorePowerups(false);
    ASSERT_NE(nullptr, Play()->Load(want.data(), want.size()));
    EXPECT_EQ(7, g_nLevel);
    EXPECT_EQ(4242, g_nScore);
    EXPECT_EQ(13, g_nTurns);
    EXPECT_EQ(3, g_nStartLevel);
    EXPECT_TRUE(g_bMorePowerups);
    EXPECT_EQ(21, g_nNumLettersClicked);
    EXPECT_EQ(5, g_nNumWordsMade);
    EXPECT_EQ(PLAYSUB_PLAY, g_nPlaySubState);
    EXPECT_EQ(2, g_nMulti);
    EXPECT_STREQ("guid-of-the-game", g_sGameGuid);
    // Saved again, the trailer is the file's.
    std::vector<unsigned char> again = Image();
    ASSERT_EQ(want.size(), again.size());
    EXPECT_TRUE(std::equal(want.end() - 240, want.end(), again.end() - 240)) << difference(want, again);
}

TEST_F(PlayMore, BadImagesAreRefusedAndNothingOutsideTheUserFolderIsUsed)
{
    ASSERT_TRUE(StartGame(PLAYMODE_CLASSIC));
    ASSERT_TRUE(RunUntilPlay());
    std::vector<unsigned char> good = Image();
    // Truncated by one byte.
    EXPECT_EQ(Play()->Load(good.data(), good.size() - 1), nullptr);
    // A pack elsewhere on the disk, and a path without its terminator.
    std::string outside = std::string(getenv("HOME")) + "/../outside-pack.dat";
    std::ofstream(outside) << "not a pack";
    std::vector<unsigned char> pack = good;
    pack[0] = 1;
    memset(pack.data() + 4, 0, 512);
    memcpy(pack.data() + 4, outside.c_str(), outside.size());
    EXPECT_EQ(Play()->Load(pack.data(), pack.size()), nullptr);
    memset(pack.data() + 4, 'a', 512);
    EXPECT_EQ(Play()->Load(pack.data(), pack.size()), nullptr);
    std::remove(outside.c_str());

    // A screen that cannot continue its game goes to the title with the load error.
    ASSERT_TRUE(g_StateMgr.SetState(STATE_MESSAGEBOX, 0, nullptr, BASESTATE_NOLOAD));
    memcpy(g_SaveData, pack.data(), pack.size());
    g_dwSaveDataSize = (DWORD)pack.size();
    g_bUseSaveGameData = true;
    m_log.clear();
    ASSERT_TRUE(g_StateMgr.SetState(STATE_PLAY, 0, nullptr, 0));
    Pump();
    EXPECT_TRUE(Logged(CMD_LOADGAME_ERROR));
    EXPECT_FALSE(g_bUseSaveGameData);
}

TEST_F(PlayMore, ANewGameLeftBeforeItsFirstSaveWritesNothing)
{
    // The buffer still holds another game's image.
    memset(g_SaveData, 0x5A, 1000);
    g_dwSaveDataSize = 1000;
    ASSERT_TRUE(StartGame(PLAYMODE_CLASSIC));
    PlayFrame();
    ASSERT_NE(Play()->GetSubState(), PLAYSUB_PLAY);
    ASSERT_TRUE(g_StateMgr.SetState(STATE_MESSAGEBOX, 0, nullptr, BASESTATE_NOLOAD));
    EXPECT_FALSE(ExistSaveFile());
}

// (command, mode, sub-state) -> what changes.
TEST_F(PlayMore, CommandTable)
{
    struct Row {
        int nCommand, nParam, nMode, nSubState;
        int nTurns, nScore; // before
        int nTurnsAfter, nScoreAfter;
        const char* sCue; // a cue the command plays, or null
    };
    const Row rows[] = {
        { CMD_ADD_SCORE, 1750, PLAYMODE_CLASSIC, PLAYSUB_PLAY, 5, 100, 5, 1850, nullptr },
        { CMD_SUB_SCORE, 500, PLAYMODE_CLASSIC, PLAYSUB_PLAY, 5, 100, 5, 0, nullptr },
        { CMD_EXTRA_TURN, 0, PLAYMODE_CLASSIC, PLAYSUB_PLAY, 5, 0, 6, 0, "ExtraTurnAwarded" },
        { CMD_EXTRA_TURN, 0, PLAYMODE_CLASSIC, PLAYSUB_PLAY, 99, 0, 99, 0, "ExtraTurnAwarded" },
        { CMD_EXTRA_TURN, 0, PLAYMODE_CLASSIC, PLAYSUB_INTRO_LEVEL, 5, 0, 5, 0, nullptr },
        { CMD_SHUFFLE, 0, PLAYMODE_CLASSIC, PLAYSUB_PLAY, 5, 0, 4, 0, "ShuffleLetters" },
        { CMD_SHUFFLE, 1, PLAYMODE_CLASSIC, PLAYSUB_PLAY, 5, 0, 5, 0, "ShuffleLetters" },
        { CMD_SHUFFLE, 0, PLAYMODE_CLASSIC, PLAYSUB_INTRO_LEVEL, 5, 0, 5, 0, "BadClick" },
        { CMD_SUBMIT_WORD, 0, PLAYMODE_CLASSIC, PLAYSUB_INTRO_LEVEL, 5, 0, 5, 0, "BadClick" },
        { CMD_PHRASE_HINT, 0, PLAYMODE_CLASSIC, PLAYSUB_INTRO_LEVEL, 5, 0, 5, 0, "BadClick" },
        { CMD_OPEN_GUESS, 0, PLAYMODE_CLASSIC, PLAYSUB_INTRO_LEVEL, 5, 0, 5, 0, "BadClick" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.nCommand);
        if (!Play() || g_nPlayMode != row.nMode) {
            ASSERT_TRUE(StartGame(row.nMode));
            ASSERT_TRUE(RunUntilPlay());
        }
        Play()->SetSubState(row.nSubState);
        Play_SetTurns(row.nTurns);
        Play_SetScore(row.nScore);
        Cues().clear();
        EXPECT_TRUE(Play()->OnCommand(0, row.nCommand, row.nParam));
        EXPECT_EQ(g_nTurns, row.nTurnsAfter);
        EXPECT_EQ(g_nScore, row.nScoreAfter);
        if (row.sCue) {
            EXPECT_TRUE(Heard(row.sCue)) << row.sCue;
        }
        Play()->SetSubState(PLAYSUB_PLAY);
        PlayFor(300);
    }
    // The guess dialog's answer is left to the shell too; any other parameter does nothing.
    EXPECT_FALSE(Play()->OnCommand(0, CMD_GUESS_RESULT, MB_CANCEL));
    // Party-only commands outside Party are taken and do nothing, but for the disconnection box.
    ASSERT_EQ(g_nPlayMode, PLAYMODE_CLASSIC);
    for (int id : { CMD_CHAT_TOGGLE, CMD_UNMUTE_FIRST, CMD_UNMUTE_LAST, CMD_MUTE_FIRST, CMD_MUTE_LAST })
        EXPECT_TRUE(Play()->OnCommand(0, id, 0)) << id;
    EXPECT_FALSE(Play()->OnCommand(0, CMD_PARTY_DISCONNECTED, 0));
    EXPECT_EQ(Cur(), (UINT)STATE_PLAY);
}

TEST_F(PlayMore, RulesObjectsAnswerTheirGameCommands)
{
    for (CModeMgr* mode : { (CModeMgr*)&g_ModeClassicMgr, (CModeMgr*)&g_ModeStrategyMgr }) {
        EXPECT_FALSE(mode->Init(3));
        EXPECT_FALSE(mode->Init(-1));
        Commands();
        EXPECT_TRUE(mode->OnGameCommand(GCMD_GUESS, 0, 0));
        auto posted = Commands();
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].first, CMD_OPEN_GUESS);
    }
    EXPECT_FALSE(g_ModeClassicMgr.OnGameCommand(GCMD_WORD_ACCEPTED, 0, 0));

    // Average word length -> bonus tokens, rounded half up.
    const std::pair<float, int> bonus[] = { { 5.0f, 18 }, { 4.25f, 15 }, { 2.5f, 10 }, { 9.0f, 25 }, { 3.0f, 10 } };
    for (auto& b : bonus)
        EXPECT_EQ(CModeStrategyMgr::GetEndLevelBonusTokens(b.first), b.second) << b.first;

    // The best word: exactly its price or one more leaves one token; one fewer is refused.
    g_LevelMgr.Init(1, PLAYMODE_STRATEGY);
    int cost = g_LevelMgr.GetBigWordTokenCost();
    ASSERT_GT(cost, 1);
    for (auto held : { std::make_pair(cost, 1), std::make_pair(cost + 1, 1), std::make_pair(cost - 1, cost - 1) }) {
        g_TokenMgr.Init(held.first);
        EXPECT_TRUE(g_ModeStrategyMgr.OnGameCommand(GCMD_BIG_WORD, 0, 0));
        EXPECT_EQ(g_TokenMgr.GetCurrentTokens(), held.second) << held.first;
    }
    g_TokenMgr.Term();
}

TEST_F(PlayMore, TheFirstIdleTipOfLevelOneAndItsOkButton)
{
    const char* info = "[string]\nID=QIS_POPUP_TIP_2\nval=Drag across the letters to make a word.\n";
    ASSERT_TRUE(g_QorInfo.LoadFromBuf(info, (long)strlen(info)));
    ASSERT_TRUE(StartGame(PLAYMODE_CLASSIC));
    ASSERT_TRUE(RunUntilPlay());
    // Not within the first 10 s of quiet, but once 15 s have passed without a letter click.
    PlayFor(10000);
    EXPECT_FALSE(Utils_ExistSpriteID(SPRITEID_TIPSIGN));
    DWORD start = g_dwGameTime;
    while (!Utils_ExistSpriteID(SPRITEID_TIPSIGN) && g_dwGameTime - start < 20000)
        PlayFrame(100);
    ASSERT_TRUE(Utils_ExistSpriteID(SPRITEID_TIPSIGN));
    EXPECT_GE(g_dwGameTime, 15000u);
    EXPECT_TRUE(g_User.IsTipDisplayed(2));
    PlayFor(1500);
    Play()->OnCommand(0, CMD_TIP_SIGN_OK, 0);
    PlayFor(1000);
    EXPECT_FALSE(Utils_ExistSpriteID(SPRITEID_TIPSIGN));
    EXPECT_FALSE(CPlayState::RequestPopupTip(2, 0));
}

// A long word's award flies across the tip sign's place: the sign and its buttons stand aside while
// it is up and come back once it has landed.
TEST_F(PlayMore, TheTipSignStandsAsideWhileAWordsAwardFlies)
{
    const char* info = "[string]\nID=QIS_POPUP_TIP_2\nval=Drag across the letters to make a word.\n";
    ASSERT_TRUE(g_QorInfo.LoadFromBuf(info, (long)strlen(info)));
    ASSERT_TRUE(StartGame(PLAYMODE_CLASSIC));
    ASSERT_TRUE(RunUntilPlay());
    ASSERT_TRUE(CPlayState::RequestPopupTip(2, 0));
    DWORD start = g_dwGameTime;
    while (!Utils_ExistSpriteID(SPRITEID_TIPSIGN) && g_dwGameTime - start < 5000)
        PlayFrame(100);
    PlayFor(1500); // slid in and settled
    CSprite* sign = Utils_GetSpriteWithIDAndLogicState(SPRITEID_TIPSIGN, LOGIC_STATE_RUN);
    ASSERT_NE(nullptr, sign);
    CQorGuiMgr* gui = CPlayState::GetQorGui();
    ASSERT_NE(nullptr, gui->GetControlFromID(TIP_SIGN_OK_ID));

    // The award stands in as a sprite of its id that stays until it is taken away.
    ASSERT_NE(nullptr, g_Kez.GetDynamicMgr()->AddSprite(SPRITEID_BIGWORDAWARD, 0, 0, 2500, "AniCycle", 0));
    PlayFor(300);
    ASSERT_TRUE(Utils_ExistSpriteID(SPRITEID_BIGWORDAWARD));
    EXPECT_TRUE(sign->GetDrawFlags() & DRAWFLAG_HIDDEN);
    EXPECT_EQ(nullptr, gui->GetControlFromID(TIP_SIGN_OK_ID));
    EXPECT_EQ(nullptr, gui->GetControlFromID(TIP_SIGN_OFF_ID));
    g_bLeftClick = true; // a click meanwhile does not close a sign the player cannot see
    PlayFrame(100);
    g_bLeftClick = false;
    EXPECT_TRUE(Utils_ExistSpriteWithIDAndLogicState(SPRITEID_TIPSIGN, LOGIC_STATE_RUN));

    PlayFor(2000);
    EXPECT_TRUE(sign->GetDrawFlags() & DRAWFLAG_HIDDEN);
    Utils_RemoveSpriteID(SPRITEID_BIGWORDAWARD, true); // landed
    PlayFrame(100);
    EXPECT_FALSE(sign->GetDrawFlags() & DRAWFLAG_HIDDEN);
    EXPECT_NE(nullptr, gui->GetControlFromID(TIP_SIGN_OK_ID));
    EXPECT_NE(nullptr, gui->GetControlFromID(TIP_SIGN_OFF_ID));
}

TEST_F(PlayMore, HowToPlayPagesAndTheMenu)
{
    ASSERT_TRUE(StartGame(PLAYMODE_CLASSIC));
    ASSERT_TRUE(RunUntilPlay());
    Play()->OnCommand(0, CMD_HELP, 0);
    ASSERT_EQ(Cur(), (UINT)STATE_GAMEPLAY);
    EXPECT_EQ(g_nTipFrame, 1);
    EXPECT_EQ(g_nHighestTipFrame, 11);
    Cues().clear();
    g_StateMgr.GetCurState()->OnCommand(0, CMD_TIPS_PREVIOUS, 0);
    EXPECT_EQ(g_nTipFrame, 1);
    EXPECT_TRUE(Heard("BadClick"));
    for (int page = 2; page <= 11; page++)
        g_StateMgr.GetCurState()->OnCommand(0, CMD_TIPS_NEXT, 0);
    EXPECT_EQ(g_nTipFrame, 11);
    Cues().clear();
    g_StateMgr.GetCurState()->OnCommand(0, CMD_TIPS_NEXT, 0);
    EXPECT_EQ(g_nTipFrame, 11);
    EXPECT_TRUE(Heard("BadClick"));
    Key(27);
    EXPECT_EQ(Cur(), (UINT)STATE_PLAY);
    EXPECT_TRUE(Logged(CMD_HOWTOPLAY_RESULT));

    // Esc opens the menu; Esc in the menu resumes the game.
    Key(27);
    ASSERT_EQ(Cur(), (UINT)STATE_MENU);
    m_log.clear();
    Key(27);
    EXPECT_EQ(Cur(), (UINT)STATE_PLAY);
    ASSERT_TRUE(Logged(CMD_MENU_RESULT));
    EXPECT_EQ(Play()->GetSubState(), PLAYSUB_PLAY);
}

// A game continued with a click still awaited (its image holds the pending click sub-state): Esc
// and Pause open the menu as at every other moment, and the click is still awaited after it; any
// other key is the click, and opens nothing.
TEST_F(PlayMore, KeysWhileAClickIsAwaited)
{
    ASSERT_TRUE(StartGame(PLAYMODE_CLASSIC));
    ASSERT_TRUE(RunUntilPlay());
    // Left, its image in memory given the awaited click, and continued.
    ASSERT_TRUE(g_StateMgr.SetState(STATE_MESSAGEBOX, 0, nullptr, BASESTATE_NOLOAD));
    ASSERT_EQ(g_dwSaveDataSize, CPlayState::GetSaveSize());
    const size_t pending = g_dwSaveDataSize - 240 + 4 * 52; // the trailer's pending click sub-state
    ASSERT_EQ(IntAt(Memory(), pending), 0);
    int32_t sub = PLAYSUB_OUTRO_REVEAL;
    memcpy(g_SaveData + pending, &sub, 4);
    g_bUseSaveGameData = true;
    ASSERT_TRUE(g_StateMgr.SetState(STATE_PLAY, 0, nullptr, 0));
    Pump();
    ASSERT_NE(Play(), nullptr);
    ASSERT_EQ(IntAt(Image(), pending), PLAYSUB_OUTRO_REVEAL);
    for (int key : { 27, 19 }) { // Esc, Pause
        SCOPED_TRACE(key);
        Key(key);
        ASSERT_EQ(Cur(), (UINT)STATE_MENU);
        Key(27); // the menu's Resume
        ASSERT_EQ(Cur(), (UINT)STATE_PLAY);
        EXPECT_EQ(IntAt(Image(), pending), PLAYSUB_OUTRO_REVEAL) << "the menu took the awaited click";
    }
    m_log.clear();
    Key('a');
    EXPECT_EQ(Cur(), (UINT)STATE_PLAY);
    EXPECT_FALSE(Logged(CMD_PLAY_MENU));
    EXPECT_EQ(Play()->GetSubState(), PLAYSUB_OUTRO_REVEAL) << "the key was not the click";
}

TEST_F(PlayMore, AGuessKeepsToTheCharactersAPhraseCanHold)
{
    ASSERT_TRUE(StartGame(PLAYMODE_CLASSIC));
    ASSERT_TRUE(RunUntilPlay());
    Play()->OnCommand(0, CMD_OPEN_GUESS, 0);
    auto* guess = dynamic_cast<CGuessState*>(g_StateMgr.GetCurState());
    ASSERT_NE(guess, nullptr);
    EXPECT_FALSE(guess->IsTimed());
    Cues().clear();
    for (const char* p = " cat  nap#1"; *p; p++)
        guess->OnChar(*p, 0);
    EXPECT_STREQ(guess->GetText(), "cat nap");
    EXPECT_TRUE(Heard("BadClick"));
    // A pasted text meets the same rules and the same length.
    std::string paste = "Dog\tday " + std::string(100, 'x');
    Utils_SetClipboardText(paste.c_str());
    guess->OnCommand(0, CMD_PASTE, 0);
    EXPECT_EQ(strlen(guess->GetText()), (size_t)CGuessState::MAX_GUESS);
    EXPECT_EQ(std::string(guess->GetText()).substr(0, 8), "Dogday x");
    // Esc cancels the ordinary guess.
    guess->OnKeyDown(27, 0);
    Pump();
    EXPECT_EQ(Cur(), (UINT)STATE_PLAY);
}

} // namespace

// A switch to the title while a box or the pages are up over the play screen ends both: the play
// screen saves the game and goes, so nothing is left to pop back to over the title, whose start
// frees every sprite the play screen held.
TEST_F(PlayMore, AScreenChangeOverABoxEndsThePlayScreenBeneathIt)
{
    struct Row {
        int mode;
        int command;
        UINT box;
        DWORD change; // the command that switches to the title
    };
    const Row rows[] = {
        { PLAYMODE_CLASSIC, CMD_OPEN_GUESS, STATE_GUESS, CMD_GOTO_TITLE },
        { PLAYMODE_CLASSIC, CMD_PLAY_MENU, STATE_MENU, CMD_GOTO_TITLE },
        { PLAYMODE_CLASSIC, CMD_PLAY_QUIT_DIALOG, STATE_QUIT, CMD_SET_STATE },
        { PLAYMODE_CLASSIC, CMD_HELP, STATE_GAMEPLAY, CMD_TITLE_UNLESS_CURRENT },
        { PLAYMODE_STRATEGY, CMD_OPEN_VOWEL, STATE_VOWEL, CMD_GOTO_TITLE },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(g_StateMgr.GetStateName(row.box));
        unlink(SaveFile().c_str());
        ASSERT_TRUE(StartGame(row.mode));
        ASSERT_TRUE(RunUntilPlay());
        PlayFor(500);
        Play()->OnCommand(0, row.command, 0);
        Pump();
        ASSERT_EQ(Cur(), row.box);
        ASSERT_TRUE(g_StateMgr.ExistSaveState());
        g_GameMgr.OnCommand(0, row.change, row.change == CMD_SET_STATE ? STATE_TITLE : 0);
        EXPECT_FALSE(g_StateMgr.ExistSaveState()) << "the play screen was kept beneath the title";
        EXPECT_EQ(g_pPlayState, nullptr);
        EXPECT_TRUE(ExistSaveFile()) << "the play screen did not save the game as it went";
        EXPECT_FALSE(g_StateMgr.PopState());
        for (int i = 0; i < 5; i++)
            PlayFrame(100);
        // The next game starts from a clean screen table.
        g_StateMgr.Term();
        ASSERT_TRUE(g_StateMgr.Init(nullptr));
    }
}
