// The worker makes one pass over the trackers every 50 ms: it advances every started try, judges the
// tries that have ended, starts the next try when its gap has passed (at once when no try is running),
// and moves finished trackers nobody holds to the free list for reuse.
#include "game/online/QorServerPost.h"

#include <new>
#include <string>
#include <stdio.h>
#include <string.h>
#include <strings.h>

#include "core/web/QorEncrypt.h"
#include "core/web/WebWire.h"
#include "std/ClockWait.h"
#include "std/LogHook.h"
#include "std/QorSystem.h"
#include "platform/win/Clock.h"

namespace {

// Requests are form texts of a few kilobytes; this bound keeps the scrambler's buffer sizes in range.
const unsigned long kMaxDataLength = 16u * 1024u * 1024u;

// Returns null both for a null source and when memory runs out; a caller that needs to tell them
// apart must check the source first. The copy is released with FreeText.
char* CopyText(const char* s)
{
    if (!s)
        return nullptr;
    size_t n = strlen(s) + 1;
    char* out = new (std::nothrow) char[n];
    if (out)
        memcpy(out, s, n);
    return out;
}

// Clearing the pointer lets the same field be freed again, as happens when a recycled tracker is
// later destroyed.
void FreeText(char*& s)
{
    delete[] s;
    s = nullptr;
}

} // namespace

// The service shared by the program. Callers queue requests under m_CriticalSection and get
// trackers back; one worker thread does the sending and judging under the same lock. Init has to
// come before the first post, and Term after the last use of any tracker.
CQorServerPost g_QorServerPost;

// --- trackers

CQorServerPostTracker::CQorServerPostTracker()
    : m_sFileName(nullptr)
    , m_sData(nullptr)
    , m_dwDataSize(0)
    , m_sResponse(nullptr)
    , m_nResponseSize(0)
    , m_nTimeoutSeconds(0)
    , m_nNumTries(0)
    , m_nTryGapSeconds(0)
    , m_nFlags(0)
    , m_nEncryptionKeyNum(0)
    , m_sVerb(nullptr)
    , m_bInUseByCaller(false)
    , m_bCancel(false)
    , m_bReceivedErrorResponseFromServer(false)
    , m_pURLMgr(nullptr)
    , m_nState(QORSERVERPOST_STATE_NONE)
    , m_nStartTimeSeconds(0)
    , m_nNextTryTimeSeconds(0)
    , m_nTimeoutTimeSeconds(0)
    , m_nNextTry(0)
    , m_pPrevURL(nullptr)
    , m_pPrevURL2(nullptr)
    , m_aryPosts(nullptr)
    , m_aryResponses(nullptr)
    , m_nPostArySize(0)
    , m_nNumBytesRead(0)
{
}

// The tries are ended before the request is freed, because their posts were handed the pointer to
// m_sData.
CQorServerPostTracker::~CQorServerPostTracker()
{
    FreePostArray();
    FreeRequest();
}

// Ends the posts but keeps the arrays, so that a recycled tracker can use them again.
void CQorServerPostTracker::TerminateTries()
{
    for (int k = 0; k < m_nPostArySize; ++k)
        m_aryPosts[k].Term();
}

// Ending the tries comes first, since a running post writes into the reply buffers deleted here.
// The size drops to 0 with the arrays, which makes a second call harmless and forces MakeTracker
// to allocate anew.
void CQorServerPostTracker::FreePostArray()
{
    TerminateTries();
    if (m_aryResponses)
        for (int k = 0; k < m_nPostArySize; ++k)
            delete[] m_aryResponses[k];
    delete[] m_aryResponses;
    delete[] m_aryPosts;
    m_aryResponses = nullptr;
    m_aryPosts = nullptr;
    m_nPostArySize = 0;
}

// Frees what belongs to one request. The posts and their reply buffers stay for the next one; the
// URL manager belongs to the service and m_sResponse to the caller, so neither is touched.
void CQorServerPostTracker::FreeRequest()
{
    FreeText(m_sFileName);
    FreeText(m_sData);
    FreeText(m_sVerb);
    FreeText(m_pPrevURL);
    FreeText(m_pPrevURL2);
    m_dwDataSize = 0;
}

