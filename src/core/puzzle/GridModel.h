// The letter grid as rules and state, in every mode. CLetterDraws is how a cell's next letter is
// chosen (the weighted pools, the neighbourhood-aware choice, the vowel and consonant draws, the
// power-up vowel), reading the grid, the phrase and a random stream through a CGridDrawSource.
// CGridModel is the one owner of the grid's state: each cell's letter and power-up, and the level's
// counts of power-ups used and added, with every way the grid changes. What lies outside the grid
// (a random stream and the phrase's shown letters) comes from a CGridWorld the model is given. A
// Party grid is dealt from a seed with a world of its own (a seeded stream and the reveals of the
// grid's own words) and takes a word whole; the party game server keeps one per seat, dealt from
// the same seed, and replays each seat's words on it, so both always hold the same grid. Classic and
// Strategy play on the game's world (its global stream and its phrase board), a cell at a time as
// the tiles turn: a tile lands, a word's first letter and new power-up are tried, a power-up goes
// with its turning tile. The game's tiles and badges only show the model. Nothing here reads the
// display or the game's globals.
#pragma once
#include <cstdint>

#include "core/puzzle/ScoreRules.h"
#include "core/puzzle/TileValues.h"

// The letter code's characters (the code is TileValues.h's): a character's code, punctuation
// included; a code's character in either case (a space for the blank).
int LU_CharToLetter(int ch);
int LU_LetterToUpperChar(int code);
int LU_LetterToLowerChar(int code);
bool LU_IsNonAlphaLetter(int code);
bool LU_IsNonAlphaChar(int ch);

// The letter tables and the vowel power-ups, by letter code (1..26 for A..Z); the letters' images
// are LetterUtils.h's.
// Upper case only: 'a' is not a vowel, 1 is.
bool LU_IsVowel(char ch);
bool LU_IsVowel(int code);
bool LU_IsVowelPowerup(int id);
int LU_GetLetterFromVowelPowerup(int id);
int LU_GetVowelPowerupFromLetter(int code);
// The table columns, for codes 1..26 (0 outside).
int LU_GetPoolCount(int code);
int LU_GetGridCap(int code);
int LU_GetKeepChance(int code); // in percent

// What the grid's rules read from outside the grid: a random stream and the phrase.
class CGridWorld {
public:
    virtual ~CGridWorld() { }
    // low to high, both included, as Qor_GetRandom; and a chance in percent.
    virtual int Random(int low, int high) = 0;
    virtual bool Chance(int percent) = 0;
    // A letter of the phrase not yet shown, 0 when every one shows.
    virtual int HiddenPhraseLetter() = 0;
    virtual bool IsPhraseLetterShown(int code) = 0;
};

// What a letter draw reads besides its own last choices: the world, and the grid.
class CGridDrawSource : public CGridWorld {
public:
    // Whether the vowel's power-up was used in this level already.
    virtual bool IsVowelPowerupUsed(int code) = 0;
    virtual int CellsWithLetter(int code) = 0;
    // The cells of the 3 x 3 block centred on (col, row) that lie in the grid (the cell itself too),
    // and those of them holding a letter, or a vowel.
    virtual int NeighborCells(int col, int row) = 0;
    virtual int NeighborCellsWithLetter(int col, int row, int code) = 0;
    virtual int NeighborCellsWithVowel(int col, int row) = 0;
};

// What the grid's rules read and change besides what the draws read: the power-ups on the cells
// and the level's record of their use. The grid model plays by the rules below in every mode.
class CGridRulesSource : public CGridDrawSource {
public:
    virtual int PowerupAt(int col, int row) = 0;
    virtual int NumPowerups() = 0;
    virtual bool HasPowerup(int id) = 0; // on any cell
    // False, placing nothing, for a cell that cannot take one.
    virtual bool PlacePowerup(int col, int row, int id) = 0;
    // Takes every one of that id off the grid.
    virtual void RemovePowerup(int id) = 0;
    virtual void CountPowerupUse(int id) = 0;
};

enum { GRIDRULES_CLASSIC = 1, GRIDRULES_STRATEGY = 2, GRIDRULES_PARTY = 3 };

// How a mode places the random power-ups.
struct GridPowerupRules_struct {
    int nKind; // GRIDRULES_*: vowels and multipliers, tokens, or vowels alone
    int nChance; // the chance, in percent, for each tile of a word to try for one
    int nCap; // power-ups on the grid at once
    bool bLearning; // the first words of the first level, which place none
};

class CLetterDraws;

