// The party server's epoll set and timer heap; see EventLoop.h.
#include "EventLoop.h"

#include <cerrno>
#include <climits>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace lexserver {

namespace {

// Wait swallows events with this tag, so no socket may be watched under it.
const uint64_t kWakeTag = UINT64_MAX;
const int kEventsPerWait = 512;

} // namespace

// The heap holds bare pointers, so a timer still scheduled has to leave it before its memory goes.
CLoopTimer::~CLoopTimer()
{
    if (m_pLoop)
        m_pLoop->Cancel(this);
}

bool CEventLoop::Init()
{
    // A second Init starts afresh: the old descriptors are closed and timers still scheduled are
    // dropped.
    Term();
    m_nEpoll = epoll_create1(EPOLL_CLOEXEC);
    m_nWake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_nEpoll < 0 || m_nWake < 0 || !Watch(m_nWake, kInput, kWakeTag)) {
        Term();
        return false;
    }
    return true;
}

void CEventLoop::Term()
{
    // Each timer is detached, or its destructor would later call into a loop that is gone. Taking
    // the last one needs no sifting.
    while (!m_Heap.empty())
        Cancel(m_Heap.back());
    if (m_nWake >= 0)
        close(m_nWake);
    if (m_nEpoll >= 0)
        close(m_nEpoll);
    m_nWake = m_nEpoll = -1;
}

bool CEventLoop::Watch(int fd, int what, uint64_t tag)
{
    if (m_nEpoll < 0 || fd < 0)
        return false;
    epoll_event ev {};
    ev.events = ((what & kInput) ? EPOLLIN | EPOLLRDHUP : 0u) | ((what & kOutput) ? EPOLLOUT : 0u);
    ev.data.u64 = tag;
    // Changing comes first, and only ENOENT, a descriptor not yet in the set, leads to adding it.
    if (epoll_ctl(m_nEpoll, EPOLL_CTL_MOD, fd, &ev) == 0)
        return true;
    return errno == ENOENT && epoll_ctl(m_nEpoll, EPOLL_CTL_ADD, fd, &ev) == 0;
}

void CEventLoop::Forget(int fd)
{
    if (m_nEpoll >= 0 && fd >= 0)
        epoll_ctl(m_nEpoll, EPOLL_CTL_DEL, fd, nullptr);
}

int CEventLoop::WaitMs(int maxMs, int64_t now) const
{
    int64_t due = NextDue();
    // Comparing before the cast keeps the result within int. With maxMs 100, a timer due in 30 ms
    // gives 30, one due in 500 gives 100, and one overdue gives 0.
    if (due == INT64_MAX || due - now >= maxMs)
        return maxMs;
    return due <= now ? 0 : (int)(due - now);
}

int CEventLoop::Wait(int timeoutMs, std::vector<LoopEvent>* out)
{
    out->clear();
    if (m_nEpoll < 0)
        return -1;
    epoll_event events[kEventsPerWait];
    int n = epoll_wait(m_nEpoll, events, kEventsPerWait, timeoutMs);
    if (n < 0)
        return errno == EINTR ? 0 : -1;
    for (int i = 0; i < n; ++i) {
        if (events[i].data.u64 == kWakeTag) {
            // Reading resets the eventfd's counter; left unread, it would end every later wait at
            // once. Several wakes may merge into one, and a wake alone gives a return of 0.
            uint64_t count = 0;
            (void)!read(m_nWake, &count, sizeof(count));
            continue;
        }
        LoopEvent e;
        e.tag = events[i].data.u64;
        e.readable = (events[i].events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) != 0;
        e.writable = (events[i].events & EPOLLOUT) != 0;
        out->push_back(e);
    }
    return (int)out->size();
}

void CEventLoop::Wake()
{
    if (m_nWake >= 0) {
        uint64_t one = 1;
        (void)!write(m_nWake, &one, sizeof(one));
    }
}

// ---- the timer heap: the earliest at the top, each timer knowing its slot ----

void CEventLoop::Place(size_t slot)
{
    m_Heap[slot]->m_nSlot = slot;
}

// Moves a timer up while its parent is due later; slot 5 has parent 2. Each swap records the slot
// of the timer moved down, and the last Place that of the one moved up.
void CEventLoop::SiftUp(size_t slot)
{
    while (slot > 0) {
        size_t parent = (slot - 1) / 2;
        if (m_Heap[parent]->m_nWhen <= m_Heap[slot]->m_nWhen)
            break;
        std::swap(m_Heap[parent], m_Heap[slot]);
        Place(slot);
        slot = parent;
    }
    Place(slot);
}

void CEventLoop::SiftDown(size_t slot)
{
    for (;;) {
        size_t least = slot, left = 2 * slot + 1, right = left + 1;
        if (left < m_Heap.size() && m_Heap[left]->m_nWhen < m_Heap[least]->m_nWhen)
            least = left;
        if (right < m_Heap.size() && m_Heap[right]->m_nWhen < m_Heap[least]->m_nWhen)
            least = right;
        if (least == slot)
            break;
        std::swap(m_Heap[least], m_Heap[slot]);
        Place(slot);
        slot = least;
    }
    Place(slot);
}

void CEventLoop::Schedule(CLoopTimer* timer, int64_t when)
{
    // A timer sits in one heap at a time, since it has room for a single slot.
    if (timer->m_pLoop && timer->m_pLoop != this)
        timer->m_pLoop->Cancel(timer);
    if (!timer->m_pLoop) {
        timer->m_pLoop = this;
        timer->m_nWhen = when;
        m_Heap.push_back(timer);
        SiftUp(m_Heap.size() - 1);
        return;
    }
    bool earlier = when < timer->m_nWhen;
    timer->m_nWhen = when;
    if (earlier)
        SiftUp(timer->m_nSlot);
    else
        SiftDown(timer->m_nSlot);
}

void CEventLoop::ScheduleBy(CLoopTimer* timer, int64_t when)
{
    if (!timer->m_pLoop || when < timer->m_nWhen)
        Schedule(timer, when);
}

void CEventLoop::Cancel(CLoopTimer* timer)
{
    if (timer->m_pLoop != this)
        return;
    // The last timer fills the hole, and it may come from another branch, so it can be too early
    // or too late for its new place. In 1, 10, 2, 11, 12, 3, cancelling 11 puts 3 below 10, and it
    // must rise. SiftDown then starts from wherever SiftUp left it.
    size_t slot = timer->m_nSlot;
    timer->m_pLoop = nullptr;
    CLoopTimer* last = m_Heap.back();
    m_Heap.pop_back();
    if (last == timer)
        return;
    m_Heap[slot] = last;
    Place(slot);
    SiftUp(slot);
    SiftDown(last->m_nSlot);
}

CLoopTimer* CEventLoop::TakeDue(int64_t now)
{
    if (m_Heap.empty() || m_Heap[0]->m_nWhen > now)
        return nullptr;
    CLoopTimer* t = m_Heap[0];
    // The timer is off the heap before it is handed over, so the caller may schedule it again at
    // once; its m_nWhen still holds the deadline that passed.
    Cancel(t);
    return t;
}

int64_t CEventLoop::NextDue() const
{
    return m_Heap.empty() ? INT64_MAX : m_Heap[0]->m_nWhen;
}

} // namespace lexserver
