// The play screen's set-up, sub-states and frame; see PlayState.h.
#include "game/online/ModePartyMgr.h"
#include "game/shell/PlayStateParty.h"
#include "game/shell/CheatMgr.h"
#include "game/shell/GameMgr.h"
#include "game/shell/PlayState.h"

#include <cstdio>
#include <cstring>

#include "engine/DynamicMgr.h"
#include "engine/FixedMgr.h"
#include "engine/ImageMgr.h"
#include "engine/Kez.h"
#include "engine/PageMgr.h"
#include "engine/SoundMgr.h"
#include "engine/Sprite.h"
#include "game/kit/CommandIds.h"
#include "game/puzzle/GameStats.h"
#include "game/puzzle/GridLetter.h"
#include "game/puzzle/GridMgr.h"
#include "game/puzzle/LetterUtils.h"
#include "game/puzzle/GuessMeter.h"
#include "game/puzzle/LetterChain.h"
#include "game/puzzle/LetterTracker.h"
#include "game/puzzle/LevelEndSigns.h"
#include "game/puzzle/LevelMgr.h"
#include "game/puzzle/ModeClassicMgr.h"
#include "game/puzzle/ModeStrategyMgr.h"
#include "game/puzzle/PhraseDisplay.h"
#include "game/puzzle/PhraseMgr.h"
#include "game/kit/SkinMgr.h"
#include "game/puzzle/ScoreDisplays.h"
#include "game/puzzle/TokenMgr.h"
#include "game/shell/Fades.h"
#include "game/kit/GameMgrOptions.h"
#include "game/shell/GameOverSign.h"
#include "game/shell/GameplayState.h"
#include "game/shell/MessageBoxState.h"
#include "game/kit/PlayInput.h"
#include "game/puzzle/PlayRound.h"
#include "game/kit/ScoreContext.h"
#include "game/shell/PlayPlaceholders.h"
#include "game/shell/PopupTipState.h"
#include "game/shell/QuitState.h"
#include "game/kit/ShellGlobals.h"
#include "game/kit/Sounds.h"
#include "game/shell/StateMgr.h"
#include "game/kit/User.h"
#include "game/kit/UserMgr.h"
#include "game/kit/UtilsDraw.h"
#include "core/kit/UtilsNumbers.h"
#include "game/kit/UtilsSprites.h"
#include "game/kit/UtilsSystem.h"
#include "lib/clicks/NavServices.h"
#include "lib/gui/QorGuiMgr.h"
#include "std/QorSystem.h"
#include "platform/host/MacKeyCodes.h"
#include "platform/win/KeyMap.h"
#include "platform/win/Messages.h"

// Sets up the play screen, takes a level through its sub-states and runs each frame. Init prepares
// the puzzle model and the mode's rules object, then either loads a saved image or enters
// PLAYSUB_RESET. From there OnUpdate watches the grid, phrase, meter and turns, and arms at most
// one delayed sub-state and one delayed command, which it posts as window messages once the game
// clock reaches them. SetSubState runs the entry step of a sub-state, which may itself move on to
// the next. Term saves first and then takes down what Init built, including the hooks that other
// code holds into this screen.
CPlayState* g_pPlayState = nullptr;
int g_nMulti = 1;
bool g_bGameOver = false;
bool g_bFps = false;
bool g_bReleaseDebug = false;
DWORD g_dwPlayTime = 0;
DWORD g_dwLevelTime = 0;
bool g_bOkToSave = false;
int g_nNumShuffleButtons = 0;
int g_nNumBuyVowelButtons = 0;
int g_nNumBigWordButtons = 0;
int g_nNumPhraseHintButtons = 0;
DWORD g_dwValidWordSitTime = 0;
DWORD g_dwNoLetterClickTime = 0;
DWORD g_dwNoNewWordTime = 0;
bool g_bAllPackPhrasesPlayed = false;
bool g_bDidAllPackPhrasesPlayedDlg = false;
int g_nNumPlays = 0;
DWORD g_dwSubStateFrameCounter = 0;
bool g_bPlayStateTerm = false;
const char* g_sQuitConfirmationPlayQnfID = "MSG_QUITCONFIRMATION_PLAY";
DWORD g_dwLastTipTime = 0;

