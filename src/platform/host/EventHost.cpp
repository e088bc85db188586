// Delivery and the timer both run on the main thread, so handlers never overlap; only the queue
// itself is shared with other threads.
#include "platform/host/EventHost.h"

#include <cstring>

#include "std/HostClock.h"
#include "std/LogHook.h"
#include "platform/host/KeyBindings.h"
#include "platform/host/MacKeyCodes.h"
#include "platform/host/QuitSignals.h"

namespace host {

CEventHost::CEventHost()
    : m_pHandler(nullptr)
    , m_pSource(nullptr)
    , m_bQuit(false)
{
    Clear();
}

CEventHost::~CEventHost()
{
    Term();
}

void CEventHost::Init(CEventHandler* handler, CEventSource* source)
{
    Clear();
    m_pHandler = handler;
    m_pSource = source;
    m_loopThread = std::this_thread::get_id();
}

void CEventHost::Term()
{
    Clear();
}

void CEventHost::Clear()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_queue.clear();
    }
    m_pHandler = nullptr;
    m_pSource = nullptr;
    m_bQuit.store(false);
    m_bTimer = false;
    m_bQuitSignalPosted = false;
    m_nRunDepth = 0;
    m_dwPeriod = 0;
    m_dwNextTick = 0;
    m_bInTick = false;
    m_dwTicks = 0;
    m_dwRefused = 0;
    m_dwInputs = 0;
    m_loopThread = std::thread::id();
    memset(m_byKeyMap, 0, sizeof(m_byKeyMap));
    m_dwMouseButtons = 0;
}

void CEventHost::Post(const HostEvent& ev)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_queue.push_back(ev);
    }
    if (m_pSource)
        m_pSource->Wake();
}

void CEventHost::PostInput(const HostEvent& ev)
{
    // With the log on, each key pressed and button let go as it arrives, whatever becomes of it
    // (bound to a command, dropped by a screen that takes no input yet): what a test driving the
    // window from outside counts to know its input has reached the game. Which key is not written.
    if ((ev.nKind == kEventKeyDown && !IsMacModifierKey(ev.byMacKey)) || ev.nKind == kEventMouseUp) {
        m_dwInputs++;
        QorLog_Trace("Input %s\n", ev.nKind == kEventKeyDown ? "key" : "button");
    }
    if (ev.nKind == kEventKeyDown || ev.nKind == kEventKeyUp) {
        if (ev.byMacKey < 128) {
            BYTE bit = (BYTE)(1u << (ev.byMacKey & 7));
            if (ev.nKind == kEventKeyDown)
                m_byKeyMap[ev.byMacKey >> 3] |= bit;
            else
                m_byKeyMap[ev.byMacKey >> 3] &= (BYTE)~bit;
        }
        if (IsMacModifierKey(ev.byMacKey))
            return;
        if (ev.nKind == kEventKeyDown) {
            DWORD command = FindKeyBinding(ev.byMacKey, ev.dwModifiers);
            if (command) {
                Post(MakeCommand(command, 0));
                return;
            }
        }
    } else if ((ev.nKind == kEventMouseDown || ev.nKind == kEventMouseUp) && ev.nButton >= 1
        && ev.nButton <= 32) {
        DWORD bit = 1u << (ev.nButton - 1);
        if (ev.nKind == kEventMouseDown)
            m_dwMouseButtons |= bit;
        else
            m_dwMouseButtons &= ~bit;
    } else if (ev.nKind == kEventFocus && !ev.bActive) {
        // The key-ups of keys held while the focus goes elsewhere never arrive, nor the button-ups.
        memset(m_byKeyMap, 0, sizeof(m_byKeyMap));
        m_dwMouseButtons = 0;
    }
    Post(ev);
}

bool CEventHost::Send(const HostEvent& ev)
{
    return m_pHandler ? m_pHandler->OnHostEvent(ev) : false;
}

void CEventHost::StartTimer(DWORD periodMs)
{
    m_bTimer = periodMs > 0;
    m_dwPeriod = periodMs;
    m_dwNextTick = ClockMs();
}

void CEventHost::StopTimer()
{
    m_bTimer = false;
}

DWORD CEventHost::TimeUntilTick() const
{
    int32_t d = (int32_t)(m_dwNextTick - ClockMs());
    return d > 0 ? (DWORD)d : 0;
}

