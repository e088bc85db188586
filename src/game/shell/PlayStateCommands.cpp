// The play screen's controls, the commands it handles, its message-box and menu answers, the
// keyboard and the mouse; see PlayState.h.
#include <cstdio>
#include <cstring>

#include "engine/DynamicMgr.h"
#include "engine/Kez.h"
#include "engine/Sprite.h"
#include "game/kit/UtilsSystem.h"
#include "game/kit/CommandIds.h"
#include "game/puzzle/GridLetter.h"
#include "game/puzzle/GridMgr.h"
#include "game/puzzle/GridSearch.h"
#include "game/puzzle/GuessMeter.h"
#include "game/puzzle/LetterChain.h"
#include "game/puzzle/LevelMgr.h"
#include "game/puzzle/ModeMgr.h"
#include "game/puzzle/ModeStrategyMgr.h"
#include "game/puzzle/Particles.h"
#include "game/puzzle/PhraseDisplay.h"
#include "game/puzzle/TokenMgr.h"
#include "game/puzzle/WordSearch.h"
#include "game/shell/GameplayState.h"
#include "game/shell/GuessState.h"
#include "game/kit/LogicSlots.h"
#include "game/shell/MessageBoxState.h"
#include "game/kit/PlayInput.h"
#include "game/kit/SkinMgr.h"
#include "game/shell/CheatMgr.h"
#include "game/shell/GameMgr.h"
#include "game/shell/PlayState.h"
#include "game/shell/OptionsState.h"
#include "game/shell/PopupTipState.h"
#include "game/shell/QuitState.h"
#include "game/kit/ShellGlobals.h"
#include "game/kit/Sounds.h"
#include "game/shell/StateMgr.h"
#include "game/kit/User.h"
#include "game/kit/UtilsSprites.h"
#include "game/shell/VowelState.h"
#include "lib/gui/QorGuiKez32ButtonCtrl.h"
#include "lib/gui/QorGuiKez32RadioCtrl.h"
#include "lib/gui/QorGuiMgr.h"
#include "platform/host/MacKeyCodes.h"
#include "platform/win/KeyMap.h"
#include "platform/win/Messages.h"
#include "game/shell/PlayStateParty.h"

namespace {

const DWORD kLetterFinderID = 307;
const DWORD kMeterFlashID = 801;
const int kKeyEnter = 13;
const int kKeyBackspace = 8;
const int kKeyEsc = 27;
const int kKeyPause = 19;
const int kKeyF8 = 119;
const int kKeyF9 = 120;
// The arrow keys as the game window hands them over.
const int kKeyLeft = 28;
const int kKeyRight = 29;
const int kKeyUp = 30;

void Post(int command, LPARAM param)
{
    PostMessage(g_hWnd, WM_COMMAND, (WPARAM)command, param);
}

void Send(int command, LPARAM param)
{
    SendMessage(g_hWnd, WM_COMMAND, (WPARAM)command, param);
}

bool InPlay(int subState)
{
    return subState == PLAYSUB_PLAY;
}

void AddSpriteButton(CQorGuiMgr* gui, int id, int x, int y, int z, int command, const char* set)
{
    CQorGuiKez32SpriteButtonCtrl* button = new CQorGuiKez32SpriteButtonCtrl;
    if (!button->Init(id, x, y, z, command, &g_Kez, set, 128) || !gui->AddControl(button, true))
        delete button;
}

bool ShiftHeld()
{
    return macIsKeyDown(host::kMacKeyShift) || macIsKeyDown(host::kMacKeyRightShift);
}

bool ControlHeld()
{
    return macIsKeyDown(host::kMacKeyControl) || macIsKeyDown(host::kMacKeyRightControl);
}

} // namespace

