// What the party server holds for its links (the records queued for a seat, an HTTP link's request
// and answer), counted against one budget for the whole server: each link keeps its share up to date
// as its buffers change and gives it back when it goes, so the total is always at hand.
#pragma once
#include <cstddef>
#include <string>

namespace lexserver {

class CMemoryBudget {
public:
    void Init(size_t limit)
    {
        m_nLimit = limit;
        m_nPeak = m_nUsed;
    }
    size_t Limit() const { return m_nLimit; }
    size_t Used() const { return m_nUsed; }
    size_t Peak() const { return m_nPeak; }
    bool Over() const { return m_nUsed > m_nLimit; }

private:
    friend class CBudgetShare;
    size_t m_nLimit = 0;
    size_t m_nUsed = 0;
    size_t m_nPeak = 0;
};

// One link's part of a budget: what its buffers hold now.
class CBudgetShare {
public:
    CBudgetShare() = default;
    ~CBudgetShare() { Set(0); }
    CBudgetShare(const CBudgetShare&) = delete;
    CBudgetShare& operator=(const CBudgetShare&) = delete;
    CBudgetShare(CBudgetShare&& other) noexcept
        : m_pBudget(other.m_pBudget)
        , m_nHeld(other.m_nHeld)
    {
        other.m_pBudget = nullptr;
        other.m_nHeld = 0;
    }
    CBudgetShare& operator=(CBudgetShare&& other) noexcept
    {
        if (this != &other) {
            Set(0);
            m_pBudget = other.m_pBudget;
            m_nHeld = other.m_nHeld;
            other.m_pBudget = nullptr;
            other.m_nHeld = 0;
        }
        return *this;
    }

    // Counts against `budget` from now on (what is held moves with it).
    void Attach(CMemoryBudget* budget)
    {
        size_t held = m_nHeld;
        Set(0);
        m_pBudget = budget;
        Set(held);
    }
    void Set(size_t bytes)
    {
        if (m_pBudget) {
            m_pBudget->m_nUsed = m_pBudget->m_nUsed - m_nHeld + bytes;
            if (m_pBudget->m_nUsed > m_pBudget->m_nPeak)
                m_pBudget->m_nPeak = m_pBudget->m_nUsed;
        }
        m_nHeld = bytes;
    }
    size_t Held() const { return m_nHeld; }

private:
    CMemoryBudget* m_pBudget = nullptr;
    size_t m_nHeld = 0;
};

// A buffer's memory once what it no longer holds is let go: a buffer that was large and now holds
// little gives the rest back, so a backlog that drained costs nothing afterwards.
inline size_t KeepSmall(std::string& buffer)
{
    const size_t kSmall = 16384;
    if (buffer.capacity() > kSmall && buffer.size() < buffer.capacity() / 4)
        buffer.shrink_to_fit();
    return buffer.capacity();
}

} // namespace lexserver
