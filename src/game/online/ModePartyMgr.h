// The rules of Party mode: the round manager and the chat panel wired into the play screen's frame,
// the party play buttons, the party's game commands, the party layout and the end-of-round standings
// table. Party mode has no turns or tokens; its game is saved no further than the base's block.
#pragma once
#include "game/puzzle/ModeMgr.h"

class CModePartyMgr : public CModeMgr {
public:
    CModePartyMgr();
    ~CModePartyMgr() override;
    bool Init(int mode) override;
    void Term() override;
    void ResetForNewLevel() override;
    void Update() override;
    void Draw() override;
    bool OnGameCommand(int command, int param, int extra) override;
    void AddButtons() override;
    void EraseCurrentWord() override;
    void DrawEndLevel() override;
    void DrawGameOver() override;
    bool OnRestore() override;
    bool OnScreenChange() override;

    static void DrawCellStrings(int column, int row, const char* name, const char* value, uint32_t colour);
};

extern CModePartyMgr g_ModePartyMgr;
