// One cell of the letter grid: its letter, its place, its tile sprite and the power-up sprite it
// may carry, with the mode rules that create random power-ups and the level's power-up counts.
#pragma once
#include "core/puzzle/GridModel.h"
#include "core/puzzle/TileValues.h"

class CDynamic;

// Sprite ids of the grid.
enum { SPRITEID_GRIDTILE = 301, SPRITEID_POWERUP = 306 };

// The tile logic's states.
enum {
    GRIDTILE_SPIN_START = 10001,
    GRIDTILE_SPINNING = 10002,
    GRIDTILE_SELECT = 10003,
    GRIDTILE_SELECTED = 10004,
    GRIDTILE_UNSELECT = 10005,
    GRIDTILE_AT_REST = 10006,
    GRIDTILE_FLIP_START = 10007,
    GRIDTILE_FLIP_OUT = 10008,
    GRIDTILE_FLIP_IN = 10009,
};

// Where the grid keeps its values in a sprite's logic record: the cell in user pointer 0, the
// power-up id in user word 0 of a power-up sprite, a spinning tile's stop time in user word 1.
enum { GRIDLOGIC_PTR_CELL = 0, GRIDLOGIC_USER_POWERUP = 0, GRIDLOGIC_USER_STOPTIME = 1 };


// The image set of a power-up id, null for an unknown id.
const char* GridLetter_GetPowerupImageSetName(int id);

class CGridLetter {
public:
    enum { SAVE_SIZE = 16 };

    CGridLetter();
    ~CGridLetter();

    void Clear();
    bool Init(int col, int row);
    void Term();

    bool SetLetter(int code);
    int GetLetter() const { return m_nLetter; }
    int GetCol() const { return m_nCol; }
    int GetRow() const { return m_nRow; }
    int GetUpperChar() const;
    bool IsValid() const { return m_pSprite != nullptr; }
    int GetCoordX() const;
    int GetCoordY() const;
    CDynamic* GetSprite() const { return m_pSprite; }
    CDynamic* GetPowerupSprite() const { return m_pPowerupSprite; }
    int GetPowerupID() const;
    int GetSpriteLogicState() const;
    bool SetSpriteLogicState(int state);
    bool SetSpriteLogicStateUnlessState(int state, int unless);
    void RemovePowerupSprite();

    int AddRandomPowerup(bool flag);
    int AddRandomClassicPowerup(bool flag);
    int AddRandomStrategyPowerup();
    int AddRandomPartyPowerup();
    // Puts a power-up of that id on the cell at (x, y); false without a tile or for an unknown id.
    bool AddPowerup(int id, int x, int y);

    unsigned char* Save(unsigned char* out) const;
    // Takes the record's letter and power-up; the cell keeps its own place in the grid.
    unsigned char* Load(unsigned char* in);

    // How the current mode places random power-ups (GridModel.h).
    static GridPowerupRules_struct GetPowerupRules();
    static void ResetPowerupCounts(bool keepUseCounts);
    static void IncPowerupedUseCount(int id);
    static bool IsPowerupAlreadyUsedForVowel(int code);
    static unsigned char* SavePowerupCounts(unsigned char* out);
    static unsigned char* LoadPowerupCounts(unsigned char* in);
    static int GetPowerupUsedCount(int id);
    static int GetPowerupAddedCount(int id);

private:
    static int GetPowerupCap();
    int PlaceRandomPowerup(int kind, bool learning);

    CDynamic* m_pSprite;
    CDynamic* m_pPowerupSprite;
    int m_nLetter;
    int m_nCol;
    int m_nRow;

    static int s_aPowerupUsed[POWERUP_COUNT];
    static int s_aPowerupAdded[POWERUP_COUNT];
};
