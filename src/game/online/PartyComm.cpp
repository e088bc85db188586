// The party session: the match-server check with its redirects, the join, and one operation per client
// message type.
#include "game/online/PartyComm.h"

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <thread>

#include "game/kit/GameMgrOptions.h"
#include "game/kit/UtilsSystem.h"
#include "core/web/QorHTTPChars.h"
#include "game/online/QorServerPost.h"
#include "game/kit/ScoreContext.h"
#include "core/web/WebWire.h"
#include "game/online/Service.h"
#include "std/HostClock.h"
#include "std/QorSystem.h"

// Runs a party join as a state machine moved on by polling, then passes game records through the
// multiplayer client. JoinGame only stores the player's details and marks a first check as due.
// Each JoinGameUpdate, called directly or through GetConnectionState, posts that check or reads
// its reply, follows a redirect or starts the client, and then looks for the join answer. The
// flags for check pending, connecting and joined say which step is current, and most sending
// operations are refused until joined is set. Init must come before anything else, and Term undoes
// it.
char g_sPartyServerHost[256] = "localhost";
char g_sPartySessionID[256] = "";
CPartyComm g_PartyComm;

namespace {

const char* const kPartyPath = WIRE_RELATIVE(WIRE_PATH_MULTIGAME);
const char kAddress[] = WIRE_REPLY_PARTY_ADDRESS;
const char kRedirect[] = WIRE_REPLY_PARTY_REDIRECT;
const char kError[] = WIRE_REPLY_PARTY_ERROR;
// Redirects form a chain the servers choose; past this many checks the join gives up.
const int kMaxChecks = 10;

// Case-sensitive, and text may run on past the prefix; callers read the payload from
// strlen(prefix) onward.
bool StartsWith(const char* text, const char* prefix)
{
    return strncmp(text, prefix, strlen(prefix)) == 0;
}

// Always terminates out and cuts what does not fit, so a name in a 32-byte field keeps its first
// 31 characters. A null source becomes an empty string, which is how JoinGame accepts a null game
// code.
void Copy(char* out, size_t size, const char* in)
{
    snprintf(out, size, "%s", in ? in : "");
}

// A bounded append of an escaped form value.
void AppendValue(char* buf, size_t size, const char* key, const char* value)
{
    size_t have = strlen(buf);
    // No room for even one more character: with a size of 1024, a text of 1023 characters is
    // already full. The key is skipped whole here, but one that only partly fits is cut by
    // snprintf.
    if (have + 1 >= size)
        return;
    snprintf(buf + have, size - have, "%s", key);
    char* escaped = QorEncodeSpecialHTTPChars(value ? value : "");
    if (!escaped)
        return;
    // Measured again because the key has just moved the end of the text.
    have = strlen(buf);
    if (have + 1 < size)
        snprintf(buf + have, size - have, "%s", escaped);
    delete[] escaped;
}

// Real-time wait: the exit record must have its chance to leave whatever drives the game's clock.
// The longest a leave waits for its record to go out.
const int kLeaveWaitMs = 300;

// True once the send queue is empty, false when ms ran out first.
bool WaitForSendQueue(CQorMultiClient& client, int ms)
{
    // Looks first and sleeps after, so an empty queue costs no wait. With 300 ms it looks at most
    // 31 times, at 0, 10 and so on up to 300, with 30 sleeps between. A full queue counts as still
    // holding messages.
    for (int waited = 0;; waited += 10) {
        int state = client.GetSendQueueState();
        if (state != QORMULTICLIENT_QUEUE_HAS_MESSAGES && state != QORMULTICLIENT_QUEUE_FULL)
            return true;
        if (waited >= ms)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace

CPartyComm::CPartyComm()
    : m_pCheckPost(nullptr)
    , m_pTracker(nullptr)
    , m_bInitialized(false)
    , m_bJoined(false)
    , m_bConnecting(false)
    , m_bCheckPending(false)
    , m_bClientStarted(false)
    , m_nPlayerIndex(0)
    , m_bFullUrl(false)
    , m_bPrevFullUrl(false)
    , m_nAvatarIndex(0)
    , m_bOnlyOneOrEmpty(false)
    , m_nRedirects(0)
    , m_nCheckStartMs(0)
{
    m_sLastError[0] = m_sHost[0] = m_sPrevHost[0] = m_sCheckReply[0] = m_sCheckRequest[0] = 0;
    m_sPlayerID[0] = m_sName[0] = m_sGameCode[0] = 0;
}

// Does nothing for an object that was never initialized, since Term returns at once then.
CPartyComm::~CPartyComm()
{
    Term();
}

bool CPartyComm::Init()
{
    // A second Init ends the running session first, including its leave record, instead of
    // clearing the flags over a live link.
    if (m_bInitialized)
        Term();
    m_bJoined = m_bConnecting = m_bClientStarted = m_bCheckPending = false;
    m_sLastError[0] = 0;
    m_nRedirects = 0;
    m_bInitialized = true;
    return true;
}

// Closing a joined session blocks the caller for up to about half a second: as much as 300 ms in
// ExitGame, then 200 ms more if the leave went out. The initialized flag is cleared last because
// ExitGame refuses to work without it.
void CPartyComm::Term()
{
    if (!m_bInitialized)
        return;
    int64_t start = Qor_GetSystemTime_MS();
    // Read before the leave, so the decision to close the client rests on its state at entry.
    bool linked = m_Client.GetInitialized();
    bool leaveSent = m_bJoined && ExitGame();
    if (linked) {
        // A leave that went out gets a moment on the wire before the link closes under it; the
        // worker's request in flight, if any, is given up by Term at once.
        if (leaveSent)
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        m_Client.Term();
        Utils_LogTrace("Party: the link closed in %d ms (the leave %s)\n", (int)(Qor_GetSystemTime_MS() - start),
            leaveSent ? "sent" : "not sent");
    }
    TermCheckPost();
    m_bJoined = m_bConnecting = m_bCheckPending = m_bClientStarted = false;
    m_bInitialized = false;
}

// Ends the current check and its queue. It may be called at any point and repeatedly, since a null
// queue makes it return, and the failure paths rely on that. The tracker is released while the
// queue that issued it still exists.
void CPartyComm::TermCheckPost()
{
    if (!m_pCheckPost)
        return;
    if (m_pTracker)
        m_pCheckPost->ReleaseTracker(m_pTracker);
    m_pTracker = nullptr;
    m_pCheckPost->Term();
    delete m_pCheckPost;
    m_pCheckPost = nullptr;
}

// With wait false this only prepares the join and returns true; nothing is posted until the first
// poll. With wait true it blocks and polls until joined or timeoutMs has passed. Running out of
// time returns false but does not cancel the join, so later polls can still finish it. The last
// error text is left as it was, so a caller that shows it should clear it before a new join.
bool CPartyComm::JoinGame(const char* playerId, const char* name, int avatarIndex, const char* gameCode, bool wait,
    int timeoutMs, bool onlyOneOrEmpty)
{
    if (!m_bInitialized || !playerId || !*playerId || !name || !*name)
        return false;
    // Each join gets a queue of its own; a check left over from an earlier join is dropped with
    // the old one.
    TermCheckPost();
    m_pCheckPost = new (std::nothrow) CQorServerPost;
    if (!m_pCheckPost || !m_pCheckPost->Init()) {
        TermCheckPost();
        return false;
    }
    Copy(m_sPlayerID, sizeof(m_sPlayerID), playerId);
    Copy(m_sName, sizeof(m_sName), name);
    m_nAvatarIndex = avatarIndex;
    Copy(m_sGameCode, sizeof(m_sGameCode), gameCode);
    m_bOnlyOneOrEmpty = onlyOneOrEmpty;
    Copy(m_sHost, sizeof(m_sHost), g_sPartyServerHost);
    m_sPrevHost[0] = 0;
    m_bFullUrl = m_bPrevFullUrl = false;
    // Minus one means that no check has been posted yet. JoinGameUpdate looks for it to send the
    // first one, and PostCheck raises it to 0.
    m_nRedirects = -1;
    m_bJoined = m_bConnecting = m_bCheckPending = false;
    if (!wait)
        return true;
    int64_t start = Qor_GetSystemTime_MS();
    while (Qor_GetSystemTime_MS() - start <= timeoutMs) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (JoinGameUpdate())
            return true;
    }
    return false;
}

// Only whether a game code was given is sent here, as a true or false field; the code itself goes
// to the game server later through SetGameInfo. The fields in the first format are fixed words and
// a number, so they need no escaping, while the texts after them go through AppendValue.
void CPartyComm::BuildCheckRequest()
{
    char* r = m_sCheckRequest;
    size_t size = sizeof(m_sCheckRequest);
    snprintf(r, size, WIRE_FIELD_ACTION "=" WIRE_ACTION_PARTY_CHECK "&" WIRE_FIELD_NAMED "=%s&" WIRE_FIELD_ONLYONEOREMPTY
                      "=%s&" WIRE_FIELD_REDIRECTS "=%d",
        m_sGameCode[0] ? WIRE_TRUE : WIRE_FALSE, m_bOnlyOneOrEmpty ? WIRE_TRUE : WIRE_FALSE, m_nRedirects);
    AppendValue(r, size, "&" WIRE_FIELD_QORID "=", m_sPlayerID);
    AppendValue(r, size, "&" WIRE_FIELD_VERSION "=", g_sVersionStringWithTimeStamp);
    AppendValue(r, size, "&" WIRE_FIELD_INSTALLGUID "=", g_sAppGuid);
    AppendValue(r, size, "&" WIRE_FIELD_LANGUAGE "=", g_sLanguage);
    AppendValue(r, size, "&" WIRE_FIELD_REGION "=", g_sRegion);
}

// Sends one check to m_sHost, and serves the first check, a redirect and the fallback alike. On
// false the queue is already gone, so the caller has only its pending flag to clear.
bool CPartyComm::PostCheck()
{
    // Counted before the test, so a failed first attempt is not repeated on the next poll. The
    // count goes from -1 to 0 for the first check and reaches 9 for the tenth; at 10 the join
    // gives up.
    m_nRedirects++;
    if (!m_pCheckPost || m_nRedirects >= kMaxChecks) {
        TermCheckPost();
        return false;
    }
    if (m_pTracker)
        m_pCheckPost->ReleaseTracker(m_pTracker);
    m_pTracker = nullptr;
    // Cleared so that the previous server's answer cannot be taken for the new one.
    memset(m_sCheckReply, 0, sizeof(m_sCheckReply));
    BuildCheckRequest();
    m_nCheckStartMs = Qor_GetSystemTime_MS();
    // The host is the one start-up read or the one the last redirect named.
    ServiceRoute route;
    route.pQueue = m_pCheckPost;
    route.sHost = m_sHost;
    route.nFlags = m_bFullUrl ? WIRE_POST_FIXED_URL : 0;
    if (!Service_Post(kWirePartyCheck, m_sCheckRequest, m_sCheckReply, sizeof(m_sCheckReply), &m_pTracker, route)) {
        TermCheckPost();
        return false;
    }
    return true;
}

// Called once a check has completed. An address starts the game client and sets connecting, a
// redirect posts another check and leaves the pending flag set, and anything else ends the join,
// with an error text kept for the player if there is one.
void CPartyComm::HandleCheckReply()
{
    const char* reply = m_sCheckReply;
    if (StartsWith(reply, kAddress)) {
        m_bCheckPending = false;
        // The reply lies in this object's own buffer, so it can still be read after the queue is
        // deleted.
        TermCheckPost();
        char host[256];
        size_t n = 0;
        // The host ends at the first control or non-ASCII byte, so a line break after it is not
        // taken in, and at 255 characters at most.
        for (const unsigned char* p = (const unsigned char*)reply + strlen(kAddress); *p >= 32 && *p < 128 && n < 255; ++p)
            host[n++] = (char)*p;
        host[n] = 0;
        // From here on, a return without setting connecting ends the join: no check is pending any
        // more, so GetConnectionState reports a failure.
        if (!host[0])
            return;
        if (m_Client.GetInitialized())
            m_Client.Term();
        if (!m_Client.Init(host, kPartyPath, 80, 32768, 2048, 100, 4096, 4096, 60000, 4, 0))
            return;
        m_bClientStarted = true;
        m_nPlayerIndex = 0;
        m_Client.SetGameInfo(m_sGameCode, 0, g_sVersionStringWithTimeStamp, g_sAppGuid, m_bOnlyOneOrEmpty);
        // The join record is queued before the game id says a join is pending, and the exchange starts
        // after both: no poll can go out between them.
        unsigned char buf[2048];
        QorMultiClient_Player_Join_Data join;
        join.m_sPlayerID = m_sPlayerID;
        join.m_sName = m_sName;
        join.m_nAvatarIndex = m_nAvatarIndex;
        int length = join.Put(buf, sizeof(buf));
        m_Client.SendMessage(QORMULTICLIENT_SEND_JOIN, 0, 0, 0, buf, length);
        m_Client.SetGameID(-2);
        if (!m_Client.Connect())
            return;
        m_bConnecting = true;
        return;
    }
    if (StartsWith(reply, kRedirect)) {
        // The redirecting host is kept with its URL mode, as JoinGameUpdate goes back to both if
        // the new host fails.
        Copy(m_sPrevHost, sizeof(m_sPrevHost), m_sHost);
        m_bPrevFullUrl = m_bFullUrl;
        const char* start = reply + strlen(kRedirect);
        const char* amp = *start ? strchr(start + 1, '&') : nullptr;
        size_t n = amp ? (size_t)(amp - start) : strlen(start);
        if (n > sizeof(m_sHost) - 1)
            n = sizeof(m_sHost) - 1;
        memcpy(m_sHost, start, n);
        m_sHost[n] = 0;
        // The full-URL mode is the default for a redirect. It is turned off only when everything
        // after the first "&" is exactly the full-URL field set to false, in any letter case; a
        // redirect with no "&" leaves it on.
        m_bFullUrl = !(amp && strcasecmp(amp + 1, WIRE_FIELD_FULLURL "=" WIRE_FALSE) == 0);
        if (m_sHost[0] && PostCheck())
            return;
        TermCheckPost();
        m_bCheckPending = false;
        return;
    }
    if (StartsWith(reply, kError))
        Copy(m_sLastError, sizeof(m_sLastError), reply + strlen(kError));
    TermCheckPost();
    m_bCheckPending = false;
}

// Takes at most one message per call and frees it here. A message of another type is discarded and
// the join goes on waiting.
void CPartyComm::HandleJoinMessage()
{
    CQorMultiClientMessage* m = m_Client.GetMessage();
    if (!m)
        return;
    if (m->m_nType == QORMULTICLIENT_SERVER_JOIN_ANSWER && m->m_nDataLength > 1) {
        m_nPlayerIndex = m->m_nB;
        m_Client.SetGameInfo(nullptr, m_nPlayerIndex, nullptr, nullptr, false);
        QorMultiClient_Server_Join_Answer_Data answer;
        bool whole = answer.Get(m->m_pData, m->m_nDataLength);
        // A join answer cut short leaves the client on HTTP polling rather than dialling a half port.
        // The join values go first: a poll under the new game id carries them as its token.
        m_Client.SetGameServerSocketInfo(answer.m_sAddress, whole ? answer.m_nPort : -1, answer.m_nX, answer.m_nY,
            answer.m_nJoin1, answer.m_nJoin2, answer.m_nKeepAliveMs);
        m_Client.SetGameID(answer.m_nGameID);
        Copy(g_sPartySessionID, sizeof(g_sPartySessionID), answer.m_sSession);
        m_bJoined = true;
        m_bConnecting = false;
    } else if (m->m_nType == QORMULTICLIENT_SERVER_JOIN_ANSWER) {
        // An answer of one byte or none carries no game to enter, so the join ends without an
        // error text.
        m_bJoined = m_bConnecting = false;
    } else if (m->m_nType == QORMULTICLIENT_SERVER_JOIN_REFUSED) {
        // The text has no terminator of its own to rely on, so it is cut to 2047 bytes to leave
        // room for one.
        int n = m->m_nDataLength < ERROR_SIZE - 1 ? m->m_nDataLength : ERROR_SIZE - 1;
        memcpy(m_sLastError, m->m_pData, (size_t)n);
        m_sLastError[n] = 0;
        m_bJoined = m_bConnecting = false;
    }
    m_Client.FreeMessage(m);
}

// Does one round of work without blocking on the network, and returns true only in the call that
// finds the join answered. One call can run through several steps, such as posting the first check
// and looking at its state at once.
bool CPartyComm::JoinGameUpdate()
{
    if (!m_bInitialized)
        return false;
    if (m_nRedirects < 0 && PostCheck())
        m_bCheckPending = true;
    if (m_bCheckPending && m_pCheckPost) {
        int st = m_pCheckPost->GetState(m_pTracker);
        if (st == QORSERVERPOST_STATE_COMPLETED) {
            HandleCheckReply();
        } else if (st == QORSERVERPOST_STATE_WAITING && Qor_GetSystemTime_MS() - m_nCheckStartMs <= CHECK_WAIT_MS) {
            // still waiting
        } else {
            // A failing redirect target falls back once to the host that redirected.
            Copy(m_sHost, sizeof(m_sHost), m_sPrevHost);
            m_bFullUrl = m_bPrevFullUrl;
            // Emptied before the retry, so if the old host fails too, an empty name is copied and
            // the join ends. The first check has no previous host and so ends at its first
            // failure. Two servers that keep leading back to each other are still stopped by the
            // count in PostCheck.
            m_sPrevHost[0] = 0;
            if (!(m_sHost[0] && PostCheck())) {
                TermCheckPost();
                m_bCheckPending = false;
            }
        }
    } else if (m_bCheckPending) {
        // Without a queue the check can never complete; a flag left set would report the join as
        // working forever.
        m_bCheckPending = false;
    }
    if (m_bConnecting) {
        HandleJoinMessage();
        if (m_bJoined)
            return true;
    }
    return false;
}

// Polling this is enough to drive a join, since it calls JoinGameUpdate while one is under way. A
// failure is reported only by the call in which the join falls through; the next call finds
// nothing under way and returns PARTYCOMM_STATE_NONE, so the caller must act on it the first time.
// Once joined, the value is the client's own state.
int CPartyComm::GetConnectionState()
{
    if (!m_bInitialized)
        return PARTYCOMM_STATE_NONE;
    if (m_bConnecting || m_bCheckPending || m_nRedirects < 0) {
        if (!JoinGameUpdate())
            return m_bConnecting || m_bJoined || m_bCheckPending ? PARTYCOMM_STATE_WORKING : PARTYCOMM_STATE_FAILED;
    }
    if (m_bJoined)
        return m_Client.GetConnectionState();
    return PARTYCOMM_STATE_NONE;
}

bool CPartyComm::ExitGame()
{
    if (!m_bInitialized)
        return false;
    bool sent = false;
    if (m_bJoined) {
        // Cleared before the wait, so this object already counts as out of the game whether or not
        // the leave gets through.
        m_bJoined = m_bConnecting = false;
        // The leave is sent as best it can be: a poll the server holds is given up so that the
        // next one carries the leave, and a server that answers none of them costs the player only
        // this short wait.
        m_Client.SendMessage(QORMULTICLIENT_SEND_EXIT_GAME, m_nPlayerIndex, 0, 0, nullptr, 0);
        m_Client.GiveUpPoll();
        sent = WaitForSendQueue(m_Client, kLeaveWaitMs);
        m_Client.Disconnect();
    } else if (m_bConnecting) {
        m_Client.Disconnect();
        m_Client.GiveUpPoll();
        m_bJoined = m_bConnecting = false;
    }
    return sent;
}

// Common path for records without a target player. With needJoined false, as for the stats and the
// friend and enemy lists, only Init is required here.
bool CPartyComm::Send(int type, const void* data, int length, bool needJoined)
{
    if (!m_bInitialized || (needJoined && !m_bJoined))
        return false;
    return m_Client.SendMessage(type, m_nPlayerIndex, 0, 0, data, length);
}

bool CPartyComm::BroadCastMessage(const void* data, int length)
{
    return Send(QORMULTICLIENT_SEND_GAME_MESSAGE_TO_ALL, data, length, true);
}

// Does not use Send, because the target's index has to go in the field after the sender's.
bool CPartyComm::SendMessage(int targetIndex, const void* data, int length)
{
    if (!m_bInitialized || !m_bJoined)
        return false;
    return m_Client.SendMessage(QORMULTICLIENT_SEND_GAME_MESSAGE_TO_PLAYER, m_nPlayerIndex, targetIndex, 0, data, length);
}

bool CPartyComm::EndRound()
{
    return Send(QORMULTICLIENT_SEND_END_ROUND, nullptr, 0, true);
}

bool CPartyComm::RoundEndStatsMessage(const void* data, int length)
{
    return Send(QORMULTICLIENT_SEND_ROUND_END_STATS, data, length, true);
}

bool CPartyComm::RoundContinueClickMessage()
{
    return Send(QORMULTICLIENT_SEND_ROUND_CONTINUE_CLICK, nullptr, 0, true);
}

// Packs three id and index pairs into one fixed-size record. Each index is narrowed to a short, so
// it has to lie within -32768 to 32767.
bool CPartyComm::GetStateMessage(
    int64_t unique1, int index1, int64_t unique2, int index2, int64_t unique3, int index3)
{
    QorMultiClient_Player_Get_State_Data d;
    d.m_nUnique[0] = unique1;
    d.m_nIndex[0] = (short)index1;
    d.m_nUnique[1] = unique2;
    d.m_nIndex[1] = (short)index2;
    d.m_nUnique[2] = unique3;
    d.m_nIndex[2] = (short)index3;
    unsigned char buf[QorMultiClient_Player_Get_State_Data::SIZE];
    d.Put(buf, sizeof(buf));
    return Send(QORMULTICLIENT_SEND_GET_STATE, buf, sizeof(buf), true);
}

bool CPartyComm::UpdateStats(int64_t score, int bestWords, int mostPoints, int phraseLetters, int mostWords)
{
    QorMultiClient_Player_Update_Stats_Data d;
    // The record holds an int, so the score is clamped rather than wrapped: -5 is sent as 0 and
    // 3,000,000,000 as 2,147,483,647.
    d.m_nScore = score < 0 ? 0 : score > INT_MAX ? INT_MAX : (int)score;
    d.m_nBestWords = bestWords;
    d.m_nMostPoints = mostPoints;
    d.m_nPhraseLetters = phraseLetters;
    d.m_nMostWords = mostWords;
    unsigned char buf[QorMultiClient_Player_Update_Stats_Data::SIZE];
    d.Put(buf, sizeof(buf));
    return Send(QORMULTICLIENT_SEND_UPDATE_STATS, buf, sizeof(buf), false);
}

// The index travels as four bytes written by QorMultiClientPutInt, as in the three operations that
// follow; only the message type differs.
bool CPartyComm::AddFriend(int index)
{
    unsigned char b[4];
    QorMultiClientPutInt(b, index);
    return Send(QORMULTICLIENT_SEND_ADD_FRIEND, b, 4, false);
}

bool CPartyComm::RemoveFriend(int index)
{
    unsigned char b[4];
    QorMultiClientPutInt(b, index);
    return Send(QORMULTICLIENT_SEND_REMOVE_FRIEND, b, 4, false);
}

bool CPartyComm::AddEnemy(int index)
{
    unsigned char b[4];
    QorMultiClientPutInt(b, index);
    return Send(QORMULTICLIENT_SEND_ADD_ENEMY, b, 4, false);
}

bool CPartyComm::RemoveEnemy(int index)
{
    unsigned char b[4];
    QorMultiClientPutInt(b, index);
    return Send(QORMULTICLIENT_SEND_REMOVE_ENEMY, b, 4, false);
}

// Gives nothing until joined, which keeps a caller from taking the join answer that
// HandleJoinMessage is waiting for in the same client.
CQorMultiClientMessage* CPartyComm::GetMessage()
{
    return m_bInitialized && m_bJoined ? m_Client.GetMessage() : nullptr;
}

// Has no joined test, so a message taken during the game can still be given back after ExitGame.
bool CPartyComm::FreeMessage(CQorMultiClientMessage* message)
{
    return m_Client.FreeMessage(message);
}

bool CPartyComm::SaveMessage(CQorMultiClientMessage* message)
{
    return m_Client.SaveMessage(message);
}

CQorMultiClientMessage* CPartyComm::GetSavedMessage()
{
    return m_bInitialized ? m_Client.GetSavedMessage() : nullptr;
}

// Messages set aside earlier come before new ones. After a leave the saved ones can still be read,
// while GetMessage returns null.
CQorMultiClientMessage* CPartyComm::GetMessageSavedThenNew()
{
    CQorMultiClientMessage* m = GetSavedMessage();
    return m ? m : GetMessage();
}
