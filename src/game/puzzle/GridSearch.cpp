// The best-word search; see the header.
#include "game/puzzle/GridSearch.h"

#include "game/puzzle/GridMgr.h"
#include "game/puzzle/LetterChain.h"
#include "game/puzzle/LetterUtils.h"
#include "game/kit/ShellGlobals.h"
#include "game/kit/Sounds.h"
#include "game/kit/UtilsSprites.h"
#include "lib/word/QorWordMgr.h"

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
    for (uint64_t& word : m_aVisited)
        word = 0;
    for (int row = 0; row < m_nRows; row++)
        for (int col = 0; col < m_nCols; col++)
            if (GetValueAtCow(col, row) != 0)
                FindBestWord_Indexed(*index, 0, col, row, CQorWordIndex::kRoot, 0);
    result.Copy(m_BestPath);
    return result.GetWordLength();
}

// Each step goes one letter down the dictionary's flat trie from the node of the path before it
// instead of looking the whole text up again; the path itself lives in m_aPath* and m_aVisited, so
// a step copies nothing and a tile already on the path is one bit test.
void CGridSearch::FindBestWord_Indexed(
    const CQorWordIndex& index, int depth, int col, int row, int node, int textLength)
{
    int code = GetValueAtCow(col, row);
    char ch = (char)LU_LetterToUpperChar(code);
    int letter = g_WordMgr.GetIndexLetter(ch);
    node = letter < 0 ? -1 : index.Child(node, letter);
    m_sText[textLength++] = ch;
    if (ch == 'Q' && node >= 0) {
        int u = g_WordMgr.GetIndexLetter('U');
        node = u < 0 ? -1 : index.Child(node, u);
        m_sText[textLength++] = 'U';
    }
    // No stored word begins with this path.
    if (node < 0)
        return;
    m_aPathCodes[depth] = code;
    m_aPathCols[depth] = col;
    m_aPathRows[depth] = row;
    int tiles = depth + 1;
    m_sText[textLength] = 0;
    // Every word counts, the ones that begin no longer word as much as the others.
    if (tiles >= 3 && index.IsWord(node) && !g_BadWords.ExistWord(m_sText)) {
        int points = CLetterChain::GetPointsForWord(m_sText);
        if (points > m_nBestPoints) {
            m_nBestPoints = points;
            m_BestPath.Clear();
            for (int i = 0; i < tiles; i++)
                m_BestPath.AddLetterCow(m_aPathCodes[i], m_aPathCols[i], m_aPathRows[i]);
        }
    }
    if (tiles >= CWordSearch::MAX_LENGTH || !index.HasLongerWord(node))
        return;
    int cell = col * MAX_SIZE + row;
    m_aVisited[cell >> 6] |= 1ull << (cell & 63);
    static const int dirs[8] = { 1, 2, 3, 4, 6, 7, 8, 9 };
    for (int dir : dirs) {
        int nextCol = 0, nextRow = 0;
        if (GetUnTaggedValueFromPadDir(col, row, dir, 0, nextCol, nextRow) == 0)
            continue;
        int next = nextCol * MAX_SIZE + nextRow;
        if (m_aVisited[next >> 6] & (1ull << (next & 63)))
            continue;
        FindBestWord_Indexed(index, tiles, nextCol, nextRow, node, textLength);
    }
    m_aVisited[cell >> 6] &= ~(1ull << (cell & 63));
}
