// One path through the letter grid for the best-word search: the letters with their cells.
#pragma once

class CWordSearch {
public:
    enum { MAX_LENGTH = 12 };

    CWordSearch() { Clear(); }
    ~CWordSearch() { Term(); }
    void Clear() { m_nLength = 0; }
    void Term() { Clear(); }

    int GetWordLength() const { return m_nLength; }
    bool AddLetterCow(int code, int col, int row);
    bool ExistCow(int col, int row) const;
    void Copy(const CWordSearch& other);
    int GetLetterAt(int i) const { return IsIndex(i) ? m_aLetters[i] : -1; }
    int GetColAt(int i) const { return IsIndex(i) ? m_aCols[i] : -1; }
    int GetRowAt(int i) const { return IsIndex(i) ? m_aRows[i] : -1; }
    // Upper case, with U after each Q; needs room for 2 x 12 characters and the terminator.
    bool GetWordString(char* out) const;

private:
    bool IsIndex(int i) const { return i >= 0 && i < m_nLength && i < MAX_LENGTH; }

    int m_nLength;
    int m_aLetters[MAX_LENGTH];
    int m_aCols[MAX_LENGTH];
    int m_aRows[MAX_LENGTH];
};

// The last best word found, whose tiles the finder then selects one by one.
extern CWordSearch g_BestWord;
