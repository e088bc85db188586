// The party game-server client: queues and the worker's exchange steps over HTTP polls and TCP. The
// wire records' readers and writers are in QorMultiClientWire.cpp.
#include "game/online/QorMultiClient.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <new>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/kit/LittleEndian.h"
#include "core/web/WebWire.h"
#include "core/web/QorHTTPChars.h"
#include "std/QorSystem.h"

// Atomic because each client's worker adds to them under that client's own m_Lock only, which does
// not guard a counter shared by the whole process.
std::atomic<int> nSocketMessagesSent { 0 };
std::atomic<int> nSocketMessagesReceived { 0 };

namespace {

const char kPollReplyHead[] = WIRE_REPLY_DATA;
const int kPollReplyHeadLength = (int)WIRE_HEAD_LEN(WIRE_REPLY_DATA);
const int kConnectTimeoutMs = 5000;

char* CopyText(const char* s)
{
    // Empty text counts as no text, so a null field is all StepPoll has to test to leave an
    // optional form field out.
    if (!s || !*s)
        return nullptr;
    size_t n = strlen(s);
    char* out = new (std::nothrow) char[n + 1];
    if (out)
        memcpy(out, s, n + 1);
    return out;
}

// Appends text to the NUL-ended buffer of size bytes; false when it does not fit whole.
bool Append(char* buf, int size, const char* text)
{
    size_t have = strlen(buf);
    size_t n = strlen(text);
    // The 1 is for the closing NUL. With 60 characters in a buffer of 64, a text of 3 just fits
    // and one of 4 is refused with the buffer unchanged.
    if (have + n + 1 > (size_t)size)
        return false;
    memcpy(buf + have, text, n + 1);
    return true;
}

// Appends a form value, escaped so that a typed text cannot add a field.
bool AppendEscaped(char* buf, int size, const char* value)
{
    // The encoder hands back a new[] buffer that belongs to this function, so it is freed on both
    // the fitting and the non-fitting path.
    char* escaped = QorEncodeSpecialHTTPChars(value);
    if (!escaped)
        return false;
    bool ok = Append(buf, size, escaped);
    delete[] escaped;
    return ok;
}

} // namespace

// ---- the client ----

CQorMultiClient::CQorMultiClient()
    : m_bInitialized(false)
    , m_bLockActive(false)
    , m_bExitRequest(false)
    , m_bThreadFinished(false)
    , m_bRequestInFlight(false)
    , m_nRequestBufferSize(0)
    , m_nMessageSize(0)
    , m_nPeriodMs(0)
    , m_nReceiveLimit(0)
    , m_nSendLimit(0)
    , m_nHttpTimeoutMs(0)
    , m_nSpare(0)
    , m_nFlags(0)
    , m_nConnectionState(QORMULTICLIENT_STATE_NOT_INITIALIZED)
    , m_nGameID(0)
    , m_nPlayerIndex(0)
    , m_sGameInstanceName(nullptr)
    , m_sVersion(nullptr)
    , m_sInstallGuid(nullptr)
    , m_bOnlyOneOrEmpty(false)
    , m_pRequest(nullptr)
    , m_pReply(nullptr)
    , m_bLastPollError(false)
    , m_nLastSuccessMs(0)
    , m_nServerPort(-1)
    , m_nServerX(0)
    , m_nServerY(0)
    , m_nJoinValue1(0)
    , m_nJoinValue2(0)
    , m_bSocketConnected(false)
    , m_nSocket(-1)
    , m_nRecordHave(0)
    , m_nRecordNeed(-1)
    , m_nLastSendMs(0)
    , m_nKeepAliveMs(10000)
    , m_nLastHeardMs(0)
    , m_bProbeOut(false)
    , m_nProbeSentMs(0)
    , m_bServerAnswers(false)
    , m_bLostBySilence(false)
{
    m_sServerAddress[0] = 0;
}

CQorMultiClient::~CQorMultiClient()
{
    Term();
}

// The worker's body. It owns m_Lock from start to end and lets it go only in the timed wait and
// inside the blocking parts of StepPoll and StepOpenTcp; everything else a step does is therefore
// one locked unit to the game's calls.
void QorMultiClientGetMessageThread(CQorMultiClient* client)
{
    std::unique_lock<std::recursive_mutex> lock(client->m_Lock);
    int turn = 0;
    // Ten short waits make one period: with 500 ms each wait is 50 ms and a step runs on turns 10,
    // 20 and so on. The floor of 1 keeps a period under 10 ms from becoming a busy loop.
    int sleepMs = client->m_nPeriodMs / 10 > 0 ? client->m_nPeriodMs / 10 : 1;
    while (!client->m_bExitRequest) {
        if (++turn % 10 == 0)
            client->DoStep();
        if (client->m_bExitRequest)
            break;
        // A real-time wait: the exchange keeps its pace whatever drives the game's clock.
        client->m_cvExit.wait_for(lock, std::chrono::milliseconds(sleepMs), [client] { return client->m_bExitRequest; });
    }
    client->m_bThreadFinished = true;
}

