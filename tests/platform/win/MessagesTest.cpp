// Posted and sent window messages: the records they become, the order they arrive in, the command
// split the game window's dispatch makes, close and minimise, the send status, and the waits that
// keep the main loop turning.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "std/HostClock.h"
#include "platform/host/fake/FakeClock.h"
#include "platform/host/EventHost.h"
#include "platform/win/Clock.h"
#include "platform/win/MessageReceiver.h"
#include "platform/win/Messages.h"

namespace {

struct Offer {
    int nSlot;
    unsigned short wNotify;
    unsigned long dwId;
    long lParam;
};

// One of the three command handlers; takes the ids it is told to and records every offer.
class CRecordingCommands : public CCommandReceiver {
public:
    CRecordingCommands(int nSlot, std::vector<Offer>* pLog)
        : m_nSlot(nSlot)
        , m_pLog(pLog)
    {
    }
    bool OnCommand(unsigned short notify, unsigned long id, long param) override
    {
        m_pLog->push_back({ m_nSlot, notify, id, param });
        for (unsigned long take : m_takes) {
            if (take == id)
                return true;
        }
        return false;
    }
    std::vector<unsigned long> m_takes;

private:
    int m_nSlot;
    std::vector<Offer>* m_pLog;
};

class CRecordingWindow : public CWindowReceiver {
public:
    bool OnCloseRequest() override
    {
        m_nCloses++;
        return true;
    }
    bool OnCollapse() override
    {
        m_nCollapses++;
        return true;
    }
    int m_nCloses = 0;
    int m_nCollapses = 0;
};

// The game window's event handler as the game library will have it: window messages go through the
// platform's receiving end; every record and its answer are kept.
class CLoopHandler : public host::CEventHandler {
public:
    bool OnHostEvent(const host::HostEvent& ev) override
    {
        m_events.push_back(ev);
        bool bTaken = DeliverHostMessage(ev);
        m_taken.push_back(bTaken);
        if (m_pfnInside)
            m_pfnInside();
        return bTaken;
    }
    void OnHostTimer() override
    {
        m_nTicks++;
        if (m_dwSleepInTick)
            Sleep(m_dwSleepInTick);
    }
    std::vector<host::HostEvent> m_events;
    std::vector<bool> m_taken;
    int m_nTicks = 0;
    DWORD m_dwSleepInTick = 0;
    void (*m_pfnInside)() = nullptr;
};

OpaqueWindowPtr* const g_hWnd = reinterpret_cast<OpaqueWindowPtr*>(0x1000);

class Messages : public ::testing::Test {
protected:
    Messages()
        : m_app(kCommandApp, &m_offers)
        , m_wnd(kCommandWindow, &m_offers)
        , m_mgr(kCommandManager, &m_offers)
    {
        SetCommandReceiver(kCommandApp, &m_app);
        SetCommandReceiver(kCommandWindow, &m_wnd);
        SetCommandReceiver(kCommandManager, &m_mgr);
        SetWindowReceiver(&m_window);
        host::MainEventHost().Init(&m_loop, nullptr);
    }
    ~Messages() override
    {
        host::MainEventHost().Term();
        for (int i = 0; i < kCommandReceivers; i++)
            SetCommandReceiver(i, nullptr);
        SetWindowReceiver(nullptr);
    }

    std::vector<Offer> m_offers;
    CRecordingCommands m_app, m_wnd, m_mgr;
    CRecordingWindow m_window;
    CLoopHandler m_loop;
};

} // namespace

