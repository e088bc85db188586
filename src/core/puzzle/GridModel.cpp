// The letter grid's rules: the letter tables and draws, and the grid model; see the header.
#include "core/puzzle/GridModel.h"

#include <cstring>

#include "core/kit/LittleEndian.h"

namespace {

// Copies of each letter in the draw pools, by code - 1: 23 vowels and 70 consonants, 93 in all.
const int aLetters[26] = { 4, 4, 4, 4, 4, 4, 4, 4, 4, 3, 3, 5, 4, 5, 4, 4, 1, 5, 5, 5, 4, 2, 2, 1, 3, 1 };
// How many grid cells may hold the letter before the cell chooser refuses it.
const int aMaxes[27] = { 0, 9, 5, 5, 6, 9, 6, 5, 5, 9, 2, 3, 7, 7, 8, 9, 4, 1, 8, 8, 8, 9, 2, 4, 1, 4, 1 };
// The chance, in tenths, that the chooser keeps a letter already standing next to the cell.
const int aDists[27] = { 0, 2, 4, 4, 3, 4, 3, 4, 1, 1, 0, 1, 4, 4, 4, 4, 4, 0, 4, 4, 4, 1, 1, 1, 0, 0, 0 };
// The position is the power-up's id less one, so O, code 15, belongs to id 4. Both conversion
// functions below rely on this order.
const int aPowerupVowels[6] = { 1, 5, 9, 15, 21, 25 }; // A E I O U Y

// This must be at least the sum of aLetters, because MakePool fills the array without checking its
// end. A change to the table's counts needs a change here too.
const int kPoolSize = 93;

// The characters of codes 32..41; code 40 has none.
const char aNonAlphaChars[10] = { '!', '"', ',', '\'', '-', '.', ':', '?', 0, '&' };

char Capital(int code)
{
    return (char)LU_LetterToUpperChar(code);
}

// Only the first nSize entries hold letters; the consonant pool fills 70 of the 93.
struct LetterPool {
    int aCodes[kPoolSize];
    int nSize;
};

LetterPool MakePool(bool consonantsOnly)
{
    LetterPool pool = {};
    for (int code = LETTER_A; code <= LETTER_Z; code++) {
        if (consonantsOnly && LU_IsVowel(code))
            continue;
        // One entry per copy turns an even pick of an index into a weighted pick of a letter: with
        // all letters in the pool, E comes up 4 times in 93 and Q once.
        for (int i = 0; i < aLetters[code - 1]; i++)
            pool.aCodes[pool.nSize++] = code;
    }
    return pool;
}

const LetterPool& AllLetters()
{
    // The pool is built on the first call and shared by later ones, so an edit to aLetters reaches
    // both pools without further work.
    static const LetterPool s_Pool = MakePool(false);
    return s_Pool;
}

const LetterPool& Consonants()
{
    static const LetterPool s_Pool = MakePool(true);
    return s_Pool;
}

int DrawFromPool(CGridDrawSource& s, const LetterPool& pool)
{
    // Random includes both ends, hence the last index rather than the size.
    return pool.aCodes[s.Random(0, pool.nSize - 1)];
}

} // namespace

// ---- the letter code's characters ----

int LU_CharToLetter(int ch)
{
    if (int code = LU_AlphaToLetter(ch))
        return code;
    // The table's position gives the code, so '?' at position 7 is code 39. The test for a nonzero
    // entry keeps a zero character from matching the gap at code 40.
    for (int i = 0; i < 10; i++)
        if (aNonAlphaChars[i] && ch == aNonAlphaChars[i])
            return LETTER_FIRST_NONALPHA + i;
    return LETTER_NONE;
}

int LU_LetterToUpperChar(int code)
{
    return code == LETTER_NONE ? ' ' : code - LETTER_A + 'A';
}

int LU_LetterToLowerChar(int code)
{
    return code == LETTER_NONE ? ' ' : code - LETTER_A + 'a';
}

bool LU_IsNonAlphaLetter(int code)
{
    return code >= LETTER_FIRST_NONALPHA && code <= LETTER_LAST_NONALPHA;
}

bool LU_IsNonAlphaChar(int ch)
{
    return LU_IsNonAlphaLetter(LU_CharToLetter(ch));
}

// ---- the letter tables ----

bool LU_IsVowel(char ch)
{
    return ch == 'A' || ch == 'E' || ch == 'I' || ch == 'O' || ch == 'U' || ch == 'Y';
}

