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
#include "game/puzzle/ScoreDisplays.h"
#include "game/puzzle/TokenMgr.h"
#include "game/puzzle/WordSearch.h"
#include "game/shell/GameplayState.h"
#include "game/shell/GuessState.h"
#include "game/kit/LogicSlots.h"
#include "game/shell/MessageBoxState.h"
#include "game/kit/PlayInput.h"
#include "game/puzzle/PlayRound.h"
#include "game/kit/SkinMgr.h"
#include "game/shell/CheatMgr.h"
#include "game/shell/GameMgr.h"
#include "game/shell/Dialogs.h"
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

// Ids under which this screen's two effect sprites are added to the dynamic manager: the letter
// finder of ShowBestWord and the flash of PointsAtMeter.
const DWORD kLetterFinderID = 307;
const DWORD kMeterFlashID = 801;
// How often the box that says a guess was wrong looks whether the turns or tokens counter has
// rolled to what the guess cost.
const DWORD kTellWrongGuessMs = 100;
// Key values as OnKeyDown receives them. They are compared directly with its key argument, so they
// must stay in step with what the window passes on.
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

// Queues the command and returns at once, so its handler runs only after the current one has
// finished. Use it where a handler must not be re-entered or the state must settle first.
void Post(int command, LPARAM param)
{
    PostMessage(g_hWnd, WM_COMMAND, (WPARAM)command, param);
}

// Runs the command's handler before returning, unlike Post, so whatever the handler changes is
// already in force on the caller's next line.
void Send(int command, LPARAM param)
{
    SendMessage(g_hWnd, WM_COMMAND, (WPARAM)command, param);
}

bool InPlay(int subState)
{
    return subState == PLAYSUB_PLAY;
}

// Creates a button and hands it to the gui. AddControl is not tried when Init fails, and a failure
// of either deletes the button here; on success the pointer is left with the gui and must not be
// deleted by the caller.
void AddSpriteButton(CQorGuiMgr* gui, int id, int x, int y, int z, int command, const char* set)
{
    CQorGuiKez32SpriteButtonCtrl* button = new CQorGuiKez32SpriteButtonCtrl;
    if (!button->Init(id, x, y, z, command, &g_Kez, set, 128) || !gui->AddControl(button, true))
        delete button;
}

// Either Shift key counts. The state is read at the moment of the call, not taken from the key
// message being handled.
bool ShiftHeld()
{
    return macIsKeyDown(host::kMacKeyShift) || macIsKeyDown(host::kMacKeyRightShift);
}

bool ControlHeld()
{
    return macIsKeyDown(host::kMacKeyControl) || macIsKeyDown(host::kMacKeyRightControl);
}

} // namespace

// Builds the row of buttons along the bottom, the close button and the music toggle. Without a
// valid Kez no control is added, so code that looks one up by id must allow for null.
void CPlayState::AddGuiControls()
{
    if (!Shell_IsKezValid())
        return;
    CQorGuiMgr* gui = GetQorGui();
    bool party = g_nPlayMode == PLAYMODE_PARTY;
    AddSpriteButton(gui, CMD_END_GAME, 89, 750, 10, CMD_PLAY_QUIT_DIALOG, party ? "PLAY_BUTTONS_QUITPARTY" : "PLAY_BUTTONS_QUIT");
    AddSpriteButton(gui, CMD_PLAY_MENU, 221, 750, 10, CMD_PLAY_MENU, party ? "PLAY_BUTTONS_MENUPARTY" : "PLAY_BUTTONS_MENU");
    AddSpriteButton(gui, CMD_HELP, 353, 750, 10, CMD_HELP, "PLAY_BUTTONS_HELP");
    // A locked skin manager gets no theme arrows. The two arrows share id 2801 and differ only in
    // place, art and the command they send.
    if (!g_SkinMgr.IsLocked()) {
        AddSpriteButton(gui, 2801, 587, 749, 10, CMD_THEME_PREVIOUS, "GAME_BUTTONS_ARROWLEFT");
        AddSpriteButton(gui, 2801, 713, 749, 10, CMD_THEME_NEXT, "GAME_BUTTONS_ARROWRIGHT");
    }
    AddSpriteButton(gui, 2803, 1018, 162, 2999, CMD_PLAY_CLOSE, "GAME_BUTTONS_PLAYCLOSE");
    // With the arrows absent the toggle takes the middle of the space they would fill: (587 + 713)
    // / 2 = 650. Otherwise it stands to their left at 494.
    CQorGuiKez32SpriteRadioCtrl* music = new CQorGuiKez32SpriteRadioCtrl;
    // Switched on, the toggle mutes the music (45106); switched off it plays again (45107).
    if (music->Init(2806, g_SkinMgr.IsLocked() ? 650 : 494, 749, 10, CMD_MUSIC_ON, CMD_MUSIC_OFF, &g_Kez,
            "GAME_BUTTONS_NOMUSIC", 128)
        && gui->AddControl(music, true)) {
        // The toggle is built afresh here, so a mute already stored in the user's settings has to
        // be shown on it.
        if (g_User.IsMusicMuted())
            music->SetState(1);
    } else
        delete music;
    // Comes last because it finds the close button by its id, which works only once the control
    // has been added.
    UpdateWindowsButtons();
}

