// The check reply may name only a bare host (letters, digits, dots, dashes and a port), never an
// address of its own: the send step would carry the player's and the friends' addresses there.
#include "game/online/TellFriendComm.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/kit/GameMgrOptions.h"
#include "game/kit/ScoreContext.h"
#include "game/online/Service.h"
#include "std/TextCopy.h"

namespace {

// Adds src after the text already in dst, so dst must hold a NUL-terminated string first; callers
// set its first byte to 0. A buffer without room for one more character is left as it is.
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
        // A colon needs a host before it and one to five digits after it: "a.b:80" passes, while
        // ":80", "a.b:" and "a.b:80:1" do not, the last because the second colon is no digit.
        if (colon == host || !colon[1] || strlen(colon + 1) > 5)
            return false;
        for (const char* p = colon + 1; *p; ++p)
            if (*p < '0' || *p > '9')
                return false;
    }
    return true;
}

// The fields both steps end with: which build, install, language and region asks.
void AppendAsker(char* text, size_t size)
{
    Append(text, "&" WIRE_FIELD_VERSION "=", size);
    Append(text, g_sVersionStringWithTimeStamp, size);
    Append(text, "&" WIRE_FIELD_INSTALLGUID "=", size);
    Append(text, g_sAppGuid, size);
    Append(text, "&" WIRE_FIELD_LANGUAGE "=", size);
    Append(text, g_sLanguage, size);
    Append(text, "&" WIRE_FIELD_REGION "=", size);
    Append(text, g_sRegion, size);
}

} // namespace

bool CTellFriendComm::Start(
    const char* fromName, const char* fromEmail, const char* const friends[WIRE_TELLFRIEND_FRIENDS])
{
    // Ends an exchange still under way first, as its queue, post and text buffers are all reused
    // below. It also leaves the status at NONE, which is what a failed Start reports.
    Cancel();
    m_nSent = 0;
    m_bCheckStep = true;
    Qor_CopyText(m_sFromName, fromName);
    Qor_CopyText(m_sFromEmail, fromEmail);
    for (int k = 0; k < WIRE_TELLFRIEND_FRIENDS; ++k)
        Qor_CopyText(m_sFriends[k], friends ? friends[k] : nullptr);
    // The host is read only while it is empty, so a missing key is looked up again at the next
    // Start.
    if (!g_sTellFriendServerHost[0])
        Service_LoadHosts(WIRE_HOST_TELLFRIEND);
    m_Check.Init();
    memset(m_sResponse, 0, sizeof(m_sResponse));
    m_sCheckText[0] = 0;
    Append(m_sCheckText, WIRE_FIELD_ACTION "=" WIRE_ACTION_TELLFRIEND_CHECK, sizeof(m_sCheckText));
    AppendAsker(m_sCheckText, sizeof(m_sCheckText));
    ServiceRoute route;
    // The check goes through this object's own queue, so Term on it ends this request without
    // touching the shared queue. The reply lands in m_sResponse, which must be left alone while
    // the tracker is waiting.
    route.pQueue = &m_Check;
    if (!Service_Post(
            kWireTellFriendCheck, m_sCheckText, m_sResponse, sizeof(m_sResponse), &m_pTracker, route)) {
        m_pTracker = nullptr;
        m_Check.Term();
        return false;
    }
    m_nStatus = TELLFRIENDCOMM_WAITING;
    return true;
}

// Closes the check queue and opens the direct post to the host the check named. Any failure here
// ends the exchange with a count of 0, so the caller sees DONE and not an error.
void CTellFriendComm::StartSend()
{
    // From here Cancel must close m_Send instead of m_Check, and this flag is what tells it so.
    m_bCheckStep = false;
    m_pTracker = nullptr;
    m_Check.Term();
    // This step does not pass through Service_Post, so the relative-path flag has to be applied
    // here in the same way.
    const char* path = (kWireTellFriend.nFlags & WIRE_POST_RELATIVE_PATH)
        ? WIRE_RELATIVE(kWireTellFriend.sPath)
        : kWireTellFriend.sPath;
    if (m_Send.Init(m_sSendHost, path, QORHTTPPOST_MODE_ASYNCHRONOUS_UPDATE, kWireTellFriend.nTimeoutSeconds)
        != QORHTTPPOST_STATE_INITIALIZED) {
        Finish(0);
        return;
    }
    m_sSendText[0] = 0;
    Append(m_sSendText,
        WIRE_FIELD_ACTION "=" WIRE_ACTION_TELLFRIEND "&" WIRE_FIELD_GAME "=" WIRE_GAME "&" WIRE_FIELD_NAME
                          "=",
        sizeof(m_sSendText));
    Append(m_sSendText, m_sFromName, sizeof(m_sSendText));
    Append(m_sSendText, "&" WIRE_FIELD_FROMEMAIL "=", sizeof(m_sSendText));
    Append(m_sSendText, m_sFromEmail, sizeof(m_sSendText));
    for (int k = 0; k < WIRE_TELLFRIEND_FRIENDS; ++k) {
        // Numbers follow the slot, not the count of filled ones: with the second of three
        // addresses empty, the fields end in 1 and 3.
        if (!m_sFriends[k][0])
            continue;
        char key[16];
        snprintf(key, sizeof(key), "&" WIRE_FIELD_TOEMAIL "%d=", k + 1);
        Append(m_sSendText, key, sizeof(m_sSendText));
        Append(m_sSendText, m_sFriends[k], sizeof(m_sSendText));
    }
    AppendAsker(m_sSendText, sizeof(m_sSendText));
    // The check's reply is still in this buffer and begins with the same OK head, so it is wiped
    // before the send's reply is read from it.
    memset(m_sResponse, 0, sizeof(m_sResponse));
    if (CQorHTTPPost::IsStateError(m_Send.Post(m_sSendText, m_sResponse, sizeof(m_sResponse)))) {
        m_Send.Term();
        Finish(0);
    }
}

