// An engine with only its logic and object managers, for the tests of logics and dynamic
// objects that need no display.
#pragma once
#include <vector>

#include "engine/DynamicMgr.h"
#include "engine/Kez.h"
#include "engine/LogicMgr.h"

class CObjectsOnlyKez : public CKez {
public:
    explicit CObjectsOnlyKez(DWORD flags = 0)
    {
        m_dwFlags = flags;
        m_pLogicMgr = new CLogicMgr(this, 0, 0);
        m_pDynamicMgr = new CDynamicMgr(this, 0, 0);
        m_nFastValid = 1;
    }
    void SetFastValid(int on) { m_nFastValid = on; }
    void SetFlags(DWORD flags) { m_dwFlags = flags; }
};

// A dynamic object that notes when it is drawn, so that a test can read the draw order.
class CTraceObj : public CDynamic {
public:
    CTraceObj(CKez* kez, DWORD id, std::vector<DWORD>* drawn)
        : CDynamic(kez, id, 0)
        , m_pDrawn(drawn)
    {
    }
    void Draw(CVirtPage*) override { m_pDrawn->push_back(m_dwID); }
    void Erase(CVirtPage*, CVirtPage*) override { }
    void Swap(CViewPage*, CVirtPage*, CVirtPage*) override { }
    void SwapSafe(CViewPage*, CVirtPage*, CVirtPage*) override { }

private:
    std::vector<DWORD>* m_pDrawn;
};