// Tells whether a try is still open. DoUpdateThread ends a try with Term as soon as it is judged,
// so none open means nothing is left to wait for.
bool CQorServerPostTracker::AnyTryInitialized() const
{
    for (int k = 0; k < m_nPostArySize; ++k)
        if (m_aryPosts[k].GetInitialized())
            return true;
    return false;
}

// --- the service

CQorServerPost::CQorServerPost()
    : m_bInitialized(false)
    , m_bThreadRunning(false)
    , m_bExitThread(false)
    , m_bThreadHasFinished(false)
    , m_pQorLog(nullptr)
{
}

CQorServerPost::~CQorServerPost()
{
    if (m_bInitialized)
        Term();
}

// Holds the lock for a whole pass and gives it up only while waiting, so callers see trackers
// between passes and never half updated. The wait ends early when the exit flag is set.
void QorServerPostUpdateThread(CQorServerPost* s)
{
    std::unique_lock<std::mutex> lock(s->m_CriticalSection);
    while (!s->m_bExitThread) {
        s->DoUpdateThread();
        host::ClockWaitFor(s->m_cvExit, lock, 50, [s] { return s->m_bExitThread; });
    }
    // The last pass ends every request still waiting as cancelled.
    s->DoUpdateThread();
    s->m_bThreadHasFinished = true;
}

bool CQorServerPost::Init()
{
    if (m_bInitialized)
        return false;
    if (m_pQorLog)
        QorLog_Printf(m_pQorLog, "CQorServerPost::Init\n");
    m_bExitThread = false;
    m_bThreadHasFinished = false;
    m_bThreadRunning = true;
    m_bInitialized = true;
    // The new thread blocks on this lock until m_Thread has been assigned.
    std::lock_guard<std::mutex> g(m_CriticalSection);
    m_Thread = std::thread(QorServerPostUpdateThread, this);
    return true;
}

// Stops the worker, then frees the managers and all trackers, including those a caller still
// holds; such pointers are dead afterwards. The lists are emptied without the lock, which works
// only because the worker has been joined by then.
void CQorServerPost::Term()
{
    if (!m_bInitialized)
        return;
    if (m_pQorLog)
        QorLog_Printf(m_pQorLog, "CQorServerPost::Term start\n");
    if (m_bThreadRunning) {
        {
            std::lock_guard<std::mutex> g(m_CriticalSection);
            // Set under the lock so that the worker cannot miss it between testing the flag and
            // going to sleep.
            m_bExitThread = true;
        }
        m_cvExit.notify_all();
        m_Thread.join();
        m_bThreadRunning = false;
    }
    // The managers can go before the trackers, because a tracker's destructor does not use its
    // m_pURLMgr.
    while (CQorNetURLMgrItemBase* item = static_cast<CQorNetURLMgrItemBase*>(m_lstURLMgrs.GetFirst())) {
        item->GetMgr()->Term();
        m_lstURLMgrs.Delete(item);
        delete item;
    }
    for (CQorBaseList* list : { &m_lstTrackersWorking, &m_lstTrackersFree }) {
        while (CQorServerPostTracker* t = static_cast<CQorServerPostTracker*>(list->GetFirst())) {
            list->Delete(t);
            delete t;
        }
    }
    m_bInitialized = false;
    if (m_pQorLog)
        QorLog_Printf(m_pQorLog, "CQorServerPost::Term end\n");
}

// Queues a text. The length includes the closing zero, so "a=1" counts as 4 bytes: with the raw
// flag the zero is sent as well, while the letter form stops in front of it.
bool CQorServerPost::Post(const char* urlSuffix, const char* fileName, const char* data, unsigned flags,
    char* response, int responseSize, CQorServerPostTracker** trackerOut, int keyNum, int timeoutSeconds,
    int numTries, int tryGapSeconds, const char* verb)
{
    if (!data || !*data)
        return false;
    return PostBin(urlSuffix, fileName, data, strlen(data) + 1, flags, response, responseSize, trackerOut,
        keyNum, timeoutSeconds, numTries, tryGapSeconds, verb);
}