// The argument's type picks the overload: an int is read as a letter code, a char as a character.
// A character held in an int would be judged as a code.
bool LU_IsVowel(int code)
{
    return LU_IsLetter(code) && LU_IsVowel((char)LU_LetterToUpperChar(code));
}

bool LU_IsVowelPowerup(int id)
{
    return TileValues_IsVowelPowerup(id);
}

int LU_GetLetterFromVowelPowerup(int id)
{
    return LU_IsVowelPowerup(id) ? aPowerupVowels[id - 1] : 0;
}

// A consonant, or 0 from a failed vowel draw, gives 0, which callers treat as no power-up.
int LU_GetVowelPowerupFromLetter(int code)
{
    for (int i = 0; i < 6; i++)
        if (aPowerupVowels[i] == code)
            return i + 1;
    return 0;
}

int LU_GetPoolCount(int code)
{
    return LU_IsLetter(code) ? aLetters[code - 1] : 0;
}

int LU_GetGridCap(int code)
{
    // aMaxes and aDists have a spare entry at 0 and are indexed by the code itself, while aLetters
    // starts at A and needs code - 1.
    return LU_IsLetter(code) ? aMaxes[code] : 0;
}

int LU_GetKeepChance(int code)
{
    return LU_IsLetter(code) ? aDists[code] * 10 : 0;
}

// ---- the draws ----

void CLetterDraws::Clear()
{
    // Zero is no letter's code, so the first draws after this have nothing to avoid.
    m_nLastPlainLetter = m_nLastConsonant = m_nLastCowLetter = m_nLastCowVowel = 0;
}

// Draws a weighted letter other than the two given, where 0 avoids nothing. The retries are
// bounded, so after 99 of them an avoided letter can still come back; callers get a strong
// preference, not a guarantee.
int CLetterDraws::FromPopulation(CGridDrawSource& s, int avoid1, int avoid2)
{
    int code = DrawFromPool(s, AllLetters());
    for (int i = 0; i < 99 && (code == avoid1 || code == avoid2); i++)
        code = DrawFromPool(s, AllLetters());
    return code;
}

// Starts from a weighted letter and lets each later step replace it: the phrase, the cap, a lack
// of vowels, a repeated neighbour, a crowd of vowels. The steps share one random stream, so
// reordering them or adding a draw changes the letters that follow, and two grids dealt from one
// seed agree only if both run the same steps.
int CLetterDraws::ForCell(CGridDrawSource& s, int col, int row)
{
    int last = m_nLastCowLetter;
    int c = FromPopulation(s, last, 0);

    // Now and then the phrase lends one of its hidden letters, which may also go one over its cap.
    int cap = 0;
    if (s.Chance(7)) {
        cap = 1;
        int hidden = s.HiddenPhraseLetter();
        if (LU_IsLetter(hidden))
            c = hidden;
    }
    // The count covers the whole grid, including the letter this cell still holds. E has a cap of
    // 9, so with nine on the grid a drawn E is replaced, but it passes when the 7 percent chance
    // above has raised the limit to 10. The replacement is not tested against its own cap.
    if (s.CellsWithLetter(c) >= LU_GetGridCap(c) + cap)
        c = FromPopulation(s, last, c);

    // With no vowel in the block the cell gets one, other than the last vowel if possible. That
    // vowel then stands: it matches no neighbour, and a vowel count of zero cannot reach the
    // crowding test below.
    int vowels = s.NeighborCellsWithVowel(col, row);
    if (vowels == 0)
        c = Vowel2(s, m_nLastCowVowel);

    int same = s.NeighborCellsWithLetter(col, row, c);
    int keep = LU_GetKeepChance(c);
    // The table's chances go no higher than 40 percent, so two or more equal letters in the block
    // raise the chance to 85. One E nearby keeps a new E 40 times in 100, two keep it 85 times.
    if (same >= 2 && keep <= 84)
        keep = 85;
    if (same >= 1 && !s.Chance(keep))
        c = FromPopulation(s, last, c);

    int size = s.NeighborCells(col, row);
    // At half vowels or more the letter is drawn again until a consonant comes, and even a
    // consonant chosen so far is replaced. Integer division decides the edge: 4 vowels in 9 cells
    // give 44 and pass, 5 give 55, and 2 in a corner's 4 cells give 50. After 32 tries a vowel may
    // remain.
    if (size > 0 && vowels * 100 / size >= 50) {
        for (int i = 0; i < 32; i++) {
            c = FromPopulation(s, last, c);
            if (!LU_IsVowel(c))
                break;
        }
    }

    // The last vowel is kept apart from the last letter, so consonants in between do not make
    // Vowel2 forget which vowel to avoid.
    m_nLastCowLetter = c;
    if (LU_IsVowel(c))
        m_nLastCowVowel = c;
    return c;
}

