// Positioned, drawable engine objects.
#include "engine/Visual.h"

#include <cstring>

#include "engine/Kez.h"
#include "engine/world/WorldView.h"

CVisual::CVisual(CKez* kez, DWORD id, DWORD flags)
    : CKezObj(kez, id, flags)
    , m_nAdjX(0)
    , m_nAdjY(0)
    , m_pWorld(nullptr)
    , m_dwDrawFlags(0)
    , m_dwFlashTimer(0)
    , m_nFlashPeriod(50)
    , m_pRleClut(nullptr)
    , m_nRleBlitType(1)
    , m_dwRleSfxValue(0)
    , m_dwRleInfo(0)
    , m_dwCustomBlitFlags(0)
    , m_byAlpha(128)
    , m_nX(KEZ_NO_POS)
    , m_nY(0)
    , m_rcClip { KEZ_NO_RECT, 0, 0, 0 }
{
    memset(&m_fxCustom, 0, sizeof(m_fxCustom));
    // DirectDraw structures carry their own size in dwSize, so this has to follow the memset that
    // zeroes the whole structure.
    m_fxCustom.dwSize = 100;
}

CVisual::~CVisual()
{
    m_locDraw.Term();
}

void CVisual::SetRleDefaults()
{
    m_pRleClut = nullptr;
    m_nRleBlitType = 1;
    m_dwRleInfo = 0;
}

int CVisual::Init(int x, int y)
{
    m_nX = x;
    m_nY = y;
    m_nAdjX = m_nAdjY = 0;
    m_dwDrawFlags = 0;
    m_dwFlashTimer = 0;
    m_nFlashPeriod = 50;
    SetRleDefaults();
    // The world is fixed at the moment of placing; with no engine object it is null and
    // WorldToLocal leaves coordinates unchanged.
    m_pWorld = m_pKez ? m_pKez->GetWorldView() : nullptr;
    return 1;
}

int CVisual::Init(CKez* kez, DWORD id, int x, int y, DWORD drawFlags, DWORD objectFlags)
{
    m_pKez = kez;
    m_dwID = id;
    m_dwFlags = objectFlags;
    SetRleDefaults();
    // Needs m_pKez already set, since it fetches the world from there, and it zeroes the draw
    // flags, so drawFlags has to be stored afterwards.
    Init(x, y);
    m_dwDrawFlags = drawFlags;
    return 1;
}

void CVisual::Term()
{
    // X alone marks the position as unset; Y keeps its last value.
    m_nX = KEZ_NO_POS;
    m_locDraw.Term();
}

void CVisual::SetClipRect(int left, int top, int right, int bottom)
{
    m_rcClip = tagRECT { left, top, right, bottom };
}

void CVisual::WorldToLocal(int* x, int* y)
{
    if (m_pWorld)
        m_pWorld->WorldToLocal(x, y);
}