TellFriendCommStatus CTellFriendComm::Update()
{
    // Once the exchange has ended or been cancelled, further calls change nothing and just repeat
    // the status.
    if (m_nStatus != TELLFRIENDCOMM_WAITING)
        return m_nStatus;
    if (m_bCheckStep) {
        int state = m_Check.GetState(m_pTracker);
        if (state == QORSERVERPOST_STATE_WAITING)
            return m_nStatus;
        bool ok = false;
        // The check's reply: the verdict, the check's own, and the host that takes the send step.
        const char head[] = WIRE_REPLY_OK "&" WIRE_FIELD_CHECK "=" WIRE_RETVAL_OK "&" WIRE_FIELD_MAILSRV "=";
        const size_t checked = WIRE_HEAD_LEN(WIRE_REPLY_OK "&" WIRE_FIELD_CHECK "=" WIRE_RETVAL_OK);
        // A host too long for its field is refused, not cut down to another host's name.
        const char* host = m_sResponse + WIRE_HEAD_LEN(head);
        // The order of the tests matters: in a reply shorter than the head, host points past its
        // end, so the length is tested before strlen(host). A reply that stops right after the
        // head names no host and is refused.
        if (state == QORSERVERPOST_STATE_COMPLETED && strncmp(m_sResponse, head, checked) == 0
            && strlen(m_sResponse) > WIRE_HEAD_LEN(head) && strlen(host) < sizeof(m_sSendHost)) {
            Qor_CopyText(m_sSendHost, host);
            ok = IsBareHost(m_sSendHost);
        }
        if (!ok) {
            m_pTracker = nullptr;
            m_Check.Term();
            Finish(0);
            return m_nStatus;
        }
        StartSend();
        return m_nStatus;
    }
    // The post runs in its asynchronous-update mode, so the send moves on through this call, and
    // the caller has to keep calling every frame.
    m_Send.Update();
    int state = m_Send.GetState();
    if (CQorHTTPPost::IsStateWaiting(state) || state == QORHTTPPOST_STATE_STARTING_POST)
        return m_nStatus;
    // Stays 0 unless the post completed, the reply starts with the OK verdict and something
    // follows the head. A head followed by "3" gives 3; text that is no number gives 0.
    int sent = 0;
    const char head[] = WIRE_REPLY_OK "&" WIRE_FIELD_SENTMAIL "=";
    if (CQorHTTPPost::IsStateCompleted(state)
        && strncmp(m_sResponse, WIRE_REPLY_OK, WIRE_HEAD_LEN(WIRE_REPLY_OK)) == 0
        && strlen(m_sResponse) > WIRE_HEAD_LEN(head))
        sent = atoi(m_sResponse + WIRE_HEAD_LEN(head));
    m_Send.Term();
    Finish(sent < 0 ? 0 : sent);
    return m_nStatus;
}

// Success and failure both end here as DONE and differ only in the count. It closes neither step,
// so callers shut down what they opened before calling it.
void CTellFriendComm::Finish(int sent)
{
    m_nSent = sent;
    m_nStatus = TELLFRIENDCOMM_DONE;
}

void CTellFriendComm::Cancel()
{
    // Only a waiting exchange has a step to close. The last count is kept until the next Start
    // resets it.
    if (m_nStatus == TELLFRIENDCOMM_WAITING) {
        if (m_bCheckStep) {
            m_pTracker = nullptr;
            m_Check.Term();
        } else
            m_Send.Term();
    }
    m_nStatus = TELLFRIENDCOMM_NONE;
}