int CLetterDraws::Vowel(CGridDrawSource& s)
{
    int r = s.Random(1, 14);
    if (r <= 2)
        return 1; // A
    if (r <= 4)
        return 5; // E
    if (r <= 6)
        return 9; // I
    if (r <= 9)
        return 15; // O
    if (r <= 12)
        return 21; // U
    return 25; // Y
}

int CLetterDraws::Vowel2(CGridDrawSource& s, int avoid)
{
    int code = Vowel(s);
    // At most 20 draws in all, after which the avoided vowel is accepted.
    for (int i = 1; i < 20 && code == avoid; i++)
        code = Vowel(s);
    return code;
}

// Avoids only the consonant this method gave last; ForCell's memory is neither read nor changed.
int CLetterDraws::Consonant(CGridDrawSource& s)
{
    int code = DrawFromPool(s, Consonants());
    for (int i = 1; i < 100 && code == m_nLastConsonant; i++)
        code = DrawFromPool(s, Consonants());
    m_nLastConsonant = code;
    return code;
}

int CLetterDraws::PowerupVowel(CGridDrawSource& s)
{
    // Returns a letter code, not a power-up id, so callers convert it. Whether that power-up
    // already stands on the grid is not tested here; IsVowelPowerupAllowed does that.
    for (int i = 0; i < 32; i++) {
        int v = Vowel(s);
        if (!s.IsVowelPowerupUsed(v) && !s.IsPhraseLetterShown(v))
            return v;
    }
    return 0;
}

int CLetterDraws::Plain(CGridDrawSource& s)
{
    int code = DrawFromPool(s, AllLetters());
    for (int i = 1; i < 100 && code == m_nLastPlainLetter; i++)
        code = DrawFromPool(s, AllLetters());
    // The pool's letter is remembered before a hidden phrase letter may take its place, so the
    // next call avoids the pool's letter and can repeat the phrase's.
    m_nLastPlainLetter = code;
    if (s.Chance(7)) {
        int hidden = s.HiddenPhraseLetter();
        if (LU_IsLetter(hidden))
            code = hidden;
    }
    return code;
}

// ---- the grid's rules ----

namespace {

// A vowel power-up may go where neither its vowel shows in the phrase, nor it stands on the grid,
// nor it was used in this level.
bool IsVowelPowerupAllowed(CGridRulesSource& g, int id)
{
    // The id is tested first because a failed vowel draw arrives as 0, which has no entry in the
    // vowel table.
    return LU_IsVowelPowerup(id) && !g.IsPhraseLetterShown(LU_GetLetterFromVowelPowerup(id)) && !g.HasPowerup(id)
        && !g.IsVowelPowerupUsed(LU_GetLetterFromVowelPowerup(id));
}

} // namespace

int GridRules_LandingLetter(CGridRulesSource& g, CLetterDraws& d, int col, int row)
{
    // The draw is made even when a vowel power-up then fixes the letter, so it uses the random
    // stream and updates the draws' memory either way. Moving it below that test would change the
    // letters that come later.
    int letter = d.ForCell(g, col, row);
    int id = g.PowerupAt(col, row);
    if (LU_IsVowelPowerup(id))
        return LU_GetLetterFromVowelPowerup(id);
    // A multiplier or a token must not sit on a vowel, so the vowel gives way to a plain consonant
    // draw that ignores the neighbourhood.
    if (id != POWERUP_NONE && LU_IsVowel(letter))
        return d.Consonant(g);
    return letter;
}

void GridRules_TriedFirstLetter(CGridRulesSource& g, int first)
{
    // A vowel a word has tried is no longer worth offering as a power-up in this level.
    if (!LU_IsVowel(first))
        return;
    int id = LU_GetVowelPowerupFromLetter(first);
    // Removal alone would let the vowel be offered again; the count is what makes
    // IsVowelPowerupUsed refuse it. The count goes up even when no such power-up was on the grid.
    g.RemovePowerup(id);
    g.CountPowerupUse(id);
}

