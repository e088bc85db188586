// Recording doubles of the framework's three classes, shared by the framework's tests: each call
// that reaches them is written to one log as a short line, and a test chooses which handlers take
// their event. The window runs on the host's fake window and scripted input.
#pragma once
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "lib/framework/QorGameApp.h"
#include "lib/framework/QorGameMgr.h"
#include "lib/framework/QorGameWnd.h"
#include "std/HostClock.h"
#include "platform/host/fake/FakeClock.h"
#include "platform/host/EventHost.h"
#include "platform/host/fake/FakeWindow.h"
#include "platform/host/fake/ScriptedEvents.h"

namespace frametest {

// Keeps one shared record of what the framework calls, and lets a test steer the answers. The
// doubles' handlers format their arguments into a line through Add, whose return value tells the
// framework whether the event was taken. A test fills takes, sends an event through the fixture,
// then compares Joined with the expected text. The fixture replaces the whole log in SetUp, and
// Start drops the lines of the start-up itself.
struct CallLog {
    std::vector<std::string> lines;
    // Must match the name passed to Add exactly, without arguments, such as "LDown". An empty
    // string matches no handler here.
    std::set<std::string> takes; // handler names that answer true
    int nUpdates = 0; // manager frames in front and in the background
    int nInactiveUpdates = 0;

    // The arguments must fit the format, as with printf. Add("LDown", "%u %d %d", 1, 10, 20)
    // stores "LDown 1 10 20"; with no arguments the name stands alone, without a trailing space.
    // Formatted arguments beyond 127 characters are cut.
    bool Add(const char* name, const char* fmt = "", ...)
    {
        char args[128];
        va_list ap;
        va_start(ap, fmt);
        vsnprintf(args, sizeof(args), fmt, ap);
        va_end(ap);
        lines.push_back(std::string(name) + (*args ? " " : "") + args);
        return takes.count(name) != 0;
    }
    std::string Joined() const
    {
        std::string s;
        for (const std::string& l : lines)
            s += (s.empty() ? "" : "; ") + l;
        return s;
    }
};

CallLog& Log();

class CRecMgr : public CQorGameMgr {
public:
    // The attempt is logged even when it is made to fail; in that case the base Init is not run.
    bool Init(CQorGameWnd* wnd, const char* text) override
    {
        Log().Add("Mgr.Init", "%s", text);
        return !m_bFailInit && CQorGameMgr::Init(wnd, text);
    }
    // Frames are counted rather than logged, so ticks do not disturb the expected call text. The
    // base call keeps the real frame timing running.
    bool OnUpdate() override
    {
        Log().nUpdates++;
        return CQorGameMgr::OnUpdate();
    }
    bool OnInactiveUpdate() override
    {
        Log().nInactiveUpdates++;
        return true;
    }
    bool OnCommand(WORD n, DWORD id, LPARAM p) override
    {
        return Log().Add("Mgr.Cmd", "%u %u %ld", n, id, (long)p);
    }
    bool OnPaint() override { return Log().Add("Paint"); }
    bool OnKeyDown(int ch, LONG key) override { return Log().Add("KeyDown", "%d %d", ch, key); }
    bool OnKeyUp(int ch, LONG key) override { return Log().Add("KeyUp", "%d %d", ch, key); }
    bool OnChar(int ch, LONG flags) override { return Log().Add("Char", "%d %d", ch, flags); }

