// The player-identity client: request texts, the request in flight and the judging of the replies.
#include "game/online/QorIDServerComm.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "core/web/QorHTTPChars.h"
#include "game/online/QorServerPost.h"
#include "game/online/Service.h"
#include "core/web/WebWire.h"
#include "std/LogHook.h"

namespace {

// Returns null both for a null input and when memory runs out, so a caller for whom null is a
// legal input has to compare source and copy, as Init does. The caller owns the array and frees it
// with delete[].
char* CopyText(const char* s)
{
    if (!s)
        return nullptr;
    char* copy = new (std::nothrow) char[strlen(s) + 1];
    if (copy)
        strcpy(copy, s);
    return copy;
}

bool StartsWith(const char* text, const char* prefix)
{
    return strncmp(text, prefix, strlen(prefix)) == 0;
}

// The e-mail address, ID and name come from the player's typing and the service; escaped, an "&" or
// "=" in them cannot add or change a field of the request.
struct Escaped {
    explicit Escaped(const char* s)
        : text(QorEncodeSpecialHTTPChars(s))
    {
    }
    // The encoded copy is freed when the object leaves scope, so the request methods can return
    // early at a failed check without a delete of their own. A null text is harmless here, but
    // must be tested before it is formatted.
    ~Escaped() { delete[] text; }
    char* text;
};

} // namespace

CQorIDServerComm::CQorIDServerComm()
    : m_pPost(nullptr)
    , m_pTracker(nullptr)
    , m_bInGet(false)
    , m_bInitialized(false)
    , m_pResponseBuffer(nullptr)
    , m_sGame(nullptr)
    , m_sInstallGUID(nullptr)
    , m_sURLSuffix(nullptr)
    , m_sFileName(nullptr)
    , m_pQorLog(nullptr)
    , m_nCurrentAction(QORIDSERVERCOMMACTION_NONE)
{
}

CQorIDServerComm::~CQorIDServerComm()
{
    if (m_bInitialized)
        Term();
}

bool CQorIDServerComm::Init(
    const char* sURLSuffix, const char* sFileName, const char* sGame, const char* sInstallGUID)
{
    // A second call while initialised keeps the host, path, game and GUID of the first and ignores
    // the new arguments; Term has to come first to change them.
    if (m_bInitialized)
        return true;
    if (!sURLSuffix || !*sURLSuffix || !sFileName || !*sFileName)
        return false;
    m_pPost = new (std::nothrow) CQorServerPost;
    m_pResponseBuffer = new (std::nothrow) char[RESPONSE_SIZE]();
    m_sURLSuffix = CopyText(sURLSuffix);
    m_sFileName = CopyText(sFileName);
    m_sGame = CopyText(sGame);
    m_sInstallGUID = CopyText(sInstallGUID);
    // Game and install GUID are optional: a null copy of them counts as a failure when a source
    // string was passed, since CopyText returns null in both cases.
    if (!m_pPost || !m_pResponseBuffer || !m_sURLSuffix || !m_sFileName || (sGame && !m_sGame)
        || (sInstallGUID && !m_sInstallGUID)) {
        fprintf(stderr, "CQorIDServerComm::Init: out of memory\n");
        // Term returns at once unless this flag is set, so it is raised here to have the partial
        // allocations freed; Term lowers it again.
        m_bInitialized = true;
        Term();
        return false;
    }
    if (m_pQorLog)
        m_pPost->SetQorLog(m_pQorLog);
    // A queue that does not start refuses every request, which each request call reports.
    m_pPost->Init();
    m_pTracker = nullptr;
    m_bInGet = false;
    m_nCurrentAction = QORIDSERVERCOMMACTION_NONE;
    m_bInitialized = true;
    if (m_pQorLog)
        QorLog_Printf(m_pQorLog, "CQorIDServerComm::Init\n");
    return true;
}

void CQorIDServerComm::Term()
{
    if (!m_bInitialized)
        return;
    // The queue is ended and deleted before the reply buffer is freed, because requests were
    // handed that buffer to write into.
    if (m_pPost) {
        m_pPost->Term();
        delete m_pPost;
        m_pPost = nullptr;
    }
    m_pTracker = nullptr;
    m_bInGet = false;
    delete[] m_pResponseBuffer;
    delete[] m_sGame;
    delete[] m_sInstallGUID;
    delete[] m_sURLSuffix;
    delete[] m_sFileName;
    m_pResponseBuffer = m_sGame = m_sInstallGUID = m_sURLSuffix = m_sFileName = nullptr;
    if (m_pQorLog)
        QorLog_Printf(m_pQorLog, "CQorIDServerComm::Term\n");
    m_bInitialized = false;
}

