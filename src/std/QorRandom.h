// Random numbers for the whole game: letters, power-ups, phrase picks, animations. Every draw
// comes from the seedable random source, so a seeded test sees the same sequence every run.
// CQorRandom draws the values of a range without repetition.
#pragma once

// Seeds the random source.
void Qor_Randomize(int seed);
// One raw draw, 0 to 2^31 - 1.
int Qor_GetRandom();
// 0 to n, both included; for n = -1 (an empty range) 0 or -1 at random.
int Qor_GetRandom(int n);
// low to high, both included; for high = low - 1 (an empty range) low or high at random.
int Qor_GetRandom(int low, int high);
// True with the given chance in percent: 0 never, 100 always.
bool Qor_IsRandomChance(int percent);

class CQorRandom {
public:
    enum { MAX_VALUES = 4096 };

    // False when the range holds more than 4096 values. A range with high below low is accepted
    // but leaves the object uninitialised.
    bool Init(int low, int high);
    bool IsInitialized() const { return m_nCount > 0; }
    int GetRandomValue();
    // Every value of the range once, in random order; when all have been drawn, either starts a
    // new round (resetWhenExhausted) or returns fallback.
    int GetUniqueValue(int fallback, bool resetWhenExhausted);
    void ResetUnique();
    void Clear();
    void Term() { Clear(); }

    int m_aNumbers[MAX_VALUES];
    bool m_aUniques[MAX_VALUES];
    int m_nLow;
    int m_nHigh;
    int m_nCount;

private:
    int DrawUnique();
};