// Sets every field before the worker starts, since the worker reads them at once. Fails without
// starting anything when already initialised, when a size or period is out of range, or when the
// HTTP engine refuses.
bool CQorMultiClient::Init(const char* host, const char* path, int port, int requestBufferSize, int messageSize,
    int periodMs, int receiveLimit, int sendLimit, int httpTimeoutMs, int spare, int flags)
{
    (void)port;
    if (m_bInitialized)
        return false;
    if (requestBufferSize < 64 || messageSize <= 0 || periodMs <= 0)
        return false;
    // The engine counts its time-out in seconds; the caller's value is in milliseconds.
    int timeoutSeconds = httpTimeoutMs >= 1000 ? httpTimeoutMs / 1000 : 1;
    // The engine runs synchronously because the worker has a thread to block. Its time-out is in
    // whole seconds, rounded down but at least one: 2500 ms gives 2, 400 ms gives 1.
    if (m_HTTPPost.Init(host, path, QORHTTPPOST_MODE_SYNCHRONOUS, timeoutSeconds) != QORHTTPPOST_STATE_INITIALIZED)
        return false;
    m_HTTPPost.SetGiveUpFlag(&m_bGiveUp);
    m_bGiveUp = false;
    m_bRequestInFlight = false;
    m_nRequestBufferSize = requestBufferSize;
    m_nMessageSize = messageSize;
    m_nPeriodMs = periodMs;
    m_nReceiveLimit = receiveLimit;
    m_nDropped = 0;
    m_nSendLimit = sendLimit;
    m_nHttpTimeoutMs = httpTimeoutMs;
    m_nSpare = spare;
    m_nFlags = flags;
    m_nGameID = 0;
    m_nPlayerIndex = 0;
    m_sGameInstanceName = m_sVersion = m_sInstallGuid = nullptr;
    m_bOnlyOneOrEmpty = false;
    m_bLastPollError = false;
    // The worker runs from now on but DoStep does nothing in this state, so messages may be queued
    // before Connect.
    m_nConnectionState = QORMULTICLIENT_STATE_NOT_CONNECTED;
    m_nLastSuccessMs = m_nLastSendMs = Qor_GetSystemTime_MS();
    m_nServerPort = -1;
    m_sServerAddress[0] = 0;
    m_nKeepAliveMs = 10000;
    m_bSocketConnected = false;
    m_nSocket = -1;
    m_nRecordHave = 0;
    m_nRecordNeed = -1;
    m_nLastHeardMs = m_nProbeSentMs = 0;
    m_bProbeOut = m_bServerAnswers = m_bLostBySilence = false;
    m_pRequest = new (std::nothrow) char[requestBufferSize];
    m_pReply = new (std::nothrow) char[requestBufferSize];
    if (!m_pRequest || !m_pReply) {
        delete[] m_pRequest;
        delete[] m_pReply;
        m_pRequest = m_pReply = nullptr;
        m_HTTPPost.Term();
        return false;
    }
    m_bExitRequest = false;
    m_bThreadFinished = false;
    m_bLockActive = true;
    m_bInitialized = true;
    // Started last: DoStep returns at once unless m_bInitialized is set, and the thread must find
    // both buffers allocated.
    m_Thread = std::thread(QorMultiClientGetMessageThread, this);
    return true;
}

// Delete on the list only unlinks, so the object is freed separately. The loop asks for the first
// element afresh each time because the previous one no longer exists.
void CQorMultiClient::FreeAllMessages(CQorBaseListWithCount& list)
{
    while (CQorBaseListElem* e = list.GetFirst()) {
        list.Delete(e);
        delete static_cast<CQorMultiClientMessage*>(e);
    }
}

// Stops the worker first and frees afterwards, when no other thread of this class is left to touch
// the lists. Messages the game still holds are freed too, so their pointers end here. The caller
// must not hold m_Lock: the worker needs it to leave its loop, and the join would never return.
void CQorMultiClient::Term()
{
    if (!m_bInitialized)
        return;
    {
        // Raised under the lock so that the worker cannot test the exit flag, miss the change and
        // then sleep through the notify. The scope ends before the join for the same reason the
        // caller may not hold the lock.
        std::lock_guard<std::recursive_mutex> g(m_Lock);
        m_bExitRequest = true;
        m_bGiveUp = true;
    }
    m_cvExit.notify_all();
    if (m_Thread.joinable())
        m_Thread.join();
    m_bLockActive = false;
    if (m_nSocket >= 0)
        close(m_nSocket);
    m_nSocket = -1;
    m_bSocketConnected = false;
    m_HTTPPost.Term();
    delete[] m_pRequest;
    delete[] m_pReply;
    m_pRequest = m_pReply = nullptr;
    FreeAllMessages(m_lstFree);
    FreeAllMessages(m_lstHandedOut);
    FreeAllMessages(m_lstSend);
    FreeAllMessages(m_lstReceive);
    FreeAllMessages(m_lstSaved);
    ReplaceText(m_sGameInstanceName, nullptr);
    ReplaceText(m_sVersion, nullptr);
    ReplaceText(m_sInstallGuid, nullptr);
    m_nConnectionState = QORMULTICLIENT_STATE_NOT_INITIALIZED;
    m_bInitialized = false;
}

