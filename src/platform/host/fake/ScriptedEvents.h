// The test double of the input source: a script of input records, each handed to the event host
// once the clock reaches its time, so that tests of the layers above drive the event loop without a
// window, a keyboard or a mouse.
#pragma once
#include <vector>

#include "platform/host/EventHost.h"

namespace host {

class CScriptedEvents : public CEventSource {
public:
    CScriptedEvents();

    // Queues ev as input due at clock time atMs (entries are taken in the order added).
    void Add(DWORD atMs, const HostEvent& ev);
    // A key press: down, then up, both at atMs.
    void AddKeyPress(DWORD atMs, BYTE macKey, BYTE ch, DWORD modifiers);
    size_t GetRemaining() const { return m_entries.size() - m_nNext; }
    void Clear();

    void Pump(CEventHost* host) override;
    // Sleeps on the host clock (under a fake clock: advances it) no further than the next entry.
    void Wait(DWORD ms) override;
    void Wake() override { }

private:
    struct Entry {
        DWORD dwAt;
        HostEvent ev;
    };
    std::vector<Entry> m_entries;
    size_t m_nNext;
};

} // namespace host
