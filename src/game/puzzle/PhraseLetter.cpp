// A phrase cell and its sprite's logic.
#include "game/puzzle/PhraseLetter.h"

#include <cstdio>

#include "core/kit/LittleEndian.h"
#include "engine/DynamicMgr.h"
#include "engine/Kez.h"
#include "engine/Logic.h"
#include "engine/Sprite.h"
#include "game/puzzle/LetterUtils.h"
#include "game/kit/Sounds.h"
#include "game/kit/PlayInput.h"
#include "game/puzzle/SaveBytes.h"
#include "game/kit/UtilsSprites.h"
#include "game/kit/ShellGlobals.h"
#include "game/kit/UtilsSystem.h"
#include "lib/funcs/QorFuncSimpProjectile.h"
#include "std/QorRandom.h"

namespace {

// Where the logic keeps the cell's data in its record's user words.
enum {
    // Init fills the first three words, SetDisplayed the two reveal times and SetFlyOut the leave
    // flag, so the logic works from its own record and needs no pointer back to the CPhraseLetter.
    USER_LETTER = 0,
    USER_HOMEX = 1,
    USER_HOMEY = 2,
    USER_REVEALSTART = 3,
    USER_REVEALEND = 4,
    USER_LEAVEPENDING = 5,
};

// The flight belongs to the sprite's logic record, which deletes it with itself, so a sprite removed
// in mid-flight (or an engine torn down) never leaves it behind.
class CPhraseLetterFlight : public CUserBase {
public:
    int Archive(CArchiver*, int, DWORD, LONG) override { return 1; }
    DWORD GetClassCode() override { return 0; }
    CQorFuncSimpProjectileYFlip m_func;
};

// The cast is unchecked. It holds because SetFlight is the one place here that gives this logic a
// user class other than null.
CPhraseLetterFlight* GetFlight(CLogic* logic)
{
    return static_cast<CPhraseLetterFlight*>(logic->GetUserClass());
}

unsigned char* Put32(unsigned char* p, int v)
{
    return PutInt32(p, v);
}

unsigned char* Get32(unsigned char* p, int* v)
{
    *v = GetInt32(p);
    return p + 4;
}

void MoveHome(CSprite* sprite, CLogic* logic)
{
    sprite->SetX(logic->m_nUser[USER_HOMEX]);
    sprite->SetY(logic->m_nUser[USER_HOMEY]);
}

void ShowBlank(CSprite* sprite)
{
    sprite->SetImage(LU_GetSmallImageSet(0));
}

// Moves along the flight; true once the flight has ended and been let go.
bool Fly(CSprite* sprite, CLogic* logic, CPhraseLetterFlight* flight, bool removeAtEnd)
{
    int now = (int)g_dwGameTime;
    // The end is tested before the move, so the last step uses the stored home position and a late
    // frame leaves no offset.
    if (flight->m_func.AtEnd(now)) {
        MoveHome(sprite, logic);
        if (removeAtEnd)
            sprite->Remove();
        // The caller's flight pointer must not be used after this; both callers only play a sound
        // or set the state once Fly returns true.
        logic->SetUserClass(nullptr);
        return true;
    }
    int x = sprite->GetX(), y = sprite->GetY();
    flight->m_func.GetPos(now, x, y);
    sprite->SetX(x);
    sprite->SetY(y);
    // PLSTATE_NEW hides a cell in a normal level, so it is the first step of the flight that makes
    // it visible.
    sprite->ClearDrawFlag(DRAWFLAG_HIDDEN);
    return false;
}

} // namespace

