// The token counter; see the header.
#include "game/puzzle/TokenMgr.h"

#include "engine/Dynamic.h"
#include "engine/DynamicMgr.h"
#include "engine/FixedMgr.h"
#include "engine/ImageMgr.h"
#include "engine/ImageSet.h"
#include "engine/Kez.h"
#include "engine/Logic.h"
#include "engine/Sprite.h"
#include "engine/Visual.h"
#include "game/puzzle/SaveBytes.h"
#include "game/kit/LogicSlots.h"
#include "game/kit/Sounds.h"
#include "game/kit/UtilsSprites.h"
#include "game/kit/ShellGlobals.h"
#include "game/kit/UtilsDraw.h"
#include "core/kit/UtilsNumbers.h"
#include "game/kit/UtilsSystem.h"
#include "lib/funcs/QorFuncSimpProjectile.h"

// Keeps the token count twice, as the true value and as the value on screen, and lets Update bring
// the second to the first. Changes only store clamped numbers and set the dirty flag; the next
// Update redraws the background, the tile and the digits. The icon and the flying coins are engine
// sprites whose logic functions run as small state machines, with their working values in the
// logic's own slots. SpinTokenIcon steers the icon by writing its state and hold time. Init must
// come before the icon can spin, and Term must run while the engine still exists.
CTokenMgr g_TokenMgr;

namespace {

const char* const kIconSet = "GAME_LAYOUTS_STRATEGY_TOKENICON";
enum { SPRITEID_COIN = 201, COIN_FLYING = 90007 };

// Each count is kept within 0 to 9999: adding 50 to 9980 stops at 9999.
int Clamp(int n)
{
    return n < 0 ? 0 : n > CTokenMgr::MAX_TOKENS ? (int)CTokenMgr::MAX_TOKENS : n;
}

CSprite* Icon()
{
    return Shell_IsKezValid() ? g_Kez.GetDynamicMgr()->GetSpriteFromID(SPRITEID_TOKENICON) : nullptr;
}

// The icon's next frame, the first after the last.
void NextIconFrame(CSprite* sprite, CLogic* logic)
{
    int frame = sprite->GetImageIndex() + 1;
    // The first and last frame were stored by TokenIconLogic in its first state.
    if (frame > logic->m_nUser[TOKENICON_USER_LAST])
        frame = logic->m_nUser[TOKENICON_USER_FIRST];
    sprite->SetImage(frame);
}

} // namespace

CTokenMgr::~CTokenMgr()
{
    // The global counter outlives the engine object: leave the engine alone here; the Strategy
    // manager calls Term while the engine runs.
}

bool CTokenMgr::Init(int start)
{
    // Ending first removes an icon left from an earlier Init. It also zeroes the total earned, so
    // that total must be set after Init.
    Term();
    m_nCurrentTokens = m_nDisplayedTokens = Clamp(start);
    // A missing number set is only logged; the result depends on the icon sprite alone.
    if (!m_Number.Init("GAME_LAYOUTS_STRATEGY_TOKENNUMBERS", 339, 619, 3, 8))
        Utils_LogTrace("CTokenMgr::Init: no number set GAME_LAYOUTS_STRATEGY_TOKENNUMBERS\n");
    else
        m_Number.SetNumber(m_nDisplayedTokens, true);
    if (!Shell_IsKezValid())
        return false;
    return g_Kez.GetDynamicMgr()->AddSprite(SPRITEID_TOKENICON, 263, 619, 10, "TokenIconLogic", 0) != nullptr;
}

void CTokenMgr::Term()
{
    Utils_RemoveSpriteID(SPRITEID_TOKENICON, false);
    m_Number.Term();
    Clear();
}

void CTokenMgr::Clear()
{
    m_nTotalTokensEarned = m_nCurrentTokens = m_nDisplayedTokens = 0;
    m_bDirty = false;
    m_Number.Clear();
}

void CTokenMgr::SetCurrentTokens(int n)
{
    // The total earned stays untouched, so spending never lowers it. SubCurrentTokens comes
    // through here too, and spending 8 of 5 leaves 0.
    m_nCurrentTokens = Clamp(n);
    m_bDirty = true;
}

void CTokenMgr::AddTokens(int n)
{
    m_nTotalTokensEarned = Clamp(m_nTotalTokensEarned + n);
    m_nCurrentTokens = Clamp(m_nCurrentTokens + n);
    m_bDirty = true;
}

void CTokenMgr::SetTotalTokensEarned(int n)
{
    m_nTotalTokensEarned = Clamp(n);
    m_bDirty = true;
}

