// The base of every clickable widget on the game's screens (push buttons, check boxes, tabs,
// sliders): its rectangle in window pixels, its flag bits (focus, dirty, disabled, hover highlight,
// flash phase), the timed flashing that draws the eye to a button, and the command it posts to the
// game window when it is used. The GUI manager (QorGuiMgr.h) routes the mouse to it.
#pragma once
#include "platform/win/Messages.h"
#include "platform/win/Rect.h"
#include "platform/win/WinTypes.h"

// Control flag bits.
enum {
    QORGUI_FOCUS = 1,
    QORGUI_OWNED = 2, // the manager deletes it
    QORGUI_DIRTY = 4,
    QORGUI_DISABLED = 8,
    QORGUI_NOUP = 16, // a two-state control that a click cannot switch off
    QORGUI_FLASHHILITE = 64, // the highlighted half of a flash period
    QORGUI_HILITEONHOVER = 128,
    QORGUI_HILITED = 256,
};

class CQorGuiCtrl {
public:
    CQorGuiCtrl();
    virtual ~CQorGuiCtrl();
    CQorGuiCtrl(const CQorGuiCtrl&) = delete;
    CQorGuiCtrl& operator=(const CQorGuiCtrl&) = delete;

    // The flags replace every bit. The centre becomes the rectangle's midpoint.
    virtual bool Init(int id, tagRECT rect, int sound, int flags);
    virtual void Term();
    virtual void Clear();

    // Mouse handlers take coordinates relative to the control's top-left corner and return whether
    // they handled the event.
    virtual bool OnMouseMove(unsigned short keys, int x, int y);
    virtual bool OnLButtonDown(unsigned short keys, int x, int y);
    virtual bool OnRButtonDown(unsigned short keys, int x, int y);
    virtual bool OnLButtonUp(unsigned short keys, int x, int y);
    virtual bool OnRButtonUp(unsigned short keys, int x, int y);
    virtual bool OnLButtonDblClick(unsigned short keys, int x, int y);
    virtual bool OnRButtonDblClick(unsigned short keys, int x, int y);
    virtual void ChangeFocus(bool gained);
    // Whether the control follows the pointer wherever it goes until the button is let go (a slider's
    // thumb being dragged): the manager then sends it every move, not only those over its rectangle.
    virtual bool HoldsPointer() const { return false; }
    virtual bool Update();
    virtual bool Draw();
    virtual bool PlayGuiSound();

    void SetFlag(int bits) { m_nFlags |= bits; }
    void ClearFlag(int bits) { m_nFlags &= ~bits; }
    void ToggleFlag(int bits) { m_nFlags ^= bits; }
    int IsFlagSet(int bits) const { return m_nFlags & bits; }

    void SetDirty() { SetFlag(QORGUI_DIRTY); }
    bool IsDirty() const { return IsFlagSet(QORGUI_DIRTY) != 0; }
    void ClearDirty() { ClearFlag(QORGUI_DIRTY); }
    void SetDisabled();
    void ClearDisabled();
    bool IsDisabled() const { return IsFlagSet(QORGUI_DISABLED) != 0; }
    void SetHilited();
    void ClearHilited();
    bool IsHilited() const { return IsFlagSet(QORGUI_HILITED) != 0; }

    // Starts flashing for totalMs, toggling the highlight every periodMs; the first toggle comes
    // one period after the start.
    void SetFlashing(unsigned long totalMs, unsigned long periodMs);
    // Ends flashing in the normal look.
    void ClearFlashing();
    bool IsFlashing() const { return m_dwFlashTimeLeft > 0; }
    bool IsFlashingHilite() const { return IsFlashing() && IsFlagSet(QORGUI_FLASHHILITE); }
    // One flash step on the tick count; a long pause advances the flash by 100 ms only.
    void UpdateFlashing();

    // To the control's window through the platform's message calls; false without a window or
    // when the message could not be posted (or no receiver took a sent one).
    bool PostMessage(unsigned long msg, unsigned long wParam, long lParam);
    bool SendMessage(unsigned long msg, unsigned long wParam, long lParam);

    void SetRect(tagRECT rect, bool recentre);
    void SetCenter(int x, int y, bool moveRect);
    // Grows the right edge; the centre stays.
    void ExtendRectToRight(int dx) { m_rcCtrl.right += dx; }
    int GetCenterX() const { return m_nCenterX; }
    int GetCenterY() const { return m_nCenterY; }
    int GetRectLeft() const { return m_rcCtrl.left; }
    int GetRectTop() const { return m_rcCtrl.top; }
    const tagRECT& GetRect() const { return m_rcCtrl; }
    HWND GetWnd() const { return m_hWnd; }
    void SetWnd(HWND wnd) { m_hWnd = wnd; }
    int GetID() const { return m_nID; }
    // The command a press posts (a two-state control's "on" command, a slider's press), 0 for a
    // control that posts none.
    virtual int GetCommand() const { return 0; }
    int GetSound() const { return m_nSound; }
    int GetFlags() const { return m_nFlags; }
    bool IsValid() const { return m_nID != -1; }
    // Edges included.
    bool IsPointInRect(int x, int y) const;

protected:
    int m_nID; // -1 until Init
    int m_nFlags;
    tagRECT m_rcCtrl; // edges inclusive
    int m_nCenterX;
    int m_nCenterY;
    HWND m_hWnd; // where the control's commands go
    int m_nSound; // kept for the caller; no control plays it
    unsigned long m_dwFlashTimeLeft;
    unsigned long m_dwFlashPeriod;
    unsigned long m_dwFlashPhaseTimeLeft;
    unsigned long m_dwLastFlashTick;
};
