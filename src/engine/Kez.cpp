// The engine object: its managers' lifetime, the first start-up error and the frame operations.
#include "engine/Kez.h"

#include "engine/AniMgr.h"
#include "engine/DynamicMgr.h"
#include "engine/FixedMgr.h"
#include "engine/ImageMgr.h"
#include "engine/LogicMgr.h"
#include "engine/PalMgr.h"
#include "engine/SoundMgr.h"
#include "engine/world/WorldMgr.h"
#include "platform/dsound/DirectSoundStream.h"

CKez::CKez()
    : m_pPageMgr(nullptr)
    , m_pDynamicMgr(nullptr)
    , m_pFixedMgr(nullptr)
    , m_pImageMgr(nullptr)
    , m_pLogicMgr(nullptr)
    , m_pPalMgr(nullptr)
    , m_pWorldMgr(nullptr)
    , m_pSoundMgr(nullptr)
    , m_pAniMgr(nullptr)
    , m_pDirectSoundMgr(nullptr)
    , m_dwFlags(0)
    , m_dwInitError(0)
    , m_nFullScreenDepth(0)
    , m_nNoDraw(0)
    , m_nFastValid(0)
    , m_pLoadProgressFunc(nullptr)
{
    CKezObj::s_timeCur = 0;
    CKezObj::s_timeDelta = 0;
}

CKez::~CKez()
{
    Term();
}

template <typename T> static void DeleteAndClear(T*& p)
{
    delete p;
    p = nullptr;
}

void CKez::Term()
{
    m_nFastValid = 0;
    DeleteAndClear(m_pWorldMgr);
    // The sounds give their buffers back to the layer before it goes.
    DeleteAndClear(m_pSoundMgr);
    DeleteAndClear(m_pDirectSoundMgr);
    DeleteAndClear(m_pDynamicMgr);
    DeleteAndClear(m_pFixedMgr);
    DeleteAndClear(m_pImageMgr);
    DeleteAndClear(m_pLogicMgr);
    DeleteAndClear(m_pPalMgr);
    DeleteAndClear(m_pAniMgr);
    m_pLoadProgressFunc = nullptr;
}

bool CKez::IsValid()
{
    return m_pPageMgr && m_pDynamicMgr && m_pFixedMgr && m_pImageMgr && m_pLogicMgr && m_pWorldMgr;
}

DWORD CKez::SetInitError(DWORD code)
{
    if (m_dwInitError == 0)
        m_dwInitError = code;
    return m_dwInitError;
}

int CKez::UpdateObjects(int advanceClock)
{
    return m_pDynamicMgr ? m_pDynamicMgr->Update(advanceClock) : 0;
}
