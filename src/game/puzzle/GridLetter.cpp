// Grid cells' tiles and badges; see the header.
#include "game/puzzle/GridLetter.h"

#include "engine/Dynamic.h"
#include "engine/DynamicMgr.h"
#include "engine/Kez.h"
#include "engine/Logic.h"
#include "engine/Sprite.h"
#include "game/puzzle/GridMgr.h"
#include "game/puzzle/LetterUtils.h"
#include "game/kit/ShellGlobals.h"

// Shows one grid cell through two sprites, the tile and the power-up badge, each linked back to
// its cell by a user pointer in its logic record. Init makes the tile, and a letter or badge can
// be shown only after that; Term takes both sprites off while the engine runs. The cell keeps no
// letter of its own but asks g_GridMgr by column and row, while the power-up id it reports is read
// from the badge.
const char* GridLetter_GetPowerupImageSetName(int id)
{
    static const char* const names[14] = { nullptr, "GAME_POWERUPS_FREE", "GAME_POWERUPS_FREE",
        "GAME_POWERUPS_FREE", "GAME_POWERUPS_FREE", "GAME_POWERUPS_FREE", "GAME_POWERUPS_FREE",
        "GAME_POWERUPS_DOUBLE", "GAME_POWERUPS_TRIPLE", "GAME_POWERUPS_4X", "GAME_POWERUPS_TURNS1",
        "GAME_POWERUPS_TURNS2", "GAME_POWERUPS_TURNS3", "GAME_POWERUPS_TOKEN" };
    return id >= 1 && id <= POWERUP_TOKEN ? names[id] : nullptr;
}

CGridLetter::CGridLetter()
{
    Clear();
}

CGridLetter::~CGridLetter()
{
    // The global objects outlive the engine object (or are built before it), so their own
    // construction and destruction leave the engine alone; the play screen calls Term while it runs.
    Clear();
}

void CGridLetter::Clear()
{
    m_pSprite = nullptr;
    m_pPowerupSprite = nullptr;
    m_nCol = 0;
    m_nRow = 0;
}

bool CGridLetter::Init(int col, int row)
{
    // The place is stored before the engine is asked for, so GetLetter finds the right cell even
    // when no tile could be made.
    m_nCol = col;
    m_nRow = row;
    if (!Shell_IsKezValid())
        return false;
    CSprite* sprite = g_Kez.GetDynamicMgr()->AddSprite(SPRITEID_GRIDTILE, g_GridMgr.GetItemDrawX(col),
        g_GridMgr.GetItemDrawY(row), 100, "LetterGridItemLogic", 0);
    if (!sprite)
        return false;
    // The tile's logic finds its cell through this raw pointer, so the cell must not move while
    // the sprite lives.
    sprite->GetLogic()->m_pUser[GRIDLOGIC_PTR_CELL] = this;
    m_pSprite = sprite;
    return true;
}

void CGridLetter::Term()
{
    // The cell forgets both sprites, so it takes both off the screen while the engine still runs.
    if (Shell_IsKezValid()) {
        if (m_pSprite)
            m_pSprite->Remove();
        if (m_pPowerupSprite)
            m_pPowerupSprite->Remove();
    }
    Clear();
}

bool CGridLetter::ShowLetter(int code)
{
    if (!m_pSprite)
        return false;
    CImageSet* set = LU_GetBigImageSet(code);
    if (!set)
        return false;
    // The cast holds because Init alone gives m_pSprite a value other than null, and that is a
    // CSprite.
    static_cast<CSprite*>(m_pSprite)->SetImage(set);
    return true;
}

int CGridLetter::GetLetter() const
{
    return g_GridMgr.GetLetterAtCow(m_nCol, m_nRow);
}

int CGridLetter::GetUpperChar() const
{
    return LU_LetterToUpperChar(GetLetter());
}

int CGridLetter::GetCoordX() const
{
    return m_pSprite ? m_pSprite->GetX() : 0;
}

int CGridLetter::GetCoordY() const
{
    return m_pSprite ? m_pSprite->GetY() : 0;
}

int CGridLetter::GetPowerupID() const
{
    if (!m_pPowerupSprite || !m_pPowerupSprite->GetLogic())
        return POWERUP_NONE;
    return m_pPowerupSprite->GetLogic()->m_nUser[GRIDLOGIC_USER_POWERUP];
}

int CGridLetter::GetSpriteLogicState() const
{
    if (!m_pSprite || !m_pSprite->GetLogic())
        return 0;
    return (int)m_pSprite->GetLogic()->GetState();
}

bool CGridLetter::SetSpriteLogicState(int state)
{
    if (!m_pSprite || !m_pSprite->GetLogic())
        return false;
    m_pSprite->GetLogic()->SetState((DWORD)state);
    return true;
}

bool CGridLetter::SetSpriteLogicStateUnlessState(int state, int unless)
{
    // A cell without a tile reads as state 0 here, and SetSpriteLogicState then turns it down.
    if (GetSpriteLogicState() == unless)
        return false;
    return SetSpriteLogicState(state);
}

void CGridLetter::RemovePowerupSprite()
{
    if (m_pPowerupSprite)
        m_pPowerupSprite->Remove();
    m_pPowerupSprite = nullptr;
}

// Any old badge must be taken off with RemovePowerupSprite first, as ShowModelPowerups does; this
// overwrites the pointer to it.
bool CGridLetter::ShowPowerup(int id, int x, int y)
{
    const char* setName = GridLetter_GetPowerupImageSetName(id);
    if (!m_pSprite || !setName || !Shell_IsKezValid())
        return false;
    CSprite* sprite = g_Kez.GetDynamicMgr()->AddSprite(SPRITEID_POWERUP, x, y, 105, "LetterPowerupLogic", 0);
    if (!sprite)
        return false;
    sprite->GetLogic()->m_nUser[GRIDLOGIC_USER_POWERUP] = id;
    sprite->GetLogic()->m_pUser[GRIDLOGIC_PTR_CELL] = this;
    sprite->SetImage(setName);
    m_pPowerupSprite = sprite;
    return true;
}