// Runs one step of the state machine. A reveal goes from REVEALPENDING through REVEALING and
// SHOWLETTER to LETTERSHOWN; a fly-in ends in SHOWBLANK and then HIDDEN. SHOWBLANK and SHOWLETTER
// act once and move on to an idle state, so setting one of them is the way to ask for a redraw.
int PhraseLetterLogic(CDynamic* object)
{
    CSprite* sprite = static_cast<CSprite*>(object);
    CLogic* logic = object->GetLogic();
    if (!logic)
        return 1;
    switch (logic->GetState()) {
    case PLSTATE_NEW:
        sprite->SetFlag(DYNFLAG_NOHITTEST | DYNFLAG_CALLONREMOVE);
        sprite->SetFlashFrequency(200);
        // Home is wherever the sprite stands on this first step. The sprite must not be moved
        // before it has run, or the flight's starting point would become the home.
        logic->m_nUser[USER_HOMEX] = sprite->GetX();
        logic->m_nUser[USER_HOMEY] = sprite->GetY();
        // A flight attached before this step would be dropped here, another reason why SetFlight
        // runs the step first.
        logic->SetUserClass(nullptr);
        if (Shell_GetCurStateID() == STATEID_CREATEPHRASE) {
            logic->SetState(PLSTATE_SHOWLETTER);
        } else if (!g_bInitSpriteForLoadGame) {
            ShowBlank(sprite);
            sprite->SetDrawFlag(DRAWFLAG_HIDDEN);
            logic->SetState(PLSTATE_HIDDEN);
        } else {
            // While a game is being loaded the cell shows its blank on the next step, without
            // waiting for a flight or a reveal.
            logic->SetState(PLSTATE_SHOWBLANK);
        }
        break;
    case PLSTATE_SHOWBLANK:
        ShowBlank(sprite);
        sprite->ClearDrawFlag(DRAWFLAG_HIDDEN);
        logic->SetState(PLSTATE_HIDDEN);
        break;
    // An idle state, whatever the draw flag says: a visible blank cell rests here too, after
    // SHOWBLANK.
    case PLSTATE_HIDDEN:
        break;
    case PLSTATE_REVEALPENDING:
        // The signed difference keeps working when the 32-bit clock wraps: a start of 0xFFFFFFF0
        // and a time of 0x00000010 give 32, so the start has passed. A plain comparison would say
        // it has not.
        if ((LONG)(g_dwGameTime - (DWORD)logic->m_nUser[USER_REVEALSTART]) >= 0) {
            // SetDisplayed can replace a flying state, so the sprite is put back in its place
            // before the animation.
            MoveHome(sprite, logic);
            ShowBlank(sprite);
            sprite->ClearDrawFlag(DRAWFLAG_HIDDEN);
            sprite->SetAni("GAME_CYCLE50", 0);
            // A burst of reveals after a long pause stays silent.
            if (CKez::GetDeltaTime() <= 499)
                Sounds_RevealPhraseLetter();
            logic->SetState(PLSTATE_REVEALING);
        }
        break;
    case PLSTATE_REVEALING:
        // The end was fixed when the reveal was asked for, so a late first step shortens the
        // animation: start 1000 noticed at 1150 still ends at 1400.
        if ((LONG)(g_dwGameTime - (DWORD)logic->m_nUser[USER_REVEALEND]) < 0)
            sprite->UpdateAni();
        else
            logic->SetState(PLSTATE_SHOWLETTER);
        break;
    case PLSTATE_SHOWLETTER:
        sprite->SetImage(LU_GetSmallImageSet(logic->m_nUser[USER_LETTER]));
        sprite->ClearDrawFlag(DRAWFLAG_HIDDEN);
        logic->SetState(PLSTATE_LETTERSHOWN);
        Utils_LogTrace("CPhraseLetter - a letter of the phrase shows (%c)\n", LU_LetterToUpperChar(logic->m_nUser[USER_LETTER]));
        break;
    case PLSTATE_LETTERSHOWN:
        break;
    case PLSTATE_FLYINGIN: {
        CPhraseLetterFlight* flight = GetFlight(logic);
        if (flight && Fly(sprite, logic, flight, false)) {
            Sounds_FlyInPhraseLetterLand();
            logic->SetState(PLSTATE_SHOWBLANK);
        }
        break;
    }
    case PLSTATE_FLYINGOUT: {
        CPhraseLetterFlight* flight = GetFlight(logic);
        if (!flight)
            break;
        // The flag makes the sound play once, on the first step at or after the flight's start
        // time.
        if (logic->m_nUser[USER_LEAVEPENDING]
            && (LONG)(g_dwGameTime - (DWORD)flight->m_func.GetStartTime()) >= 0) {
            Sounds_FlyOutPhraseLetterLeave();
            logic->m_nUser[USER_LEAVEPENDING] = 0;
        }
        if (Fly(sprite, logic, flight, true))
            logic->SetState(PLSTATE_SHOWBLANK);
        break;
    }
    case LOGICSTATE_REMOVING:
        // Lets go of a flight that the removal cut short.
        logic->SetUserClass(nullptr);
        break;
    default:
        break;
    }
    return 1;
}