int GridRules_PlaceRandomPowerup(CGridRulesSource& g, CLetterDraws& d, const GridPowerupRules_struct& r, int col, int row)
{
    // These refusals come before any draw, so they leave the random stream as it was.
    if (r.bLearning || g.PowerupAt(col, row) != POWERUP_NONE)
        return POWERUP_NONE;
    int id = POWERUP_NONE;
    switch (r.nKind) {
    case GRIDRULES_CLASSIC:
        if (g.NumPowerups() >= r.nCap)
            return POWERUP_NONE;
        // 77 in 100 tries go for a vowel. The other 23 split one to three, which makes about 6 in
        // 100 a POWERUP_MULTI3 and 17 a POWERUP_MULTI2. A vowel that is not allowed ends the try;
        // it does not fall back to a multiplier.
        if (g.Chance(77)) {
            id = LU_GetVowelPowerupFromLetter(d.PowerupVowel(g));
            if (!IsVowelPowerupAllowed(g, id))
                return POWERUP_NONE;
        } else {
            id = g.Chance(25) ? POWERUP_MULTI3 : POWERUP_MULTI2;
        }
        break;
    case GRIDRULES_STRATEGY:
        // The cap is tested first, so a full grid makes no draw here.
        if (g.NumPowerups() >= r.nCap || !g.Chance(25))
            return POWERUP_NONE;
        id = POWERUP_TOKEN;
        break;
    case GRIDRULES_PARTY:
        // Here the chance is one of refusal, so 67 tries in 100 go on. It is drawn before the cap
        // is tested, so even a full grid uses one draw; swapping the two tests would shift the
        // seeded stream and part the grids that replay it.
        if (g.Chance(33) || g.NumPowerups() >= r.nCap)
            return POWERUP_NONE;
        id = LU_GetVowelPowerupFromLetter(d.PowerupVowel(g));
        if (!IsVowelPowerupAllowed(g, id))
            return POWERUP_NONE;
        break;
    default:
        return POWERUP_NONE;
    }
    return g.PlacePowerup(col, row, id) ? id : POWERUP_NONE;
}

int GridRules_WordPowerup(CGridRulesSource& g, CLetterDraws& d, const GridPowerupRules_struct& r, const int* cols,
    const int* rows, int count, bool special)
{
    // A tile whose chance fails, or whose try places nothing, passes the turn to the next one. A
    // special word skips the loop without a single draw.
    for (int i = 0; i < count && !special; i++)
        if (g.Chance(r.nChance))
            if (int id = GridRules_PlaceRandomPowerup(g, d, r, cols[i], rows[i]))
                return id;
    return POWERUP_NONE;
}

// ---- the grid model ----

void CGridModel::Clear()
{
    // The world is dropped as well, so whoever plays on one must call SetWorld again after this,
    // and after Deal, which starts with it.
    m_pWorld = nullptr;
    m_nState = m_nDeal = 0;
    m_nShuffles = m_nWords = 0;
    memset(m_aLetters, 0, sizeof(m_aLetters));
    memset(m_aPowerups, 0, sizeof(m_aPowerups));
    memset(m_aUsed, 0, sizeof(m_aUsed));
    memset(m_aAdded, 0, sizeof(m_aAdded));
    memset(m_aPhrase, 0, sizeof(m_aPhrase));
    m_nPhraseLetters = 0;
    m_nShown = 0;
    memset(m_aLastCols, 0, sizeof(m_aLastCols));
    memset(m_aLastRows, 0, sizeof(m_aLastRows));
    m_nLastCount = 0;
    m_Draws.Clear();
}

void CGridModel::ClearCells()
{
    memset(m_aLetters, 0, sizeof(m_aLetters));
    memset(m_aPowerups, 0, sizeof(m_aPowerups));
    memset(m_aLastCols, 0, sizeof(m_aLastCols));
    memset(m_aLastRows, 0, sizeof(m_aLastRows));
    m_nLastCount = 0;
}

// Writes only as many entries as it returns; the rest of both arrays is left untouched, and 0
// means no word has been taken since the last clear.
int CGridModel::GetLastWord(int cols[MAX_WORD_CELLS], int rows[MAX_WORD_CELLS]) const
{
    for (int i = 0; i < m_nLastCount; i++) {
        cols[i] = m_aLastCols[i];
        rows[i] = m_aLastRows[i];
    }
    return m_nLastCount;
}

