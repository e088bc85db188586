// The application object: the start-up record's check, the window it makes, the roll-back of a
// failed start, and which manager update each timer tick runs as the application comes and goes
// from the front and after an abort.
#include "lib/framework/FrameTestSupport.h"

#include <cstring>

using namespace frametest;

namespace {

QorGameAppInit_struct Record(uint32_t size, const char* title)
{
    QorGameAppInit_struct init;
    memset(&init, 0, sizeof(init));
    init.dwSize = size;
    init.dwFlags = kQorAppWindowed | kQorAppCentred;
    strcpy(init.szAppName, "TESTAPP");
    strcpy(init.szTitle, title);
    init.nWidth = 640;
    init.nHeight = 480;
    return init;
}

} // namespace

TEST_F(FrameTest, StartUpRecordOfAnyOtherSizeIsRefusedBeforeAnythingIsMade)
{
    for (uint32_t size :
        { (uint32_t)sizeof(QorGameAppInit_struct) - 1, (uint32_t)sizeof(QorGameAppInit_struct) + 1, 0u }) {
        QorGameAppInit_struct init = Record(size, "T");
        EXPECT_FALSE(m_app.Init(&init, nullptr, nullptr)) << size;
    }
    EXPECT_FALSE(m_app.Init(nullptr, nullptr, nullptr));
    EXPECT_EQ(m_app.m_nWindowsMade, 0);
    EXPECT_EQ(m_app.m_nManagersMade, 0);
    EXPECT_EQ(m_screen.GetOpenCount(), 0);
}

TEST_F(FrameTest, WindowIsPlacedAndTitledFromTheRecord)
{
    QorGameAppInit_struct init = Record(sizeof(QorGameAppInit_struct), "");
    ASSERT_TRUE(m_app.Init(&init, nullptr, nullptr));
    // An empty title takes the application's name.
    EXPECT_EQ(m_screen.GetTitle(), "TESTAPP");
    EXPECT_TRUE(m_screen.IsShown());
    const tagCREATESTRUCT& cs = m_app.GetCreateStruct();
    EXPECT_EQ(cs.cx, 640);
    EXPECT_EQ(cs.cy, 480);
    EXPECT_EQ(cs.x, 1920 / 2 - 320);
    EXPECT_EQ(cs.y, 1080 / 2 - 240);
    EXPECT_STREQ(cs.lpszName, "TESTAPP");
    EXPECT_EQ(m_app.GetGameWnd()->GetGameApp(), &m_app);
    EXPECT_EQ(m_app.GetGameWnd()->GetGameMgr(), m_app.GetGameMgr());
    EXPECT_EQ(CQorGameWnd::GetGameWnd(), m_app.GetGameWnd());
    m_app.Term();
    EXPECT_EQ(CQorGameWnd::GetGameWnd(), nullptr);
    EXPECT_FALSE(m_screen.IsOpen());
}

TEST_F(FrameTest, CreationRecordFollowsTheFlags)
{
    struct {
        DWORD flags;
        int x, y, cx, cy;
    } rows[] = {
        { kQorAppWindowed | kQorAppCentred, 1920 / 2 - 512, 1080 / 2 - 384, 1024, 768 },
        { kQorAppWindowed, kQorUseDefaultPos, kQorUseDefaultPos, 1024, 768 },
        // Not windowed: the window covers the screen.
        { 0, 0, 0, 1920, 1080 },
        { kQorAppCentred, 0, 0, 1920, 1080 },
    };
    for (auto& r : rows) {
        CRecApp app;
        ASSERT_TRUE(app.Init(nullptr, "T", "A", nullptr, r.flags, 1024, 768)) << r.flags;
        const tagCREATESTRUCT& cs = app.GetCreateStruct();
        EXPECT_EQ(cs.x, r.x) << r.flags;
        EXPECT_EQ(cs.y, r.y) << r.flags;
        EXPECT_EQ(cs.cx, r.cx) << r.flags;
        EXPECT_EQ(cs.cy, r.cy) << r.flags;
        app.Term();
    }
    // A hidden start.
    ASSERT_TRUE(m_app.Init(nullptr, "T", "A", nullptr, kQorAppWindowed | kQorAppHidden, 1024, 768));
    EXPECT_FALSE(m_screen.IsShown());
}

