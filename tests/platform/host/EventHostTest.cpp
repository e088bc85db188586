// The event loop the whole game runs on: records in posting order, the 25 ms frame timer on the
// injected clock, refused nested ticks, synchronous sends, shortcuts and the key map.
#include <gtest/gtest.h>

#include <csignal>
#include <thread>
#include <vector>

#include "std/HostClock.h"
#include "platform/host/fake/FakeClock.h"
#include "platform/host/EventHost.h"
#include "platform/host/KeyBindings.h"
#include "platform/host/MacKeyCodes.h"
#include "platform/host/QuitSignals.h"
#include "platform/host/fake/ScriptedEvents.h"

using namespace host;

namespace {

// Records what reaches it; optional hooks let a test act inside a record or a tick.
class CRecorder : public CEventHandler {
public:
    explicit CRecorder(CEventHost* events)
        : m_pEvents(events)
    {
    }

    bool OnHostEvent(const HostEvent& ev) override
    {
        m_events.push_back(ev);
        if (m_nRepostLeft > 0) {
            m_nRepostLeft--;
            m_pEvents->PostCommand(900 + m_nRepostLeft, 0);
        }
        return ev.nKind == kEventCommand && ev.dwCommand == 42045;
    }

    void OnHostTimer() override
    {
        m_ticks.push_back(ClockMs());
        m_nDepth++;
        if (m_nDepth > m_nMaxDepth)
            m_nMaxDepth = m_nDepth;
        if (m_dwNestedRunMs)
            m_pEvents->RunFor(m_dwNestedRunMs);
        m_nDepth--;
        if (m_nQuitAfterTicks && (int)m_ticks.size() >= m_nQuitAfterTicks)
            m_pEvents->Quit();
    }

    CEventHost* m_pEvents;
    std::vector<HostEvent> m_events;
    std::vector<DWORD> m_ticks;
    int m_nRepostLeft = 0;
    DWORD m_dwNestedRunMs = 0;
    int m_nDepth = 0;
    int m_nMaxDepth = 0;
    int m_nQuitAfterTicks = 0;
};

} // namespace

TEST(EventHost, RecordsComeOutInPostingOrderAndLaterPostsWaitForTheNextTurn)
{
    FakeClock clock(5000);
    CEventHost events;
    CRecorder rec(&events);
    events.Init(&rec, nullptr);

    events.PostCommand(42045, 7);
    events.PostMessage(16, 0, 0);
    events.Post(MakeKey(kEventKeyDown, kMacKeyA, 'a', 0));
    events.PostCommand(42045, 8);
    rec.m_nRepostLeft = 1; // the first record delivered posts command 900
    events.RunOnce(0);

    ASSERT_EQ(rec.m_events.size(), 4u);
    EXPECT_EQ(rec.m_events[0].nKind, kEventCommand);
    EXPECT_EQ(rec.m_events[0].dwCommand, 42045u);
    EXPECT_EQ(rec.m_events[0].lParam, 7);
    EXPECT_EQ(rec.m_events[1].nKind, kEventMessage);
    EXPECT_EQ(rec.m_events[1].dwMessage, 16u);
    EXPECT_EQ(rec.m_events[1].lParam, 0);
    EXPECT_EQ(rec.m_events[2].nKind, kEventKeyDown);
    EXPECT_EQ(rec.m_events[3].lParam, 8);
    EXPECT_EQ(rec.m_events[0].dwTime, 5000u);
    // Posted during the turn: queued behind, delivered on the next turn.
    EXPECT_EQ(events.GetPendingCount(), 1u);
    events.RunOnce(0);
    ASSERT_EQ(rec.m_events.size(), 5u);
    EXPECT_EQ(rec.m_events[4].dwCommand, 900u);
}

TEST(EventHost, PostsFromOtherThreadsKeepEachThreadsOrder)
{
    CEventHost events;
    CRecorder rec(&events);
    events.Init(&rec, nullptr);
    const int kThreads = 4, kEach = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; t++)
        threads.emplace_back([&events, t] {
            for (int i = 0; i < kEach; i++)
                events.PostCommand((DWORD)(t * 10000 + i), 0);
        });
    for (auto& th : threads)
        th.join();
    events.RunOnce(0);
    ASSERT_EQ(rec.m_events.size(), (size_t)(kThreads * kEach));
    int next[kThreads] = { 0 };
    for (const HostEvent& ev : rec.m_events) {
        int t = (int)ev.dwCommand / 10000;
        EXPECT_EQ((int)ev.dwCommand % 10000, next[t]);
        next[t]++;
    }
}