int CGridModel::Draw()
{
    // The state moves by a fixed odd step and wraps at 64 bits; the mixing works on a copy. Equal
    // states therefore give equal streams.
    m_nState += 0x9E3779B97F4A7C15ull;
    uint64_t z = m_nState;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // Dropping 33 bits leaves 0 to 2147483647, so the remainders taken in Random and Chance cannot
    // be negative.
    return (int)(z >> 33);
}

int CGridModel::Random(int low, int high)
{
    if (m_pWorld)
        return m_pWorld->Random(low, high);
    int draw = Draw();
    // The wider type keeps the subtraction from overflowing. For 1 to 14 the span is 14, and a
    // draw of 30 leaves 2 and gives 3. A high one below low makes the span 0, which would be a
    // division by zero, so the lowest bit picks one of the two instead.
    long long span = (long long)high - low + 1;
    if (span == 0)
        return (draw & 1) ? low : high;
    return (int)(low + draw % span);
}

bool CGridModel::Chance(int percent)
{
    if (m_pWorld)
        return m_pWorld->Chance(percent);
    // The remainder runs from 0 to 99, so 0 percent never succeeds and 100 does each time, yet
    // both still use a draw.
    return Draw() % 100 < percent;
}

int CGridModel::HiddenPhraseLetter()
{
    if (m_pWorld)
        return m_pWorld->HiddenPhraseLetter();
    int hidden = 0;
    for (int i = 0; i < m_nPhraseLetters; i++)
        hidden += !IsPhraseLetterShown(m_aPhrase[i]);
    // Leaving here uses no draw, and it also keeps an empty phrase away from the remainder by its
    // length below.
    if (hidden == 0)
        return 0;
    // Starts at a random place and walks on, wrapping at the end, to the first hidden letter. In a
    // phrase of five with only places 1 and 4 hidden, a start at 2 passes 3 and returns the letter
    // at 4, and a start at 0 returns the one at 1.
    int i = Random(0, m_nPhraseLetters - 1);
    for (int k = 0; k < m_nPhraseLetters; k++, i = (i + 1) % m_nPhraseLetters)
        if (!IsPhraseLetterShown(m_aPhrase[i]))
            return m_aPhrase[i];
    return 0;
}

bool CGridModel::IsPhraseLetterShown(int code)
{
    if (m_pWorld)
        return m_pWorld->IsPhraseLetterShown(code);
    // The letter test comes first because a code of 0 would shift by a negative amount. On the
    // model's own world, only letters that occur in the phrase get a bit.
    return LU_IsLetter(code) && (m_nShown & (1u << (code - 1))) != 0;
}

bool CGridModel::IsVowelPowerupUsed(int code)
{
    // Takes a vowel's letter code, not a power-up id. Other codes lead to entry 0, which TakeWord
    // raises for tiles without a power-up.
    return m_aUsed[LU_GetVowelPowerupFromLetter(code)] > 0;
}

int CGridModel::GetPowerupUsed(int id) const
{
    return id >= 0 && id < POWERUP_COUNT ? m_aUsed[id] : 0;
}

int CGridModel::GetPowerupAdded(int id) const
{
    return id >= 0 && id < POWERUP_COUNT ? m_aAdded[id] : 0;
}

int CGridModel::GetLetter(int col, int row) const
{
    return IsCell(col, row) ? m_aLetters[col * ROWS + row] : 0;
}

int CGridModel::GetPowerup(int col, int row) const
{
    return IsCell(col, row) ? (int)m_aPowerups[col * ROWS + row] : (int)POWERUP_NONE;
}

void CGridModel::SetLetter(int col, int row, int code)
{
    if (IsCell(col, row))
        m_aLetters[col * ROWS + row] = (unsigned char)code;
}

int CGridModel::CellsWithLetter(int code)
{
    int count = 0;
    for (unsigned char letter : m_aLetters)
        count += letter == code;
    return count;
}

