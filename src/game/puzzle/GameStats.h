// The word statistics of the current level and game: words made, letters in them, phrase letters
// they revealed, and the best word with its points. The Strategy bonus reads the level's average
// word length, the high-score row the game's.
#pragma once

class CGameStats {
public:
    enum { WORD_SIZE = 14, SAVE_SIZE = 60 };

    CGameStats() { Clear(); }
    void Clear();
    bool Init();
    void Term() { Clear(); }
    void ResetLevelStats();
    void AddWord(const char* text, int points);
    void IncPhraseLettersRevealed();
    float GetAverageLevelWordLength() const;
    float GetAverageTotalWordLength() const;

    int GetLevelWords() const { return m_nLevelWords; }
    int GetTotalWords() const { return m_nTotalWords; }
    int GetLevelPhraseLetters() const { return m_nLevelPhraseLetters; }
    int GetTotalPhraseLetters() const { return m_nTotalPhraseLetters; }
    const char* GetLevelBestWord() const { return m_sLevelBestWord; }
    const char* GetTotalBestWord() const { return m_sTotalBestWord; }
    int GetLevelBestWordPoints() const { return m_nLevelBestWordPoints; }
    int GetTotalBestWordPoints() const { return m_nTotalBestWordPoints; }

    unsigned char* Save(unsigned char* out) const;
    unsigned char* Load(unsigned char* in);

private:
    float m_fLevelLetters;
    float m_fTotalLetters;
    int m_nLevelWords;
    int m_nTotalWords;
    int m_nLevelPhraseLetters;
    int m_nTotalPhraseLetters;
    char m_sLevelBestWord[WORD_SIZE];
    char m_sTotalBestWord[WORD_SIZE];
    int m_nLevelBestWordPoints;
    int m_nTotalBestWordPoints;
};

extern CGameStats g_GameStats;
