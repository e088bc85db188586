// What the front-end screen tests share: the game's engine on the offscreen driver, an application
// frame on a fake window whose event translation delivers keys, clicks and posted commands to the
// current screen (as the game manager routes them), a covered screen that records what reaches
// it, and the game's screen table.
#pragma once
#include "RoutingApp.h"
#include "ShellTestEnv.h"

#include <string>
#include <vector>

#include "engine/ImageMgr.h"
#include "engine/rez/RezMgr.h"
#include "game/shell/BaseState.h"
#include "game/shell/Fades.h"
#include "game/shell/GameMgr.h"
#include "game/shell/Logics.h"
#include "game/shell/MessageBoxState.h"
#include "game/shell/StateMgr.h"
#include "lib/framework/QorGameApp.h"
#include "lib/framework/QorGameMgr.h"
#include "lib/framework/QorGameWnd.h"
#include "platform/host/EventHost.h"
#include "platform/host/fake/FakeWindow.h"
#include "platform/host/HostEvent.h"
#include "platform/host/fake/ScriptedEvents.h"

namespace frontendtest {

const UINT kCoveredScreen = 100;

inline std::vector<std::string>& Log()
{
    static std::vector<std::string> s_log;
    return s_log;
}

// The screen a dialog covers: paints itself and writes down commands and pops.
class CCoveredScreen : public CBaseState {
public:
    bool OnRePaint(bool) override
    {
        g_Kez.GetPageMgr()->GetWorkPage()->Fill(pictest::Rgb(0, 0, 90));
        return true;
    }
    bool OnCommand(WORD, DWORD id, LPARAM param) override
    {
        Log().push_back("Cmd " + std::to_string(id) + " " + std::to_string((long)param));
        return true;
    }
    bool OnPop(UINT id) override
    {
        Log().push_back("Pop " + std::to_string(id));
        return true;
    }
};

// The covered screen, and the title and the play screen the front end hands over to, stand in as
// recording screens; every other id comes from the game's table.
// What the screens take for a saved game without reading it: a file of the full size with this
// format's version and a Classic game's mode byte.
inline std::string SavedGameFile()
{
    std::string file(SAVE_DATA_SIZE, '\0');
    file[SAVE_VERSION_OFFSET] = (char)SAVE_VERSION;
    file[SAVE_MODE_OFFSET] = 0;
    return file;
}

inline CQorGameState* MakeCovered(UINT id, int, void*, UINT)
{
    return id == kCoveredScreen || id == STATE_TITLE || id == STATE_PLAY ? new CCoveredScreen : nullptr;
}

// The front end's screens also take typed characters.
class CRoutingMgr : public shelltest::CRoutingMgr {
public:
    bool OnChar(int ch, LONG key) override { return Cur() && Cur()->OnChar(ch, key); }
    bool OnUniChar(UINT ch, LONG f) override { return Cur() && Cur()->OnUniChar(ch, f); }
};

using CTestApp = shelltest::CRoutingApp<CRoutingMgr>;

class FrontEndTest : public shelltest::ShellKezTest {
protected:
    void SetUp() override
    {
        shelltest::ShellKezTest::SetUp();
        AddLogics(&g_Kez);
        Log().clear();
        // The screens' opening transitions are not watched here, only their pictures.
        Fades_SetCopyTap([](const tagRECT&) {});
        m_screen.SetScreenSize(1920, 1080);
        CQorGameWnd::SetHostWindow(&m_screen);
        CQorGameWnd::SetEventSource(&m_input);
        ASSERT_TRUE(
            m_app.Init(nullptr, "Test", "TESTAPP", nullptr, kQorAppWindowed | kQorAppCentred, 1024, 768));
        host::HostEvent focus = host::MakeEvent(host::kEventFocus);
        focus.bActive = true;
        QorEventLoop().Send(focus);
        g_hWnd = CQorGameWnd::GetGameWnd()->GetHandle();
        ASSERT_TRUE(g_StateMgr.Init(MakeCovered));
        ASSERT_TRUE(g_StateMgr.SetState(kCoveredScreen, 0, nullptr, 0));
    }
    void TearDown() override
    {
        g_StateMgr.Term();
        Fades_SetCopyTap(nullptr);
        m_app.Term();
        g_hWnd = nullptr;
        CQorGameWnd::SetHostWindow(nullptr);
        CQorGameWnd::SetEventSource(nullptr);
        shelltest::ShellKezTest::TearDown();
    }
    bool Send(const host::HostEvent& ev) { return QorEventLoop().Send(ev); }
    // Delivers what was posted, and what that posted in turn.
    void Deliver()
    {
        for (int i = 0; i < 4; i++)
            QorEventLoop().RunFor(0);
    }
    void Key(BYTE mac, BYTE ch)
    {
        Send(host::MakeKey(host::kEventKeyDown, mac, ch, 0));
        Deliver();
    }
    void Click(int x, int y)
    {
        host::HostEvent down = host::MakeMouse(host::kEventMouseDown, host::kButtonLeft, x, y, 0);
        down.nClicks = 1;
        Send(down);
        Send(host::MakeMouse(host::kEventMouseUp, host::kButtonLeft, x, y, 0));
        Deliver();
    }
    void Command(int id, int param = 0)
    {
        PostMessage(g_hWnd, WM_COMMAND, (WPARAM)id, (LPARAM)param);
        Deliver();
    }
    UINT Cur() const { return g_StateMgr.GetCurStateID(); }
    template <class T> T* CurAs() { return dynamic_cast<T*>(g_StateMgr.GetCurState()); }
    CQorGuiMgr* DialogGui()
    {
        CMessageBoxState* box = dynamic_cast<CMessageBoxState*>(g_StateMgr.GetCurState());
        return box ? box->GetGuiMgr() : nullptr;
    }
    // The centre of a dialog control.
    bool ControlCentre(int id, int* x, int* y)
    {
        CQorGuiCtrl* ctrl = DialogGui() ? DialogGui()->GetControlFromID(id) : nullptr;
        if (!ctrl)
            return false;
        *x = ctrl->GetCenterX();
        *y = ctrl->GetCenterY();
        return true;
    }
    void ClickControl(int id)
    {
        int x = 0, y = 0;
        ASSERT_TRUE(ControlCentre(id, &x, &y)) << "no control " << id;
        Click(x, y);
    }

    host::CFakeWindow m_screen;
    host::CScriptedEvents m_input;
    CTestApp m_app;
};

// The same over the game's own built archive, opened as the game opens it, with the GAME pictures
// that start-up loads for every screen.
class BuiltDataTest : public FrontEndTest {
protected:
    void SetUp() override
    {
        FrontEndTest::SetUp();
        ASSERT_NE(0, g_RezMgr.Open((std::string(LEX_DATA_DIR) + "/MAIN.REZ").c_str(), 1, 0));
        CRezDir* game = g_RezMgr.GetDirFromPath("GAME\\IMAGES");
        ASSERT_NE(nullptr, game);
        ASSERT_GT(g_Kez.GetImageMgr()->AddImageSets(game, "GAME", "_"), 100);
    }
    void TearDown() override
    {
        g_StateMgr.Term();
        g_Kez.GetImageMgr()->RemoveImageSets("GAME", "_");
        g_RezMgr.Close();
        FrontEndTest::TearDown();
    }
};

} // namespace frontendtest
