// The set of clickable controls of one screen or dialog. The screen hands it the window's mouse
// events; it finds the control under the pointer, moves the focus, keeps the hover highlight, drops
// a focus the player walked away from, and draws only the controls that changed.
#pragma once
#include "lib/gui/QorGuiCtrl.h"

class CSoundMgr;

class CQorGuiMgr {
public:
    enum { kMaxControls = 64 };

    CQorGuiMgr();
    ~CQorGuiMgr();
    CQorGuiMgr(const CQorGuiMgr&) = delete;
    CQorGuiMgr& operator=(const CQorGuiMgr&) = delete;

    // Releases anything held first.
    bool Init(HWND wnd, CSoundMgr* soundMgr);
    // Deletes the owned controls.
    void Term();
    void Clear();

    // False for a null or invalid control or a full manager. A control without a window gets the
    // manager's.
    bool AddControl(CQorGuiCtrl* ctrl, bool owned);
    // Deletes the control when the manager owns it.
    bool RemoveControl(CQorGuiCtrl* ctrl);
    bool RemoveControl(int id);
    CQorGuiCtrl* GetControlFromID(int id) const;
    // The first control, in the order of adding, whose rectangle holds the point; disabled or not.
    CQorGuiCtrl* GetControlFromPoint(int x, int y) const;
    CQorGuiCtrl* GetFirstControl();
    CQorGuiCtrl* GetNextControl();
    int GetNumControls() const { return m_nNumControls; }

    void SetFocus(CQorGuiCtrl* ctrl);
    void ClearFocus() { SetFocus(nullptr); }
    CQorGuiCtrl* GetFocus() const { return m_pFocus; }
    CQorGuiCtrl* GetHovered() const { return m_pHover; }
    bool EnableControl(int id);
    bool DisableControl(int id);

    // Once per frame: the number of controls whose Update returned true.
    int Update();
    // The number of controls drawn; with all, every control is drawn.
    int Draw(bool all);

    // Window coordinates; true when a control took the event.
    bool OnMouseMove(unsigned short keys, int x, int y);
    bool OnLButtonDown(unsigned short keys, int x, int y);
    bool OnRButtonDown(unsigned short keys, int x, int y);
    bool OnLButtonUp(unsigned short keys, int x, int y);
    bool OnRButtonUp(unsigned short keys, int x, int y);
    bool OnLButtonDblClick(unsigned short keys, int x, int y);
    bool OnRButtonDblClick(unsigned short keys, int x, int y);

    // The managers between Init and Term, the one initialised first at 0: what a trace of the
    // controls on show walks (a dialog's manager comes after the screen's it covers).
    static int GetNumLive() { return s_nNumLive; }
    static CQorGuiMgr* GetLive(int i) { return i >= 0 && i < s_nNumLive ? s_aLive[i] : nullptr; }

    static int GetVkLeftButton() { return s_nVkLeftButton; }
    static int GetVkRightButton() { return s_nVkRightButton; }
    HWND GetWnd() const { return m_hWnd; }
    CSoundMgr* GetSoundMgr() const { return m_pSoundMgr; }

private:
    enum PressKind { kLeftDown, kRightDown, kLeftDblClick, kRightDblClick };
    bool OnPress(PressKind kind, unsigned short keys, int x, int y);
    bool OnRelease(bool left, unsigned short keys, int x, int y);
    int IndexOf(CQorGuiCtrl* ctrl) const;

    HWND m_hWnd;
    int m_nNumControls;
    CQorGuiCtrl* m_aCtrls[kMaxControls]; // filled from slot 0 in the order of adding
    CQorGuiCtrl* m_pFocus;
    CQorGuiCtrl* m_pHover;
    int m_nIterPos;
    CSoundMgr* m_pSoundMgr; // kept for the controls; the manager plays nothing

    static int s_nVkLeftButton;
    static int s_nVkRightButton;
    enum { kMaxLive = 16 };
    static CQorGuiMgr* s_aLive[kMaxLive];
    static int s_nNumLive;
};
