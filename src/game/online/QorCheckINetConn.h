// Finds out, without holding up the game, whether a web address can be reached: a worker thread
// downloads it once and the owner polls the result each frame. The net-check dialog runs it on the
// page it is about to open in the player's browser.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

class CQorLog;

enum QorCheckINetConnStates {
    QORCHECKINETCONN_STATE_NONE = 0,
    QORCHECKINETCONN_STATE_WAITING = 1,
    QORCHECKINETCONN_STATE_CONNECTION_OK = 2,
    QORCHECKINETCONN_STATE_NO_CONNECTION = 3,
};

class CQorCheckINetConn {
public:
    CQorCheckINetConn();
    ~CQorCheckINetConn();
    CQorCheckINetConn(const CQorCheckINetConn&) = delete;
    CQorCheckINetConn& operator=(const CQorCheckINetConn&) = delete;

    bool Init(const char* sUrl, int nTimeOut);
    int GetState();
    bool CheckForTimeout() const;
    void Cancel();
    void Term();
    CQorLog* SetQorLog(CQorLog* log) { return m_pQorLog = log; }

private:
    friend void QorCheckINetConnThread(CQorCheckINetConn* check);

    bool m_bInitialized;
    bool m_bThreadRunning;
    int64_t m_nStartTime;
    int32_t m_nTimeOut;
    std::thread m_Thread;
    char* m_sUrl;
    QorCheckINetConnStates m_nState;
    bool m_bThreadHasFinished;
    int32_t m_bCheckResult;
    CQorLog* m_pQorLog;
    std::mutex m_Mutex;
    std::atomic<bool> m_bStop; // asks the download to give up
};