TEST_F(FrameTest, FailedStartLeavesNothingBehind)
{
    // The manager fails to start: neither it nor the window stays.
    m_app.m_bFailManagerInit = true;
    EXPECT_FALSE(m_app.Init(nullptr, "T", "A", nullptr, kQorAppWindowed, 1024, 768));
    EXPECT_EQ(m_app.GetGameWnd(), nullptr);
    EXPECT_EQ(m_app.GetGameMgr(), nullptr);
    EXPECT_EQ(Log().Joined(), "Mgr.Init; Wnd.Delete");
    EXPECT_FALSE(m_screen.IsOpen());
    EXPECT_EQ(CQorGameWnd::GetGameWnd(), nullptr);

    // The window fails to open: it is deleted, the manager waits for Term.
    CRecApp app;
    m_screen.SetFailOpen(true);
    EXPECT_FALSE(app.Init(nullptr, "T", "A", nullptr, kQorAppWindowed, 1024, 768));
    EXPECT_EQ(app.GetGameWnd(), nullptr);
    EXPECT_NE(app.GetGameMgr(), nullptr);
    app.Term();
    EXPECT_EQ(app.GetGameMgr(), nullptr);

    // No manager is made: the window object stays until Term.
    m_screen.SetFailOpen(false);
    CRecApp noMgr;
    noMgr.m_bNoManager = true;
    EXPECT_FALSE(noMgr.Init(nullptr, "T", "A", nullptr, kQorAppWindowed, 1024, 768));
    EXPECT_NE(noMgr.GetGameWnd(), nullptr);
    noMgr.Term();
    EXPECT_EQ(noMgr.GetGameWnd(), nullptr);
}

TEST_F(FrameTest, OnlyOneWindowAtATime)
{
    Start();
    CQorGameWnd second;
    tagCREATESTRUCT cs = m_app.GetCreateStruct();
    EXPECT_FALSE(second.Init(&cs, &m_app, 1));
    second.Term();
    // The refused window did not take the first one's place.
    EXPECT_EQ(CQorGameWnd::GetGameWnd(), m_app.GetGameWnd());
    EXPECT_FALSE(second.Init(nullptr, &m_app, 1));
}

TEST_F(FrameTest, TicksFollowTheFrontAndStopAfterAbort)
{
    Start(false);
    // In the background, in front, in the background again, then the program asks to end.
    host::HostEvent front = host::MakeEvent(host::kEventFocus);
    front.bActive = true;
    host::HostEvent back = host::MakeEvent(host::kEventFocus);
    m_input.Add(1010, front);
    m_input.Add(1110, back);
    m_input.Add(1210, host::MakeCommand(CRecApp::kAbortCommand, 3));
    EXPECT_EQ(m_app.Run(), 1);
    // Ticks at 1000 and 1125 ... 1200 in the background, 1025 ... 1100 in front, none after 1210.
    EXPECT_EQ(Log().nUpdates, 4);
    EXPECT_EQ(Log().nInactiveUpdates, 5);
    EXPECT_FALSE(m_app.IsUpdating());
    EXPECT_EQ(m_app.m_nManagersDestroyed, 1);
    EXPECT_EQ(m_app.GetGameMgr(), nullptr);
    EXPECT_EQ(g_MainTimerRef, nullptr);
    EXPECT_EQ(Log().Joined(), "Close; Destroy; AbortMessage 3 4");
    EXPECT_FALSE(m_screen.IsShown());
}

TEST_F(FrameTest, SecondAbortKeepsTheFirstCodes)
{
    Start();
    m_app.Abort(1, 2);
    m_app.Abort(5, 6);
    EXPECT_TRUE(m_app.IsAborting());
    EXPECT_EQ(QorEventLoop().GetPendingCount(), 1u); // one WM_CLOSE
    m_app.OnUpdate();
    EXPECT_EQ(Log().nUpdates + Log().nInactiveUpdates, 0);
    EXPECT_EQ(m_app.Run(), 1);
    EXPECT_EQ(Log().Joined(), "Close; Destroy; AbortMessage 1 2");
}

TEST_F(FrameTest, RunWithoutAWindowReturnsZero)
{
    EXPECT_EQ(m_app.Run(), 0);
}