// Queues a request and returns without waiting for the network. The data is copied or scrambled
// before the return, so the caller may free it at once, but the response buffer is written later
// by the worker and must outlive the request. With trackerOut the caller holds the tracker until
// it calls ReleaseTracker; without it the worker recycles the tracker as soon as the request ends.
bool CQorServerPost::PostBin(const char* urlSuffix, const char* fileName, const void* data,
    unsigned long dataLength, unsigned flags, char* response, int responseSize,
    CQorServerPostTracker** trackerOut, int keyNum, int timeoutSeconds, int numTries, int tryGapSeconds,
    const char* verb)
{
    if (!m_bInitialized || !urlSuffix || !*urlSuffix || !fileName || !*fileName || !data || dataLength == 0
        || timeoutSeconds <= 0 || numTries <= 0 || tryGapSeconds <= 0)
        return false;
    if (m_pQorLog)
        QorLog_Printf(m_pQorLog, "CQorServerPost::Post sUrlSuffix=%s sFileName=%s nFlags=0x%x\n", urlSuffix,
            fileName, flags);
    std::lock_guard<std::mutex> g(m_CriticalSection);
    CQorServerPostTracker* t = MakeTracker(urlSuffix, fileName, data, dataLength, flags, response,
        responseSize, keyNum, timeoutSeconds, numTries, tryGapSeconds, verb);
    if (!t)
        return false;
    if (trackerOut) {
        // Marked while the lock is still held; otherwise the worker could finish the request and
        // recycle the tracker before the caller had it.
        t->m_bInUseByCaller = true;
        *trackerOut = t;
    }
    return true;
}

// The suffix is compared without regard to case, and the kind must match too: one suffix can have
// both a rotating and a fixed manager.
CQorNetURLMgr* CQorServerPost::FindURLMgr(const char* suffix, bool fixed)
{
    for (CQorBaseListElem* e = m_lstURLMgrs.GetFirst(); e; e = e->Next()) {
        CQorNetURLMgrItemBase* item = static_cast<CQorNetURLMgrItemBase*>(e);
        bool isFixed = dynamic_cast<CQorNetURLMgrFixedItem*>(item) != nullptr;
        CQorNetURLMgr* mgr = item->GetMgr();
        if (isFixed == fixed && mgr->GetSuffix() && strcasecmp(mgr->GetSuffix(), suffix) == 0)
            return mgr;
    }
    return nullptr;
}

// Finds the manager or creates it on first use. It then lives until Term, so trackers can keep a
// bare pointer and later requests profit from the hosts earlier ones found good or bad. The lock
// must be held.
CQorNetURLMgr* CQorServerPost::GetURLMgr(const char* suffix, bool fixed)
{
    if (CQorNetURLMgr* mgr = FindURLMgr(suffix, fixed))
        return mgr;
    CQorNetURLMgrItemBase* item = fixed
        ? static_cast<CQorNetURLMgrItemBase*>(new (std::nothrow) CQorNetURLMgrFixedItem)
        : static_cast<CQorNetURLMgrItemBase*>(new (std::nothrow) CQorNetURLMgrItem);
    if (!item)
        return nullptr;
    if (!item->GetMgr()->Init(suffix)) {
        fprintf(stderr, "CQorServerPost: URL manager for suffix %s not set up\n", suffix);
        delete item;
        return nullptr;
    }
    m_lstURLMgrs.Insert(item);
    return item->GetMgr();
}