// The letter a tile lands on: its vowel power-up's vowel; never a vowel under any other power-up;
// else a letter for its neighbourhood.
int GridRules_LandingLetter(CGridRulesSource& g, CLetterDraws& d, int col, int row);
// A word's first letter tried: a vowel's power-up leaves the grid and is no longer offered this level.
void GridRules_TriedFirstLetter(CGridRulesSource& g, int first);
// The mode's random power-up on the cell, once the tile's chance has come up: its id, or
// POWERUP_NONE when the cell takes none.
int GridRules_PlaceRandomPowerup(CGridRulesSource& g, CLetterDraws& d, const GridPowerupRules_struct& r, int col, int row);
// Each tile of a word, in order, tries its chance for a new power-up until one is placed; none after
// a word that used one (`special`). The id placed, or POWERUP_NONE.
int GridRules_WordPowerup(CGridRulesSource& g, CLetterDraws& d, const GridPowerupRules_struct& r, const int* cols,
    const int* rows, int count, bool special);

class CLetterDraws {
public:
    CLetterDraws() { Clear(); }
    void Clear();
    // A cell's next letter for its neighbourhood.
    int ForCell(CGridDrawSource& s, int col, int row);
    int FromPopulation(CGridDrawSource& s, int avoid1, int avoid2);
    int Vowel(CGridDrawSource& s);
    int Vowel2(CGridDrawSource& s, int avoid);
    int Consonant(CGridDrawSource& s);
    // A vowel whose power-up is neither used nor for a letter the phrase shows; 0 when none is found.
    int PowerupVowel(CGridDrawSource& s);
    // A letter from the plain pool (now and then a hidden letter of the phrase).
    int Plain(CGridDrawSource& s);

private:
    int m_nLastPlainLetter;
    int m_nLastConsonant;
    int m_nLastCowLetter;
    int m_nLastCowVowel;
};

class CGridModel : private CGridRulesSource {
public:
    enum {
        COLS = 7, // the play grid's size in every mode
        ROWS = 7,
        MAX_PHRASE = 128,
        MIN_WORD_CELLS = 3,
        MAX_WORD_CELLS = 12,
        POWERUP_CAP = 5, // vowel power-ups on a Party grid at once
        POWERUP_CHANCE = 45, // the chance for each tile of a word to try for one, until one is placed
        MAX_WORD_TEXT = 2 * MAX_WORD_CELLS + 1, // "QU" is one cell
        // The saved block: 20 x 20 cell records, row by row (letter, column, row, power-up), then
        // each id's used and added counts; every value 4 bytes, little-endian.
        SAVE_COLS = 20,
        SAVE_ROWS = 20,
        CELL_SAVE_SIZE = 16,
        SAVE_SIZE = SAVE_COLS * SAVE_ROWS * CELL_SAVE_SIZE + POWERUP_COUNT * 8,
    };

    CGridModel() { Clear(); }
    // Everything, the world too: the model plays on a world of its own until it is given one.
    void Clear();
    // The cells' letters and power-ups and the last word; the level's counts, the draws' memory
    // and the world stay, as a new grid on the same screen keeps them.
    void ClearCells();
    // Where the random stream and the phrase come from; null for the model's own (the seeded stream
    // and the reveals of its words, which a deal starts).
    void SetWorld(CGridWorld* world) { m_pWorld = world; }

    // ---- a Party grid, dealt and played whole ----
    // A new grid for a round of this phrase (its letters, upper or lower case; the rest is skipped),
    // dealt from the seed on the model's own world: every cell's letter as the round's opening spin
    // lands it.
    void Deal(uint64_t seed, const char* phrase);
    // The shuffle button: the power-ups' use counts start again and every tile lands on a new letter.
    void Shuffle();
    // Whether the cells are a word's chain on this grid: 3 to 12 cells in it, each once, each beside
    // the one before (diagonals count).
    bool IsChain(const int* cols, const int* rows, int count) const;
    // The chain's word in capitals ("QU" for the Q tile); false when it is not a chain.
    bool WordOf(const int* cols, const int* rows, int count, char out[MAX_WORD_TEXT]) const;
    // The chain's word and what it earns with the power-ups on its tiles, changing nothing: what
    // TakeWord scores. False when the cells are not a chain.
    bool ScoreWord(const int* cols, const int* rows, int count, char text[MAX_WORD_TEXT], WordScore_struct* score) const;
    // A chain's word taken as the game takes it: its score with the power-ups on its tiles, the
    // letters it reveals (its first letter, then the vowel of each vowel power-up it uses, as
    // capitals, at most 1 + count of them), the power-ups it uses and places, and its tiles' new
    // letters. False, changing nothing, when the cells are not a chain.
    bool TakeWord(const int* cols, const int* rows, int count, WordScore_struct* score,
        char reveals[1 + MAX_WORD_CELLS] = nullptr, int* numReveals = nullptr);

