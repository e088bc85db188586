// The party game server's sending: records queued for a player, game messages relayed from one
// player to another and the backlog they may make, and the poll token's check. The links that carry
// the records are in GameServerLinks.cpp; the loop that sends them, and the bounds and budget what
// waits for a seat counts against, in GameServerLoop.cpp.
#include "GameServer.h"
#include "GameServerImpl.h"

namespace lexserver {

void GameServerImpl::Send(Player* p, int type, int word2, int word3, const std::string& payload)
{
    // A seat past its bound goes at the turn's end: nothing more waits for it meanwhile.
    if (p->overBound)
        return;
    std::string& out = p->fd >= 0 ? p->tcpOut : p->pollOut;
    bool wasEmpty = p->tcpOut.empty() && p->pollOut.empty();
    size_t before = out.size();
    AppendRecord(out, type, word2, word3, payload.data(), (int)payload.size());
    p->outQueued += out.size() - before;
    counters->recordsOut++;
    Queued(p, wasEmpty, NowMs());
}

void GameServerImpl::SendAll(Game* g, int type, int word2, int word3, const std::string& payload, Player* except)
{
    for (auto& p : g->players)
        if (p.get() != except)
            Send(p.get(), type, word2, word3, payload);
}

bool GameServerImpl::SameToken(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (size_t i = 0; i < a.size(); ++i)
        diff |= (unsigned char)(a[i] ^ b[i]);
    return diff == 0;
}

void GameServerImpl::Relay(Player* from, Player* to, int type, const unsigned char* d, int length)
{
    PartyGameMessage m;
    bool chat = PartyWire_ReadGameMessage(d, length, &m)
        && (m.nType == PARTYGAMEMSG_CHAT || m.nType == PARTYGAMEMSG_FASTCHAT);
    if (chat && std::find(to->enemies.begin(), to->enemies.end(), from->index) != to->enemies.end())
        return;
    // The sender's index is this server's to stamp: whatever the record claimed is ignored.
    Send(to, type, type == QORMULTICLIENT_SERVER_GAME_MESSAGE ? to->index : 0, from->index,
        std::string((const char*)d, (size_t)length));
    counters->relayed++;
    if ((to->fd >= 0 ? to->tcpOut : to->pollOut).size() > kMaxPending)
        TrimBacklog(to);
}

void GameServerImpl::TrimBacklog(Player* p)
{
    std::string& out = p->fd >= 0 ? p->tcpOut : p->pollOut;
    size_t start = p->fd >= 0 ? p->tcpCut : 0;
    const size_t target = kMaxPending / 4 * 3;
    size_t size = out.size();
    for (int pass = 0; pass < 2 && size > target; ++pass) {
        std::string kept = out.substr(0, start);
        kept.reserve(out.size());
        for (size_t at = start; at + 2 <= out.size();) {
            size_t rec = (size_t)GetUInt16((const unsigned char*)out.data() + at) + 2;
            const unsigned char* r = (const unsigned char*)out.data() + at;
            int type = GetUInt16(r + 2);
            bool relayed = (type == QORMULTICLIENT_SERVER_GAME_MESSAGE || type == QORMULTICLIENT_SERVER_GAME_MESSAGE_ALL)
                && rec >= QORMULTICLIENT_RECORD_HEADER + 2;
            PartyGameMessage m;
            bool update = relayed
                && PartyWire_ReadGameMessage(r + QORMULTICLIENT_RECORD_HEADER, (int)rec - QORMULTICLIENT_RECORD_HEADER, &m)
                && m.nType == PARTYGAMEMSG_UPDATE;
            if (size > target && relayed && (pass == 1 || !update)) {
                size -= rec;
                counters->backlogDropped++;
            } else {
                kept.append(out, at, rec);
            }
            at += rec;
        }
        // What went counts as taken: the marks of leaves queued after it are reached as before.
        p->outTaken += out.size() - kept.size();
        out.swap(kept);
    }
    Took(p);
}

} // namespace lexserver