// Lets a caller group several calls into one unit that no worker step can interrupt; the mutex is
// recursive, so the other methods can be called meanwhile. Each call needs its matching unlock on
// the same thread.
void CQorMultiClient::LockGetMessageVarAccess()
{
    if (m_bLockActive)
        m_Lock.lock();
}

void CQorMultiClient::UnLockGetMessageVarAccess()
{
    if (m_bLockActive)
        m_Lock.unlock();
}

void CQorMultiClient::GiveUpPoll()
{
    if (!m_bInitialized)
        return;
    // Under the lock the worker either has a request in flight (built before anything queued
    // now) or has none: only the one in flight is given up, never the next, which carries what
    // the caller has just queued.
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    if (m_bRequestInFlight)
        m_bGiveUp = true;
}

// Opens nothing itself: it only allows DoStep to work, and the next step polls or connects. It is
// also the way out of LINK_LOST.
bool CQorMultiClient::Connect()
{
    if (!m_bInitialized)
        return false;
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    m_nConnectionState = QORMULTICLIENT_STATE_CONNECTED;
    return true;
}

// Stops further steps but keeps the queues, the server address and an open socket. A poll already
// in flight still finishes, and its records are still delivered.
bool CQorMultiClient::Disconnect()
{
    if (!m_bInitialized)
        return false;
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    m_nConnectionState = QORMULTICLIENT_STATE_NOT_CONNECTED;
    return true;
}

// The old text is freed before the new one is copied, so value must not point into the field
// itself. Null or empty text leaves the field null.
void CQorMultiClient::ReplaceText(char*& field, const char* value)
{
    delete[] field;
    field = CopyText(value);
}

// Copies the texts, so the caller keeps its own. A poll in flight has already been written into
// m_pRequest and is not affected; the next one carries the new values.
void CQorMultiClient::SetGameInfo(
    const char* gameInstanceName, int playerIndex, const char* version, const char* installGuid, bool onlyOneOrEmpty)
{
    if (!m_bInitialized)
        return;
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    m_nPlayerIndex = playerIndex;
    m_bOnlyOneOrEmpty = onlyOneOrEmpty;
    ReplaceText(m_sGameInstanceName, gameInstanceName);
    ReplaceText(m_sVersion, version);
    ReplaceText(m_sInstallGuid, installGuid);
}

void CQorMultiClient::SetGameID(int id)
{
    if (!m_bInitialized)
        return;
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    m_nGameID = id;
}

int CQorMultiClient::GetGameID()
{
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    return m_nGameID;
}

bool CQorMultiClient::IsLostBySilence()
{
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    return m_bLostBySilence;
}

bool CQorMultiClient::IsServerAnswering()
{
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    return m_bServerAnswers;
}

bool CQorMultiClient::IsSocketConnected()
{
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    return m_bSocketConnected;
}

// A port of 0 or more is what turns the worker from polling to TCP at its next step; while the
// port is negative it polls. The join values serve both as the poll's token and as the TCP hello.
// A keepAliveMs of 0 or less turns keep-alives off.
void CQorMultiClient::SetGameServerSocketInfo(
    const char* address, int port, int x, int y, int64_t joinValue1, int64_t joinValue2, int keepAliveMs)
{
    if (!m_bInitialized)
        return;
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    snprintf(m_sServerAddress, sizeof(m_sServerAddress), "%s", address ? address : "");
    m_nServerPort = port;
    m_nServerX = x;
    m_nServerY = y;
    m_nJoinValue1 = joinValue1;
    m_nJoinValue2 = joinValue2;
    m_nKeepAliveMs = keepAliveMs;
}

// Takes a message from the free list or makes one, with its words and length zeroed but old
// payload bytes left in place. The caller holds the lock and must put the result in a list at
// once, since Term finds messages only through the lists.
CQorMultiClientMessage* CQorMultiClient::TakeFreeMessage()
{
    CQorMultiClientMessage* m = static_cast<CQorMultiClientMessage*>(m_lstFree.GetFirst());
    if (m) {
        m_lstFree.Delete(m);
    } else {
        m = new (std::nothrow) CQorMultiClientMessage;
        if (!m)
            return nullptr;
    }
    // A recycled message keeps its buffer. That works because the message size is fixed from Init
    // to Term, and Term empties the pool.
    if (!m->m_pData) {
        m->m_pData = new (std::nothrow) unsigned char[m_nMessageSize];
        if (!m->m_pData) {
            delete m;
            return nullptr;
        }
    }
    m->m_nType = m->m_nSpare = m->m_nA = m->m_nB = 0;
    m->m_nDataLength = 0;
    return m;
}