namespace {

// One GUI manager serves every play screen in turn, because it is static and outlives the
// CPlayState object. Init therefore terminates it before initialising it again.
CQorGuiMgr s_QorGui;

// A trace line with the game's figures and the grid row by row (a blank is '.').
void LogGrid(const char* event)
{
    // Seven rows of seven letters, each row followed by one separator, make 56 characters. The
    // separator after the last row is the terminating zero, so one byte is left over. The 7s are
    // fixed here, while Init sizes the grid from CGridModel::ROWS and COLS: change them together.
    char grid[7 * 8 + 1] = "";
    char* p = grid;
    for (int row = 0; row < 7; row++) {
        for (int col = 0; col < 7; col++) {
            int code = g_GridMgr.GetLetterAtCow(col, row);
            *p++ = code > 0 ? (char)LU_LetterToUpperChar(code) : '.';
        }
        *p++ = row < 6 ? '/' : 0;
    }
    char what[128];
    snprintf(what, sizeof what, "%s, grid %s", event, grid);
    CPlayState::LogFigures(what);
}

// While a sprite with this ID exists, something is still on its way: the periodic autosave, the
// end of the round and the out-of-turns rule all wait for it to go.
const DWORD kFlyingObjectID = 201;
const DWORD kAutosaveBlockerID = 503;
const DWORD kHighlightID = 305;
const DWORD kTrackerID = 308;
const DWORD kLogoID = 3701;
// The turns a new game is given before any level is set up. In Classic, SetSub_Reset replaces them
// with the level manager's own number.
const int kStartTurns = 20;

// This and the next function are plain functions so that Init can store their addresses in
// g_PlayScreenLink. They answer false when no play screen is live.
bool LinkExistCommandDelay()
{
    return g_pPlayState && g_pPlayState->ExistCommandDelay();
}

bool LinkExistSubStateDelay()
{
    return g_pPlayState && g_pPlayState->ExistSubStateDelay();
}

void RequestTipFromChain(int tip, DWORD delay)
{
    CPlayState::RequestPopupTip(tip, delay);
}

void DrawGameOverFromSign()
{
    if (g_pModeMgr)
        g_pModeMgr->DrawGameOver();
}

// The command is queued, not run here: its handler runs when the message loop reaches it, after
// the current frame or Init has returned. Code after a Post still sees the old state.
void Post(int command, LPARAM param)
{
    PostMessage(g_hWnd, WM_COMMAND, (WPARAM)command, param);
}

CSprite* AddSprite(DWORD id, int x, int y, int z, const char* logic)
{
    // Gives null when the engine is not running, so a caller that goes on to use the sprite has to
    // test it, as AddAniSprite does.
    return Shell_IsKezValid() ? g_Kez.GetDynamicMgr()->AddSprite(id, x, y, z, logic, 0) : nullptr;
}

void AddAniSprite(DWORD id, int x, int y, const char* set, const char* ani)
{
    if (CSprite* sprite = AddSprite(id, x, y, 10, "AniCycle")) {
        sprite->SetImage(set);
        sprite->SetAni(ani, 1);
    }
}

} // namespace

// --- the screen ---

CPlayState::CPlayState()
{
    CPlayState::Clear();
}

CPlayState::~CPlayState()
{
    // Term normally clears the pointer already. The test keeps the destruction of one screen from
    // wiping the pointer to another that has since become the live one.
    if (g_pPlayState == this)
        g_pPlayState = nullptr;
}

// Runs at construction and again at the end of Term. Zero in m_nDelaySubState or m_nDelayCommand
// means that nothing is pending, so clearing them also cancels any step still waiting; their times
// then have no meaning.
void CPlayState::Clear()
{
    m_nSubState = 0;
    m_nDelaySubState = 0;
    m_dwDelaySubStateTime = 0;
    m_nDelayCommand = 0;
    m_dwDelayCommandTime = 0;
    m_nClickSubState = 0;
    m_nClickCommand = 0;
    m_nClickParam = 0;
    m_bNoClicks = false;
    m_dwTimeInSubState = 0;
    m_dwTipTime = 0;
    m_nTipNumber = 0;
    m_nTipPlacement = 0;
    m_nTipX = m_nTipY = 0;
    m_dwAutosaveCountdown = 0;
    m_dwFileSaveCountdown = 0;
    m_bChangedSinceFileSave = false;
    m_bLevelEndSaved = false;
    m_bFinalGuess = false;
    m_bImageInMemory = false;
    m_nSkipCheck = 0;
    m_nDevTipNumber = 1;
    CBaseState::Clear();
}

CQorGuiMgr* CPlayState::GetQorGui()
{
    return &s_QorGui;
}

void CPlayState::ClearHintCounters()
{
    Play_SetLettersClicked(0);
    Play_SetWordsMade(0);
    g_nNumShuffleButtons = g_nNumBuyVowelButtons = g_nNumBigWordButtons = g_nNumPhraseHintButtons = 0;
    g_dwValidWordSitTime = g_dwNoLetterClickTime = g_dwNoNewWordTime = 0;
}

// Init calls this for a continued game too, before Load puts the saved figures over these. The
// start level is raised to at least 1 first, because the level is then taken from it.
void CPlayState::ResetValuesForNewGame()
{
    CGameMgr::SeedNewGame();
    if (g_nStartLevel <= 0)
        Play_SetStartLevel(1);
    g_bCheater = false;
    g_bDevMode = false;
    g_int64GameStartTime = (long long)Qor_GetSystemTime();
    Utils_CreateGuid(g_sGameGuid, false);
    g_dwGameTime = 0;
    g_bGameOver = false;
    CModeMgr::s_bEndedByPlayer = false;
    CModeMgr::ResetGameOverReason();
    g_bGameActive = true;
    g_bLeftClick = g_bRightClick = g_bKeyDown = g_bGuiButtonClick = false;
    Play_SetLevel(g_nStartLevel);
    Play_SetTurns(kStartTurns);
    g_nMulti = 1;
    Play_SetScore(0);
    Play_SetMorePowerups(false);
    g_UserMgr.UpdateDefaultUser();
    g_User.IncNumPlays();
}

