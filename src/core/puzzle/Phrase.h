// One hidden phrase of the game (id, flags, use count, rating, category, text, credit) and the checks
// that decide whether a text fits the phrase board: at most three lines of twenty cells when broken at
// blanks, no word longer than a line, and only the characters the board has tiles for.
#pragma once
#include "std/FixedTypes.h"

#define PHRASE_NO_ID 0xFFFFFFFFu
#define PHRASE_MAX_CATEGORY 40
#define PHRASE_MAX_PHRASE 60
#define PHRASE_MAX_CREDIT 50

class CPhrase {
public:
    // Empty (no id, no text). Constant, so a table of records with static storage is laid out
    // zeroed when the program loads, with no code writing it.
    constexpr CPhrase() {}
    ~CPhrase();

    void Clear();
    void Term();
    // Fills the record; the result says whether the text can be played (it fits the board and the
    // record keeps all of it). With a missing id, category or phrase the record is left untouched.
    bool Init(DWORD id, const char* category, const char* phrase, const char* credit, DWORD flags);
    void Copy(CPhrase& other);

    DWORD GetID() const { return m_dwIDPlusOne - 1; }
    void SetID(DWORD id) { m_dwIDPlusOne = id + 1; }
    DWORD GetFlags() const { return m_dwFlags; }
    int GetUses() const { return m_nUses; }
    void SetUses(int n) { m_nUses = n; }
    void IncUses() { ++m_nUses; }
    int GetRating() const { return m_nRating; }
    void SetRating(int n) { m_nRating = n; }

    char* GetCategory() { return m_sCategory; }
    char* GetPhrase() { return m_sPhrase; }
    char* GetCredit() { return m_sCredit; }
    int GetPhraseLength() const;

    bool IsValid() const { return m_sPhrase[0] != 0; }
    bool ExistCredit() const { return m_sCredit[0] != 0; }
    bool IsSameCategory(const char* name) const;

private:
    // The id plus one (unsigned, so no id is 0): an empty record is all zero bytes, and a table of
    // empty records that Clear leaves alone stays on pages the system has never had to hand out.
    DWORD m_dwIDPlusOne = 0;
    DWORD m_dwFlags = 0; // kept and saved with the phrase; nothing reads its bits
    int m_nUses = 0; // times the phrase was picked for a level
    char m_sCategory[PHRASE_MAX_CATEGORY + 1] = {}; // upper case
    char m_sPhrase[PHRASE_MAX_PHRASE + 1] = {}; // lower case
    char m_sCredit[PHRASE_MAX_CREDIT + 1] = {};
    int m_nRating = 0; // the player's stars, 0 (not rated) to 5; never stored in the database file
};

// Whether the text fits the board (three lines of twenty, no word longer than a line) with only
// allowed characters.
bool VP_VerifyPhrase(const char* text);
// Cuts line number `line` (1 to 3) out of the text from `start` into out (width + 1 bytes). Returns the
// start of the next line, 0 when this was the last, -1 when line 3 would need more than 20 characters.
int VP_GetSubLine(const char* text, int start, int width, char* out, int line);
// The blank, the letters and ! " ' , - . : ? &
bool VP_IsCharValid(int ch);
