// The best-word search; see the header.
#include "game/puzzle/GridSearch.h"

#include "game/puzzle/GridMgr.h"
#include "game/puzzle/LetterChain.h"
#include "game/puzzle/LetterUtils.h"
#include "game/kit/ShellGlobals.h"
#include "game/kit/Sounds.h"
#include "game/kit/UtilsSprites.h"
#include "core/word/QorWordMgr.h"

bool CGridSearch::Init(int cols, int rows, int fill)
{
    if (cols < 0 || cols > MAX_SIZE || rows < 0 || rows > MAX_SIZE)
        return false;
    m_nCols = cols;
    m_nRows = rows;
    FillCells(fill);
    ClearAllTags();
    return true;
}

bool CGridSearch::Init(CGridMgr* grid)
{
    if (!grid || grid->GetNumCells() <= 0 || !Init(grid->GetNumCols(), grid->GetNumRows(), 0))
        return false;
    for (int col = 0; col < m_nCols; col++)
        for (int row = 0; row < m_nRows; row++)
            SetValueAtCow(col, row, grid->GetLetterAtCow(col, row));
    return true;
}

bool CGridSearch::IsValidCow(int col, int row) const
{
    return col >= 0 && col < m_nCols && row >= 0 && row < m_nRows;
}

void CGridSearch::SetValueAtCow(int col, int row, int v)
{
    if (IsValidCow(col, row))
        m_aValues[col * MAX_SIZE + row] = v;
}

int CGridSearch::GetValueAtCow(int col, int row) const
{
    return IsValidCow(col, row) ? m_aValues[col * MAX_SIZE + row] : 0;
}

void CGridSearch::FillCells(int v)
{
    for (int col = 0; col < m_nCols; col++)
        for (int row = 0; row < m_nRows; row++)
            m_aValues[col * MAX_SIZE + row] = v;
}

void CGridSearch::ClearAllTags()
{
    for (int col = 0; col < m_nCols; col++)
        for (int row = 0; row < m_nRows; row++)
            m_aTags[col * MAX_SIZE + row] = 0;
}

int CGridSearch::GetUnTaggedValueFromPadDir(
    int col, int row, int dir, int fallback, int& outCol, int& outRow) const
{
    if (!IsValidCow(col, row))
        return fallback;
    int dc, dr;
    switch (dir) {
    case 1:
        dc = -1, dr = 1;
        break;
    case 2:
        dc = 0, dr = 1;
        break;
    case 3:
        dc = 1, dr = 1;
        break;
    case 4:
        dc = -1, dr = 0;
        break;
    case 6:
        dc = 1, dr = 0;
        break;
    case 7:
        dc = -1, dr = -1;
        break;
    case 8:
        dc = 0, dr = -1;
        break;
    case 9:
        dc = 1, dr = -1;
        break;
    default:
        return fallback;
    }
    outCol = col + dc;
    outRow = row + dr;
    return IsValidCow(outCol, outRow) ? GetValueAtCow(outCol, outRow) : fallback;
}

int CGridSearch::FindBestWord(CGridMgr* grid, CWordSearch& result)
{
    if (!grid || !Init(grid))
        return 0;
    m_nBestPoints = 0;
    m_BestPath.Clear();
    result.Clear();
    // A dictionary of the play alphabet always has its flat trie; without one nothing is found.
    const CQorWordIndex* index = g_WordMgr.GetIndex();
    if (!index)
        return 0;
    // Each tile's letter in the index and its neighbours with a letter, in the order of the
    // directions below, worked out once instead of at every step of every path.
    static const int dirs[8] = { 1, 2, 3, 4, 6, 7, 8, 9 };
    m_nLetterU = g_WordMgr.GetIndexLetter('U');
    for (int col = 0; col < m_nCols; col++)
        for (int row = 0; row < m_nRows; row++) {
            int cell = col * MAX_SIZE + row;
            char ch = (char)LU_LetterToUpperChar(GetValueAtCow(col, row));
            m_aCellChar[cell] = ch;
            m_aCellLetter[cell] = (signed char)g_WordMgr.GetIndexLetter(ch);
            m_aNumNext[cell] = 0;
            for (int dir : dirs) {
                int nextCol = 0, nextRow = 0;
                if (GetUnTaggedValueFromPadDir(col, row, dir, 0, nextCol, nextRow) != 0)
                    m_aNext[cell][m_aNumNext[cell]++] = (short)(nextCol * MAX_SIZE + nextRow);
            }
        }
    for (uint64_t& word : m_aVisited)
        word = 0;
    for (int row = 0; row < m_nRows; row++)
        for (int col = 0; col < m_nCols; col++) {
            int cell = col * MAX_SIZE + row;
            if (GetValueAtCow(col, row) == 0)
                continue;
            int node = Step(*index, CQorWordIndex::kRoot, cell);
            if (node >= 0)
                FindBestWord_Indexed(*index, 0, cell, node, 0);
        }
    result.Copy(m_BestPath);
    return result.GetWordLength();
}

int CGridSearch::Step(const CQorWordIndex& index, int node, int cell) const
{
    int letter = m_aCellLetter[cell];
    node = letter < 0 ? -1 : index.Child(node, letter);
    // A Q tile stands for QU.
    if (node >= 0 && m_aCellChar[cell] == 'Q')
        node = m_nLetterU < 0 ? -1 : index.Child(node, m_nLetterU);
    return node;
}

// Each step goes one letter down the dictionary's flat trie from the node of the path before it
// instead of looking the whole text up again; the path itself lives in m_aPath* and m_aVisited, so
// a step copies nothing and a tile already on the path is one bit test.
void CGridSearch::FindBestWord_Indexed(const CQorWordIndex& index, int depth, int cell, int node, int textLength)
{
    char ch = m_aCellChar[cell];
    m_sText[textLength++] = ch;
    if (ch == 'Q')
        m_sText[textLength++] = 'U';
    m_aPathCells[depth] = cell;
    int tiles = depth + 1;
    m_sText[textLength] = 0;
    // Every word counts, the ones that begin no longer word as much as the others; offensive words
    // are looked up only for a word that would be the best so far.
    if (tiles >= 3 && index.IsWord(node)) {
        int points = CLetterChain::GetPointsForWord(m_sText);
        if (points > m_nBestPoints && !g_BadWords.ExistWord(m_sText)) {
            m_nBestPoints = points;
            m_BestPath.Clear();
            for (int i = 0; i < tiles; i++) {
                int col = m_aPathCells[i] / MAX_SIZE, row = m_aPathCells[i] % MAX_SIZE;
                m_BestPath.AddLetterCow(GetValueAtCow(col, row), col, row);
            }
        }
    }
    if (tiles >= CWordSearch::MAX_LENGTH || !index.HasLongerWord(node))
        return;
    m_aVisited[cell >> 6] |= 1ull << (cell & 63);
    for (int i = 0; i < m_aNumNext[cell]; i++) {
        int next = m_aNext[cell][i];
        if (m_aVisited[next >> 6] & (1ull << (next & 63)))
            continue;
        int child = Step(index, node, next);
        if (child >= 0)
            FindBestWord_Indexed(index, tiles, next, child, textLength);
    }
    m_aVisited[cell >> 6] &= ~(1ull << (cell & 63));
}
