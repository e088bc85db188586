// This frame's input for the puzzle model and the pop-up tip hook; see the header.
#include "game/kit/PlayInput.h"

bool g_bLeftClick = false;
bool g_bRightClick = false;
bool g_bKeyDown = false;
bool g_bGuiButtonClick = false;
DWORD g_dwIgnoreClickTime = 0;
bool g_bInitSpriteForLoadGame = false;
void (*g_pfnRequestPopupTip)(int tip, DWORD delay) = nullptr;

void Play_RequestPopupTip(int tip, DWORD delay)
{
    if (g_pfnRequestPopupTip)
        g_pfnRequestPopupTip(tip, delay);
}
