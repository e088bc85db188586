// The two-state control behind check boxes, radio-style choices and tabs: a click switches it on or
// off and posts the matching command. While the mouse button is held on it, it reads on; a press that
// ends outside changes nothing. With QORGUI_NOUP a click cannot switch it off.
#pragma once
#include "lib/gui/QorGuiCtrl.h"

class CQorGuiRadioCtrl : public CQorGuiCtrl {
public:
    CQorGuiRadioCtrl();
    ~CQorGuiRadioCtrl() override;

    void Term() override;
    void Clear() override;
    bool OnLButtonDown(unsigned short keys, int x, int y) override;
    bool OnLButtonUp(unsigned short keys, int x, int y) override;
    void ChangeFocus(bool gained) override;

    using CQorGuiCtrl::Init;
    // A command of 0 posts nothing. The control starts off.
    virtual bool Init(int id, tagRECT rect, int offCommand, int onCommand, int sound, int flags);

    int GetState() const { return m_nState; }
    // What the next press posts: the "on" command while off, the "off" command while on.
    int GetCommand() const override { return m_nState ? m_nOffCommand : m_nOnCommand; }
    // Posts nothing; false for a state other than 0 and 1.
    bool SetState(int state);
    // Returns the new state.
    int ToggleState();
    bool IsPressed() const { return m_bPressed; }

protected:
    int m_nOffCommand;
    int m_nOnCommand;
    int m_nState; // 1 on, 0 off
    int m_nStateAtPress;
    bool m_bPressed;
};
