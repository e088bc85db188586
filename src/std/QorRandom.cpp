// Random draws over the seedable source. A draw is 31 bits, the range of the C library generator
// the game's arithmetic was written for, so the modulo rules below keep their meaning.
#include "std/QorRandom.h"

#include <cstring>

#include "std/HostRandom.h"

namespace {

int Draw()
{
    return (int)(host::RandomNext() >> 1);
}

// low + draw mod span, in 64 bits so that a range as wide as int does not overflow.
int InRange(int low, long long span, int draw)
{
    return (int)(low + draw % span);
}

} // namespace

void Qor_Randomize(int seed)
{
    host::RandomSeed((uint32_t)seed);
}

int Qor_GetRandom()
{
    return Draw();
}

int Qor_GetRandom(int n)
{
    int draw = Draw();
    if (n == -1)
        return (draw & 1) ? 0 : -1;
    return InRange(0, (long long)n + 1, draw);
}

int Qor_GetRandom(int low, int high)
{
    int draw = Draw();
    long long span = (long long)high - low + 1;
    if (span == 0)
        return (draw & 1) ? low : high;
    return InRange(low, span, draw);
}

bool Qor_IsRandomChance(int percent)
{
    return Draw() % 100 < percent;
}

bool CQorRandom::Init(int low, int high)
{
    long long count = (long long)high - low + 1;
    if (count > MAX_VALUES)
        return false;
    m_nLow = low;
    m_nHigh = high;
    m_nCount = (int)count;
    for (int i = 0; i < m_nCount; i++)
        m_aNumbers[i] = low + i;
    ResetUnique();
    Draw();
    return true;
}

int CQorRandom::GetRandomValue()
{
    return Qor_GetRandom(m_nLow, m_nHigh);
}

// One unique draw: the drawn value if still free, else the next free one after it, wrapping.
// -1 as an index when every value is taken.
int CQorRandom::DrawUnique()
{
    int i = GetRandomValue() - m_nLow;
    if (i < 0 || i >= m_nCount)
        return -1;
    for (int k = 0; k < m_nCount; k++) {
        int at = (i + k) % m_nCount;
        if (!m_aUniques[at]) {
            m_aUniques[at] = true;
            return at;
        }
    }
    return -1;
}

int CQorRandom::GetUniqueValue(int fallback, bool resetWhenExhausted)
{
    if (m_nCount <= 0)
        return fallback;
    int at = DrawUnique();
    if (at < 0 && resetWhenExhausted) {
        ResetUnique();
        at = DrawUnique();
    }
    return at < 0 ? fallback : m_nLow + at;
}

void CQorRandom::ResetUnique()
{
    memset(m_aUniques, 0, sizeof(m_aUniques));
}

void CQorRandom::Clear()
{
    memset(m_aNumbers, 0, sizeof(m_aNumbers));
    ResetUnique();
    m_nLow = 0;
    m_nHigh = 0;
    m_nCount = 0;
}