// Sets drawing and input together for each button: the hidden flag goes on the sprite and the
// disabled state on the control, so that an unseen button does not go on taking clicks.
void CPlayState::UpdateWindowsButtons()
{
    CQorGuiMgr* gui = GetQorGui();
    bool fullScreen = false; // the close cross is for full screen only; the window has its own
    for (int id : { 2802, 2803 }) {
        CQorGuiCtrl* ctrl = gui->GetControlFromID(id);
        // An id with no control is skipped; AddGuiControls adds 2803 but no 2802.
        if (!ctrl)
            continue;
        // A control of another type, or one without a sprite, gives null here. It is still
        // disabled below, and only the drawing flag is left out.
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

// Only asks the question. The answer comes back through OnMessageBoxResult under BOX_END_CONFIRM,
// and the game is ended there.
void CPlayState::ShowEndConfirmation()
{
    CMessageBoxState::DoQnf(BOX_END_CONFIRM, "GAME_MESSAGEBOXHEADERS_ENDCONFIRMATION", "MSG_ENDCONFIRMATION", MB_YES,
        MB_NO, 0, 0, true, 21, true);
}

void CPlayState::ShowQuitConfirmation()
{
    // The question promises the game is kept: one that cannot be saved is told so instead, and
    // stays open, as when the window's close box is clicked.
    if (!CanLeaveKeepingTheGame())
        return;
    CMessageBoxState::DoQnf(BOX_QUIT_CONFIRM, "GAME_MESSAGEBOXHEADERS_QUITCONFIRMATION",
        g_sQuitConfirmationPlayQnfID, MB_YES, MB_NO, 0, 0, true, 21, true);
}

// Searches the grid for its best word and adds the letter finder sprite to show it. Only a
// successful search has an effect beyond PrepareDialog: a cheat plays its sound, while an ordinary
// use is counted in g_nNumBigWordButtons. If no word is found, nothing is counted.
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

// The play screen's command handlers, one a command (or a few that do the same), each answering
// whether the command was handled; OnCommand finds them in the table below.
struct CPlayState::Commands {
    // Shorthand tests for the handlers below. The mode comes from a global, but being in play is
    // asked of the screen passed in.
    static bool Party() { return g_nPlayMode == PLAYMODE_PARTY; }
    static bool Strategy() { return g_nPlayMode == PLAYMODE_STRATEGY; }
    static bool Classic() { return g_nPlayMode == PLAYMODE_CLASSIC; }
    static bool Play(const CPlayState& s) { return InPlay(s.m_nSubState); }
    static void Cheat() { Sounds_PlaySound("GAME_CHEAT"); }

    // Reports a command as handled without acting on it, so that OnCommand answers true for ids
    // that need no work here.
    static bool Swallow(CPlayState&, LPARAM) { return true; }

    static bool AddScore(CPlayState&, LPARAM param)
    {
        // The score changes before the log line is written, so the logged figures belong to the
        // moment after the bonus.
        Play_AddScore((int)param);
        char what[64];
        snprintf(what, sizeof what, "%i bonus points", (int)param);
        LogFigures(what);
        return true;
    }
    static bool SubScore(CPlayState&, LPARAM param)
    {
        Play_SubScore((int)param);
        return true;
    }
    // Awards a turn in Classic play and withdraws a final guess that was about to open. In other
    // modes, or out of play, the command is used up without effect.
    static bool ExtraTurn(CPlayState& s, LPARAM)
    {
        if (!Classic() || !Play(s))
            return true;
        Sounds_ExtraTurnAwarded();
        Play_AddExtraTurn();
        tagRECT inner = { 259, 590, 339, 650 }, outer = { 179, 520, 419, 720 };
        Particles_AddRandomInToOut(
            20, 150, 1010, inner, outer, g_dwGameTime, 4, "GAME_STAR", 0, false, false);
        // Only a waiting final guess is cancelled; any other delayed command stays due.
        if (s.m_nDelayCommand == CMD_FINAL_GUESS)
            s.m_nDelayCommand = 0;
        // With a turn in hand the next wrong guess must cost a turn again. Left set, this flag
        // would make OnGuessResult end the game instead.
        s.m_bFinalGuess = false;
        return true;
    }

    static bool QuitDialog(CPlayState& s, LPARAM)
    {
        s.PrepareDialog();
        CQuitState::Do(true);
        return true;
    }
    static bool Menu(CPlayState& s, LPARAM)
    {
        s.PrepareDialog();
        // If a state is already saved, something lies over the play screen, and a second menu must
        // not be pushed on top of it.
        if (!g_StateMgr.ExistSaveState())
            g_StateMgr.PushState(STATE_MENU, 0, nullptr, 0);
        return true;
    }
    static bool EndGame(CPlayState& s, LPARAM)
    {
        // Party does not offer this question; the command still counts as handled there.
        if (!Party()) {
            s.PrepareDialog();
            s.ShowEndConfirmation();
        }
        return true;
    }
    static bool SetSubState(CPlayState& s, LPARAM param)
    {
        s.SetSubState((int)param);
        return true;
    }
    static bool LeaveIntro(CPlayState& s, LPARAM)
    {
        s.SetSubState(5);
        return true;
    }
    static bool DelaySubState(CPlayState& s, LPARAM param)
    {
        // The first delayed change wins: a request that arrives while one is waiting is dropped,
        // so it can neither replace the target nor restart the delay.
        if (!s.ExistSubStateDelay())
            s.SetSubStateDelay((int)param, 500);
        return true;
    }
    static bool LevelDone(CPlayState& s, LPARAM)
    {
        // Lets a level finish only from play. If the command arrives again after the sub-state has
        // moved on, it does nothing.
        if (g_nPlaySubState == PLAYSUB_PLAY)
            s.SetSubState(8);
        return true;
    }
    static bool LevelSignGone(CPlayState&, LPARAM)
    {
        // The level is raised first and the reset is only posted, so by the time the reset is
        // handled g_nLevel already holds the new number.
        Play_SetLevel(g_nLevel + 1);
        Post(CMD_PLAY_SUBSTATE, PLAYSUB_RESET);
        return true;
    }
    static bool MessageBoxResult(CPlayState& s, LPARAM param) { return s.OnMessageBoxResult((int)param); }
    static bool MenuResult(CPlayState& s, LPARAM param) { return s.OnMenuResult((int)param); }
    // param 1: the page the level's opening puts up, not the player's own Help.
    static bool Help(CPlayState& s, LPARAM param)
    {
        // Help is refused while a click is awaited or the screen is exiting. The command is still
        // answered as handled.
        if (!s.m_nClickSubState && !s.m_nClickCommand && s.m_nSubState != PLAYSUB_EXITING) {
            g_nTipFrame = 1;
            s.PrepareDialog();
            // Must be read before CGameplayState::Do, which may itself leave a saved state. If one
            // existed beforehand, m_bOpeningPageUp is left as it was; otherwise it is set only for
            // param 1 and only if the page really came up.
            bool covered = g_StateMgr.ExistSaveState();
            CGameplayState::Do(true);
            if (!covered)
                s.m_bOpeningPageUp = param == 1 && g_StateMgr.ExistSaveState();
        }
        return true;
    }
    // Escape on the opening page closes it (as Resume does) and goes on to the menu, as Escape
    // does from every other moment of play.
    static bool HowToPlayResult(CPlayState& s, LPARAM button)
    {
        // The flag is copied and cleared whatever button closed the page, so it applies to one
        // answer only and cannot affect a later page.
        bool opening = s.m_bOpeningPageUp;
        s.m_bOpeningPageUp = false;
        if (opening && button == MB_CANCEL)
            Post(CMD_PLAY_MENU, 0);
        return true;
    }
    static bool Minimize(CPlayState&, LPARAM)
    {
        PostMessage(g_hWnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        return true;
    }
    static bool Close(CPlayState& s, LPARAM)
    {
        s.PrepareDialog();
        // The confirmation may not appear: ShowQuitConfirmation returns without asking when the
        // game cannot be kept.
        s.ShowQuitConfirmation();
        return true;
    }

    // The developer's switches and codes.
    static bool DevMode(CPlayState&, LPARAM)
    {
        // While this is on, OnKeyDown passes the keys it has not used itself to OnDevKey, and
        // Pause no longer opens the menu.
        g_bDevMode = !g_bDevMode;
        Cheat();
        return true;
    }
    static bool MorePowerups(CPlayState&, LPARAM)
    {
        Play_SetMorePowerups(!g_bMorePowerups);
        Cheat();
        return true;
    }
    static bool ReleaseDebug(CPlayState&, LPARAM)
    {
        g_bReleaseDebug = !g_bReleaseDebug;
        Cheat();
        return true;
    }
    static bool AnyWord(CPlayState&, LPARAM)
    {
        g_bAnyWord = !g_bAnyWord;
        Cheat();
        return true;
    }
    static bool CodeTokens(CPlayState&, LPARAM)
    {
        if (Strategy()) {
            Sounds_Cheat();
            // Gives 20 tokens in all: 19 are added silently here, and the posted command adds the
            // last one with the spinning icon and the sound.
            g_TokenMgr.AddTokens(19);
            Post(CMD_ADD_ONE_TOKEN, 0);
        }
        return true;
    }
    static bool CodeFps(CPlayState&, LPARAM)
    {
        g_bFps = !g_bFps;
        // The sound marks switching on only; switching off is silent.
        if (g_bFps)
            Sounds_Cheat();
        return true;
    }
    static bool CodeBlit(CPlayState&, LPARAM)
    {
        // The blitters here are one portable set, so there is no level to force.
        Sounds_Cheat();
        return true;
    }
    static bool CodeFinishLevel(CPlayState& s, LPARAM)
    {
        if (Play(s))
            Sounds_Cheat();
        return true;
    }
    static bool CodeEnd(CPlayState& s, LPARAM)
    {
        Sounds_Cheat();
        s.SetSubState(10);
        return true;
    }
    static bool CodeBestWord(CPlayState& s, LPARAM)
    {
        s.ShowBestWord(true);
        return true;
    }

    // Tokens.
    static bool AddOneToken(CPlayState&, LPARAM)
    {
        // Tokens exist for play only in Strategy, so other modes ignore the command. AddToken
        // below does the same work and differs only in its sound.
        if (Strategy()) {
            g_TokenMgr.AddTokens(1);
            g_TokenMgr.SpinTokenIcon(500, 50);
            Sounds_TokenAdd();
        }
        return true;
    }
    static bool AddToken(CPlayState&, LPARAM)
    {
        if (Strategy()) {
            g_TokenMgr.AddTokens(1);
            g_TokenMgr.SpinTokenIcon(500, 50);
            Sounds_TokenAddFromPowerup();
        }
        return true;
    }
    static bool OutOfTokens(CPlayState& s, LPARAM)
    {
        Sounds_FinalGuessPhrase();
        if (!Play(s)) {
            Sounds_BadClick();
            return true;
        }
        // Set before the dialog opens, because OnGuessResult reads it: a wrong answer then leads
        // to the end of the game and costs no token.
        s.m_bFinalGuess = true;
        LogFigures("out of tokens, the final guess opens");
        s.PrepareDialog();
        CGuessState::DoNoTokens(false);
        return true;
    }
    static bool VowelBought(CPlayState&, LPARAM)
    {
        if (Strategy()) {
            // The vowel is paid for here, once bought, at the level manager's price. Opening the
            // vowel dialog costs nothing.
            g_TokenMgr.SubCurrentTokens(g_LevelMgr.GetBuyVowelTokenCost());
            g_nNumBuyVowelButtons++;
            LogFigures("a vowel was bought");
        }
        return true;
    }

    // The word, the grid, the guess and the tools.
    static bool GuessResult(CPlayState& s, LPARAM param)
    {
        // Only OK submits the guess. The handler answers false for every button, so OnCommand
        // reports this command as not handled even after OnGuessResult has run.
        if (param == MB_OK)
            s.OnGuessResult();
        return false;
    }
    static bool SubmitWord(CPlayState& s, LPARAM)
    {
        if (!Play(s)) {
            Sounds_BadClick();
            return true;
        }
        // The chain decides whether the word counts. The mode manager is told only of an accepted
        // word, and a refused one is neither reported to it nor logged.
        if (g_LetterChain.SubmitWord()) {
            if (g_pModeMgr)
                g_pModeMgr->OnGameCommand(GCMD_WORD_ACCEPTED, 0, 0);
            LogFigures("a word was accepted");
        }
        return true;
    }
    static bool PointsAtMeter(CPlayState& s, LPARAM param)
    {
        // The points do not reach the meter here. They travel with the flash sprite, so without a
        // valid Kez, outside Classic or out of play they are not added.
        if (!Classic() || !Play(s) || !Shell_IsKezValid())
            return true;
        if (CSprite* flash
            = g_Kez.GetDynamicMgr()->AddSprite(kMeterFlashID, 959, 404, 100, "GuessMeterPreAddFlash", 0)) {
            flash->SetImage("GAME_LAYOUTS_CLASSIC_METER", 5);
            // The sprite's logic is given the command and its argument. For 40 points the slots
            // hold CMD_METER_ADD and 40, the pair that MeterAdd expects.
            LogicSlots slots(flash->GetLogic());
            slots.m_nParam1 = CMD_METER_ADD;
            slots.m_nParam2 = (LONG)param;
        }
        return true;
    }
    static bool MeterAdd(CPlayState& s, LPARAM param)
    {
        // Checked again because play may have ended between the start of the flash and the arrival
        // of its command.
        if (Classic() && Play(s))
            g_GuessMeter.AddCurrent((int)param);
        return true;
    }
    static bool FinalGuess(CPlayState& s, LPARAM)
    {
        if (Party())
            return true;
        Sounds_FinalGuessPhrase();
        if (Play(s)) {
            LogFigures("the final guess opens");
            s.PrepareDialog();
            CGuessState::DoFinal(false);
        }
        return true;
    }
    static bool Shuffle(CPlayState& s, LPARAM param)
    {
        if (!Play(s)) {
            Sounds_BadClick();
            return true;
        }
        // The chain's links go first, since the letters they join are about to change.
        g_LetterChain.RemoveLinks();
        // Party shuffles the model at once and then spins the letters from 50 to 3500 after the
        // current game time. The other modes leave the shuffle to the letter sprites' own logic
        // state.
        if (Party()) {
            g_GridMgr.ShuffleModel();
            g_GridMgr.DoLetterSpinningSequence(g_dwGameTime + 50, g_dwGameTime + 3500);
            Sounds_LettersSpinning();
        } else {
            g_GridMgr.SetAllSpriteLogicStates(10007);
            Sounds_ShuffleLetters();
        }
        g_GridMgr.ResetPowerupCounts(false);
        // A param of 0 makes the shuffle cost a turn; any other value makes it free. Both kinds
        // are counted below.
        if (param == 0)
            Play_UseTurn();
        g_nNumShuffleButtons++;
        LogFigures("the grid was shuffled");
        return true;
    }
    static bool OpenGuess(CPlayState& s, LPARAM)
    {
        if (Party())
            return true;
        // Out of play the click gets the refusal sound. In Strategy with 0 tokens nothing happens
        // at all, neither dialog nor sound, since a wrong guess there costs one token.
        if (!Play(s))
            Sounds_BadClick();
        else if (!(Strategy() && g_TokenMgr.GetCurrentTokens() <= 0)) {
            s.PrepareDialog();
            CGuessState::Do(false);
        }
        return true;
    }
    static bool OpenVowel(CPlayState& s, LPARAM)
    {
        if (Strategy()) {
            LogFigures("the vowel dialog opens");
            s.PrepareDialog();
            CVowelState::Do(false);
        }
        return true;
    }
    static bool ShowBestWord(CPlayState& s, LPARAM)
    {
        // Passing false makes this an ordinary use, which is counted and plays no cheat sound.
        if (Strategy())
            s.ShowBestWord(false);
        return true;
    }
    static bool PhraseHint(CPlayState& s, LPARAM)
    {
        if (!Play(s)) {
            Sounds_BadClick();
            return true;
        }
        s.PrepareDialog();
        g_PhraseDisplay.GiveHint();
        g_nNumPhraseHintButtons++;
        return true;
    }
    static bool TellWrongGuess(CPlayState& s, LPARAM)
    {
        // If play has ended while this was waiting, the polling stops here and no box is shown.
        if (!Play(s))
            return true;
        // In Classic the counter is still moving if the shown turns differ from g_nTurns or its
        // sprite is rolling; in Strategy, if the token display is not yet in step. With 5 turns
        // left and 6 still shown, the box waits. Party has no counter to wait for, so this is
        // false.
        bool counting = Classic() ? Score_GetTurns() != g_nTurns || Score_IsRolling(g_pTurnMultiSprite)
                                  : Strategy() && !g_TokenMgr.IsDisplaySynced();
        if (counting) {
            // The command sets itself up again, so the test repeats every 100 ms until the counter
            // has settled.
            s.SetCommandDelay(CMD_TELL_WRONG_GUESS, kTellWrongGuessMs);
            return true;
        }
        const char* body = Classic() ? "QIS_GUESS_WRONG_TURN" : Strategy() ? "QIS_GUESS_WRONG_TOKEN" : "QIS_GUESS_WRONG";
        Dlg_DoQnfMessageWithTitle("QIS_GUESS_WRONG_TITLE", body, true, BOX_INFO);
        return true;
    }
    static bool MinWordLength(CPlayState&, LPARAM)
    {
        // Under the game's own heading, as every other notice: the box's title plate is never blank.
        CMessageBoxState::DoQnf(
            BOX_INFO, "GAME_MESSAGEBOXHEADERS_DEFAULT", "QIS_MIN_WORD_WARNING", MB_OK, 0, 0, 0, true, 21, true);
        return true;
    }
    static bool StarLanded(CPlayState&, LPARAM)
    {
        Sounds_StarLandOnPhraseLetter();
        return true;
    }

    // Themes, music and tips.
    static bool ThemeNext(CPlayState&, LPARAM)
    {
        // The arrows are absent when the skins are locked, but the command can be sent without
        // them, so the lock is tested here too.
        if (!g_SkinMgr.IsLocked())
            g_SkinMgr.ActivateNextItem(500);
        return true;
    }
    static bool ThemePrevious(CPlayState&, LPARAM)
    {
        if (!g_SkinMgr.IsLocked())
            g_SkinMgr.ActivatePrevItem(500);
        return true;
    }
    static bool MusicOff(CPlayState&, LPARAM)
    {
        // The choice is stored with the user as well as applied to the sound, because
        // AddGuiControls reads it back when it builds the toggle.
        g_User.SetMusicMuted(true);
        g_SkinMgr.StopMusicItems(250);
        return true;
    }
    static bool MusicOn(CPlayState&, LPARAM)
    {
        g_User.SetMusicMuted(false);
        g_SkinMgr.PlayCurMusicItem(250);
        return true;
    }
    static bool TipDialog(CPlayState& s, LPARAM)
    {
        s.DoPopupTip();
        return true;
    }
    static bool TipSprite(CPlayState& s, LPARAM)
    {
        s.DoPopupTipSprite();
        return true;
    }
    static bool TipSign(CPlayState& s, LPARAM)
    {
        s.DoPopupTipSign();
        return true;
    }
    static bool TipSignOk(CPlayState&, LPARAM)
    {
        CPopupTipState::RemoveSignFade();
        return true;
    }
    static bool TipSignOff(CPlayState&, LPARAM)
    {
        // Closes the sign just as TipSignOk does, then turns tips off. The menu's
        // CMD_MENU_REENABLE_TIPS answer turns them on again.
        CPopupTipState::RemoveSignFade();
        g_User.SetDisableTips(true);
        return true;
    }

    // Pairs a command id with its handler. The handlers are static, so the screen they act on has
    // to be passed in.
    struct Row {
        int nCommand;
        bool (*pfnHandle)(CPlayState& screen, LPARAM param);
    };
    static const Row s_aRows[];
};

// Searched from the top, and the first row with the id wins, so a second row for the same id would
// never be reached. Several ids may share one handler. A new command needs a row here as well as
// its handler.
const CPlayState::Commands::Row CPlayState::Commands::s_aRows[] = {
    { CMD_ADD_SCORE, AddScore },
    { CMD_SUB_SCORE, SubScore },
    { CMD_EXTRA_TURN, ExtraTurn },
    { CMD_PLAY_QUIT_DIALOG, QuitDialog },
    { CMD_PLAY_MENU, Menu },
    { CMD_END_GAME, EndGame },
    { CMD_PLAY_SUBSTATE, SetSubState },
    { CMD_PLAY_SET_SUBSTATE, SetSubState },
    { CMD_PLAY_LEAVE_INTRO, LeaveIntro },
    { CMD_PLAY_DELAY_SUBSTATE, DelaySubState },
    { CMD_PLAY_LEVEL_DONE, LevelDone },
    { CMD_LEVEL_SIGN_GONE, LevelSignGone },
    { kMessageBoxResultCommand, MessageBoxResult },
    { CMD_MENU_RESULT, MenuResult },
    { CMD_HELP, Help },
    { CMD_PLAY_SWALLOWED, Swallow },
    { CMD_HOWTOPLAY_RESULT, HowToPlayResult },
    { CMD_MENU_NOTHING, Swallow },
    { CMD_METER_FULL, Swallow },
    { CMD_MINIMIZE, Minimize },
    { CMD_PLAY_CLOSE, Close },
    { CMD_DEV_MODE, DevMode },
    { CMD_MORE_POWERUPS, MorePowerups },
    { CMD_RELEASE_DEBUG, ReleaseDebug },
    { CMD_CODE_ANY_WORD, AnyWord },
    { CMD_CODE_TOKENS, CodeTokens },
    { CMD_CODE_FPS, CodeFps },
    { CMD_CODE_BLIT_AUTO, CodeBlit },
    { CMD_CODE_BLIT_0, CodeBlit },
    { CMD_CODE_BLIT_1, CodeBlit },
    { CMD_CODE_BLIT_3, CodeBlit },
    { CMD_CODE_BLIT_4, CodeBlit },
    { CMD_CODE_FINISH_LEVEL, CodeFinishLevel },
    { CMD_CODE_END, CodeEnd },
    { CMD_CODE_BEST_WORD, CodeBestWord },
    { CMD_ADD_ONE_TOKEN, AddOneToken },
    { CMD_ADD_TOKEN, AddToken },
    { CMD_OUT_OF_TOKENS, OutOfTokens },
    { CMD_VOWEL_BOUGHT, VowelBought },
    { CMD_GUESS_RESULT, GuessResult },
    { CMD_SUBMIT_WORD, SubmitWord },
    { CMD_POINTS_AT_METER, PointsAtMeter },
    { CMD_METER_ADD, MeterAdd },
    { CMD_FINAL_GUESS, FinalGuess },
    { CMD_SHUFFLE, Shuffle },
    { CMD_OPEN_GUESS, OpenGuess },
    { CMD_OPEN_VOWEL, OpenVowel },
    { CMD_SHOW_BEST_WORD, ShowBestWord },
    { CMD_PHRASE_HINT, PhraseHint },
    { CMD_MIN_WORD_LENGTH, MinWordLength },
    { CMD_TELL_WRONG_GUESS, TellWrongGuess },
    { CMD_STAR_LANDED, StarLanded },
    { CMD_THEME_NEXT, ThemeNext },
    { CMD_THEME_PREVIOUS, ThemePrevious },
    { CMD_MUSIC_OFF, MusicOff },
    { CMD_MUSIC_ON, MusicOn },
    { CMD_SHOW_TIP_DIALOG, TipDialog },
    { CMD_SHOW_TIP_SPRITE, TipSprite },
    { CMD_SHOW_TIP_SIGN, TipSign },
    { CMD_TIP_SIGN_OK, TipSignOk },
    { CMD_TIP_SIGN_OFF, TipSignOff },
};

bool CPlayState::OnCommand(WORD notify, DWORD idWord, LPARAM param)
{
    (void)notify;
    int id = (int)idWord;
    // Every command marks the game as changed since its last save, even one that turns out to be
    // handled by nobody.
    m_bChangedSinceFileSave = true;
    // The mode's manager and Party's own commands come first, so either can take over any id.
    if (g_pModeMgr && g_pModeMgr->OnGameCommand(id, (int)param, 0))
        return true;
    if (PlayParty_OnCommand(id, param))
        return true;
    // The handler's own answer is passed on, so finding a row does not by itself mean the command
    // is reported as handled.
    for (const Commands::Row& row : Commands::s_aRows)
        if (row.nCommand == id)
            return row.pfnHandle(*this, param);
    return false;
}

void CPlayState::LogFigures(const char* what)
{
    // Outside Strategy the token figure is written as 0, whatever the token manager holds.
    Utils_LogTrace("CPlayState - %s: level %i, score %i, turns %i, tokens %i\n", what, g_nLevel, g_nScore, g_nTurns,
        g_nPlayMode == PLAYMODE_STRATEGY ? g_TokenMgr.GetCurrentTokens() : 0);
}

// Judges the text in g_sGuessString. A right guess goes on to the reveal whether or not it was the
// final one. A wrong guess costs one turn in Classic or one token in Strategy, but a final guess
// costs nothing and ends the game instead.
void CPlayState::OnGuessResult()
{
    if (g_PhraseDisplay.GuessPhrase(g_sGuessString)) {
        LogFigures("the guess was right");
        Sounds_GuessPhraseGood();
        SetSubStateDelay(PLAYSUB_OUTRO_REVEAL, 250);
        return;
    }
    if (!m_bFinalGuess) {
        // With no turns left there is none to take, so the count is not driven below 0 from here.
        if (g_nPlayMode == PLAYMODE_CLASSIC && g_nTurns > 0)
            Play_UseTurn();
        else if (g_nPlayMode == PLAYMODE_STRATEGY)
            g_TokenMgr.SubCurrentTokens(1);
    }
    LogFigures("the guess was wrong");
    Sounds_GuessPhraseFail();
    if (m_bFinalGuess) {
        SetSubStateDelay(PLAYSUB_OVER_EXPLANATION, 1250);
        // Clicks are ignored for as long as the sub-state change is delayed, so a hurried click
        // cannot act in between.
        Utils_AddIgnoreClickTime(1250);
    } else {
        // A box says so once the counter has rolled to what the guess cost; a final guess's answer
        // is the game-over sign. Until then the out-of-turns rule waits, as for any delayed command.
        SetCommandDelay(CMD_TELL_WRONG_GUESS, kTellWrongGuessMs);
    }
}

bool CPlayState::OnMessageBoxResult(int boxId)
{
    // The message brings only the box's id; the button is read from the box state's static field,
    // which must still hold this box's answer.
    int button = CMessageBoxState::m_nButtonPressed;
    switch (boxId) {
    case BOX_END_CONFIRM:
        // Whether the game may end is asked again at the answer, as things may have changed since
        // the question was put. The 750 of ignored clicks outlasts the 500 delay, so a click just
        // after the change is ignored too.
        if (button == MB_YES && IsOkToSetGameOver()) {
            CModeMgr::s_bEndedByPlayer = true;
            SetSubStateDelay(PLAYSUB_OVER_EXPLANATION, 500);
            Utils_AddIgnoreClickTime(750);
        }
        return true;
    case CMD_PLAY_PING:
        Send(CMD_PLAY_SWALLOWED, 0);
        return true;
    case BOX_ALL_PACK_PLAYED:
        if (button == MB_YES)
            SetSubStateDelay(PLAYSUB_OVER_EXPLANATION, 250);
        return true;
    case BOX_PACK_GAMEOVER:
        SetCommandDelay(CMD_GOTO_TITLE, 200);
        return true;
    }
    // Boxes without a case above, such as the plain notices under BOX_INFO, are reported as not
    // handled.
    return false;
}

// Acts on the choice made in the menu. A choice with no case simply returns to play, and the
// result counts as handled either way.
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
    m_bChangedSinceFileSave = true;
    // The typed codes: every key outside Party, which may post a code's command.
    if (g_nPlayMode != PLAYMODE_PARTY)
        g_CheatMgr.OnKeyDown(key);
    // While a click is awaited, a key stands for that click, except the two that open the menu:
    // those go on to it, the click still awaited when the menu closes.
    bool menuKey = key == kKeyEsc || key == kKeyPause;
    if ((m_nClickSubState || m_nClickCommand) && !menuKey) {
        // The position does not matter to an awaited click, because the gui is passed over while
        // one is pending. The key still meets the same limits as a real click: with m_bNoClicks
        // set or clicks being ignored, it is used up and the wait goes on.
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
    if (menuKey) {
        // A menu key is not left marked as a pressed key when the menu takes over.
        g_bKeyDown = false;
        // In developer mode Pause is answered as not handled and opens no menu; Escape still does.
        if (key == kKeyPause && g_bDevMode)
            return false;
        Post(CMD_PLAY_MENU, 0);
        return true;
    }
    // Enter, Backspace, Escape and Pause have returned by now, so OnDevKey never sees them.
    if (g_bDevMode)
        OnDevKey(key);
    return true;
}

// Developer keys come in two groups: those in the first switch work with or without Shift, the
// letters in the second only with it.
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
        // Shift is tested first, so holding both keys moves 10 levels. The result is capped at
        // 9999: from level 9995 with Shift, 10005 becomes 9999.
        int step = shift ? 10 : ControlHeld() ? 20 : 1;
        Play_SetLevel(g_nLevel + step > 9999 ? 9999 : g_nLevel + step);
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
        Play_AddScore(125000);
        break;
    case 'P':
        // The second request, with 100 in place of 0, is made only if the first is refused.
        if (!RequestPopupTip(m_nDevTipNumber, 0))
            RequestPopupTip(m_nDevTipNumber, 100);
        // Walks through the tip numbers from 1 to 22 and then starts over: 21 is followed by 22,
        // and 22 by 1. The number moves on even if both requests were refused.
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

// Typed characters are not used here, since the keyboard is handled in OnKeyDown.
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
    // In play the move goes to both the letter chain and the gui, so a word can be traced while
    // the buttons still follow the pointer.
    if (InPlay(m_nSubState))
        g_LetterChain.OnMouseMove(x, y);
    GetQorGui()->OnMouseMove(flags, x, y);
    return true;
}

// Offers the press in a fixed order and stops at the first taker: Party, the gui, an awaited
// command, an awaited sub-state and last the letter chain. The click limits are tested after the
// gui, so they hold back the awaited clicks and the letters but not the buttons.
bool CPlayState::OnLButtonDown(WORD flags, int x, int y)
{
    g_bLeftClick = true;
    g_bLeftButtonDown = true;
    g_nLeftPresses++;
    m_bChangedSinceFileSave = true;
    if (PlayParty_OnLButtonDown(flags, x, y))
        return true;
    // While a click is awaited the gui is not asked, so a press over a button serves as the
    // awaited click.
    bool pending = m_nClickSubState || m_nClickCommand;
    if (!pending && GetQorGui()->OnLButtonDown(flags, x, y)) {
        // A press the gui has used is no longer a plain left click, except inside this rectangle,
        // where g_bLeftClick stays set. At (100, 300) it stays set; at (100, 400) it is cleared
        // and g_bGuiButtonClick is set.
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
    // If both a command and a sub-state are waiting, this click serves the command and the
    // sub-state waits for the next one.
    if (m_nClickCommand) {
        Post(m_nClickCommand, m_nClickParam);
        m_nClickCommand = 0;
        m_nClickParam = 0;
        return true;
    }
    if (m_nClickSubState) {
        // Copied and cleared before the call, so that if SetSubState asks for a new click, that
        // request is not wiped out afterwards.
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
    // Cleared before the exit test, so a release during the exit cannot leave the button marked as
    // held.
    g_bLeftButtonDown = false;
    if (m_nSubState == PLAYSUB_EXITING)
        return true;
    if (InPlay(m_nSubState))
        g_LetterChain.OnLButtonUp(x, y);
    // Matches the press: the gui was not offered it while a click was awaited, so it is not
    // offered the release either.
    if (!m_nClickSubState && !m_nClickCommand)
        GetQorGui()->OnLButtonUp(flags, x, y);
    return true;
}

bool CPlayState::OnRButtonDown(WORD flags, int x, int y)
{
    g_bRightClick = true;
    m_bChangedSinceFileSave = true;
    if (m_nSubState == PLAYSUB_EXITING)
        return true;
    // The gui has first claim on a right click, and the letter chain receives only what the gui
    // declines.
    if (!GetQorGui()->OnRButtonDown(flags, x, y))
        g_LetterChain.OnRButtonDown(x, y);
    return true;
}
