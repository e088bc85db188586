// The engine object's own state: its flags, the first start-up error, the game's handlers. It makes
// and drives the managers in KezStart.cpp (start, end, display-mode switches), KezFrame.cpp (the
// frame's steps), FrameCheck.cpp (what a frame changes) and KezArchive.cpp (the state file); this
// file and its header see no manager, so everything that reaches the managers through g_Kez reads
// without them.
#include "engine/Kez.h"

#include "platform/ddraw/DirectDrawMgr.h"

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
    , m_pDirectDrawMgr(nullptr)
    , m_pDirectSoundMgr(nullptr)
    , m_pWindow(nullptr)
    , m_dwFlags(0)
    , m_dwInitError(0)
    , m_nFullScreenDepth(0)
    , m_nNoDraw(0)
    , m_nFastValid(0)
    , m_pAppArchiveFunc(nullptr)
    , m_pLoadProgressFunc(nullptr)
{
    CKezObj::s_timeCur = 0;
    CKezObj::s_timeDelta = 0;
}

CKez::~CKez()
{
    Term();
}

DWORD CKez::SetInitError(DWORD code)
{
    if (m_dwInitError == 0)
        m_dwInitError = code;
    return m_dwInitError;
}

void CKez::SetRestorationHandler(int (*handler)())
{
    CDirectDrawMgr::RegisterRestoreSurfacesHandler(handler);
}

// The engine state file

int CKez::CallAppArchive(CArchiver* archiver, int phase, DWORD a, LPARAM b)
{
    if (!archiver || !m_pAppArchiveFunc)
        return 0;
    return m_pAppArchiveFunc(this, archiver, phase, a, b) ? 1 : 0;
}
