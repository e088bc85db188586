// The base runs the box's life: open and start, poll once per frame while working, step the
// animation every 150 ms of the system clock, close on the frame after the exchange ended. A time-out
// cancels the exchange but reports an error, not a cancellation. The tell-a-friend check reply may
// name only a bare host (letters, digits, dots, dashes and a port), never an address of its own.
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

char g_sTellFriendServerHost[256] = "";

char CWorkingNetCommBaseState::m_sResponse[4096];
char CWorkingNetCommBaseState::m_sEncrypt[4096];
char CWorkingNetCommBaseState::m_sBuf[1024];

char CWorkingGenerateQorIDState::m_sQorID[64] = "";
bool CWorkingGenerateQorIDState::m_bCanceled = false;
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

void Append(char* dst, const char* src, size_t size)
{
    size_t have = strnlen(dst, size);
    if (have + 1 >= size)
        return;
    Qor_CopyText(dst + have, size - have, src);
}

// Letters, digits, "." and "-", with an optional ":port": a host and nothing more.
bool IsBareHost(const char* host)
{
    if (!*host)
        return false;
    const char* colon = strchr(host, ':');
    for (const char* p = host; *p && p != colon; ++p)
        if (!((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9') || *p == '.'
                || *p == '-'))
            return false;
    if (colon) {
        if (colon == host || !colon[1] || strlen(colon + 1) > 5)
            return false;
        for (const char* p = colon + 1; *p; ++p)
            if (*p < '0' || *p > '9')
                return false;
    }
    return true;
}

} // namespace

void WorkingBoxes_LoadSettings()
{
    CopyQorInfoString(g_sPartyServerHost, sizeof(g_sPartyServerHost), "servers", "multigame", g_sPartyServerHost);
    CopyQorInfoString(g_sTellFriendServerHost, sizeof(g_sTellFriendServerHost), "servers", "tellfriend", "");
}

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
    m_nAnimationFrame = m_nWorkingAnimationNumFrames;
    m_nLastAnimationStep = 0;
    CMessageBoxState::m_sTitleText[0] = 0;
    CMessageBoxState::m_sBodyText[0] = 0;
    SetSubState(SUBSTATE_STARTING);
    snprintf(m_sBoxImageSet, sizeof(m_sBoxImageSet), "GAME_WORKING");
    CMessageBoxState::m_nBoxID = 1;
    m_nAcceptID = m_nCancelID = MB_CANCEL;
    CMessageBoxState::Setup(id, param, data, flags);
    StartComm();
    return true;
}

void CWorkingNetCommBaseState::Term()
{
    CMessageBoxState::Finish();
}

bool CWorkingNetCommBaseState::OnUpdate()
{
    if (m_nSubState == SUBSTATE_EXITING) {
        m_QorGui.Draw(true);
        g_StateMgr.PopState();
        return true;
    }
    m_QorGui.Update();
    m_QorGui.Draw(false);
    if (m_nSubState == SUBSTATE_WORKING) {
        UpdateComm();
        if (m_nSubState == SUBSTATE_WORKING)
            UpdateWorkingDisplay();
    }
    UpdateMBDisplay(true);
    return false;
}

void CWorkingNetCommBaseState::UpdateWorkingDisplay()
{
    int64_t now = Qor_GetSystemTime_MS();
    if (now - m_nLastAnimationStep < m_nWorkingAnimationPeriodMS)
        return;
    m_nLastAnimationStep = now;
    m_nAnimationFrame = m_nAnimationFrame >= m_nWorkingAnimationNumFrames ? m_nWorkingAnimationStartFrame
                                                                          : m_nAnimationFrame + 1;
    CPageMgr* pages = g_Kez.IsValid() ? g_Kez.GetPageMgr() : nullptr;
    CImage* frame = g_Kez.GetImageMgr() ? g_Kez.GetImageMgr()->GetImage("GAME_WORKING_ANIMATION", m_nAnimationFrame)
                                        : nullptr;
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
    if (ch == 27)
        PostMessage(g_hWnd, WM_COMMAND, MB_CANCEL, CMessageBoxState::m_nID);
    return true;
}

