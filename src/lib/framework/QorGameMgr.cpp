// Every time here is timeGetTime, the injectable millisecond clock, compared as unsigned differences so that
// the 49-day wrap of the count changes nothing.
#include "lib/framework/QorGameMgr.h"

#include "lib/framework/QorGameWnd.h"
#include "std/HostClock.h"
#include "platform/win/Clock.h"

// Keeps the frame clock of a running game: OnUpdate measures the time since the previous frame,
// sleeps if a frame limit asks for it, and counts frames into a rate refreshed about once a
// second. Init ties the manager to a valid window and starts the counters, and Term forgets the
// window without deleting it. The input and paint handlers do nothing here and return false.
CQorGameMgr::CQorGameMgr()
{
    CQorGameMgr::Clear();
}

CQorGameMgr::~CQorGameMgr()
{
    CQorGameMgr::Term();
}

bool CQorGameMgr::Init(CQorGameWnd* wnd, const char*)
{
    if (!wnd || !wnd->IsValid())
        return false;
    m_pGameWnd = wnd;
    m_pGameApp = wnd->GetGameApp();
    ClearFpsLimit();
    ResetFps(true);
    // Starts the clock now, so that the first frame is measured from here and not from tick 0.
    ResetTime();
    return true;
}

void CQorGameMgr::Term()
{
    Clear();
}

void CQorGameMgr::Clear()
{
    m_pGameWnd = nullptr;
    m_pGameApp = nullptr;
    m_nFps = 0;
    m_nFpsLimit = 0;
    m_nFrameCount = 0;
    m_dwFpsPeriodStart = 0;
    m_dwMinFrameInterval = 0;
    m_dwLastFrameStart = 0;
    m_dwFrameTime = 0;
    m_dwLastFrameEnd = 0;
}

bool CQorGameMgr::IsValid() const
{
    return m_pGameWnd != nullptr;
}

bool CQorGameMgr::OnUpdate()
{
    DWORD now = timeGetTime();
    m_dwFrameTime = now - m_dwLastFrameStart;
    // After a long gap between updates the frame time reads kMaxFrameTime, not the whole gap.
    if (m_dwFrameTime > kMaxFrameTime)
        m_dwFrameTime = kMaxFrameTime;
    m_dwLastFrameStart = now;

    if (m_nFpsLimit) {
        // A zero end time means no frame has ended since ResetTime, so there is nothing to wait
        // for. With an interval of 33 ms, a frame that comes 25 ms after the last end sleeps 8
        // more.
        if (m_dwLastFrameEnd && now - m_dwLastFrameEnd < m_dwMinFrameInterval)
            Snooze(m_dwMinFrameInterval - (now - m_dwLastFrameEnd));
        m_dwLastFrameEnd = timeGetTime();
    } else
        m_dwLastFrameEnd = now;

    m_nFrameCount++;
    if (m_dwLastFrameStart - m_dwFpsPeriodStart >= 1000) {
        // Frames 25 ms apart make 40 in 1000 ms, so the rate is 40; the count is not scaled when
        // the period runs over.
        m_nFps = m_nFrameCount;
        ResetFps(false);
    }
    return true;
}

bool CQorGameMgr::OnInactiveUpdate()
{
    return false;
}

bool CQorGameMgr::OnCommand(WORD, DWORD, LPARAM)
{
    return false;
}

bool CQorGameMgr::OnPaint()
{
    return false;
}

bool CQorGameMgr::OnMouseMove(WORD, int, int)
{
    return false;
}

bool CQorGameMgr::OnLButtonDown(WORD, int, int)
{
    return false;
}

bool CQorGameMgr::OnRButtonDown(WORD, int, int)
{
    return false;
}

bool CQorGameMgr::OnLButtonUp(WORD, int, int)
{
    return false;
}

bool CQorGameMgr::OnRButtonUp(WORD, int, int)
{
    return false;
}

bool CQorGameMgr::OnLButtonDblClk(WORD, int, int)
{
    return false;
}

bool CQorGameMgr::OnSysCommand(int)
{
    return false;
}

bool CQorGameMgr::OnSysKeyDown(int, LONG)
{
    return false;
}

bool CQorGameMgr::OnKeyDown(int, LONG)
{
    return false;
}

bool CQorGameMgr::OnKeyUp(int, LONG)
{
    return false;
}

bool CQorGameMgr::OnChar(int, LONG)
{
    return false;
}

bool CQorGameMgr::OnImeChar(UINT, LONG)
{
    return false;
}

bool CQorGameMgr::OnUniChar(UINT, LONG)
{
    return false;
}

bool CQorGameMgr::OnImeComposition(HWND, UINT, LONG)
{
    return false;
}

bool CQorGameMgr::OnImeStartComposition(HWND, UINT, LONG)
{
    return false;
}

bool CQorGameMgr::OnImeEndComposition(HWND, UINT, LONG)
{
    return false;
}

void CQorGameMgr::SetFpsLimit(UINT fps)
{
    m_nFpsLimit = fps;
    // Whole milliseconds, rounded down: a limit of 30 gives 33, and one above 1000 gives 0, which
    // causes no wait. A limit of 0 skips the division and means no limit, as OnUpdate tests
    // m_nFpsLimit first.
    if (fps)
        m_dwMinFrameInterval = 1000 / fps;
}

int CQorGameMgr::ToggleFpsLimit(int fps)
{
    if (IsFpsLimit()) {
        ClearFpsLimit();
        return 0;
    }
    SetFpsLimit((UINT)fps);
    return 1;
}

void CQorGameMgr::ResetTime()
{
    m_dwLastFrameStart = timeGetTime();
    m_dwFrameTime = 0;
    m_dwLastFrameEnd = 0;
}

void CQorGameMgr::ResetFps(bool resetFps)
{
    m_nFrameCount = 0;
    m_dwFpsPeriodStart = timeGetTime();
    if (resetFps)
        m_nFps = 0;
}

void CQorGameMgr::Snooze(UINT ms)
{
    // A millisecond's sleep per poll rather than a spin: the wait ends on the same tick, and under
    // a test clock each sleep moves the clock on.
    DWORD start = timeGetTime();
    while (timeGetTime() - start < ms)
        host::ClockSleep(1);
}