TEST_F(Messages, PostedCommandsArriveInOrderSplitAndOfferedAppWindowManager)
{
    m_mgr.m_takes = { 42045 };
    m_wnd.m_takes = { 50001 };
    EXPECT_EQ(PostMessage(g_hWnd, WM_COMMAND, 42045, 7), 0);
    EXPECT_EQ(PostMessage(g_hWnd, WM_COMMAND, (3u << 16) | 50001, -2), 0);
    EXPECT_EQ(PostMessage(g_hWnd, WM_COMMAND, 777, 0), 0);
    EXPECT_TRUE(m_offers.empty()); // nothing arrives before the loop turns
    Sleep(0);

    ASSERT_EQ(m_loop.m_events.size(), 3u);
    MessageEvent ev;
    ASSERT_TRUE(MessageEventFromHost(m_loop.m_events[0], &ev));
    EXPECT_EQ(ev.dwClass, kMsgClassCommand);
    EXPECT_EQ(ev.dwKind, (DWORD)kMsgKindCommandProcess);
    EXPECT_EQ(ev.dwCommandID, 42045u);
    EXPECT_EQ(ev.lAttributes, 7);
    EXPECT_EQ(ev.pWindow, g_hWnd);

    // 42045: app, window, then the manager takes it. 50001 with notify 3: the window takes it.
    // 777: nobody does.
    const Offer kWant[] = {
        { kCommandApp, 0, 42045, 7 },
        { kCommandWindow, 0, 42045, 7 },
        { kCommandManager, 0, 42045, 7 },
        { kCommandApp, 3, 50001, -2 },
        { kCommandWindow, 3, 50001, -2 },
        { kCommandApp, 0, 777, 0 },
        { kCommandWindow, 0, 777, 0 },
        { kCommandManager, 0, 777, 0 },
    };
    ASSERT_EQ(m_offers.size(), sizeof(kWant) / sizeof(kWant[0]));
    for (size_t i = 0; i < m_offers.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m_offers[i].nSlot, kWant[i].nSlot);
        EXPECT_EQ(m_offers[i].wNotify, kWant[i].wNotify);
        EXPECT_EQ(m_offers[i].dwId, kWant[i].dwId);
        EXPECT_EQ(m_offers[i].lParam, kWant[i].lParam);
    }
    EXPECT_EQ(m_loop.m_taken, (std::vector<bool> { true, true, false }));
}

TEST_F(Messages, PostedRecordsCarryWhatTheirKindCarries)
{
    PostMessage(g_hWnd, WM_CLOSE, 0, 0);
    PostMessage(g_hWnd, WM_CHAR, 0x141, 99);
    PostMessage(g_hWnd, 0x400, 0xABCD, 1234);
    Sleep(0);
    ASSERT_EQ(m_loop.m_events.size(), 3u);
    MessageEvent close, chr, other;
    ASSERT_TRUE(MessageEventFromHost(m_loop.m_events[0], &close));
    ASSERT_TRUE(MessageEventFromHost(m_loop.m_events[1], &chr));
    ASSERT_TRUE(MessageEventFromHost(m_loop.m_events[2], &other));

    EXPECT_EQ(close.dwClass, kMsgClassPosted);
    EXPECT_EQ(close.dwKind, (DWORD)WM_CLOSE);
    EXPECT_EQ(close.lWindowParam, 0);
    EXPECT_EQ(close.pWindow, nullptr); // the window itself does not travel

    EXPECT_EQ(chr.dwKind, (DWORD)WM_CHAR);
    EXPECT_EQ(chr.byKeyChar, 0x41);
    EXPECT_EQ(chr.dwDirect, 0u);
    EXPECT_EQ(chr.lWindowParam, 0);
    EXPECT_EQ(chr.dwKeyCode, 0u);
    EXPECT_EQ(chr.dwKeyModifiers, 0u);

    EXPECT_EQ(other.dwClass, kMsgClassPosted);
    EXPECT_EQ(other.dwKind, 0x400u);
    EXPECT_EQ(other.dwDirect, 0xABCDu);
    EXPECT_EQ(other.lWindowParam, 1234);
    // The class codes are four characters, the first the most significant byte.
    EXPECT_EQ(kMsgClassPosted, (DWORD)(('Q' << 24) | ('R' << 16) | ('V' << 8) | 'N'));
    EXPECT_EQ(kMsgClassSent, (DWORD)(('O' << 24) | ('P' << 16) | ('F' << 8) | 'X'));
}

