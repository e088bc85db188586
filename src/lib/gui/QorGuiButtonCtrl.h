// The push button: shown pressed while the mouse button is held on it, and posting its command when
// the release comes over it. A press that ends elsewhere posts nothing. It draws nothing itself; the
// engine-drawn buttons add the pictures and the click.
#pragma once
#include "lib/gui/QorGuiCtrl.h"

class CQorGuiButtonCtrl : public CQorGuiCtrl {
public:
    CQorGuiButtonCtrl();
    ~CQorGuiButtonCtrl() override;

    void Term() override;
    void Clear() override;
    bool OnLButtonDown(unsigned short keys, int x, int y) override;
    bool OnLButtonUp(unsigned short keys, int x, int y) override;
    void ChangeFocus(bool gained) override;

    using CQorGuiCtrl::Init;
    // command is posted on every completed click, 0 included.
    virtual bool Init(int id, tagRECT rect, int command, int sound, int flags);

    int GetCommand() const override { return m_nCommand; }
    bool IsPressed() const { return m_nPressed != 0; }

protected:
    int m_nCommand;
    int m_nPressed;
};