// Builds a waiting request and puts it on the working list, where the next pass starts its first
// try. It prefers a tracker from the free list, whose posts can be used again. The caller must
// hold the lock. Null means nothing was queued.
CQorServerPostTracker* CQorServerPost::MakeTracker(const char* urlSuffix, const char* fileName,
    const void* data, unsigned long dataLength, unsigned flags, char* response, int responseSize, int keyNum,
    int timeoutSeconds, int numTries, int tryGapSeconds, const char* verb)
{
    if (numTries <= 0 || timeoutSeconds <= 0 || tryGapSeconds <= 0)
        return nullptr;
    if (dataLength > kMaxDataLength) {
        fprintf(stderr, "CQorServerPost: request body of %lu bytes refused\n", dataLength);
        return nullptr;
    }
    bool fromFree = false;
    CQorServerPostTracker* t = static_cast<CQorServerPostTracker*>(m_lstTrackersFree.GetFirst());
    if (t) {
        m_lstTrackersFree.Delete(t);
        fromFree = true;
    } else {
        t = new (std::nothrow) CQorServerPostTracker;
        if (!t)
            return nullptr;
    }
    auto fail = [&]() -> CQorServerPostTracker* {
        t->FreeRequest();
        // A tracker from the free list goes back there with its posts; a new one is dropped.
        if (fromFree)
            m_lstTrackersFree.Insert(t);
        else
            delete t;
        return nullptr;
    };

    t->m_pURLMgr = GetURLMgr(urlSuffix, (flags & QORSERVERPOST_FLAG_FIXED_URL) != 0);
    t->m_sFileName = CopyText(fileName);
    if (!t->m_pURLMgr || !t->m_sFileName)
        return fail();

    // The body takes one of three forms: raw bytes as given, the simple binary scramble, or the
    // letter scramble for text. The raw flag wins when both flags are set.
    if (flags & QORSERVERPOST_FLAG_RAW_DATA) {
        t->m_sData = new (std::nothrow) char[dataLength];
        if (!t->m_sData)
            return fail();
        memcpy(t->m_sData, data, dataLength);
        t->m_dwDataSize = (uint32_t)dataLength;
    } else if (flags & QORSERVERPOST_FLAG_SIMPLE_BINARY) {
        t->m_sData = new (std::nothrow) char[dataLength + 64];
        if (!t->m_sData)
            return fail();
        int n
            = qorEncryptSimpleBinaryToHTTPString((const unsigned char*)data, t->m_sData, (int)dataLength, 0);
        if (n <= 0) {
            fprintf(stderr, "CQorServerPost: request to %s not scrambled (simple binary)\n", fileName);
            return fail();
        }
        // The length comes from the scrambler's result here, whereas the letter form below
        // measures its text with strlen.
        t->m_dwDataSize = (uint32_t)n;
    } else {
        // The bound on dataLength keeps this within an int: 16777216 bytes give 33554496.
        int size = (int)(2 * dataLength + 64);
        t->m_sData = new (std::nothrow) char[size];
        if (!t->m_sData)
            return fail();
        // The letter form scrambles a text: the bytes up to the first zero.
        std::string text((const char*)data, strnlen((const char*)data, dataLength));
        if (qorEncryptToHTTPString(text.c_str(), t->m_sData, size, 0) != 1) {
            fprintf(stderr, "CQorServerPost: request to %s not scrambled\n", fileName);
            return fail();
        }
        t->m_dwDataSize = (uint32_t)strlen(t->m_sData);
    }

    // The arrays have one slot for each try, so they are kept only when the new request has the
    // same number of tries.
    if (t->m_nPostArySize != numTries) {
        t->FreePostArray();
        t->m_aryPosts = new (std::nothrow) CQorHTTPPost[numTries];
        // The pointers start as null, so slots that never got a buffer can be passed to delete[].
        t->m_aryResponses = new (std::nothrow) char*[numTries]();
        if (!t->m_aryPosts || !t->m_aryResponses) {
            delete[] t->m_aryPosts;
            delete[] t->m_aryResponses;
            t->m_aryPosts = nullptr;
            t->m_aryResponses = nullptr;
            return fail();
        }
        // Set only after both allocations succeeded; until then the size stays 0 and no loop walks
        // the arrays.
        t->m_nPostArySize = numTries;
    }
    if (verb) {
        t->m_sVerb = CopyText(verb);
        if (!t->m_sVerb)
            return fail();
    }
    t->m_sResponse = response;
    t->m_nResponseSize = responseSize;
    t->m_nTimeoutSeconds = timeoutSeconds;
    t->m_nNumTries = numTries;
    t->m_nTryGapSeconds = tryGapSeconds;
    t->m_nFlags = flags;
    t->m_nEncryptionKeyNum = keyNum;
    t->m_bInUseByCaller = false;
    t->m_bCancel = false;
    t->m_bReceivedErrorResponseFromServer = false;
    // Back to 0 so that the worker ignores posts and replies left in the slots by the tracker's
    // former request.
    t->m_nNextTry = 0;
    t->m_nNumBytesRead = 0;
    t->m_nState = QORSERVERPOST_STATE_WAITING;
    int64_t now = Qor_GetSystemTime_Seconds();
    t->m_nStartTimeSeconds = now;
    t->m_nNextTryTimeSeconds = now;
    // One deadline for the whole request, however many tries it makes.
    t->m_nTimeoutTimeSeconds = now + timeoutSeconds;
    m_lstTrackersWorking.Insert(t);
    return t;
}

