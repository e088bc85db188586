// The request goes out through the host's HTTP stream, which the read step pumps; its events arrive
// through QorHTTPPostInternetCallback as the stream reports them. Unlike a stream that only ever
// ends by its owner's time-out, a failed transfer (no such host, connection refused, cut off) ends the
// request at once with an error state, so the queue above can move on to its next try.
#include "game/online/QorHTTPPost.h"

#include <new>
#include <stdio.h>
#include <string.h>
#include <string>

#include "std/ClockWait.h"
#include "std/LogHook.h"
#include "std/QorSystem.h"
#include "platform/win/Clock.h"

// Carries one HTTP request at a time from an address and a form to a reply in the caller's buffer,
// within a time limit in seconds. Init copies the address parts and builds a chain of seven steps;
// Post starts a request, which is then driven by Post's own loop, by the owner's calls to Update,
// or by a worker thread, as the mode says. The steps run in order and the last one pumps the
// stream until m_nState leaves the waiting states. With a worker running, m_CriticalSection guards
// the state shared with the owner. Term stops everything and permits a new Init.
const CStateToStr CQorHTTPPost::StateToStr[28] = {
    { 0x00000, "none" },
    { 0x00001, "completed" },
    { 0x10001, "waiting open" },
    { 0x10002, "waiting create" },
    { 0x10003, "waiting send request" },
    { 0x10004, "waiting end request" },
    { 0x10005, "waiting read file" },
    { 0x20001, "error unknown" },
    { 0x20002, "error invalid parameters" },
    { 0x20003, "error no memory" },
    { 0x20004, "error no server" },
    { 0x20005, "error no internet" },
    { 0x20006, "error status callback failed" },
    { 0x20007, "error send request failed" },
    { 0x20008, "error end request failed" },
    { 0x20009, "error not initialized" },
    { 0x2000a, "error create failed" },
    { 0x2000b, "error open failed" },
    { 0x2000c, "error busy" },
    { 0x2000d, "error thread create failed" },
    { 0x2000e, "error already initialized" },
    { 0x2000f, "error read file failed" },
    { 0x20010, "error query info failed" },
    { 0x20011, "error timeout" },
    { 0x20012, "error no callback context info rec" },
    { 0x20013, "error write file failed" },
    { 0x30001, "initialized" },
    { 0x30002, "starting post" },
};

namespace {

const int kNumCallbackContextInfo = 64;
// The records are shared by all posts. Each initialized post holds two of them until Term, so 64
// records serve 32 posts at once, and a further Init fails.
InternetCallbackContextInfo s_aryCallbackContextInfo[kNumCallbackContextInfo];
std::mutex s_callbackContextInfoCriticalSection;
int s_nCallbackContextInfoLastUsedIndex = 0;

char* CopyText(const char* s)
{
    size_t n = strlen(s) + 1;
    char* out = new (std::nothrow) char[n];
    if (out)
        memcpy(out, s, n);
    return out;
}

bool HasScheme(const char* url)
{
    return strstr(url, "http:") != nullptr || strstr(url, "https:") != nullptr;
}

// Bytes a URL may not carry as they are: blanks and controls, bytes above ASCII, and the characters
// URLs leave for escapes, quoting or nothing.
bool NeedsPercent(unsigned char c)
{
    // Zero is caught by the first test, before strchr could match it with the end of its own list.
    // The percent sign is listed because Reescape has already decoded the valid escapes, so one
    // that is left stands for itself.
    return c <= 0x20 || c >= 0x7f || strchr("\"%<>\\^`{|}", c) != nullptr;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The address with every percent escape removed and the escapes a URL needs written again, so an
// address given half-escaped ends up escaped once.
std::string Reescape(const char* address)
{
    std::string plain;
    for (size_t i = 0; address[i]; ++i) {
        int hi, lo;
        // The second digit is looked at only when the first is a hex digit, so a percent sign at
        // the very end of the text does not lead to a read past the terminator. A sign without two
        // hex digits is kept as a plain character: "%zz" comes out as "%25zz".
        if (address[i] == '%' && (hi = HexValue(address[i + 1])) >= 0
            && (lo = HexValue(address[i + 2])) >= 0) {
            plain += (char)(hi * 16 + lo);
            i += 2;
        } else {
            plain += address[i];
        }
    }
    std::string out;
    static const char kHex[] = "0123456789ABCDEF";
    // Taken as unsigned, so that a byte above 0x7f gives indices from 0 to 15 below. For example
    // "a%20b c" is first decoded to "a b c" and then written as "a%20b%20c".
    for (unsigned char c : plain) {
        if (NeedsPercent(c)) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += (char)c;
        }
    }
    return out;
}

// The address as the first step builds it; false when it would not fit in size - 1 characters.
bool BuildAddress(const char* url, const char* file, char* out, size_t size)
{
    std::string s = HasScheme(url) ? std::string(url) : std::string("http://") + url;
    size_t ulen = strlen(url);
    // A slash is put in only when neither side brings one: "host" and "a.php" are joined as
    // "host/a.php", while "host/" or "/a.php" is taken as it stands.
    if (!(ulen > 0 && url[ulen - 1] == '/') && file[0] != '/')
        s += '/';
    s += file;
    // The terminator needs a place too, so a text of exactly size characters is refused.
    if (s.size() >= size)
        return false;
    memcpy(out, s.c_str(), s.size() + 1);
    return true;
}

} // namespace