// A message carries its own links and so can be in one list at a time: it has to leave the old
// list before it enters the free one.
void CQorMultiClient::ReleaseToFree(CQorBaseListWithCount& from, CQorMultiClientMessage* m)
{
    from.Delete(m);
    m_lstFree.InsertLast(m);
}

// Compares addresses only and reads nothing through m, so a pointer that is in no list is refused
// without being followed.
bool CQorMultiClient::IsInList(CQorBaseListWithCount& list, CQorMultiClientMessage* m) const
{
    for (CQorBaseListElem* e = list.GetFirst(); e; e = e->Next())
        if (e == m)
            return true;
    return false;
}

// Copies the data into a pooled message and queues it for the worker; nothing is sent on the
// caller's thread. Null data or a length of 0 queues a record without payload. False means that
// nothing was queued.
bool CQorMultiClient::SendMessage(int type, int a, int b, int c, const void* data, int length)
{
    if (!m_bInitialized)
        return false;
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    if (length > m_nMessageSize)
        return false;
    // Records in an unanswered poll are still on this list and count against the limit: with a
    // limit of 32 and 32 records in flight, the next send is refused until the reply comes.
    if (m_lstSend.GetCount() >= m_nSendLimit)
        return false;
    CQorMultiClientMessage* m = TakeFreeMessage();
    if (!m)
        return false;
    // The wire words are 16 bits wide, so larger values lose their upper bits: 70000 would go out
    // as 4464.
    m->m_nType = (int16_t)type;
    m->m_nA = (int16_t)a;
    m->m_nB = (int16_t)b;
    m->m_nSpare = (int16_t)c;
    if (data && length > 0) {
        memcpy(m->m_pData, data, (size_t)length);
        m->m_nDataLength = length;
    }
    m_lstSend.InsertLast(m);
    return true;
}

// Returns the oldest received message, or null at once when there is none. The message moves to
// the handed-out list, where it no longer counts against the receive limit, and stays valid until
// FreeMessage, or Term. The game gives each one back with FreeMessage or sets it aside with
// SaveMessage.
CQorMultiClientMessage* CQorMultiClient::GetMessage()
{
    if (!m_bInitialized)
        return nullptr;
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    CQorMultiClientMessage* m = static_cast<CQorMultiClientMessage*>(m_lstReceive.GetFirst());
    if (m) {
        m_lstReceive.Delete(m);
        m_lstHandedOut.InsertLast(m);
    }
    return m;
}

// Reads the messages set aside by SaveMessage, oldest first. One that is saved again goes to the
// end, so a loop that runs until null and saves everything back would not finish.
CQorMultiClientMessage* CQorMultiClient::GetSavedMessage()
{
    if (!m_bInitialized)
        return nullptr;
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    CQorMultiClientMessage* m = static_cast<CQorMultiClientMessage*>(m_lstSaved.GetFirst());
    if (m) {
        m_lstSaved.Delete(m);
        m_lstHandedOut.InsertLast(m);
    }
    return m;
}

bool CQorMultiClient::FreeMessage(CQorMultiClientMessage* message)
{
    if (!m_bInitialized || !message)
        return false;
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    // Only a message this client handed out may come back; anything else would tangle the lists.
    if (!IsInList(m_lstHandedOut, message))
        return false;
    ReleaseToFree(m_lstHandedOut, message);
    return true;
}

bool CQorMultiClient::SaveMessage(CQorMultiClientMessage* message)
{
    if (!m_bInitialized || !message)
        return false;
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    if (!IsInList(m_lstHandedOut, message))
        return false;
    m_lstHandedOut.Delete(message);
    m_lstSaved.InsertLast(message);
    return true;
}

// Gives the game a blank message with room for m_nMessageSize payload bytes. It counts as handed
// out, so it can go to SaveMessage and come back from GetSavedMessage, or be returned with
// FreeMessage.
CQorMultiClientMessage* CQorMultiClient::AllocClientMessage()
{
    if (!m_bInitialized)
        return nullptr;
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    CQorMultiClientMessage* m = TakeFreeMessage();
    if (m)
        m_lstHandedOut.InsertLast(m);
    return m;
}

int CQorMultiClient::GetConnectionState()
{
    if (!m_bInitialized)
        return QORMULTICLIENT_STATE_NOT_INITIALIZED;
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    return m_nConnectionState;
}

// Uses the same test as SendMessage, so FULL means that a send made now would be refused. FULL is
// tested first and therefore wins when the limit is 0.
int CQorMultiClient::GetSendQueueState()
{
    if (!m_bInitialized)
        return QORMULTICLIENT_QUEUE_NOT_INITIALIZED;
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    int n = m_lstSend.GetCount();
    return n >= m_nSendLimit ? QORMULTICLIENT_QUEUE_FULL : n > 0 ? QORMULTICLIENT_QUEUE_HAS_MESSAGES : QORMULTICLIENT_QUEUE_EMPTY;
}

