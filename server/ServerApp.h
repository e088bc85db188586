// The server program as an object: its settings, its database, its table of services and the HTTP
// listener in front of them. The program's main and the tests both run it this way.
#pragma once
#include <atomic>
#include <memory>
#include <string>

#include "GameServer.h"
#include "HttpFront.h"
#include "ServerDb.h"
#include "ServiceTable.h"

struct ServerSettings {
    std::string m_sBindHost = "127.0.0.1";
    int m_nPort = 8127; // 0: the kernel picks one
    std::string m_sDataFile = "lexitrope2-server.db";
    std::string m_sKeyFile;
    // Phrase service passwords; no default: a service without its password refuses every request.
    std::string m_sGetPassword;
    std::string m_sSubmitPassword;
    // The host the tell-a-friend check names for the send step (default: this server's address).
    std::string m_sMailHost;
    // A phrase file to add from at start-up (CATEGORY|phrase|credit lines).
    std::string m_sPhraseFile;
    // A word-list edit file to add from at start-up (LIST OP WORD lines).
    std::string m_sWordEditFile;
    // The game's word tree, which the party game server checks words in (empty: ServerDefaultWordTree).
    std::string m_sWordTreeFile;
    // The most phrases one download may carry.
    int m_nMaxPhrasesPerGet = 200;
    // The party game server's own ports: HTTP polls and TCP links (0: the kernel picks).
    int m_nPartyHttpPort = 8128;
    int m_nPartyTcpPort = 8129;
    // What the party game server holds for strangers at most.
    lexserver::GameServerLimits m_PartyLimits;
    // What the HTTP listener holds for strangers at most.
    HttpFrontLimits m_Limits;
    // The proxies whose word on a client's address is taken (--trusted-proxy).
    CTrustedProxies m_TrustedProxies;
};

// The word tree a server uses when none is named: the one this build made, else the installed one.
std::string ServerDefaultWordTree();
// The game's own phrases, which a party plays when the host has given it none: this tree's, else the
// installed copy.
std::string ServerDefaultPartyPhrases();
// The dictionary the party game server checks words in: the word tree with the word-list edits this
// server hands out, applied as the games apply them; null when the tree or the edits cannot be read.
std::shared_ptr<const lexserver::CPartyWords> ServerPartyWords(CServerDb& db, const std::string& treeFile);

class CServerApp {
public:
    CServerApp();
    ~CServerApp();
    CServerApp(const CServerApp&) = delete;
    CServerApp& operator=(const CServerApp&) = delete;

    // Loads the key, opens the database, registers the services and binds the port; false with the
    // reason on standard error.
    bool Init(const ServerSettings& settings);
    // Serves until Stop (from another thread or a signal handler).
    bool Run();
    // Serves on threads of its own (tests).
    bool Start();
    // From a signal handler while Run serves: only asks Run to end.
    void Stop();
    void Term();

    int Port() const { return m_nPort; }
    std::string Address() const;
    CServerDb& Db() { return m_Db; }
    CServiceTable& Table() { return m_Table; }
    const ServerSettings& Settings() const { return m_Settings; }
    lexserver::CGameServer& GameServer() { return m_GameServer; }
    CHttpFront& Http() { return m_Http; }

private:
    ServerSettings m_Settings;
    CServerDb m_Db;
    CServiceTable m_Table;
    lexserver::CGameServer m_GameServer;
    CHttpFront m_Http;
    int m_nPort;
    // Run's wake-up: Stop writes a byte, which a signal handler may do.
    int m_aStopPipe[2];
    std::atomic<bool> m_bInRun;
};