template <typename Fn> int CGridModel::CountNeighbors(int col, int row, Fn test) const
{
    int count = 0;
    // The block is cut at the grid's edges without wrapping: 4 cells for a corner, 6 along a side,
    // 9 inside.
    for (int dr = 1; dr >= -1; dr--)
        for (int dc = -1; dc <= 1; dc++) {
            int c = col + dc, r = row + dr;
            if (c >= 0 && c < COLS && r >= 0 && r < ROWS && test(m_aLetters[c * ROWS + r]))
                count++;
        }
    return count;
}

int CGridModel::NeighborCells(int col, int row)
{
    // Blank cells count too, so this depends on the position alone.
    return CountNeighbors(col, row, [](int) { return true; });
}

int CGridModel::NeighborCellsWithLetter(int col, int row, int code)
{
    return CountNeighbors(col, row, [code](int letter) { return letter == code; });
}

int CGridModel::NeighborCellsWithVowel(int col, int row)
{
    // The int parameter makes this the letter code overload of LU_IsVowel; passing the stored
    // unsigned char through as a char would test characters instead.
    return CountNeighbors(col, row, [](int letter) { return LU_IsVowel(letter); });
}

int CGridModel::LandLetter(int col, int row)
{
    if (!IsCell(col, row))
        return 0;
    // The cell keeps its old letter while the rules choose, so that letter still counts toward the
    // caps and the neighbourhood.
    int letter = GridRules_LandingLetter(*this, m_Draws, col, row);
    m_aLetters[col * ROWS + row] = (unsigned char)letter;
    return letter;
}

int CGridModel::PlaceRandomPowerup(const GridPowerupRules_struct& rules, int col, int row)
{
    return GridRules_PlaceRandomPowerup(*this, m_Draws, rules, col, row);
}

int CGridModel::PlaceWordPowerup(
    const GridPowerupRules_struct& rules, const int* cols, const int* rows, int count, bool special)
{
    return GridRules_WordPowerup(*this, m_Draws, rules, cols, rows, count, special);
}

void CGridModel::RemovePowerupAt(int col, int row)
{
    // The used and added counts stay as they are; taking a power-up off is not the same as using
    // it.
    if (IsCell(col, row))
        m_aPowerups[col * ROWS + row] = POWERUP_NONE;
}

void CGridModel::ResetPowerupCounts(bool keepUseCounts)
{
    memset(m_aAdded, 0, sizeof(m_aAdded));
    if (!keepUseCounts)
        memset(m_aUsed, 0, sizeof(m_aUsed));
}

unsigned char* CGridModel::Save(unsigned char* out, int cols, int rows) const
{
    if (!out)
        return nullptr;
    for (int row = 0; row < SAVE_ROWS; row++)
        for (int col = 0; col < SAVE_COLS; col++) {
            // The given size may be larger than the grid. Cells past its edge but within that size
            // still get their column and row, with a blank letter and no power-up.
            bool in = col < cols && row < rows;
            out = PutInt32(out, in ? GetLetter(col, row) : 0);
            out = PutInt32(out, in ? col : 0);
            out = PutInt32(out, in ? row : 0);
            out = PutInt32(out, in ? GetPowerup(col, row) : 0);
        }
    for (int id = 0; id < POWERUP_COUNT; id++) {
        out = PutInt32(out, m_aUsed[id]);
        out = PutInt32(out, m_aAdded[id]);
    }
    return out;
}

const unsigned char* CGridModel::Load(const unsigned char* in)
{
    if (!in)
        return nullptr;
    // A record's place in the block decides its cell; the column and row saved in it are not read.
    // The loop header moves the pointer, so records outside the grid are stepped over even though
    // the body skips them.
    for (int row = 0; row < SAVE_ROWS; row++)
        for (int col = 0; col < SAVE_COLS; col++, in += CELL_SAVE_SIZE) {
            if (!IsCell(col, row))
                continue;
            int letter = GetInt32(in), powerup = GetInt32(in + 12);
            // The range is tested before narrowing to a byte, where 257 would otherwise turn into
            // 1 and pass for an A.
            m_aLetters[col * ROWS + row] = (unsigned char)(letter >= 0 && letter <= LETTER_Z ? letter : 0);
            m_aPowerups[col * ROWS + row]
                = (unsigned char)(powerup > POWERUP_NONE && powerup <= POWERUP_TOKEN ? powerup
                                                                                     : POWERUP_NONE);
        }
    // The cells and these counts are all that changes: the world, the phrase, the draws' memory
    // and the last word stay. The result points just past the block.
    for (int id = 0; id < POWERUP_COUNT; id++, in += 8) {
        m_aUsed[id] = GetInt32(in);
        m_aAdded[id] = GetInt32(in + 4);
    }
    return in;
}

