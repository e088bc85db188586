// The shell and play-screen pieces the phrase board calls, kept here until the shell and the play
// screen provide them, and the hooks through which tests stand in for the current screen, the skin
// and the text painter.
#include "game/puzzle/PhraseBoardSeam.h"

#include "game/kit/ShellGlobals.h"
#include "game/kit/UtilsDraw.h"
#include "lib/framework/QorGameStateMgr.h"

UINT (*g_pfnShellGetCurStateID)() = nullptr;
bool g_bInitSpriteForLoadGame = false;
bool g_bPhrasePack = false;
void (*g_pfnDrawQorTextToPages)(
    const char* text, const tagRECT& rect, const QorFontInfo_struct& font, int lineSpacing, int extra)
    = nullptr;

UINT Shell_GetCurStateID()
{
    if (g_pfnShellGetCurStateID)
        return g_pfnShellGetCurStateID();
    return g_pGameStateMgr ? g_pGameStateMgr->GetCurStateID() : 0;
}

void Board_DrawTextToPages(
    const char* text, const tagRECT& rect, const QorFontInfo_struct& font, int lineSpacing, int extra)
{
    if (!text)
        return;
    if (g_pfnDrawQorTextToPages) {
        g_pfnDrawQorTextToPages(text, rect, font, lineSpacing, extra);
        return;
    }
    tagRECT r = rect;
    Utils_DrawQorTextToPages(text, &r, font.m_szName, font.m_nSizeX, font.m_nSizeY, font.m_dwColour,
        (unsigned char)font.m_nAlpha, font.m_nShadowDx, font.m_nShadowDy, font.m_dwShadowColour,
        (unsigned char)font.m_nShadowAlpha, lineSpacing, font.m_uFlags, extra);
}
