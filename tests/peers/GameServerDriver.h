// Runs the party game server's parts on the caller's thread, for the tests and the fuzz targets: on a
// server that is not started, it takes the settings, answers one whole HTTP request as it came in,
// and feeds one TCP link's bytes through the server's framing as a peer sends them.
#pragma once
#include <cstddef>
#include <string>

#include "GameServer.h"

namespace lexserver {

class CGameServerDriver {
public:
    explicit CGameServerDriver(CGameServer& server) : m_Server(server) { }

    // The settings the server's parts run with, as Start would take them; nothing once it is started.
    void UseSettings(const GameServerSettings& settings);
    // The reply to one whole HTTP request (empty while the request is incomplete), as from the dotted
    // IPv4 address `from` (none: not known).
    std::string HandleHttpRequest(const std::string& request, const char* from = nullptr);
    // One link's bytes in pieces of `piece` bytes; what the server sends back is read and dropped, and
    // the server's timers run after every piece. Nothing once the server is started.
    void FeedTcpLink(const std::string& bytes, size_t piece);

private:
    CGameServer& m_Server;
};

} // namespace lexserver