// --- the callback-record pool

void InternetCallbackContextInfo::Init(CQorHTTPPost* post, int recType)
{
    pQorHTTPPost = post;
    type = recType;
    Clear();
}

void InternetCallbackContextInfo::Clear()
{
    Lock();
    dwStatusCount = 0;
    dwLastStatus = 0;
    UnLock();
}

// Hands out a free record, or null when all are in use. The search starts after the record handed
// out last and goes round once, so a record just given back is reused as late as possible.
InternetCallbackContextInfo* CQorHTTPPost::TakeContextInfo()
{
    std::lock_guard<std::mutex> g(s_callbackContextInfoCriticalSection);
    for (int n = 0; n < kNumCallbackContextInfo; ++n) {
        s_nCallbackContextInfoLastUsedIndex
            = (s_nCallbackContextInfoLastUsedIndex + 1) % kNumCallbackContextInfo;
        InternetCallbackContextInfo& rec = s_aryCallbackContextInfo[s_nCallbackContextInfoLastUsedIndex];
        if (!rec.m_bInUse) {
            rec.m_bInUse = true;
            return &rec;
        }
    }
    return nullptr;
}

void CQorHTTPPost::GiveBackContextInfo(InternetCallbackContextInfo* info)
{
    if (!info)
        return;
    std::lock_guard<std::mutex> g(s_callbackContextInfoCriticalSection);
    info->m_bInUse = false;
}

// --- the step chain

void CommStateBase::Trace(const char* what)
{
    CQorHTTPPost* p = m_pQorHTTPPost;
    if (p->m_pQorLog)
        QorLog_Printf(
            p->m_pQorLog, "CQorHTTPPost::%s %p %lld\n", what, (void*)p, (long long)Qor_GetSystemTime_MS());
}

// Joins host and path into m_szAddress and moves on at once, so the connect step starts inside
// this call.
class CommStateInternetOpen : public CommStateBase {
public:
    using CommStateBase::CommStateBase;
    void Start() override
    {
        Trace("CommStateInternetOpen::Start");
        CQorHTTPPost* p = m_pQorHTTPPost;
        // Init has checked that the address fits.
        BuildAddress(p->m_sUrl, p->m_sFile, p->m_szAddress, sizeof(p->m_szAddress));
        m_pCommStateMgr->NextState();
    }
};