    // ---- a grid played a cell at a time, as its tiles turn ----
    void SetLetter(int col, int row, int code);
    // The letter the cell's turning tile lands on, by the rules, kept and returned.
    int LandLetter(int col, int row);
    // A word's first letter tried (GridRules_TriedFirstLetter).
    void TryFirstLetter(int first) { GridRules_TriedFirstLetter(*this, first); }
    // The mode's random power-up on the cell, or after a word on these cells (GridRules_*).
    int PlaceRandomPowerup(const GridPowerupRules_struct& rules, int col, int row);
    int PlaceWordPowerup(
        const GridPowerupRules_struct& rules, const int* cols, const int* rows, int count, bool special);
    // The power-up of one cell taken off; the level's counts start again (the used ones kept when
    // asked).
    void RemovePowerupAt(int col, int row);
    void ResetPowerupCounts(bool keepUseCounts);
    // The saved block (SAVE_SIZE bytes); cells outside cols x rows are written empty. Load takes a
    // record's letter and power-up only when they are ones a cell can hold (a damaged record's are
    // dropped) and the counts as they stand.
    unsigned char* Save(unsigned char* out, int cols, int rows) const;
    const unsigned char* Load(const unsigned char* in);
    // The draws on this grid and its world (the game's LU_GetRandom* draws).
    CLetterDraws& GetDraws() { return m_Draws; }
    CGridDrawSource& GetDrawSource() { return *this; }

    // ---- both ----
    // Places the power-up on the cell (counted as added); false for a cell outside or an unknown id.
    bool PlacePowerup(int col, int row, int id) override;
    // Takes every one of that id off the grid.
    void RemovePowerup(int id) override;
    void CountPowerupUse(int id) override;
    int NumPowerups() override;
    bool HasPowerup(int id) override; // on any cell
    bool IsVowelPowerupUsed(int code) override;
    int GetPowerupUsed(int id) const;
    int GetPowerupAdded(int id) const;
    // The cells of the last word taken, in the chain's order; their count.
    int GetLastWord(int cols[MAX_WORD_CELLS], int rows[MAX_WORD_CELLS]) const;
    uint64_t GetDeal() const { return m_nDeal; }
    int GetShuffles() const { return m_nShuffles; }
    int GetWords() const { return m_nWords; }
    int GetLetter(int col, int row) const;
    int GetPowerup(int col, int row) const;
    uint32_t GetShownMask() const { return m_nShown; }

private:
    // The model's own random stream: splitmix64, 31 bits a draw as the game's own source gives.
    int Draw();
    int Random(int low, int high) override;
    bool Chance(int percent) override;
    int HiddenPhraseLetter() override;
    bool IsPhraseLetterShown(int code) override;
    int CellsWithLetter(int code) override;
    int NeighborCells(int col, int row) override;
    int NeighborCellsWithLetter(int col, int row, int code) override;
    int NeighborCellsWithVowel(int col, int row) override;
    int PowerupAt(int col, int row) override { return GetPowerup(col, row); }
    template <typename Fn> int CountNeighbors(int col, int row, Fn test) const;
    static bool IsCell(int col, int row) { return col >= 0 && col < COLS && row >= 0 && row < ROWS; }

    void Reveal(int code, char* reveals, int* numReveals);

    CGridWorld* m_pWorld; // null: the model's own
    uint64_t m_nState;
    uint64_t m_nDeal;
    int m_nShuffles;
    int m_nWords;
    unsigned char m_aLetters[COLS * ROWS]; // cell (c, r) is c * ROWS + r
    unsigned char m_aPowerups[COLS * ROWS];
    int m_aUsed[POWERUP_COUNT];
    int m_aAdded[POWERUP_COUNT];
    unsigned char m_aPhrase[MAX_PHRASE];
    int m_nPhraseLetters;
    uint32_t m_nShown; // letters (bit code - 1) the grid's own words revealed
    int m_aLastCols[MAX_WORD_CELLS];
    int m_aLastRows[MAX_WORD_CELLS];
    int m_nLastCount;
    CLetterDraws m_Draws;
};