// Uses up one slot and starts a post in it. An early return still counts as a try; if no other try
// is open, the next pass moves on to the next slot at once. The lock must be held, as the
// manager's host text is valid only until its next GetURL call.
void CQorServerPost::StartTry(CQorServerPostTracker* t)
{
    int slot = t->m_nNextTry++;
    t->m_nNextTryTimeSeconds += t->m_nTryGapSeconds;
    const char* host = t->m_pURLMgr->GetURL(t->m_pPrevURL, t->m_pPrevURL ? t->m_pPrevURL2 : nullptr);
    if (!host) {
        fprintf(stderr, "CQorServerPost: no host named for try %d of %s\n", slot + 1, t->m_sFileName);
        return;
    }
    // A request without a reply buffer is still judged on its whole reply, so its try reads up to
    // the largest reply such a request may get.
    long replySize = t->m_sResponse && t->m_nResponseSize > 0 ? t->m_nResponseSize : QORSERVERPOST_SCRATCH_REPLY_SIZE;
    // A scrambled reply is longer than its text, so a 1000 byte response buffer gets 2050 bytes
    // here, and just 1000 with the plain flag.
    long size = (t->m_nFlags & QORSERVERPOST_FLAG_PLAIN_REPLY) ? replySize : 2L * replySize + 50;
    // Reached only by plain replies, since the scrambled size is at least 52. The larger buffer
    // leaves room to recognise the start of a reply; JudgeReply cuts the copy to the caller's
    // size.
    if (size < 16)
        size = 64;
    // Frees the buffer an earlier request left in this slot; the new one is zero-filled.
    delete[] t->m_aryResponses[slot];
    t->m_aryResponses[slot] = new (std::nothrow) char[size]();
    if (!t->m_aryResponses[slot]) {
        fprintf(stderr, "CQorServerPost: no reply buffer of %ld bytes for try %d\n", size, slot + 1);
        return;
    }
    CQorHTTPPost& post = t->m_aryPosts[slot];
    if (m_pQorLog)
        post.SetQorLog(m_pQorLog);
    // In this mode the post moves forward only through the Update calls of DoUpdateThread.
    int st = post.Init(
        host, t->m_sFileName, QORHTTPPOST_MODE_ASYNCHRONOUS_UPDATE, t->m_nTimeoutSeconds + 1, "POST");
    if (st != QORHTTPPOST_STATE_INITIALIZED) {
        fprintf(stderr, "CQorServerPost: try %d on %s not set up: %s\n", slot + 1, host,
            CQorHTTPPost::GetStateText(st));
        return;
    }
    // Shifts the history by one: with B last and A before it, starting C leaves C and B. The older
    // text is freed first, then the pointer moves over without a copy. A host whose set-up failed
    // never gets this far and is not remembered.
    FreeText(t->m_pPrevURL2);
    t->m_pPrevURL2 = t->m_pPrevURL;
    t->m_pPrevURL = CopyText(post.GetURL());
    // The post works with the tracker's own body and reply buffer, so both must stay until the try
    // has been ended.
    post.Post(t->m_sData, t->m_dwDataSize, t->m_aryResponses[slot], (unsigned long)size);
}