bool CPlayState::Init(UINT id, int param, void* data, UINT flags)
{
    Utils_LogTrace("CPlayState::Init() - Enter\n");
    if (!CBaseState::Init(id, param, data, flags))
        return false;
    g_pPlayState = this;
    // The manager may still hold the state of an earlier screen, so it is emptied before it is
    // bound to the window again.
    s_QorGui.Term();
    s_QorGui.Init(g_hWnd, nullptr);
    // These hooks let other code ask about pending delays, request tips and draw the game-over
    // picture through function pointers. Term sets them all back to null, so a hook added here
    // needs its reset there.
    g_PlayScreenLink = { &s_QorGui, LinkExistCommandDelay, LinkExistSubStateDelay };
    g_pfnRequestPopupTip = RequestTipFromChain;
    g_pfnModeDrawGameOver = DrawGameOverFromSign;
    PlayPlaceholders_Make();

    g_LevelMgr.Init(1, g_nPlayMode);
    g_SkinMgr.ActivateCurItem(500);
    if (g_nPlayMode == PLAYMODE_STRATEGY)
        g_pModeMgr = &g_ModeStrategyMgr;
    else if (g_nPlayMode == PLAYMODE_PARTY)
        g_pModeMgr = &g_ModePartyMgr;
    else
        g_pModeMgr = &g_ModeClassicMgr;
    g_sQuitConfirmationPlayQnfID
        = g_nPlayMode == PLAYMODE_PARTY ? "MSG_QUITCONFIRMATION_PLAY_PARTY" : "MSG_QUITCONFIRMATION_PLAY";
    ResetValuesForNewGame();
    g_bGameOver = false;
    g_bGameActive = true;
    g_bLeftClick = g_bRightClick = g_bKeyDown = g_bGuiButtonClick = false;
    m_bFinalGuess = false;
    m_dwAutosaveCountdown = 0;
    m_dwFileSaveCountdown = GetSaveInterval();
    m_bChangedSinceFileSave = false;
    m_bLevelEndSaved = false;
    ClearHintCounters();
    g_bAllPackPhrasesPlayed = g_bDidAllPackPhrasesPlayedDlg = false;
    g_CheatMgr.Init(g_hWnd);
    g_bAnyWord = false;
    Play_SetMorePowerups(false);

    g_LetterChain.Init();
    CLetterChain::ResetGameWordStats();
    g_LetterTracker.Init(117, 143);
    g_GuessMeter.Init(959, 404, 1000);
    GridInit_struct grid = { 60, 60, CGridModel::ROWS, CGridModel::COLS, 6, 9, g_nPlayMode == PLAYMODE_PARTY ? 532 : 422, 210 };
    g_GridMgr.Init(&grid);
    g_GameStats.Init();
    // The rules object draws the screen and adds its buttons, so the model comes first.
    if (!g_pModeMgr || !g_pModeMgr->Init(g_nPlayMode)) {
        Utils_LogTrace("CPlayState::Init() - no rules for mode %i\n", g_nPlayMode);
        // Leaving here means that no screen has been loaded and no level started, although
        // g_pPlayState and the hooks are already set.
        return false;
    }

    // Party has none of these counters and Strategy has no turns counter, so the pointers are
    // nulled before the mode decides which to make. Otherwise a mode could keep a pointer to a
    // sprite of an earlier game. OnUpdate hands all three to Score_SetNumber in every mode.
    g_pScoreMultiSprite = g_pRoundMultiSprite = g_pTurnMultiSprite = nullptr;
    if (g_nPlayMode != PLAYMODE_PARTY) {
        g_pScoreMultiSprite = Score_AddNumberMultiSprite(195, 290, 1000, g_nScore, 7);
        g_pRoundMultiSprite = Score_AddNumberMultiSprite(113, 618, 1000, g_nLevel, 3);
    }
    if (g_nPlayMode == PLAYMODE_CLASSIC)
        g_pTurnMultiSprite = Score_AddNumberMultiSprite(300, 618, 1000, kStartTurns, 2);
    AddAniSprite(kLogoID, 92, 76, "GAME_LAYOUTS_COMMON_LOGO", "GAME_CYCLE50");
    const char* label = g_nPlayMode == PLAYMODE_STRATEGY ? "GAME_LAYOUTS_STRATEGY_MODELABEL_ANI"
        : g_nPlayMode == PLAYMODE_PARTY                  ? "GAME_LAYOUTS_PARTY_MODELABEL_ANI"
                                                         : "GAME_LAYOUTS_CLASSIC_MODELABEL_ANI";
    AddAniSprite(kLogoID, 912, 747, label, "GAME_CYCLE100");
    AddSprite(kTrackerID, 0, 0, 0, "LetterTrackerLogic");
    LoadScreen("Play", 2, false);
    if (Shell_IsKezValid())
        g_Kez.GetPageMgr()->CopyBackPageToWorkPage();
    AddGuiControls();
    AddSprite(kHighlightID, 0, 0, 102, "LetterHighlightLogic");

    if (g_bUseSaveGameData) {
        // The flag is up only while Load runs and is lowered whether or not the load succeeds, so
        // that sprites made later are not taken for restored ones.
        g_bInitSpriteForLoadGame = true;
        bool loaded = Load(g_SaveData, g_dwSaveDataSize) != nullptr;
        g_bInitSpriteForLoadGame = false;
        // A game saved on its way to the next level goes on as the level-end sign's leaving does.
        if (loaded && m_nSubState == PLAYSUB_RESET)
            loaded = SetSubState(PLAYSUB_RESET);
        // A failed load still returns true from Init: the way out is the two queued commands,
        // first the change to the title and then the error. The sub-state is 0 until they are
        // handled, so none of the rules in OnUpdate that belong to a particular sub-state act on a
        // half-loaded game.
        if (!loaded) {
            m_nSubState = 0;
            g_bUseSaveGameData = false;
            Post(CMD_SET_STATE, STATE_TITLE);
            Post(CMD_LOADGAME_ERROR, 0);
            Utils_LogTrace("Load game data failure...\n");
            return true;
        }
        LogGrid("a saved game was continued");
    } else {
        SetSubState(PLAYSUB_RESET);
        // Only a newly started game counts here; a continued one does not.
        g_nNumPlays++;
    }
    g_SkinMgr.ActivateCurItem(500);
    DrawMainObjects();
    s_QorGui.Draw(false);
    if (Shell_IsKezValid()) {
        g_Kez.UpdateObjects(1);
        g_Kez.DrawFixedObjects();
        g_Kez.DrawDynamicObjects();
    }
    Fades_DoRandomTransition(650);
    // The transition holds the loop with the new board still: a level's opening spin (and the
    // phrase's fly-in with it) begins on the game's clock when the board is first seen moving, not
    // a part of it gone by behind the transition.
    if (m_nSubState == PLAYSUB_INTRO_LEVEL) {
        // SetSub_Reset timed the spin and the phrase's flights from m_dwSpinStart, so putting the
        // clock back to that value plays them in full. With a start at 10000, the spin is set for
        // 10050 to 12500 and the new phrase for 10750, however long the transition took.
        g_dwGameTime = m_dwSpinStart;
        g_GameMgr.ResetTime();
    }
    m_bFirstFrameDue = true;
    // What was decoded ahead for the opening has been used by now (or is not wanted).
    PlayPlaceholders_DecodedAheadUsed();
    Utils_LogTrace("CPlayState::Init() - Exit\n");
    return true;
}

