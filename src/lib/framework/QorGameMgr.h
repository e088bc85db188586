// The per-frame half of the application framework: measures each frame's time (at most 100 ms, so
// a stall never throws the game's clock far ahead), optionally holds the frame rate down to a
// limit, counts frames per second, and gives every input handler a default the game overrides.
#pragma once
#include "platform/win/Messages.h"
#include "platform/win/WinTypes.h"

class CQorGameApp;
class CQorGameWnd;

class CQorGameMgr {
public:
    // The longest frame time reported, in ms.
    static const DWORD kMaxFrameTime = 100;

    CQorGameMgr();
    virtual ~CQorGameMgr();
    CQorGameMgr(const CQorGameMgr&) = delete;
    CQorGameMgr& operator=(const CQorGameMgr&) = delete;

    // Needs a window with its native window; the text is not used.
    virtual bool Init(CQorGameWnd* wnd, const char* text);
    virtual void Term();
    virtual void Clear();
    virtual bool IsValid() const;

    // One frame's timing; the game's manager calls it first in its own frame.
    virtual bool OnUpdate();
    // A timer tick while the application is in the background.
    virtual bool OnInactiveUpdate();
    virtual bool OnCommand(WORD notify, DWORD id, LPARAM param);
    virtual bool OnPaint();
    virtual bool OnMouseMove(WORD flags, int x, int y);
    virtual bool OnLButtonDown(WORD flags, int x, int y);
    virtual bool OnRButtonDown(WORD flags, int x, int y);
    virtual bool OnLButtonUp(WORD flags, int x, int y);
    virtual bool OnRButtonUp(WORD flags, int x, int y);
    virtual bool OnLButtonDblClk(WORD flags, int x, int y);
    virtual bool OnSysCommand(int cmd);
    virtual bool OnSysKeyDown(int ch, LONG key);
    virtual bool OnKeyDown(int ch, LONG key);
    virtual bool OnKeyUp(int ch, LONG key);
    virtual bool OnChar(int ch, LONG flags);
    virtual bool OnImeChar(UINT ch, LONG flags);
    virtual bool OnUniChar(UINT ch, LONG flags);
    virtual bool OnImeComposition(HWND wnd, UINT ch, LONG flags);
    virtual bool OnImeStartComposition(HWND wnd, UINT ch, LONG flags);
    virtual bool OnImeEndComposition(HWND wnd, UINT ch, LONG flags);

    // 0 removes the limit; n frames a second means frames at least 1000 / n ms apart.
    void SetFpsLimit(UINT fps);
    void ClearFpsLimit() { SetFpsLimit(0); }
    bool IsFpsLimit() const { return m_nFpsLimit != 0; }
    // With a limit: removes it and returns 0. Without: sets fps and returns 1.
    int ToggleFpsLimit(int fps);
    // The next frame measures from now and does not wait.
    void ResetTime();
    // Starts a new counting period; with resetFps the last counted rate becomes 0 too.
    void ResetFps(bool resetFps);
    // Waits ms milliseconds on the clock, without giving the event loop a turn.
    void Snooze(UINT ms);

    DWORD GetFrameTime() const { return m_dwFrameTime; }
    UINT GetFps() const { return m_nFps; }
    CQorGameWnd* GetGameWnd() const { return m_pGameWnd; }
    CQorGameApp* GetGameApp() const { return m_pGameApp; }

protected:
    CQorGameWnd* m_pGameWnd;
    CQorGameApp* m_pGameApp;
    UINT m_nFps; // frames counted in the last whole period
    UINT m_nFpsLimit;
    UINT m_nFrameCount; // frames of the current period
    DWORD m_dwFpsPeriodStart;
    DWORD m_dwMinFrameInterval; // ms, with a limit
    DWORD m_dwLastFrameStart;
    DWORD m_dwFrameTime;
    DWORD m_dwLastFrameEnd; // 0: none recorded, the next frame does not wait
};
