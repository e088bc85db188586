// The shell and play-screen pieces the phrase board and the number displays call, kept here until
// the shell provides them.
#include "game/puzzle/PhraseBoardSeam.h"

#include <cstdio>
#include <cstring>

#include "engine/Image.h"
#include "engine/Kez.h"
#include "engine/PageMgr.h"
#include "engine/VirtPage.h"
#include "game/shell/PuzzleShellSeam.h"
#include "game/shell/ShellGlobals.h"
#include "platform/ddraw/DirectSurf.h"

UINT (*g_pfnShellGetCurStateID)() = nullptr;
bool g_bInitSpriteForLoadGame = false;
bool g_bPhrasePack = false;
char g_sCategory[64] = "";
char g_sCredit[64] = "";
CImage* (*g_pfnSkinGetDestScreenImage)() = nullptr;
void (*g_pfnDrawQorTextToPages)(
    const char* text, const tagRECT& rect, const QorFontInfo_struct& font, int lineSpacing, int extra)
    = nullptr;

UINT Shell_GetCurStateID()
{
    return g_pfnShellGetCurStateID ? g_pfnShellGetCurStateID() : 0;
}

CImage* Skin_GetDestScreenImage()
{
    return g_pfnSkinGetDestScreenImage ? g_pfnSkinGetDestScreenImage() : nullptr;
}

void Utils_ScreenImageToPagesBlit(CImage* image, const tagRECT& rect)
{
    if (!image || !image->GetSurface() || !g_Kez.GetPageMgr())
        return;
    CVirtPage* pages[2] = { g_Kez.GetPageMgr()->GetWorkPage(), g_Kez.GetPageMgr()->GetBackPage() };
    for (CVirtPage* page : pages) {
        if (!page || !page->GetSurface())
            continue;
        tagRECT src = rect;
        page->GetSurface()->BltFast(
            (DWORD)rect.left, (DWORD)rect.top, image->GetSurface(), &src, DDBLTFAST_WAIT);
    }
}

void Utils_DrawQorTextToPages(
    const char* text, const tagRECT& rect, const QorFontInfo_struct& font, int lineSpacing, int extra)
{
    if (!text)
        return;
    if (g_pfnDrawQorTextToPages) {
        g_pfnDrawQorTextToPages(text, rect, font, lineSpacing, extra);
        return;
    }
    if (!g_Kez.GetPageMgr())
        return;
    CVirtPage* pages[2] = { g_Kez.GetPageMgr()->GetWorkPage(), g_Kez.GetPageMgr()->GetBackPage() };
    for (CVirtPage* page : pages) {
        if (!page || !page->GetSurface())
            continue;
        int left = rect.left, top = rect.top, right = rect.right, bottom = rect.bottom;
        g_QorText.Draw(page->GetSurface(), text, left, top, right, bottom, font.m_szName, font.m_nSizeX,
            font.m_nSizeY, font.m_dwColour, (unsigned char)font.m_nAlpha, font.m_nShadowDx, font.m_nShadowDy,
            font.m_dwShadowColour, (unsigned char)font.m_nShadowAlpha, lineSpacing, font.m_uFlags, extra);
    }
}
