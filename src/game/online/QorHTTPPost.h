// One HTTP POST of a form body to one host, the reply collected into the caller's buffer. The game's
// web requests (the server-post queue's tries, the tell-a-friend form, the party client's polls) all go
// through it. A request runs through a fixed chain of seven steps and reports its progress as a state
// whose bits 16 to 23 give its class: 0 none or completed, 1 waiting, 2 error, 3 set-up. It runs
// synchronously, step by step from its owner's Update, or on a worker thread of its own.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/host/HttpStream.h"

class CQorLog;
class CQorHTTPPost;

enum QorHTTPPostStates {
    QORHTTPPOST_STATE_NONE = 0x00000,
    QORHTTPPOST_STATE_COMPLETED = 0x00001,
    QORHTTPPOST_STATE_WAITING_OPEN = 0x10001,
    QORHTTPPOST_STATE_WAITING_CREATE = 0x10002,
    QORHTTPPOST_STATE_WAITING_SEND_REQUEST = 0x10003,
    QORHTTPPOST_STATE_WAITING_END_REQUEST = 0x10004,
    QORHTTPPOST_STATE_WAITING_READ_FILE = 0x10005,
    QORHTTPPOST_STATE_ERROR_UNKNOWN = 0x20001,
    QORHTTPPOST_STATE_ERROR_INVALID_PARAMETERS = 0x20002,
    QORHTTPPOST_STATE_ERROR_NO_MEMORY = 0x20003,
    QORHTTPPOST_STATE_ERROR_NO_SERVER = 0x20004,
    QORHTTPPOST_STATE_ERROR_NO_INTERNET = 0x20005,
    QORHTTPPOST_STATE_ERROR_STATUS_CALLBACK_FAILED = 0x20006,
    QORHTTPPOST_STATE_ERROR_SEND_REQUEST_FAILED = 0x20007,
    QORHTTPPOST_STATE_ERROR_END_REQUEST_FAILED = 0x20008,
    QORHTTPPOST_STATE_ERROR_NOT_INITIALIZED = 0x20009,
    QORHTTPPOST_STATE_ERROR_CREATE_FAILED = 0x2000a,
    QORHTTPPOST_STATE_ERROR_OPEN_FAILED = 0x2000b,
    QORHTTPPOST_STATE_ERROR_BUSY = 0x2000c,
    QORHTTPPOST_STATE_ERROR_THREAD_CREATE_FAILED = 0x2000d,
    QORHTTPPOST_STATE_ERROR_ALREADY_INITIALIZED = 0x2000e,
    QORHTTPPOST_STATE_ERROR_READ_FILE_FAILED = 0x2000f,
    QORHTTPPOST_STATE_ERROR_QUERY_INFO_FAILED = 0x20010,
    QORHTTPPOST_STATE_ERROR_TIMEOUT = 0x20011,
    QORHTTPPOST_STATE_ERROR_NO_CALLBACK_CONTEXT_INFO_REC = 0x20012,
    QORHTTPPOST_STATE_ERROR_WRITE_FILE_FAILED = 0x20013,
    QORHTTPPOST_STATE_INITIALIZED = 0x30001,
    QORHTTPPOST_STATE_STARTING_POST = 0x30002,
};

enum QorHTTPPostMode {
    QORHTTPPOST_MODE_NONE = 0,
    QORHTTPPOST_MODE_SYNCHRONOUS = 1,
    QORHTTPPOST_MODE_ASYNCHRONOUS_UPDATE = 2,
    QORHTTPPOST_MODE_ASYNCHRONOUS_THREAD = 3,
};

struct CStateToStr {
    int32_t state;
    char str[128];
};

// A record from the pool every post shares. The pool's size is the limit on posts initialised at
// once: each holds two records.
struct InternetCallbackContextInfo {
    void Init(CQorHTTPPost* post, int recType);
    void Clear();
    void Lock() { criticalSection.lock(); }
    void UnLock() { criticalSection.unlock(); }
    void Term() { }

    CQorHTTPPost* pQorHTTPPost = nullptr;
    int type = 0; // 1 connection, 2 request
    uint32_t dwStatusCount = 0;
    uint32_t dwLastStatus = 0;
    std::mutex criticalSection;
    bool m_bInUse = false;
};

class CommStateMgr;

