// The base runs the box's life: open and start, poll once per frame while working, step the
// animation every 150 ms of the system clock, close on the frame after the exchange ended. A time-out
// cancels the exchange but reports an error, not a cancellation.
#include "game/shell/WorkingNetCommBaseState.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <string>

#include "engine/Image.h"
#include "engine/ImageMgr.h"
#include "engine/ImageSet.h"
#include "engine/Kez.h"
#include "engine/PageMgr.h"
#include "engine/VirtPage.h"
#include "engine/rez/RezMgr.h"
#include "game/kit/ShellGlobals.h"
#include "game/kit/UtilsSprites.h"
#include "game/kit/GameMgrOptions.h"
#include "game/kit/Sounds.h"
#include "game/kit/User.h"
#include "game/kit/UtilsPrefs.h"
#include "game/kit/ScoreContext.h"
#include "game/shell/EntryDialogs.h"
#include "game/shell/StateMgr.h"
#include "std/QorSystem.h"
#include "std/TextCopy.h"

// Each box steps through a small set of sub-states around one exchange. Init calls the derived
// StartComm, which moves the box from STARTING to WORKING or straight to EXITING; OnUpdate then
// calls UpdateComm while WORKING and pops the state on the first update that finds EXITING. The
// identity boxes share StartIDComm, UpdateComm and CancelComm and differ in Request and Finished,
// while the tell-a-friend box drives its own client. StartComm resets a box's static results, so
// they have to be read before a box of the same kind opens again.
char CWorkingGenerateQorIDState::m_sQorID[64] = "";
bool CWorkingGenerateQorIDState::m_bCanceled = false;
// Starts true and is cleared only by a completed reply that GetData accepts. A cancelled box
// therefore also reads as an error, and m_bCanceled is what tells the two apart.
bool CWorkingAddEMailState::m_bError = true;
bool CWorkingAddEMailState::m_bCanceled = false;
bool CWorkingSendRecoveryEMailState::m_bError = true;
bool CWorkingSendRecoveryEMailState::m_bCanceled = false;
char CWorkingTellAFriendState::m_sFromName[256] = "";
char CWorkingTellAFriendState::m_sFromEMail[256] = "";
char CWorkingTellAFriendState::m_sToEMail1[256] = "";
char CWorkingTellAFriendState::m_sToEMail2[256] = "";
char CWorkingTellAFriendState::m_sToEMail3[256] = "";
char CWorkingTellAFriendState::m_sToEMail4[256] = "";
int CWorkingTellAFriendState::m_nNumEMailsSent = 0;
bool CWorkingTellAFriendState::m_bCanceled = false;

namespace {

const int64_t kIdentityTimeLimitMs = 30000;
const char kGameId[] = "LX2";

} // namespace

CWorkingNetCommBaseState::CWorkingNetCommBaseState()
    : m_nAnimationFrame(m_nWorkingAnimationNumFrames)
    , m_nLastAnimationStep(0)
    , m_nSubStateTime(0)
{
}

CWorkingNetCommBaseState::~CWorkingNetCommBaseState() { }

bool CWorkingNetCommBaseState::Init(UINT id, int param, void* data, UINT flags)
{
    if (!CBaseState::Init(id, param, data, flags))
        return false;
    m_nSubStateTime = Qor_GetSystemTime_MS();
    // Being on the last frame with a last step time of 0 makes the first UpdateWorkingDisplay wrap
    // to frame 1 at once instead of waiting out a period.
    m_nAnimationFrame = m_nWorkingAnimationNumFrames;
    m_nLastAnimationStep = 0;
    CMessageBoxState::m_sTitleText[0] = 0;
    CMessageBoxState::m_sBodyText[0] = 0;
    SetSubState(SUBSTATE_STARTING);
    snprintf(m_sBoxImageSet, sizeof(m_sBoxImageSet), "GAME_WORKING");
    CMessageBoxState::m_nBoxID = 1;
    m_nAcceptID = m_nCancelID = MB_CANCEL;
    CMessageBoxState::Setup(id, param, data, flags);
    // Runs last because it may already set EXITING. Its result is not used: Init still returns
    // true, and the first OnUpdate closes the box.
    StartComm();
    return true;
}

void CWorkingNetCommBaseState::Term()
{
    CMessageBoxState::Finish();
}

bool CWorkingNetCommBaseState::OnUpdate()
{
    // The box closes here, one update after the sub-state changed, so UpdateComm and CancelComm
    // never pop the state themselves. Nothing of the box is touched after PopState.
    if (m_nSubState == SUBSTATE_EXITING) {
        m_QorGui.Draw(true);
        g_StateMgr.PopState();
        return true;
    }
    m_QorGui.Update();
    m_QorGui.Draw(false);
    if (m_nSubState == SUBSTATE_WORKING) {
        UpdateComm();
        // UpdateComm may just have ended the exchange; the second test keeps the animation from
        // being drawn over a box that is leaving.
        if (m_nSubState == SUBSTATE_WORKING)
            UpdateWorkingDisplay();
    }
    ShowChanges();
    return false;
}