CPhraseLetter::CPhraseLetter()
{
    Clear();
}

CPhraseLetter::~CPhraseLetter()
{
    Term();
}

void CPhraseLetter::Clear()
{
    m_pSprite = nullptr;
    m_nLetter = 0;
    m_bDisplayed = false;
}

void CPhraseLetter::Term()
{
    // Once the engine is no longer valid the pointer is only dropped, not followed.
    if (m_pSprite && g_Kez.IsValidFast())
        m_pSprite->Remove();
    Clear();
}

bool CPhraseLetter::Init(int x, int y, int code)
{
    // Kept even when no sprite can be added, so GetLetter and IsNonAlpha still answer for a cell
    // without one.
    m_nLetter = code;
    m_bDisplayed = false;
    m_pSprite = nullptr;
    if (!g_Kez.GetDynamicMgr())
        return false;
    CSprite* sprite = g_Kez.GetDynamicMgr()->AddSprite(
        PHRASELETTER_SPRITE_ID, x, y, PHRASELETTER_Z, PHRASELETTER_LOGIC_NAME, 0);
    if (!sprite || !sprite->GetLogic()) {
        fprintf(stderr, "phrase cell: no sprite for letter %d at (%d, %d)\n", code, x, y);
        return false;
    }
    m_pSprite = sprite;
    CLogic* logic = sprite->GetLogic();
    // The logic draws from this word and never sees m_nLetter, so the two must be set to the same
    // code.
    logic->m_nUser[USER_LETTER] = code;
    logic->m_nUser[USER_HOMEX] = x;
    logic->m_nUser[USER_HOMEY] = y;
    return true;
}

int CPhraseLetter::GetCoordX() const
{
    // The live position, which changes from frame to frame during a flight.
    return m_pSprite ? m_pSprite->GetX() : 0;
}

int CPhraseLetter::GetCoordY() const
{
    return m_pSprite ? m_pSprite->GetY() : 0;
}

bool CPhraseLetter::IsNonAlpha() const
{
    return LU_IsNonAlphaLetter(m_nLetter);
}

DWORD CPhraseLetter::GetState() const
{
    // 0 is also PLSTATE_NEW, so a cell without a sprite counts as neither revealing nor flying.
    return m_pSprite && m_pSprite->GetLogic() ? m_pSprite->GetLogic()->GetState() : 0;
}

bool CPhraseLetter::IsRevealing() const
{
    DWORD state = GetState();
    return state == PLSTATE_REVEALPENDING || state == PLSTATE_REVEALING;
}

bool CPhraseLetter::IsFlying() const
{
    DWORD state = GetState();
    return state == PLSTATE_FLYINGIN || state == PLSTATE_FLYINGOUT;
}

bool CPhraseLetter::SetDisplayed(DWORD start)
{
    if (!m_pSprite || !m_pSprite->GetLogic())
        return false;
    if (m_bDisplayed)
        return true;
    CLogic* logic = m_pSprite->GetLogic();
    logic->SetState(PLSTATE_REVEALPENDING);
    logic->m_nUser[USER_REVEALSTART] = (LONG)start;
    logic->m_nUser[USER_REVEALEND] = (LONG)(start + PHRASELETTER_REVEAL_MS);
    // Set when the reveal is asked for, not when the letter appears; IsRevealing tells whether it
    // is still on its way. A second call returns true and leaves the times alone.
    m_bDisplayed = true;
    return true;
}

