// Grid cells, their sprites and the random power-up rules; see the header.
#include "game/puzzle/GridLetter.h"

#include <cstring>

#include "engine/Dynamic.h"
#include "engine/DynamicMgr.h"
#include "engine/Kez.h"
#include "engine/Logic.h"
#include "engine/Sprite.h"
#include "game/puzzle/GridMgr.h"
#include "game/puzzle/PhraseDisplay.h"
#include "game/puzzle/LetterUtils.h"
#include "game/puzzle/PlayRound.h"
#include "game/puzzle/SaveBytes.h"
#include "game/kit/Sounds.h"
#include "game/kit/UtilsSprites.h"
#include "game/kit/ShellGlobals.h"
#include "std/QorRandom.h"

int CGridLetter::s_aPowerupUsed[POWERUP_COUNT];
int CGridLetter::s_aPowerupAdded[POWERUP_COUNT];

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
    m_nLetter = 0;
    m_nCol = 0;
    m_nRow = 0;
}

bool CGridLetter::Init(int col, int row)
{
    m_nCol = col;
    m_nRow = row;
    m_nLetter = 0;
    if (!Shell_IsKezValid())
        return false;
    CSprite* sprite = g_Kez.GetDynamicMgr()->AddSprite(SPRITEID_GRIDTILE, g_GridMgr.GetItemDrawX(col),
        g_GridMgr.GetItemDrawY(row), 100, "LetterGridItemLogic", 0);
    if (!sprite)
        return false;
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

bool CGridLetter::SetLetter(int code)
{
    if (!m_pSprite)
        return false;
    CImageSet* set = LU_GetBigImageSet(code);
    if (!set)
        return false;
    static_cast<CSprite*>(m_pSprite)->SetImage(set);
    m_nLetter = code;
    return true;
}

int CGridLetter::GetUpperChar() const
{
    return LU_LetterToUpperChar(m_nLetter);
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

int CGridLetter::GetPowerupCap()
{
    if (g_bMorePowerups)
        return 12;
    return g_nPlayMode == PLAYMODE_PARTY ? 5 : 8;
}

GridPowerupRules_struct CGridLetter::GetPowerupRules()
{
    int kind = g_nPlayMode == PLAYMODE_CLASSIC ? GRIDRULES_CLASSIC
        : g_nPlayMode == PLAYMODE_STRATEGY     ? GRIDRULES_STRATEGY
        : g_nPlayMode == PLAYMODE_PARTY        ? GRIDRULES_PARTY
                                               : 0;
    // The first words of the first level are for learning the grid, without power-ups.
    bool learning = g_nLevel == 1 && g_nNumWordsMade <= 3;
    return GridPowerupRules_struct { kind, g_bMorePowerups ? 75 : 45, GetPowerupCap(), learning };
}

int CGridLetter::PlaceRandomPowerup(int kind, bool learning)
{
    if (!m_pSprite)
        return POWERUP_NONE;
    GridPowerupRules_struct rules = GetPowerupRules();
    rules.nKind = kind;
    rules.bLearning = learning;
    return LU_PlaceRandomPowerup(rules, m_nCol, m_nRow);
}

int CGridLetter::AddRandomPowerup(bool)
{
    GridPowerupRules_struct rules = GetPowerupRules();
    return PlaceRandomPowerup(rules.nKind, rules.bLearning);
}

int CGridLetter::AddRandomClassicPowerup(bool)
{
    return PlaceRandomPowerup(GRIDRULES_CLASSIC, false);
}

int CGridLetter::AddRandomStrategyPowerup()
{
    return PlaceRandomPowerup(GRIDRULES_STRATEGY, false);
}

int CGridLetter::AddRandomPartyPowerup()
{
    return PlaceRandomPowerup(GRIDRULES_PARTY, false);
}

bool CGridLetter::AddPowerup(int id, int x, int y)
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
    s_aPowerupAdded[id]++;
    return true;
}

unsigned char* CGridLetter::Save(unsigned char* out) const
{
    if (!out)
        return nullptr;
    out = PutInt32(out, m_nLetter);
    out = PutInt32(out, m_nCol);
    out = PutInt32(out, m_nRow);
    return PutInt32(out, GetPowerupID());
}

unsigned char* CGridLetter::Load(unsigned char* in)
{
    if (!in)
        return nullptr;
    int letter = GetInt32(in);
    int powerup = GetInt32(in + 12);
    // A damaged record's letter or power-up is dropped rather than shown.
    m_nLetter = letter >= 0 && letter <= LETTER_Z ? letter : 0;
    SetLetter(m_nLetter);
    if (powerup != POWERUP_NONE && GridLetter_GetPowerupImageSetName(powerup)) {
        RemovePowerupSprite();
        AddPowerup(powerup, g_GridMgr.GetItemDrawX(m_nCol), g_GridMgr.GetItemDrawY(m_nRow) + 20);
    }
    return in + SAVE_SIZE;
}

void CGridLetter::ResetPowerupCounts(bool keepUseCounts)
{
    for (int i = 0; i < 15; i++) {
        s_aPowerupAdded[i] = 0;
        if (!keepUseCounts)
            s_aPowerupUsed[i] = 0;
    }
}

void CGridLetter::IncPowerupedUseCount(int id)
{
    if (id >= 0 && id < POWERUP_COUNT)
        s_aPowerupUsed[id]++;
}

bool CGridLetter::IsPowerupAlreadyUsedForVowel(int code)
{
    return s_aPowerupUsed[LU_GetVowelPowerupFromLetter(code)] > 0;
}

unsigned char* CGridLetter::SavePowerupCounts(unsigned char* out)
{
    if (!out)
        return nullptr;
    for (int i = 0; i < POWERUP_COUNT; i++) {
        out = PutInt32(out, s_aPowerupUsed[i]);
        out = PutInt32(out, s_aPowerupAdded[i]);
    }
    return out;
}

unsigned char* CGridLetter::LoadPowerupCounts(unsigned char* in)
{
    if (!in)
        return nullptr;
    for (int i = 0; i < POWERUP_COUNT; i++) {
        s_aPowerupUsed[i] = GetInt32(in);
        s_aPowerupAdded[i] = GetInt32(in + 4);
        in += 8;
    }
    return in;
}

int CGridLetter::GetPowerupUsedCount(int id)
{
    return id >= 0 && id < POWERUP_COUNT ? s_aPowerupUsed[id] : 0;
}

int CGridLetter::GetPowerupAddedCount(int id)
{
    return id >= 0 && id < POWERUP_COUNT ? s_aPowerupAdded[id] : 0;
}