void CWorkingNetCommBaseState::UpdateWorkingDisplay()
{
    int64_t now = Qor_GetSystemTime_MS();
    if (now - m_nLastAnimationStep < m_nWorkingAnimationPeriodMS)
        return;
    // Taking the current time, not the last step plus 150, means a slow frame delays the animation
    // and skips no picture. Frames run 1 to 5 and 5 wraps to 1, so a full round takes at least 750
    // ms.
    m_nLastAnimationStep = now;
    m_nAnimationFrame = m_nAnimationFrame >= m_nWorkingAnimationNumFrames ? m_nWorkingAnimationStartFrame
                                                                          : m_nAnimationFrame + 1;
    CPageMgr* pages = g_Kez.IsValid() ? g_Kez.GetPageMgr() : nullptr;
    CImage* frame = g_Kez.GetImageMgr() ? g_Kez.GetImageMgr()->GetImage("GAME_WORKING_ANIMATION", m_nAnimationFrame)
                                        : nullptr;
    // The picture is centred on (511, 399): a frame of 100 by 60 is drawn at (461, 369).
    if (pages && pages->GetBackPage() && pages->GetBackPage()->GetSurface() && frame && frame->GetSurface())
        m_MBDraw.Draw(511 - frame->GetWidth() / 2, 399 - frame->GetHeight() / 2, frame->GetSurface(), false);
}

bool CWorkingNetCommBaseState::AddGuiControls()
{
    int saved = m_nBoxHeight;
    CMessageBoxState::m_nButton1 = CMessageBoxState::ButtonTypeToButtonIndex(MB_CANCEL);
    CMessageBoxState::m_nButton2 = 0;
    // The Cancel button sits 2 pixels higher than in a plain box.
    m_nBoxHeight -= 2;
    bool ok = CMessageBoxState::AddGuiControls();
    // The height is lowered only for the base call; without restoring it, the box would lose 2
    // more pixels on each call.
    m_nBoxHeight = saved;
    m_nAcceptID = m_nCancelID = MB_CANCEL;
    return ok;
}

bool CWorkingNetCommBaseState::BuildBox(bool fromWorkPage)
{
    // The picture carries the wording: no title or body text.
    return BuildBoxSetup(fromWorkPage) && BuildBoxFinish(fromWorkPage);
}

bool CWorkingNetCommBaseState::OnRePaint(bool)
{
    if (m_nSubState == SUBSTATE_EXITING || !g_Kez.IsValid() || !g_Kez.GetPageMgr())
        return false;
    // Painting goes from the bottom up: the covered screen, the dynamic objects, then the box. A
    // saved state that is not a CBaseState gives null here and is skipped.
    CBaseState* covered = dynamic_cast<CBaseState*>(g_StateMgr.GetSaveState());
    if (covered)
        covered->OnRePaint(true);
    g_Kez.DrawDynamicObjects();
    BuildBox(true);
    return true;
}

bool CWorkingNetCommBaseState::OnCommand(WORD, DWORD id, LPARAM)
{
    if (m_nSubState == SUBSTATE_EXITING)
        return false;
    if (id == MB_CANCEL || id == MB_NO) {
        // Polls once more before cancelling. If the reply has just arrived, UpdateComm stores it
        // and sets EXITING, so DoExit no longer calls CancelComm and the result is not marked as
        // cancelled. The guard above ensures that this OnUpdate does not pop the state.
        OnUpdate();
        DoExit();
        return true;
    }
    return false;
}

bool CWorkingNetCommBaseState::OnKeyDown(int ch, LONG)
{
    if (m_nSubState == SUBSTATE_EXITING)
        return false;
    // Escape is posted as the Cancel command, so key and button both end in OnCommand. Other keys
    // are swallowed while the box is open.
    if (ch == 27)
        PostMessage(g_hWnd, WM_COMMAND, MB_CANCEL, CMessageBoxState::m_nID);
    return true;
}

void CWorkingNetCommBaseState::DoExit()
{
    // CancelComm has to set EXITING itself, since this branch does not. In the other sub-states no
    // exchange is running and the box can simply leave.
    if (m_nSubState == SUBSTATE_WORKING)
        CancelComm();
    else
        SetSubState(SUBSTATE_EXITING);
}

void CWorkingNetCommBaseState::SetSubState(int subState)
{
    m_nSubState = subState;
    // Restarts the clock that TimedOut measures, even when the same sub-state is set again.
    m_nSubStateTime = Qor_GetSystemTime_MS();
}

void CWorkingNetCommBaseState::SetupNewBox(const char* name, int frame)
{
    snprintf(m_sBoxImageSet, sizeof(m_sBoxImageSet), "%s", name);
    CMessageBoxState::m_nBoxID = frame;
    m_bControlsAdded = false;
    CMessageBoxState::SetupTransitionFade();
    BuildBox(false);
}