    bool m_bFailInit = false;
};

class CRecWnd : public CQorGameWnd {
public:
    ~CRecWnd() override { Log().Add("Wnd.Delete"); }
    bool OnCommand(WORD n, DWORD id, LPARAM p) override
    {
        return Log().Add("Wnd.Cmd", "%u %u %ld", n, id, (long)p);
    }
    // The base runs the real closing, so takes has no say in the answer here or in OnDestroy.
    bool OnClose() override
    {
        Log().Add("Close");
        return CQorGameWnd::OnClose();
    }
    bool OnDestroy() override
    {
        Log().Add("Destroy");
        return CQorGameWnd::OnDestroy();
    }
    bool OnSize(int type, int w, int h) override { return Log().Add("Size", "%d %d %d", type, w, h); }
    bool OnLButtonDown(WORD f, int x, int y) override { return Log().Add("LDown", "%u %d %d", f, x, y); }
    bool OnRButtonDown(WORD f, int x, int y) override { return Log().Add("RDown", "%u %d %d", f, x, y); }
    bool OnLButtonUp(WORD f, int x, int y) override { return Log().Add("LUp", "%u %d %d", f, x, y); }
    bool OnRButtonUp(WORD f, int x, int y) override { return Log().Add("RUp", "%u %d %d", f, x, y); }
    bool OnMouseMove(WORD f, int x, int y) override { return Log().Add("Move", "%u %d %d", f, x, y); }
    bool OnLButtonDblClick(WORD f, int x, int y) override { return Log().Add("LDbl", "%u %d %d", f, x, y); }
    bool OnRButtonDblClick(WORD f, int x, int y) override { return Log().Add("RDbl", "%u %d %d", f, x, y); }
};

class CRecApp : public CQorGameApp {
public:
    bool OnCommand(WORD n, DWORD id, LPARAM p) override
    {
        // A test command that asks the program to end.
        if (id == kAbortCommand) {
            // The command's parameter becomes the first abort code: sending 777 with 3 gives
            // "AbortMessage 3 4". The command itself is not logged.
            Abort((int)p, 4);
            return true;
        }
        return Log().Add("App.Cmd", "%u %u %ld", n, id, (long)p);
    }
    CQorGameWnd* OnCreateGameWindow() override
    {
        // Counts requests, including those answered with null.
        m_nWindowsMade++;
        return m_bNoWindow ? nullptr : new CRecWnd;
    }
    CQorGameMgr* OnCreateGameManager() override
    {
        m_nManagersMade++;
        if (m_bNoManager)
            return nullptr;
        CRecMgr* mgr = new CRecMgr;
        // Set before the manager is returned, so it is in place when Init is called.
        mgr->m_bFailInit = m_bFailManagerInit;
        return mgr;
    }
    void OnDestroyGameManager() override
    {
        // Checked before the base call, while the pointer still tells whether there is a manager
        // to end.
        if (m_pGameMgr)
            m_nManagersDestroyed++;
        CQorGameApp::OnDestroyGameManager();
    }
    void DisplayAbortMessage() override { Log().Add("AbortMessage", "%d %d", m_nAbortCode1, m_nAbortCode2); }
    // The cast holds because OnCreateGameManager makes only CRecMgr; with no manager the result is
    // null.
    CRecMgr* Mgr() const { return static_cast<CRecMgr*>(m_pGameMgr); }

    static const DWORD kAbortCommand = 777;
    bool m_bNoWindow = false;
    bool m_bNoManager = false;
    bool m_bFailManagerInit = false;
    int m_nWindowsMade = 0;
    int m_nManagersMade = 0;
    int m_nManagersDestroyed = 0;
};

// A fresh log, a fake clock at 1000 ms, and the window on the fake screen with scripted input.
class FrameTest : public ::testing::Test {
protected:
    FrameTest()
        : m_clock(1000)
    {
    }
    void SetUp() override
    {
        Log() = CallLog();
        m_screen.SetScreenSize(1920, 1080);
        CQorGameWnd::SetHostWindow(&m_screen);
        CQorGameWnd::SetEventSource(&m_input);
    }
    void TearDown() override
    {
        // Ends the application while its window and input are still set. The static pointers are
        // cleared afterwards, so they do not outlive the fixture's members.
        m_app.Term();
        CQorGameWnd::SetHostWindow(nullptr);
        CQorGameWnd::SetEventSource(nullptr);
    }
    // A started application in a 1024 x 768 window, in front.
    void Start(bool active = true)
    {
        // A failed assertion leaves only this helper; the calling test goes on.
        ASSERT_TRUE(
            m_app.Init(nullptr, "Test", "TESTAPP", nullptr, kQorAppWindowed | kQorAppCentred, 1024, 768));
        if (active)
            SetActive(true);
        // Only the lines go; takes and the update counts stay.
        Log().lines.clear();
    }
    void SetActive(bool active)
    {
        host::HostEvent ev = host::MakeEvent(host::kEventFocus);
        ev.bActive = active;
        QorEventLoop().Send(ev);
    }
    bool Send(const host::HostEvent& ev) { return QorEventLoop().Send(ev); }

    // Declared before m_app, so the clock, screen and input are built first and destroyed after
    // it.
    host::FakeClock m_clock;
    host::CFakeWindow m_screen;
    host::CScriptedEvents m_input;
    CRecApp m_app;
};

} // namespace frametest