void CPlayState::Term()
{
    Utils_LogTrace("CPlayState::Term() - Enter\n");
    g_bPlayStateTerm = true;
    // Saving has to come before the teardown. It needs the model that the Term calls below empty,
    // the live g_pPlayState, m_bImageInMemory, which Clear resets, and g_bPhrasePack, which is
    // cleared further down.
    SaveAsLeft();
    if (Shell_IsKezValid() && g_Kez.GetSoundMgr()) {
        g_Kez.GetSoundMgr()->StopSoundsExceptType(2);
        g_SkinMgr.StopMusicItems(1000);
    }
    CBaseState::Term();
    // The cheat manager's mark is copied to the global before that manager is terminated, so that
    // it outlasts this screen.
    if (g_CheatMgr.IsCheater())
        g_bCheater = true;
    if (g_pModeMgr)
        g_pModeMgr->Term();
    PlayParty_Leave();
    g_CheatMgr.Term();
    s_QorGui.Term();
    g_bUseSaveGameData = false;
    g_LetterChain.Term();
    g_PhraseDisplay.Term();
    g_GridMgr.Term();
    g_TokenMgr.Term();
    g_GuessMeter.Term();
    g_bPhrasePack = false;
    if (Shell_IsKezValid()) {
        g_Kez.GetDynamicMgr()->RemoveAll();
        g_Kez.GetFixedMgr()->RemoveAll();
    }
    Clear();
    g_PlayScreenLink = { nullptr, nullptr, nullptr };
    g_pfnRequestPopupTip = nullptr;
    g_pfnModeDrawGameOver = nullptr;
    g_pPlayState = nullptr;
    Play_MirrorSubState(0);
    // The start level is a choice for one game: back at 1, the next game begins at the first level
    // unless another is set beforehand.
    Play_SetStartLevel(1);
    g_pScoreMultiSprite = g_pRoundMultiSprite = g_pTurnMultiSprite = nullptr;
    g_bPlayStateTerm = false;
    Utils_LogTrace("CPlayState::Term() - Exit\n");
}

void CPlayState::SaveAsLeft()
{
    if (!g_bGameOver && g_pPlayState && g_nPlayMode != PLAYMODE_PARTY) {
        // Quitting keeps the game as the player has it, behind a box or a sign too; a game whose
        // first level has not yet reached play has nothing of its own in memory, so nothing is
        // written for it.
        if (TakeImageAsLeft() || m_bImageInMemory) {
            Utils_LogTrace("CPlayState::Term() - Auto-saving the game data...\n");
            g_GameMgr.SaveGameDataToFile();
        }
    }
    // The profile, and a phrase pack's use counts after it, are kept however the game ended, so
    // these two steps stand outside the test above and also run for a finished game and for Party.
    if (CUser* user = g_UserMgr.GetUserFromGuid(g_User.GetGuid()))
        *user = g_User;
    if (g_bPhrasePack)
        g_PhrasePackMgr.SavePhrasesToFile(g_sAddPictureFile, false, false);
}

bool CPlayState::CanLeaveKeepingTheGame(bool tell)
{
    // What SaveAsLeft would write, asked without taking the image: taking it settles what is in
    // flight, which a game that stays open must still see land.
    bool saves = !g_bGameOver && g_nPlayMode != PLAYMODE_PARTY && g_pModeMgr
        && (m_nSubState == PLAYSUB_PLAY || IsLevelWon() || m_bImageInMemory);
    // With nothing to save there is nothing to lose, so leaving is allowed without asking whether
    // the file can be written.
    if (!saves || g_GameMgr.CanWriteSaveFile())
        return true;
    Utils_LogTrace("CPlayState - the game cannot be saved, so it stays open\n");
    if (tell)
        g_GameMgr.ShowSaveError();
    return false;
}

bool CPlayState::IsOkToSetGameOver() const
{
    return m_nSubState != 7 && m_nSubState != 10 && m_nSubState != PLAYSUB_EXITING;
}

bool CPlayState::IsOkToSave() const
{
    return g_bOkToSave;
}

bool CPlayState::UpdateSaveGameData(bool checkSprites)
{
    // Only a game at play is taken. On any refusal the earlier image stays as it was, and
    // m_bImageInMemory is not lowered, so SaveAsLeft can still fall back on that image.
    if (g_nPlayMode == PLAYMODE_PARTY || m_nSubState != PLAYSUB_PLAY)
        return false;
    // With something in flight the figures are between two states. The periodic autosave asks for
    // this check and simply tries again a second later.
    if (checkSprites && (Utils_ExistSpriteID(kFlyingObjectID) || Utils_ExistSpriteID(kAutosaveBlockerID)))
        return false;
    if (!SaveToMemory())
        return false;
    m_bImageInMemory = true;
    return true;
}

void CPlayState::DrawMainObjects()
{
    if (g_pModeMgr)
        g_pModeMgr->Draw();
    s_QorGui.Draw(true);
    if (g_SkinMgr.IsLocked() && Shell_IsKezValid())
        g_Kez.GetFixedMgr()->AddTile(650, 747, "GAME_LAYOUTS_COMMON_LOCKTHEME", 1, 0);
}

