// The screen state machine: one current screen and at most one dialog pushed over it. The covered
// screen is set aside (saved) while the dialog runs and becomes current again when it is popped.
// States are made from their ids by CreateGameState, which the game overrides with its screen table.
#pragma once
#include "lib/framework/QorGameState.h"

// Makes a new state for an id (the other three values reach it through Init), null for none.
typedef CQorGameState* (*QorGameStateFactory)(UINT id, int param, void* data, UINT flags);

class CQorGameStateMgr {
public:
    static const UINT kNoState = 0xFFFFFFFFu;

    CQorGameStateMgr();
    virtual ~CQorGameStateMgr();
    CQorGameStateMgr(const CQorGameStateMgr&) = delete;
    CQorGameStateMgr& operator=(const CQorGameStateMgr&) = delete;

    virtual bool Init(QorGameStateFactory factory);
    // Destroys the current state, then the saved one.
    virtual void Term();
    virtual void Clear();

    // Replaces the current state (a pushed dialog, when one is open; the covered screen stays saved).
    // The new state is built before the current one ends, so that an id the factory cannot make
    // changes nothing; a state's constructor must therefore leave alone everything another state
    // uses (its loading belongs in Init), as it must for PushState, which builds over a live screen.
    virtual bool SetState(UINT id, int param, void* data, UINT flags);
    // Opens a dialog over the current state; refused while one is already open.
    virtual bool PushState(UINT id, int param, void* data, UINT flags);
    // Closes the dialog and makes the covered state current again.
    virtual bool PopState();

    virtual CQorGameState* CreateGameState(UINT id);
    // Terms and deletes a state, first emptying the place it holds here.
    virtual void DestroyGameState(CQorGameState* state);

    CQorGameState* GetCurState() const { return m_pCurState; }
    // 0 when no state is current.
    UINT GetCurStateID() const { return m_pCurState ? m_pCurState->GetID() : 0; }
    CQorGameState* GetSaveState() const { return m_pSaveState; }
    bool ExistSaveState() const { return m_pSaveState != nullptr; }
    // The id of the state the last SetState replaced; -1 when it replaced none.
    int GetPrevStateID() const { return m_nPrevStateID; }

protected:
    // SetState for an id that is sure to be made: the leaving state ends (OnExit, Term, deletion)
    // before the new one is even built, so nothing the new state does, not even its constructor,
    // can pull engine objects from under the leaving state's saving. Without a state after all,
    // none is current and the result is false, as when the new state fails to start.
    bool SetStateAfterExit(UINT id, int param, void* data, UINT flags);
    // OnExit(nextId) to the current state and its destruction; remembers its id as the previous one.
    void EndCurState(UINT nextId);
    // The open dialog leaves towards nextId and is destroyed, and the covered state is current
    // again without hearing of a pop (it would act on the dialog's result); for a switch that is
    // to end both.
    void EndPushedState(UINT nextId);
    // Init and OnEnter on a new state that becomes current; it is destroyed when its Init fails.
    bool StartState(CQorGameState* next, UINT id, int param, void* data, UINT flags);

    QorGameStateFactory m_pFactory;
    CQorGameState* m_pCurState;
    CQorGameState* m_pSaveState;
    int m_nPrevStateID;
    int m_nEndings; // how many times Term has run: a state whose Init outlived one is not installed
};
