// The base of every screen and dialog of the game: a state known by its numeric id, started with a
// parameter, a data pointer and flags, and told when it is entered, left, covered by a dialog and
// uncovered again. Each handler returns true when it took the event; the base takes none.
#pragma once
#include "platform/win/Messages.h"
#include "platform/win/WinTypes.h"

class CQorGameState {
public:
    CQorGameState();
    virtual ~CQorGameState();
    CQorGameState(const CQorGameState&) = delete;
    CQorGameState& operator=(const CQorGameState&) = delete;

    // Keeps the four values the state was started with; a derived state loads what it needs here.
    virtual bool Init(UINT id, int param, void* data, UINT flags);
    virtual void Term();
    virtual void Clear();

    // fromId: the screen that was current before (-1 when none, or when this state was pushed).
    virtual bool OnEnter(UINT fromId);
    virtual bool OnExit(UINT toId);
    virtual bool OnUpdate();
    // True while a change of the screen's own is due on a timer (a step of its sequence, a command
    // it posts later): its picture may stand still meanwhile, yet it has not come to rest.
    virtual bool IsChangeDue() const { return false; }
    // A dialog with that id is pushed over this state / was popped off it.
    virtual bool OnPush(UINT pushedId);
    virtual bool OnPop(UINT poppedId);

    virtual bool OnCommand(WORD notify, DWORD id, LPARAM param);
    virtual bool OnPaint();
    virtual bool OnChar(int ch, LONG flags);
    virtual bool OnImeChar(UINT ch, LONG flags);
    virtual bool OnUniChar(UINT ch, LONG flags);
    virtual bool OnImeComposition(HWND wnd, UINT ch, LONG flags);
    virtual bool OnImeStartComposition(HWND wnd, UINT ch, LONG flags);
    virtual bool OnImeEndComposition(HWND wnd, UINT ch, LONG flags);
    virtual bool OnKeyDown(int ch, LONG key);
    virtual bool OnKeyUp(int ch, LONG key);
    // Mouse flags: 1 left, 2 right, 4 Shift, 8 Control; x and y in the game's picture.
    virtual bool OnMouseMove(WORD flags, int x, int y);
    virtual bool OnLButtonDown(WORD flags, int x, int y);
    virtual bool OnRButtonDown(WORD flags, int x, int y);
    virtual bool OnLButtonUp(WORD flags, int x, int y);
    virtual bool OnRButtonUp(WORD flags, int x, int y);
    virtual bool OnLButtonDblClk(WORD flags, int x, int y);

    UINT GetID() const { return m_nID; }
    int GetParam() const { return m_nParam; }
    void* GetData() const { return m_pData; }
    UINT GetFlags() const { return m_nFlags; }

protected:
    UINT m_nID; // 0xFFFFFFFF while not started
    int m_nParam;
    void* m_pData;
    UINT m_nFlags;
};
