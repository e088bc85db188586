// Lagrange interpolation through up to 100 integer points, for the toolbox's smooth curves, and a
// pair of them giving x and y as functions of t.
#pragma once

class CQorLangrangianPolyN {
public:
    enum { MAX_POINTS = 100 };

    CQorLangrangianPolyN()
        : m_bInitialized(false)
        , m_nCount(0)
    {
    }
    bool Init();
    void Term() { }

    // Appends (value, node). False when not initialised, full, or the same pair is stored already (a
    // second value for a node is taken).
    bool AddNoCheck(int value, int node);
    // The polynomial through the stored points at t, truncated; terms whose denominator is 0 are
    // skipped. 0 when not initialised.
    int F(int t) const;
    int GetCount() const { return m_nCount; }

private:
    bool m_bInitialized;
    int m_aValues[MAX_POINTS];
    int m_aNodes[MAX_POINTS];
    int m_nCount;
};

class CQorLangrangianPolyN_TXY {
public:
    CQorLangrangianPolyN_TXY()
        : m_bInitialized(false)
        , m_nParam1(0)
        , m_nParam2(0)
        , m_nParam3(0)
    {
    }
    // False when any parameter is 0.
    bool Init(int param1, int param2, int param3);
    void Term();

private:
    bool m_bInitialized;
    CQorLangrangianPolyN m_PolyX;
    CQorLangrangianPolyN m_PolyY;
    int m_nParam1, m_nParam2, m_nParam3;
};