// Decides whether a finished try answers the request and, if so, fills the caller's buffer. An
// accepted plain text is copied, a scrambled one is unscrambled, and anything else is refused,
// which leaves the request to its other tries.
bool CQorServerPost::JudgeReply(CQorServerPostTracker* t, int slot)
{
    const char* reply = t->m_aryResponses[slot];
    int bytes = (int)t->m_aryPosts[slot].GetNumBytesRead();
    bool plain = (t->m_nFlags & QORSERVERPOST_FLAG_PLAIN_REPLY) != 0;
    // With the plain flag alone a reply must still start with one of the OK words; only ACCEPT_ANY
    // beside it drops that check. A reply starting with an OK word is taken as it stands even
    // where a scrambled one was expected.
    bool acceptAsIs = (plain && (t->m_nFlags & QORSERVERPOST_FLAG_ACCEPT_ANY))
        || strncasecmp(reply, WIRE_REPLY_OK, WIRE_HEAD_LEN(WIRE_REPLY_OK)) == 0
        || strncasecmp(reply, WIRE_RETVAL_OK, WIRE_HEAD_LEN(WIRE_RETVAL_OK)) == 0;
    if (acceptAsIs) {
        if (t->m_sResponse && t->m_nResponseSize > 0) {
            // An accepted plain reply is cut to fit: 200 bytes for a buffer of 100 give 99 and a
            // closing zero.
            int n = bytes < t->m_nResponseSize - 1 ? bytes : t->m_nResponseSize - 1;
            memcpy(t->m_sResponse, reply, n);
            t->m_sResponse[n] = 0;
        }
        return true;
    }
    if (plain || strncasecmp(reply, WIRE_SCRAMBLED, WIRE_HEAD_LEN(WIRE_SCRAMBLED)) != 0)
        return false;

    // A scrambled reply must unscramble whole into the caller's buffer; a scratch buffer stands in
    // when the caller wants no reply.
    bool haveBuf = t->m_sResponse && t->m_nResponseSize > 0;
    if (t->m_nFlags & QORSERVERPOST_FLAG_SIMPLE_BINARY) {
        // The data starts after the fourth "=", looked for in the first 64 bytes. In the ten bytes
        // "a=b=c=d=XY" the fourth is at 7, so start is 8 and length 2.
        int equals = 0, start = -1;
        for (int j = 0; j < bytes && j < 64; ++j)
            if (reply[j] == '=' && ++equals == 4) {
                start = j + 1;
                break;
            }
        if (start < 0)
            return false;
        int length = bytes - start;
        // One byte is kept for the closing zero. Binary data that does not fit is refused, because
        // a cut copy would be useless.
        if (haveBuf && length > t->m_nResponseSize - 1)
            return false;
        char* out = new (std::nothrow) char[bytes + 1]();
        if (!out)
            return false;
        bool ok = qorDecryptSimpleBinaryFromHTTPString(reply, (unsigned char*)out, bytes, 0) != 0;
        if (ok && haveBuf) {
            memcpy(t->m_sResponse, out, length);
            t->m_sResponse[length] = 0;
        }
        delete[] out;
        return ok;
    }
    if (haveBuf)
        return qorDecryptFromHTTPString(reply, t->m_sResponse, t->m_nResponseSize, 0) == 1;
    char* scratch = new (std::nothrow) char[bytes + 1];
    if (!scratch)
        return false;
    bool ok = qorDecryptFromHTTPString(reply, scratch, bytes + 1, 0) == 1;
    delete[] scratch;
    return ok;
}

