// The listener refuses bodies over the form's limit before they are read whole; every request,
// whatever its path, is answered by the service table, so a bad request costs one error reply.
#include "ServerApp.h"

#include <httplib.h>
#include <chrono>
#include <stdio.h>

#include "ServerServices.h"
#include "game/kit/QorEncrypt.h"

CServerApp::CServerApp()
    : m_nPort(0)
{
}

CServerApp::~CServerApp()
{
    Term();
}

// Each step relies on the one before: key file, database, bound port, then the services, which use
// the open database. The port is only bound here; requests are served once Run or Start listens.
bool CServerApp::Init(const ServerSettings& settings)
{
    m_Settings = settings;
    if (m_Settings.m_sKeyFile.empty() || !QorEncryptLoadKeyFile(m_Settings.m_sKeyFile.c_str())) {
        fprintf(stderr, "lexitrope2-server: cannot read the scrambler's key file '%s'\n", m_Settings.m_sKeyFile.c_str());
        return false;
    }
    if (!m_Db.Init(m_Settings.m_sDataFile.c_str()))
        return false;
    m_pHttp.reset(new httplib::Server);
    m_pHttp->set_payload_max_length(SERVERFORM_MAX_BODY);
    m_pHttp->set_read_timeout(10, 0);
    m_pHttp->set_write_timeout(10, 0);
    auto answer = [this](const httplib::Request& req, httplib::Response& res) {
        CServerReply reply;
        m_Table.Dispatch(req.path, req.body, &reply);
        res.status = reply.m_nStatus;
        res.set_content(reply.m_sBody, "text/plain");
    };
    m_pHttp->Post(".*", answer);
    // A GET never reaches the service table: any path gets this fixed line.
    m_pHttp->Get(".*", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("lexitrope2-server\n", "text/plain");
    });
    // Port 0 lets the kernel choose, and m_nPort then holds the port it picked. A failed bind to a
    // fixed port becomes -1, so the one test below covers both cases.
    if (m_Settings.m_nPort == 0)
        m_nPort = m_pHttp->bind_to_any_port(m_Settings.m_sBindHost.c_str());
    else
        m_nPort = m_pHttp->bind_to_port(m_Settings.m_sBindHost.c_str(), m_Settings.m_nPort) ? m_Settings.m_nPort : -1;
    if (m_nPort <= 0) {
        fprintf(stderr, "lexitrope2-server: cannot listen on %s:%d\n", m_Settings.m_sBindHost.c_str(), m_Settings.m_nPort);
        Term();
        return false;
    }
    // Has to follow the bind, as Address() uses the real port, and precede the registration, so
    // that services find the host filled in.
    if (m_Settings.m_sMailHost.empty())
        m_Settings.m_sMailHost = Address();
    if (!RegisterServerServices(this)) {
        Term();
        return false;
    }
    return true;
}

std::string CServerApp::Address() const
{
    return m_Settings.m_sBindHost + ":" + std::to_string(m_nPort);
}

// Blocks the calling thread until the listener stops; false without a successful Init.
bool CServerApp::Run()
{
    return m_pHttp && m_pHttp->listen_after_bind();
}

// Runs the listener on its own thread; a second call is refused until Stop has joined the first.
bool CServerApp::Start()
{
    if (!m_pHttp || m_Thread.joinable())
        return false;
    m_Thread = std::thread([this] { m_pHttp->listen_after_bind(); });
    // Stop only reaches a listener that is running, so Start returns once it is.
    for (int i = 0; i < 5000 && !m_pHttp->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return m_pHttp->is_running();
}

// The listener must be told to stop before the join, which would otherwise wait on a thread still
// serving.
void CServerApp::Stop()
{
    if (m_pHttp)
        m_pHttp->stop();
    if (m_Thread.joinable())
        m_Thread.join();
}

// Users go before what they use: the listener thread is joined before m_pHttp is destroyed, and
// the database closes last because request handlers and the game server's callbacks use it.
void CServerApp::Term()
{
    Stop();
    m_GameServer.Stop();
    m_pHttp.reset();
    m_Db.Term();
    m_nPort = 0;
}
