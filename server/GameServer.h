// The party match server and game server of lexitrope2-server. Games of up to four players share one
// phrase per round. The match server answers the game's check with the address of this game
// server (or a redirect, or an error) and its statistics request with a player's lifetime record; the game
// server takes joins, relays the players' game messages, runs the rounds (phrase, end, final
// statistics, standings and medals, the next round), keeps the players alive and drops the silent
// ones, over HTTP polls and over TCP, in the game's own wire records.
//
// It runs on one thread of its own: an event loop over its two listening sockets and their links. A
// host's store is read and written on a second thread, whose answers come back to the loop.
#pragma once
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "GameServerTypes.h"

namespace lexserver {

struct GameServerImpl;
class CGameServerDriver;

class CGameServer {
public:
    CGameServer();
    ~CGameServer();
    CGameServer(const CGameServer&) = delete;
    CGameServer& operator=(const CGameServer&) = delete;

    bool Start(const GameServerSettings& settings);
    void Stop();
    int HttpPort() const { return m_nHttpPort; }
    int TcpPort() const { return m_nTcpPort; }
    std::string HttpHost() const;

    GameServerCounters& Counters() { return m_Counters; }
    bool GetLifeStats(const std::string& qorid, GameServerLifeStats* out);
    int NumGames();
    int NumPlayers();

    // Answers one HTTP POST body of the party path (for a host program that serves HTTP itself).
    std::string HandleHttpBody(const std::string& body);
    // Every action the party path answers, in order.
    static std::vector<std::string> HttpActions();

    // The server's inside (GameServerImpl.h), which its own sources and the tests' driver reach.
    using Impl = GameServerImpl;

private:
    // The tests' and fuzz targets' driver (tests/peers/GameServerDriver.h) runs the server's parts
    // on its own thread while the server is not started.
    friend class CGameServerDriver;

    void Run();

    std::unique_ptr<Impl> m_pImpl;
    GameServerCounters m_Counters;
    std::thread m_Thread;
    std::atomic<bool> m_bStop { false };
    int m_nHttpPort = 0;
    int m_nTcpPort = 0;
};

} // namespace lexserver