// Opens the stream with the whole request: address, verb, form data and the number of reply bytes
// wanted. When the open fails, the chain stays at this step and the error state ends the request.
class CommStateInternetConnect : public CommStateBase {
public:
    using CommStateBase::CommStateBase;
    void Start() override
    {
        Trace("CommStateInternetConnect::Start");
        CQorHTTPPost* p = m_pQorHTTPPost;
        p->m_nState = QORHTTPPOST_STATE_WAITING_OPEN;
        if (p->m_pContextInfoOpenConn)
            p->m_pContextInfoOpenConn->Clear();
        // Only the text given to the stream is escaped again; m_szAddress keeps the joined form,
        // which the failure log prints.
        std::string address = Reescape(p->m_szAddress);
        // The reply buffer keeps its last byte for the terminator.
        size_t allowance = p->m_sResponse && p->m_dwResponseSize > 0 ? p->m_dwResponseSize - 1 : 0;
        if (!p->m_Stream.Open(address.c_str(), p->m_sVerb, p->m_sData, p->m_nDataLength,
                "application/x-www-form-urlencoded", allowance)) {
            p->m_nState = QORHTTPPOST_STATE_ERROR_NO_INTERNET;
            return;
        }
        m_pCommStateMgr->NextState();
    }
};

class CommStateOpenRequest : public CommStateBase {
public:
    using CommStateBase::CommStateBase;
    void Start() override
    {
        Trace("CommStateOpenRequest::Start");
        if (m_pQorHTTPPost->m_pContextInfoCreateRequest)
            m_pQorHTTPPost->m_pContextInfoCreateRequest->Clear();
        m_pCommStateMgr->NextState();
    }
};

// The three request steps have nothing of their own to do on this transport: the stream sends the
// whole request once it is open.
class CommStateSendRequest : public CommStateBase {
public:
    using CommStateBase::CommStateBase;
    void Start() override
    {
        Trace("CommStateSendRequest::Start");
        m_pCommStateMgr->NextState();
    }
};

class CommStateWriteFile : public CommStateBase {
public:
    using CommStateBase::CommStateBase;
    void Start() override
    {
        Trace("CommStateWriteFile::Start");
        m_pCommStateMgr->NextState();
    }
};

class CommStateEndRequest : public CommStateBase {
public:
    using CommStateBase::CommStateBase;
    void Start() override
    {
        Trace("CommStateEndRequest::Start");
        m_pCommStateMgr->NextState();
    }
};

// The step where the chain stays: its Start does not call NextState, so each later Update of the
// manager comes here until the request ends.
class CommStateReadFile : public CommStateBase {
public:
    using CommStateBase::CommStateBase;
    void Start() override
    {
        Trace("CommStateReadFile::Start");
        m_pQorHTTPPost->m_dwBytesRead = 0;
        m_pQorHTTPPost->m_nState = QORHTTPPOST_STATE_WAITING_READ_FILE;
        m_bWaiting = false;
    }
    void Update() override;

private:
    bool m_bWaiting = false;
};

// Translates one stream event into the post's state. The end event is remembered in m_statusCode,
// which is what lets the read step finish; the other two only record progress.
void QorHTTPPostInternetCallback(CQorHTTPPost* post, int event)
{
    switch (event) {
    case host::HTTPSTREAM_EVENT_OPEN_COMPLETED:
        post->m_nState = QORHTTPPOST_STATE_WAITING_END_REQUEST;
        break;
    case host::HTTPSTREAM_EVENT_BYTES_AVAILABLE:
        post->m_statusCode = host::HTTPSTREAM_EVENT_BYTES_AVAILABLE;
        break;
    case host::HTTPSTREAM_EVENT_END_ENCOUNTERED:
        post->m_statusCode = host::HTTPSTREAM_EVENT_END_ENCOUNTERED;
        post->m_nState = QORHTTPPOST_STATE_WAITING_READ_FILE;
        break;
    default:
        break;
    }
}

