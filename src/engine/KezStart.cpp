// The engine object's start and end: it makes, starts and destroys every manager and the display and
// sound layers, and rebuilds the display for a switch between a window and the full screen.
#include "engine/Kez.h"

#include <cstdio>

#include "engine/AniMgr.h"
#include "engine/DynamicMgr.h"
#include "engine/FixedMgr.h"
#include "engine/ImageMgr.h"
#include "engine/LogicMgr.h"
#include "engine/PalMgr.h"
#include "engine/PageMgr.h"
#include "engine/SoundMgr.h"
#include "engine/ViewPage.h"
#include "engine/rez/RezItm.h"
#include "engine/world/WorldMgr.h"
#include "platform/ddraw/DirectDrawMgr.h"
#include "platform/dsound/DirectSoundStream.h"
#include "platform/host/HostWindow.h"

// Sound layer cooperative levels.
static const DWORD kSoundNormal = 1;
static const DWORD kSoundPriority = 2;
// The world manager's object flag that engine flag 0x20 asks for.
static const DWORD kWorldFlag4 = 4;

template <typename T> static void DeleteAndClear(T*& p)
{
    delete p;
    p = nullptr;
}

void CKez::Term()
{
    m_nFastValid = 0;
    CDirectDrawMgr::RegisterRestoreSurfacesHandler(nullptr);
    DeleteAndClear(m_pWorldMgr);
    // The sounds give their buffers back to the layer before it goes.
    DeleteAndClear(m_pSoundMgr);
    DeleteAndClear(m_pDirectSoundMgr);
    DeleteAndClear(m_pPageMgr);
    DeleteAndClear(m_pDynamicMgr);
    DeleteAndClear(m_pFixedMgr);
    DeleteAndClear(m_pImageMgr);
    DeleteAndClear(m_pLogicMgr);
    DeleteAndClear(m_pPalMgr);
    DeleteAndClear(m_pAniMgr);
    DeleteAndClear(m_pDirectDrawMgr);
    m_FullDraw.Term();
    m_pAppArchiveFunc = nullptr;
    m_pLoadProgressFunc = nullptr;
}

// Records the failed step and says which; Init's failures all end here.
int CKez::FailInit(DWORD code, const char* step)
{
    fprintf(stderr, "CKez::Init: %s failed (error %u; first error of this engine %u)\n", step, (unsigned)code,
        (unsigned)SetInitError(code));
    return 0;
}

int CKez::Init(host::CHostWindow* window, int width, int height, int depth, DWORD flags)
{
    if (!window)
        return 0;
    Term();
    m_nFullScreenDepth = depth;
    if (flags & KEZFLAG_WINDOWED)
        depth = 0;
    m_pWindow = window;
    m_dwFlags = flags;
    SetNoDraw();
    window->SetRefCon(IsWindowed() ? 0 : 1);
    m_FullDraw.Init(window, width, height);

    m_pPageMgr = new CPageMgr(this, 0, 0);
    m_pDynamicMgr = new CDynamicMgr(this, 0, 0);
    m_pFixedMgr = new CFixedMgr(this, 0, 0);
    m_pImageMgr = new CImageMgr(this, 0, 0);
    m_pLogicMgr = new CLogicMgr(this, 0, 0);
    m_pPalMgr = new CPalMgr(this, 0, 0);
    m_pWorldMgr = new CWorldMgr(this, 0, 0);
    m_pSoundMgr = new CSoundMgr(this, 0, 0);
    m_pAniMgr = new CAniMgr(this, 0, 0);
    m_pDirectDrawMgr = new CDirectDrawMgr();
    m_pDirectSoundMgr = new CDirectSoundMgrStreamRez();
    // The sound layer sits below the archive, so it learns here how to read the engine's items.
    CDirectSoundMgrStreamRez::UseRezItmType<CRezItm>();
    OnManagersCreated();
    m_pDirectDrawMgr->SetKeepVidMemCopyInSysMem(IsFlagSet(KEZFLAG_KEEPSYSCOPY) ? 1 : 0);

    if (!m_pDynamicMgr->Init())
        return FailInit(KEZERR_DYNAMICMGR, "the dynamic-object manager");
    if (!m_pFixedMgr->Init())
        return FailInit(KEZERR_FIXEDMGR, "the fixed-object manager");
    if (!m_pImageMgr->Init())
        return FailInit(KEZERR_IMAGEMGR, "the image manager");
    if (!m_pLogicMgr->Init())
        return FailInit(KEZERR_LOGICMGR, "the logic manager");
    if (!m_pPalMgr->Init())
        return FailInit(KEZERR_PALMGR, "the palette manager");
    if (!m_pAniMgr->Init())
        return FailInit(KEZERR_ANIMGR, "the animation manager");
    if (!m_pWorldMgr->Init(width, height))
        return FailInit(KEZERR_WORLDMGR, "the world manager");
    if (IsFlagSet(KEZFLAG_WORLDFLAG4))
        m_pWorldMgr->SetFlag(kWorldFlag4);
    if (!m_pPageMgr->Init(width, height, depth, flags))
        return FailInit(KEZERR_PAGEMGR, "the pages");

    DWORD level = IsFlagSet(KEZFLAG_SOUNDPRIORITY) ? kSoundPriority : kSoundNormal;
    if (!m_pDirectSoundMgr->Init(window, level)) {
        DeleteAndClear(m_pDirectSoundMgr);
        if (IsFlagSet(KEZFLAG_SOUNDREQUIRED))
            return FailInit(KEZERR_SOUNDLAYER, "the sound layer");
        fprintf(stderr, "CKez::Init: no sound layer; the engine runs silent\n");
    }
    if (m_pDirectSoundMgr && IsFlagSet(KEZFLAG_NOSOUND))
        DeleteAndClear(m_pDirectSoundMgr);
    if (!m_pSoundMgr->Init(1))
        return FailInit(KEZERR_SOUNDMGR, "the sound manager");

    ClearNoDraw();
    m_nFastValid = 1;
    return 1;
}