// One pass over the working list; the lock must be held. Tries are advanced first, then each
// waiting request is judged, ended or given its next try, and at the end the finished ones are
// recycled. A finished request that a caller still holds stays on the list, unchanged, until it is
// released.
void CQorServerPost::DoUpdateThread()
{
    int64_t now = Qor_GetSystemTime_Seconds();
    for (CQorBaseListElem* e = m_lstTrackersWorking.GetFirst(); e; e = e->Next()) {
        CQorServerPostTracker* t = static_cast<CQorServerPostTracker*>(e);
        // Slots from m_nNextTry on have not been started for this request.
        for (int k = 0; k < t->m_nNextTry; ++k)
            t->m_aryPosts[k].Update();
    }
    for (CQorServerPostTracker* t = static_cast<CQorServerPostTracker*>(m_lstTrackersWorking.GetFirst());
         t;) {
        CQorServerPostTracker* next = t->NextTracker();
        if (t->m_nState != QORSERVERPOST_STATE_WAITING) {
            t = next;
            continue;
        }
        // Once a request is cancelled, replies are no longer judged, so the caller's buffer is not
        // written from then on.
        if (!m_bExitThread && !t->m_bCancel) {
            for (int k = 0; k < t->m_nNextTry; ++k) {
                CQorHTTPPost& post = t->m_aryPosts[k];
                int st = post.GetState();
                if (CQorHTTPPost::IsStateCompleted(st)) {
                    if (JudgeReply(t, k)) {
                        t->m_nState = QORSERVERPOST_STATE_COMPLETED;
                        t->m_nNumBytesRead = (int32_t)post.GetNumBytesRead();
                        // The host and byte count are read before TerminateTries ends the post.
                        // The other tries are ended as well, since the first accepted reply
                        // settles the request.
                        t->m_pURLMgr->Success(post.GetURL());
                        t->TerminateTries();
                        break;
                    }
                    // The reply's words are the server's and may carry a player's data: only its
                    // size goes to the log.
                    if (m_pQorLog)
                        QorLog_Printf(m_pQorLog,
                            "CQorServerPost: reply of %lu bytes from %s%s not accepted\n",
                            post.GetNumBytesRead(), post.GetURL(), t->m_sFileName);
                    // Remembered so that the final state can tell a server that answered badly
                    // from one that never answered.
                    t->m_bReceivedErrorResponseFromServer = true;
                    t->m_pURLMgr->Fail(post.GetURL());
                    post.Term();
                } else if (CQorHTTPPost::IsStateError(st) && post.GetInitialized()) {
                    if (m_pQorLog)
                        QorLog_Printf(m_pQorLog, "CQorServerPost: try on %s ended: %s\n", post.GetURL(),
                            CQorHTTPPost::GetStateText(st));
                    t->m_pURLMgr->Fail(post.GetURL());
                    post.Term();
                }
            }
        }
        if (t->m_nState == QORSERVERPOST_STATE_COMPLETED) {
            t = next;
            continue;
        }
        // The request has failed only when its last slot is used and no try is still open.
        if (t->m_nNextTry >= t->m_nNumTries && !t->AnyTryInitialized()) {
            // Without any answer, time decides: for a request started at second 100, running out
            // of tries by 101 counts as no internet, from 102 on as no server.
            if (t->m_bReceivedErrorResponseFromServer)
                t->m_nState = QORSERVERPOST_STATE_ERROR_UNKNOWN;
            else if (now > t->m_nStartTimeSeconds + 1)
                t->m_nState = QORSERVERPOST_STATE_ERROR_NO_SERVER;
            else
                t->m_nState = QORSERVERPOST_STATE_ERROR_NO_INTERNET;
            t->TerminateTries();
        }
        // Comes after judging, so a reply accepted in this pass beats the deadline. With a start
        // at 100 and a timeout of 30 the request is ended at 131, not at 130. A timeout is
        // reported as cancelled, with no state of its own.
        if (t->m_nState == QORSERVERPOST_STATE_WAITING
            && (m_bExitThread || t->m_bCancel || now > t->m_nTimeoutTimeSeconds)) {
            t->TerminateTries();
            t->m_nState = QORSERVERPOST_STATE_CANCELED;
        }
        if (t->m_nState == QORSERVERPOST_STATE_WAITING) {
            // With a gap of 5 and a first try at 100, the second starts at 105 while the first is
            // still running, so tries can overlap. If the first fails at 102 the second starts
            // then, and the third is due at 107.
            if (!t->AnyTryInitialized())
                t->m_nNextTryTimeSeconds = now;
            if (t->m_nNextTryTimeSeconds <= now && t->m_nNextTry < t->m_nNumTries)
                StartTry(t);
        }
        t = next;
    }
    for (CQorServerPostTracker* t = static_cast<CQorServerPostTracker*>(m_lstTrackersWorking.GetFirst());
         t;) {
        // Taken before the move, because putting the tracker on the free list changes its links.
        CQorServerPostTracker* next = t->NextTracker();
        if (t->m_nState != QORSERVERPOST_STATE_NONE && t->m_nState != QORSERVERPOST_STATE_WAITING
            && !t->m_bInUseByCaller) {
            m_lstTrackersWorking.Delete(t);
            // Drops the request's texts but keeps the posts, which is what makes reuse cheap.
            t->FreeRequest();
            t->m_nState = QORSERVERPOST_STATE_NONE;
            m_lstTrackersFree.Insert(t);
        }
        t = next;
    }
}