// Appends the optional game and GUID fields to the head. snprintf returns the length it wanted,
// not the length written: with room for 100 bytes and a text of 120, n becomes 120. Each append
// therefore checks n first; otherwise out + n would point past the buffer and the remaining size,
// turned unsigned, would be huge.
bool CQorIDServerComm::BuildRequest(char* out, const char* head)
{
    int n = snprintf(out, REQUEST_SIZE, "%s", head);
    if (n >= 0 && n < REQUEST_SIZE && m_sGame)
        n += snprintf(out + n, REQUEST_SIZE - n, "&" WIRE_FIELD_GAME "=%s", m_sGame);
    if (n >= 0 && n < REQUEST_SIZE && m_sInstallGUID)
        n += snprintf(out + n, REQUEST_SIZE - n, "&" WIRE_FIELD_INSTALLGUID "=%s", m_sInstallGUID);
    // A cut request would send a shortened address or ID: it is not sent at all.
    return n >= 0 && n < REQUEST_SIZE;
}

bool CQorIDServerComm::StartRequest(QorIDServerCommActions action, const WireEndpoint& endpoint, const char* head)
{
    char text[REQUEST_SIZE];
    // Built before the earlier request is touched, so a text that does not fit returns false and
    // leaves the request in flight running.
    if (!BuildRequest(text, head))
        return false;
    // One request is held at a time and a new one replaces it. A request still waiting is
    // cancelled before its tracker is released; a finished one just needs the release.
    if (m_bInGet) {
        if (m_pPost->GetState(m_pTracker) == QORSERVERPOST_STATE_WAITING)
            m_pPost->Cancel(m_pTracker);
        m_pPost->ReleaseTracker(m_pTracker);
        m_pTracker = nullptr;
        m_bInGet = false;
    } else if (m_pTracker) {
        // A cancelled request's tracker is given back when the next one starts.
        m_pPost->ReleaseTracker(m_pTracker);
        m_pTracker = nullptr;
    }
    // Wipes the previous reply so that GetData cannot judge it as the answer to the new request.
    // With RESPONSE_SIZE - 1 passed as the size below, the last byte stays zero and ends the
    // string.
    memset(m_pResponseBuffer, 0, RESPONSE_SIZE);
    CQorServerPostTracker* tracker = nullptr;
    // The client was handed its host and path when it was started.
    ServiceRoute route;
    route.pQueue = m_pPost;
    route.sHost = m_sURLSuffix;
    route.sPath = m_sFileName;
    if (!Service_Post(endpoint, text, m_pResponseBuffer, RESPONSE_SIZE - 1, &tracker, route))
        return false;
    // Set after the post was accepted: if it is refused, m_bInGet stays false and GetStatus
    // reports NONE.
    m_pTracker = tracker;
    m_bInGet = true;
    m_nCurrentAction = action;
    return true;
}

bool CQorIDServerComm::GenerateID()
{
    if (!m_bInitialized)
        return false;
    return StartRequest(QORIDSERVERCOMMACTION_GENERATEID, kWireGenerateID, WIRE_FIELD_ACTION "=" WIRE_ACTION_GENERATEID);
}

bool CQorIDServerComm::AssociateEMailWithID(const char* sEMail, const char* sID, const char* sName)
{
    if (!m_bInitialized || !sEMail || !*sEMail || !sID || !*sID || !sName || !*sName)
        return false;
    Escaped email(sEMail), id(sID), name(sName);
    if (!email.text || !id.text || !name.text)
        return false;
    char head[REQUEST_SIZE];
    int n = snprintf(head, sizeof(head),
        WIRE_FIELD_ACTION "=" WIRE_ACTION_ASSOCIATEEMAIL "&" WIRE_FIELD_ID "=%s&" WIRE_FIELD_EMAIL
                          "=%s&" WIRE_FIELD_NAME "=%s",
        id.text, email.text, name.text);
    // Catches a cut head. One that fits here can still be refused by BuildRequest, which adds
    // further fields within the same REQUEST_SIZE.
    if (n < 0 || n >= (int)sizeof(head))
        return false;
    return StartRequest(QORIDSERVERCOMMACTION_ASSOCIATEEMAILWITHID, kWireAssociateEmail, head);
}

