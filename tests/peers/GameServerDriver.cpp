// The party game server's parts on the caller's thread; see GameServerDriver.h. It works on the
// server's own state (GameServerImpl.h), as the server's loop would.
#include "GameServerDriver.h"

#include <algorithm>
#include <arpa/inet.h>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "GameServerImpl.h"

namespace lexserver {

void CGameServerDriver::UseSettings(const GameServerSettings& settings)
{
    if (m_Server.m_Thread.joinable())
        return;
    std::lock_guard<std::mutex> g(m_Server.m_pImpl->lock);
    m_Server.m_pImpl->s = settings;
}

std::string CGameServerDriver::HandleHttpRequest(const std::string& request, const char* from)
{
    std::lock_guard<std::mutex> g(m_Server.m_pImpl->lock);
    HttpConn c;
    in_addr a;
    if (from && inet_pton(AF_INET, from, &a) == 1)
        c.peer = a.s_addr;
    c.in = request.substr(0, kMaxHttpRequest + 8192);
    m_Server.m_pImpl->ServeHttp(c, NowMs());
    return c.out;
}

void CGameServerDriver::FeedTcpLink(const std::string& bytes, size_t piece)
{
    if (m_Server.m_Thread.joinable())
        return;
    CGameServer::Impl& im = *m_Server.m_pImpl;
    std::lock_guard<std::mutex> g(im.lock);
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0)
        return;
    SetNonBlocking(sv[0]);
    SetNonBlocking(sv[1]);
    im.pending.emplace_back();
    im.pending.back().fd = sv[0];
    im.pending.back().opened = NowMs();
    if (piece == 0)
        piece = 1;
    for (size_t at = 0; at < bytes.size(); at += piece) {
        size_t n = std::min(piece, bytes.size() - at);
        if (send(sv[1], bytes.data() + at, n, MSG_NOSIGNAL) != (ssize_t)n)
            break;
        int64_t now = NowMs();
        // The link's bytes go where the server's loop would take them: the hello reader, then the player.
        for (int turn = 0; turn < 64; ++turn) {
            pollfd pfd = { sv[0], POLLIN, 0 };
            if (poll(&pfd, 1, 0) != 1)
                break;
            Player* owner = nullptr;
            Game* game = nullptr;
            for (auto& gm : im.games)
                for (auto& p : gm->players)
                    if (p->fd == sv[0]) {
                        owner = p.get();
                        game = gm.get();
                    }
            bool waiting = false;
            for (auto& c : im.pending)
                if (c.fd == sv[0]) {
                    im.ReadPending(c, now);
                    waiting = true;
                }
            if (!waiting && owner)
                im.ReadPlayer(game, owner, now);
            if (!waiting && !owner)
                break; // the server closed the link
        }
        for (auto& gm : im.games) {
            for (size_t pi = 0; pi < gm->players.size();) {
                Player* p = gm->players[pi].get();
                size_t before = gm->players.size();
                im.FlushPlayer(gm.get(), p);
                if (gm->players.size() == before)
                    ++pi;
            }
            if (!gm->players.empty())
                im.Tick(gm.get(), now);
        }
        char drain[4096];
        while (recv(sv[1], drain, sizeof(drain), MSG_DONTWAIT) > 0) {
        }
        im.gone.clear();
    }
    close(sv[1]);
    // The server's end goes as the loop would let it go: as a lost link, or a hello that never came.
    for (auto& gm : im.games)
        for (size_t pi = 0; pi < gm->players.size(); ++pi)
            if (gm->players[pi]->fd == sv[0]) {
                im.PlayerLost(gm.get(), gm->players[pi].get());
                break;
            }
    for (auto& c : im.pending)
        if (c.fd == sv[0]) {
            close(c.fd);
            c.fd = -1;
        }
    im.pending.remove_if([](const TcpConn& c) { return c.fd < 0; });
    im.gone.clear();
}

} // namespace lexserver