bool CPlayState::OnRePaint(bool)
{
    // The background is loaded and copied to the work page before anything is drawn over it, in
    // the same order as in Init.
    LoadScreen("Play", 2, false);
    if (Shell_IsKezValid())
        g_Kez.GetPageMgr()->CopyBackPageToWorkPage();
    DrawMainObjects();
    s_QorGui.Draw(true);
    if (Shell_IsKezValid()) {
        g_Kez.DrawFixedObjects();
        g_Kez.DrawDynamicObjects();
    }
    return true;
}

bool CPlayState::OnRestore()
{
    if (!CBaseState::OnRestore())
        return false;
    if (g_pModeMgr)
        g_pModeMgr->OnRestore();
    CPopupTipState::OnRestore();
    return true;
}

bool CPlayState::OnScreenChange()
{
    if (!CBaseState::OnScreenChange())
        return false;
    if (g_pModeMgr)
        g_pModeMgr->OnScreenChange();
    CPopupTipState::OnScreenChange();
    UpdateWindowsButtons();
    return true;
}

bool CPlayState::OnPush(UINT pushedId)
{
    // A game finished with a typed cheat keeps its mark into the high-score step.
    if (pushedId == STATE_SCORENAME && g_CheatMgr.IsCheater())
        g_bCheater = true;
    return true;
}

bool CPlayState::OnPop(UINT poppedId)
{
    if (poppedId == STATE_SCORENAME) {
        // Set before the command is posted: OnUpdate returns at once in this sub-state, so no
        // further frame of the game runs while the message waits in the queue.
        m_nSubState = PLAYSUB_EXITING;
        if (g_nPlayMode == PLAYMODE_PARTY && CQuitState::m_bExitApp)
            PostMessage(g_hWnd, WM_CLOSE, 0, 0);
        else
            Post(CMD_SET_SCORES, 0);
        return true;
    }
    // This branch is for a quit dialog that was not opened as the Escape dialog. Leaving goes
    // ahead only if a game worth keeping can be written; if not, the error box is up and the game
    // stays open.
    if (poppedId == STATE_QUIT && !CQuitState::m_bEscDialog) {
        if (!CanLeaveKeepingTheGame())
            return true;
        if (CQuitState::m_bExitApp) {
            PostMessage(g_hWnd, WM_CLOSE, 0, 0);
        } else {
            PlayParty_Leave();
            // A party player leaves by way of the name entry, while the other modes go straight to
            // the title, where Term has saved the game.
            Post(g_nPlayMode == PLAYMODE_PARTY ? CMD_PUSH_SCORENAME : CMD_GOTO_TITLE, 0);
        }
        return true;
    }
    OnRePaint(true);
    return true;
}

// --- sub-states ---

bool CPlayState::IsChangeDue() const
{
    // A tip asked for shows a moment later, on the game's clock: the screen is not at rest before it.
    return ExistSubStateDelay() || ExistCommandDelay() || (m_nSubState == PLAYSUB_PLAY && ExistTipRequest())
        || g_PhraseDisplay.GetNumRevealingLetters() > 0
        || g_PhraseDisplay.GetNumFlyingLetters() > 0 || LevelEndIsSettling()
        // A counter rolling to its figure turns its digits in place, and a word's score waits where
        // it zoomed to before it flies or fades: the figures a player reads are still on their way.
        || Score_IsRolling(g_pScoreMultiSprite) || Score_IsRolling(g_pRoundMultiSprite)
        || Score_IsRolling(g_pTurnMultiSprite)
        || (g_Kez.GetDynamicMgr() && g_Kez.GetDynamicMgr()->GetSpriteFromID(SCORE_CHAR_ID))
        // Only while a level starts or plays: at its end the tiles wait in their turn for the next.
        || ((m_nSubState == PLAYSUB_PLAY || m_nSubState == PLAYSUB_RESET || m_nSubState == PLAYSUB_INTRO_LEVEL
                || m_nSubState == PLAYSUB_INTRO_GAMEPLAY || m_nSubState == PLAYSUB_INTRO_GO)
            && (g_GridMgr.AreAnyLettersFlipping() || g_GridMgr.IsDoingLetterSpinningSequence()));
}

// There is one slot, so a second call replaces a step that is still waiting. The deadline is on
// the game clock and is checked once per frame in OnUpdate. The slot for commands below is
// separate, and both can be pending together.
void CPlayState::SetSubStateDelay(int id, DWORD ms)
{
    m_nDelaySubState = id;
    m_dwDelaySubStateTime = g_dwGameTime + ms;
}

void CPlayState::SetCommandDelay(int command, DWORD ms)
{
    m_nDelayCommand = command;
    m_dwDelayCommandTime = g_dwGameTime + ms;
}

bool CPlayState::SetSubState(int id)
{
    // The new value is stored before the entry step runs, because that step may call SetSubState
    // again. PLAYSUB_RESET, for instance, ends by entering PLAYSUB_INTRO_LEVEL: the inner call
    // stores that value, and the outer one must not write its own id afterwards or the level would
    // fall back.
    m_nSubState = id;
    m_dwTimeInSubState = 0;
    // An id without a case stays false and so ends in sub-state 0, like an entry step that fails.
    bool ok = false;
    switch (id) {
    case PLAYSUB_RESET:
        ok = SetSub_Reset();
        break;
    case PLAYSUB_PLAY:
    case PLAYSUB_EXITING:
    case PLAYSUB_INTRO_LEVEL:
    case PLAYSUB_OUTRO_FIREWORKS:
        ok = true;
        break;
    case PLAYSUB_INTRO_GAMEPLAY:
        ok = SetSub_IntroGameplay();
        break;
    case PLAYSUB_INTRO_GO:
        ok = SetSub_IntroGo();
        break;
    case PLAYSUB_OUTRO_REVEAL:
        ok = SetSub_OutroReveal();
        break;
    case PLAYSUB_OUTRO_BONUS:
        ok = SetSub_OutroBonus();
        break;
    case PLAYSUB_OVER_EXPLANATION:
        ok = SetSub_OverExplanation();
        break;
    case PLAYSUB_OVER_FINAL:
        ok = SetSub_OverFinal();
        break;
    }
    if (!ok)
        m_nSubState = 0;
    Play_MirrorSubState(m_nSubState);
    return ok;
}

