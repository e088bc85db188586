// The splash screens; see LogoState.h.
#include "game/shell/LogoState.h"

#include "engine/Dynamic.h"
#include "engine/DynamicMgr.h"
#include "engine/ImageSet.h"
#include "engine/Kez.h"
#include "engine/Logic.h"
#include "engine/PageMgr.h"
#include "engine/SoundMgr.h"
#include "engine/Sprite.h"
#include "engine/ViewPage.h"
#include "game/kit/CommandIds.h"
#include "game/shell/GameMgr.h"
#include "game/kit/GameMgrOptions.h"
#include "game/shell/MessageBoxState.h"
#include "game/shell/Placeholder.h"
#include "game/kit/ShellGlobals.h"
#include "game/shell/StateMgr.h"
#include "std/QorRandom.h"
#include "platform/win/Clock.h"

namespace {

// Runs two splash screens and the three sprite logics that animate the first. CLogoState paints
// its picture once, then each update drives a step machine that plays sounds, adds and removes
// sprites, and at last posts a command carrying the next state. CLogo2State paints in Init and
// posts its command after a fixed time. A click, Space or Esc calls the state manager directly
// instead. The logics keep their phase in the sprite's CLogic: kStateFirst places the sprite,
// kStateRun animates it. The two timers are file-level, so they serve one showing at a time.
enum { kKeySpace = 32, kKeyEsc = 27, kBallID = 101, kStarID = 102, kUrlID = 103, kStateFirst = 0, kStateRun = 15 };

// Frame time still to pass before the intro's next step; zero lets the step run in the current
// update.
DWORD s_dwWait = 0;
// The GetTickCount value at which the second picture gives way, set by CLogo2State::Init.
DWORD s_dwEndTime = 0;

CSprite* AsSprite(CDynamic* object)
{
    // The cast below is unchecked, so only the three sprite types may reach it. For other objects
    // the result is null, and the logics then return without doing anything.
    int type = object ? object->GetType() : 0;
    if (type == KEZTYPE_SPRITE || type == KEZTYPE_MULTISPRITE || type == KEZTYPE_CUSTOMSPRITE)
        return static_cast<CSprite*>(object);
    return nullptr;
}

void RemoveSprite(DWORD id)
{
    if (CSprite* s = g_Kez.GetDynamicMgr()->GetSpriteFromID(id))
        s->Remove();
}

void PostCommand(DWORD id, LPARAM param)
{
    // Posting leaves the command in the window's queue, so it is handled after the current update
    // has returned and not in the middle of it.
    PostMessage(g_hWnd, WM_COMMAND, id, param);
}

// The intro's pictures until the studio's own exist: a ball in five shades and a four-point star
// in four, both plain discs, so the timing and the places of the intro can be seen.
void MakeLogoPlaceholders()
{
    const DWORD ball[5] = { PlaceholderRgb(240, 120, 40), PlaceholderRgb(250, 150, 50), PlaceholderRgb(230, 100, 30),
        PlaceholderRgb(255, 170, 70), PlaceholderRgb(240, 130, 45) };
    for (int f = 1; f <= 5; f++)
        Placeholder_MakeDisc("LOGO_BALL", f, 200, ball[f - 1]);
    const DWORD star[4] = { PlaceholderRgb(255, 250, 200), PlaceholderRgb(255, 230, 120), PlaceholderRgb(255, 255, 240),
        PlaceholderRgb(250, 210, 90) };
    // Star frames count from 0 and their size argument grows by 12 each: 60, 72, 84, 96. The
    // ball's frames count from 1. LogoStarLogic and LogoBallLogic rely on these numbers.
    for (int f = 0; f <= 3; f++)
        Placeholder_MakeDisc("LOGO_STAR", f, 60 + 12 * f, star[f]);
}

} // namespace

void CLogoState::Clear()
{
    m_nIntroStep = 0;
    m_nNextState = STATE_TITLE;
    m_bPainted = false;
    CBaseState::Clear();
}

// The result tells whether the real picture was loaded, not whether something was painted: on
// false the placeholder page is up, and PaintOnce makes the placeholder sprite pictures too.
bool CLogoState::PaintScreen()
{
    if (LoadScreen("Logo", 2, false))
        return true;
    Placeholder_PaintBackPage("Qorvane", "presents", 120, PlaceholderRgb(0, 0, 0), PlaceholderRgb(40, 16, 64));
    return false;
}

bool CLogoState::Init(UINT id, int param, void* data, UINT flags)
{
    if (!CBaseState::Init(id, param, data, flags))
        return false;
    m_bPainted = false;
    m_nIntroStep = 1;
    // The timer outlives the screen object's Clear, so a wait left from a skipped intro would
    // otherwise delay the first step of the next one.
    s_dwWait = 0;
    if (g_Kez.IsFullScreen())
        Qor_ForceHideCursor();
    m_nNextState = g_bDoLogo2 ? STATE_LOGO2 : STATE_TITLE;
    return true;
}

