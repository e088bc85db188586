// The party server's event loop: the readiness of its sockets from epoll, and its timers in a binary
// heap, so that a turn costs what is ready and what is due, never a look at every link or every seat.
//
// epoll is used directly rather than through an event library: the loop has a handful of kinds of
// link whose state (queues, seats, games) the server keeps itself, so an event library's buffers and
// callbacks would only stand between the two; what the loop needs of the kernel is one epoll set, one
// eventfd to be woken by, and a heap of deadlines, which this file is.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lexserver {

class CEventLoop;

// A deadline the loop keeps for something (a seat, a game, a link): on the heap while scheduled, and
// taken off it when its owner goes, so a timer never outlives what it is for. What it is for is the
// owner's to say (kind and the two pointers), for the code that takes it when it is due.
class CLoopTimer {
public:
    CLoopTimer() = default;
    ~CLoopTimer();
    CLoopTimer(const CLoopTimer&) = delete;
    CLoopTimer& operator=(const CLoopTimer&) = delete;

    bool Scheduled() const { return m_pLoop != nullptr; }
    int64_t When() const { return m_nWhen; }

    int kind = 0;
    void* owner = nullptr;
    void* context = nullptr;

private:
    friend class CEventLoop;
    CEventLoop* m_pLoop = nullptr;
    size_t m_nSlot = 0;
    int64_t m_nWhen = 0;
};

// One socket's readiness, with the tag it was watched under.
struct LoopEvent {
    uint64_t tag = 0;
    bool readable = false; // input, or the peer hung up or failed: a read tells which
    bool writable = false;
};

class CEventLoop {
public:
    CEventLoop() = default;
    ~CEventLoop() { Term(); }
    CEventLoop(const CEventLoop&) = delete;
    CEventLoop& operator=(const CEventLoop&) = delete;

    bool Init();
    void Term();
    bool Ready() const { return m_nEpoll >= 0; }

    // Watches fd for what it asks (kInput, kOutput or both; a hang-up or an error always comes), under
    // tag (added, or changed when it is watched already). A closed socket leaves the set by itself.
    enum { kInput = 1, kOutput = 2 };
    bool Watch(int fd, int what, uint64_t tag);
    void Forget(int fd);

    // How long a wait may be: at most maxMs, and no longer than until the first timer is due.
    int WaitMs(int maxMs, int64_t now) const;
    // Waits at most timeoutMs for ready sockets; their events into *out (cleared first). It touches
    // no timer, so it may run outside the lock its owner keeps them under. A Wake from another
    // thread ends the wait.
    int Wait(int timeoutMs, std::vector<LoopEvent>* out);
    void Wake();

    // Puts the timer on the heap due at `when`, or moves it there.
    void Schedule(CLoopTimer* timer, int64_t when);
    // Moves it earlier only: a later deadline than the one it has is left as it is.
    void ScheduleBy(CLoopTimer* timer, int64_t when);
    void Cancel(CLoopTimer* timer);
    // The first timer due by now, taken off the heap; null when none is.
    CLoopTimer* TakeDue(int64_t now);
    // When the first timer is due; INT64_MAX when none is scheduled.
    int64_t NextDue() const;
    size_t Timers() const { return m_Heap.size(); }

private:
    void Place(size_t slot);
    void SiftUp(size_t slot);
    void SiftDown(size_t slot);

    int m_nEpoll = -1;
    int m_nWake = -1;
    std::vector<CLoopTimer*> m_Heap;
};

} // namespace lexserver
