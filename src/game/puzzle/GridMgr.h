// The letter grid of the play screen: up to 20 x 20 cells of letter tiles that the player chains
// into words. It converts between cells and pixels, counts letters, vowels and power-ups for the
// letter chooser and the tips, starts the letter spin, and saves and loads its cells.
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
    enum { SAVE_SIZE = 4 + MAX_CELLS * CGridLetter::SAVE_SIZE + POWERUP_COUNT * 8 };

    CGridMgr();
    ~CGridMgr();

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
    bool SetLetterAtCow(int col, int row, int code);
    bool SetLetterAtCoord(int x, int y, int code);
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

    // The power-up on a cell: on a Party grid the model's, which its badge shows; otherwise its
    // badge's. POWERUP_NONE outside the grid.
    int GetPowerupAtCow(int col, int row);
    int GetNumPowerups();
    bool ExistPowerup(int id);
    int RemovePowerup(int id);
    CGridLetter* GetGridLetterWithMultiPowerup();
    CGridLetter* GetGridLetterWithVowelPowerup();
    CGridLetter* GetGridLetterWithTokenPowerup();

    int GetNumCellsWithLetter(int code);
    int GetNumNeighborCells(int col, int row);
    int GetNumNeighborCellsWithLetter(int col, int row, int code);
    int GetNumNeighborCellsWithVowel(int col, int row);

    unsigned char* Save(unsigned char* out);
    unsigned char* Load(unsigned char* in);

    // A Party grid is a model the party server deals (GridModel.h): its tiles land on the model's
    // letters and carry the model's power-ups, so the server, which keeps the same model, sees the
    // same grid. Init leaves it; the deal starts it.
    bool IsModelled() const { return m_bModelled; }
    const CGridModel& GetModel() const { return m_Model; }
    void DealModel(uint64_t seed, const char* phrase);
    void ShuffleModel();
    // The chain's word as the model spells and scores it (its text in capitals), without taking
    // it; false off a Party grid or for cells that are not a chain there.
    bool ScoreModelWord(const int* cols, const int* rows, int count, char text[CGridModel::MAX_WORD_TEXT],
        WordScore_struct* score) const;
    // The word on these cells taken into the model, and the model's power-ups shown.
    bool TakeModelWord(const int* cols, const int* rows, int count);

private:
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
    bool m_bModelled;
    CGridModel m_Model;
};

extern CGridMgr g_GridMgr;
