// Times are compared as differences, so a script may cross the clock's wrap.
#include "platform/host/fake/ScriptedEvents.h"

#include "std/HostClock.h"

namespace host {

CScriptedEvents::CScriptedEvents()
    : m_nNext(0)
{
}

void CScriptedEvents::Add(DWORD atMs, const HostEvent& ev)
{
    m_entries.push_back(Entry { atMs, ev });
}

void CScriptedEvents::AddKeyPress(DWORD atMs, BYTE macKey, BYTE ch, DWORD modifiers)
{
    Add(atMs, MakeKey(kEventKeyDown, macKey, ch, modifiers));
    Add(atMs, MakeKey(kEventKeyUp, macKey, ch, modifiers));
}

void CScriptedEvents::Clear()
{
    m_entries.clear();
    m_nNext = 0;
}

void CScriptedEvents::Pump(CEventHost* host)
{
    DWORD now = ClockMs();
    // The signed difference works across the wrap: an entry at 0xFFFFFFF0 seen at 0x10 is 32 ms
    // overdue. An entry not yet due holds back those added after it.
    while (m_nNext < m_entries.size() && (int32_t)(now - m_entries[m_nNext].dwAt) >= 0) {
        HostEvent ev = m_entries[m_nNext++].ev;
        // Input carries the time it was delivered, not the time it was scripted for.
        ev.dwTime = now;
        host->PostInput(ev);
    }
}

void CScriptedEvents::Wait(DWORD ms)
{
    if (m_nNext < m_entries.size()) {
        int32_t until = (int32_t)(m_entries[m_nNext].dwAt - ClockMs());
        // Overdue input must not be slept past; returning at once lets the next Pump deliver it.
        if (until <= 0)
            return;
        if ((DWORD)until < ms)
            ms = (DWORD)until;
    }
    ClockSleep(ms);
}

} // namespace host
