// The rules object of the play screen: one per play mode (Classic, Strategy, Party), reached
// through g_pModeMgr. The base updates and draws what every mode shares, shows the level-end and
// game-over signs, and turns the guess commands into play-screen commands. This file also holds the
// game commands the play screen's buttons and signs send to the rules object.
#pragma once
#include "game/kit/CommandIds.h"
#include "platform/win/Rect.h"
#include "platform/win/WinTypes.h"

class CImage;
class CQorGuiMgr;

// Sprite ids of the level's end.
enum { SPRITEID_LEVELENDSIGN = 601, SPRITEID_GAMEOVERSIGN = 701 };

// What the rules objects ask of the play screen, which lives in the layer above them. The play
// screen fills it in while it exists; every field is null or false otherwise.
struct PlayScreenLink_struct {
    CQorGuiMgr* pGui; // the play screen's controls, where the mode buttons go
    bool (*ExistCommandDelay)();
    bool (*ExistSubStateDelay)();
};
extern PlayScreenLink_struct g_PlayScreenLink;

// A fixed tile of a mode's screen layout: frame 1 of the set, centred at (x, y).
struct ModeLayoutTile_struct {
    const char* sSet;
    int x, y;
};

class CModeMgr {
public:
    CModeMgr();
    // The game holds its modes through this base, so each mode's own members go with it.
    virtual ~CModeMgr() = default;

    // False for a mode outside 0..2; otherwise resets, keeps the mode, draws and adds the buttons.
    virtual bool Init(int mode);
    virtual void Term();
    virtual void Clear();
    virtual void ResetForNewLevel() { }
    virtual void Update();
    // Redraws the play screen's fixed layer: background, then grid, chain, board, meter, tracker.
    virtual void Draw();
    // True when the command was handled here and the play screen is to do nothing more with it.
    virtual bool OnGameCommand(int command, int param, int);
    virtual unsigned char* Save(unsigned char* out);
    virtual unsigned char* Load(unsigned char* in);
    virtual void AddButtons() { }
    virtual void EraseCurrentWord() { }
    virtual void DoEndLevel();
    virtual void DrawEndLevel();
    virtual bool IsDoingEndLevel();
    virtual void DrawEndLevelText(CImage* image, const char* text, const tagRECT& rect, int size, int flags);
    virtual void DoGameOver();
    virtual void DrawGameOver();
    virtual bool IsDoingGameOver();
    virtual void DrawGameOverText(CImage* image, const char* text, const tagRECT& rect, int flags);
    virtual bool OnRestore();
    virtual bool OnScreenChange();

    int GetPlayMode() const { return m_nPlayMode; }

    // A won level's two bonuses, the bonus sign's (GCMD_BONUS_SIGN, a phrase found letter by letter)
    // and the level-end sign's (GCMD_LEVEL_BONUS), are each given once. A game saved on its way to
    // the next level cannot wait for the signs: GiveBonusAtOnce puts the one not yet given straight
    // into the figures. SettleForSave counts in what the mode still counts up bit by bit.
    void ClearEndLevelBonuses() { m_bSignBonusGiven = m_bLevelBonusGiven = false; }
    bool IsBonusGiven(int command) const;
    virtual void GiveBonusAtOnce(int) { }
    virtual void SettleForSave() { }

    // The player ended this game from the menu: the game-over sign says so rather than a reason of
    // the rules. Cleared when a new game starts.
    static bool s_bEndedByPlayer;
    // The reason frame of "GAME_GAMEOVER_REASON" the game-over sign shows (0 before one is drawn).
    static int GetGameOverReason() { return s_nGameOverReason; }
    static void ResetGameOverReason() { s_nGameOverReason = 0; }

protected:
    static int s_nGameOverReason;
    // Adds the layout's tiles to the fixed layer; nothing while the engine does not run.
    static void AddLayoutTiles(const ModeLayoutTile_struct* tiles, int count);
    // The level-end sign from frame fromFrame of "GAME_ENDLEVEL" with its first two rows written (the
    // level's best word, upper-cased and in the wide box when longer than five letters, and its
    // points); the sign to write the mode's own rows on, or null. wide tells which box the word took.
    CImage* DrawEndLevelBestWord(int fromFrame, bool* wide);
    // The game-over sign with the reason picture of that frame of "GAME_GAMEOVER_REASON".
    void DrawGameOverReason(int reasonFrame);
    // A sprite button of the play screen's controls, owned by them; nothing without the play screen.
    static void AddButton(int command, int x, int y, const char* setName);
    // Copies frame 0 (or the given frame) of a sign's set onto its frame 1, alpha included; the
    // written-on copy, or null when either frame is missing.
    static CImage* PrepareSign(const char* setName, int fromFrame);
    // Repaints the current-word panel: the background strip, then the panel's tile.
    static void ErasePanel(const char* setName, int frame);

    // Records that the bonus of command has been given.
    void NoteBonusGiven(int command);

    int m_nPlayMode;
    bool m_bSignBonusGiven;
    bool m_bLevelBonusGiven;
};

// The rules object of the current mode.
extern CModeMgr* g_pModeMgr;
