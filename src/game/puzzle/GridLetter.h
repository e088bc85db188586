// One cell of the letter grid as the screen shows it: its place, its tile sprite and the badge
// sprite of its power-up. The cell's letter and power-up are the grid model's (GridMgr.h); the tile
// and the badge only show them.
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
    CGridLetter();
    ~CGridLetter();

    void Clear();
    bool Init(int col, int row);
    void Term();

    // The grid's letter and power-up on this cell.
    int GetLetter() const;
    int GetUpperChar() const;
    int GetCol() const { return m_nCol; }
    int GetRow() const { return m_nRow; }
    bool IsValid() const { return m_pSprite != nullptr; }
    int GetCoordX() const;
    int GetCoordY() const;
    CDynamic* GetSprite() const { return m_pSprite; }
    CDynamic* GetPowerupSprite() const { return m_pPowerupSprite; }
    // The power-up id the badge shows, POWERUP_NONE without one.
    int GetPowerupID() const;
    int GetSpriteLogicState() const;
    bool SetSpriteLogicState(int state);
    bool SetSpriteLogicStateUnlessState(int state, int unless);

    // The tile shows the letter; false without a tile or an image set for it.
    bool ShowLetter(int code);
    // A badge showing the power-up at (x, y); false without a tile or for an unknown id.
    bool ShowPowerup(int id, int x, int y);
    void RemovePowerupSprite();

private:
    CDynamic* m_pSprite;
    CDynamic* m_pPowerupSprite;
    int m_nCol;
    int m_nRow;
};
