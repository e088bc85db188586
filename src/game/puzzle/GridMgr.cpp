// The letter grid; see the header.
#include "game/puzzle/GridMgr.h"

#include "engine/Dynamic.h"
#include "engine/Logic.h"
#include "game/puzzle/LetterUtils.h"
#include "game/puzzle/PhraseDisplay.h"
#include "game/puzzle/PlayRound.h"
#include "game/puzzle/SaveBytes.h"
#include "game/kit/ShellGlobals.h"
#include "game/kit/Sounds.h"
#include "game/kit/UtilsSprites.h"
#include "std/QorRandom.h"

namespace {

// Classic's and Strategy's world: the game's global random stream and its phrase board.
class CGameGridWorld : public CGridWorld {
public:
    // The random draws and the phrase questions pass straight through to the game's globals, so
    // they depend on the shared stream and on what the phrase board shows at that moment.
    int Random(int low, int high) override { return Qor_GetRandom(low, high); }
    bool Chance(int percent) override { return Qor_IsRandomChance(percent); }
    int HiddenPhraseLetter() override { return g_PhraseDisplay.GetRandomHiddenLetter(); }
    bool IsPhraseLetterShown(int code) override { return g_PhraseDisplay.IsLetterAlreadyRevealed(code); }
};

CGameGridWorld s_GameWorld;

} // namespace

CGridMgr g_GridMgr;

CGridMgr::CGridMgr()
{
    m_bDirty = false;
    m_bPartyGrid = false;
    // s_GameWorld is defined above g_GridMgr in this same file, so it is already built when its
    // address is handed over here.
    m_Model.SetWorld(&s_GameWorld);
    Clear();
}

CGridMgr::~CGridMgr()
{
    Clear();
}

bool CGridMgr::Init(GridInit_struct* init)
{
    if (!init)
        return false;
    // The cells are a fixed 20 x 20 block; a larger set-up is held to it.
    m_nItemWidth = init->nItemWidth;
    m_nItemHeight = init->nItemHeight;
    m_nRows = init->nRows < 0 ? 0 : init->nRows > MAX_ROWS ? MAX_ROWS : init->nRows;
    m_nCols = init->nCols < 0 ? 0 : init->nCols > MAX_COLS ? MAX_COLS : init->nCols;
    m_nSpacingX = init->nSpacingX;
    m_nSpacingY = init->nSpacingY;
    // The pitch is one tile plus one gap. With 40-wide tiles, a gap of 2, 8 columns and origin 10,
    // the pitch is 42, the extent 336 and the right edge 10 + 336 - 1 = 345; the gap after the
    // last tile belongs to the grid.
    m_nPitchX = m_nItemWidth + m_nSpacingX;
    m_nPitchY = m_nItemHeight + m_nSpacingY;
    m_nOriginX = init->nOriginX;
    m_nOriginY = init->nOriginY;
    m_nExtentWidth = m_nPitchX * m_nCols;
    m_nExtentHeight = m_nPitchY * m_nRows;
    m_nLeft = m_nOriginX;
    m_nTop = m_nOriginY;
    m_nRight = m_nLeft + m_nExtentWidth - 1;
    m_nBottom = m_nTop + m_nExtentHeight - 1;
    // A new grid keeps the level's counts and the draws' memory, as the game's own grid always has;
    // after a Party round the model starts again.
    if (m_bPartyGrid)
        m_Model.Clear();
    else
        m_Model.ClearCells();
    // Whichever way the model was cleared, it draws from the game's own world again.
    m_Model.SetWorld(&s_GameWorld);
    m_bPartyGrid = false;
    for (int row = 0; row < m_nRows; row++)
        for (int col = 0; col < m_nCols; col++) {
            // Cells lie column by column with a fixed stride of MAX_ROWS, however few rows are in
            // use: column 2, row 3 is cell 2 * 20 + 3 = 43. Every lookup must use the same
            // formula.
            CGridLetter& cell = m_aCells[col * MAX_ROWS + row];
            cell.Init(col, row);
            cell.ShowLetter(0);
        }
    return true;
}

