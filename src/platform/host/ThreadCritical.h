// The process-wide critical section. The log and the online queue's worker share this one lock, so a
// worker's writes and the main thread's never cross. It may be taken again by the thread that holds it.
#pragma once

void ThreadBeginCritical();
void ThreadEndCritical();

// Holds the critical section for the life of a scope.
class CThreadCriticalLock {
public:
    CThreadCriticalLock() { ThreadBeginCritical(); }
    ~CThreadCriticalLock() { ThreadEndCritical(); }
    CThreadCriticalLock(const CThreadCriticalLock&) = delete;
    CThreadCriticalLock& operator=(const CThreadCriticalLock&) = delete;
};
