// Screens' resources live under their own name: a pushed dialog loads its folder under its own
// prefix, so the screen it covers keeps everything it registered while the dialog is open.
#include "game/shell/BaseState.h"

#include <cstdio>
#include <cstring>

#include "engine/AniMgr.h"
#include "engine/DynamicMgr.h"
#include "engine/FixedMgr.h"
#include "engine/ImageMgr.h"
#include "engine/Kez.h"
#include "engine/PageMgr.h"
#include "engine/SoundMgr.h"
#include "engine/ViewPage.h"
#include "engine/VirtPage.h"
#include "engine/rez/RezDir.h"
#include "engine/rez/RezMgr.h"
#include "game/kit/ShellGlobals.h"
#include "game/shell/StateMgr.h"
#include "game/kit/UtilsDraw.h"
#include "game/kit/UtilsSystem.h"
#include "lib/framework/QorGameMgr.h"
#include "lib/framework/QorGameWnd.h"
#include "lib/gui/QorGuiMgr.h"
#include "platform/ddraw/DirectSurf.h"
#include "platform/win/KeyMap.h"

namespace {

// Carries a screen from opening to closing: Init finds its archive folder and registers its
// pictures, sounds and animations under the screen's name, and Term removes them by that same
// name. In between, OnUpdate runs one engine frame and draws only as much as has changed. After
// lost surfaces or a display switch, the image sets are restored or made again from the same
// folder. Pointer events go to the controls a screen has named, while typed characters are left to
// derived screens. The folder pointer set in Init is what the loading methods depend on; without
// it they load nothing.
const char kSeparator[] = "_";
const int kMacShiftKey = 56;

// Archive item types as their letters read big-endian.
const DWORD kScreenTypes[]
    = { 0x504358 /* PCX */, 0x4A5047 /* JPG */, 0x504E47 /* PNG */, 0x4A5032 /* JP2 */, 0x4A5558 /* JUX */ };

// Set while a display switch re-creates a screen's sets, so a nested switch does not start another.
bool s_bReCreating = false;

} // namespace

DWORD CBaseState::s_dwScreenChanges = 0;

CBaseState::CBaseState()
{
    // Named in full because a virtual call in a constructor does not reach a derived class anyway.
    CBaseState::Clear();
}

const char* CBaseState::GetStateName() const
{
    return CStateMgr::GetStateName(m_nID);
}

bool CBaseState::Init(UINT id, int param, void* data, UINT flags)
{
    Clear();
    // The name comes from the state's id, so GetStateName can serve the lines below only once the
    // base has started.
    if (!CQorGameState::Init(id, param, data, flags))
        return false;
    Utils_LogTrace("Screen %s opens\n", GetStateName());
    s_dwScreenChanges++;
    m_pRezDir = g_RezMgr.IsOpen() ? g_RezMgr.GetDirFromPath(GetStateName()) : nullptr;
    // A missing folder does not stop the screen: the loaders return 0, LoadScreen returns false,
    // and Init still succeeds.
    if (!m_pRezDir)
        Utils_LogTrace("WARNING - Can't get rez dir for %s state!\n", GetStateName());
    // The folder is already looked up by now, so LoadScreen works even for a screen that loads
    // nothing else.
    if (flags & BASESTATE_NOLOAD)
        return true;
    LoadImages();
    LoadSounds();
    LoadAnis();
    return true;
}

void CBaseState::Term()
{
    if (m_nID != CQorGameStateMgr::kNoState) {
        Utils_LogTrace("Screen %s closes\n", GetStateName());
        s_dwScreenChanges++;
    }
    // A state that never started (or was already ended) has no resources under any name.
    if (m_nID != CQorGameStateMgr::kNoState && !(m_nFlags & BASESTATE_KEEPRES) && g_Kez.IsValid()) {
        // Tiles still waiting to be painted may show this screen's pictures, which go now.
        if (g_Kez.GetFixedMgr())
            g_Kez.GetFixedMgr()->RemoveAll();
        const char* name = GetStateName();
        // Name and separator must match what the loaders passed in, or the sets would stay
        // registered after the screen has gone.
        g_Kez.GetImageMgr()->RemoveImageSets(name, kSeparator);
        // The shared pictures this screen had decoded wait again until a screen needs them.
        g_Kez.GetImageMgr()->ReleaseDecodedImageSets("GAME", kSeparator);
        if (g_Kez.GetSoundMgr())
            g_Kez.GetSoundMgr()->RemoveSounds(name, kSeparator);
        if (g_Kez.GetAniMgr())
            g_Kez.GetAniMgr()->RemoveAnis(name, kSeparator);
    }
    // The base ends last because the id and flags are still needed above.
    CQorGameState::Term();
}

void CBaseState::Clear()
{
    m_pRezDir = nullptr;
    m_sScreenName[0] = '\0';
    CQorGameState::Clear();
}

