// A state may switch, push or pop from inside its own handlers; the manager then destroys the
// caller during the call, so every step below reads what it needs before the old state goes.
#include "lib/framework/QorGameStateMgr.h"

CQorGameStateMgr::CQorGameStateMgr()
    : m_nEndings(0)
{
    CQorGameStateMgr::Clear();
}

CQorGameStateMgr::~CQorGameStateMgr()
{
    CQorGameStateMgr::Term();
}

bool CQorGameStateMgr::Init(QorGameStateFactory factory)
{
    Clear();
    m_pFactory = factory;
    return true;
}

void CQorGameStateMgr::Term()
{
    m_nEndings++;
    DestroyGameState(m_pCurState);
    DestroyGameState(m_pSaveState);
    Clear();
}

void CQorGameStateMgr::Clear()
{
    m_pFactory = nullptr;
    m_pCurState = nullptr;
    m_pSaveState = nullptr;
    m_nPrevStateID = -1;
}

bool CQorGameStateMgr::SetState(UINT id, int param, void* data, UINT flags)
{
    if (id == kNoState)
        return false;
    CQorGameState* next = CreateGameState(id);
    if (!next)
        return false;
    EndCurState(id);
    return StartState(next, id, param, data, flags);
}

bool CQorGameStateMgr::SetStateAfterExit(UINT id, int param, void* data, UINT flags)
{
    if (id == kNoState)
        return false;
    EndCurState(id);
    CQorGameState* next = CreateGameState(id);
    if (!next)
        return false;
    return StartState(next, id, param, data, flags);
}

void CQorGameStateMgr::EndCurState(UINT nextId)
{
    UINT oldId = kNoState;
    if (m_pCurState) {
        CQorGameState* old = m_pCurState;
        oldId = old->GetID();
        old->OnExit(nextId);
        DestroyGameState(old);
    }
    m_nPrevStateID = (int)oldId;
}

void CQorGameStateMgr::EndPushedState(UINT nextId)
{
    if (!m_pSaveState)
        return;
    CQorGameState* covered = m_pSaveState;
    if (CQorGameState* dialog = m_pCurState) {
        dialog->OnExit(nextId);
        DestroyGameState(dialog);
    }
    m_pCurState = covered;
    m_pSaveState = nullptr;
}

bool CQorGameStateMgr::StartState(CQorGameState* next, UINT id, int param, void* data, UINT flags)
{
    // A state's Init may wait on the event loop (a transition), where a quit can end the program
    // and this manager with it; a state that finishes starting after that must not be installed,
    // or it would be ended again at exit, after everything it uses is gone.
    int endings = m_nEndings;
    if (!next->Init(id, param, data, flags) || m_nEndings != endings) {
        DestroyGameState(next);
        return false;
    }
    m_pCurState = next;
    next->OnEnter((UINT)m_nPrevStateID);
    return true;
}

bool CQorGameStateMgr::PushState(UINT id, int param, void* data, UINT flags)
{
    if (id == kNoState || m_pSaveState)
        return false;
    CQorGameState* dialog = CreateGameState(id);
    if (!dialog)
        return false;
    CQorGameState* covered = m_pCurState;
    if (covered) {
        m_pSaveState = covered;
        covered->OnPush(id);
    }
    int endings = m_nEndings;
    if (!dialog->Init(id, param, data, flags) || m_nEndings != endings) {
        // Undo the push: the covered screen simply stays current. It gets no OnPop, which would
        // make it act on the result of a dialog that never ran.
        DestroyGameState(dialog);
        if (covered && m_pSaveState == covered)
            m_pSaveState = nullptr;
        return false;
    }
    m_pCurState = dialog;
    dialog->OnEnter(kNoState);
    return true;
}

bool CQorGameStateMgr::PopState()
{
    if (!m_pSaveState)
        return false;
    UINT poppedId = kNoState;
    if (m_pCurState) {
        CQorGameState* dialog = m_pCurState;
        poppedId = dialog->GetID();
        dialog->OnExit(m_pSaveState->GetID());
        DestroyGameState(dialog);
    }
    CQorGameState* uncovered = m_pSaveState;
    m_pCurState = uncovered;
    m_pSaveState = nullptr;
    uncovered->OnPop(poppedId);
    uncovered->OnEnter(poppedId);
    return true;
}

CQorGameState* CQorGameStateMgr::CreateGameState(UINT id)
{
    return m_pFactory ? m_pFactory(id, 0, nullptr, 0) : nullptr;
}

void CQorGameStateMgr::DestroyGameState(CQorGameState* state)
{
    if (!state)
        return;
    if (state == m_pCurState)
        m_pCurState = nullptr;
    if (state == m_pSaveState)
        m_pSaveState = nullptr;
    state->Term();
    delete state;
}