void CWorkingNetCommBaseState::DoExit()
{
    if (m_nSubState == SUBSTATE_WORKING)
        CancelComm();
    else
        SetSubState(SUBSTATE_EXITING);
}

void CWorkingNetCommBaseState::SetSubState(int subState)
{
    m_nSubState = subState;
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
            SetCanceled(false);
        }
        return;
    }
    Finished(status == QORIDSERVERCOMMSTATUS_COMPLETED);
    m_Comm.Term();
    SetSubState(SUBSTATE_EXITING);
}

bool CWorkingGenerateQorIDState::StartComm()
{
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
    m_bCheckStep = true;
    if (!g_sTellFriendServerHost[0])
        WorkingBoxes_LoadSettings();
    m_Check.Init();
    memset(m_sResponse, 0, sizeof(m_sResponse));
    m_sBuf[0] = 0;
    Append(m_sBuf, WIRE_FIELD_ACTION "=" WIRE_ACTION_TELLFRIEND_CHECK "&" WIRE_FIELD_VERSION "=",
        sizeof(m_sBuf));
    Append(m_sBuf, g_sVersionStringWithTimeStamp, sizeof(m_sBuf));
    Append(m_sBuf, "&" WIRE_FIELD_INSTALLGUID "=", sizeof(m_sBuf));
    Append(m_sBuf, g_sAppGuid, sizeof(m_sBuf));
    Append(m_sBuf, "&" WIRE_FIELD_LANGUAGE "=", sizeof(m_sBuf));
    Append(m_sBuf, g_sLanguage, sizeof(m_sBuf));
    Append(m_sBuf, "&" WIRE_FIELD_REGION "=", sizeof(m_sBuf));
    Append(m_sBuf, g_sRegion, sizeof(m_sBuf));
    if (!m_Check.Post(g_sTellFriendServerHost, TELLFRIEND_SERVER_PATH, m_sBuf, 0, m_sResponse, sizeof(m_sResponse),
            &m_pTracker, 0, 60, 3, 5)) {
        m_pTracker = nullptr;
        m_Check.Term();
        SetSubState(SUBSTATE_EXITING);
        return false;
    }
    SetSubState(SUBSTATE_WORKING);
    return true;
}

void CWorkingTellAFriendState::StartSend()
{
    m_bCheckStep = false;
    m_pTracker = nullptr;
    m_Check.Term();
    if (m_Send.Init(m_sSendHost, TELLFRIEND_SERVER_PATH, QORHTTPPOST_MODE_ASYNCHRONOUS_UPDATE, 60)
        != QORHTTPPOST_STATE_INITIALIZED) {
        SetSubState(SUBSTATE_EXITING);
        return;
    }
    m_sEncrypt[0] = 0;
    Append(m_sEncrypt,
        WIRE_FIELD_ACTION "=" WIRE_ACTION_TELLFRIEND "&" WIRE_FIELD_GAME "=" WIRE_GAME "&" WIRE_FIELD_NAME
                          "=",
        sizeof(m_sEncrypt));
    Append(m_sEncrypt, m_sFromName, sizeof(m_sEncrypt));
    Append(m_sEncrypt, "&" WIRE_FIELD_FROMEMAIL "=", sizeof(m_sEncrypt));
    Append(m_sEncrypt, m_sFromEMail, sizeof(m_sEncrypt));
    const char* friends[WIRE_TELLFRIEND_FRIENDS] = { m_sToEMail1, m_sToEMail2, m_sToEMail3, m_sToEMail4 };
    for (int k = 0; k < WIRE_TELLFRIEND_FRIENDS; ++k) {
        if (!friends[k][0])
            continue;
        char key[16];
        snprintf(key, sizeof(key), "&" WIRE_FIELD_TOEMAIL "%d=", k + 1);
        Append(m_sEncrypt, key, sizeof(m_sEncrypt));
        Append(m_sEncrypt, friends[k], sizeof(m_sEncrypt));
    }
    Append(m_sEncrypt, "&" WIRE_FIELD_VERSION "=", sizeof(m_sEncrypt));
    Append(m_sEncrypt, g_sVersionStringWithTimeStamp, sizeof(m_sEncrypt));
    Append(m_sEncrypt, "&" WIRE_FIELD_INSTALLGUID "=", sizeof(m_sEncrypt));
    Append(m_sEncrypt, g_sAppGuid, sizeof(m_sEncrypt));
    Append(m_sEncrypt, "&" WIRE_FIELD_LANGUAGE "=", sizeof(m_sEncrypt));
    Append(m_sEncrypt, g_sLanguage, sizeof(m_sEncrypt));
    Append(m_sEncrypt, "&" WIRE_FIELD_REGION "=", sizeof(m_sEncrypt));
    Append(m_sEncrypt, g_sRegion, sizeof(m_sEncrypt));
    memset(m_sResponse, 0, sizeof(m_sResponse));
    if (CQorHTTPPost::IsStateError(m_Send.Post(m_sEncrypt, m_sResponse, sizeof(m_sResponse)))) {
        m_Send.Term();
        SetSubState(SUBSTATE_EXITING);
    }
}