void CommStateReadFile::Update()
{
    Trace("CommStateReadFile::Update");
    CQorHTTPPost* p = m_pQorHTTPPost;
    // A request that failed in an earlier step or has ended is left alone, so its final state is
    // not overwritten.
    if (!CQorHTTPPost::IsStateWaiting(p->m_nState))
        return;
    if (p->m_pContextInfoCreateRequest)
        p->m_pContextInfoCreateRequest->Clear();
    int events = p->m_Stream.Pump();
    // One pump may report several events together. They are passed on in the order they happen, so
    // the end event comes last and its status code is the one that remains.
    for (int e : { host::HTTPSTREAM_EVENT_OPEN_COMPLETED, host::HTTPSTREAM_EVENT_BYTES_AVAILABLE,
             host::HTTPSTREAM_EVENT_END_ENCOUNTERED })
        if (events & e)
            QorHTTPPostInternetCallback(p, e);

    // One byte is held back for the terminator: a buffer of 4096 takes at most 4095 reply bytes,
    // and the zero then goes to index 4095 at the latest.
    uint32_t limit = p->m_sResponse && p->m_dwResponseSize > 0 ? p->m_dwResponseSize - 1 : 0;
    if (p->m_Stream.HasBytesAvailable() && p->m_dwBytesRead < limit)
        p->m_dwBytesRead
            += (uint32_t)p->m_Stream.Read(p->m_sResponse + p->m_dwBytesRead, limit - p->m_dwBytesRead);
    // A full buffer ends the request as completed just as the end event does, so a reply longer
    // than the buffer is cut at the limit. This test comes before the error test, so a reply that
    // is already complete is not turned into a failure.
    if (p->m_statusCode == host::HTTPSTREAM_EVENT_END_ENCOUNTERED || p->m_dwBytesRead >= limit) {
        // The end event comes only once every byte has been handed over, so nothing is left unread.
        p->SessionCleanup();
        p->m_nState = QORHTTPPOST_STATE_COMPLETED;
        if (p->m_sResponse && p->m_dwResponseSize > 0)
            p->m_sResponse[p->m_dwBytesRead] = 0;
        return;
    }
    if (events & host::HTTPSTREAM_EVENT_ERROR_OCCURRED) {
        // Tells a server that answered and was then cut off from one that was not reached. It is
        // worked out, and the error text logged, before SessionCleanup closes the stream.
        bool answered = p->m_Stream.GetStatus() > 0 || p->m_dwBytesRead > 0;
        if (p->m_pQorLog)
            QorLog_Printf(p->m_pQorLog, "CQorHTTPPost %p: transfer from %s failed: %s\n", (void*)p,
                p->m_szAddress, p->m_Stream.GetErrorText());
        p->SessionCleanup();
        p->m_nState
            = answered ? QORHTTPPOST_STATE_ERROR_READ_FILE_FAILED : QORHTTPPOST_STATE_ERROR_NO_INTERNET;
    }
}

CommStateMgr::CommStateMgr()
    : m_nCurStateIndex(-1)
    , m_nNumStates(0)
    , m_aryStates(nullptr)
    , m_pQorHTTPPost(nullptr)
{
}

CommStateMgr::~CommStateMgr()
{
    Term();
}

// Builds the steps in the order they run. Calling it again is allowed, as the earlier chain is
// freed first.
bool CommStateMgr::Init(CQorHTTPPost* post)
{
    Term();
    m_aryStates = new (std::nothrow) CommStateBase*[7];
    if (!m_aryStates)
        return false;
    m_aryStates[0] = new (std::nothrow) CommStateInternetOpen(this, post);
    m_aryStates[1] = new (std::nothrow) CommStateInternetConnect(this, post);
    m_aryStates[2] = new (std::nothrow) CommStateOpenRequest(this, post);
    m_aryStates[3] = new (std::nothrow) CommStateSendRequest(this, post);
    m_aryStates[4] = new (std::nothrow) CommStateWriteFile(this, post);
    m_aryStates[5] = new (std::nothrow) CommStateEndRequest(this, post);
    m_aryStates[6] = new (std::nothrow) CommStateReadFile(this, post);
    // Set before the check for null entries, because Term frees by this count; entries that could
    // not be made are null, and deleting those does nothing.
    m_nNumStates = 7;
    m_pQorHTTPPost = post;
    m_nCurStateIndex = -1;
    for (int i = 0; i < 7; ++i) {
        if (!m_aryStates[i]) {
            Term();
            return false;
        }
    }
    return true;
}

