// The base of every screen of the game. A screen named NAME loads its pictures, sounds and
// animations from the archive folders NAME\IMAGES, NAME\SOUNDS and NAME\ANIS under names beginning
// "NAME_" and releases them when it ends; it loads full-screen backgrounds into the engine's pages,
// runs one engine frame per update, and offers the repaint hook a dialog calls on the screen it
// covers.
#pragma once
#include "lib/framework/QorGameState.h"

class CQorGuiMgr;
class CRezDir;

// Flags given to Init (the game starts every screen with 0).
// The pointer events a screen hands to its controls (SetMouseControls).
enum {
    MOUSECONTROLS_MOVE = 0x1,
    MOUSECONTROLS_LDOWN = 0x2,
    MOUSECONTROLS_LUP = 0x4,
    MOUSECONTROLS_RDOWN = 0x8,
    MOUSECONTROLS_ALL = 0xF,
};

enum {
    BASESTATE_NOLOAD = 0x1, // load nothing from the screen's folder, re-create nothing on a switch
    BASESTATE_KEEPRES = 0x2, // leave the screen's resources registered when it ends
};

class CBaseState : public CQorGameState {
public:
    CBaseState();

    bool Init(UINT id, int param, void* data, UINT flags) override;
    void Term() override;
    void Clear() override;
    // How many screens have opened or closed since the program started (a box over a screen that
    // stands still is a change of what the player sees, however it is drawn).
    static DWORD GetScreenChangeCount() { return s_dwScreenChanges; }
    bool OnUpdate() override;
    bool OnChar(int ch, LONG flags) override;
    bool OnImeChar(UINT ch, LONG flags) override;
    bool OnUniChar(UINT ch, LONG flags) override;
    bool OnImeComposition(HWND wnd, UINT ch, LONG flags) override;
    bool OnImeStartComposition(HWND wnd, UINT ch, LONG flags) override;
    bool OnImeEndComposition(HWND wnd, UINT ch, LONG flags) override;
    // With controls set (SetMouseControls), each event the screen named goes to them and counts as
    // handled; otherwise nothing is handled.
    bool OnMouseMove(WORD flags, int x, int y) override;
    bool OnLButtonDown(WORD flags, int x, int y) override;
    bool OnLButtonUp(WORD flags, int x, int y) override;
    bool OnRButtonDown(WORD flags, int x, int y) override;
    // Redraws the screen's own picture; a dialog calls it with true on the screen it covers before
    // drawing itself over it. The base draws nothing.
    virtual bool OnRePaint(bool fromDialog);

    const char* GetStateName() const;
    CRezDir* GetRezDir() const { return m_pRezDir; }
    const char* GetScreenName() const { return m_sScreenName; }

    // The folder's IMAGES, SOUNDS or ANIS into the engine; the number added, 0 without them.
    int LoadImages();
    int LoadSounds();
    int LoadAnis();
    // The picture SCREENS\name of the screen's folder (PCX, JPG, PNG, JP2 or JUX, in that order of
    // preference) into the engine's page (2 the back page, else the work page); with update the
    // screen shows it at once.
    bool LoadScreen(const char* name, int page, bool update);
    // One engine frame: logics, fixed objects, dynamic objects, presenting.
    bool UpdateKez32();
    // After the display lost its surfaces / switched between window and full screen.
    bool OnRestore();
    bool OnScreenChange();
    // What the game manager calls after those events: the screen's own OnRestore or
    // OnScreenChange, so that a screen that draws into pictures of its own (the play screen's
    // signs, the title's outside picture) draws them again.
    virtual bool OnSurfacesRestored() { return OnRestore(); }
    virtual bool OnDisplaySwitched() { return OnScreenChange(); }
    // The frame rate (and text) in the lower left corner of both pages.
    bool DrawStatusInfo(const char* text);

private:
    static DWORD s_dwScreenChanges;

protected:
    // The controls the screen's pointer events go to, and which events (MOUSECONTROLS_*); a screen
    // sets them once, in its constructor, and a screen that adds to an event calls the base first.
    void SetMouseControls(CQorGuiMgr* gui, int events);
    // Hands one event (a MOUSECONTROLS_ value) to the controls; true when a control took it.
    bool ForwardMouse(int event, WORD flags, int x, int y);

    CRezDir* m_pRezDir; // null when the archive has no folder of the screen's name
    char m_sScreenName[128]; // the last background LoadScreen loaded

private:
    CQorGuiMgr* m_pMouseControls = nullptr;
    int m_nMouseEvents = 0;
};
