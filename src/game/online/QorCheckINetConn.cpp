// The download is stopped cooperatively: Cancel raises a flag the transfer looks at every 50 ms and
// joins the worker, so a check that hangs on a silent server still ends promptly when the player
// leaves the dialog.
#include "game/online/QorCheckINetConn.h"

#include <new>
#include <string.h>

#include "std/LogHook.h"
#include "std/QorSystem.h"
#include "platform/host/HttpStream.h"

// Runs one reachability check on a worker thread and turns its outcome into a state the owner can
// poll. Init copies the address and starts the thread; the worker leaves its result and a finished
// flag under m_Mutex, and GetState joins it once that flag is up. m_bThreadRunning and m_nState
// belong to the owner's side alone, so they are used without the lock. Term must come before
// another Init.
CQorCheckINetConn::CQorCheckINetConn()
    : m_bInitialized(false)
    , m_bThreadRunning(false)
    , m_nStartTime(0)
    , m_nTimeOut(0)
    , m_sUrl(nullptr)
    , m_nState(QORCHECKINETCONN_STATE_NONE)
    , m_bThreadHasFinished(false)
    , m_bCheckResult(0)
    , m_pQorLog(nullptr)
    , m_bStop(false)
{
}

CQorCheckINetConn::~CQorCheckINetConn()
{
    if (m_bInitialized)
        Term();
}

void QorCheckINetConnThread(CQorCheckINetConn* c)
{
    bool ok = host::HttpCheckDownload(c->m_sUrl, &c->m_bStop);
    std::lock_guard<std::mutex> g(c->m_Mutex);
    c->m_bCheckResult = ok ? 1 : 0;
    c->m_bThreadHasFinished = true;
}

bool CQorCheckINetConn::Init(const char* sUrl, int nTimeOut)
{
    if (m_bInitialized || !sUrl || !*sUrl || nTimeOut <= 0)
        return false;
    if (m_pQorLog)
        QorLog_Printf(m_pQorLog, "CQorCheckINetConn::Init sUrl=%s nTimeOut=%i\n", sUrl, nTimeOut);
    size_t n = strlen(sUrl) + 1;
    m_sUrl = new (std::nothrow) char[n];
    if (!m_sUrl)
        return false;
    memcpy(m_sUrl, sUrl, n);
    m_bThreadRunning = true;
    m_bThreadHasFinished = false;
    m_nTimeOut = nTimeOut;
    m_nStartTime = Qor_GetSystemTime_Seconds();
    m_bCheckResult = 0;
    m_bStop = false;
    m_Thread = std::thread(QorCheckINetConnThread, this);
    m_nState = QORCHECKINETCONN_STATE_WAITING;
    m_bInitialized = true;
    return true;
}

int CQorCheckINetConn::GetState()
{
    if (!m_bInitialized)
        return QORCHECKINETCONN_STATE_NONE;
    if (m_nState == QORCHECKINETCONN_STATE_WAITING && m_bThreadRunning) {
        bool finished;
        {
            std::lock_guard<std::mutex> g(m_Mutex);
            finished = m_bThreadHasFinished;
        }
        if (finished) {
            // The join comes before the result is read, and it also leaves the thread object free
            // for the next Init to assign.
            m_Thread.join();
            m_bThreadRunning = false;
            m_nState = m_bCheckResult ? QORCHECKINETCONN_STATE_CONNECTION_OK
                                      : QORCHECKINETCONN_STATE_NO_CONNECTION;
        }
    }
    return m_nState;
}

bool CQorCheckINetConn::CheckForTimeout() const
{
    // Counts whole seconds and must be exceeded: a limit of 10 started at second 100 is over at
    // 111. It only reports; stopping the worker is left to the owner's Cancel or Term.
    return Qor_GetSystemTime_Seconds() > m_nStartTime + m_nTimeOut;
}

void CQorCheckINetConn::Cancel()
{
    if (!m_bThreadRunning)
        return;
    m_bStop = true;
    m_Thread.join();
    m_bThreadRunning = false;
}

void CQorCheckINetConn::Term()
{
    // The worker reads m_sUrl, so it must have ended before the text is freed.
    Cancel();
    delete[] m_sUrl;
    m_sUrl = nullptr;
    m_nState = QORCHECKINETCONN_STATE_NONE;
    m_bInitialized = false;
}
