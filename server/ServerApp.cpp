// Every POST, whatever its path, is answered by the service table, so a bad request costs one error
// reply; the HTTP listener in front (HttpFront.h) bounds what a request may cost before that.
#include "ServerApp.h"

#include <fcntl.h>
#include <stdio.h>
#include <poll.h>
#include <unistd.h>

#include "ServerServices.h"
#include "core/web/QorEncrypt.h"

// Descriptors of -1 mean there is no pipe yet; Stop and Term test for that before they write or
// close.
CServerApp::CServerApp()
    : m_nPort(0)
    , m_aStopPipe { -1, -1 }
    , m_bInRun(false)
{
}

CServerApp::~CServerApp()
{
    Term();
}

bool CServerApp::Init(const ServerSettings& settings)
{
    m_Settings = settings;
    if (m_Settings.m_sKeyFile.empty() || !QorEncryptLoadKeyFile(m_Settings.m_sKeyFile.c_str())) {
        fprintf(stderr, "lexitrope2-server: cannot read the scrambler's key file '%s'\n", m_Settings.m_sKeyFile.c_str());
        return false;
    }
    if (!m_Db.Init(m_Settings.m_sDataFile.c_str()))
        return false;
    // Non-blocking, so a Stop that finds the pipe full returns at once instead of hanging inside a
    // signal handler.
    if (pipe2(m_aStopPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        Term();
        return false;
    }
    // Both handlers capture this, so the object must stay at its address for as long as the
    // listener can call them.
    auto answer = [this](const std::string& path, const std::string& body, const std::string& client,
                      CServerReply* reply) { m_Table.Dispatch(path, body, reply, client); };
    if (!m_Http.Init(m_Settings.m_sBindHost, m_Settings.m_nPort, m_Settings.m_Limits, answer, m_Settings.m_TrustedProxies)) {
        Term();
        return false;
    }
    m_Http.SetQuickHandler([this](const std::string& path, const std::string& body, const std::string& client,
                               CServerReply* reply) { return m_Table.DispatchQuick(path, body, reply, client); });
    // Taken from the listener before Address() is used below, since the default mail host is built
    // from the bound host and this port.
    m_nPort = m_Http.Port();
    if (m_Settings.m_sMailHost.empty())
        m_Settings.m_sMailHost = Address();
    if (!RegisterServerServices(this, m_Db)) {
        Term();
        return false;
    }
    return true;
}

std::string CServerApp::Address() const
{
    return m_Settings.m_sBindHost + ":" + std::to_string(m_nPort);
}

bool CServerApp::Run()
{
    // Set first, so a signal that comes while the listener starts is kept for the loop below.
    m_bInRun = true;
    if (!Start()) {
        m_bInRun = false;
        return false;
    }
    char byte;
    for (;;) {
        // A signal can make poll return -1; the loop then polls again and finds the byte that Stop
        // wrote.
        pollfd p { m_aStopPipe[0], POLLIN, 0 };
        if (poll(&p, 1, -1) > 0 && read(m_aStopPipe[0], &byte, 1) == 1)
            break;
    }
    m_bInRun = false;
    m_Http.Stop();
    return true;
}

bool CServerApp::Start()
{
    return m_Http.Start();
}

// While Run is waiting this only writes a byte, and Run's own thread stops the listener; otherwise
// the listener is stopped here directly.
void CServerApp::Stop()
{
    if (m_bInRun) {
        if (m_aStopPipe[1] >= 0) {
            char byte = 1;
            // The result can be dropped: a full pipe already holds bytes that will wake Run.
            ssize_t n = write(m_aStopPipe[1], &byte, 1);
            (void)n;
        }
        return;
    }
    m_Http.Stop();
}

// Runs again from the destructor after a failed Init, so each descriptor goes back to -1 and is
// not closed twice. The listener ends before the database its handlers use.
void CServerApp::Term()
{
    m_Http.Term();
    m_GameServer.Stop();
    m_Db.Term();
    for (int& fd : m_aStopPipe) {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
    m_nPort = 0;
}