void CGridMgr::Term()
{
    if (Shell_IsKezValid())
        for (int col = 0; col < m_nCols; col++)
            for (int row = 0; row < m_nRows; row++)
                m_aCells[col * MAX_ROWS + row].Term();
    // This must follow the loop, since it zeroes the column and row counts the loop runs by.
    Clear();
}

// Only the measurements go back to zero; the model, the dirty flag and the cells' sprites are left
// as they are.
void CGridMgr::Clear()
{
    m_nItemWidth = m_nItemHeight = m_nRows = m_nCols = 0;
    m_nSpacingX = m_nSpacingY = m_nPitchX = m_nPitchY = 0;
    m_nOriginX = m_nOriginY = m_nExtentWidth = m_nExtentHeight = 0;
    m_nLeft = m_nTop = m_nRight = m_nBottom = 0;
}

int CGridMgr::GetItemDrawX(int col) const
{
    // Gives the tile's middle, not its left edge: with origin 10, width 40 and gap 2, column 3 is
    // drawn at 10 + 120 + 6 + 20 = 156.
    return m_nOriginX + col * m_nItemWidth + (col > 0 ? col * m_nSpacingX : 0) + m_nItemWidth / 2;
}

int CGridMgr::GetItemDrawY(int row) const
{
    return m_nOriginY + row * m_nItemHeight + (row > 0 ? row * m_nSpacingY : 0) + m_nItemHeight / 2;
}

int CGridMgr::CoordToCol(int x) const
{
    // The range is tested first because division rounds toward zero and would put a point just
    // left of the grid in column 0. After Clear the edges are all 0, so x = 0 passes the range and
    // the pitch test alone prevents a division by zero. A point in a gap belongs to the tile
    // before it: with origin 10 and pitch 42, x = 51 gives 41 / 42 = 0.
    if (x < m_nLeft || x > m_nRight || m_nPitchX <= 0)
        return OUTSIDE;
    return (x - m_nOriginX) / m_nPitchX;
}

int CGridMgr::CoordToRow(int y) const
{
    if (y < m_nTop || y > m_nBottom || m_nPitchY <= 0)
        return OUTSIDE;
    return (y - m_nOriginY) / m_nPitchY;
}

bool CGridMgr::IsCoordInGrid(int x, int y) const
{
    return x >= m_nLeft && x <= m_nRight && y >= m_nTop && y <= m_nBottom;
}

CGridLetter* CGridMgr::GetGridLetterAtCow(int col, int row)
{
    if (col < 0 || col >= m_nCols || row < 0 || row >= m_nRows)
        return nullptr;
    return &m_aCells[col * MAX_ROWS + row];
}

CGridLetter* CGridMgr::GetGridLetterAtCoord(int x, int y)
{
    // A point off the grid arrives as OUTSIDE, which must stay a value that GetGridLetterAtCow
    // turns down.
    return GetGridLetterAtCow(CoordToCol(x), CoordToRow(y));
}

int CGridMgr::GetLetterAtCow(int col, int row)
{
    return GetGridLetterAtCow(col, row) ? m_Model.GetLetter(col, row) : 0;
}

bool CGridMgr::SetLetterAtCow(int col, int row, int code)
{
    CGridLetter* cell = GetGridLetterAtCow(col, row);
    // The tile is changed first, so a code without an image set, or a cell without a tile, leaves
    // the model's letter as it was.
    if (!cell || !cell->ShowLetter(code))
        return false;
    m_Model.SetLetter(col, row, code);
    return true;
}

bool CGridMgr::SetLetterAtCoord(int x, int y, int code)
{
    return SetLetterAtCow(CoordToCol(x), CoordToRow(y), code);
}

int CGridMgr::LandLetterAtCoord(int x, int y)
{
    int col = CoordToCol(x), row = CoordToRow(y);
    CGridLetter* cell = GetGridLetterAtCow(col, row);
    if (!cell)
        return 0;
    // A Party grid's letter is read as the model already holds it; on other grids LandLetter
    // supplies it at this moment.
    int letter = m_bPartyGrid ? m_Model.GetLetter(col, row) : m_Model.LandLetter(col, row);
    cell->ShowLetter(letter);
    return letter;
}