void CTokenMgr::Update()
{
    static DWORD dwSyncTimer = 250;
    if (m_nDisplayedTokens < m_nCurrentTokens) {
        m_nDisplayedTokens = m_nCurrentTokens;
        m_bDirty = true;
    } else if (m_nCurrentTokens < m_nDisplayedTokens && Utils_UpdateCountdownTimer(dwSyncTimer, 250)) {
        m_nDisplayedTokens--;
        m_bDirty = true;
        // Command 0 means the coin posts nothing when it lands.
        AddTokenSpentSprite(g_dwGameTime, g_dwGameTime + 500, 0, 0);
        Sounds_TokenSpent();
    }
    if (m_bDirty)
        Draw();
}

void CTokenMgr::Erase()
{
    if (!Shell_IsKezValid())
        return;
    // Without the picture the old digits are not wiped, but the tile is still added.
    CImageSet* screens = g_Kez.GetImageMgr()->GetImageSet("PLAY_SCREENS");
    if (CImage* background = screens ? screens->GetImage(1) : nullptr) {
        tagRECT rect = { 210, 543, 394, 683 };
        Utils_ScreenImageToPagesBlit(background, &rect);
    }
    g_Kez.GetFixedMgr()->AddTile(303, 612, "GAME_LAYOUTS_STRATEGY_TOKENS", 1, 0);
}

void CTokenMgr::Draw()
{
    Erase();
    // The digits at (339, 619) lie inside the rectangle Erase repaints, so they must be set again
    // after it.
    m_Number.SetNumber(m_nDisplayedTokens, true);
    m_bDirty = false;
}

bool CTokenMgr::IsTokenIconSpinning() const
{
    CSprite* icon = Icon();
    DWORD state = icon ? icon->GetLogic()->GetState() : 0;
    // The range test relies on the four spinning states being numbered in a row; rest and a
    // missing icon (0) both fall below it.
    return state >= TOKENICON_SPINSTART && state <= TOKENICON_SLOWDOWN;
}

bool CTokenMgr::SpinTokenIcon(int spin, int extra)
{
    CSprite* icon = Icon();
    if (!icon)
        return false;
    CLogic* logic = icon->GetLogic();
    // A reference, so the writes below reach the very slot TokenIconLogic counts down.
    LONG& hold = logic->m_nUser[TOKENICON_USER_HOLD];
    switch (logic->GetState()) {
    case TOKENICON_REST:
        logic->SetState(TOKENICON_SPINSTART);
        hold = spin;
        return true;
    case TOKENICON_SPINSTART:
    case TOKENICON_SPEEDUP:
    case TOKENICON_FULL:
        hold += extra; // the running spin lasts longer
        return true;
    case TOKENICON_SLOWDOWN:
        // Speeding up again skips SPINSTART, so the frame and delay carry on from where they are:
        // a delay of 35 goes to 30, 25 and 20 instead of jumping back to 50.
        logic->SetState(TOKENICON_SPEEDUP);
        hold = spin;
        return true;
    default:
        return false;
    }
}

// The flight belongs to this method until it is stored in the coin's slot; each failure before
// that must delete it. Afterwards TokenSpentLogic frees it when the coin is removed.
CSprite* CTokenMgr::AddTokenSpentSprite(DWORD start, DWORD end, int command, int param)
{
    if (!Shell_IsKezValid())
        return nullptr;
    auto* flight = new CQorFuncSimpProjectileYFlip;
    if (!flight->Init_g(768, (int)(start + 50), 263, 619, 260, 550, (int)(end - start), 450, true, true)) {
        delete flight;
        return nullptr;
    }
    int x = 263, y = 619;
    flight->GetPos((int)start, x, y);
    CSprite* sprite = g_Kez.GetDynamicMgr()->AddSprite(SPRITEID_COIN, x, y, 11, "TokenSpentLogic", 0);
    if (!sprite) {
        delete flight;
        return nullptr;
    }
    LogicSlots slots(sprite->GetLogic());
    // TokenSpentLogic casts the slot back to this base type, so the pointer has to go in as the
    // same type.
    slots.m_pUserData = static_cast<CQorFuncSimpProjectile*>(flight);
    slots.m_nParam1 = command;
    slots.m_nParam2 = param;
    // Removed before its first update, the coin still frees its flight.
    sprite->SetFlag(DYNFLAG_CALLONREMOVE);
    return sprite;
}

unsigned char* CTokenMgr::Save(unsigned char* out) const
{
    if (!out)
        return nullptr;
    // Load reads these at offsets 0, 4 and 8 and the number at 12, so the order and sizes must
    // change in both methods together.
    out = PutInt32(out, m_nTotalTokensEarned);
    out = PutInt32(out, m_nCurrentTokens);
    out = PutInt32(out, m_nDisplayedTokens);
    return m_Number.Save(out);
}

unsigned char* CTokenMgr::Load(unsigned char* in)
{
    if (!in)
        return nullptr;
    // Counts outside what the counter can hold come from a damaged block.
    m_nTotalTokensEarned = Clamp(GetInt32(in));
    m_nCurrentTokens = Clamp(GetInt32(in + 4));
    m_nDisplayedTokens = Clamp(GetInt32(in + 8));
    m_bDirty = true;
    return m_Number.Load(in + 12);
}