void CLogoState::PaintOnce()
{
    if (m_bPainted)
        return;
    m_bPainted = true;
    if (!PaintScreen())
        MakeLogoPlaceholders();
    g_Kez.GetPageMgr()->CopyBackPageToWorkPage();
}

bool CLogoState::OnUpdate()
{
    PaintOnce();
    UpdateLogoIntro();
    UpdateKez32();
    return true;
}

void CLogoState::UpdateLogoIntro()
{
    // Each update takes its frame time off the wait. With 1300 left and a frame of 20, 1280
    // remain; with 15 left the wait is over and the step runs in this same update, the extra 5 not
    // being carried over.
    if (s_dwWait) {
        DWORD frame = g_GameMgr.GetFrameTime();
        if (frame < s_dwWait) {
            s_dwWait -= frame;
            return;
        }
        s_dwWait = 0;
    }
    CSoundMgr* sounds = g_Kez.GetSoundMgr();
    CDynamicMgr* sprites = g_Kez.GetDynamicMgr();
    // The steps run 1 to 6 and then 9. Each one before 9 sets its successor and the wait that
    // comes before it.
    switch (m_nIntroStep) {
    case 1:
        m_nIntroStep = 2;
        s_dwWait = 1500;
        break;
    case 2:
        if (sounds)
            sounds->PlaySound("LOGO_DRUMS");
        sprites->AddSprite(kBallID, 0, 0, 0, "LogoBallLogic", 0);
        m_nIntroStep = 3;
        s_dwWait = 1300;
        break;
    case 3:
        RemoveSprite(kBallID);
        m_nIntroStep = 4;
        s_dwWait = 50;
        break;
    case 4:
        sprites->AddSprite(kStarID, 0, 0, 0, "LogoStarLogic", 0);
        if (sounds)
            sounds->PlaySound("LOGO_SYMBAL");
        m_nIntroStep = 5;
        s_dwWait = 700;
        break;
    case 5:
        if (g_bDoQorvaneLogoUrl)
            sprites->AddSprite(kUrlID, 0, 0, 0, "LogoUrlLogic", 0);
        m_nIntroStep = 6;
        s_dwWait = 1500;
        break;
    case 6:
        // Only the star goes here. The address sprite, if it was added, stays through the last
        // wait and is removed by Term with the rest.
        RemoveSprite(kStarID);
        m_nIntroStep = 9;
        s_dwWait = 4000;
        break;
    case 9:
        // The step stays at 9, so further updates post the command again until the screen is
        // replaced.
        PostCommand(CMD_SET_STATE, m_nNextState);
        break;
    default:
        break;
    }
}

bool CLogoState::OnKeyDown(int ch, LONG)
{
    if (ch == kKeySpace || ch == kKeyEsc)
        g_StateMgr.SetState(m_nNextState, 0, nullptr, 0);
    return true;
}

bool CLogoState::OnLButtonDown(WORD, int, int)
{
    g_StateMgr.SetState(m_nNextState, 0, nullptr, 0);
    return true;
}

bool CLogoState::OnMouseMove(WORD, int, int)
{
    return false;
}

bool CLogoState::OnCommand(WORD, DWORD, LPARAM)
{
    return false;
}

bool CLogoState::OnRePaint(bool noViewUpdate)
{
    // After the first frame PaintScreen redraws the picture and PaintOnce does nothing. Before it,
    // PaintOnce does the first painting, with the placeholder sprites if needed. Either way the
    // picture is drawn once per call.
    if (m_bPainted)
        PaintScreen();
    PaintOnce();
    g_Kez.GetPageMgr()->CopyBackPageToWorkPage();
    if (!noViewUpdate)
        g_Kez.GetPageMgr()->GetViewPage()->Update();
    return true;
}

void CLogoState::Term()
{
    // The destructor's call, or one that never started: the sprites are another screen's.
    if (m_nID == CQorGameStateMgr::kNoState)
        return;
    CBaseState::Term();
    // The engine is checked first because a screen can also be ended from its destructor, when the
    // engine may no longer be usable.
    if (g_Kez.IsValidFast() && g_Kez.GetDynamicMgr())
        g_Kez.GetDynamicMgr()->RemoveAll();
    Clear();
}

bool CLogo2State::PaintScreen()
{
    if (LoadScreen("Logo2", 2, false))
        return true;
    Placeholder_PaintBackPage("Lexitrope 2", nullptr, 384, PlaceholderRgb(10, 40, 30), PlaceholderRgb(0, 10, 8));
    return false;
}

