// The loading screen; see LoadingState.h.
#include "game/shell/LoadingState.h"

#include <cstdio>

#include "engine/Kez.h"
#include "engine/PageMgr.h"
#include "engine/ViewPage.h"
#include "engine/VirtPage.h"
#include "game/kit/GameMgrOptions.h"
#include "game/shell/MessageBoxState.h"
#include "game/shell/Placeholder.h"
#include "game/kit/ShellGlobals.h"
#include "game/shell/StateMgr.h"
#include "lib/framework/QorGameWnd.h"
#include "platform/ddraw/DirectSurf.h"
#include "std/HostClock.h"
#include "platform/win/Clock.h"
#include "platform/win/Rect.h"

namespace {

// The counters stand outside the class because LoadProgress is a plain function that the engine
// calls for loaded items. CLoadingState reads them to draw its bar and resets them in Clear.
int s_nItemCount = 0;
// Can pass 100 when more items load than EXPECTED_ITEMS; it is brought into range only for
// drawing.
int s_nPercent = 0;
// The percentage the bar on the screen shows; -1 before the first bar.
int s_nDrawnPercent = -1;

const tagRECT kBar = { 330, 678, 694, 691 };

int ClampPercent(int percent)
{
    return percent < 0 ? 0 : percent > 100 ? 100 : percent;
}

} // namespace

// Counts the item whichever state is current, but draws only while the loading screen is. Calling
// OnUpdate from here moves the bar during the load itself. Half of EXPECTED_ITEMS gives 50.
void LoadProgress(CKez*)
{
    s_nItemCount++;
    s_nPercent = (int)((float)s_nItemCount / (float)CLoadingState::EXPECTED_ITEMS * 100.0f);
    CQorGameState* cur = g_StateMgr.GetCurState();
    if (cur && cur->GetID() == STATE_LOADING)
        cur->OnUpdate();
}

int CLoadingState::GetItemCount()
{
    return s_nItemCount;
}

int CLoadingState::GetPercent()
{
    return s_nPercent;
}

void CLoadingState::Clear()
{
    s_nItemCount = 0;
    s_nPercent = 0;
    // Lies outside the clamped range, so even a bar at 0 percent counts as a change and gets
    // drawn.
    s_nDrawnPercent = -1;
    CBaseState::Clear();
}

// Tries the external picture, then the packed one, and finally paints a placeholder. The result is
// true if a picture was loaded and false for the placeholder; either way the back page is ready to
// be copied.
bool CLoadingState::DoLoadScreen()
{
    if (g_sExternalLoadingScreen[0]) {
        char path[2100];
        snprintf(path, sizeof(path), "%s%s", g_sExePath, g_sExternalLoadingScreen);
        if (g_Kez.GetPageMgr()->AddPage(path, 2))
            return true;
    }
    if (LoadScreen("Loading", 2, false))
        return true;
    // Until the loading picture exists: the game's name over a dark blue blend, with the bar's
    // trough drawn where the bar runs.
    Placeholder_PaintBackPage("Lexitrope 2", "Loading...", 300, PlaceholderRgb(16, 32, 96), PlaceholderRgb(4, 8, 32));
    CDirectSurf* back = g_Kez.GetPageMgr()->GetBackPage()->GetSurface();
    tagRECT frame = { kBar.left - 3, kBar.top - 3, kBar.right + 3, kBar.bottom + 3 };
    back->FillRect(&frame, PlaceholderRgb(200, 200, 220));
    tagRECT trough = kBar;
    back->FillRect(&trough, PlaceholderRgb(20, 24, 40));
    return false;
}

// The picture is put on the screen before the progress function is installed, so the first bar
// lands on a finished background.
bool CLoadingState::Init(UINT id, int param, void* data, UINT flags)
{
    if (!CBaseState::Init(id, param, data, flags))
        return false;
    DoLoadScreen();
    g_Kez.GetPageMgr()->CopyBackPageToWorkPage();
    g_Kez.GetPageMgr()->GetViewPage()->Update();
    g_Kez.SetLoadProgressFunc(LoadProgress);
    if (g_Kez.IsFullScreen())
        Qor_ForceHideCursor();
    return true;
}

bool CLoadingState::OnUpdate()
{
    static DWORD dwLastTime = 0;
    DWORD now = timeGetTime();
    // A bar that would come out the same is not drawn again: filling the screen's page is slow on
    // some displays, and start-up calls here for every item it loads.
    if (now - dwLastTime >= 50 && ClampPercent(s_nPercent) != s_nDrawnPercent) {
        dwLastTime = now;
        UpdateProgressBar(s_nPercent);
    }
    return true;
}

// Fills the bar straight onto the view page's surface, from the left edge. The percentage is
// recorded as drawn only once a surface is known to exist.
void CLoadingState::UpdateProgressBar(int percent)
{
    if (!g_Kez.GetPageMgr() || !g_Kez.GetPageMgr()->GetViewPage())
        return;
    CViewPage* view = g_Kez.GetPageMgr()->GetViewPage();
    CDirectSurf* surface = view->GetSurface();
    if (!surface)
        return;
    percent = ClampPercent(percent);
    s_nDrawnPercent = percent;
    tagRECT r = kBar;
    // The bar is 364 pixels wide: 50 percent gives 182 + 1, so the right edge is 330 + 183 = 513.
    // The extra pixel makes 0 percent visible, and at 100 the full rectangle is used unchanged.
    if (percent < 100)
        r.right = r.left + (int)(percent / 100.0 * (kBar.right - kBar.left)) + 1;
    DWORD fill;
    // The fill value depends on the colour depth: an RGB value for 24 and 32 bits, a packed word
    // for 16, and the plain number 100 otherwise.
    int depth = view->GetDepth();
    if (depth == 24 || depth == 32)
        fill = PlaceholderRgb(0, 220, 15);
    else if (depth == 16)
        fill = CDirectSurf::RgbToWord(0, 220, 15);
    else
        fill = 100;
    surface->FillRect(&r, fill);
}

// Restoring the picture wipes out the bar, so it is drawn again at once, without the time and
// change tests of OnUpdate.
bool CLoadingState::OnRePaint(bool noViewUpdate)
{
    DoLoadScreen();
    g_Kez.GetPageMgr()->CopyBackPageToWorkPage();
    if (!noViewUpdate)
        g_Kez.GetPageMgr()->GetViewPage()->Update();
    UpdateProgressBar(s_nPercent);
    return true;
}

// Reports every command as handled, so none has an effect here.
bool CLoadingState::OnCommand(WORD, DWORD, LPARAM)
{
    return true;
}

void CLoadingState::Term()
{
    if (m_nID == CQorGameStateMgr::kNoState) {
        Clear();
        return;
    }
    if (g_Kez.IsValidFast() && g_Kez.GetPageMgr()) {
        // Shows a full bar at the end, even if fewer items were loaded than expected.
        UpdateProgressBar(100);
        g_Kez.GetPageMgr()->DisplayClearPages(0);
    }
    if (CQorGameWnd* wnd = CQorGameWnd::GetGameWnd()) {
        wnd->RemoveMessage(kQorMsgLButtonDown, 0);
        wnd->RemoveMessage(WM_KEYDOWN, 0);
    }
    CBaseState::Term();
    // Unhooked before the final Clear, so items loaded later cannot change the counters that it
    // resets.
    if (g_Kez.IsValidFast())
        g_Kez.SetLoadProgressFunc(nullptr);
    Clear();
}