int TokenIconLogic(CDynamic* object)
{
    CSprite* sprite = static_cast<CSprite*>(object);
    CLogic* logic = object->GetLogic();
    LONG& delay = logic->m_nUser[TOKENICON_USER_DELAY];
    LONG& hold = logic->m_nUser[TOKENICON_USER_HOLD];
    switch (logic->GetState()) {
    case LOGICSTATE_NEW:
        sprite->SetImage(kIconSet);
        if (CImageSet* set = sprite->GetImageSet()) {
            logic->m_nUser[TOKENICON_USER_FIRST] = set->GetFirstImageIndex();
            logic->m_nUser[TOKENICON_USER_LAST] = set->GetLastImageIndex();
        }
        logic->SetState(TOKENICON_REST);
        [[fallthrough]];
    case TOKENICON_REST:
        sprite->SetImage(2);
        break;
    case TOKENICON_SPINSTART:
        sprite->ClearDrawFlag(DRAWFLAG_HIDDEN);
        sprite->SetImage((int)logic->m_nUser[TOKENICON_USER_FIRST]);
        // Each speed-up step takes 5 ms off before it is used: 45, 40, 35, 30, 25 and 20, so full
        // speed is reached after six frames.
        delay = 50;
        logic->SetState(TOKENICON_SPEEDUP);
        [[fallthrough]];
    case TOKENICON_SPEEDUP:
        NextIconFrame(sprite, logic);
        delay = delay - 5 < 20 ? 20 : delay - 5;
        logic->SetTimeDelay((DWORD)delay);
        if (delay == 20) {
            // A spin asked for with no hold time still runs about 250 ms at full speed.
            if (hold == 0)
                hold = 250;
            logic->SetState(TOKENICON_FULL);
        }
        break;
    case TOKENICON_FULL:
        NextIconFrame(sprite, logic);
        logic->SetTimeDelay((DWORD)delay);
        // With 250 held and a delay of 20, twelve frames bring the hold to 10 and the thirteenth
        // starts the slowdown.
        if (hold > delay)
            hold -= delay;
        else
            logic->SetState(TOKENICON_SLOWDOWN);
        break;
    case TOKENICON_SLOWDOWN:
        NextIconFrame(sprite, logic);
        delay = delay + 5 > 50 ? 50 : delay + 5;
        logic->SetTimeDelay((DWORD)delay);
        // At the slowest pace the icon keeps turning until its first frame comes round, so the
        // spin ends on a whole turn.
        if (delay == 50 && sprite->GetImageIndex() == logic->m_nUser[TOKENICON_USER_FIRST])
            logic->SetState(TOKENICON_REST);
        break;
    default:
        break;
    }
    return 1;
}

int TokenSpentLogic(CDynamic* object)
{
    CSprite* sprite = static_cast<CSprite*>(object);
    CLogic* logic = object->GetLogic();
    LogicSlots slots(logic);
    auto* flight = static_cast<CQorFuncSimpProjectile*>(slots.m_pUserData);
    if (!flight)
        return 1;
    const DWORD now = g_dwGameTime;
    switch (logic->GetState()) {
    case LOGICSTATE_NEW:
        object->SetFlag(DYNFLAG_CALLONREMOVE);
        sprite->SetImage(kIconSet, 1);
        sprite->SetAni("GAME_CYCLE25", 0);
        slots.m_dwTime1 = now;
        // The fade has its own 500 ms from the coin's first update, separate from the start and
        // end given to the flight.
        slots.m_dwTime2 = now + 500;
        logic->SetState(COIN_FLYING);
        [[fallthrough]];
    case COIN_FLYING: {
        sprite->UpdateAni();
        sprite->SetAlphaValue(
            (BYTE)Utils_ScaleToRange((int)slots.m_dwTime1, (int)slots.m_dwTime2, 0, 200, (int)now));
        sprite->SetDrawFlag(DRAWFLAG_ALPHA);
        if (flight->AtEnd((int)now)) {
            // The flight is not deleted here: the call-on-remove flag brings the logic back in the
            // REMOVING state, which does it.
            object->Remove();
            if (slots.m_nParam1 > 0)
                Shell_PostCommand((WORD)slots.m_nParam1, slots.m_nParam2);
            break;
        }
        int x = sprite->GetX(), y = sprite->GetY();
        flight->GetPos((int)now, x, y);
        sprite->SetX(x);
        sprite->SetY(y);
        // A coin that falls past this height goes without posting its command.
        if (y > 818)
            object->Remove();
        break;
    }
    case LOGICSTATE_REMOVING:
        delete flight;
        // Clearing the slot makes a further call stop at the null check above.
        slots.m_pUserData = nullptr;
        break;
    default:
        break;
    }
    return 1;
}
