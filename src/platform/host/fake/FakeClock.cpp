// The hand-driven clock; see FakeClock.h.
#include "platform/host/fake/FakeClock.h"

namespace host {

FakeClock::FakeClock(uint32_t start)
    : m_dwNow(start)
{
    // The tap keeps a raw pointer to this object, so the clock must outlive every thread that may
    // still read or sleep through it.
    SetClockTap(&FakeClock::Read, this, &FakeClock::AdvanceBy);
}

FakeClock::~FakeClock()
{
    SetClockTap(nullptr, nullptr);
}

uint32_t FakeClock::Read(void* ctx)
{
    return static_cast<FakeClock*>(ctx)->m_dwNow.load();
}

void FakeClock::AdvanceBy(void* ctx, uint32_t ms)
{
    static_cast<FakeClock*>(ctx)->Advance(ms);
}

} // namespace host
