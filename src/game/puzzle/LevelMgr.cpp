// The level tables and their lookup; see the header.
#include "game/puzzle/LevelMgr.h"

#include "game/puzzle/PlayRound.h"
#include "game/puzzle/SaveBytes.h"

// Builds the level tables at compile time and works out the row in force for a level and mode.
// SetLevel clamps the level, copies its table row, then has SetDefaultValues fill the zeros from
// earlier rows, so the getters read finished values. Save and Load carry that finished row along
// with the level and mode.
CLevelMgr g_LevelMgr;

namespace {

// Classic turns: 20 at level 1, one fewer each level to 11 at level 10, then 10 (11-14), 9 (15-19),
// 8 (20-29), 7 (30-39), 6 (40-49) and 5 at level 50.
constexpr int ClassicTurns(int level)
{
    if (level <= 10)
        return 21 - level;
    if (level <= 14)
        return 10;
    if (level <= 19)
        return 9;
    if (level <= 29)
        return 8;
    if (level <= 39)
        return 7;
    if (level <= 49)
        return 6;
    return 5;
}

struct ClassicTable {
    LevelRow_t rows[LEVEL_TABLE_ROWS];
    constexpr ClassicTable()
        : rows {}
    {
        for (int level = 1; level < LEVEL_TABLE_ROWS; level++) {
            rows[level][0] = level;
            rows[level][1] = ClassicTurns(level);
        }
        // Row 1 needs a nonzero value in each column from 1 up, because the backward search for a
        // value ends there.
        rows[1][2] = 1000;
        for (int col = 3; col < LEVEL_TABLE_COLS; col++)
            rows[1][col] = 1;
    }
};

// Each Strategy cost steps up at its own levels: (level, value) pairs per cost column.
constexpr int kStrategySteps[5][6][2] = {
    { { 1, 1 }, { 20, 2 }, { 30, 3 }, { 40, 4 }, { 50, 5 }, { 0, 0 } },
    { { 1, 1 }, { 5, 2 }, { 13, 3 }, { 22, 4 }, { 32, 5 }, { 42, 6 } },
    { { 1, 2 }, { 7, 3 }, { 15, 4 }, { 24, 5 }, { 34, 6 }, { 44, 7 } },
    { { 1, 3 }, { 9, 4 }, { 17, 5 }, { 27, 6 }, { 36, 7 }, { 46, 8 } },
    { { 1, 4 }, { 11, 5 }, { 19, 6 }, { 29, 7 }, { 38, 8 }, { 48, 9 } },
};

struct StrategyTable {
    LevelRow_t rows[LEVEL_TABLE_ROWS];
    constexpr StrategyTable()
        : rows {}
    {
        for (int level = 1; level < LEVEL_TABLE_ROWS; level++)
            rows[level][0] = level;
        rows[1][1] = 1;
        rows[1][2] = 1;
        // The pair's level picks the row and its value goes in column 3 + col: { 13, 3 } in the
        // second list sets rows[13][4] to 3. The { 0, 0 } pair is padding and is skipped.
        for (int col = 0; col < 5; col++)
            for (int i = 0; i < 6; i++)
                if (kStrategySteps[col][i][0])
                    rows[kStrategySteps[col][i][0]][3 + col] = kStrategySteps[col][i][1];
    }
};

struct PartyTable {
    LevelRow_t rows[LEVEL_TABLE_ROWS];
    constexpr PartyTable()
        : rows {}
    {
        for (int level = 1; level < LEVEL_TABLE_ROWS; level++)
            rows[level][0] = level;
        for (int col = 1; col < LEVEL_TABLE_COLS; col++)
            rows[1][col] = 1;
    }
};

constexpr ClassicTable s_Classic;
constexpr StrategyTable s_Strategy;
constexpr PartyTable s_Party;

} // namespace

const LevelRow_t* CLevelMgr::GetCustomLevelData(int mode)
{
    if (mode == PLAYMODE_STRATEGY)
        return s_Strategy.rows;
    if (mode == PLAYMODE_PARTY)
        return s_Party.rows;
    return s_Classic.rows;
}

int CLevelMgr::GetLastCustomLevel(int)
{
    return LEVEL_TABLE_ROWS - 1;
}

bool CLevelMgr::Init(int level, int mode)
{
    SetLevel(level, mode);
    return true;
}

void CLevelMgr::Clear()
{
    m_nLevel = 0;
    m_nMode = 0;
    for (int i = 0; i < LEVEL_TABLE_COLS; i++)
        m_aRow[i] = 0;
}

void CLevelMgr::SetLevel(int level, int mode)
{
    if (level <= 0)
        level = 1;
    if (level >= 1000)
        level = 999;
    m_nLevel = level;
    m_nMode = mode;
    for (int i = 0; i < LEVEL_TABLE_COLS; i++)
        m_aRow[i] = 0;
    // Past level 50 there is no row to copy, so columns 1 to 7 are filled from row 50 backwards
    // and column 0 stays 0.
    if (level <= GetLastCustomLevel(mode)) {
        const LevelRow_t* table = GetCustomLevelData(mode);
        for (int i = 0; i < LEVEL_TABLE_COLS; i++)
            m_aRow[i] = table[level][i];
    }
    SetDefaultValues();
}

void CLevelMgr::SetDefaultValues()
{
    const LevelRow_t* table = GetCustomLevelData(m_nMode);
    int start = m_nLevel > GetLastCustomLevel(m_nMode) ? GetLastCustomLevel(m_nMode) : m_nLevel;
    // Nonzero values from the level's own row are kept. Strategy level 14 has 0 in column 4, so
    // the search steps back to row 13 and takes 3.
    for (int col = 1; col < LEVEL_TABLE_COLS; col++)
        for (int row = start; row >= 1 && m_aRow[col] == 0; row--)
            m_aRow[col] = table[row][col];
}

// Writes ten 32-bit values, 40 bytes, in the order and at the offsets Load reads; SAVE_SIZE must
// change with them.
unsigned char* CLevelMgr::Save(unsigned char* out) const
{
    if (!out)
        return nullptr;
    out = PutInt32(out, m_nLevel);
    out = PutInt32(out, m_nMode);
    for (int i = 0; i < LEVEL_TABLE_COLS; i++)
        out = PutInt32(out, m_aRow[i]);
    return out;
}

unsigned char* CLevelMgr::Load(unsigned char* in)
{
    if (!in)
        return nullptr;
    m_nLevel = GetInt32(in);
    m_nMode = GetInt32(in + 4);
    // The row is restored as saved, not looked up again, so later table changes don't alter a
    // loaded level.
    for (int i = 0; i < LEVEL_TABLE_COLS; i++)
        m_aRow[i] = GetInt32(in + 8 + 4 * i);
    return in + SAVE_SIZE;
}