int CEventHost::Deliver()
{
    size_t n;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        n = m_queue.size();
    }
    // Only what was queued when the turn began: records posted by handlers wait for the next turn,
    // so a handler that keeps posting cannot starve the timer.
    int delivered = 0;
    while ((size_t)delivered < n && !m_bQuit.load()) {
        HostEvent ev;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            // A nested turn inside a handler may have taken records already.
            if (m_queue.empty())
                break;
            ev = m_queue.front();
            m_queue.pop_front();
        }
        delivered++;
        if (m_pHandler)
            m_pHandler->OnHostEvent(ev);
    }
    return delivered;
}

bool CEventHost::FireTimerIfDue()
{
    if (!m_bTimer)
        return false;
    DWORD now = ClockMs();
    if ((int32_t)(now - m_dwNextTick) < 0)
        return false;
    // Reschedule before the tick runs, on the timer's own phase.
    DWORD late = now - m_dwNextTick;
    m_dwNextTick += (late / m_dwPeriod + 1) * m_dwPeriod;
    if (m_bInTick) {
        m_dwRefused++;
        return false;
    }
    m_bInTick = true;
    m_dwTicks++;
    if (m_pHandler)
        m_pHandler->OnHostTimer();
    m_bInTick = false;
    return true;
}

void CEventHost::RunOnce(DWORD maxWaitMs)
{
    // The session asked the program to end: the handler meets it as it meets a logout, though
    // only in the loop's own turn, never in a wait inside a handler (a transition's, say), which
    // would end the game under the handler's feet.
    if (QuitSignalled() && !m_bQuitSignalPosted && m_pHandler && m_nRunDepth <= 1) {
        m_bQuitSignalPosted = true;
        Post(MakeEvent(kEventQuit));
    }
    if (m_pSource)
        m_pSource->Pump(this);
    bool worked = Deliver() > 0;
    if (!m_bQuit.load())
        worked |= FireTimerIfDue();
    if (worked || m_bQuit.load() || maxWaitMs == 0 || GetPendingCount() > 0)
        return;
    DWORD wait = maxWaitMs;
    if (m_bTimer) {
        DWORD until = TimeUntilTick();
        if (until < wait)
            wait = until;
    }
    if (wait == 0)
        return;
    if (m_pSource)
        m_pSource->Wait(wait);
    else
        ClockSleep(wait);
}

void CEventHost::Run()
{
    // The wait is capped so that a clock change or a missed wake-up costs at most one tenth of a second.
    m_nRunDepth++;
    while (!m_bQuit.load())
        RunOnce(100);
    m_nRunDepth--;
}

void CEventHost::RunFor(DWORD ms)
{
    DWORD start = ClockMs();
    m_nRunDepth++;
    for (;;) {
        DWORD spent = ClockMs() - start;
        DWORD left = spent < ms ? ms - spent : 0;
        RunOnce(left);
        if (left == 0 || m_bQuit.load())
            break;
    }
    m_nRunDepth--;
}

void CEventHost::Quit()
{
    m_bQuit.store(true);
    if (m_pSource)
        m_pSource->Wake();
}

int CEventHost::RemovePending(int kind)
{
    std::lock_guard<std::mutex> lock(m_lock);
    int removed = 0;
    for (auto it = m_queue.begin(); it != m_queue.end();) {
        if (it->nKind == kind) {
            it = m_queue.erase(it);
            removed++;
        } else
            ++it;
    }
    return removed;
}

size_t CEventHost::GetPendingCount() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_queue.size();
}

bool CEventHost::IsMouseButtonDown(int button) const
{
    if (button < 1 || button > 32)
        return false;
    return (m_dwMouseButtons >> (button - 1)) & 1;
}

bool CEventHost::IsMacKeyDown(int macKey) const
{
    if (macKey < 0 || macKey >= 128)
        return false;
    return (m_byKeyMap[macKey >> 3] >> (macKey & 7)) & 1;
}

void CEventHost::GetKeyMap(BYTE out[16]) const
{
    memcpy(out, m_byKeyMap, sizeof(m_byKeyMap));
}

bool CEventHost::IsLoopThread() const
{
    return m_loopThread == std::this_thread::get_id() && m_pHandler;
}

CEventHost& MainEventHost()
{
    static CEventHost s_host;
    return s_host;
}

} // namespace host