TEST(EventHost, TimerTicksEvery25MsOnTheInjectedClockKeepingItsPhase)
{
    FakeClock clock(1000);
    CEventHost events;
    CRecorder rec(&events);
    events.Init(&rec, nullptr);
    events.StartTimer(25);

    events.RunOnce(0); // the first tick is due at once
    ASSERT_EQ(rec.m_ticks.size(), 1u);
    EXPECT_EQ(rec.m_ticks[0], 1000u);
    clock.Advance(24);
    events.RunOnce(0);
    EXPECT_EQ(rec.m_ticks.size(), 1u); // not yet
    clock.Advance(1);
    events.RunOnce(0);
    events.RunOnce(0);
    ASSERT_EQ(rec.m_ticks.size(), 2u); // once at 1025, not again in the same millisecond
    EXPECT_EQ(rec.m_ticks[1], 1025u);

    // Late by more than two periods: one tick, no burst, and the next stays on the 25 ms grid.
    clock.Set(1093);
    events.RunOnce(0);
    events.RunOnce(0);
    ASSERT_EQ(rec.m_ticks.size(), 3u);
    clock.Set(1099);
    events.RunOnce(0);
    EXPECT_EQ(rec.m_ticks.size(), 3u);
    clock.Set(1100);
    events.RunOnce(0);
    ASSERT_EQ(rec.m_ticks.size(), 4u);

    // Run waits on the clock (a fake clock advances), so forty ticks take one second of it.
    rec.m_ticks.clear();
    rec.m_nQuitAfterTicks = 40;
    events.Run();
    ASSERT_EQ(rec.m_ticks.size(), 40u);
    for (size_t i = 0; i < rec.m_ticks.size(); i++)
        EXPECT_EQ(rec.m_ticks[i], 1125u + 25u * (DWORD)i);

    events.StopTimer();
    events.StopTimer(); // removing twice is harmless
    clock.Advance(1000);
    events.RunOnce(0);
    EXPECT_EQ(rec.m_ticks.size(), 40u);
}

TEST(EventHost, TimerSurvivesTheClockWrapping)
{
    FakeClock clock(0xFFFFFFF0u);
    CEventHost events;
    CRecorder rec(&events);
    events.Init(&rec, nullptr);
    events.StartTimer(25);
    events.RunOnce(0);
    clock.Advance(25); // wraps to 0x09
    events.RunOnce(0);
    EXPECT_EQ(rec.m_ticks.size(), 2u);
    clock.Advance(24);
    events.RunOnce(0);
    EXPECT_EQ(rec.m_ticks.size(), 2u);
}

TEST(EventHost, TickArrivingInsideATickIsRefusedWhileRecordsStillFlow)
{
    FakeClock clock(0);
    CEventHost events;
    CRecorder rec(&events);
    events.Init(&rec, nullptr);
    events.StartTimer(25);
    // The tick waits 60 ms inside itself (as the game's Sleep does): the loop keeps delivering
    // records, but the ticks due at 25 and 50 are refused.
    rec.m_dwNestedRunMs = 60;
    events.PostCommand(1, 0);
    clock.Set(0);
    events.RunOnce(0);
    EXPECT_EQ(rec.m_ticks.size(), 1u);
    EXPECT_EQ(rec.m_nMaxDepth, 1);
    EXPECT_EQ(events.GetRefusedTicks(), 2u);
    EXPECT_EQ(rec.m_events.size(), 1u);
    EXPECT_EQ(clock.Now(), 60u);
    EXPECT_FALSE(events.IsInTick());
    // Out of the tick, the next one on the grid (75) runs normally.
    rec.m_dwNestedRunMs = 0;
    clock.Set(75);
    events.RunOnce(0);
    EXPECT_EQ(rec.m_ticks.size(), 2u);
    EXPECT_EQ(events.GetRefusedTicks(), 2u);
}

TEST(EventHost, SendIsSynchronousAndReportsTheHandlersAnswer)
{
    CEventHost events;
    CRecorder rec(&events);
    EXPECT_FALSE(events.Send(MakeCommand(42045, 0))); // no handler yet
    events.Init(&rec, nullptr);
    events.PostCommand(1, 0);
    EXPECT_TRUE(events.Send(MakeCommand(42045, 3)));
    EXPECT_FALSE(events.Send(MakeCommand(12, 0)));
    ASSERT_EQ(rec.m_events.size(), 2u); // both sends, ahead of the queued post
    EXPECT_EQ(rec.m_events[0].lParam, 3);
    EXPECT_EQ(events.GetPendingCount(), 1u);
}

