// The letter grid of the play screen: its model (GridModel.h), which owns every cell's letter and
// power-up and the level's power-up counts in every mode, and the cells' tiles and badges that show
// it (up to 20 x 20 of them, the play screen's 7 x 7). It converts between cells and pixels, plays
// the model's rules as the game calls for them and shows what they change, counts letters, vowels
// and power-ups for the tips, starts the letter spin, and saves and loads the model.
#pragma once
#include <cstdint>

#include "game/puzzle/GridLetter.h"
#include "core/puzzle/GridModel.h"

struct GridInit_struct {
    int nItemWidth;
    int nItemHeight;
    int nRows;
    int nCols;
    int nSpacingX;
    int nSpacingY;
    int nOriginX;
    int nOriginY;
};

class CGridMgr {
public:
    enum { MAX_COLS = 20, MAX_ROWS = 20, MAX_CELLS = MAX_COLS * MAX_ROWS, OUTSIDE = 0xFFFF };
    // A flag, then the model's block (20 x 20 cell records and the counts).
    enum { SAVE_SIZE = 4 + CGridModel::SAVE_SIZE };

    CGridMgr();
    virtual ~CGridMgr();

    virtual bool Init(GridInit_struct* init);
    virtual void Term();
    virtual void Clear();

    int GetNumRows() const { return m_nRows; }
    int GetNumCols() const { return m_nCols; }
    int GetNumCells() const { return m_nRows * m_nCols; }
    int GetCellWidth() const { return m_nPitchX; }
    int GetCellHeight() const { return m_nPitchY; }
    int GetItemDrawX(int col) const;
    int GetItemDrawY(int row) const;
    int CoordToCol(int x) const;
    int CoordToRow(int y) const;
    bool IsCoordInGrid(int x, int y) const;
    CGridLetter* GetGridLetterAtCow(int col, int row);
    CGridLetter* GetGridLetterAtCoord(int x, int y);
    int GetLetterAtCow(int col, int row);
    // The cell's letter, shown on its tile; false without a tile or an image set for the letter.
    bool SetLetterAtCow(int col, int row, int code);
    bool SetLetterAtCoord(int x, int y, int code);
    // The letter the turning tile at (x, y) lands on, shown on it: on a Party grid the model's, which
    // landed it with the word; otherwise the rules' for its cell at this moment, kept in the model.
    int LandLetterAtCoord(int x, int y);
    void FillRandom();

    void Update();
    void Draw() { m_bDirty = false; }
    bool IsDirty() const { return m_bDirty; }
    void SetDirty() { m_bDirty = true; }

    void SetAllSpriteLogicStates(int state);
    void SetAllSpriteLogicStatesUnlessState(int state, int unless);
    void DoLetterSpinningSequence(unsigned long start, unsigned long stop);
    bool IsDoingLetterSpinningSequence() const;
    bool AreAnyLettersFlipping() const;

    // The model's power-up on a cell, which its badge shows; POWERUP_NONE outside the grid.
    int GetPowerupAtCow(int col, int row);
    int GetNumPowerups();
    bool ExistPowerup(int id);
    // Each changes the model and shows the change. RemovePowerup answers how many cells lost one.
    int RemovePowerup(int id);
    bool PlacePowerup(int col, int row, int id);
    // The current mode's random power-up on the cell once its chance has come up (of a kind of
    // GRIDRULES_*, outside the learning words, when one is given): its id, or POWERUP_NONE.
    int PlaceRandomPowerup(int col, int row, int kind = 0);
    // A word's first letter tried, and the new power-up its cells may bring (GridModel.h).
    void TryFirstLetter(int first);
    int PlaceWordPowerup(const int* cols, const int* rows, int count, bool special);
    // A tile starts to spin or flip: its shown power-up goes with it. A Party grid's model keeps its
    // own (the server's does too) and shows it again after the next word.
    void TakePowerupOffTurningTile(int col, int row);
    // How the current mode places random power-ups.
    static GridPowerupRules_struct GetPowerupRules();
    // The level's power-up counts, the model's.
    void CountPowerupUse(int id);
    void ResetPowerupCounts(bool keepUseCounts);
    int GetPowerupUsedCount(int id) const { return m_Model.GetPowerupUsed(id); }
    int GetPowerupAddedCount(int id) const { return m_Model.GetPowerupAdded(id); }
    bool IsPowerupAlreadyUsedForVowel(int code) { return m_Model.IsVowelPowerupUsed(code); }
    CGridLetter* GetGridLetterWithMultiPowerup();
    CGridLetter* GetGridLetterWithVowelPowerup();
    CGridLetter* GetGridLetterWithTokenPowerup();

    int GetNumCellsWithLetter(int code);
    int GetNumNeighborCells(int col, int row);
    int GetNumNeighborCellsWithLetter(int col, int row, int code);
    int GetNumNeighborCellsWithVowel(int col, int row);

    unsigned char* Save(unsigned char* out);
    unsigned char* Load(unsigned char* in);
    // The model's letter draws on the game's world (GridDraws.h's LU_GetRandom*).
    CLetterDraws& GetDraws() { return m_Model.GetDraws(); }
    CGridDrawSource& GetDrawSource() { return m_Model.GetDrawSource(); }

    // A Party grid's model is dealt as the party server deals it, on a world of its own, and takes
    // each word whole, so the server, which keeps the same model, sees the same grid. Init leaves
    // it for the game's own world; the deal starts it.
    bool IsPartyGrid() const { return m_bPartyGrid; }
    const CGridModel& GetModel() const { return m_Model; }
    void DealModel(uint64_t seed, const char* phrase);
    void ShuffleModel();
    // The chain's word as the model spells it (its text in capitals), without taking it; false off
    // a Party grid or for cells that are not a chain there.
    bool SpellModelWord(const int* cols, const int* rows, int count, char text[CGridModel::MAX_WORD_TEXT]) const;
    // The word on these cells taken into the model, and the model's power-ups shown.
    bool TakeModelWord(const int* cols, const int* rows, int count);

private:
    // The badges made and removed to show the model's power-ups.
    void ShowModelPowerups();

    CGridLetter* FindPowerup(int lowId, int highId);
    // Visits the cells of the 3 x 3 block centred on (col, row) that lie in the grid.
    template <typename Fn> int CountNeighbors(int col, int row, Fn test);

    int m_nItemWidth;
    int m_nItemHeight;
    int m_nRows;
    int m_nCols;
    int m_nSpacingX;
    int m_nSpacingY;
    int m_nPitchX;
    int m_nPitchY;
    int m_nOriginX;
    int m_nOriginY;
    int m_nExtentWidth;
    int m_nExtentHeight;
    int m_nLeft;
    int m_nTop;
    int m_nRight;
    int m_nBottom;
    CGridLetter m_aCells[MAX_CELLS]; // column-major: cell (c, r) is c * 20 + r
    bool m_bDirty;
    bool m_bPartyGrid;
    CGridModel m_Model;
};

extern CGridMgr g_GridMgr;
