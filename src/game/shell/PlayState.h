// The play screen: where a game is played, in every mode. It owns no rules itself; it sets up and
// drives the puzzle model (grid, chain, board, tracker, meter, tokens, levels, statistics), hands
// every command to the current mode's rules object first, and sequences a level through its
// sub-states: reset, intro, play, reveal, bonus, game over. Its commands and input, its block of the
// saved game and the pop-up tips scheduler are in PlayStateCommands.cpp, PlayStateSave.cpp and
// PopupTipState.cpp.
#pragma once
#include <cstddef>
#include <cstdint>

#include "game/puzzle/PlayRound.h"
#include "game/shell/BaseState.h"
#include "platform/win/WinTypes.h"

class CQorGuiMgr;


class CPlayState : public CBaseState {
public:
    CPlayState();
    ~CPlayState() override;

    bool Init(UINT id, int param, void* data, UINT flags) override;
    void Term() override;
    void Clear() override;
    bool OnEnter(UINT) override { return true; }
    bool OnUpdate() override;
    bool OnPush(UINT pushedId) override;
    bool OnPop(UINT poppedId) override;
    bool OnCommand(WORD notify, DWORD id, LPARAM param) override;
    bool OnChar(int ch, LONG flags) override;
    bool OnKeyDown(int key, LONG flags) override;
    bool OnMouseMove(WORD flags, int x, int y) override;
    bool OnLButtonDown(WORD flags, int x, int y) override;
    bool OnRButtonDown(WORD flags, int x, int y) override;
    bool OnLButtonUp(WORD flags, int x, int y) override;
    bool OnRePaint(bool fromDialog) override;
    // Called by the game manager after lost surfaces / a display-mode change.
    bool OnRestore();
    bool OnScreenChange();
    bool OnSurfacesRestored() override { return OnRestore(); }
    bool OnDisplaySwitched() override { return OnScreenChange(); }

    bool SetSubState(int id);
    void SetSubStateDelay(int id, DWORD ms);
    void SetCommandDelay(int command, DWORD ms);
    int GetSubState() const { return m_nSubState; }
    bool ExistSubStateDelay() const { return m_nDelaySubState != 0; }
    bool ExistCommandDelay() const { return m_nDelayCommand != 0; }
    // A delayed step or command, letters of the phrase still to turn or land, or tiles of the grid
    // turning (a shuffle, a word's tiles, a party round's spin).
    bool IsChangeDue() const override;
    bool IsNoClicks() const { return m_bNoClicks; }
    bool IsOkToSetGameOver() const;
    bool IsOkToSave() const;
    bool IsFinalGuessPending() const { return m_bFinalGuess; }
    DWORD GetTimeInSubState() const { return m_dwTimeInSubState; }
    void ResetValuesForNewGame();
    bool UpdateSaveGameData(bool checkSprites);
    void DrawMainObjects();
    void UpdateWindowsButtons();
    void AddGuiControls();

    // The saved-game image (see PlayStateSave.cpp): the pointer just past what was written or read,
    // null on failure.
    // Load refuses an image shorter than GetSaveSize bytes.
    unsigned char* Save(unsigned char* out);
    // Serialises the game into the manager's image, g_SaveData; false (the image unchanged in size)
    // for a Party game, an engine not running or a model that gives no end.
    bool SaveToMemory();
    // The image of the game as the player leaves it (the program ending, or the title): what is
    // still on its way counted as arrived (a word's points for the meter, a big word's bonus, an
    // extra turn, tokens), and a won level finished, its bonuses given and the next level to be
    // set up when it is continued. False (nothing taken) for Party, a game that is over, and a new
    // game whose first level has not reached play. The screen is left for good afterwards: the
    // figures are settled in place.
    bool TakeImageAsLeft();
    // What the screen's end saves: the game as left (TakeImageAsLeft) to its file, the profile's
    // figures to the profile list, a phrase pack's use counts.
    void SaveAsLeft();
    // Before the player leaves a game that leaving saves (for the title or the desktop): true when
    // its file can be written; otherwise the save error box opens over the game, which stays open,
    // as it does for a direct save (unless tell is false), and false.
    bool CanLeaveKeepingTheGame(bool tell = true);
    // The question before leaving the game (Ctrl+Q, the menu's Quit game), or, for a game that
    // cannot be saved, the box that says so and that the game stays open.
    void ShowQuitConfirmation();
    // The game is written to its file while it is played, so that a program killed or cut off
    // loses little: once the level-end sign stands with its bonus given (the image is the one
    // leaving there would take, the next level to be set up), and in play at most every save
    // interval once the player has done something since the last write, at a moment when nothing
    // is on its way (the image is then the one leaving would take). The interval is 30 s, or
    // $LEXITROPE2_SAVE_INTERVAL_MS when that is set (at least 1 s).
    static DWORD GetSaveInterval();
    // What leaving would settle is all settled: nothing flying that carries figures, no tokens
    // counting up, the level not on its way to its end.
    bool IsSettledForSave() const;
    // The level is won: the phrase is out or was guessed, and its end is under way.
    bool IsLevelWon() const;
    const unsigned char* Load(const unsigned char* in, size_t length);
    static size_t GetSaveSize();
    // The screen's own values of the image's trailer, gathered to save and applied after a load.
    PlayScreenTrailer_struct TrailerValues() const;
    void ApplyTrailerValues(const PlayScreenTrailer_struct& values);
    // Whether a saved game's sub-states are ones a game is ever kept in; a file that passes its
    // check may still hold others (999, -1), on which the screen would stand for good.
    static bool IsSavedSubStateValid(const PlayScreenTrailer_struct& values);