void CGridMgr::FillRandom()
{
    // The loop covers the full block, and the letter is drawn before SetLetterAtCow turns down a
    // cell outside the grid. A smaller grid therefore still makes 400 draws, and tighter bounds
    // would change what the later draws yield.
    for (int col = 0; col < MAX_COLS; col++)
        for (int row = 0; row < MAX_ROWS; row++)
            SetLetterAtCow(col, row, GetDraws().Plain(GetDrawSource()));
}

void CGridMgr::Update()
{
    if (m_bDirty)
        Draw();
}

void CGridMgr::SetAllSpriteLogicStates(int state)
{
    for (int i = 0; i < MAX_CELLS; i++)
        m_aCells[i].SetSpriteLogicState(state);
}

void CGridMgr::SetAllSpriteLogicStatesUnlessState(int state, int unless)
{
    for (int i = 0; i < MAX_CELLS; i++)
        m_aCells[i].SetSpriteLogicStateUnlessState(state, unless);
}

void CGridMgr::DoLetterSpinningSequence(unsigned long, unsigned long stop)
{
    // Each tile stops at its own moment within the last 750 ms, so the grid settles in a ripple.
    for (int i = 0; i < MAX_CELLS; i++) {
        CDynamic* sprite = m_aCells[i].GetSprite();
        if (!sprite || !sprite->GetLogic())
            continue;
        sprite->GetLogic()->SetState(GRIDTILE_SPIN_START);
        sprite->GetLogic()->m_nUser[GRIDLOGIC_USER_STOPTIME] = Qor_GetRandom((int)stop - 750, (int)stop);
    }
}

bool CGridMgr::IsDoingLetterSpinningSequence() const
{
    // The start state counts too, so the answer is already true right after
    // DoLetterSpinningSequence.
    return Utils_GetNumSpritesWithIDAndLogicState(SPRITEID_GRIDTILE, GRIDTILE_SPIN_START) > 0
        || Utils_GetNumSpritesWithIDAndLogicState(SPRITEID_GRIDTILE, GRIDTILE_SPINNING) > 0;
}

bool CGridMgr::AreAnyLettersFlipping() const
{
    return Utils_GetNumSpritesWithIDAndLogicState(SPRITEID_GRIDTILE, GRIDTILE_FLIP_START) > 0
        || Utils_GetNumSpritesWithIDAndLogicState(SPRITEID_GRIDTILE, GRIDTILE_FLIP_OUT) > 0
        || Utils_GetNumSpritesWithIDAndLogicState(SPRITEID_GRIDTILE, GRIDTILE_FLIP_IN) > 0;
}

int CGridMgr::GetPowerupAtCow(int col, int row)
{
    return GetGridLetterAtCow(col, row) ? m_Model.GetPowerup(col, row) : (int)POWERUP_NONE;
}

int CGridMgr::GetNumPowerups()
{
    return m_Model.NumPowerups();
}

bool CGridMgr::ExistPowerup(int id)
{
    return m_Model.HasPowerup(id);
}

int CGridMgr::RemovePowerup(int id)
{
    int count = 0;
    for (int col = 0; col < CGridModel::COLS; col++)
        for (int row = 0; row < CGridModel::ROWS; row++)
            count += m_Model.GetPowerup(col, row) == id;
    // The count above has to come first, since afterwards the model no longer holds the power-ups
    // to be counted.
    m_Model.RemovePowerup(id);
    ShowModelPowerups();
    return count;
}

bool CGridMgr::PlacePowerup(int col, int row, int id)
{
    CGridLetter* cell = GetGridLetterAtCow(col, row);
    // The model is asked last, so it never takes a power-up from here that has no tile or no image
    // to show it.
    if (!cell || !cell->IsValid() || !GridLetter_GetPowerupImageSetName(id)
        || !m_Model.PlacePowerup(col, row, id))
        return false;
    ShowModelPowerups();
    return true;
}

