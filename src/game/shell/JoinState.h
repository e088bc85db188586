// The party lobby (JOIN, 34): the player edits the name the others see, picks one of 40 faces, sees
// the online ID and the lifetime party record, and can enter a game code, fetch another ID's record
// (to move an identity to this computer), have the IDs tied to an address mailed there, tie an
// address to the ID, read help, go back to the title or join a game. A join that works switches
// Party mode on and starts the game; leaving for any other screen ends the party connection.
#pragma once
#include "game/online/PlayerStatsComm.h"
#include "game/puzzle/PatNum.h"
#include "game/shell/BaseState.h"
#include "game/shell/BasicEditCtrl.h"

class CQorGuiMgr;

class CJoinState : public CBaseState {
public:
    enum { NAME_FIELD = 1001, MAX_NAME = 32, NUM_MEDALS = 4 };

    CJoinState();
    ~CJoinState() override;

    bool Init(UINT id, int param, void* data, UINT flags) override;
    void Term() override;
    void Clear() override;
    bool OnEnter(UINT fromId) override;
    bool OnExit(UINT toId) override;
    bool OnUpdate() override;
    bool OnPush(UINT pushedId) override;
    bool OnPop(UINT poppedId) override;
    bool OnCommand(WORD notify, DWORD id, LPARAM param) override;
    bool OnChar(int ch, LONG flags) override;
    bool OnUniChar(UINT ch, LONG flags) override;
    bool OnKeyDown(int ch, LONG key) override;
    bool OnLButtonDown(WORD flags, int x, int y) override;
    bool OnRePaint(bool fromDialog) override;

    void AddGuiControls();
    void DrawMainObjects();
    void DrawName();
    void DrawIDLine();
    void DrawAvatar();
    void DrawStats();
    void DrawLabels();

    CBasicEditCtrl* GetNameField() { return &m_NameEdit; }
    // The lobby's controls.
    static CQorGuiMgr* GetGui();
    // The font size of the lifetime score: smaller as the text grows.
    static int GetScoreTextSize(int length);

private:
    // Runs the lobby's own update twice, so the pressed button is drawn released.
    void Redraw();
    void FinishGetStats();

    CBasicEditCtrl m_NameEdit;
    CPatNum m_aryMedals[NUM_MEDALS];
    // The record read again on coming back from a table, and the one shown meanwhile, which stays
    // when the read fails (the server that lost the link may be gone): no box says so.
    bool m_bRereading = false;
    PlayerStatsRecord_struct m_ShownRecord;
};