void CWorkingTellAFriendState::UpdateComm()
{
    if (m_bCheckStep) {
        int state = m_Check.GetState(m_pTracker);
        if (state == QORSERVERPOST_STATE_WAITING)
            return;
        bool ok = false;
        // The check's reply: the verdict, the check's own, and the host that takes the send step.
        const char head[] = WIRE_REPLY_OK "&" WIRE_FIELD_CHECK "=" WIRE_RETVAL_OK "&" WIRE_FIELD_MAILSRV "=";
        const size_t checked = WIRE_HEAD_LEN(WIRE_REPLY_OK "&" WIRE_FIELD_CHECK "=" WIRE_RETVAL_OK);
        // A host too long for its field is refused, not cut down to another host's name.
        const char* host = m_sResponse + WIRE_HEAD_LEN(head);
        if (state == QORSERVERPOST_STATE_COMPLETED && strncmp(m_sResponse, head, checked) == 0
            && strlen(m_sResponse) > WIRE_HEAD_LEN(head) && strlen(host) < sizeof(m_sSendHost)) {
            Qor_CopyText(m_sSendHost, host);
            ok = IsBareHost(m_sSendHost);
        }
        if (!ok) {
            m_pTracker = nullptr;
            m_Check.Term();
            SetSubState(SUBSTATE_EXITING);
            return;
        }
        StartSend();
        return;
    }
    m_Send.Update();
    int state = m_Send.GetState();
    if (CQorHTTPPost::IsStateWaiting(state) || state == QORHTTPPOST_STATE_STARTING_POST)
        return;
    const char sent[] = WIRE_REPLY_OK "&" WIRE_FIELD_SENTMAIL "=";
    if (CQorHTTPPost::IsStateCompleted(state)
        && strncmp(m_sResponse, WIRE_REPLY_OK, WIRE_HEAD_LEN(WIRE_REPLY_OK)) == 0
        && strlen(m_sResponse) > WIRE_HEAD_LEN(sent))
        m_nNumEMailsSent = atoi(m_sResponse + WIRE_HEAD_LEN(sent));
    if (m_nNumEMailsSent < 0)
        m_nNumEMailsSent = 0;
    m_Send.Term();
    SetSubState(SUBSTATE_EXITING);
}

void CWorkingTellAFriendState::CancelComm()
{
    if (m_bCheckStep) {
        m_pTracker = nullptr;
        m_Check.Term();
    } else
        m_Send.Term();
    SetSubState(SUBSTATE_EXITING);
    m_bCanceled = true;
}
