// The guess meter; see the header.
#include "game/puzzle/GuessMeter.h"

#include "engine/Dynamic.h"
#include "engine/DynamicMgr.h"
#include "engine/ImageMgr.h"
#include "engine/Kez.h"
#include "engine/Logic.h"
#include "engine/Sprite.h"
#include "engine/Visual.h"
#include "game/kit/CommandIds.h"
#include "game/puzzle/PlayRound.h"
#include "game/puzzle/SaveBytes.h"
#include "game/kit/LogicSlots.h"
#include "game/kit/Sounds.h"
#include "game/kit/UtilsSprites.h"
#include "game/kit/ShellGlobals.h"
#include "game/kit/UtilsSystem.h"

// Keeps a running count of points against a total and shows it as a fill height of 0 to 397 lines.
// The setters change only the numbers; Update, called again and again, moves the shown line
// towards the height the points call for and clips the cover sprite to match. Once the points are
// complete and the line has caught up, Update posts the full-meter command, empties the count and
// starts the flash and the star. The flash runs as a sprite logic of its own and shares one static
// flag with the meter to pick its sound.
CGuessMeter g_GuessMeter;
bool CGuessMeter::s_bTopFlashSound = false;

namespace {

const char* const kMeterSet = "GAME_LAYOUTS_CLASSIC_METER";
enum { LABEL_FLASH_STATE = 22001 };
enum { FLASH_WAIT = 15, FLASH_REMOVE = 11 };

// Returns null when the engine is not running. With frame 0 no image is set here, as for the
// label.
CSprite* AddMeterSprite(DWORD id, int x, int y, int z, const char* logic, int frame)
{
    if (!Shell_IsKezValid())
        return nullptr;
    CSprite* sprite = g_Kez.GetDynamicMgr()->AddSprite(id, x, y, z, logic, 0);
    if (sprite && frame > 0)
        sprite->SetImage(kMeterSet, frame);
    return sprite;
}

} // namespace

CGuessMeter::~CGuessMeter()
{
    // The global meter outlives the engine object: leave the engine alone here; the play screen
    // calls Term while the engine runs.
}

bool CGuessMeter::Init(int x, int y, int total)
{
    Term();
    // In the other modes the meter stays cleared, and that counts as success.
    if (g_nPlayMode != PLAYMODE_CLASSIC)
        return true;
    m_nX = x;
    m_nY = y;
    SetTotal(total);
    SetCurrent(0);
    s_bTopFlashSound = false;
    m_pImageSet = Shell_IsKezValid() ? g_Kez.GetImageMgr()->GetImageSet(kMeterSet) : nullptr;
    if (!m_pImageSet) {
        Utils_LogTrace("CGuessMeter::Init: no image set %s\n", kMeterSet);
        return false;
    }
    AddMeterSprite(SPRITEID_METERLABEL, x + 1, y, 110, "GuessMeterLabel", 0);
    AddMeterSprite(SPRITEID_METERBACK, x, y, 121, "DoNothing", 9);
    AddMeterSprite(SPRITEID_METERCOVER, x, y, 122, "DoNothing", 10);
    AddMeterSprite(SPRITEID_METERFRAME, x, y, 123, "DoNothing", 6);
    UpdateCoverSprite();
    return true;
}

bool CGuessMeter::ReInit(int total)
{
    // A larger total keeps the filled share: 50 of 200 becomes 75 of 300. The product is taken in
    // 64 bits so that it cannot overflow.
    if (m_nCurrent > 0 && m_nTotal > 0 && m_nTotal < total)
        m_nCurrent = (int)((long long)m_nCurrent * total / m_nTotal);
    m_nTotal = total;
    s_bTopFlashSound = false;
    m_bDirty = true;
    return true;
}

void CGuessMeter::Term()
{
    Utils_RemoveSpriteID(SPRITEID_METERLABEL, false);
    Clear();
}

void CGuessMeter::Clear()
{
    m_nTotal = m_nCurrent = m_nTargetLine = m_nCurrentLine = 0;
    m_nX = m_nY = 0;
    m_pImageSet = nullptr;
    m_bDirty = false;
}

void CGuessMeter::SetTotal(int n)
{
    m_nTotal = n;
    if (m_nCurrent > n)
        m_nCurrent = n;
    m_bDirty = true;
}

// The total has to be set first, since n is capped at it: on a cleared meter 50 would become 0.
void CGuessMeter::SetCurrent(int n)
{
    m_nCurrent = n > m_nTotal ? m_nTotal : n;
    m_bDirty = true;
}

void CGuessMeter::AddCurrent(int n)
{
    // Points that arrive while a full meter waits for Update to empty it are dropped, as is
    // anything above the total.
    if (g_nPlayMode != PLAYMODE_CLASSIC || IsFull())
        return;
    m_nCurrent = m_nCurrent + n > m_nTotal ? m_nTotal : m_nCurrent + n;
    m_bDirty = true;
    Sounds_GuessMeterRise();
}

// The points go to zero at once but the shown line drops by only one, so later Update calls drain
// it visibly.
void CGuessMeter::ResetForFall()
{
    if (m_nCurrentLine > 0)
        m_nCurrentLine--;
    m_nCurrent = 0;
    m_nTargetLine = 0;
    m_bDirty = true;
}