TEST(EventHost, QuitFromAnotherThreadEndsRun)
{
    CEventHost events;
    CRecorder rec(&events);
    events.Init(&rec, nullptr);
    events.StartTimer(25);
    std::thread t([&events] {
        ClockSleep(60);
        events.Quit();
    });
    events.Run();
    t.join();
    EXPECT_TRUE(events.IsQuitting());
    EXPECT_GE(rec.m_ticks.size(), 1u);
}

// Each of the session's signals becomes one quit record, however many turns the loop takes after.
TEST(EventHost, TheSessionsSignalBecomesOneQuitRecord)
{
    InstallQuitSignals();
    for (int sig : { SIGTERM, SIGINT, SIGHUP }) {
        SCOPED_TRACE(sig);
        CEventHost events;
        CRecorder rec(&events);
        events.Init(&rec, nullptr);
        events.RunOnce(0);
        EXPECT_TRUE(rec.m_events.empty());
        raise(sig);
        EXPECT_TRUE(QuitSignalled());
        EXPECT_EQ(QuitSignal(), sig);
        for (int i = 0; i < 5; i++)
            events.RunOnce(0);
        ASSERT_EQ(rec.m_events.size(), 1u);
        EXPECT_EQ(rec.m_events[0].nKind, kEventQuit);
        SetQuitSignalled(0);
    }
    for (int sig : { SIGTERM, SIGINT, SIGHUP })
        signal(sig, SIG_DFL);
}

TEST(EventHost, InputUpdatesTheKeyMapAndShortcutsBecomeCommands)
{
    CEventHost events;
    CRecorder rec(&events);
    events.Init(&rec, nullptr);

    events.PostInput(MakeKey(kEventKeyDown, kMacKeyShift, 0, kModShift)); // modifier: map only
    EXPECT_TRUE(events.IsMacKeyDown(56));
    events.PostInput(MakeKey(kEventKeyDown, kMacKeyA, 'A', kModShift));
    EXPECT_TRUE(events.IsMacKeyDown(kMacKeyA));
    BYTE map[16];
    events.GetKeyMap(map);
    EXPECT_EQ(map[7], 0x01); // code 56: bit 0 of byte 7
    EXPECT_EQ(map[0], 0x01);
    events.PostInput(MakeKey(kEventKeyUp, kMacKeyA, 'A', kModShift));
    EXPECT_FALSE(events.IsMacKeyDown(kMacKeyA));

    struct {
        BYTE key;
        DWORD mods;
        DWORD command;
    } shortcuts[] = {
        { kMacKeyQ, kModControl, kKeyCommandQuit },
        { kMacKeyQ, kModControl | kModCapsLock, kKeyCommandQuit },
        { kMacKeyReturn, kModOption, kKeyCommandFullScreen },
        { kMacKeyKeypadEnter, kModOption, kKeyCommandFullScreen },
        { kMacKeyF11, 0, kKeyCommandFullScreen },
        { kMacKeyF1, 0, kKeyCommandHelp },
        { kMacKeyQ, 0, 0 },
        { kMacKeyQ, kModControl | kModShift, 0 },
        { kMacKeyReturn, 0, 0 },
    };
    for (auto& s : shortcuts)
        EXPECT_EQ(FindKeyBinding(s.key, s.mods), s.command) << "key " << (int)s.key << " mods " << s.mods;

    events.RunOnce(0);
    rec.m_events.clear();
    events.PostInput(MakeKey(kEventKeyDown, kMacKeyQ, 17, kModControl));
    events.PostInput(MakeKey(kEventKeyUp, kMacKeyQ, 17, kModControl));
    events.RunOnce(0);
    ASSERT_EQ(rec.m_events.size(), 2u);
    EXPECT_EQ(rec.m_events[0].nKind, kEventCommand);
    EXPECT_EQ(rec.m_events[0].dwCommand, (DWORD)kKeyCommandQuit);
    EXPECT_EQ(rec.m_events[1].nKind, kEventKeyUp);

    // Losing the focus releases every key: its key-ups go to another window.
    HostEvent lost = MakeEvent(kEventFocus);
    lost.bActive = false;
    events.PostInput(lost);
    EXPECT_FALSE(events.IsMacKeyDown(56));
}

