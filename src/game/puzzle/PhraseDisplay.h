// The phrase board: the hidden phrase of the level as up to three centred lines of twenty cells
// above the letter grid. It lays the phrase out, reveals letters for found words, bought vowels and
// hints, judges a guess of the whole phrase, flies the cells in and out, draws its bars and the
// category and credit line, and saves itself into the saved game. The create-phrase screen uses
// it to preview a phrase being typed.
#pragma once
#include "game/puzzle/PhraseLetter.h"
#include "platform/win/WinTypes.h"

class CPhrase;

enum {
    PHRASEDISPLAY_MAX_CELLS = 60,
    PHRASEDISPLAY_MAX_LINES = 3,
    PHRASEDISPLAY_COLUMNS = 20,
    PHRASEDISPLAY_PITCH_X = 32,
    PHRASEDISPLAY_PITCH_Y = 34,
    PHRASEDISPLAY_LEFT = 211,
    PHRASEDISPLAY_BARS_X = 515,
};

// The saved block of the board.
const int PHRASEDISPLAY_SAVE_SIZE = 16 + PHRASEDISPLAY_MAX_CELLS * PHRASELETTER_SAVE_SIZE;

class CPhraseDisplay {
public:
    CPhraseDisplay();
    ~CPhraseDisplay();
    CPhraseDisplay(const CPhraseDisplay&) = delete;
    CPhraseDisplay& operator=(const CPhraseDisplay&) = delete;

    // Forgets the cells without removing their sprites.
    void Clear();
    // Removes every cell's sprite.
    void Term();
    // Empties the board while the cells' sprites finish what they are doing.
    void RemoveLettersButNotSprites();

    // Lays the phrase out after the cells already on the board; false for a null phrase.
    bool Init(CPhrase* phrase);
    CPhraseLetter* AddPhraseLetter(int x, int y, char ch);
    // One step of the word wrap: out gets the line from start; the start of the next line, or 0
    // when this was the last.
    int GetSubLine(const char* text, int start, int width, char* out) const;
    int GetNumLinesInPhrase() const;
    bool IsFull() const { return m_bFull; }
    // Whether text stands on the board whole: every word on one line, the lines no more than the
    // board has. A text that does not is never shown cut.
    bool FitsBoard(const char* text) const;
    CPhrase* GetPhrase() const { return m_pPhrase; }
    int GetNumLetters() const { return m_nNumLetters; }
    CPhraseLetter* GetLetter(int index);

    int RevealLetter(int code, DWORD start, DWORD step);
    bool IsLetterAlreadyRevealed(int code) const;
    int RevealAllLetters(DWORD step);
    int RevealNonAlphaLetters(DWORD step);
    int GetRandomHiddenLetter() const;
    CPhraseLetter* GetFirstPhraseLetter(char ch);
    int GetNumHiddenLetters() const;
    int GetNumRevealingLetters() const;
    int GetNumFlyingLetters() const;
    int GetPercentRevealed() const;
    bool GiveHint();
    bool GuessPhrase(const char* text) const;
    void RatePhrase(int rating);

    int FlyInPhraseLetters(DWORD start, DWORD step);
    int FlyOutPhraseLetters(DWORD start, DWORD step);

    void Erase();
    void Draw();
    void DrawCategoryAndCredit();

    // PHRASEDISPLAY_SAVE_SIZE bytes; Save needs a phrase on the board.
    unsigned char* Save(unsigned char* out) const;
    unsigned char* Load(unsigned char* in);

private:
    int RevealWhere(bool (*pick)(const CPhraseLetter&), DWORD step);

    CPhrase* m_pPhrase; // not owned: it belongs to the phrase library
    int m_nNumLetters;
    CPhraseLetter m_Letters[PHRASEDISPLAY_MAX_CELLS];
    bool m_bFull;
    bool m_bReserved; // kept in the saved game only
};

extern CPhraseDisplay g_PhraseDisplay;
// The category and credit typed on the phrase-creation screen (which fills them), shown above the
// board while that screen runs.
extern char g_sCategory[64];
extern char g_sCredit[64];