void CommStateMgr::Term()
{
    if (m_aryStates) {
        for (int i = 0; i < m_nNumStates; ++i)
            delete m_aryStates[i];
        delete[] m_aryStates;
    }
    m_aryStates = nullptr;
    m_nNumStates = 0;
    m_pQorHTTPPost = nullptr;
    m_nCurStateIndex = -1;
}

void CommStateMgr::Update()
{
    if (!m_aryStates || !m_pQorHTTPPost)
        return;
    // Index -1 means not started. The first call runs through the steps that advance by
    // themselves, one inside the other, and then also updates the step where they stopped, so a
    // request opens its stream and pumps it for the first time in a single call.
    if (m_nCurStateIndex == -1)
        NextState();
    if (m_nCurStateIndex >= 0 && m_nCurStateIndex < m_nNumStates)
        m_aryStates[m_nCurStateIndex]->Update();
}

void CommStateMgr::NextState()
{
    if (m_nCurStateIndex >= m_nNumStates)
        return;
    if (m_nCurStateIndex >= 0)
        m_aryStates[m_nCurStateIndex]->End();
    // The index must move before Start, because a step's Start may call NextState again and has to
    // find itself as the current one. An index equal to the number of steps means the chain has
    // run out.
    ++m_nCurStateIndex;
    if (m_nCurStateIndex < m_nNumStates)
        m_aryStates[m_nCurStateIndex]->Start();
}

// --- the post

CQorHTTPPost::CQorHTTPPost()
    : m_bInitialized(false)
    , m_bThreadRunning(false)
    , m_nMode(QORHTTPPOST_MODE_NONE)
    , m_sUrl(nullptr)
    , m_sFile(nullptr)
    , m_sVerb(nullptr)
    , m_nTimeOut(0)
    , m_statusCode(0)
    , m_nStartTime(0)
    , m_sData(nullptr)
    , m_nDataLength(0)
    , m_sResponse(nullptr)
    , m_dwResponseSize(0)
    , m_pContextInfoOpenConn(nullptr)
    , m_pContextInfoCreateRequest(nullptr)
    , m_nState(QORHTTPPOST_STATE_NONE)
    , m_bExitThread(false)
    , m_bThreadHasFinished(false)
    , m_pQorLog(nullptr)
    , m_pGiveUp(nullptr)
    , m_dwBytesRead(0)
{
    m_szAddress[0] = 0;
}

CQorHTTPPost::~CQorHTTPPost()
{
    if (m_bInitialized)
        Term();
}

const char* CQorHTTPPost::GetStateText(int state)
{
    // A code that is not in the table gets the text of the first row, "none", so the result is
    // never null.
    for (const CStateToStr& row : StateToStr)
        if (row.state == state)
            return row.str;
    return StateToStr[0].str;
}