int CQorMultiClient::GetReceiveQueueState()
{
    if (!m_bInitialized)
        return QORMULTICLIENT_QUEUE_NOT_INITIALIZED;
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    int n = m_lstReceive.GetCount();
    return n >= m_nReceiveLimit ? QORMULTICLIENT_QUEUE_FULL
        : n > 0                  ? QORMULTICLIENT_QUEUE_HAS_MESSAGES
                                 : QORMULTICLIENT_QUEUE_EMPTY;
}

// ---- the worker's step ----

void CQorMultiClient::DoGetMessageUpdateThread()
{
    // The calling thread must not hold the lock already. The mutex counts its holds, and the
    // single unlock in StepPoll or StepOpenTcp would then leave it held through the whole network
    // wait.
    std::lock_guard<std::recursive_mutex> g(m_Lock);
    DoStep();
}

void CQorMultiClient::DoStep()
{
    // The lock is held exactly once here, so the poll and the connect can let it go.
    if (!m_bInitialized)
        return;
    if (m_nConnectionState != QORMULTICLIENT_STATE_CONNECTED && m_nConnectionState != QORMULTICLIENT_STATE_CONNECTED_ALT)
        return;
    // An open socket wins over the port. A usual run goes from StepPoll with port -1, to one
    // StepOpenTcp once a port is set, and then to StepTcp until the link is lost.
    if (m_bSocketConnected)
        StepTcp();
    else if (m_nServerPort < 0)
        StepPoll();
    else
        StepOpenTcp();
}

// The state stops all stepping until Connect is called. Unsent records stay queued and the port is
// kept, so a later Connect after a TCP loss opens the socket again. Callers must return
// afterwards, as m_nSocket is now -1.
void CQorMultiClient::LoseLink()
{
    m_nConnectionState = QORMULTICLIENT_STATE_LINK_LOST;
    if (m_nSocket >= 0)
        close(m_nSocket);
    m_nSocket = -1;
    m_bSocketConnected = false;
}

