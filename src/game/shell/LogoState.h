// The splash screens before the title: LOGO (1), the studio's animated logo intro (a ball, a star
// and an address label driven by three named logics, with a drum roll and a cymbal), and LOGO2 (2),
// a second picture shown for a fixed time when the edition asks for it. A click, Space or Esc skips
// either one.
#pragma once
#include "game/shell/BaseState.h"

class CDynamic;

class CLogoState : public CBaseState {
public:
    CLogoState() { CLogoState::Clear(); }
    ~CLogoState() override { Term(); }

    bool Init(UINT id, int param, void* data, UINT flags) override;
    void Term() override;
    void Clear() override;
    bool OnUpdate() override;
    bool OnCommand(WORD notify, DWORD id, LPARAM param) override;
    bool OnKeyDown(int ch, LONG key) override;
    bool OnMouseMove(WORD flags, int x, int y) override;
    bool OnLButtonDown(WORD flags, int x, int y) override;
    bool OnRePaint(bool noViewUpdate) override;

    void UpdateLogoIntro();
    int GetIntroStep() const { return m_nIntroStep; }
    int GetNextState() const { return m_nNextState; }

private:
    bool PaintScreen();
    // The first frame paints the screen; a key or click already waiting when loading ends is
    // handled before that frame and goes on to the next screen without the logo ever painted.
    void PaintOnce();

    int m_nIntroStep;
    int m_nNextState;
    bool m_bPainted;
};

class CLogo2State : public CBaseState {
public:
    CLogo2State() { CLogo2State::Clear(); }
    ~CLogo2State() override { Term(); }

    bool Init(UINT id, int param, void* data, UINT flags) override;
    void Term() override;
    bool OnUpdate() override;
    bool OnCommand(WORD notify, DWORD id, LPARAM param) override;
    bool OnKeyDown(int ch, LONG key) override;
    bool OnMouseMove(WORD flags, int x, int y) override;
    bool OnLButtonDown(WORD flags, int x, int y) override;
    bool OnRePaint(bool noViewUpdate) override;

private:
    bool PaintScreen();
};

int LogoBallLogic(CDynamic* object);
int LogoStarLogic(CDynamic* object);
int LogoUrlLogic(CDynamic* object);
