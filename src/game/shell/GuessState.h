// The dialog in which the player types a guess of the whole hidden phrase, pushed over the play
// screen: the ordinary guess (cancellable) and the two timed final guesses, when a Classic player is
// out of turns or a Strategy player out of tokens, which count three minutes down and submit whatever
// was typed. The dialog only collects the text; the play screen judges it on command 45024.
#pragma once
#include "game/shell/BasicEditCtrl.h"
#include "game/shell/MessageBoxState.h"

class CGuessState : public CMessageBoxState {
public:
    enum { MAX_GUESS = 60 };

    CGuessState();
    ~CGuessState() override;

    static void Do(bool darken);
    static void DoFinal(bool darken);
    static void DoNoTokens(bool darken);

    bool Init(UINT id, int param, void* data, UINT flags) override;
    bool OnUpdate() override;
    bool OnCommand(WORD notify, DWORD id, LPARAM param) override;
    bool OnChar(int ch, LONG flags) override;
    bool OnKeyDown(int ch, LONG key) override;
    bool OnLButtonDown(WORD flags, int x, int y) override;
    bool AddGuiControls() override;
    bool BuildBox(bool fromWorkPage) override;
    // Once the time has run out the box pauses and submits by itself: it is not at rest before then.
    bool IsChangeDue() const override { return m_bTimerDone; }

    // Types one character as the keyboard would: letters, single spaces and phrase punctuation, at
    // most MAX_GUESS; true when the text changed.
    bool TypeChar(int ch);
    const char* GetText() const { return m_Edit.GetText(); }
    bool IsTimed() const { return m_bTimed; }
    DWORD GetRemainingTime() const { return m_dwRemaining; }

private:
    static void Open(bool darken, bool final, bool noTokens);
    void DrawGuessText();
    void DrawTimer();
    void Close(int button);

    DWORD m_dwRemaining;
    bool m_bTimed;
    bool m_bTimerDone;
    CBasicEditCtrl m_Edit;

    static bool s_bFinal;
    static bool s_bNoTokens;
    static int s_nLastSecondsShown;
    // Set while the box pauses at its time's end, and when it was closed during that pause.
    static bool s_bInPause;
    static bool s_bClosedInPause;
};
