// The engine's palettes; see Pal.h.
#include "engine/Pal.h"

#include "engine/Kez.h"
#include "engine/PageMgr.h"
#include "engine/ViewPage.h"
#include "platform/ddraw/DirectDrawMgr.h"
#include "platform/ddraw/DirectPal.h"
#include "platform/ddraw/DirectSurf.h"

namespace {
// Wraps one palette of the display layer in an engine object. Each Init form first runs Term,
// which hands any held palette back to the display manager, then asks that manager for a new one
// with these caps and passes the result to Take, which stores it and applies the flags. Select
// later attaches the stored palette to the surface of the screen.
const DWORD kPaletteCaps = DDPCAPS_8BIT | DDPCAPS_ALLOW256;
} // namespace

CPal::CPal(CKez* kez, DWORD id, DWORD flags)
    : CKezObj(kez, id, flags)
    , m_pDirectPal(nullptr)
{
}

CPal::~CPal()
{
    Term();
}

void CPal::Term()
{
    if (m_pDirectPal) {
        CDirectDrawMgr* mgr = m_pKez ? m_pKez->GetDirectDrawMgr() : nullptr;
        // The manager does the release, so it has to outlive the palettes: without it the pointer
        // is just dropped.
        if (mgr)
            mgr->RemovePalette(m_pDirectPal);
        m_pDirectPal = nullptr;
    }
    CKezObj::Term();
}

int CPal::Take(CDirectPal* palette, DWORD flags)
{
    if (!palette)
        return 0;
    m_pDirectPal = palette;
    if (flags & KEZPAL_FORCEIDENTITY) {
        SetFlag(KEZPAL_FORCEIDENTITY);
        m_pDirectPal->ForceIdentity();
    }
    return 1;
}

// Each form lets go of a palette it held before, so a second Init leaves nothing behind.
int CPal::Init(const char* path, DWORD flags)
{
    Term();
    CDirectDrawMgr* mgr = m_pKez ? m_pKez->GetDirectDrawMgr() : nullptr;
    return mgr && Take(mgr->AddPalette(path, kPaletteCaps), flags);
}

int CPal::Init(BYTE* rgb, DWORD flags)
{
    Term();
    CDirectDrawMgr* mgr = m_pKez ? m_pKez->GetDirectDrawMgr() : nullptr;
    return mgr && Take(mgr->AddPalette(rgb, kPaletteCaps), flags);
}

int CPal::Init(PALETTEENTRY* entries, DWORD flags)
{
    Term();
    CDirectDrawMgr* mgr = m_pKez ? m_pKez->GetDirectDrawMgr() : nullptr;
    return mgr && Take(mgr->AddPalette(entries, kPaletteCaps), flags);
}

int CPal::InitPcx(BYTE* data, DWORD size, DWORD flags)
{
    Term();
    CDirectDrawMgr* mgr = m_pKez ? m_pKez->GetDirectDrawMgr() : nullptr;
    return mgr && Take(mgr->AddPaletteFromPcx(data, size, kPaletteCaps), flags);
}

int CPal::Select()
{
    CPageMgr* pages = m_pKez ? m_pKez->GetPageMgr() : nullptr;
    CViewPage* view = pages ? pages->GetViewPage() : nullptr;
    // A missing view page counts as success, like a screen that is not 8-bit; 0 is left for a view
    // page without a surface or a SetPalette that returns it.
    if (!view || view->GetDepth() != 8)
        return 1;
    CDirectSurf* screen = view->GetSurface();
    return screen ? screen->SetPalette(m_pDirectPal, 0) : 0;
}
