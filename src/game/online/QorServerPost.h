// The queue through which the game talks to its web services. A caller hands it one request (host
// suffix, path, form text, flags, reply buffer, time-out, number of tries, gap between tries; the
// game's clients give it through Service_Post, from a row of WebWire.h) and gets
// a tracker back at once. A worker thread runs every tracker: it starts the tries one gap apart, each
// on a host a URL manager names, and keeps the first reply that passes the reply check. Unless the
// flags say otherwise the form text travels scrambled, and a scrambled reply is unscrambled into the
// caller's buffer. The caller polls the tracker's state each frame and then gives the tracker back.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "core/web/WebWire.h"
#include "game/online/QorHTTPPost.h"
#include "game/online/QorNetURLMgr.h"
#include "std/QorBaseList.h"

class CQorLog;

enum QorServerPostStates {
    QORSERVERPOST_STATE_NONE = 0,
    QORSERVERPOST_STATE_WAITING = 1,
    QORSERVERPOST_STATE_COMPLETED = 2,
    QORSERVERPOST_STATE_CANCELED = 3,
    QORSERVERPOST_STATE_ERROR_UNKNOWN = 4,
    QORSERVERPOST_STATE_ERROR_NO_SERVER = 5,
    QORSERVERPOST_STATE_ERROR_NO_INTERNET = 6,
};

enum {
    QORSERVERPOST_FLAG_FIXED_URL = WIRE_POST_FIXED_URL, // the suffix is the host of every try
    QORSERVERPOST_FLAG_RAW_DATA = WIRE_POST_RAW_DATA, // the data goes out as it is
    QORSERVERPOST_FLAG_PLAIN_REPLY = WIRE_POST_PLAIN_REPLY, // a reply is never unscrambled
    QORSERVERPOST_FLAG_ACCEPT_ANY = WIRE_POST_ACCEPT_ANY, // with PLAIN_REPLY: every reply is accepted
    QORSERVERPOST_FLAG_SIMPLE_BINARY = WIRE_POST_SIMPLE_BINARY, // scrambling in the simple-binary form
};

// The largest reply, once unscrambled, that a request posted without a reply buffer may get.
enum { QORSERVERPOST_SCRATCH_REPLY_SIZE = 16384 };

class CQorServerPostTracker : public CQorBaseListElem {
public:
    CQorServerPostTracker();
    ~CQorServerPostTracker();
    CQorServerPostTracker(const CQorServerPostTracker&) = delete;
    CQorServerPostTracker& operator=(const CQorServerPostTracker&) = delete;

    CQorServerPostTracker* NextTracker() const { return static_cast<CQorServerPostTracker*>(Next()); }
    void TerminateTries();
    void FreePostArray();
    // Frees the per-request copies; the post array and reply buffers stay for the next request.
    void FreeRequest();
    bool AnyTryInitialized() const;

    char* m_sFileName;
    char* m_sData;
    uint32_t m_dwDataSize;
    char* m_sResponse;
    int32_t m_nResponseSize;
    int32_t m_nTimeoutSeconds;
    int32_t m_nNumTries;
    int32_t m_nTryGapSeconds;
    uint32_t m_nFlags;
    int32_t m_nEncryptionKeyNum;
    char* m_sVerb;
    bool m_bInUseByCaller;
    bool m_bCancel;
    bool m_bReceivedErrorResponseFromServer;
    CQorNetURLMgr* m_pURLMgr;
    QorServerPostStates m_nState;
    int64_t m_nStartTimeSeconds;
    int64_t m_nNextTryTimeSeconds;
    int64_t m_nTimeoutTimeSeconds;
    int32_t m_nNextTry;
    char* m_pPrevURL;
    char* m_pPrevURL2;
    CQorHTTPPost* m_aryPosts;
    char** m_aryResponses;
    int32_t m_nPostArySize;
    int32_t m_nNumBytesRead;
};

class CQorServerPost {
public:
    CQorServerPost();
    ~CQorServerPost();
    CQorServerPost(const CQorServerPost&) = delete;
    CQorServerPost& operator=(const CQorServerPost&) = delete;

    bool Init();
    void Term();
    bool Post(const char* urlSuffix, const char* fileName, const char* data, unsigned flags, char* response,
        int responseSize, CQorServerPostTracker** trackerOut, int keyNum, int timeoutSeconds, int numTries,
        int tryGapSeconds, const char* verb = nullptr);
    bool PostBin(const char* urlSuffix, const char* fileName, const void* data, unsigned long dataLength,
        unsigned flags, char* response, int responseSize, CQorServerPostTracker** trackerOut, int keyNum,
        int timeoutSeconds, int numTries, int tryGapSeconds, const char* verb = nullptr);
    int GetState(CQorServerPostTracker* tracker);
    bool ReleaseTracker(CQorServerPostTracker* tracker);
    bool Cancel(CQorServerPostTracker* tracker);
    void CancelAll();
    int GetNumBytesRead(CQorServerPostTracker* tracker);
    int WaitAndRelease(CQorServerPostTracker* tracker, int sleepMs);
    int NumPostsWorking();
    bool GetInitialized() const { return m_bInitialized; }
    CQorLog* SetQorLog(CQorLog* log) { return m_pQorLog = log; }

    // The URL managers, one per suffix and kind, each in a list item the service owns.
    class CQorNetURLMgrItemBase : public CQorBaseListElem {
    public:
        virtual ~CQorNetURLMgrItemBase() { }
        virtual CQorNetURLMgr* GetMgr() = 0;
        CQorNetURLMgrItemBase* NextItem() const { return static_cast<CQorNetURLMgrItemBase*>(Next()); }
    };
    class CQorNetURLMgrItem : public CQorNetURLMgrItemBase {
    public:
        CQorNetURLMgr* GetMgr() override { return &m_Mgr; }
        CQorNetURLMgr m_Mgr;
    };
    class CQorNetURLMgrFixedItem : public CQorNetURLMgrItemBase {
    public:
        CQorNetURLMgr* GetMgr() override { return &m_Mgr; }
        CQorNetURLMgrFixed m_Mgr;
    };

    // The manager the service uses for a suffix and kind, or null before the first request on it.
    CQorNetURLMgr* FindURLMgr(const char* suffix, bool fixed);

private:
    friend void QorServerPostUpdateThread(CQorServerPost* service);

    CQorServerPostTracker* MakeTracker(const char* urlSuffix, const char* fileName, const void* data,
        unsigned long dataLength, unsigned flags, char* response, int responseSize, int keyNum,
        int timeoutSeconds, int numTries, int tryGapSeconds, const char* verb);
    CQorNetURLMgr* GetURLMgr(const char* suffix, bool fixed);
    void DoUpdateThread();
    void StartTry(CQorServerPostTracker* t);
    bool JudgeReply(CQorServerPostTracker* t, int slot);

    bool m_bInitialized;
    bool m_bThreadRunning;
    std::mutex m_CriticalSection;
    std::condition_variable m_cvExit; // wakes the worker for a stop request
    std::thread m_Thread;
    CQorBaseList m_lstURLMgrs;
    CQorBaseList m_lstTrackersWorking;
    CQorBaseList m_lstTrackersFree;
    bool m_bExitThread;
    bool m_bThreadHasFinished;
    CQorLog* m_pQorLog;
};

// The queue shared by the phrase service, the leaderboards and the e-mail capture; the game manager
// starts it at start-up and stops it at shut-down.
extern CQorServerPost g_QorServerPost;