void CGuessMeter::MoveTowardsTarget()
{
    // 100 % only when the meter is really full.
    int percent = 0;
    if (m_nTotal > 0) {
        percent = (int)(0.5 + (double)m_nCurrent / m_nTotal * 100);
        if (percent <= 0)
            percent = 0;
        else if (percent > 99)
            percent = 100;
        if (percent == 100 && m_nCurrent < m_nTotal)
            percent = 99;
        if (m_nCurrent >= m_nTotal)
            percent = 100;
    }
    m_nTargetLine = (int)(percent * 3.97);
    // Rises one line a step and falls two, stopping at the target instead of passing it.
    if (m_nCurrentLine < m_nTargetLine)
        m_nCurrentLine++;
    else if (m_nCurrentLine > m_nTargetLine)
        m_nCurrentLine = m_nCurrentLine - 2 < m_nTargetLine ? m_nTargetLine : m_nCurrentLine - 2;
}

void CGuessMeter::UpdateCoverSprite()
{
    if (!Shell_IsKezValid())
        return;
    if (CSprite* cover = g_Kez.GetDynamicMgr()->GetSpriteFromID(SPRITEID_METERCOVER))
        cover->SetClipRect(0, 0, 1023, cover->GetY() - m_nCurrentLine + 197);
}

void CGuessMeter::Update()
{
    if (g_nPlayMode != PLAYMODE_CLASSIC)
        return;
    // The fill moves at the same speed on slow machines.
    UINT fps = Shell_GetFps();
    // One step normally, two at 34 frames a second or fewer, three at 11 or fewer.
    MoveTowardsTarget();
    if (fps <= 34)
        MoveTowardsTarget();
    if (fps <= 11)
        MoveTowardsTarget();
    UpdateCoverSprite();
    m_bDirty = false;

    // The award waits until the fill has visibly reached its target. A zero total must be
    // excluded, because zero points would equal it.
    if (m_nTotal == 0 || g_nPlaySubState != PLAYSUB_PLAY || m_nCurrentLine != m_nTargetLine
        || m_nCurrent != m_nTotal)
        return;
    Shell_PostCommand(CMD_METER_FULL, 0);
    if (Shell_IsKezValid())
        if (CSprite* label = g_Kez.GetDynamicMgr()->GetSpriteFromID(SPRITEID_METERLABEL))
            label->GetLogic()->SetState(LABEL_FLASH_STATE);
    ResetForFall();
    // Set before the flash is added, because the flash's logic reads it in its first state.
    s_bTopFlashSound = true;
    AddMeterSprite(SPRITEID_METERFLASH, 959, 404, 100, "GuessMeterPreAddFlash", 5);
    const DWORD now = g_dwGameTime;
    Utils_AddFlyingSprite(
        956, 211, 299, 620, 132, 100, now, now + 1000, "GAME_STAR", 4, CMD_EXTRA_TURN, 0, false, false, true);
}

// Writes four 32-bit values, 16 bytes in all, in the order Load reads them. The position is not
// among them.
unsigned char* CGuessMeter::Save(unsigned char* out) const
{
    if (!out)
        return nullptr;
    out = PutInt32(out, m_nTotal);
    out = PutInt32(out, m_nCurrent);
    out = PutInt32(out, m_nTargetLine);
    return PutInt32(out, m_nCurrentLine);
}

unsigned char* CGuessMeter::Load(unsigned char* in)
{
    if (!in)
        return nullptr;
    // A damaged block is held to what the meter can show.
    m_nTotal = GetInt32(in);
    if (m_nTotal < 0)
        m_nTotal = 0;
    m_nCurrent = GetInt32(in + 4);
    if (m_nCurrent < 0)
        m_nCurrent = 0;
    if (m_nCurrent > m_nTotal)
        m_nCurrent = m_nTotal;
    auto line = [](int v) { return v < 0 ? 0 : v > MAX_LINE ? (int)MAX_LINE : v; };
    m_nTargetLine = line(GetInt32(in + 8));
    m_nCurrentLine = line(GetInt32(in + 12));
    m_bDirty = true;
    // In Classic this recomputes the target line from the loaded points and moves the cover at
    // once.
    Update();
    return in + SAVE_SIZE;
}

// Runs as a small state machine: the first call plays the sound, the next sets the delay, and the
// last removes the sprite and posts its command if it has one.
int GuessMeterPreAddFlash(CDynamic* object)
{
    CLogic* logic = object->GetLogic();
    switch (logic->GetState()) {
    case LOGICSTATE_NEW:
        object->SetFlag(DYNFLAG_NOHITTEST);
        if (CGuessMeter::s_bTopFlashSound)
            Sounds_GuessMeterFlashTop();
        else
            Sounds_GuessMeterFlash();
        // Cleared once used, so that the next flash has the ordinary sound unless the meter fills
        // again.
        CGuessMeter::s_bTopFlashSound = false;
        logic->SetState(FLASH_WAIT);
        break;
    case FLASH_WAIT:
        logic->SetTimeDelay(75);
        logic->SetState(FLASH_REMOVE);
        break;
    case FLASH_REMOVE:
        object->Remove();
        if (LogicSlots(logic).m_nParam1 > 0)
            Shell_PostCommand((WORD)LogicSlots(logic).m_nParam1, LogicSlots(logic).m_nParam2);
        break;
    default:
        break;
    }
    return 1;
}

int GuessMeterLabel(CDynamic*)
{
    return 1;
}

int GuessMeterTopFlash(CDynamic*)
{
    return 1;
}