bool CPlayState::SetSub_Reset()
{
    Utils_LogTrace("CPlayState::SetSub_Reset() - ENTER (Level = %i\n", g_nLevel);
    // The level manager has to know the level before the rules object is reset and before
    // GetStartTurns is asked below.
    g_LevelMgr.SetLevel(g_nLevel, g_nPlayMode);
    g_nMulti = 1;
    g_bOkToSave = false;
    g_dwLastTipTime = g_dwGameTime;
    g_bGuiButtonClick = false;
    ClearHintCounters();
    g_GameStats.ResetLevelStats();
    if (g_pModeMgr) {
        g_pModeMgr->ResetForNewLevel();
        g_pModeMgr->ClearEndLevelBonuses();
    }
    g_LetterChain.Clear();
    g_LetterTracker.Reset();
    g_GridMgr.ResetPowerupCounts(false);
    m_bFinalGuess = false;
    m_bLevelEndSaved = false;
    g_dwLevelTime = 0;
    // Flying sprites left from the last level would hold back the autosave and the round-end check
    // of the new one.
    Utils_RemoveSpriteID(kFlyingObjectID, false);
    LevelRemoveAllSprites();
    g_GameMgr.SetLastLevel(g_nLevel, g_nPlayMode);
    g_GameMgr.SetMaxLevel(g_nLevel, g_nPlayMode);
    if (g_nPlayMode == PLAYMODE_CLASSIC)
        Play_SetTurns(g_LevelMgr.GetStartTurns());
    DrawMainObjects();
    // All the times of the opening are counted from this one reading: the old phrase begins to
    // leave at +50 ms, the new one comes in from +750 ms and the grid spins from +50 to +2500 ms.
    DWORD now = g_dwGameTime;
    Sounds_FlyInPhraseLettersLaunch();
    g_PhraseDisplay.FlyOutPhraseLetters(now + 50, 50);
    PlayParty_OnReset();
    // In Party the phrase is dealt by the server, so none is drawn from the library here.
    if (g_nPlayMode != PLAYMODE_PARTY) {
        CPhraseMgr& library = g_bPhrasePack ? g_PhrasePackMgr : g_PhraseMgr;
        // Taken before the draw, for comparison after it. If each phrase of a pack has been used
        // exactly once and the draw lifts the highest count to 2, the pack has been played through
        // and repeats begin. With counts 1, 1, 1 becoming 2, 1, 1 the flag is set; with 1, 0, 1
        // before the draw it is not.
        bool allOnce = g_bPhrasePack && library.GetLowestUseCount() == 1 && library.GetHighestUseCount() == 1;
        CPhrase* phrase = library.GetRandomPhrase();
        if (!phrase) {
            Utils_LogTrace("CPlayState::SetSub_Reset() - no phrase to play\n");
            // False makes SetSubState fall to sub-state 0, so the level does not start.
            return false;
        }
        if (allOnce && library.GetHighestUseCount() == 2)
            g_bAllPackPhrasesPlayed = true;
        g_PhraseDisplay.Init(phrase);
        g_PhraseDisplay.FlyInPhraseLetters(now + 750, 75);
        g_PhraseDisplay.Erase();
    }
    g_GuessMeter.ReInit(10 * Utils_ScaleToRange(1, 50, 200, 400, g_nLevel));
    m_dwSpinStart = now;
    g_GridMgr.DoLetterSpinningSequence(now + 50, now + 2500);
    Sounds_LettersSpinning();
    // Nothing is timed to end this sub-state: OnUpdate leaves it when it sees the grid at rest and
    // no phrase letter flying.
    return SetSubState(PLAYSUB_INTRO_LEVEL);
}

bool CPlayState::IsFirstHowToPlayDue() const
{
    // Each mode has its own tip number, 30 plus the mode, so having seen the pages of one mode
    // does not suppress those of another.
    return !g_User.IsTipDisplayed(30 + g_nPlayMode) && g_nLevel == 1;
}

bool CPlayState::SetSub_IntroGameplay()
{
    if (IsFirstHowToPlayDue()) {
        g_nTipFrame = 1;
        // The frames are run before the page opens so that the picture beneath it is current, and
        // before the delay below is set, so that they cannot use it up.
        PrepareDialog();
        CGameplayState::Do(true);
        // Taken from the state manager instead of being assumed, so the flag is true only if a
        // state was really put aside for the page.
        m_bOpeningPageUp = g_StateMgr.ExistSaveState();
        g_User.SetTipDisplayed(30 + g_nPlayMode);
        SetSubStateDelay(PLAYSUB_INTRO_GO, 100);
        return true;
    }
    return SetSubState(PLAYSUB_INTRO_GO);
}

bool CPlayState::SetSub_IntroGo()
{
    if (g_bPhrasePack && g_bAllPackPhrasesPlayed && !g_bDidAllPackPhrasesPlayedDlg) {
        CMessageBoxState::DoQnf(BOX_ALL_PACK_PLAYED, "", "QIS_ALL_PACK_PHRASES_PLAYED", MB_YES, MB_NO, 0, 0,
            false, 21, true);
        g_bDidAllPackPhrasesPlayedDlg = true;
    }
    LogFigures("play begins");
    return SetSubState(PLAYSUB_PLAY);
}

