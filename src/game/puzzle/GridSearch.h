// The best-word search: copies the grid's letters and walks every path of neighbouring tiles
// depth-first, pruned where no stored word begins with the path, to find the highest-scoring word the grid
// allows. The play screen runs one for the Strategy big-word button.
#pragma once
#include <cstdint>

#include "game/puzzle/WordSearch.h"

class CGridMgr;
class CQorWordIndex;

class CGridSearch {
public:
    enum { MAX_SIZE = 20 };

    CGridSearch() { Clear(); }
    ~CGridSearch() { Term(); }
    void Clear() { m_nRows = m_nCols = 0; }
    void Term() { Clear(); }

    bool Init(int cols, int rows, int fill);
    bool Init(CGridMgr* grid);
    int GetNumRows() const { return m_nRows; }
    int GetNumCols() const { return m_nCols; }
    bool IsValidCow(int col, int row) const;
    void SetValueAtCow(int col, int row, int v);
    int GetValueAtCow(int col, int row) const;
    void FillCells(int v);
    void ClearAllTags();
    int GetUnTaggedValueFromPadDir(int col, int row, int dir, int fallback, int& outCol, int& outRow) const;
    int FindBestWord(CGridMgr* grid, CWordSearch& result);
    int GetBestPoints() const { return m_nBestPoints; }

private:
    // Adds the tile at cell (c * 20 + r) as the path's tile number depth: node is the dictionary
    // index's node of the path with that tile, textLength the length of the text before it in m_sText.
    void FindBestWord_Indexed(const CQorWordIndex& index, int depth, int cell, int node, int textLength);
    // The node below node for the letters of cell's tile (two for a Q), or -1.
    int Step(const CQorWordIndex& index, int node, int cell) const;

    int m_nRows;
    int m_nCols;
    int m_aValues[MAX_SIZE * MAX_SIZE]; // cell (c, r) at c * 20 + r
    int m_aTags[MAX_SIZE * MAX_SIZE];
    CWordSearch m_BestPath;
    int m_nBestPoints = 0;
    char m_sText[2 * CWordSearch::MAX_LENGTH + 1]; // the text of the path being walked
    // Each cell's tile as the search reads it: its character, its letter in the index (-1 for none)
    // and its neighbours with a tile.
    char m_aCellChar[MAX_SIZE * MAX_SIZE];
    signed char m_aCellLetter[MAX_SIZE * MAX_SIZE];
    short m_aNext[MAX_SIZE * MAX_SIZE][8];
    unsigned char m_aNumNext[MAX_SIZE * MAX_SIZE];
    int m_nLetterU = -1;
    // The path being walked, and its cells as bits (cell (c, r) is bit c * 20 + r).
    int m_aPathCells[CWordSearch::MAX_LENGTH];
    uint64_t m_aVisited[(MAX_SIZE * MAX_SIZE + 63) / 64];
};
