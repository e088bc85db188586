// The play round: the figures of the game in play that the puzzle model, the party player and the
// screens read (the mode, the level and the level the game began at, the play screen's sub-state as
// the model sees it, the word and click counts, the raised power-up cap, the score and the turns),
// their writers, and the round's part of the saved game. Nothing outside PlayRound.cpp assigns a
// figure: every change goes through a writer below, so a figure's rules (the score never below
// zero, a turn used only while any are left, the extra turn's cap) live in one place. The figures
// keep their values between games; the play screen sets them as a game starts or is loaded.
#pragma once
#include <cstddef>

#include "platform/win/WinTypes.h"

enum { PLAYMODE_CLASSIC = 0, PLAYMODE_STRATEGY = 1, PLAYMODE_PARTY = 2 };
// The play screen's sub-states of a level (g_nPlaySubState).
enum {
    PLAYSUB_NONE = 0,
    PLAYSUB_RESET = 1,
    PLAYSUB_PLAY = 2,
    PLAYSUB_EXITING = 11,
    PLAYSUB_INTRO_LEVEL = 13,
    PLAYSUB_INTRO_GAMEPLAY = 14,
    PLAYSUB_OUTRO_REVEAL = 15,
    PLAYSUB_OUTRO_BONUS = 16,
    PLAYSUB_OVER_EXPLANATION = 17,
    PLAYSUB_OVER_FINAL = 18,
    PLAYSUB_OUTRO_FIREWORKS = 19,
    PLAYSUB_INTRO_GO = 20,
};

extern int g_nPlayMode; // PLAYMODE_...
extern int g_nLevel;
extern int g_nStartLevel; // the level the game began at
extern int g_nPlaySubState; // the play screen's sub-state (PLAYSUB_...); PLAYSUB_PLAY while the player may play
extern int g_nNumWordsMade; // words made in the current level
extern int g_nNumLettersClicked; // grid tiles the player pressed or dragged onto
extern bool g_bMorePowerups; // raises the power-up cap of every mode to 12
extern int g_nScore; // the game's score
extern int g_nTurns; // turns left in the level (Classic); counts down in every mode while above 0

// The mode (also the theme's choice of its Party positions).
void Play_SetMode(int mode);
void Play_SetLevel(int level);
void Play_SetStartLevel(int level);
// The play screen's sub-state, mirrored for the model each time the screen changes it.
void Play_MirrorSubState(int subState);
// Whether the level is in play: its intro or play itself, not its reset, its end or the game's end.
bool Play_IsInPlay();
void Play_SetWordsMade(int words);
void Play_CountWordMade();
void Play_SetLettersClicked(int letters);
void Play_CountLetterClicked();
void Play_SetMorePowerups(bool on);

// Sets the score (a new game, a loaded game).
void Play_SetScore(int score);
// Adds points (a word, a bonus, an award, the developer's extra points).
void Play_AddScore(int points);
// Takes points away, never below zero.
void Play_SubScore(int points);

// Sets the turns (a new game or level, a loaded game).
void Play_SetTurns(int turns);
// Adds turns (a word's turn power-ups).
void Play_AddTurns(int turns);
// One extra turn, never above the cap.
void Play_AddExtraTurn();
// Uses one turn when any are left; false when none were.
bool Play_UseTurn();

// The play screen's own values that the saved game's trailer carries among the round's figures.
// The screen fills it to save and applies it after a load; the music track is written and not read.
struct PlayScreenTrailer_struct {
    int nMulti;
    DWORD dwLastTipTime;
    bool bCheater, bDevMode, bGameOver, bGameActive;
    bool bLeftClick, bRightClick, bKeyDown;
    DWORD dwIgnoreClickTime;
    bool bAnyWord;
    long long int64GameStartTime;
    char sGameGuid[64];
    int nMusicTrack;
    bool bAllPackPhrasesPlayed, bDidAllPackPhrasesPlayedDlg;
    int nNumShuffleButtons, nNumBuyVowelButtons, nNumBigWordButtons, nNumPhraseHintButtons;
    DWORD dwValidWordSitTime, dwNoLetterClickTime, dwNoNewWordTime;
    int nSubState;
    DWORD dwTimeInSubState;
    int nDelaySubState;
    DWORD dwDelaySubStateTime;
    int nDelayCommand;
    DWORD dwDelayCommandTime;
    int nClickSubState, nClickCommand, nClickParam;
    DWORD dwTipTime;
    int nTipNumber, nTipPlacement, nTipX, nTipY;
};

// The trailer: 60 32-bit slots, the last block of the saved game's image.
const size_t PLAYROUND_TRAILER_SIZE = 60 * 4;
// Writes the trailer (the round's figures and the screen's values in their fixed places); the
// pointer just past it.
unsigned char* Play_SaveRound(unsigned char* out, const PlayScreenTrailer_struct& screen);
// Reads the trailer: sets the round's figures but the sub-state mirror (the screen applies its
// sub-state) and fills screen; the pointer just past it.
const unsigned char* Play_LoadRound(const unsigned char* in, PlayScreenTrailer_struct* screen);