GridPowerupRules_struct CGridMgr::GetPowerupRules()
{
    int kind = g_nPlayMode == PLAYMODE_CLASSIC ? GRIDRULES_CLASSIC
        : g_nPlayMode == PLAYMODE_STRATEGY     ? GRIDRULES_STRATEGY
        : g_nPlayMode == PLAYMODE_PARTY        ? GRIDRULES_PARTY
                                               : 0;
    // The first words of the first level are for learning the grid, without power-ups.
    bool learning = g_nLevel == 1 && g_nNumWordsMade <= 3;
    // g_bMorePowerups outranks the mode: with it the cap is 12 even in Party, without it 5 in
    // Party and 8 elsewhere.
    int cap = g_bMorePowerups ? 12 : g_nPlayMode == PLAYMODE_PARTY ? 5 : 8;
    return GridPowerupRules_struct { kind, g_bMorePowerups ? 75 : 45, cap, learning };
}

int CGridMgr::PlaceRandomPowerup(int col, int row, int kind)
{
    CGridLetter* cell = GetGridLetterAtCow(col, row);
    if (!cell || !cell->IsValid())
        return POWERUP_NONE;
    GridPowerupRules_struct rules = GetPowerupRules();
    // A kind given by the caller replaces the mode's own and lifts the learning hold, while the
    // cap stays as GetPowerupRules set it.
    if (kind) {
        rules.nKind = kind;
        rules.bLearning = false;
    }
    int id = m_Model.PlaceRandomPowerup(rules, col, row);
    ShowModelPowerups();
    return id;
}

void CGridMgr::TryFirstLetter(int first)
{
    m_Model.TryFirstLetter(first);
    // The model may have changed its power-ups, so the badges are brought into line after the
    // call; the other calls that place them do the same.
    ShowModelPowerups();
}

int CGridMgr::PlaceWordPowerup(const int* cols, const int* rows, int count, bool special)
{
    int id = m_Model.PlaceWordPowerup(GetPowerupRules(), cols, rows, count, special);
    ShowModelPowerups();
    return id;
}

void CGridMgr::TakePowerupOffTurningTile(int col, int row)
{
    CGridLetter* cell = GetGridLetterAtCow(col, row);
    if (!cell)
        return;
    // On a Party grid only the badge goes and the model is left alone. Elsewhere both must go, or
    // the next ShowModelPowerups would put the badge back.
    if (!m_bPartyGrid)
        m_Model.RemovePowerupAt(col, row);
    cell->RemovePowerupSprite();
}

void CGridMgr::CountPowerupUse(int id)
{
    m_Model.CountPowerupUse(id);
}

void CGridMgr::ResetPowerupCounts(bool keepUseCounts)
{
    // A Party grid's model keeps its counts as the server's does (a shuffle starts them again).
    if (m_bPartyGrid)
        return;
    m_Model.ResetPowerupCounts(keepUseCounts);
}

CGridLetter* CGridMgr::FindPowerup(int lowId, int highId)
{
    // Column by column, as the cells lie.
    for (int col = 0; col < m_nCols; col++)
        for (int row = 0; row < m_nRows; row++) {
            int id = m_Model.GetPowerup(col, row);
            // A kind is looked up as a range of ids, so the ids of the vowels and of the
            // multipliers must each stay in one unbroken run. The first match in column order is
            // returned, and null when there is none.
            if (id != POWERUP_NONE && id >= lowId && id <= highId)
                return &m_aCells[col * MAX_ROWS + row];
        }
    return nullptr;
}

CGridLetter* CGridMgr::GetGridLetterWithMultiPowerup()
{
    return FindPowerup(POWERUP_MULTI2, POWERUP_MULTI4);
}

CGridLetter* CGridMgr::GetGridLetterWithVowelPowerup()
{
    return FindPowerup(POWERUP_VOWEL_A, POWERUP_VOWEL_Y);
}

CGridLetter* CGridMgr::GetGridLetterWithTokenPowerup()
{
    return FindPowerup(POWERUP_TOKEN, POWERUP_TOKEN);
}

int CGridMgr::GetNumCellsWithLetter(int code)
{
    int count = 0;
    for (int col = 0; col < m_nCols; col++)
        for (int row = 0; row < m_nRows; row++)
            if (m_Model.GetLetter(col, row) == code)
                count++;
    return count;
}

