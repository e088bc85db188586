// The game's input source on SDL2: keyboard, mouse and window events of the game window become the
// event host's neutral records (Mac virtual key codes, mouse positions in picture pixels).
#pragma once
#include <atomic>

#include "platform/host/EventHost.h"

union SDL_Event;

namespace host {

class CHostWindow;

class CSdlEvents : public CEventSource {
public:
    CSdlEvents();
    ~CSdlEvents() override;
    CSdlEvents(const CSdlEvents&) = delete;
    CSdlEvents& operator=(const CSdlEvents&) = delete;

    // window (may be null) maps mouse positions into the picture; without one they pass unchanged.
    bool Init(CHostWindow* window);
    void Term();

    void Pump(CEventHost* host) override;
    void Wait(DWORD ms) override;
    void Wake() override;

    // One SDL event as a record; false when it makes none (auto-repeat, unknown keys, other events).
    bool Translate(const SDL_Event& sdl, HostEvent* out) const;

private:
    CHostWindow* m_pWindow;
    bool m_bInit;
    DWORD m_dwWakeType; // the SDL user event type Wake pushes
    // One wake-up in SDL's queue is enough, however many records are posted before the next Pump.
    std::atomic<bool> m_bWakePending;
    // The event that ended a Wait, kept so that Pump handles it first and the order stays.
    SDL_Event* m_pHeld;
    bool m_bHeld;
};

} // namespace host