// Repeats until all bytes are taken, since one send may accept only part. After false, part of a
// record may already be out and the stream can no longer be framed, which is why callers drop the
// link.
bool CQorMultiClient::SendAll(const unsigned char* bytes, int length)
{
    int sent = 0;
    while (sent < length) {
        // MSG_NOSIGNAL: a closed peer fails the send instead of ending the process.
        ssize_t n = send(m_nSocket, bytes + sent, (size_t)(length - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += (int)n;
    }
    return true;
}

void CQorMultiClient::ReceiveRecord(const unsigned char* record, int length)
{
    // record points at the length field; length is the length field's value (at least 6).
    // Anything that comes shows the server is there; its answer to a keep-alive is the link's own.
    m_nLastHeardMs = Qor_GetSystemTime_MS();
    m_bProbeOut = false;
    // Only on TCP is this type swallowed. The same type in a poll reply falls through and is
    // queued like any other record.
    if (GetUInt16(record + 2) == QORMULTICLIENT_SERVER_KEEP_ALIVE_ANSWER && m_bSocketConnected) {
        m_bServerAnswers = true;
        return;
    }
    // Beyond the receive limit records are dropped: a peer cannot make the queue grow without end
    // while the game does not read it.
    if (m_nReceiveLimit > 0 && m_lstReceive.GetCount() >= m_nReceiveLimit) {
        m_nDropped++;
        return;
    }
    CQorMultiClientMessage* m = TakeFreeMessage();
    if (!m) {
        // A record lost for want of memory is counted together with those dropped at the limit.
        m_nDropped++;
        return;
    }
    m->m_nType = GetInt16(record + 2);
    m->m_nB = GetInt16(record + 4);
    m->m_nA = GetInt16(record + 6);
    m->m_nSpare = 0;
    // The length field counts the three 16-bit words after it but not itself: a length of 20 means
    // 14 payload bytes. Anything beyond the message buffer is cut off below.
    int payload = length - 6;
    if (payload > m_nMessageSize)
        payload = m_nMessageSize;
    if (payload > 0)
        memcpy(m->m_pData, record + QORMULTICLIENT_RECORD_HEADER, (size_t)payload);
    m->m_nDataLength = payload;
    m_lstReceive.InsertLast(m);
}

// Rebuilds records from a byte stream that may split them anywhere; the partial record lives in
// m_RecordBuf between calls. For a record of length 20, 22 bytes in all, arriving as 1, 10 and 11
// bytes: the first read leaves 1 byte, the second completes the length and brings the count to 11,
// the third reaches 22 and delivers it.
void CQorMultiClient::FeedReassembler(const unsigned char* bytes, int count)
{
    int i = 0;
    while (i < count) {
        if (m_nRecordNeed < 0) {
            // A negative m_nRecordNeed means the length field is still incomplete, so bytes are
            // taken singly until both are there.
            m_RecordBuf[m_nRecordHave++] = bytes[i++];
            if (m_nRecordHave < 2)
                continue;
            int length = GetUInt16(m_RecordBuf);
            if (length < 6) {
                // A record that cannot hold its header: the rest of this read is dropped.
                m_nRecordHave = 0;
                return;
            }
            if (length > QORMULTICLIENT_MAX_RECORD_LENGTH) {
                // Longer than the record buffer: the stream can no longer be framed.
                LoseLink();
                return;
            }
            // The need includes the two length bytes already stored. The check above keeps it
            // within the size of m_RecordBuf, which bounds the copy below.
            m_nRecordNeed = length + 2;
            continue;
        }
        int take = m_nRecordNeed - m_nRecordHave;
        if (take > count - i)
            take = count - i;
        memcpy(m_RecordBuf + m_nRecordHave, bytes + i, (size_t)take);
        m_nRecordHave += take;
        i += take;
        if (m_nRecordHave == m_nRecordNeed) {
            // ReceiveRecord copies the payload out, so the buffer is free for the next record as
            // soon as it returns. The 2 taken off turns the total back into the length field's
            // value.
            ReceiveRecord(m_RecordBuf, m_nRecordNeed - 2);
            nSocketMessagesReceived++;
            m_nRecordHave = 0;
            m_nRecordNeed = -1;
        }
    }
}

// One TCP exchange: empties the send queue, sends a keep-alive if one is due, makes at most one
// read, then judges the server's silence. The read comes before the judgement so that an answer
// already waiting counts.
void CQorMultiClient::StepTcp()
{
    unsigned char out[QORMULTICLIENT_RECORD_HEADER + QORMULTICLIENT_MAX_RECORD_LENGTH];
    // A record leaves the queue only after it was sent whole; on a failure it stays at the head
    // with the rest behind it, in order.
    while (CQorMultiClientMessage* m = static_cast<CQorMultiClientMessage*>(m_lstSend.GetFirst())) {
        int payload = m->m_nDataLength;
        if (payload > QORMULTICLIENT_MAX_RECORD_LENGTH - 6)
            payload = QORMULTICLIENT_MAX_RECORD_LENGTH - 6;
        int n = QorMultiClientWriteRecord(out, m->m_nType, m->m_nB, m->m_nA, m->m_pData, payload);
        if (!SendAll(out, n)) {
            LoseLink();
            return;
        }
        nSocketMessagesSent++;
        m_nLastSendMs = Qor_GetSystemTime_MS();
        ReleaseToFree(m_lstSend, m);
    }
    // A keep-alive after a silence of this game's, and one (until something comes) after a silence of
    // the server's, even while this game's records go out: a frozen server takes what is sent into
    // its socket and never says so, and only its answers show it is still there.
    int64_t now = Qor_GetSystemTime_MS();
    // The shorter of the two times: a keep-alive period of 4000 gives 4000, one of 60000 gives
    // 10000.
    int probeMs = m_nKeepAliveMs < QORMULTICLIENT_PROBE_MS ? m_nKeepAliveMs : QORMULTICLIENT_PROBE_MS;
    bool quiet = m_nKeepAliveMs > 0 && now > m_nLastSendMs + m_nKeepAliveMs;
    // With a probe out, no second one is sent on this ground until something is heard; the quiet
    // rule may still send one.
    bool unheard = m_nKeepAliveMs > 0 && !m_bProbeOut && now > m_nLastHeardMs + probeMs;
    if (quiet || unheard) {
        int n = QorMultiClientWriteRecord(out, QORMULTICLIENT_SEND_KEEP_ALIVE, 0, m_nPlayerIndex, nullptr, 0);
        if (!SendAll(out, n)) {
            LoseLink();
            return;
        }
        nSocketMessagesSent++;
        m_nLastSendMs = Qor_GetSystemTime_MS();
        // Only the first unanswered keep-alive sets the time. Otherwise a period of 4000 ms would
        // keep moving the 6000 ms grace forward, and a silent server would never be noticed.
        if (!m_bProbeOut)
            m_nProbeSentMs = m_nLastSendMs;
        m_bProbeOut = true;
    }
    pollfd pfd = { m_nSocket, POLLIN, 0 };
    // A zero time-out, because the lock is held and the game must not wait for the server. Hang-up
    // and error also lead to recv, which reports what happened.
    if (poll(&pfd, 1, 0) > 0 && (pfd.revents & (POLLIN | POLLHUP | POLLERR))) {
        unsigned char in[QORMULTICLIENT_RECV_SIZE];
        ssize_t got = recv(m_nSocket, in, sizeof(in), 0);
        if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
            // An error, or the server closed the link.
            LoseLink();
            return;
        }
        if (got > 0)
            FeedReassembler(in, (int)got);
        // An over-long record made FeedReassembler drop the link. Going on could then report that
        // loss as one by silence.
        if (!m_bSocketConnected)
            return;
    }
    // A server that answers keep-alives has answered nothing, nor sent anything, since one went out.
    if (m_bServerAnswers && m_bProbeOut && Qor_GetSystemTime_MS() > m_nProbeSentMs + QORMULTICLIENT_ANSWER_GRACE_MS) {
        // Reached only if this server has answered a keep-alive before. With a probe sent at 50000
        // that nothing followed, this is the first step after 56000.
        m_bLostBySilence = true;
        LoseLink();
    }
}

// One poll: writes the form fields, adds as many queued records as fit, posts with the lock
// released, then retires the sent records and queues those in the reply. A failed poll retires
// nothing, so its records go out again.
void CQorMultiClient::StepPoll()
{
    char* req = m_pRequest;
    int size = m_nRequestBufferSize;
    snprintf(req, (size_t)size, WIRE_FIELD_ACTION "=" WIRE_ACTION_PARTY_POLL "&" WIRE_FIELD_GAME "=%i&" WIRE_FIELD_PLAYER "=%i",
        m_nGameID, m_nPlayerIndex);
    if (m_nGameID > 0) {
        // The seat is the joined player's by the join values its answer carried.
        char token[48];
        snprintf(token, sizeof(token), "&" WIRE_FIELD_TOKEN "=%016llX%016llX", (unsigned long long)m_nJoinValue1,
            (unsigned long long)m_nJoinValue2);
        Append(req, size, token);
    }
    if (m_sVersion) {
        Append(req, size, "&" WIRE_FIELD_VERSION "=");
        AppendEscaped(req, size, m_sVersion);
    }
    if (m_sGameInstanceName) {
        Append(req, size, "&" WIRE_FIELD_GAMEINSTNAME "=");
        AppendEscaped(req, size, m_sGameInstanceName);
    }
    if (m_sInstallGuid) {
        Append(req, size, "&" WIRE_FIELD_INSTALLGUID "=");
        AppendEscaped(req, size, m_sInstallGuid);
    }
    if (m_bOnlyOneOrEmpty)
        Append(req, size, "&" WIRE_FIELD_ONLYONEOREMPTY "=" WIRE_TRUE);
    // This field must be last: raw record bytes follow it, and any field after them could not be
    // told from data.
    Append(req, size, "&" WIRE_FIELD_DATA "=");
    // The id -2 is sent in one request only. The text above already holds it, so the change shows
    // from the next poll on.
    if (m_nGameID == -2)
        m_nGameID = -1;
    // From here the length is counted by hand, since records contain zero bytes and strlen would
    // stop at the first.
    int length = (int)strlen(req);
    int taken = 0;
    for (CQorBaseListElem* e = m_lstSend.GetFirst(); e; e = e->Next()) {
        CQorMultiClientMessage* m = static_cast<CQorMultiClientMessage*>(e);
        int payload = m->m_nDataLength;
        if (payload > QORMULTICLIENT_MAX_RECORD_LENGTH - 6)
            payload = QORMULTICLIENT_MAX_RECORD_LENGTH - 6;
        // With a size of 1024 and 100 bytes used, a payload of 900 plus its 8 header bytes gives
        // 1008 and fits; a further payload of 10 would give 1026 and waits. Stopping here instead
        // of trying smaller ones keeps the records in order.
        if (length + payload + QORMULTICLIENT_RECORD_HEADER > size)
            break;
        length += QorMultiClientWriteRecord((unsigned char*)req + length, m->m_nType, m->m_nB, m->m_nA, m->m_pData, payload);
        ++taken;
    }
    memset(m_pReply, 0, (size_t)m_nRequestBufferSize);

    // The lock is let go for the blocking POST, so the game can queue and read meanwhile. Only this
    // worker takes messages off the send queue, so the first `taken` are still the ones sent.
    if (m_bExitRequest)
        return;
    // Cleared under the lock, just before the request counts as in flight, so a give-up meant for
    // an earlier request cannot end this one.
    m_bGiveUp = false;
    m_bRequestInFlight = true;
    m_Lock.unlock();
    int result = m_HTTPPost.Post(req, (unsigned long)length, m_pReply, (unsigned long)m_nRequestBufferSize);
    // Needs no lock: the engine and both buffers are used only by the worker while it runs.
    int bytes = (int)m_HTTPPost.GetNumBytesRead();
    m_Lock.lock();
    m_bRequestInFlight = false;
    if (m_bExitRequest)
        return;

    // A completed request is not enough: the reply must also begin with the expected head, in
    // either letter case. Any other page counts as a failed poll.
    bool ok = result == QORHTTPPOST_STATE_COMPLETED && bytes >= kPollReplyHeadLength
        && strncasecmp(m_pReply, kPollReplyHead, kPollReplyHeadLength) == 0;
    m_bLastPollError = !ok;
    // One failure does not lose the link. Only a failed poll more than 30000 ms after the last
    // good one does; until then the next step simply tries again. A poll that was given up counts
    // as failed.
    if (!ok) {
        // The records stay queued for the next poll.
        if (Qor_GetSystemTime_MS() > m_nLastSuccessMs + QORMULTICLIENT_LOSS_MS)
            m_nConnectionState = QORMULTICLIENT_STATE_LINK_LOST;
        return;
    }
    m_nLastSuccessMs = Qor_GetSystemTime_MS();
    for (int i = 0; i < taken; ++i) {
        CQorMultiClientMessage* m = static_cast<CQorMultiClientMessage*>(m_lstSend.GetFirst());
        if (!m)
            break;
        ReleaseToFree(m_lstSend, m);
    }
    if (bytes > m_nRequestBufferSize)
        bytes = m_nRequestBufferSize;
    const unsigned char* p = (const unsigned char*)m_pReply + kPollReplyHeadLength;
    const unsigned char* end = (const unsigned char*)m_pReply + bytes;
    // Records lie back to back, each taking its length plus 2. With 50 bytes left, a length of 20
    // uses 22 and leaves 28; a following length of 40 would need 42, so reading stops there and
    // the earlier records stand.
    while (end - p >= 2) {
        int recLength = GetUInt16(p);
        if (recLength < 6 || end - p < recLength + 2)
            break;
        ReceiveRecord(p, recLength);
        p += recLength + 2;
    }
}

// Opens the TCP link and introduces the player on it. Any failure ends in LINK_LOST, and there is
// no return to polling by itself: the HTTP engine is ended here and only Init starts it again.
void CQorMultiClient::StepOpenTcp()
{
    m_HTTPPost.Term();
    char address[256];
    // Copied while the lock is held, since SetGameServerSocketInfo may rewrite the address during
    // the connect.
    snprintf(address, sizeof(address), "%s", m_sServerAddress);
    int port = m_nServerPort;

    // The connect may take a while: the game keeps its lock meanwhile.
    if (m_bExitRequest)
        return;
    m_bGiveUp = false;
    m_bRequestInFlight = true;
    m_Lock.unlock();
    int fd = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    bool ok = fd >= 0;
    if (ok) {
        sockaddr_in sa;
        memset(&sa, 0, sizeof(sa));
        sa.sin_family = AF_INET;
        sa.sin_port = htons((uint16_t)port);
        // Takes a numeric IPv4 address only; a host name is not looked up and fails here. The port
        // is tested because the 16-bit cast above would turn 70000 into 4464.
        ok = port <= 65535 && inet_pton(AF_INET, address, &sa.sin_addr) == 1;
        if (ok) {
            int flags = fcntl(fd, F_GETFL, 0);
            fcntl(fd, F_SETFL, flags | O_NONBLOCK);
            int r = connect(fd, (sockaddr*)&sa, sizeof(sa));
            if (r < 0 && errno == EINPROGRESS) {
                // Waited on in short slices, so that a give-up ends the wait.
                pollfd pfd = { fd, POLLOUT, 0 };
                int ready = 0;
                // At most 100 slices of 50 ms, so a give-up is noticed within about 50 ms. A
                // failing poll returns -1 and ends the loop as well.
                for (int waited = 0; ready == 0 && waited < kConnectTimeoutMs && !m_bGiveUp; waited += 50)
                    ready = poll(&pfd, 1, 50);
                int err = 0;
                socklen_t len = sizeof(err);
                // A socket also becomes writable when its connect has failed; SO_ERROR tells the
                // two apart.
                r = ready == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0 ? 0 : -1;
            }
            ok = r == 0;
            // Back to blocking mode, which SendAll relies on: it treats a would-block error as a
            // lost link.
            fcntl(fd, F_SETFL, flags);
            int one = 1;
            // Sends small records at once instead of letting the system hold them back to join
            // them with later ones.
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        }
    }
    m_Lock.lock();
    m_bRequestInFlight = false;
    // The descriptor is not yet in m_nSocket, so neither LoseLink nor Term would close it. On exit
    // the state is left to Term.
    if (!ok || m_bExitRequest) {
        if (fd >= 0)
            close(fd);
        if (!m_bExitRequest)
            m_nConnectionState = QORMULTICLIENT_STATE_LINK_LOST;
        return;
    }
    m_nSocket = fd;
    unsigned char hello[QORMULTICLIENT_HELLO_SIZE];
    unsigned char values[16];
    QorMultiClientPutInt64(values, m_nJoinValue1);
    QorMultiClientPutInt64(values + 8, m_nJoinValue2);
    // The hello goes out before m_bSocketConnected is set, so it precedes every queued record. Its
    // payload is the two join values, 8 bytes each.
    QorMultiClientWriteRecord(hello, QORMULTICLIENT_SEND_HELLO, 0, m_nPlayerIndex, values, 16);
    if (!SendAll(hello, sizeof(hello))) {
        LoseLink();
        return;
    }
    nSocketMessagesSent++;
    // Both clocks start with the link, so the first keep-alive is measured from now and not from
    // the polling time. The lines below also drop any half-read record of an earlier link.
    m_nLastSendMs = m_nLastHeardMs = Qor_GetSystemTime_MS();
    m_bProbeOut = false;
    m_nRecordHave = 0;
    m_nRecordNeed = -1;
    m_bSocketConnected = true;
}