template <typename Fn> int CGridMgr::CountNeighbors(int col, int row, Fn test)
{
    int count = 0;
    // The block of nine takes in the cell itself, and places off the grid are skipped: on a grid
    // of 3 x 3 or more, a corner has 4 cells, an edge 6 and an inner cell 9.
    for (int dr = 1; dr >= -1; dr--)
        for (int dc = -1; dc <= 1; dc++) {
            CGridLetter* cell = GetGridLetterAtCow(col + dc, row + dr);
            if (cell && test(*cell))
                count++;
        }
    return count;
}

int CGridMgr::GetNumNeighborCells(int col, int row)
{
    return CountNeighbors(col, row, [](CGridLetter&) { return true; });
}

int CGridMgr::GetNumNeighborCellsWithLetter(int col, int row, int code)
{
    return CountNeighbors(col, row,
        [this, code](CGridLetter& cell) { return m_Model.GetLetter(cell.GetCol(), cell.GetRow()) == code; });
}

int CGridMgr::GetNumNeighborCellsWithVowel(int col, int row)
{
    return CountNeighbors(col, row,
        [this](CGridLetter& cell) { return LU_IsVowel(m_Model.GetLetter(cell.GetCol(), cell.GetRow())); });
}

void CGridMgr::DealModel(uint64_t seed, const char* phrase)
{
    m_Model.Deal(seed, phrase);
    // This flag opens the shuffle, spell and take calls below and lasts until the next Init. Only
    // the badges are refreshed here; the tiles get the dealt letters as LandLetterAtCoord is
    // called for them.
    m_bPartyGrid = true;
    ShowModelPowerups();
}

void CGridMgr::ShuffleModel()
{
    // Only the model is shuffled; tiles and badges show the old state until later calls refresh
    // them.
    if (m_bPartyGrid)
        m_Model.Shuffle();
}

bool CGridMgr::SpellModelWord(const int* cols, const int* rows, int count, char text[CGridModel::MAX_WORD_TEXT]) const
{
    return m_bPartyGrid && m_Model.WordOf(cols, rows, count, text);
}

bool CGridMgr::TakeModelWord(const int* cols, const int* rows, int count)
{
    // Nothing on screen changes when the model refuses the word. When it takes it, the badges
    // follow at once, but the tiles keep their letters until they land.
    if (!m_bPartyGrid || !m_Model.TakeWord(cols, rows, count, nullptr))
        return false;
    ShowModelPowerups();
    return true;
}

void CGridMgr::ShowModelPowerups()
{
    // Both limits are needed, as the screen's grid can be set up larger than the model.
    for (int col = 0; col < m_nCols && col < CGridModel::COLS; col++)
        for (int row = 0; row < m_nRows && row < CGridModel::ROWS; row++) {
            CGridLetter& cell = m_aCells[col * MAX_ROWS + row];
            int want = m_Model.GetPowerup(col, row);
            int have = cell.GetPowerupSprite() ? cell.GetPowerupID() : POWERUP_NONE;
            // A badge that already fits is left alone, so its sprite is not made anew on each
            // call. One that could not be made reads as POWERUP_NONE and is tried again next time.
            if (want == have)
                continue;
            cell.RemovePowerupSprite();
            if (want != POWERUP_NONE)
                cell.ShowPowerup(want, GetItemDrawX(col), GetItemDrawY(row) + 20);
        }
}

unsigned char* CGridMgr::Save(unsigned char* out)
{
    if (!out)
        return nullptr;
    // The flag fills the first four bytes, which Load steps over before it reads the model.
    out = PutBool(out, m_bDirty);
    return m_Model.Save(out, m_nCols, m_nRows);
}

unsigned char* CGridMgr::Load(unsigned char* in)
{
    if (!in)
        return nullptr;
    m_bDirty = GetBool(in);
    in += 4;
    // The end is a fixed distance away whatever the grid's size. The record holds no measurements,
    // so Init must have set up the grid before Load, or no tile is refreshed.
    unsigned char* end = in + CGridModel::SAVE_SIZE;
    m_Model.Load(in);
    for (int col = 0; col < m_nCols; col++)
        for (int row = 0; row < m_nRows; row++)
            m_aCells[col * MAX_ROWS + row].ShowLetter(m_Model.GetLetter(col, row));
    ShowModelPowerups();
    return end;
}