bool CQorIDServerComm::SendEMailAssociations(const char* sEMail)
{
    if (!m_bInitialized || !sEMail || !*sEMail)
        return false;
    Escaped email(sEMail);
    if (!email.text)
        return false;
    char head[REQUEST_SIZE];
    int n = snprintf(head, sizeof(head),
        WIRE_FIELD_ACTION "=" WIRE_ACTION_RECOVERBYEMAIL "&" WIRE_FIELD_EMAIL "=%s", email.text);
    if (n < 0 || n >= (int)sizeof(head))
        return false;
    return StartRequest(QORIDSERVERCOMMACTION_SENDEMAILASSOCIATIONS, kWireRecoverByEmail, head);
}

bool CQorIDServerComm::ValidateID(const char* sID)
{
    if (!m_bInitialized || !sID || !*sID)
        return false;
    Escaped id(sID);
    if (!id.text)
        return false;
    char head[REQUEST_SIZE];
    int n = snprintf(
        head, sizeof(head), WIRE_FIELD_ACTION "=" WIRE_ACTION_VALIDATECRC "&" WIRE_FIELD_ID "=%s", id.text);
    if (n < 0 || n >= (int)sizeof(head))
        return false;
    return StartRequest(QORIDSERVERCOMMACTION_VALIDATEID, kWireValidateCRC, head);
}

// GetStatus reports NONE from here on, while the tracker pointer is kept for StartRequest to
// release.
void CQorIDServerComm::Cancel()
{
    if (!m_bInitialized || !m_bInGet)
        return;
    m_pPost->Cancel(m_pTracker);
    m_bInGet = false;
}

// A finished request keeps reporting its result until the next request, Cancel or Term. COMPLETED
// does not mean the service agreed; GetData decides that from the reply text.
QorIDServerCommStatus CQorIDServerComm::GetStatus()
{
    if (!m_bInitialized || !m_bInGet)
        return QORIDSERVERCOMMSTATUS_NONE;
    switch (m_pPost->GetState(m_pTracker)) {
    case QORSERVERPOST_STATE_WAITING:
        return QORIDSERVERCOMMSTATUS_WAITING;
    case QORSERVERPOST_STATE_COMPLETED:
        return QORIDSERVERCOMMSTATUS_COMPLETED;
    default:
        return QORIDSERVERCOMMSTATUS_ERROR;
    }
}

// Judges the reply by the action last started and does not look at the request's state, so call it
// once GetStatus has returned COMPLETED.
bool CQorIDServerComm::GetData(char* sData, int nBufSize)
{
    if (!m_bInitialized)
        return false;
    const char* reply = m_pResponseBuffer;
    switch (m_nCurrentAction) {
    case QORIDSERVERCOMMACTION_GENERATEID: {
        const char prefix[] = WIRE_REPLY_OK "&" WIRE_FIELD_DATA "=";
        // sizeof counts the terminator, so sizeof(prefix) - 1 is the index of the first character
        // after the prefix: for a prefix of 8 characters, sizeof is 9 and the data starts at index
        // 8. An empty ID is a failure.
        if (!StartsWith(reply, prefix) || !reply[sizeof(prefix) - 1])
            return false;
        // A null sData just asks whether an ID arrived.
        if (sData && nBufSize > 0) {
            snprintf(sData, nBufSize, "%s", reply + sizeof(prefix) - 1);
        }
        return true;
    }
    case QORIDSERVERCOMMACTION_ASSOCIATEEMAILWITHID:
        // The whole reply must match here, so trailing text makes it fail, whereas the two cases
        // below accept text after their prefix.
        return strcmp(reply, WIRE_REPLY_OK) == 0;
    case QORIDSERVERCOMMACTION_SENDEMAILASSOCIATIONS:
        return StartsWith(reply, WIRE_REPLY_OK "&" WIRE_FIELD_SENDOK "=" WIRE_TRUE);
    case QORIDSERVERCOMMACTION_VALIDATEID:
        return StartsWith(reply, WIRE_REPLY_OK "&" WIRE_FIELD_VALID "=" WIRE_TRUE);
    default:
        return false;
    }
}

void CQorIDServerComm::SetQorLog(CQorLog* pQorLog)
{
    // Kept even before Init, which passes it on to the queue it creates; Term leaves it set for a
    // later Init.
    m_pQorLog = pQorLog;
    if (m_pPost)
        m_pPost->SetQorLog(pQorLog);
}