void CGridModel::Deal(uint64_t seed, const char* phrase)
{
    Clear();
    m_nDeal = seed;
    // The seed goes in after Clear, which has zeroed the state and dropped any world, so the draws
    // below come from the seeded stream.
    m_nState = seed;
    // Repeated letters are kept, and each copy is another starting place for HiddenPhraseLetter.
    // The phrase affects which letters are dealt, so equal grids need the same phrase as well as
    // the same seed.
    for (const char* p = phrase ? phrase : ""; *p && m_nPhraseLetters < MAX_PHRASE; ++p) {
        int code = LU_CharToLetter((unsigned char)*p);
        if (LU_IsLetter(code))
            m_aPhrase[m_nPhraseLetters++] = (unsigned char)code;
    }
    // The grid holds letters of the plain pool before the opening spin, which lands every tile on a
    // letter for its neighbourhood, column by column.
    for (int col = 0; col < COLS; col++)
        for (int row = 0; row < ROWS; row++)
            m_aLetters[col * ROWS + row] = (unsigned char)m_Draws.Plain(*this);
    // This is a second pass because each choice looks at the whole block around its cell; cells
    // not yet landed take part with their plain letters. The order of the cells is part of the
    // result.
    for (int col = 0; col < COLS; col++)
        for (int row = 0; row < ROWS; row++)
            LandLetter(col, row);
}

void CGridModel::Shuffle()
{
    memset(m_aUsed, 0, sizeof(m_aUsed));
    // The power-ups stay on their cells, so a tile under a vowel power-up lands on that vowel
    // again.
    for (int col = 0; col < COLS; col++)
        for (int row = 0; row < ROWS; row++)
            LandLetter(col, row);
    m_nShuffles++;
}

bool CGridModel::IsChain(const int* cols, const int* rows, int count) const
{
    // The count is checked before either array is read and before the cells are copied into arrays
    // of MAX_WORD_CELLS elsewhere.
    if (!cols || !rows || count < MIN_WORD_CELLS || count > MAX_WORD_CELLS)
        return false;
    for (int i = 0; i < count; i++) {
        if (cols[i] < 0 || cols[i] >= COLS || rows[i] < 0 || rows[i] >= ROWS)
            return false;
        // Each cell is compared with all earlier ones, at most 66 pairs for 12 cells. This also
        // catches a cell given twice in a row, which the step test below would accept as a step of
        // zero.
        for (int j = 0; j < i; j++)
            if (cols[j] == cols[i] && rows[j] == rows[i])
                return false;
        // The first cell has no predecessor, so its step is zero. From (2,3) a step to (3,4)
        // passes and one to (4,3) is refused.
        int dc = i ? cols[i] - cols[i - 1] : 0, dr = i ? rows[i] - rows[i - 1] : 0;
        if (i && (dc < -1 || dc > 1 || dr < -1 || dr > 1))
            return false;
    }
    return true;
}

bool CGridModel::WordOf(const int* cols, const int* rows, int count, char out[MAX_WORD_TEXT]) const
{
    out[0] = 0;
    if (!IsChain(cols, rows, count))
        return false;
    // The text has its own index because a Q adds two characters. Twelve Q tiles need 24 and the
    // closing zero, exactly MAX_WORD_TEXT.
    int n = 0;
    for (int i = 0; i < count; i++) {
        int letter = GetLetter(cols[i], rows[i]);
        // A blank cell makes the chain no word, although IsChain accepts it.
        if (!LU_IsLetter(letter))
            return false;
        out[n++] = Capital(letter);
        if (letter == LETTER_Q)
            out[n++] = 'U';
    }
    out[n] = 0;
    return true;
}

void CGridModel::RemovePowerup(int id)
{
    for (unsigned char& p : m_aPowerups)
        if (p == id)
            p = POWERUP_NONE;
}

int CGridModel::NumPowerups()
{
    int count = 0;
    for (unsigned char p : m_aPowerups)
        count += p != POWERUP_NONE;
    return count;
}

bool CGridModel::HasPowerup(int id)
{
    for (unsigned char p : m_aPowerups)
        if (p == id)
            return true;
    return false;
}