// Returns a state code, not a yes or no: QORHTTPPOST_STATE_INITIALIZED on success, otherwise an
// error. On a failure nothing is kept, so Init may be called again. A null verb means POST.
int CQorHTTPPost::Init(
    const char* sUrl, const char* sFile, QorHTTPPostMode nMode, int nTimeOut, const char* verb)
{
    if (m_bInitialized)
        return QORHTTPPOST_STATE_ERROR_ALREADY_INITIALIZED;
    if (!sUrl || !*sUrl || !sFile || !*sFile || nMode < QORHTTPPOST_MODE_SYNCHRONOUS
        || nMode > QORHTTPPOST_MODE_ASYNCHRONOUS_THREAD || nTimeOut <= 0)
        return QORHTTPPOST_STATE_ERROR_INVALID_PARAMETERS;
    // The address is built once here only to measure it, so that one that is too long is refused
    // now and the first step can build it without checking.
    char probe[MAX_ADDRESS];
    if (!BuildAddress(sUrl, sFile, probe, sizeof(probe))) {
        fprintf(stderr, "CQorHTTPPost::Init: address of host %.64s... and path %.64s... is longer than %d\n",
            sUrl, sFile, MAX_ADDRESS - 1);
        return QORHTTPPOST_STATE_ERROR_INVALID_PARAMETERS;
    }
    if (m_pQorLog)
        QorLog_Printf(m_pQorLog, "CQorHTTPPost::Init sUrl=%s sFile=%s nMode=%i nTimeOut=%i\n", sUrl, sFile,
            (int)nMode, nTimeOut);
    m_sUrl = CopyText(sUrl);
    m_sFile = CopyText(sFile);
    m_sVerb = CopyText(verb ? verb : "POST");
    if (!m_sUrl || !m_sFile || !m_sVerb || !m_CommStateMgr.Init(this)) {
        delete[] m_sUrl;
        delete[] m_sFile;
        delete[] m_sVerb;
        m_sUrl = m_sFile = m_sVerb = nullptr;
        m_CommStateMgr.Term();
        return QORHTTPPOST_STATE_ERROR_NO_MEMORY;
    }
    m_pContextInfoOpenConn = TakeContextInfo();
    m_pContextInfoCreateRequest = TakeContextInfo();
    // Either record may have been taken while the other was not; GiveBackContextInfo ignores null,
    // so both are simply handed back.
    if (!m_pContextInfoOpenConn || !m_pContextInfoCreateRequest) {
        GiveBackContextInfo(m_pContextInfoOpenConn);
        GiveBackContextInfo(m_pContextInfoCreateRequest);
        m_pContextInfoOpenConn = m_pContextInfoCreateRequest = nullptr;
        delete[] m_sUrl;
        delete[] m_sFile;
        delete[] m_sVerb;
        m_sUrl = m_sFile = m_sVerb = nullptr;
        m_CommStateMgr.Term();
        return QORHTTPPOST_STATE_ERROR_NO_CALLBACK_CONTEXT_INFO_REC;
    }
    m_pContextInfoOpenConn->Init(this, 1);
    m_pContextInfoCreateRequest->Init(this, 2);
    m_nMode = nMode;
    m_bThreadRunning = m_bExitThread = m_bThreadHasFinished = false;
    m_nTimeOut = nTimeOut;
    m_nStartTime = Qor_GetSystemTime_Seconds();
    m_dwBytesRead = 0;
    m_szAddress[0] = 0;
    m_bInitialized = true;
    m_nState = QORHTTPPOST_STATE_INITIALIZED;
    return m_nState;
}

bool CQorHTTPPost::CheckForTimeout() const
{
    // Whole seconds that must be exceeded: a limit of 30 started at second 100 is over at 131.
    // Post sets the start anew, so time spent between Init and Post does not count against the
    // request.
    return Qor_GetSystemTime_Seconds() > m_nStartTime + m_nTimeOut;
}

void CQorHTTPPost::SessionCleanup()
{
    if (m_pQorLog)
        QorLog_Printf(m_pQorLog, "CQorHTTPPost::SessionCleanup %p %lld\n", (void*)this,
            (long long)Qor_GetSystemTime_MS());
    m_Stream.Close();
}

// The worker's loop. It holds the lock while a step runs, so the owner sees the state and byte
// count only between steps. The pause at the end waits on m_cvExit, which lets DoCancel cut it
// short.
void QorHTTPPostUpdateThread(CQorHTTPPost* p)
{
    std::unique_lock<std::mutex> lock(p->m_CriticalSection);
    while (!p->m_bExitThread) {
        if (p->CheckForTimeout()) {
            p->SessionCleanup();
            p->m_nState = QORHTTPPOST_STATE_ERROR_TIMEOUT;
            break;
        }
        if (!p->IsRunning(p->m_nState))
            break;
        p->m_CommStateMgr.Update();
        if (host::ClockWaitFor(p->m_cvExit, lock, 50, [p] { return p->m_bExitThread; }))
            break;
    }
    p->m_bThreadHasFinished = true;
}

