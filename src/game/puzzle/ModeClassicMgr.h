// The rules of Classic mode: turns per level (the play screen counts them), the guess meter, the
// Classic screen's plates and buttons, the end-of-level bonus of turns left times the best word's
// points, and the Classic level-end and game-over signs.
#pragma once
#include "game/puzzle/ModeMgr.h"

class CModeClassicMgr : public CModeMgr {
public:
    CModeClassicMgr();

    bool Init(int mode) override;
    void Term() override;
    void Draw() override;
    bool OnGameCommand(int command, int param, int) override;
    void GiveBonusAtOnce(int command) override;
    void AddButtons() override;
    void EraseCurrentWord() override;
    void DrawEndLevel() override;
    void DrawGameOver() override;

    // Turns left times the level's best word's points.
    static int GetEndLevelBonus();
};

extern CModeClassicMgr g_ModeClassicMgr;