void CPlayState::AddGuiControls()
{
    if (!Shell_IsKezValid())
        return;
    CQorGuiMgr* gui = GetQorGui();
    bool party = g_nPlayMode == PLAYMODE_PARTY;
    AddSpriteButton(gui, 40020, 89, 750, 10, CMD_PLAY_QUIT_DIALOG, party ? "PLAY_BUTTONS_QUITPARTY" : "PLAY_BUTTONS_QUIT");
    AddSpriteButton(gui, 40019, 221, 750, 10, CMD_PLAY_MENU, party ? "PLAY_BUTTONS_MENUPARTY" : "PLAY_BUTTONS_MENU");
    AddSpriteButton(gui, 42060, 353, 750, 10, CMD_HELP, "PLAY_BUTTONS_HELP");
    if (!g_SkinMgr.IsLocked()) {
        AddSpriteButton(gui, 2801, 587, 749, 10, CMD_THEME_PREVIOUS, "GAME_BUTTONS_ARROWLEFT");
        AddSpriteButton(gui, 2801, 713, 749, 10, CMD_THEME_NEXT, "GAME_BUTTONS_ARROWRIGHT");
    }
    AddSpriteButton(gui, 2803, 1018, 162, 2999, CMD_PLAY_CLOSE, "GAME_BUTTONS_PLAYCLOSE");
    CQorGuiKez32SpriteRadioCtrl* music = new CQorGuiKez32SpriteRadioCtrl;
    // Switched on, the toggle mutes the music (45106); switched off it plays again (45107).
    if (music->Init(2806, g_SkinMgr.IsLocked() ? 650 : 494, 749, 10, CMD_MUSIC_ON, CMD_MUSIC_OFF, &g_Kez,
            "GAME_BUTTONS_NOMUSIC", 128)
        && gui->AddControl(music, true)) {
        if (g_User.IsMusicMuted())
            music->SetState(1);
    } else
        delete music;
    UpdateWindowsButtons();
}

void CPlayState::UpdateWindowsButtons()
{
    CQorGuiMgr* gui = GetQorGui();
    bool fullScreen = false; // the close cross is for full screen only; the window has its own
    for (int id : { 2802, 2803 }) {
        CQorGuiCtrl* ctrl = gui->GetControlFromID(id);
        if (!ctrl)
            continue;
        CQorGuiKez32SpriteButtonCtrl* button = dynamic_cast<CQorGuiKez32SpriteButtonCtrl*>(ctrl);
        CSprite* sprite = button ? button->GetSprite() : nullptr;
        if (fullScreen) {
            if (sprite)
                sprite->ClearDrawFlag(DRAWFLAG_HIDDEN);
            ctrl->ClearDisabled();
        } else {
            if (sprite)
                sprite->SetDrawFlag(DRAWFLAG_HIDDEN);
            ctrl->SetDisabled();
        }
    }
}

void CPlayState::ShowEndConfirmation()
{
    CMessageBoxState::DoQnf(BOX_END_CONFIRM, "GAME_MESSAGEBOXHEADERS_ENDCONFIRMATION", "MSG_ENDCONFIRMATION", MB_YES,
        MB_NO, 0, 0, true, 21, true);
}

void CPlayState::ShowQuitConfirmation()
{
    CMessageBoxState::DoQnf(BOX_QUIT_CONFIRM, "GAME_MESSAGEBOXHEADERS_QUITCONFIRMATION",
        g_sQuitConfirmationPlayQnfID, MB_YES, MB_NO, 0, 0, true, 21, true);
}

void CPlayState::SaveGameRequest()
{
    if (!IsOkToSave()) {
        CMessageBoxState::DoQnf(BOX_INFO, "", "CANTSAVERIGHTNOW", MB_OK, 0, 0, 0, false, 21, true);
        return;
    }
    bool exists = g_GameMgr.ExistValidSaveFile();
    CMessageBoxState::DoQnf(BOX_SAVE_AND_LEAVE, "", exists ? "MSG_SAVECONFIRM2" : "MSG_SAVECONFIRM", MB_YES, MB_NO,
        0, 0, false, 21, true);
}

void CPlayState::ShowBestWord(bool cheat)
{
    PrepareDialog();
    CGridSearch search;
    if (search.FindBestWord(&g_GridMgr, g_BestWord) > 0 && Shell_IsKezValid()) {
        g_Kez.GetDynamicMgr()->AddSprite(kLetterFinderID, 0, 0, 0, "LetterFinderLogic", 0);
        if (cheat)
            Sounds_Cheat();
        else
            g_nNumBigWordButtons++;
    }
}