int CBaseState::LoadImages()
{
    if (!m_pRezDir)
        return 0;
    CRezDir* dir = m_pRezDir->GetDirFromPath("IMAGES");
    if (!dir || !g_Kez.GetImageMgr()) {
        Utils_LogTrace("Images sub-folder not found for %s state. 0 image sets added\n", GetStateName());
        return 0;
    }
    return g_Kez.GetImageMgr()->AddImageSets(dir, GetStateName(), kSeparator);
}

int CBaseState::LoadSounds()
{
    if (!m_pRezDir)
        return 0;
    CRezDir* dir = m_pRezDir->GetDirFromPath("SOUNDS");
    if (!dir || !g_Kez.GetSoundMgr()) {
        Utils_LogTrace("Sounds sub-folder not found for %s state. 0 sounds added\n", GetStateName());
        return 0;
    }
    return g_Kez.GetSoundMgr()->AddSounds(dir, GetStateName(), kSeparator);
}

int CBaseState::LoadAnis()
{
    if (!m_pRezDir)
        return 0;
    CRezDir* dir = m_pRezDir->GetDirFromPath("ANIS");
    if (!dir || !g_Kez.GetAniMgr()) {
        Utils_LogTrace("Anis sub-folder not found for %s state. 0 anis added\n", GetStateName());
        return 0;
    }
    return g_Kez.GetAniMgr()->AddAnis(dir, GetStateName(), kSeparator);
}

bool CBaseState::LoadScreen(const char* name, int page, bool update)
{
    if (!m_pRezDir || !name || !g_Kez.GetPageMgr())
        return false;
    char path[64];
    // A name that does not fit is refused rather than cut to another picture's name.
    if (snprintf(path, sizeof(path), "SCREENS\\%s", name) >= (int)sizeof(path)) {
        Utils_LogTrace("Screen name too long for %s state: %s\n", GetStateName(), name);
        return false;
    }
    CRezItm* item = nullptr;
    // The loop stops at the first type found, so a PCX hides a PNG of the same name; when none
    // exists, item ends up null.
    for (DWORD type : kScreenTypes)
        if ((item = m_pRezDir->GetRezFromPath(path, type)) != nullptr)
            break;
    if (!item || !g_Kez.GetPageMgr()->AddPage(item, page))
        return false;
    if (update && g_Kez.GetPageMgr()->GetViewPage())
        g_Kez.GetPageMgr()->GetViewPage()->Update();
    // Stored only after success, so a failed load keeps the name of the previous background.
    snprintf(m_sScreenName, sizeof(m_sScreenName), "%s", name);
    return true;
}

bool CBaseState::UpdateKez32()
{
    // No engine counts as nothing to do and succeeds, while an engine that cannot draw right now
    // reports false.
    if (!g_Kez.IsValid())
        return true;
    if (!g_Kez.IsDrawOK())
        return false;
    // Objects are updated before the change is asked for, so this frame's movements count in the
    // choice below.
    g_Kez.UpdateObjects(1);
    // Nothing would look different: the screen keeps its picture and the frame draws nothing.
    // When only objects changed, only their areas are shown again.
    int change = g_Kez.GetFrameChange();
    if (change == KEZFRAME_SAME)
        return true;
    if (change == KEZFRAME_OBJECTS)
        return g_Kez.ObjectFrame() != 0;
    // Fixed objects go first, so the dynamic ones appear on top of them.
    g_Kez.DrawFixedObjects();
    g_Kez.DrawDynamicObjects();
    return g_Kez.FullSwap() != 0;
}

bool CBaseState::OnUpdate()
{
    if (g_bDevMode && macIsKeyDown(kMacShiftKey))
        DrawStatusInfo("");
    // The result is dropped: a frame that could not be drawn does not make the update fail.
    UpdateKez32();
    return true;
}

bool CBaseState::OnRePaint(bool)
{
    return true;
}

bool CBaseState::OnRestore()
{
    if (m_pRezDir && g_Kez.GetImageMgr()) {
        CRezDir* dir = m_pRezDir->GetDirFromPath("IMAGES");
        if (dir)
            g_Kez.GetImageMgr()->RestoreImageSets(dir, GetStateName(), kSeparator);
    }
    return true;
}

bool CBaseState::OnScreenChange()
{
    if (s_bReCreating)
        return true;
    s_bReCreating = true;
    if (m_pRezDir && !(m_nFlags & BASESTATE_NOLOAD) && g_Kez.GetImageMgr()) {
        CRezDir* dir = m_pRezDir->GetDirFromPath("IMAGES");
        if (dir) {
            int count = g_Kez.GetImageMgr()->ReCreateImageSets(dir, GetStateName(), kSeparator);
            // Only a negative count is a failure; zero sets is a valid result.
            if (count < 0) {
                Utils_LogTrace("Unable to recreate %s image sets after screen change\n", GetStateName());
                // The guard must be cleared on this way out too, or every later switch would
                // return at the top without doing anything.
                s_bReCreating = false;
                return false;
            }
            Utils_LogTrace("%i %s image sets recreated due to screen change\n", count, GetStateName());
        } else
            Utils_LogTrace("Image folder does not exist for %s state\n", GetStateName());
    }
    s_bReCreating = false;
    return true;
}