    // The pop-up tips scheduler (PopupTipState.cpp).
    static bool RequestPopupTip(int tip, int x, int y, int placement, DWORD delay);
    static bool RequestPopupTip(int tip, DWORD delay);
    bool ExistTipRequest() const { return m_dwTipTime != 0 || m_nTipNumber > 0; }
    int GetTipRequestNumber() const { return m_nTipNumber; }
    void UpdatePopupHints();
    void UpdatePopupTip();
    void DoPopupTipSign();
    void DoPopupTip();
    void DoPopupTipSprite();

    static CQorGuiMgr* GetQorGui();
    // One trace line with what happened and the game's figures after it.
    static void LogFigures(const char* what);

private:
    // The command handlers and their table (PlayStateCommands.cpp).
    struct Commands;
    bool SetSub_Reset();
    // Whether the mode's how-to-play pages open by themselves: the profile has not seen them and the
    // game is on its first level.
    bool IsFirstHowToPlayDue() const;
    bool SetSub_IntroGameplay();
    bool SetSub_IntroGo();
    bool SetSub_OutroReveal();
    bool SetSub_OutroBonus();
    bool SetSub_OverExplanation();
    bool SetSub_OverFinal();
    void UpdateRoundEnd();
    void UpdateOutOfTurns();
    void ClearTipRequest();
    // Runs the frame twice so the screen under a dialog is current, then opens it.
    void PrepareDialog();
    bool OnMessageBoxResult(int boxId);
    bool OnMenuResult(int button);
    void OnGuessResult();
    void ShowBestWord(bool cheat);
    void ShowEndConfirmation();
    void OnDevKey(int key);
    void ClearHintCounters();
    // The saving to the file while the game is played (see GetSaveInterval).
    void UpdateSavingToFile();
    bool TakeImageAtLevelEnd();
    // Writes the image in memory to the file and logs the figures on show (a game written at the
    // level's end goes on from the next level).
    bool WriteImageToFile(const char* what);

    int m_nSubState;
    int m_nDelaySubState;
    DWORD m_dwDelaySubStateTime;
    int m_nDelayCommand;
    DWORD m_dwDelayCommandTime;
    int m_nClickSubState;
    int m_nClickCommand;
    int m_nClickParam;
    bool m_bNoClicks;
    DWORD m_dwTimeInSubState;
    DWORD m_dwTipTime;
    int m_nTipNumber;
    int m_nTipPlacement;
    int m_nTipX, m_nTipY;
    DWORD m_dwAutosaveCountdown;
    DWORD m_dwFileSaveCountdown; // play time until the image may be written to the file again
    bool m_bChangedSinceFileSave; // the player did something since the last write
    bool m_bLevelEndSaved; // this level's end is in the file
    bool m_bFinalGuess;
    bool m_bImageInMemory; // this game's image is in the save buffer (saved or loaded)
    DWORD m_dwSpinStart = 0; // the game time at which the level's opening spin began
    bool m_bFirstFrameDue = false; // the screen's first frame after its opening transition is still to come
    // The how-to-play page stands because the level's opening put it up: Escape on it is the
    // player's way to the menu, not a dismissal alone.
    bool m_bOpeningPageUp = false;
    int m_nSkipCheck; // frames before the out-of-turns rule looks again
    int m_nDevTipNumber;
};

// The live play screen, or null.
extern CPlayState* g_pPlayState;

// Shared state of the play screen; the round's figures are in game/puzzle/PlayRound.h and this
// frame's input in game/kit/PlayInput.h.
extern int g_nMulti;
extern bool g_bGameOver;
extern bool g_bFps;
extern bool g_bReleaseDebug;
extern DWORD g_dwPlayTime;
extern DWORD g_dwLevelTime;
extern bool g_bOkToSave;
extern int g_nNumShuffleButtons;
extern int g_nNumBuyVowelButtons;
extern int g_nNumBigWordButtons;
extern int g_nNumPhraseHintButtons;
extern DWORD g_dwValidWordSitTime;
extern DWORD g_dwNoLetterClickTime;
extern DWORD g_dwNoNewWordTime;
extern bool g_bAllPackPhrasesPlayed;
extern bool g_bDidAllPackPhrasesPlayedDlg;
extern int g_nNumPlays;
extern DWORD g_dwSubStateFrameCounter;
extern bool g_bPlayStateTerm;
extern const char* g_sQuitConfirmationPlayQnfID;
extern DWORD g_dwLastTipTime;
extern char g_sGuessString[256];
extern int g_nTipFrame;
extern int g_nHighestTipFrame;
