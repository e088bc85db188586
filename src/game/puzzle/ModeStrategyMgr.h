// The rules of Strategy mode: no turns but tokens, which pay for every found word and for the four
// tools (shuffle, big word, phrase hint, buy a vowel) at the level's prices; bonus tokens at the
// level's end grow with the average word length; the game ends when the tokens are gone and every
// animation has settled.
#pragma once
#include "game/puzzle/ModeMgr.h"
#include "platform/win/WinTypes.h"

class CModeStrategyMgr : public CModeMgr {
public:
    CModeStrategyMgr();

    bool Init(int mode) override;
    void Term() override;
    void Clear() override;
    void ResetForNewLevel() override;
    void Update() override;
    void Draw() override;
    bool OnGameCommand(int command, int param, int) override;
    void GiveBonusAtOnce(int command) override;
    // The bonus tokens still counting up go onto the tokens at once.
    void SettleForSave() override;
    unsigned char* Save(unsigned char* out) override;
    unsigned char* Load(unsigned char* in) override;
    void AddButtons() override;
    void EraseCurrentWord() override;
    void DrawEndLevel() override;
    void DrawGameOver() override;

    // Bonus tokens still to be counted in, one per 100 ms.
    void AddTokens(int n) { m_nPendingTokens += n; }
    int GetPendingTokens() const { return m_nPendingTokens; }
    bool IsOutOfTokensPosted() const { return m_bOutOfTokensPosted; }
    // 10 for an average word of 3 letters or less, 25 for 7 or more, linear between, half up.
    static int GetEndLevelBonusTokens();
    static int GetEndLevelBonusTokens(float average);
    // Disables the tool button when the tokens are below its cost or the player is not in play.
    static void UpdateButton(int id, int cost);

private:
    // A tool whose cost is above the tokens held plays the bad-click sound and does nothing more.
    static bool CanAfford(int cost);
    void UpdateOutOfTokens();

    bool m_bOutOfTokensPosted;
    DWORD m_dwCheckDelay;
    DWORD m_dwCountUpTimer;
    int m_nPendingTokens;
};

extern CModeStrategyMgr g_ModeStrategyMgr;