bool CGridModel::PlacePowerup(int col, int row, int id)
{
    // Only the cell and the id are checked. A power-up already there is overwritten, so a rule
    // that wants an empty cell must test for one first, as GridRules_PlaceRandomPowerup does.
    if (!IsCell(col, row) || id <= POWERUP_NONE || id > POWERUP_TOKEN)
        return false;
    m_aPowerups[col * ROWS + row] = (unsigned char)id;
    m_aAdded[id]++;
    return true;
}

void CGridModel::CountPowerupUse(int id)
{
    if (id >= 0 && id < POWERUP_COUNT)
        m_aUsed[id]++;
}

void CGridModel::Reveal(int code, char* reveals, int* numReveals)
{
    if (!LU_IsLetter(code))
        return;
    // The mask takes the letter only if the phrase contains it, while the list below takes it
    // either way.
    for (int i = 0; i < m_nPhraseLetters; i++)
        if (m_aPhrase[i] == code)
            m_nShown |= 1u << (code - 1);
    // The list has no closing zero; its length is the count alone. A letter can appear twice: a
    // word that starts with E and uses the E power-up adds E both times.
    if (reveals && numReveals && *numReveals < 1 + MAX_WORD_CELLS)
        reveals[(*numReveals)++] = Capital(code);
}

bool CGridModel::ScoreWord(const int* cols, const int* rows, int count, char text[MAX_WORD_TEXT],
    WordScore_struct* score) const
{
    if (!WordOf(cols, rows, count, text))
        return false;
    // These follow the cells, not the text's characters, which run ahead after a Q; the count
    // passed on is therefore the number of cells.
    int powerups[MAX_WORD_CELLS] = {};
    for (int i = 0; i < count; i++)
        powerups[i] = GetPowerup(cols[i], rows[i]);
    if (score)
        *score = ScoreRules_ScoreWord(text, powerups, count);
    return true;
}

bool CGridModel::TakeWord(const int* cols, const int* rows, int count, WordScore_struct* score, char* reveals,
    int* numReveals)
{
    char text[MAX_WORD_TEXT];
    WordScore_struct ws;
    // Scoring comes first because it changes nothing: a refused chain leaves the grid, the random
    // stream and the caller's outputs as they were.
    if (!ScoreWord(cols, rows, count, text, &ws))
        return false;
    // The power-ups are copied before any change, since the steps below take them off the cells.
    int powerups[MAX_WORD_CELLS];
    for (int i = 0; i < count; i++)
        powerups[i] = GetPowerup(cols[i], rows[i]);
    if (score)
        *score = ws;
    if (numReveals)
        *numReveals = 0;
    // Tiles without a power-up are counted as well, under id 0.
    for (int i = 0; i < count; i++)
        m_aUsed[powerups[i]]++;
    // The first letter shows, then the vowel of each vowel power-up the word used.
    int first = LU_CharToLetter((unsigned char)text[0]);
    Reveal(first, reveals, numReveals);
    // RemovePowerup clears an id from the whole grid, so the comparison with the cell's present
    // power-up makes two tiles with the same vowel reveal it once.
    for (int i = 0; i < count; i++)
        if (LU_IsVowelPowerup(powerups[i]) && GetPowerup(cols[i], rows[i]) == powerups[i]) {
            Reveal(LU_GetLetterFromVowelPowerup(powerups[i]), reveals, numReveals);
            RemovePowerup(powerups[i]);
        }
    // This follows the loop above, because it may remove a power-up the loop still has to find on
    // its cell. It precedes the placing below, so that a vowel just tried is not offered again at
    // once.
    GridRules_TriedFirstLetter(*this, first);
    // One new power-up at most, and none after a word that used one; then the tiles land.
    static const GridPowerupRules_struct kParty = { GRIDRULES_PARTY, POWERUP_CHANCE, POWERUP_CAP, false };
    // The power-up is placed before the tiles land because it decides the letter: a cell given the
    // U power-up must land on U.
    PlaceWordPowerup(kParty, cols, rows, count, ws.bSpecial);
    // The tiles land in the chain's order, each seeing the new letters of those before it, so the
    // same cells in another order give other letters.
    for (int i = 0; i < count; i++)
        LandLetter(cols[i], rows[i]);
    for (int i = 0; i < count; i++) {
        m_aLastCols[i] = cols[i];
        m_aLastRows[i] = rows[i];
    }
    m_nLastCount = count;
    m_nWords++;
    return true;
}