bool CBaseState::DrawStatusInfo(const char* text)
{
    char line[256];
    CQorGameWnd* wnd = CQorGameWnd::GetGameWnd();
    // Without a window or a game manager the rate shows as 0.
    UINT fps = wnd && wnd->GetGameMgr() ? wnd->GetGameMgr()->GetFps() : 0;
    snprintf(line, sizeof(line), "Fps = %u%s      ", fps, text ? text : "");
    if (!g_Kez.GetPageMgr() || !g_Kez.GetPageMgr()->GetWorkPage()
        || !g_Kez.GetPageMgr()->GetWorkPage()->GetSurface())
        return false;
    // The window's content is the work page.
    CDirectSurf* work = g_Kez.GetPageMgr()->GetWorkPage()->GetSurface();
    // On an 800 by 600 page y is 578, so the white text's box runs from (20, 578) to (779, 597)
    // and the black one lies a pixel further right and down.
    int right = work->GetWidth(), x = 20, y = work->GetHeight() - 22;
    tagRECT shadow = { x + 1, y + 1, right - x, y + 20 };
    tagRECT face = { x, y, right - x - 1, y + 19 };
    RGBQUAD black = { 0, 0, 0, 0 }, white = { 255, 255, 255, 0 };
    // Black is drawn before white so that it stays visible only as a shadow behind the letters.
    Utils_DrawTextToPages(line, "ARIAL", 14, black, 0, &shadow, true, false);
    Utils_DrawTextToPages(line, "ARIAL", 14, white, 0, &face, true, false);
    return true;
}

// This and the input-method handlers below report the event as not handled; a screen that takes
// text overrides them.
bool CBaseState::OnChar(int, LONG)
{
    return false;
}
bool CBaseState::OnImeChar(UINT, LONG)
{
    return false;
}
bool CBaseState::OnUniChar(UINT, LONG)
{
    return false;
}
bool CBaseState::OnImeComposition(HWND, UINT, LONG)
{
    return false;
}
bool CBaseState::OnImeStartComposition(HWND, UINT, LONG)
{
    return false;
}
bool CBaseState::OnImeEndComposition(HWND, UINT, LONG)
{
    return false;
}
void CBaseState::SetMouseControls(CQorGuiMgr* gui, int events)
{
    // Neither Clear nor Term resets these two, so setting them once in a constructor lasts through
    // repeated openings. The pointer is kept, so the controls must live as long as events can
    // arrive.
    m_pMouseControls = gui;
    m_nMouseEvents = events;
}

bool CBaseState::ForwardMouse(int event, WORD flags, int x, int y)
{
    // The event must be a single value: MOVE and LDOWN together (3) could pass this mask but would
    // match no case below.
    if (!m_pMouseControls || !(m_nMouseEvents & event))
        return false;
    switch (event) {
    case MOUSECONTROLS_MOVE:
        return m_pMouseControls->OnMouseMove(flags, x, y);
    case MOUSECONTROLS_LDOWN:
        return m_pMouseControls->OnLButtonDown(flags, x, y);
    case MOUSECONTROLS_LUP:
        return m_pMouseControls->OnLButtonUp(flags, x, y);
    case MOUSECONTROLS_RDOWN:
        return m_pMouseControls->OnRButtonDown(flags, x, y);
    }
    return false;
}

bool CBaseState::OnMouseMove(WORD flags, int x, int y)
{
    ForwardMouse(MOUSECONTROLS_MOVE, flags, x, y);
    // The controls' own answer is ignored here: a named event counts as handled even when no
    // control took it. With a mask of 6 (left down and up) a move gives 0 and stays unhandled. The
    // three button handlers follow the same rule.
    return m_pMouseControls && (m_nMouseEvents & MOUSECONTROLS_MOVE);
}
bool CBaseState::OnLButtonDown(WORD flags, int x, int y)
{
    ForwardMouse(MOUSECONTROLS_LDOWN, flags, x, y);
    return m_pMouseControls && (m_nMouseEvents & MOUSECONTROLS_LDOWN);
}
bool CBaseState::OnLButtonUp(WORD flags, int x, int y)
{
    ForwardMouse(MOUSECONTROLS_LUP, flags, x, y);
    return m_pMouseControls && (m_nMouseEvents & MOUSECONTROLS_LUP);
}
bool CBaseState::OnRButtonDown(WORD flags, int x, int y)
{
    ForwardMouse(MOUSECONTROLS_RDOWN, flags, x, y);
    return m_pMouseControls && (m_nMouseEvents & MOUSECONTROLS_RDOWN);
}
