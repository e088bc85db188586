// The slider: a thumb dragged along a straight track between two points, its value stepping
// between min and max while the thumb follows the pointer pixel by pixel. It posts a command when
// the drag starts, at each move of the thumb and when it ends (each optional, -1 for none). The
// options screen's volume controls are sliders.
#pragma once
#include "lib/gui/QorGuiCtrl.h"

class CQorGuiSliderCtrl : public CQorGuiCtrl {
public:
    CQorGuiSliderCtrl();
    ~CQorGuiSliderCtrl() override;

    void Term() override;
    void Clear() override;
    bool OnMouseMove(unsigned short keys, int x, int y) override;
    bool OnLButtonDown(unsigned short keys, int x, int y) override;
    bool OnLButtonUp(unsigned short keys, int x, int y) override;
    void ChangeFocus(bool gained) override;
    bool HoldsPointer() const override { return m_nDragging != 0; }

    using CQorGuiCtrl::Init;
    // The track runs from (x1, y1) (value min) to (x2, y2) (value max), in window pixels. False for a
    // track of no length, min >= max, or a thumb without size.
    virtual bool Init(int id, tagRECT rect, int pressCommand, int changeCommand, int releaseCommand, int x1,
        int y1, int x2, int y2, int min, int max, int value, int thumbWidth, int thumbHeight, HWND wnd,
        int sound, int flags);
    // Called when a drag starts and ends; the cursor stays free here.
    virtual void LockMouseCursor();
    virtual void UnLockMouseCursor();

    int GetVal() const { return m_nValue; }
    int GetCommand() const override { return m_nPressCommand ? m_nPressCommand : m_nChangeCommand; }
    // Clamps to min..max and puts the thumb at the value's place.
    void SetVal(int value);
    // The value and thumb for a pointer position: a vertical track follows y, any other x.
    void SetValFromPos(int x, int y);

    int GetThumbX() const { return m_nThumbX; }
    int GetThumbY() const { return m_nThumbY; }
    bool IsDragging() const { return m_nDragging != 0; }

protected:
    int m_nPressCommand;
    int m_nChangeCommand;
    int m_nReleaseCommand;
    int m_nX1, m_nY1, m_nX2, m_nY2;
    int m_nMin, m_nMax;
    int m_nThumbX, m_nThumbY;
    int m_nThumbWidth, m_nThumbHeight;
    int m_nThumbHalfWidth, m_nThumbHalfHeight;
    int m_nDragging;
    int m_nGrabDX, m_nGrabDY;
    HWND m_hCursorWnd; // the window the cursor hooks would hold the pointer in
    int m_nValue;
};
