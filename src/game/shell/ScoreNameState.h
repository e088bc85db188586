// The dialog pushed when a game ends and by the title's scores button: after a Classic or Strategy
// game it asks for the name the score is stored under (any Unicode text), after a Party game it
// stores the score under the party name at once; then, unless online scores are off, it posts the
// local tables to the high-score server and fetches the daily and all-time tables behind a working
// animation, with Cancel and an error box that lets the player switch online scores off.
#pragma once
#include "core/web/WebWire.h"
#include <cstdint>

#include "game/shell/MessageBoxState.h"

class CScoreNameState : public CMessageBoxState {
public:
    enum { NAME_UNITS = 130, MAX_NAME_BYTES = WIRE_SCORES_NAME_MAX, MAX_NAME_UNITS = 128, NUM_TABLES = 9 };

    CScoreNameState();
    static void Do(bool darken);
    // The program is ending while the box still asks for the name of a finished game: the score
    // goes into its table under the name shown, as OK and Escape would put it, so that closing the
    // window does not lose it. Nothing once the name was given, in the other boxes, or for a game
    // marked by a cheat. True when a row was added.
    bool KeepScoreAtShutDown();
    // The same on the game-over sign, before the box has asked: a score the box would have asked a
    // name for goes in under the name it would offer. True when a row was added.
    static bool KeepUnaskedScoreAtShutDown();
    // The name the box offers: the last name given for the scores, else the profile's.
    static const char* DefaultName();

    bool Init(UINT id, int param, void* data, UINT flags) override;
    void Term() override;
    bool OnUpdate() override;
    bool OnCommand(WORD notify, DWORD id, LPARAM param) override;
    bool OnChar(int ch, LONG flags) override;
    bool OnImeChar(UINT ch, LONG flags) override;
    bool OnUniChar(UINT ch, LONG flags) override;
    bool OnKeyDown(int ch, LONG key) override;
    bool OnRePaint(bool fromDialog) override;
    bool AddGuiControls() override;
    bool BuildBox(bool fromWorkPage) override;

    // One UTF-16 unit typed (Backspace deletes the last character); true when it was taken.
    bool HandleUTF16Char(UINT ch);
    void DrawName(bool scratch);
    bool StartGetHighScoreData();
    void UpdateGetHighScoreData();
    void CancelGetHighScoreData();
    void UpdateWorkingDisplay();
    void DisplayComError();

    const char* GetName() const { return m_sName; }
    // The field's short answer to a character it cannot take, shown in place of the name; "" when none.
    const char* GetNotice() const { return m_sNotice; }
    bool IsNameSelected() const { return m_bSelected; }
    bool IsWorking() const { return m_bWorking; }
    bool IsShowingError() const { return m_bShowingError; }
    bool IsGettingData() const { return m_bGettingData; }

private:
    void AddGuiControls2(const char* buttonSet, int raise);
    void Close(int command);
    void SetCursor(bool on);
    void RebuildName();
    int NameUnits() const;
    void ShowNotice(bool full);
    // Puts the name in the field on the game's row; false when no row took it.
    bool KeepName();

    char m_sNotice[128];
    DWORD m_dwNoticeEnd;

    char m_sName[NAME_UNITS];
    unsigned short m_wsName[NAME_UNITS];
    int m_nLeadByte;
    bool m_bCursorOn;
    // The name as it stands is selected (the remembered name when the box opens, or Ctrl+A): a
    // typed character replaces it, Backspace clears it.
    bool m_bSelected = false;
    DWORD m_dwCursorTime;
    bool m_bWorking;
    bool m_bGettingData;
    bool m_bShowingError;
    bool m_bPopAtOnce;
    bool m_bStepSucceeded;
    int m_nWorkingFrame;
    int64_t m_int64WorkingFrameTime;
    int64_t m_int64GetStartTime;
    int m_nGetStep;
    int m_aryStatus[NUM_TABLES];
    bool m_bFlipping;
    bool m_bNoCursor;
    bool m_bCheater;
    // The score's row went into its table as the box opened; the answer renames it.
    bool m_bRowKept = false;
};

// Opens the score-name dialog over a darkened screen when the game was played without cheats and a
// table exists; nothing calls it, since games end through the score-name command instead.
bool Utils_GetScoreNameIfNeeded(int mode, int level);