bool CKez::IsValid()
{
    return m_pPageMgr && m_pDynamicMgr && m_pFixedMgr && m_pImageMgr && m_pLogicMgr && m_pPageMgr->IsValid()
        && m_pWorldMgr;
}

int CKez::SetResolution(int width, int height, int depth)
{
    CViewPage* view = m_pPageMgr ? m_pPageMgr->GetViewPage() : nullptr;
    if (view && view->GetWidth() == width && view->GetHeight() == height)
        return 1;
    if (!m_pPageMgr || !m_pPageMgr->SetResolution(width, height, depth))
        return 0;
    return !m_pWorldMgr || m_pWorldMgr->SetResolution(width, height);
}

int CKez::SetWindowed()
{
    if (IsWindowed())
        return 1;
    int noDraw = m_nNoDraw;
    SetNoDraw();
    m_dwFlags |= KEZFLAG_WINDOWED;
    if (m_pWindow)
        m_pWindow->SetRefCon(0);
    ForgetDisplayPalettes();
    if (!m_pPageMgr || !m_pPageMgr->SetWindowed()) {
        fprintf(stderr, "CKez::SetWindowed: the windowed display did not start (error %u)\n",
            (unsigned)m_dwInitError);
        ReCreateImages(false);
        m_nNoDraw = noDraw;
        return 0;
    }
    m_FullDraw.SetWindowed();
    m_pPageMgr->DisplayClearPage(0);
    int ok = ReCreateImages(true);
    m_nNoDraw = noDraw;
    return ok;
}

int CKez::SetFullScreen()
{
    if (IsFullScreen())
        return 1;
    int noDraw = m_nNoDraw;
    SetNoDraw();
    m_FullDraw.UpdateWindowPosition();
    m_dwFlags &= ~KEZFLAG_WINDOWED;
    CViewPage* view = m_pPageMgr ? m_pPageMgr->GetViewPage() : nullptr;
    int width = view ? view->GetWidth() : 0;
    int height = view ? view->GetHeight() : 0;
    if (m_pWindow)
        m_pWindow->SetRefCon(1);
    ForgetDisplayPalettes();
    if (m_pPageMgr)
        m_pPageMgr->Term();
    if (m_pDirectDrawMgr)
        m_pDirectDrawMgr->Term(1);
    if (!m_pPageMgr || !m_pPageMgr->Init(width, height, m_nFullScreenDepth, 0)) {
        fprintf(stderr, "CKez::SetFullScreen: the full-screen display did not start at %d x %d x %d\n", width,
            height, m_nFullScreenDepth);
        ReCreateImages(false);
        m_nNoDraw = noDraw;
        return 0;
    }
    m_FullDraw.SetFullScreen();
    int ok = ReCreateImages(true);
    m_nNoDraw = noDraw;
    return ok;
}

void CKez::ShutdownDirectSound()
{
    if (m_pSoundMgr) {
        m_pSoundMgr->StopAll();
        m_pSoundMgr->RemoveAllSounds();
    }
    if (m_pDirectSoundMgr)
        m_pDirectSoundMgr->Term();
}

int CKez::RestartDirectSound()
{
    if (!m_pDirectSoundMgr || m_pDirectSoundMgr->IsInitialized())
        return 1;
    return m_pDirectSoundMgr->Init(m_pWindow, kSoundNormal);
}

// A mode switch deletes every surface, the images' among them. With the new display standing every
// image set walked from the archive is made again, the screens' as well as the shared ones, so that
// the sprites showing them keep drawing; without one the images only forget their surfaces.
int CKez::ReCreateImages(bool displayStands)
{
    if (!m_pImageMgr)
        return 1;
    if (!displayStands) {
        m_pImageMgr->ForgetSurfaces();
        return 0;
    }
    if (m_pImageMgr->ReCreateAllImageSets() < 0) {
        fprintf(stderr, "CKez: unable to recreate the image sets after the screen change\n");
        return 0;
    }
    return 1;
}

// The display manager deletes its palettes when a mode switch shuts it down, so the engine's
// palettes go first rather than keep pointers to them.
void CKez::ForgetDisplayPalettes()
{
    if (m_pPalMgr)
        m_pPalMgr->RemovePalettes();
}

CWorldView* CKez::GetWorldView() const
{
    return m_pWorldMgr;
}

CPal* CKez::GetActivePalette() const
{
    return m_pPalMgr ? m_pPalMgr->GetActivePalette() : nullptr;
}
