// The play globals and the board and counter hooks; see the header.
#include "game/kit/PlayGlobals.h"

// Holds the state of the current round as plain globals and passes questions on to whichever hooks
// are installed. The hooks start out null and each Play_ function tests its own before calling, so
// callers need no check: they get 0 or false, or the tip request is dropped.
int g_nPlayMode = PLAYMODE_CLASSIC;
int g_nLevel = 1;
int g_nNumWordsMade = 0;
int g_nNumLettersClicked = 0;
int g_nPlaySubState = 0;
bool g_bMorePowerups = false;
bool g_bLeftClick = false;
bool g_bRightClick = false;
int g_nScore = 0;
int g_nTurns = 0;

int (*g_pfnPhraseGetRandomHiddenLetter)() = nullptr;
bool (*g_pfnPhraseIsLetterAlreadyRevealed)(int code) = nullptr;
void (*g_pfnRequestPopupTip)(int tip, DWORD delay) = nullptr;
const PartyWordHooks_struct* g_pPartyWordHooks = nullptr;

int Play_GetRandomHiddenLetter()
{
    return g_pfnPhraseGetRandomHiddenLetter ? g_pfnPhraseGetRandomHiddenLetter() : 0;
}

bool Play_IsLetterAlreadyRevealed(int code)
{
    return g_pfnPhraseIsLetterAlreadyRevealed && g_pfnPhraseIsLetterAlreadyRevealed(code);
}

void Play_RequestPopupTip(int tip, DWORD delay)
{
    if (g_pfnRequestPopupTip)
        g_pfnRequestPopupTip(tip, delay);
}

bool Play_HasPartyLocalPlayer()
{
    // The tests run left to right, so neither a missing table nor a missing entry is called
    // through.
    return g_pPartyWordHooks && g_pPartyWordHooks->HasLocalPlayer && g_pPartyWordHooks->HasLocalPlayer();
}