TEST(EventHost, MouseInputKeepsTheButtonsStateAndLosingTheFocusReleasesThem)
{
    CEventHost events;
    CRecorder rec(&events);
    events.Init(&rec, nullptr);
    EXPECT_FALSE(events.IsMouseButtonDown(kButtonLeft));
    events.PostInput(MakeMouse(kEventMouseDown, kButtonLeft, 5, 5, 0));
    events.PostInput(MakeMouse(kEventMouseDown, kButtonRight, 5, 5, 0));
    EXPECT_TRUE(events.IsMouseButtonDown(kButtonLeft));
    EXPECT_TRUE(events.IsMouseButtonDown(kButtonRight));
    events.PostInput(MakeMouse(kEventMouseUp, kButtonLeft, 5, 5, 0));
    EXPECT_FALSE(events.IsMouseButtonDown(kButtonLeft));
    EXPECT_TRUE(events.IsMouseButtonDown(kButtonRight));
    EXPECT_FALSE(events.IsMouseButtonDown(0));
    EXPECT_FALSE(events.IsMouseButtonDown(99));
    HostEvent lost = MakeEvent(kEventFocus);
    lost.bActive = false;
    events.PostInput(lost);
    EXPECT_FALSE(events.IsMouseButtonDown(kButtonRight));
    events.RunOnce(0);
    EXPECT_EQ(rec.m_events.size(), 4u); // the records still go to the window
}

TEST(EventHost, PendingInputOfOneKindCanBeDiscarded)
{
    CEventHost events;
    CRecorder rec(&events);
    events.Init(&rec, nullptr);
    events.PostInput(MakeKey(kEventKeyDown, kMacKeyA, 'a', 0));
    events.PostInput(MakeMouse(kEventMouseDown, kButtonLeft, 3, 4, 0));
    events.PostCommand(5, 0);
    events.PostInput(MakeKey(kEventKeyDown, kMacKeySpace, ' ', 0));
    EXPECT_EQ(events.RemovePending(kEventKeyDown), 2);
    EXPECT_EQ(events.RemovePending(kEventKeyDown), 0);
    events.RunOnce(0);
    ASSERT_EQ(rec.m_events.size(), 2u);
    EXPECT_EQ(rec.m_events[0].nKind, kEventMouseDown);
    EXPECT_EQ(rec.m_events[1].nKind, kEventCommand);
}

TEST(EventHost, ScriptedInputArrivesWhenTheClockReachesIt)
{
    FakeClock clock(0);
    CEventHost events;
    CRecorder rec(&events);
    CScriptedEvents script;
    script.AddKeyPress(60, kMacKeyA, 'a', 0);
    script.Add(100, MakeEvent(kEventClose));
    events.Init(&rec, &script);
    events.StartTimer(25);
    events.RunFor(59);
    EXPECT_TRUE(rec.m_events.empty());
    EXPECT_EQ(rec.m_ticks.size(), 3u); // 0, 25, 50
    events.RunFor(100);
    EXPECT_EQ(script.GetRemaining(), 0u);
    ASSERT_EQ(rec.m_events.size(), 3u);
    EXPECT_EQ(rec.m_events[0].nKind, kEventKeyDown);
    EXPECT_EQ(rec.m_events[0].dwTime, 60u);
    EXPECT_EQ(rec.m_events[1].nKind, kEventKeyUp);
    EXPECT_EQ(rec.m_events[2].nKind, kEventClose);
    EXPECT_EQ(rec.m_events[2].dwTime, 100u);
}

// The input count a frame compares to tell whether input came: a key pressed (a shortcut too) and a
// button let go count once each; a modifier, a key let go, a button pressed and a move do not.
TEST(EventHost, TheInputCountTakesKeysPressedAndButtonsLetGo)
{
    CEventHost events;
    CRecorder rec(&events);
    events.Init(&rec, nullptr);
    struct {
        HostEvent ev;
        DWORD counted;
    } cases[] = {
        { MakeKey(kEventKeyDown, kMacKeyShift, 0, kModShift), 0 },
        { MakeKey(kEventKeyDown, kMacKeyA, 'A', kModShift), 1 },
        { MakeKey(kEventKeyUp, kMacKeyA, 'A', kModShift), 0 },
        { MakeKey(kEventKeyDown, kMacKeyQ, 'q', kModControl), 1 },
        { MakeMouse(kEventMouseDown, kButtonLeft, 5, 5, 0), 0 },
        { MakeMouse(kEventMouseMove, 0, 6, 6, 0), 0 },
        { MakeMouse(kEventMouseUp, kButtonLeft, 6, 6, 0), 1 },
    };
    for (const auto& c : cases) {
        DWORD before = events.GetInputCount();
        events.PostInput(c.ev);
        EXPECT_EQ(events.GetInputCount() - before, c.counted) << "event kind " << c.ev.nKind;
    }
}
