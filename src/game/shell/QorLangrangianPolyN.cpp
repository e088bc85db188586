// Lagrange interpolation; see QorLangrangianPolyN.h.
#include "game/shell/QorLangrangianPolyN.h"

// Evaluates the interpolating polynomial straight from the stored pairs on each call, in doubles,
// with no coefficients kept. Init empties the set and has to run before AddNoCheck or F does
// anything; the TXY class starts two such polynomials together.
bool CQorLangrangianPolyN::Init()
{
    m_bInitialized = true;
    m_nCount = 0;
    return true;
}

bool CQorLangrangianPolyN::AddNoCheck(int value, int node)
{
    if (!m_bInitialized || m_nCount >= MAX_POINTS)
        return false;
    for (int i = 0; i < m_nCount; i++)
        if (m_aValues[i] == value && m_aNodes[i] == node)
            return false;
    m_aValues[m_nCount] = value;
    m_aNodes[m_nCount] = node;
    m_nCount++;
    return true;
}

int CQorLangrangianPolyN::F(int t) const
{
    if (!m_bInitialized)
        return 0;
    double sum = 0;
    for (int i = 0; i < m_nCount; i++) {
        // With distinct nodes, each value's factor is 1 at its own node and 0 at the others.
        // Values 0 and 10 at nodes 0 and 2 give F(1) = 0 + 10 * (1 - 0) / (2 - 0) = 5.
        double num = 1, den = 1;
        for (int j = 0; j < m_nCount; j++) {
            if (j == i)
                continue;
            num *= (double)t - m_aNodes[j];
            den *= (double)m_aNodes[i] - m_aNodes[j];
        }
        if (den != 0)
            sum += m_aValues[i] * num / den;
    }
    // Far from its nodes the polynomial leaves the int range; it is held at the range's ends.
    if (!(sum > -2147483648.0))
        return sum != sum ? 0 : -2147483647 - 1;
    if (sum >= 2147483647.0)
        return 2147483647;
    return (int)sum;
}

bool CQorLangrangianPolyN_TXY::Init(int param1, int param2, int param3)
{
    if (param1 == 0 || param2 == 0 || param3 == 0)
        return false;
    m_nParam1 = param1;
    m_nParam2 = param2;
    m_nParam3 = param3;
    m_PolyX.Init();
    m_PolyY.Init();
    m_bInitialized = true;
    return true;
}

void CQorLangrangianPolyN_TXY::Term()
{
    if (!m_bInitialized)
        return;
    m_PolyX.Term();
    m_PolyY.Term();
    m_bInitialized = false;
}