class CommStateBase {
public:
    CommStateBase(CommStateMgr* mgr, CQorHTTPPost* post)
        : m_pCommStateMgr(mgr)
        , m_pQorHTTPPost(post)
    {
    }
    virtual ~CommStateBase() { }
    virtual void Start() { }
    virtual void Update() { }
    virtual void End() { }

protected:
    void Trace(const char* what);

    CommStateMgr* m_pCommStateMgr;
    CQorHTTPPost* m_pQorHTTPPost;
};

class CommStateMgr {
public:
    CommStateMgr();
    ~CommStateMgr();
    bool Init(CQorHTTPPost* post);
    void Term();
    void Reset() { m_nCurStateIndex = -1; }
    void Update();
    void NextState();
    bool HasSteps() const { return m_aryStates != nullptr; }

private:
    int32_t m_nCurStateIndex;
    int32_t m_nNumStates;
    CommStateBase** m_aryStates;
    CQorHTTPPost* m_pQorHTTPPost;
};

class CQorHTTPPost {
public:
    CQorHTTPPost();
    ~CQorHTTPPost();
    CQorHTTPPost(const CQorHTTPPost&) = delete;
    CQorHTTPPost& operator=(const CQorHTTPPost&) = delete;

    int Init(
        const char* sUrl, const char* sFile, QorHTTPPostMode nMode, int nTimeOut, const char* verb = nullptr);
    int Post(const void* data, unsigned long dataLength, char* response, unsigned long responseSize);
    int Post(const char* data, char* response, unsigned long responseSize);
    int Update();
    int GetState();
    bool GetInitialized() const { return m_bInitialized; }
    const char* GetURL() const { return m_bInitialized ? m_sUrl : nullptr; }
    unsigned long GetNumBytesRead();
    void Cancel();
    void Term();
    // A flag the owner raises from any thread to give up the request under way: the
    // request ends at once as timed out, its connection closed (nullptr: none).
    void SetGiveUpFlag(const std::atomic<bool>* flag) { m_pGiveUp = flag; }
    CQorLog* SetQorLog(CQorLog* log) { return m_pQorLog = log; }

    static bool IsStateWaiting(int state) { return ((state >> 16) & 0xff) == 1; }
    static bool IsStateError(int state) { return ((state >> 16) & 0xff) == 2; }
    static bool IsStateCompleted(int state) { return state > 0 && ((state >> 16) & 0xff) == 0; }
    static const char* GetStateText(int state);

    // The address the request goes to, once its first step has run.
    const char* GetAddress() const { return m_szAddress; }

    static const CStateToStr StateToStr[28];

private:
    friend class CommStateBase;
    friend class CommStateInternetOpen;
    friend class CommStateInternetConnect;
    friend class CommStateOpenRequest;
    friend class CommStateReadFile;
    friend void QorHTTPPostInternetCallback(CQorHTTPPost* post, int event);
    friend void QorHTTPPostUpdateThread(CQorHTTPPost* post);

    enum { MAX_ADDRESS = 512 };

    bool CheckForTimeout() const;
    void SessionCleanup();
    void DoCancel();
    void ReapFinishedThread();
    bool IsRunning(int state) const
    {
        return IsStateWaiting(state) || state == QORHTTPPOST_STATE_STARTING_POST;
    }

    static InternetCallbackContextInfo* TakeContextInfo();
    static void GiveBackContextInfo(InternetCallbackContextInfo* info);

    bool m_bInitialized;
    bool m_bThreadRunning;
    QorHTTPPostMode m_nMode;
    CommStateMgr m_CommStateMgr;
    char* m_sUrl;
    char* m_sFile;
    char* m_sVerb;
    int64_t m_nTimeOut;
    host::CHttpStream m_Stream; // the request and its reply stream
    int32_t m_statusCode;
    int64_t m_nStartTime;
    const char* m_sData;
    uint32_t m_nDataLength;
    char* m_sResponse;
    uint32_t m_dwResponseSize;
    std::mutex m_CriticalSection;
    std::condition_variable m_cvExit; // wakes the worker for a stop request
    std::thread m_Thread;
    InternetCallbackContextInfo* m_pContextInfoOpenConn;
    InternetCallbackContextInfo* m_pContextInfoCreateRequest;
    int32_t m_nState;
    bool m_bExitThread;
    bool m_bThreadHasFinished;
    CQorLog* m_pQorLog;
    const std::atomic<bool>* m_pGiveUp;
    uint32_t m_dwBytesRead;
    char m_szAddress[MAX_ADDRESS];
};