TEST_F(Messages, CloseAndMinimiseReachTheWindowAndOtherKindsAreLeft)
{
    PostMessage(g_hWnd, WM_CLOSE, 0, 0);
    PostMessage(g_hWnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    PostMessage(g_hWnd, WM_SYSCOMMAND, 0xF030, 0); // maximise: nobody handles it
    PostMessage(g_hWnd, WM_KEYDOWN, 'A', 0);
    Sleep(0);
    EXPECT_EQ(m_window.m_nCloses, 1);
    EXPECT_EQ(m_window.m_nCollapses, 1);
    EXPECT_EQ(m_loop.m_taken, (std::vector<bool> { true, true, false, false }));
    EXPECT_TRUE(m_offers.empty());

    // Without a window receiver nothing takes them.
    SetWindowReceiver(nullptr);
    PostMessage(g_hWnd, WM_CLOSE, 0, 0);
    Sleep(0);
    EXPECT_FALSE(m_loop.m_taken.back());
}

TEST_F(Messages, SendAnswersAtOnceWithTheDispatchStatus)
{
    m_app.m_takes = { 40002 };
    EXPECT_EQ(SendMessage(nullptr, WM_COMMAND, 40002, 0), 0);
    EXPECT_EQ(SendMessage(g_hWnd, WM_COMMAND, 40002, 0), 0);
    EXPECT_EQ(SendMessage(g_hWnd, WM_COMMAND, 40003, 0), eventNotHandledErr);
    ASSERT_EQ(m_offers.size(), 5u); // two taken at once by the app, one offered to all three
    EXPECT_EQ(m_offers[4].nSlot, kCommandManager);
    // Sent non-commands are 'OPFX' records, which nothing handles, WM_CLOSE included.
    EXPECT_EQ(SendMessage(g_hWnd, WM_CLOSE, 0, 0), eventNotHandledErr);
    EXPECT_EQ(SendMessage(g_hWnd, WM_SYSCOMMAND, SC_MINIMIZE, 0), eventNotHandledErr);
    EXPECT_EQ(m_window.m_nCloses, 0);
    EXPECT_EQ(m_window.m_nCollapses, 0);
    MessageEvent sent = MakeSentEvent(g_hWnd, 0x401, 5, -6);
    EXPECT_EQ(sent.dwClass, kMsgClassSent);
    EXPECT_EQ(sent.dwDirect, 5u);
    EXPECT_EQ(sent.lSentParam, -6);
    // Nothing went through the queue.
    EXPECT_EQ(host::MainEventHost().GetPendingCount(), 0u);
}

TEST_F(Messages, PostsFromAWorkerArriveOnTheMainThreadInOrder)
{
    std::thread worker([] {
        for (int i = 0; i < 100; i++)
            PostMessage(g_hWnd, WM_COMMAND, 45000 + i, i);
    });
    worker.join();
    Sleep(0);
    ASSERT_EQ(m_offers.size(), 300u);
    for (int i = 0; i < 100; i++)
        EXPECT_EQ(m_offers[i * 3].dwId, (unsigned long)(45000 + i));
}

TEST_F(Messages, SleepOnTheMainThreadTurnsTheLoopAndRefusesATickInsideATick)
{
    host::FakeClock clock(100);
    EXPECT_EQ(GetTickCount(), 100u);
    EXPECT_EQ(timeGetTime(), 100u);
    host::CEventHost& events = host::MainEventHost();
    events.StartTimer(25);
    PostMessage(g_hWnd, WM_COMMAND, 42045, 1);
    // A frame that sleeps 60 ms inside its tick: the queued command is handled inside the wait and
    // the two ticks that fall due meanwhile are refused.
    m_loop.m_dwSleepInTick = 60;
    Sleep(0);
    EXPECT_EQ(m_loop.m_nTicks, 1);
    EXPECT_EQ(m_offers.size(), 3u);
    EXPECT_EQ(GetTickCount(), 160u);
    EXPECT_EQ(events.GetRefusedTicks(), 2u);
    // Outside a tick, a wait runs the timer as usual.
    m_loop.m_dwSleepInTick = 0;
    Sleep(50);
    EXPECT_EQ(GetTickCount(), 210u);
    EXPECT_EQ(m_loop.m_nTicks, 3); // at 175 and 200
    events.StopTimer();
}

TEST_F(Messages, SleepOnAnotherThreadOnlyWaits)
{
    PostMessage(g_hWnd, WM_COMMAND, 42045, 1);
    std::thread worker([] { Sleep(5); });
    worker.join();
    EXPECT_TRUE(m_offers.empty());
    EXPECT_EQ(host::MainEventHost().GetPendingCount(), 1u);
}