void CWorkingNetCommBaseState::DisplayComError()
{
    // In this sub-state OnUpdate neither polls nor pops, so the box stays up until a cancel, which
    // DoExit turns directly into EXITING.
    SetSubState(SUBSTATE_ERROR);
    if (g_Kez.GetImageMgr() && g_RezMgr.IsOpen())
        g_Kez.GetImageMgr()->LoadImage("GAME_MESSAGEBOXES", 1, &g_RezMgr, "GAME_IMAGES_MESSAGEBOXES");
    SetupNewBox("GAME_MESSAGEBOXES", 1);
    Sounds_DialogPopup();
}

bool CWorkingNetCommBaseState::TimedOut(int64_t limitMs) const
{
    return Qor_GetSystemTime_MS() - m_nSubStateTime > limitMs;
}

// The identity boxes.

bool CWorkingIDCommState::StartIDComm()
{
    // Request runs only on a client that Init accepted. Either failure closes the box with the
    // results StartComm has just reset: not cancelled, and no success recorded.
    if (!m_Comm.Init(g_sPartyServerHost, MULTIGAME_SERVER_PATH, kGameId, g_sAppGuid) || !Request()) {
        m_Comm.Term();
        SetSubState(SUBSTATE_EXITING);
        return false;
    }
    SetSubState(SUBSTATE_WORKING);
    return true;
}

void CWorkingIDCommState::CancelComm()
{
    if (m_nSubState == SUBSTATE_WORKING)
        m_Comm.Cancel();
    SetCanceled(true);
    SetSubState(SUBSTATE_EXITING);
    m_Comm.Term();
}

void CWorkingIDCommState::UpdateComm()
{
    QorIDServerCommStatus status = m_Comm.GetStatus();
    if (status == QORIDSERVERCOMMSTATUS_WAITING) {
        if (TimedOut(kIdentityTimeLimitMs)) {
            // Reported as an error, not as the player's cancellation.
            CancelComm();
            // Must follow CancelComm, which has just set the flag to true.
            SetCanceled(false);
        }
        return;
    }
    // Comes before Term because Finished still reads the reply from the client.
    Finished(status == QORIDSERVERCOMMSTATUS_COMPLETED);
    m_Comm.Term();
    SetSubState(SUBSTATE_EXITING);
}

bool CWorkingGenerateQorIDState::StartComm()
{
    // This box has no error flag: an empty ID after it closes is the sign that none was obtained.
    m_sQorID[0] = 0;
    m_bCanceled = false;
    return StartIDComm();
}

bool CWorkingGenerateQorIDState::Request()
{
    return m_Comm.GenerateID();
}

void CWorkingGenerateQorIDState::Finished(bool completed)
{
    if (!completed)
        return;
    memset(m_sQorID, 0, sizeof(m_sQorID));
    if (!m_Comm.GetData(m_sQorID, sizeof(m_sQorID)))
        m_sQorID[0] = 0;
}

bool CWorkingAddEMailState::StartComm()
{
    m_bError = true;
    m_bCanceled = false;
    if (!g_sAddEmail[0]) {
        SetSubState(SUBSTATE_EXITING);
        return false;
    }
    return StartIDComm();
}

bool CWorkingAddEMailState::Request()
{
    return m_Comm.AssociateEMailWithID(g_sAddEmail, g_User.GetQorID(), g_User.GetName());
}

void CWorkingAddEMailState::Finished(bool completed)
{
    // No reply text is wanted here, only GetData's verdict, hence the null buffer of size 0.
    if (completed && m_Comm.GetData(nullptr, 0))
        m_bError = false;
}

bool CWorkingSendRecoveryEMailState::StartComm()
{
    m_bError = true;
    m_bCanceled = false;
    if (!g_sGetStats[0]) {
        SetSubState(SUBSTATE_EXITING);
        return false;
    }
    return StartIDComm();
}

bool CWorkingSendRecoveryEMailState::Request()
{
    return m_Comm.SendEMailAssociations(g_sGetStats);
}

void CWorkingSendRecoveryEMailState::Finished(bool completed)
{
    if (completed && m_Comm.GetData(nullptr, 0))
        m_bError = false;
}

// Tell a friend.

bool CWorkingTellAFriendState::StartComm()
{
    m_nNumEMailsSent = 0;
    m_bCanceled = false;
    const char* const friends[WIRE_TELLFRIEND_FRIENDS] = { m_sToEMail1, m_sToEMail2, m_sToEMail3, m_sToEMail4 };
    if (!m_Comm.Start(m_sFromName, m_sFromEMail, friends)) {
        SetSubState(SUBSTATE_EXITING);
        return false;
    }
    SetSubState(SUBSTATE_WORKING);
    return true;
}

void CWorkingTellAFriendState::UpdateComm()
{
    if (m_Comm.Update() == TELLFRIENDCOMM_WAITING)
        return;
    // Read for any status other than waiting, so a failed exchange shows only through the count
    // the client reports.
    m_nNumEMailsSent = m_Comm.SentCount();
    SetSubState(SUBSTATE_EXITING);
}

void CWorkingTellAFriendState::CancelComm()
{
    // The count is not fetched on this path and keeps the 0 that StartComm gave it.
    m_Comm.Cancel();
    SetSubState(SUBSTATE_EXITING);
    m_bCanceled = true;
}