bool CPlayState::SetSub_OutroReveal()
{
    // The wait allows 150 ms for each letter and 800 ms after them: four letters give 1400 ms,
    // none gives 800. A negative count is taken as 0 before the cast, since it would turn into a
    // huge unsigned delay. Party sets no delay here.
    int n = g_PhraseDisplay.RevealAllLetters(150);
    if (g_nPlayMode != PLAYMODE_PARTY)
        SetSubStateDelay(PLAYSUB_OUTRO_BONUS, 150 * (DWORD)(n > 0 ? n : 0) + 800);
    return true;
}

bool CPlayState::SetSub_OutroBonus()
{
    if (g_pModeMgr)
        g_pModeMgr->DoEndLevel();
    // Clicks are ignored briefly so that one meant for the board does not land on what the level's
    // end puts up.
    Utils_AddIgnoreClickTime(600);
    return true;
}

bool CPlayState::SetSub_OverExplanation()
{
    g_bOkToSave = false;
    // Besides marking the end, this flag stops SaveAsLeft from writing the game back once its file
    // has been deleted below.
    g_bGameOver = true;
    LogFigures("the game is over");
    if (g_nPlayMode != PLAYMODE_PARTY)
        g_GameMgr.DeleteSaveFile();
    Sounds_OutOfTurns();
    if (g_pModeMgr)
        g_pModeMgr->DoGameOver();
    // The game-over sign alone moves on, with 42021 and 18.
    return false;
}

bool CPlayState::SetSub_OverFinal()
{
    if (g_nPlayMode != PLAYMODE_PARTY)
        g_GameMgr.DeleteSaveFile();
    // The order of the tests matters: a phrase pack gets its own closing box whatever the score.
    // After that, only a score above 0 leads to the name entry, except in Party, where a player
    // with 0 is asked too.
    if (g_bPhrasePack)
        CMessageBoxState::DoQnf(BOX_PACK_GAMEOVER, "", "QIS_MSG_GAMEOVER_PHRASE_PACK", MB_OK, 0, 0, 0, false, 21,
            true);
    else if (g_bRemoveAllHighScores)
        Post(CMD_GOTO_TITLE, 0);
    else if (g_nScore <= 0 && g_nPlayMode != PLAYMODE_PARTY)
        Post(CMD_GOTO_TITLE, 0); // nothing to list: no name is asked for
    else
        Post(CMD_PUSH_SCORENAME, 0);
    return true;
}

// --- the frame ---

bool CPlayState::OnUpdate()
{
    if (m_nSubState == PLAYSUB_EXITING)
        return true;
    // Before this frame moves anything: what the last frame's sprites delivered has been counted.
    UpdateSavingToFile();
    // Some places set m_nSubState directly instead of through SetSubState, OnPop among them, so
    // the copy kept for other code is renewed each frame.
    Play_MirrorSubState(m_nSubState);
    if (m_bFirstFrameDue) {
        m_bFirstFrameDue = false;
        if (m_nSubState == PLAYSUB_INTRO_LEVEL)
            Utils_LogTrace("CPlayState - the first frame after the opening transition, %u ms into the level's "
                           "opening spin\n",
                (unsigned)(g_dwGameTime - m_dwSpinStart));
    }
    g_dwSubStateFrameCounter++;
    UpdatePopupHints();
    UpdatePopupTip();
    Score_SetNumber(g_pScoreMultiSprite, g_nScore);
    Score_SetNumber(g_pRoundMultiSprite, g_nLevel);
    Score_SetNumber(g_pTurnMultiSprite, g_nTurns);
    if (g_bDevMode && macIsKeyDown(host::kMacKeyShift))
        DrawStatusInfo("");
    // Play time grows only in PLAYSUB_PLAY, while the level time below also runs through the intro
    // and the level's end.
    if (m_nSubState == PLAYSUB_PLAY)
        g_dwPlayTime += g_dwDeltaTime;
    m_dwTimeInSubState += g_dwDeltaTime;
    g_dwLevelTime += g_dwDeltaTime;
    if (g_pModeMgr)
        g_pModeMgr->Update();
    s_QorGui.Update();
    s_QorGui.Draw(false);
    UpdateKez32();

    // Compared before subtracting because the values are unsigned and would wrap round. With 1000
    // left a 16 ms frame leaves 984; with 10 left it starts a new second and tries to save. A
    // refused save is not repeated until that second has passed.
    if (m_dwAutosaveCountdown > g_dwDeltaTime)
        m_dwAutosaveCountdown -= g_dwDeltaTime;
    else {
        m_dwAutosaveCountdown = 1000;
        UpdateSaveGameData(true);
    }

    // A grid sprite in either of these two logic states counts as still moving, and the intro
    // waits for both.
    const bool gridSpins
        = Utils_ExistSpriteWithIDAndLogicState(301, 10002) || Utils_ExistSpriteWithIDAndLogicState(301, 10009);
    // A party's phrase comes when the server deals it and flies in for up to five seconds, long after
    // the grid has come to rest: a first party game's page opens as the grid rests, not once the
    // phrase stands, when the player would long have tried the grid.
    if (m_nSubState == PLAYSUB_INTRO_LEVEL && g_nPlayMode == PLAYMODE_PARTY && !gridSpins
        && g_PhraseDisplay.GetNumFlyingLetters() > 0 && IsFirstHowToPlayDue()) {
        Utils_LogTrace("CPlayState - the grid rests with the phrase still flying in: the page opens now\n");
        // Marked before the command is posted, so the test above fails from the next frame on. The
        // page is thus asked for once, and SetSub_IntroGameplay does not open it again when the
        // phrase has landed.
        g_User.SetTipDisplayed(30 + g_nPlayMode);
        Post(CMD_HELP, 1);
    }
    // The delay set in this block makes ExistSubStateDelay true, which keeps the sound and the
    // reveal from starting again on each frame of the 450 ms wait.
    if (m_nSubState == PLAYSUB_INTRO_LEVEL && g_PhraseDisplay.GetNumFlyingLetters() == 0 && !gridSpins
        && !ExistSubStateDelay()) {
        Sounds_NewRoundGo();
        LogGrid("the level stands");
        g_PhraseDisplay.Draw();
        g_PhraseDisplay.RevealNonAlphaLetters(500);
        SetSubStateDelay(PLAYSUB_INTRO_GAMEPLAY, 450);
    }
    UpdateRoundEnd();
    UpdateOutOfTurns();

    // This comes after UpdateRoundEnd and UpdateOutOfTurns, so a final guess that has become
    // unnecessary is withdrawn in the same frame in which it would have been posted. The slot is
    // emptied once posted, so each step goes out once.
    if (m_nDelaySubState && g_dwGameTime >= m_dwDelaySubStateTime) {
        Post(CMD_PLAY_SUBSTATE, m_nDelaySubState);
        m_nDelaySubState = 0;
    }
    if (m_nDelayCommand && g_dwGameTime >= m_dwDelayCommandTime) {
        Post(m_nDelayCommand, 0);
        m_nDelayCommand = 0;
    }
    // Input flags last for one frame: they are cleared after the rules, the GUI and the sprites
    // have had their turn. Code that needs them has to run earlier in the frame.
    g_bGuiButtonClick = g_bKeyDown = g_bRightClick = g_bLeftClick = false;
    if (g_bFps) {
        char line[128];
        snprintf(line, sizeof line, "Fps=%u", Shell_GetFps());
        RGBQUAD white = { 255, 255, 255, 0 };
        tagRECT rect = { 4, 748, 400, 766 };
        Utils_DrawTextToPages(line, "ARIAL", 14, white, 0, &rect, false, false);
    }
    return true;
}