bool CPlayState::OnCommand(WORD notify, DWORD idWord, LPARAM param)
{
    int id = (int)idWord;
    if (g_pModeMgr && g_pModeMgr->OnGameCommand(id, (int)param, 0))
        return true;
    if (PlayParty_OnCommand(id, param))
        return true;
    bool party = g_nPlayMode == PLAYMODE_PARTY;
    bool strategy = g_nPlayMode == PLAYMODE_STRATEGY;
    bool classic = g_nPlayMode == PLAYMODE_CLASSIC;
    bool play = InPlay(m_nSubState);
    switch (id) {
    case CMD_ADD_SCORE: {
        g_nScore += (int)param;
        char what[64];
        snprintf(what, sizeof what, "%i bonus points", (int)param);
        LogFigures(what);
        return true;
    }
    case CMD_PLAY_QUIT_DIALOG:
        PrepareDialog();
        CQuitState::Do(true);
        return true;
    case CMD_PLAY_MENU:
        PrepareDialog();
        if (!g_StateMgr.ExistSaveState())
            g_StateMgr.PushState(STATE_MENU, 0, nullptr, 0);
        return true;
    case CMD_END_GAME:
        if (!party) {
            PrepareDialog();
            ShowEndConfirmation();
        }
        return true;
    case CMD_PLAY_SUBSTATE:
    case CMD_PLAY_SET_SUBSTATE:
        SetSubState((int)param);
        return true;
    case CMD_DEV_MODE:
        g_bDevMode = !g_bDevMode;
        Sounds_PlaySound("GAME_CHEAT");
        return true;
    case kMessageBoxResultCommand:
        return OnMessageBoxResult((int)param);
    case CMD_MENU_RESULT:
        return OnMenuResult((int)param);
    case CMD_HELP:
        if (!m_nClickSubState && !m_nClickCommand && m_nSubState != PLAYSUB_EXITING) {
            g_nTipFrame = 1;
            PrepareDialog();
            CGameplayState::Do(true);
        }
        return true;
    case CMD_PLAY_SWALLOWED:
    case CMD_HOWTOPLAY_RESULT:
    case CMD_MENU_NOTHING:
    case CMD_METER_FULL:
        return true;
    case CMD_MORE_POWERUPS:
        g_bMorePowerups = !g_bMorePowerups;
        Sounds_PlaySound("GAME_CHEAT");
        return true;
    case CMD_PLAY_LEAVE_INTRO:
        SetSubState(5);
        return true;
    case CMD_PLAY_SAVE_AND_LEAVE: {
        PrepareDialog();
        bool saved = g_GameMgr.SaveGameDataToFile();
        if (saved)
            g_StateMgr.SetState(STATE_TITLE, 0, nullptr, 0);
        else
            CMessageBoxState::DoQnf(BOX_INFO, "", "ERROR_SAVEGAME", MB_OK, 0, 0, 0, false, 21, true);
        return true;
    }
    case CMD_PLAY_DELAY_SUBSTATE:
        if (!ExistSubStateDelay())
            SetSubStateDelay((int)param, 500);
        return true;
    case CMD_MINIMIZE:
        PostMessage(g_hWnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        return true;
    case CMD_PLAY_CLOSE:
        PrepareDialog();
        ShowQuitConfirmation();
        return true;
    case CMD_PLAY_LEVEL_DONE:
        if (g_nPlaySubState == PLAYSUB_PLAY)
            SetSubState(8);
        return true;
    case CMD_ADD_ONE_TOKEN:
        if (strategy) {
            g_TokenMgr.AddTokens(1);
            g_TokenMgr.SpinTokenIcon(500, 50);
            Sounds_TokenAdd();
        }
        return true;
    case CMD_RELEASE_DEBUG:
        g_bReleaseDebug = !g_bReleaseDebug;
        Sounds_PlaySound("GAME_CHEAT");
        return true;
    case CMD_CODE_TOKENS:
        if (strategy) {
            Sounds_Cheat();
            g_TokenMgr.AddTokens(19);
            Post(CMD_ADD_ONE_TOKEN, 0);
        }
        return true;
    case CMD_SHOW_TIP_DIALOG:
        DoPopupTip();
        return true;
    case CMD_CODE_FPS:
        g_bFps = !g_bFps;
        if (g_bFps)
            Sounds_Cheat();
        return true;
    case CMD_CODE_BLIT_AUTO:
    case CMD_CODE_BLIT_0:
    case CMD_CODE_BLIT_1:
    case CMD_CODE_BLIT_3:
    case CMD_CODE_BLIT_4:
        // The blitters here are one portable set, so there is no level to force.
        Sounds_Cheat();
        return true;
    case CMD_CODE_FINISH_LEVEL:
        if (play)
            Sounds_Cheat();
        return true;
    case CMD_CODE_END:
        Sounds_Cheat();
        SetSubState(10);
        return true;
    case CMD_ADD_TOKEN:
        if (strategy) {
            g_TokenMgr.AddTokens(1);
            g_TokenMgr.SpinTokenIcon(500, 50);
            Sounds_TokenAddFromPowerup();
        }
        return true;
    case CMD_SUB_SCORE:
        g_nScore = g_nScore - (int)param > 0 ? g_nScore - (int)param : 0;
        return true;
    case CMD_EXTRA_TURN:
        if (classic && play) {
            Sounds_ExtraTurnAwarded();
            if (g_nTurns < 99)
                g_nTurns++;
            tagRECT inner = { 259, 590, 339, 650 }, outer = { 179, 520, 419, 720 };
            Particles_AddRandomInToOut(20, 150, 1010, inner, outer, g_dwGameTime, 4, "GAME_STAR", 0, false, false);
            if (m_nDelayCommand == CMD_FINAL_GUESS)
                m_nDelayCommand = 0;
            m_bFinalGuess = false;
        }
        return true;
    case CMD_GUESS_RESULT:
        if (param == MB_OK)
            OnGuessResult();
        return false;
    case CMD_SUBMIT_WORD:
        if (!play) {
            Sounds_BadClick();
            return true;
        }
        if (g_LetterChain.SubmitWord()) {
            if (g_pModeMgr)
                g_pModeMgr->OnGameCommand(GCMD_WORD_ACCEPTED, 0, 0);
            LogFigures("a word was accepted");
        }
        return true;
    case CMD_POINTS_AT_METER:
        if (classic && play)
            if (CSprite* flash = Shell_IsKezValid() ? g_Kez.GetDynamicMgr()->AddSprite(
                                     kMeterFlashID, 959, 404, 100, "GuessMeterPreAddFlash", 0)
                                                    : nullptr) {
                flash->SetImage("GAME_LAYOUTS_CLASSIC_METER", 5);
                LogicSlots slots(flash->GetLogic());
                slots.m_nParam1 = CMD_METER_ADD;
                slots.m_nParam2 = (LONG)param;
            }
        return true;
    case CMD_CODE_ANY_WORD:
        g_bAnyWord = !g_bAnyWord;
        Sounds_PlaySound("GAME_CHEAT");
        return true;
    case CMD_FINAL_GUESS:
        if (!party) {
            Sounds_FinalGuessPhrase();
            if (play) {
                LogFigures("the final guess opens");
                PrepareDialog();
                CGuessState::DoFinal(false);
            }
        }
        return true;
    case CMD_SHUFFLE:
        if (!play) {
            Sounds_BadClick();
            return true;
        }
        g_LetterChain.RemoveLinks();
        if (party) {
            g_GridMgr.DoLetterSpinningSequence(g_dwGameTime + 50, g_dwGameTime + 3500);
            Sounds_LettersSpinning();
        } else {
            g_GridMgr.SetAllSpriteLogicStates(10007);
            Sounds_ShuffleLetters();
        }
        CGridLetter::ResetPowerupCounts(false);
        if (param == 0 && g_nTurns > 0)
            g_nTurns--;
        g_nNumShuffleButtons++;
        LogFigures("the grid was shuffled");
        return true;
    case CMD_OPEN_GUESS:
        if (!party) {
            if (!play)
                Sounds_BadClick();
            else if (!(strategy && g_TokenMgr.GetCurrentTokens() <= 0)) {
                PrepareDialog();
                CGuessState::Do(false);
            }
        }
        return true;
    case CMD_OPEN_VOWEL:
        if (strategy) {
            LogFigures("the vowel dialog opens");
            PrepareDialog();
            CVowelState::Do(false);
        }
        return true;
    case CMD_SHOW_BEST_WORD:
        if (strategy)
            ShowBestWord(false);
        return true;
    case CMD_PHRASE_HINT:
        if (!play) {
            Sounds_BadClick();
            return true;
        }
        PrepareDialog();
        g_PhraseDisplay.GiveHint();
        g_nNumPhraseHintButtons++;
        return true;
    case CMD_METER_ADD:
        if (classic && play)
            g_GuessMeter.AddCurrent((int)param);
        return true;
    case CMD_OUT_OF_TOKENS:
        Sounds_FinalGuessPhrase();
        if (!play) {
            Sounds_BadClick();
            return true;
        }
        m_bFinalGuess = true;
        LogFigures("out of tokens, the final guess opens");
        PrepareDialog();
        CGuessState::DoNoTokens(false);
        return true;
    case CMD_VOWEL_BOUGHT:
        if (strategy) {
            g_TokenMgr.SubCurrentTokens(g_LevelMgr.GetBuyVowelTokenCost());
            g_nNumBuyVowelButtons++;
            LogFigures("a vowel was bought");
        }
        return true;
    case CMD_LEVEL_SIGN_GONE:
        g_nLevel++;
        Post(CMD_PLAY_SUBSTATE, PLAYSUB_RESET);
        return true;
    case CMD_THEME_NEXT:
        if (!g_SkinMgr.IsLocked())
            g_SkinMgr.ActivateNextItem(500);
        return true;
    case CMD_THEME_PREVIOUS:
        if (!g_SkinMgr.IsLocked())
            g_SkinMgr.ActivatePrevItem(500);
        return true;
    case CMD_CODE_BEST_WORD:
        ShowBestWord(true);
        return true;
    case CMD_SHOW_TIP_SPRITE:
        DoPopupTipSprite();
        return true;
    case CMD_SHOW_TIP_SIGN:
        DoPopupTipSign();
        return true;
    case CMD_TIP_SIGN_OK:
        CPopupTipState::RemoveSignFade();
        return true;
    case CMD_TIP_SIGN_OFF:
        CPopupTipState::RemoveSignFade();
        g_User.SetDisableTips(true);
        return true;
    case CMD_MUSIC_OFF:
        g_User.SetMusicMuted(true);
        g_SkinMgr.StopMusicItems(250);
        return true;
    case CMD_MUSIC_ON:
        g_User.SetMusicMuted(false);
        g_SkinMgr.PlayCurMusicItem(250);
        return true;
    case CMD_MIN_WORD_LENGTH:
        CMessageBoxState::DoQnf(BOX_INFO, "", "QIS_MIN_WORD_WARNING", MB_OK, 0, 0, 0, false, 21, true);
        return true;
    case CMD_STAR_LANDED:
        Sounds_StarLandOnPhraseLetter();
        return true;
    }
    (void)notify;
    return false;
}

void CPlayState::LogFigures(const char* what)
{
    Utils_LogTrace("CPlayState - %s: level %i, score %i, turns %i, tokens %i\n", what, g_nLevel, g_nScore, g_nTurns,
        g_nPlayMode == PLAYMODE_STRATEGY ? g_TokenMgr.GetCurrentTokens() : 0);
}

void CPlayState::OnGuessResult()
{
    if (g_PhraseDisplay.GuessPhrase(g_sGuessString)) {
        LogFigures("the guess was right");
        Sounds_GuessPhraseGood();
        SetSubStateDelay(PLAYSUB_OUTRO_REVEAL, 250);
        return;
    }
    if (!m_bFinalGuess) {
        if (g_nPlayMode == PLAYMODE_CLASSIC && g_nTurns > 0)
            g_nTurns--;
        else if (g_nPlayMode == PLAYMODE_STRATEGY)
            g_TokenMgr.SubCurrentTokens(1);
    }
    LogFigures("the guess was wrong");
    Sounds_GuessPhraseFail();
    if (m_bFinalGuess) {
        SetSubStateDelay(PLAYSUB_OVER_EXPLANATION, 1250);
        Utils_AddIgnoreClickTime(1250);
    }
}

bool CPlayState::OnMessageBoxResult(int boxId)
{
    int button = CMessageBoxState::m_nButtonPressed;
    switch (boxId) {
    case BOX_END_CONFIRM:
        if (button == MB_YES && IsOkToSetGameOver()) {
            CModeMgr::s_bEndedByPlayer = true;
            SetSubStateDelay(PLAYSUB_OVER_EXPLANATION, 500);
            Utils_AddIgnoreClickTime(750);
        }
        return true;
    case CMD_PLAY_PING:
        Send(CMD_PLAY_SWALLOWED, 0);
        return true;
    case BOX_SAVE_AND_LEAVE:
        if (button == MB_YES || button == CMD_SAVE_AND_LEAVE_YES)
            Send(CMD_PLAY_SAVE_AND_LEAVE, 0);
        return true;
    case BOX_ALL_PACK_PLAYED:
        if (button == MB_YES)
            SetSubStateDelay(PLAYSUB_OVER_EXPLANATION, 250);
        return true;
    case BOX_PACK_GAMEOVER:
        SetCommandDelay(CMD_GOTO_TITLE, 200);
        return true;
    }
    return false;
}

bool CPlayState::OnMenuResult(int button)
{
    switch (button) {
    case CMD_MENU_ENDGAME:
        if (g_nPlayMode != PLAYMODE_PARTY)
            ShowEndConfirmation();
        break;
    case CMD_MENU_QUITCONFIRM:
        ShowQuitConfirmation();
        break;
    case CMD_MENU_HOWTOPLAY:
        Send(CMD_HELP, 0);
        break;
    case CMD_MENU_OPTIONS:
        COptionsState::Do(true);
        break;
    case CMD_MENU_QUIT:
        CQuitState::Do(true);
        break;
    case CMD_MENU_REENABLE_TIPS:
        g_User.ResetTipsFlags();
        g_User.SetDisableTips(false);
        break;
    }
    return true;
}

// --- keyboard ---

bool CPlayState::OnKeyDown(int key, LONG)
{
    if (m_nSubState == PLAYSUB_EXITING)
        return true;
    g_bKeyDown = true;
    // The typed codes: every key outside Party, which may post a code's command.
    if (g_nPlayMode != PLAYMODE_PARTY)
        g_CheatMgr.OnKeyDown(key);
    if (m_nClickSubState || m_nClickCommand) {
        if (key != kKeyEsc && key != kKeyPause)
            OnLButtonDown(0, 0, 0);
        return true;
    }
    bool play = InPlay(m_nSubState);
    if (key == kKeyEnter) {
        if (play)
            Send(GCMD_SUBMIT_WORD, 0);
        return true;
    }
    if (key == kKeyBackspace) {
        if (play && g_LetterChain.RemoveLastLink())
            Sounds_TruncateWord();
        return true;
    }
    if (key == kKeyEsc || key == kKeyPause) {
        g_bKeyDown = false;
        if (key == kKeyPause && g_bDevMode)
            return false;
        Post(CMD_PLAY_MENU, 0);
        return true;
    }
    if (g_bDevMode)
        OnDevKey(key);
    return true;
}

void CPlayState::OnDevKey(int key)
{
    bool shift = ShiftHeld();
    switch (key) {
    case kKeyLeft:
        if (InPlay(m_nSubState))
            SetSubState(10);
        return;
    case kKeyRight: // the next level (Shift: 10 on, Control: 20 on), played from its start
    case kKeyUp: { // the same, finishing this level first
        int step = shift ? 10 : ControlHeld() ? 20 : 1;
        g_nLevel = g_nLevel + step > 9999 ? 9999 : g_nLevel + step;
        SetSubState(key == kKeyRight ? PLAYSUB_RESET : PLAYSUB_OUTRO_REVEAL);
        return;
    }
    case kKeyF9:
        g_bGameOver = true;
        Post(CMD_GOTO_TITLE, 0);
        return;
    case kKeyF8:
        Post(CMD_MORE_POWERUPS, 0);
        return;
    case '1':
        g_GuessMeter.AddCurrent(15);
        return;
    case '2':
        g_GuessMeter.AddCurrent(200);
        return;
    case '3':
        g_GuessMeter.AddCurrent(99999);
        return;
    case '4':
        g_TokenMgr.SubCurrentTokens(1);
        return;
    case '5':
        g_PhraseDisplay.GiveHint();
        return;
    case '6':
        g_PhraseDisplay.RevealAllLetters(25);
        return;
    }
    if (!shift)
        return;
    switch (key) {
    case 'S':
        g_nScore += 125000;
        break;
    case 'P':
        if (!RequestPopupTip(m_nDevTipNumber, 0))
            RequestPopupTip(m_nDevTipNumber, 100);
        m_nDevTipNumber = m_nDevTipNumber >= 22 ? 1 : m_nDevTipNumber + 1;
        break;
    case 'R':
        g_User.ResetTipsFlags();
        g_User.SetDisableTips(false);
        break;
    case 'M':
        if (g_nPlayMode == PLAYMODE_STRATEGY)
            Post(CMD_ADD_ONE_TOKEN, 0);
        break;
    case 'A':
        g_bAnyWord = !g_bAnyWord;
        Sounds_PlaySound("GAME_CHEAT");
        break;
    }
}

bool CPlayState::OnChar(int, LONG)
{
    return false;
}

// --- mouse ---

bool CPlayState::OnMouseMove(WORD flags, int x, int y)
{
    if (m_nSubState == PLAYSUB_EXITING)
        return true;
    if (PlayParty_OnMouseMove(flags, x, y))
        return true;
    if (InPlay(m_nSubState))
        g_LetterChain.OnMouseMove(x, y);
    GetQorGui()->OnMouseMove(flags, x, y);
    return true;
}

bool CPlayState::OnLButtonDown(WORD flags, int x, int y)
{
    g_bLeftClick = true;
    g_bLeftButtonDown = true;
    if (PlayParty_OnLButtonDown(flags, x, y))
        return true;
    bool pending = m_nClickSubState || m_nClickCommand;
    if (!pending && GetQorGui()->OnLButtonDown(flags, x, y)) {
        tagRECT tipButtons = { 15, 275, 375, 365 };
        if (!Utils_IsPointInRect(x, y, tipButtons)) {
            g_bLeftClick = false;
            g_bGuiButtonClick = true;
        }
        return true;
    }
    if (m_bNoClicks)
        return true;
    if (Utils_IsIgnoringClicks())
        return true;
    g_dwIgnoreClickTime = 0;
    if (m_nClickCommand) {
        Post(m_nClickCommand, m_nClickParam);
        m_nClickCommand = 0;
        m_nClickParam = 0;
        return true;
    }
    if (m_nClickSubState) {
        int sub = m_nClickSubState;
        m_nClickSubState = 0;
        SetSubState(sub);
        return true;
    }
    if (InPlay(m_nSubState))
        g_LetterChain.OnLButtonDown(x, y);
    return true;
}

bool CPlayState::OnLButtonUp(WORD flags, int x, int y)
{
    g_bLeftButtonDown = false;
    if (m_nSubState == PLAYSUB_EXITING)
        return true;
    if (InPlay(m_nSubState))
        g_LetterChain.OnLButtonUp(x, y);
    if (!m_nClickSubState && !m_nClickCommand)
        GetQorGui()->OnLButtonUp(flags, x, y);
    return true;
}

bool CPlayState::OnRButtonDown(WORD flags, int x, int y)
{
    g_bRightClick = true;
    if (m_nSubState == PLAYSUB_EXITING)
        return true;
    if (!GetQorGui()->OnRButtonDown(flags, x, y))
        g_LetterChain.OnRButtonDown(x, y);
    return true;
}
