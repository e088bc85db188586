// The per-frame play globals the puzzle model reads and raises (the current mode, level, word and
// click counts, the play sub-state), and the questions it asks the phrase board and the token
// counter. The play screen owns the globals; the board and the counter answer through the hooks,
// which stay null while they are absent (no hidden letter, nothing revealed, tokens not limited).
#pragma once
#include "platform/win/WinTypes.h"

enum { PLAYMODE_CLASSIC = 0, PLAYMODE_STRATEGY = 1, PLAYMODE_PARTY = 2 };

extern int g_nPlayMode;
extern int g_nLevel;
extern int g_nNumWordsMade; // words made in the current level
extern int g_nNumLettersClicked; // grid tiles the player pressed or dragged onto
extern int g_nPlaySubState; // 2 while the player may play
extern bool g_bMorePowerups; // raises the power-up cap of every mode to 12
extern bool g_bLeftClick; // a click happened this frame
extern bool g_bRightClick;
extern int g_nScore; // the game's score
extern int g_nTurns; // turns left in the level (Classic); counts down in every mode while above 0

enum { PLAYSUBSTATE_PLAY = 2 };

// A random letter of the phrase that is still hidden, 0 when none.
extern int (*g_pfnPhraseGetRandomHiddenLetter)();
// Whether the phrase board already shows that letter.
extern bool (*g_pfnPhraseIsLetterAlreadyRevealed)(int code);

// The play screen's pop-up tip request.
extern void (*g_pfnRequestPopupTip)(int tip, DWORD delay);

// The local party player's side of a submitted word. Null, or a null HasLocalPlayer, means there
// is no local player.
struct PartyWordHooks_struct {
    void (*SetLocalWord)(const char* text, int points);
    bool (*HasLocalPlayer)();
    void (*ResetRevealAndTriedLetters)();
    void (*AddRevealLetter)(int ch);
    void (*AddTriedLetter)(int ch);
    // Records the word, sends the player's update message and marks the player dirty.
    void (*WordDone)(const char* text, int total, int newlyRevealed);
    // The window y of the avatar centre of the player shown in that slot (0..3), -1 without one.
    int (*GetAvatarCenterY)(int slot);
};
extern const PartyWordHooks_struct* g_pPartyWordHooks;

int Play_GetRandomHiddenLetter();
bool Play_IsLetterAlreadyRevealed(int code);
void Play_RequestPopupTip(int tip, DWORD delay);
bool Play_HasPartyLocalPlayer();