// The tracker must still be held by the caller: after its release the worker may reuse it, and the
// state would be that of another request.
int CQorServerPost::GetState(CQorServerPostTracker* tracker)
{
    if (!tracker || !m_bInitialized)
        return QORSERVERPOST_STATE_NONE;
    std::lock_guard<std::mutex> g(m_CriticalSection);
    return tracker->m_nState;
}

// Gives up the hold without stopping the request. One still waiting runs on and may yet write its
// response buffer, so cancel it first if that buffer is about to go.
bool CQorServerPost::ReleaseTracker(CQorServerPostTracker* tracker)
{
    if (!tracker || !m_bInitialized)
        return false;
    std::lock_guard<std::mutex> g(m_CriticalSection);
    tracker->m_bInUseByCaller = false;
    return true;
}

// Only sets a mark; the worker ends the request in its next pass, and until then the state still
// reads as waiting. A request that has already finished keeps its result.
bool CQorServerPost::Cancel(CQorServerPostTracker* tracker)
{
    if (!tracker || !m_bInitialized)
        return false;
    std::lock_guard<std::mutex> g(m_CriticalSection);
    tracker->m_bCancel = true;
    return true;
}

// Marks the requests queued so far; later ones are not affected. Held trackers that have already
// finished are marked too, without effect.
void CQorServerPost::CancelAll()
{
    if (!m_bInitialized)
        return;
    std::lock_guard<std::mutex> g(m_CriticalSection);
    for (CQorBaseListElem* e = m_lstTrackersWorking.GetFirst(); e; e = e->Next())
        static_cast<CQorServerPostTracker*>(e)->m_bCancel = true;
}

// Counts the reply as it came over the wire, before unscrambling, so it can differ from the length
// of the text in the response buffer. It stays 0 until a reply has been accepted.
int CQorServerPost::GetNumBytesRead(CQorServerPostTracker* tracker)
{
    if (!tracker || !m_bInitialized)
        return 0;
    std::lock_guard<std::mutex> g(m_CriticalSection);
    return tracker->m_nNumBytesRead;
}

// Blocks the calling thread until the request ends, sleeping without the lock so that the worker
// can go on. When it gives up at the first check the tracker is not released.
int CQorServerPost::WaitAndRelease(CQorServerPostTracker* tracker, int sleepMs)
{
    if (!tracker || !m_bInitialized || sleepMs < 0)
        return QORSERVERPOST_STATE_NONE;
    int state;
    while ((state = GetState(tracker)) == QORSERVERPOST_STATE_WAITING)
        Sleep((DWORD)sleepMs);
    // The state was read before this, as the tracker may be recycled as soon as it is released.
    ReleaseTracker(tracker);
    return state;
}

// Counts the whole working list, so finished requests whose trackers are still held are included.
int CQorServerPost::NumPostsWorking()
{
    if (!m_bInitialized)
        return 0;
    std::lock_guard<std::mutex> g(m_CriticalSection);
    int n = 0;
    for (CQorBaseListElem* e = m_lstTrackersWorking.GetFirst(); e; e = e->Next())
        ++n;
    return n;
}
