// Pop-up tips during a Classic or Strategy game: the play screen watches what the player does and,
// at fitting moments, shows a short tip once per profile, as a sign that slides down over the left
// of the screen with its text, an OK button, a button that turns tips off, and arrows pointing at
// what it talks about. Tip 1 also has a dialog form, and every tip a hint-picture form, which only
// developer keys reach. The scheduler itself is part of the play screen (CPlayState).
#pragma once
#include "game/shell/MessageBoxState.h"

class CDynamic;

enum {
    SPRITEID_POPUPHINT = 1301,
    SPRITEID_TIPSIGN = 1303,
    SPRITEID_TIPARROW = 1304,
    TIP_SIGN_OK_ID = 2804,
    TIP_SIGN_OFF_ID = 2805,
    TIPSIGN_FADEOUT = 19025,
};

class CPopupTipState : public CMessageBoxState {
public:
    CPopupTipState();

    // The sign of a tip; false when refused (no text, a dialog open, not in play, a sign shown).
    static bool DoSign(int tip);
    static bool DoSprite(int tip, int x, int y, int placement);
    // The dialog form: only tip 1 has one.
    static bool Do(int tip, int x, int y);
    static void RemoveSignFade();
    static bool OnRestore();
    static bool OnScreenChange();
    // Draws the tip's text and its two buttons' pictures onto frame 1 of the sign; false when the
    // language file has no text for the tip.
    static bool DrawTipTextToSign(int tip);
    static void AddTipArrow(int x, int y, int direction);

    bool Init(UINT id, int param, void* data, UINT flags) override;
    bool OnCommand(WORD notify, DWORD id, LPARAM param) override;
    bool OnLButtonUp(WORD flags, int x, int y) override;
    bool AddGuiControls() override;

private:
    DWORD m_dwOpenTick;
};

int PopupTipSignLogic(CDynamic* object);
int PopupTipArrowLogic(CDynamic* object);