// Joins a worker whose request has ended, so that the same object can post again; one that is
// still busy is left running.
void CQorHTTPPost::ReapFinishedThread()
{
    if (!m_bThreadRunning)
        return;
    bool done;
    {
        std::lock_guard<std::mutex> g(m_CriticalSection);
        // A worker whose request has ended only has its last sleep left: it is told to stop now.
        done = m_bThreadHasFinished || !IsRunning(m_nState);
        if (done)
            m_bExitThread = true;
    }
    // The join is done after the lock is released, since the worker needs the lock to leave its
    // pause and finish.
    if (done) {
        m_cvExit.notify_all();
        m_Thread.join();
        m_bThreadRunning = false;
    }
}

// Neither the data nor the reply buffer is copied, so both must stay valid until the request has
// ended or been cancelled. The synchronous mode returns the final state; in the update mode the
// answer is that the post is starting, and the owner has to call Update.
int CQorHTTPPost::Post(const void* data, unsigned long dataLength, char* response, unsigned long responseSize)
{
    if (!m_bInitialized)
        return QORHTTPPOST_STATE_ERROR_NOT_INITIALIZED;
    ReapFinishedThread();
    if (m_bThreadRunning || IsStateWaiting(m_nState))
        return QORHTTPPOST_STATE_ERROR_BUSY;
    if (m_pQorLog)
        QorLog_Printf(m_pQorLog,
            "CQorHTTPPost::Post m_sUrl=%s m_sFile=%s m_nMode=%i m_nTimeOut=%lli sData=%p sResponse=%p "
            "dwResponseSize=%u\n",
            m_sUrl, m_sFile, (int)m_nMode, (long long)m_nTimeOut, data, (void*)response,
            (unsigned)responseSize);
    m_CommStateMgr.Reset();
    m_sData = (const char*)data;
    m_nDataLength = data ? (uint32_t)dataLength : 0;
    m_sResponse = response;
    // A null buffer counts as size 0 whatever size was passed, so the later steps need not trust
    // the caller's number.
    m_dwResponseSize = response ? (uint32_t)responseSize : 0;
    m_Stream.Close();
    m_statusCode = 0;
    m_dwBytesRead = 0;
    m_nState = QORHTTPPOST_STATE_STARTING_POST;
    m_nStartTime = Qor_GetSystemTime_Seconds();
    switch (m_nMode) {
    case QORHTTPPOST_MODE_SYNCHRONOUS:
        while (IsRunning(m_nState)) {
            // A raised give-up flag ends the request with the same state as a time-out, so the
            // caller cannot tell the two apart by the state.
            if (CheckForTimeout() || (m_pGiveUp && m_pGiveUp->load())) {
                SessionCleanup();
                m_nState = QORHTTPPOST_STATE_ERROR_TIMEOUT;
                break;
            }
            m_CommStateMgr.Update();
            if (IsRunning(m_nState))
                Sleep(20);
        }
        break;
    case QORHTTPPOST_MODE_ASYNCHRONOUS_THREAD: {
        m_bExitThread = false;
        m_bThreadHasFinished = false;
        m_bThreadRunning = true;
        // Held while the thread is created, so the worker stops at its first line until m_Thread
        // has been assigned.
        std::lock_guard<std::mutex> g(m_CriticalSection);
        m_Thread = std::thread(QorHTTPPostUpdateThread, this);
        break;
    }
    default:
        break;
    }
    return m_nState;
}

// For text forms: the length is taken up to the terminator, so data that may hold zero bytes must
// use the other overload.
int CQorHTTPPost::Post(const char* data, char* response, unsigned long responseSize)
{
    return Post(data, data ? (unsigned long)strlen(data) : 0, response, responseSize);
}

int CQorHTTPPost::Update()
{
    if (!m_bInitialized)
        return QORHTTPPOST_STATE_ERROR_NOT_INITIALIZED;
    // Only the update mode does work here, one step of the chain for each call. In the other modes
    // the call just reports the state.
    if (m_nMode == QORHTTPPOST_MODE_ASYNCHRONOUS_UPDATE) {
        if (CheckForTimeout() || (m_pGiveUp && m_pGiveUp->load())) {
            SessionCleanup();
            m_nState = QORHTTPPOST_STATE_ERROR_TIMEOUT;
        } else if (IsRunning(m_nState)) {
            m_CommStateMgr.Update();
        }
    }
    return GetState();
}