void CPlayState::UpdateRoundEnd()
{
    // Having no hidden letters means a finished round only if a phrase exists, so that is tested
    // first. The pending-delay test keeps the bonus sign from being added again while the 900 ms
    // below run.
    if (m_nSubState != PLAYSUB_PLAY || Utils_ExistSpriteID(kFlyingObjectID) || !g_PhraseDisplay.GetPhrase()
        || g_PhraseDisplay.GetNumHiddenLetters() > 0 || ExistSubStateDelay())
        return;
    if (g_nPlayMode == PLAYMODE_PARTY) {
        // No delay is set for Party, so this call is repeated each frame for as long as the
        // conditions hold and has to bear being repeated.
        PlayParty_OnBoardRevealed(); // the party code tells the server
        return;
    }
    AddSprite(SPRITEID_BONUSSIGN, 0, 0, 2990, "LevelEndBonusSignLogic");
    SetSubStateDelay(PLAYSUB_OUTRO_REVEAL, 900);
    Utils_AddIgnoreClickTime(1000);
    Sounds_GuessPhraseGood();
}

void CPlayState::UpdateOutOfTurns()
{
    if (g_nPlayMode != PLAYMODE_CLASSIC)
        return;
    if (m_nSkipCheck > 0)
        m_nSkipCheck--;
    // A rising meter or a flying object may yet bring a turn, so running out of turns is not final
    // while either lasts.
    bool meterOrFlight = g_GuessMeter.IsRisingToTop() || Utils_ExistSpriteID(kFlyingObjectID);
    // Withdraws a final guess that is already waiting when turns have come back or may still come.
    // Clearing m_bFinalGuess lets the rule below arm it again if the turns stay at 0.
    if (m_nDelayCommand == CMD_FINAL_GUESS && m_nSubState == PLAYSUB_PLAY && (g_nTurns > 0 || meterOrFlight)) {
        m_bFinalGuess = false;
        m_nDelayCommand = 0;
        Utils_AddIgnoreClickTime(200);
        return;
    }
    // The final guess is armed only at rest. m_bFinalGuess stays set after its command has been
    // posted, so the player is not asked again on every later frame with 0 turns.
    if (Score_GetTurns() != 0 || m_nSubState != PLAYSUB_PLAY || ExistCommandDelay() || ExistSubStateDelay()
        || m_bFinalGuess || g_PhraseDisplay.GetNumRevealingLetters() > 0)
        return;
    if (m_nSkipCheck > 0)
        Utils_AddIgnoreClickTime(200);
    else if (meterOrFlight) {
        Utils_AddIgnoreClickTime(200);
        // Gives a turn time to be counted after the meter or flight ends. Set to 10 in one frame,
        // the count is 9 in the next and reaches 0 in the tenth, when the meter and the flights
        // are looked at again. Clicks stay blocked meanwhile.
        m_nSkipCheck = 10;
    } else {
        m_bFinalGuess = true;
        SetCommandDelay(CMD_FINAL_GUESS, 1000);
        // Clicks are ignored for 100 ms longer than the delay, so the player cannot act on the
        // board before the command is posted.
        Utils_AddIgnoreClickTime(1100);
    }
}

void CPlayState::PrepareDialog()
{
    // These are full frames, not just redraws: countdowns run, due steps are posted and the input
    // flags are cleared. The dialog itself is opened by the caller afterwards, as
    // SetSub_IntroGameplay does.
    OnUpdate();
    OnUpdate();
}
