// The screen base's defaults: starting and leaving succeed, input is left to the next receiver.
#include "lib/framework/QorGameState.h"

CQorGameState::CQorGameState()
{
    CQorGameState::Clear();
}

CQorGameState::~CQorGameState()
{
    // Only this class's own Term: a derived state has already been torn down by its own destructor.
    CQorGameState::Term();
}

bool CQorGameState::Init(UINT id, int param, void* data, UINT flags)
{
    m_nID = id;
    m_nParam = param;
    m_pData = data;
    m_nFlags = flags;
    // If an override returns false, the manager destroys the new state without calling OnEnter.
    return true;
}

// Runs twice on a state the manager destroys, before the delete and again from the destructor, so
// it must stay repeatable.
void CQorGameState::Term()
{
    Clear();
}

void CQorGameState::Clear()
{
    m_nID = 0xFFFFFFFFu;
    m_nParam = 0;
    // Only forgotten, not freed: the state does not own the data.
    m_pData = nullptr;
    m_nFlags = 0;
}

bool CQorGameState::OnEnter(UINT)
{
    return true;
}

bool CQorGameState::OnExit(UINT)
{
    return true;
}

bool CQorGameState::OnUpdate()
{
    return true;
}

// Called before the dialog's Init; if that fails, no OnPop follows.
bool CQorGameState::OnPush(UINT)
{
    return true;
}

// The dialog is already deleted by now, and PopState calls OnEnter next with the same id.
bool CQorGameState::OnPop(UINT)
{
    return true;
}

bool CQorGameState::OnCommand(WORD, DWORD, LPARAM)
{
    return false;
}

bool CQorGameState::OnPaint()
{
    return false;
}

bool CQorGameState::OnChar(int, LONG)
{
    return false;
}

bool CQorGameState::OnImeChar(UINT, LONG)
{
    return false;
}

bool CQorGameState::OnUniChar(UINT, LONG)
{
    return false;
}

bool CQorGameState::OnImeComposition(HWND, UINT, LONG)
{
    return false;
}

bool CQorGameState::OnImeStartComposition(HWND, UINT, LONG)
{
    return false;
}

bool CQorGameState::OnImeEndComposition(HWND, UINT, LONG)
{
    return false;
}

bool CQorGameState::OnKeyDown(int, LONG)
{
    return false;
}

bool CQorGameState::OnKeyUp(int, LONG)
{
    return false;
}

bool CQorGameState::OnMouseMove(WORD, int, int)
{
    return false;
}

bool CQorGameState::OnLButtonDown(WORD, int, int)
{
    return false;
}

bool CQorGameState::OnRButtonDown(WORD, int, int)
{
    return false;
}

bool CQorGameState::OnLButtonUp(WORD, int, int)
{
    return false;
}

bool CQorGameState::OnRButtonUp(WORD, int, int)
{
    return false;
}

// The window follows a double click its own handler refuses with OnLButtonDown, so a false passed
// back up to it makes the second click an ordinary press.
bool CQorGameState::OnLButtonDblClk(WORD, int, int)
{
    return false;
}