// The count leaves out the terminator. The lock is needed only while a worker exists, and
// m_bThreadRunning is changed by the owner's calls alone, so it can be read first without it.
unsigned long CQorHTTPPost::GetNumBytesRead()
{
    if (m_bThreadRunning) {
        std::lock_guard<std::mutex> g(m_CriticalSection);
        return m_dwBytesRead;
    }
    return m_dwBytesRead;
}

int CQorHTTPPost::GetState()
{
    if (!m_bInitialized)
        return QORHTTPPOST_STATE_ERROR_NOT_INITIALIZED;
    if (m_bThreadRunning) {
        std::lock_guard<std::mutex> g(m_CriticalSection);
        return m_nState;
    }
    return m_nState;
}

// Stops the worker first and closes the stream after it, because the worker is the one pumping
// that stream. The exit flag is set under the lock, so the worker cannot miss it between its test
// and its pause.
void CQorHTTPPost::DoCancel()
{
    if (m_pQorLog)
        QorLog_Printf(m_pQorLog, "CQorHTTPPost::DoCancel this=%p m_nState=%i start\n", (void*)this, m_nState);
    if (m_bThreadRunning) {
        {
            std::lock_guard<std::mutex> g(m_CriticalSection);
            m_bExitThread = true;
        }
        m_cvExit.notify_all();
        m_Thread.join();
        m_bThreadRunning = false;
    }
    for (InternetCallbackContextInfo* rec : { m_pContextInfoOpenConn, m_pContextInfoCreateRequest }) {
        if (rec) {
            rec->Lock();
            rec->pQorHTTPPost = nullptr;
            rec->UnLock();
        }
    }
    if (m_pQorLog)
        QorLog_Printf(
            m_pQorLog, "CQorHTTPPost::DoCancel this=%p m_nState=%i middle\n", (void*)this, m_nState);
    if (m_Stream.IsOpen()) {
        if (m_pQorLog)
            QorLog_Printf(m_pQorLog, "CQorHTTPPost::DoCancel this=%p m_nState=%i\n", (void*)this, m_nState);
        m_Stream.Close();
    }
    if (m_pQorLog)
        QorLog_Printf(m_pQorLog, "CQorHTTPPost::DoCancel this=%p m_nState=%i end\n", (void*)this, m_nState);
}

void CQorHTTPPost::Cancel()
{
    if (m_bInitialized)
        DoCancel();
}

void CQorHTTPPost::Term()
{
    if (!m_bInitialized)
        return;
    if (m_pQorLog)
        QorLog_Printf(m_pQorLog, "CQorHTTPPost::Term this=%p start\n", (void*)this);
    // Must come before the frees below: a running worker still uses the address parts and the
    // steps.
    DoCancel();
    if (m_pQorLog)
        QorLog_Printf(m_pQorLog, "CQorHTTPPost::Term this=%p middle 1\n", (void*)this);
    delete[] m_sUrl;
    delete[] m_sFile;
    delete[] m_sVerb;
    m_sUrl = m_sFile = m_sVerb = nullptr;
    if (m_pQorLog)
        QorLog_Printf(m_pQorLog, "CQorHTTPPost::Term this=%p middle 2\n", (void*)this);
    m_CommStateMgr.Term();
    if (m_pQorLog)
        QorLog_Printf(m_pQorLog, "CQorHTTPPost::Term this=%p middle 3\n", (void*)this);
    GiveBackContextInfo(m_pContextInfoOpenConn);
    GiveBackContextInfo(m_pContextInfoCreateRequest);
    m_pContextInfoOpenConn = m_pContextInfoCreateRequest = nullptr;
    // The data and the reply buffer belong to the caller, so they are forgotten here and not
    // freed.
    m_sData = nullptr;
    m_sResponse = nullptr;
    m_bInitialized = false;
    if (m_pQorLog)
        QorLog_Printf(m_pQorLog, "CQorHTTPPost::Term this=%p end\n", (void*)this);
}