bool CLogo2State::Init(UINT id, int param, void* data, UINT flags)
{
    if (!CBaseState::Init(id, param, data, flags))
        return false;
    PaintScreen();
    g_Kez.GetPageMgr()->CopyBackPageToWorkPage();
    UpdateKez32();
    s_dwEndTime = GetTickCount() + 2200;
    return true;
}

bool CLogo2State::OnUpdate()
{
    // The signed difference keeps the test right when the tick count wraps. With an end time of
    // 0x00000100 and a count of 0xFFFFFF00 the difference is -512, so the picture stays, where a
    // plain comparison would end it at once.
    if ((int)(GetTickCount() - s_dwEndTime) >= 0)
        PostCommand(CMD_SET_STATE, STATE_TITLE);
    return true;
}

bool CLogo2State::OnKeyDown(int ch, LONG)
{
    if (ch == kKeySpace || ch == kKeyEsc)
        g_StateMgr.SetState(STATE_TITLE, 0, nullptr, 0);
    return true;
}

bool CLogo2State::OnLButtonDown(WORD, int, int)
{
    g_StateMgr.SetState(STATE_TITLE, 0, nullptr, 0);
    return true;
}

bool CLogo2State::OnMouseMove(WORD, int, int)
{
    return false;
}

bool CLogo2State::OnCommand(WORD, DWORD, LPARAM)
{
    return false;
}

bool CLogo2State::OnRePaint(bool noViewUpdate)
{
    PaintScreen();
    g_Kez.GetPageMgr()->CopyBackPageToWorkPage();
    if (!noViewUpdate)
        g_Kez.GetPageMgr()->GetViewPage()->Update();
    return true;
}

void CLogo2State::Term()
{
    CBaseState::Term();
    Clear();
}

int LogoBallLogic(CDynamic* object)
{
    CSprite* sprite = AsSprite(object);
    CLogic* logic = object ? object->GetLogic() : nullptr;
    if (!sprite || !logic)
        return 1;
    if (logic->GetState() == kStateFirst) {
        sprite->SetX(609);
        sprite->SetY(398);
        sprite->SetImage("LOGO_BALL", 5);
        logic->SetState(kStateRun);
        logic->SetTimeDelay(20);
        return 1;
    }
    if (logic->GetState() != kStateRun || !sprite->GetImage())
        return 1;
    // Up to two more draws are made while the result equals the frame on show, which makes a
    // visible change likely but not certain.
    int b = Qor_GetRandom(1, 4);
    for (int i = 0; i < 2 && b == sprite->GetImageIndex(); i++)
        b = Qor_GetRandom(1, 4);
    sprite->SetImage(b);
    logic->SetTimeDelay(20);
    return 1;
}

int LogoStarLogic(CDynamic* object)
{
    // Both values are shared by all sprites running this logic, so it suits one star at a time;
    // the first call resets them for a new showing.
    static int nDelay = 0;
    static int nImage = 0;
    CSprite* sprite = AsSprite(object);
    CLogic* logic = object ? object->GetLogic() : nullptr;
    if (!sprite || !logic)
        return 1;
    if (logic->GetState() == kStateFirst) {
        nDelay = 0;
        nImage = 0;
        sprite->SetX(392);
        sprite->SetY(285);
        sprite->SetImage("LOGO_STAR", 0);
        logic->SetState(kStateRun);
        logic->SetTimeDelay(nDelay);
        return 1;
    }
    if (logic->GetState() != kStateRun)
        return 1;
    // The delay grows by one with each image, so the star starts out flickering fast and slows
    // down steadily.
    nDelay++;
    static const int kNext[4] = { 2, 3, 1, 0 }; // 0 -> 2 -> 1 -> 3 -> 0
    nImage = kNext[nImage & 3];
    sprite->SetImage(nImage);
    logic->SetTimeDelay(nDelay);
    return 1;
}

int LogoUrlLogic(CDynamic* object)
{
    CSprite* sprite = AsSprite(object);
    CLogic* logic = object ? object->GetLogic() : nullptr;
    if (!sprite || !logic)
        return 1;
    if (logic->GetState() == kStateFirst) {
        sprite->SetX(512);
        sprite->SetY(516);
        sprite->SetImage("LOGO_URL", 1);
        logic->SetState(kStateRun);
        logic->SetTimeDelay(80);
        return 1;
    }
    if (logic->GetState() != kStateRun || !sprite->GetImageSet())
        return 1;
    // The animation stops on the last image, although the logic keeps its timer running.
    if (sprite->GetImageIndex() < sprite->GetImageSet()->GetLastImageIndex())
        sprite->SetImage(sprite->GetImageIndex() + 1);
    logic->SetTimeDelay(80);
    return 1;
}
