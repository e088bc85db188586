// A search path; see the header.
#include "game/puzzle/WordSearch.h"

#include "game/puzzle/LetterUtils.h"

// Three parallel arrays hold a path's letter codes, columns and rows, and one length says how many
// entries count; clearing resets only that length.
CWordSearch g_BestWord;

bool CWordSearch::AddLetterCow(int code, int col, int row)
{
    // A full path refuses the letter and stays unchanged.
    if (m_nLength >= MAX_LENGTH)
        return false;
    m_aLetters[m_nLength] = code;
    m_aCols[m_nLength] = col;
    m_aRows[m_nLength] = row;
    m_nLength++;
    return true;
}

bool CWordSearch::ExistCow(int col, int row) const
{
    for (int i = 0; i < m_nLength; i++)
        if (m_aCols[i] == col && m_aRows[i] == row)
            return true;
    return false;
}

void CWordSearch::Copy(const CWordSearch& other)
{
    m_nLength = other.m_nLength;
    // Entries beyond the length are left alone, since the accessors do not read them.
    for (int i = 0; i < m_nLength; i++) {
        m_aLetters[i] = other.m_aLetters[i];
        m_aCols[i] = other.m_aCols[i];
        m_aRows[i] = other.m_aRows[i];
    }
}

bool CWordSearch::GetWordString(char* out) const
{
    if (!out)
        return false;
    for (int i = 0; i < m_nLength; i++) {
        char ch = (char)LU_LetterToUpperChar(m_aLetters[i]);
        *out++ = ch;
        // The string can be longer than the path: Q, I, T becomes QUIT.
        if (ch == 'Q')
            *out++ = 'U';
    }
    *out = 0;
    return true;
}
