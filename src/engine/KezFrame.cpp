// The engine object's steps of a frame: the objects' logic, drawing the fixed and the dynamic objects,
// presenting the work page, restoring the background and parking the world's far objects.
#include "engine/Kez.h"

#include "engine/DynamicMgr.h"
#include "engine/FixedMgr.h"
#include "engine/PageMgr.h"
#include "engine/world/WorldMgr.h"

int CKez::UpdateObjects(int advanceClock)
{
    return m_pDynamicMgr ? m_pDynamicMgr->Update(advanceClock) : 0;
}

void CKez::DrawFixedObjects()
{
    if (m_pFixedMgr && m_pPageMgr)
        m_pFixedMgr->Draw(m_pPageMgr->GetWorkPage(), m_pPageMgr->GetBackPage());
}

void CKez::DrawDynamicObjects()
{
    if (m_pDynamicMgr && m_pPageMgr)
        m_pDynamicMgr->Draw(m_pPageMgr->GetWorkPage());
}

int CKez::FullSwap()
{
    if (!m_pPageMgr)
        return 0;
    int ok = m_pPageMgr->FullSwap();
    m_dwWholeFrames++;
    NoteFrameShown();
    return ok;
}

void CKez::EraseObjects()
{
    if (m_pDynamicMgr && m_pPageMgr)
        m_pDynamicMgr->Erase(m_pPageMgr->GetWorkPage(), m_pPageMgr->GetBackPage());
}

void CKez::SwapObjects(CViewPage* view, CVirtPage* work, CVirtPage* back)
{
    if (m_pDynamicMgr)
        m_pDynamicMgr->Swap(view, work, back);
}

int CKez::DeactivateObjects()
{
    return m_pWorldMgr ? m_pWorldMgr->DeactivateObjects() : 0;
}
