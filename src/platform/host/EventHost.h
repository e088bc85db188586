// The main-thread event loop of the game: one queue of event records delivered in posting order,
// the repeating frame timer, synchronous sends, the key map, and quitting. Posted window messages,
// keyboard and mouse input and window events all travel through it to the game window's handler.
#pragma once
#include <atomic>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/host/HostEvent.h"

namespace host {

class CEventHost;

// The receiver: the game window's handlers. Called on the main thread only.
class CEventHandler {
public:
    virtual ~CEventHandler() { }
    // One record from the queue or from Send; true when it was handled.
    virtual bool OnHostEvent(const HostEvent& ev) = 0;
    // One tick of the frame timer.
    virtual void OnHostTimer() = 0;
};

// Where input comes from: SDL for the game, a script in tests.
class CEventSource {
public:
    virtual ~CEventSource() { }
    // Posts every input pending now to host (through PostInput); never blocks.
    virtual void Pump(CEventHost* host) = 0;
    // Blocks for at most ms milliseconds, returning early when input arrives or Wake is called.
    virtual void Wait(DWORD ms) = 0;
    // Any thread: ends a Wait early, because a record was posted or quitting was asked for.
    virtual void Wake() = 0;
};

class CEventHost {
public:
    CEventHost();
    ~CEventHost();
    CEventHost(const CEventHost&) = delete;
    CEventHost& operator=(const CEventHost&) = delete;

    // The handler receives every record and tick; the source (may be null) supplies input.
    void Init(CEventHandler* handler, CEventSource* source);
    void Term();
    // Drops queued records, stops the timer, forgets handler and source, clears the quit request.
    void Clear();

    // Any thread: appends a record to the queue and returns at once.
    void Post(const HostEvent& ev);
    void PostCommand(DWORD id, LPARAM param) { Post(MakeCommand(id, param)); }
    void PostMessage(DWORD msg, WPARAM wParam, LPARAM lParam) { Post(MakeMessage(msg, wParam, lParam)); }

    // Main thread, from a source: input as it arrives. Keys update the key map; a modifier key posts
    // nothing else; a key that is a shortcut posts its command instead of the key-down; losing the
    // focus releases every held key.
    void PostInput(const HostEvent& ev);

    // Main thread: hands the record to the handler at once and returns its answer.
    bool Send(const HostEvent& ev);

    // The repeating frame timer: the first tick is due at once, then one every periodMs, keeping its
    // phase. A late tick fires once, never in a burst. A tick that falls due while the handler is
    // still inside a tick (a nested run of the loop) is refused and counted.
    void StartTimer(DWORD periodMs);
    void StopTimer(); // safe to call more than once
    bool IsTimerRunning() const { return m_bTimer; }

    // One turn: take the source's input, deliver the records that were queued when the turn began,
    // fire the timer when due; when that found nothing to do, wait up to maxWaitMs (not past the
    // next tick) for input or a post.
    void RunOnce(DWORD maxWaitMs);
    // Turns until Quit.
    void Run();
    // Turns for ms milliseconds of the clock (the loop keeps running while the caller waits);
    // RunFor(0) handles what is pending.
    void RunFor(DWORD ms);
    // Any thread: Run returns after the current turn.
    void Quit();
    bool IsQuitting() const { return m_bQuit.load(); }

    // Discards queued records of one kind (input typed while loading); returns how many.
    int RemovePending(int kind);
    size_t GetPendingCount() const;

    // True while the key with this Mac virtual key code is held.
    bool IsMacKeyDown(int macKey) const;
    // The key map: bit (code mod 8) of byte (code / 8).
    void GetKeyMap(BYTE out[16]) const;
    // True while that mouse button (kButtonLeft ...) is held, as the input posted so far tells.
    bool IsMouseButtonDown(int button) const;

    // Keys pressed and buttons let go so far (modifier keys not counted), for a frame to tell
    // whether input came since the last; it wraps, only equality means anything.
    DWORD GetInputCount() const { return m_dwInputs; }
    DWORD GetTickCount() const { return m_dwTicks; }
    DWORD GetRefusedTicks() const { return m_dwRefused; }
    bool IsInTick() const { return m_bInTick; }
    // True on the thread that called Init, while a handler is set: the thread whose waits must keep
    // the loop turning.
    bool IsLoopThread() const;

private:
    int Deliver(); // returns how many records it delivered
    bool FireTimerIfDue(); // true when a tick ran
    DWORD TimeUntilTick() const;

    CEventHandler* m_pHandler;
    CEventSource* m_pSource;
    mutable std::mutex m_lock; // guards m_queue: Post may come from any thread
    std::deque<HostEvent> m_queue;
    std::atomic<bool> m_bQuit;

    bool m_bTimer;
    bool m_bQuitSignalPosted; // the quit signal's event is in the queue (see QuitSignals.h)
    int m_nRunDepth; // Run and RunFor calls under way (a wait inside a handler nests one)
    DWORD m_dwPeriod;
    DWORD m_dwNextTick;
    bool m_bInTick;
    DWORD m_dwTicks;
    DWORD m_dwRefused;
    DWORD m_dwInputs;

    BYTE m_byKeyMap[16];
    DWORD m_dwMouseButtons; // bit (button - 1) while held
    std::thread::id m_loopThread;
};

// The process's one event loop, the one the game's posted messages go to.
CEventHost& MainEventHost();

} // namespace host