// The callers have already checked that the sprite and its logic exist.
void CPhraseLetter::SetFlight(
    DWORD start, DWORD end, int fromX, int fromY, int toX, int toY, int apexY, DWORD state)
{
    CPhraseLetterFlight* flight = new CPhraseLetterFlight;
    // The start is put back by 35 but the length is not cut: start 1000 and end 1600 pass 1035 and
    // 600.
    flight->m_func.Init_g(
        768, (int)(start + 35), fromX, fromY, toX, toY, (int)(end - start), apexY, true, true);
    CLogic* logic = m_pSprite->GetLogic();
    // The logic's set-up must be done before the flight takes over.
    if (logic->GetState() == PLSTATE_NEW)
        m_pSprite->UpdateLogic();
    // Moves the sprite to its starting point now, so it is not seen at home until the next logic
    // step.
    int x = m_pSprite->GetX(), y = m_pSprite->GetY();
    flight->m_func.GetPos((int)start, x, y);
    m_pSprite->SetX(x);
    m_pSprite->SetY(y);
    logic->SetState(state);
    logic->SetUserClass(flight);
}

void CPhraseLetter::SetFlyIn(DWORD start, DWORD end)
{
    if (!m_pSprite || !m_pSprite->GetLogic())
        return;
    int fromX = Qor_GetRandom(-80, -40);
    // The target is read from the sprite before SetFlight moves it, so the cell has to be at home
    // when this is called.
    SetFlight(start, end, fromX, GetCoordY(), GetCoordX(), GetCoordY(), 32, PLSTATE_FLYINGIN);
}

void CPhraseLetter::SetFlyOut(DWORD start, DWORD end)
{
    if (!m_pSprite || !m_pSprite->GetLogic())
        return;
    int toX = 1024 + Qor_GetRandom(40, 80);
    // The apex is a coordinate, not a height: a cell at y 300 passes 268 here, while a fly-in
    // passes 32 for any row.
    SetFlight(start, end, GetCoordX(), GetCoordY(), toX, GetCoordY(), GetCoordY() - 32, PLSTATE_FLYINGOUT);
    m_pSprite->GetLogic()->m_nUser[USER_LEAVEPENDING] = 1;
}

unsigned char* CPhraseLetter::Save(unsigned char* out) const
{
    if (!out)
        return nullptr;
    // Writes five 32-bit words, 20 bytes, in the order Load reads them. A cell without a sprite
    // writes as many, with zero coordinates, so saved cells keep a fixed spacing.
    unsigned char* p = Put32(out, m_pSprite ? 1 : 0);
    p = Put32(p, GetCoordX());
    p = Put32(p, GetCoordY());
    p = Put32(p, m_nLetter);
    return Put32(p, m_bDisplayed ? 1 : 0);
}

unsigned char* CPhraseLetter::Load(unsigned char* in)
{
    if (!in)
        return nullptr;
    // The old sprite goes first, so a failed load leaves the cell without one.
    Term();
    int hasSprite, x, y, code, displayed;
    unsigned char* p = Get32(in, &hasSprite);
    p = Get32(p, &x);
    p = Get32(p, &y);
    p = Get32(p, &code);
    p = Get32(p, &displayed);
    if (hasSprite && (!SavedXOnPage(x) || !SavedYOnPage(y))) {
        fprintf(stderr, "phrase cell: saved position (%d, %d) is off the page\n", x, y);
        return nullptr;
    }
    if (hasSprite) {
        if (!Init(x, y, code))
            return nullptr;
        // Runs the PLSTATE_NEW step at once. Otherwise the SHOWLETTER state set below would
        // replace it and its flags would never be set.
        m_pSprite->UpdateLogic();
    }
    // Init is skipped for a cell without a sprite, and it clears the displayed flag when it does
    // run, so both fields are set after it.
    m_nLetter = code;
    m_bDisplayed = displayed != 0;
    // A cell saved while revealing comes back showing its letter, without the animation.
    if (m_bDisplayed && m_pSprite)
        m_pSprite->GetLogic()->SetState(PLSTATE_SHOWLETTER);
    return p;
}
