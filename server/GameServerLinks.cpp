// The party game server's links: the HTTP requests (the check, the statistics and the polls), the
// TCP links and their hello. The loop that serves them is in GameServerLoop.cpp.
#include "GameServer.h"
#include "GameServerImpl.h"

#include <arpa/inet.h>

namespace lexserver {

PeerNets NetsOf(uint32_t address)
{
    PeerNets n;
    uint64_t a = ntohl(address);
    n.net[0] = 4ull << 56 | (a & 0xFFFF0000u);
    n.net[1] = 4ull << 56 | (a & 0xFFFFFF00u);
    return n;
}

namespace {

// The client a proxy named, as the port's bounds count addresses: an IPv4 address itself, an IPv6
// one by its /64 folded into the same 32 bits; and its networks into nets.
uint32_t ProxiedPeer(const std::string& source, PeerNets* nets)
{
    *nets = PeerNets();
    in_addr a4;
    if (inet_pton(AF_INET, source.c_str(), &a4) == 1) {
        *nets = NetsOf(a4.s_addr);
        return a4.s_addr;
    }
    in6_addr a6;
    if (inet_pton(AF_INET6, source.c_str(), &a6) != 1)
        return 0;
    uint64_t prefix = 0;
    for (int i = 0; i < 7; ++i)
        prefix = prefix << 8 | a6.s6_addr[i];
    nets->net[0] = 6ull << 56 | prefix >> 8;
    nets->net[1] = 6ull << 56 | prefix;
    uint32_t h = 2166136261u;
    for (int i = 0; i < 8; ++i)
        h = (h ^ a6.s6_addr[i]) * 16777619u;
    return h ? h : 1;
}

} // namespace

std::string CGameServer::Impl::HandleCheck(const std::map<std::string, std::string>& f)
{
    if (Field(f, WIRE_FIELD_QORID).empty())
        return WIRE_REPLY_PARTY_ERROR "A player ID is needed to play Party games.";
    if (!s.redirectHost.empty())
        return WIRE_REPLY_PARTY_REDIRECT + s.redirectHost
            + (s.redirectIsDomain ? "&" WIRE_FIELD_FULLURL "=" WIRE_FALSE : "&" WIRE_FIELD_FULLURL "=" WIRE_TRUE);
    return WIRE_REPLY_PARTY_ADDRESS + HttpHostLocked();
}

std::string CGameServer::Impl::HandleGetStats(const std::map<std::string, std::string>& f, HttpConn* conn)
{
    std::string id = Field(f, WIRE_FIELD_ID);
    GameServerLifeStats l;
    // A lookup keeps nothing: only seated players' records are held here once it is answered.
    bool valid = !id.empty() && id.size() <= kMaxIdLength;
    if (valid && !HaveLife(id, conn))
        return std::string();
    auto it = life.find(id);
    if (it != life.end())
        l = it->second.stats;
    if (valid && Stored() && !Seated(id))
        life.erase(id);
    return std::string(WIRE_REPLY_DATA) + LifeRecord(l.name, l.avatar, l, false, 0);
}

std::string CGameServer::Impl::HandlePoll(const std::string& body, int64_t now, uint32_t peer, HttpConn* conn)
{
    const char dataHead[] = "&" WIRE_FIELD_DATA "=";
    size_t dataAt = body.find(dataHead);
    std::map<std::string, std::string> f = ParseForm(body.substr(0, dataAt));
    const unsigned char* d
        = dataAt == std::string::npos ? nullptr : (const unsigned char*)body.data() + dataAt + WIRE_HEAD_LEN(dataHead);
    const unsigned char* end = (const unsigned char*)body.data() + body.size();
    int gameId = FieldNumber(f, WIRE_FIELD_GAME);
    int index = FieldNumber(f, WIRE_FIELD_PLAYER);
    Game* g = FindGame(gameId);
    Player* p = g ? FindPlayer(g, index) : nullptr;
    // A seat is held by the token its join answer carried, never by its numbers alone; a player
    // on its TCP link polls no more, so a poll in its name is not its own.
    if (p && (p->fd >= 0 || !SameToken(p->PollToken(), Field(f, WIRE_FIELD_TOKEN))))
        p = nullptr;
    std::string refusal;
    while (d && end - d >= 2) {
        int length = GetUInt16(d);
        if (length < 6 || end - d < length + 2)
            break;
        int type = GetUInt16(d + 2);
        int word2 = GetUInt16(d + 4);
        const unsigned char* payload = d + 8;
        int plen = length - 6;
        d += length + 2;
        if (type == QORMULTICLIENT_SEND_JOIN) {
            std::string joinKey;
            if (!p && gameId < 0) {
                // Whose the ID is and the joining player's record come first: the link waits for
                // them, the loop does not.
                char id[256], name[256];
                QorMultiClient_Player_Join_Data jd;
                jd.Get(payload, plen, id, sizeof(id), name, sizeof(name));
                if (id[0] && strlen(id) <= kMaxIdLength) {
                    if (!ReadyToJoin(id, Field(f, WIRE_FIELD_INSTALLGUID), conn))
                        return std::string();
                    joinKey = JoinKey(id, Field(f, WIRE_FIELD_INSTALLGUID));
                }
            }
            counters->recordsIn++;
            if (!p && gameId < 0) {
                p = Join(payload, plen, Field(f, WIRE_FIELD_GAMEINSTNAME), Field(f, WIRE_FIELD_ONLYONEOREMPTY) == WIRE_TRUE,
                    now, &refusal, peer, Field(f, WIRE_FIELD_INSTALLGUID), conn ? conn->nets : PeerNets());
                owners.erase(joinKey);
                g = nullptr;
                for (auto& gg : games)
                    if (p && FindPlayer(gg.get(), p->index) == p)
                        g = gg.get();
            }
            continue;
        }
        if (!p || !g) {
            counters->refused++;
            continue;
        }
        if (!HandleRecord(g, p, type, word2, payload, plen, now)) {
            p = nullptr;
            break;
        }
    }
    std::string reply = WIRE_REPLY_DATA;
    std::string& out = p ? p->pollOut : refusal;
    if (p)
        p->lastHeard = now;
    // Whole records, as many as the game's reply buffer holds; the rest wait for the next poll.
    size_t take = 0;
    while (take + 2 <= out.size()) {
        size_t rec = (size_t)GetUInt16((const unsigned char*)out.data() + take) + 2;
        if (take + rec > out.size() || take + rec > (size_t)kPollReplyRoom)
            break;
        take += rec;
    }
    reply.append(out, 0, take);
    out.erase(0, take);
    if (p) {
        p->outTaken += take;
        p->lastTaken = now;
        Took(p);
        // The seat's game comes to its turn: the records may have ended a phase.
        p->timer.context = g;
        GameDue(g, now);
    }
    return reply;
}

namespace {

// One request to the party game server, as its action's handler reads it.
struct PartyHttpRequest {
    const std::string& body; // unscrambled
    const std::map<std::string, std::string>& form; // its fields; a poll reads its own
    int64_t now;
    uint32_t peer;
    HttpConn* conn;
};

// The party game server's HTTP actions: the name each answers and its handler. A poll is known by
// its head alone (its action the body's first field): its records follow its fields raw, so its body
// is never read as a form.
struct PartyHttpAction {
    const char* sAction;
    bool bByHead;
    std::string (*handle)(CGameServer::Impl& s, const PartyHttpRequest& r);
};

const PartyHttpAction kPartyHttpActions[] = {
    { WIRE_ACTION_PARTY_CHECK, false, [](CGameServer::Impl& s, const PartyHttpRequest& r) { return s.HandleCheck(r.form); } },
    { WIRE_ACTION_GETSTATS, false,
        [](CGameServer::Impl& s, const PartyHttpRequest& r) { return s.HandleGetStats(r.form, r.conn); } },
    { WIRE_ACTION_PARTY_POLL, true,
        [](CGameServer::Impl& s, const PartyHttpRequest& r) { return s.HandlePoll(r.body, r.now, r.peer, r.conn); } },
};

} // namespace

std::vector<std::string> CGameServer::HttpActions()
{
    std::vector<std::string> out;
    for (const PartyHttpAction& a : kPartyHttpActions)
        out.push_back(a.sAction);
    return out;
}

std::string CGameServer::Impl::HandleBody(const std::string& raw, int64_t now, uint32_t peer, HttpConn* conn)
{
    std::string body = raw;
    if (body.compare(0, WIRE_HEAD_LEN(WIRE_SCRAMBLED), WIRE_SCRAMBLED) == 0) {
        // The match server's requests travel scrambled.
        std::vector<char> plain(body.size() + 16);
        if (qorDecryptFromHTTPString(body.c_str(), plain.data(), (int)plain.size(), 0) != 1)
            return WIRE_REPLY_FAILED;
        body = plain.data();
    }
    const std::map<std::string, std::string> none;
    for (const PartyHttpAction& a : kPartyHttpActions) {
        std::string head = std::string(WIRE_FIELD_ACTION "=") + a.sAction + "&";
        if (a.bByHead && body.compare(0, head.size(), head) == 0)
            return a.handle(*this, PartyHttpRequest { body, none, now, peer, conn });
    }
    std::map<std::string, std::string> f = ParseForm(body);
    std::string action = Field(f, WIRE_FIELD_ACTION);
    for (const PartyHttpAction& a : kPartyHttpActions)
        if (!a.bByHead && action == a.sAction)
            return a.handle(*this, PartyHttpRequest { body, f, now, peer, conn });
    return WIRE_REPLY_FAILED;
}

std::string CGameServer::Impl::HttpHostLocked()
{
    if (!s.advertisedHttpHost.empty())
        return s.advertisedHttpHost;
    return s.bindAddress + ":" + std::to_string(m_nHttpPort);
}

void CGameServer::Impl::ServeHttp(HttpConn& c, int64_t now)
{
    // The head is read as it comes, each byte once, however it is cut; the body is waited for whole.
    int state = c.head.Take(c.in, kMaxHttpRequest + 8192);
    if (state == CHttpHeadReader::kTooLong) {
        CloseLink(c);
        return;
    }
    if (state != CHttpHeadReader::kDone)
        return;
    if (!c.headTaken) {
        c.headTaken = true;
        // A request from a trusted proxy counts as the client its X-Forwarded-For names.
        char peerText[INET_ADDRSTRLEN] = "";
        in_addr peerAddr;
        peerAddr.s_addr = c.peer;
        inet_ntop(AF_INET, &peerAddr, peerText, sizeof(peerText));
        if (s.trustedProxies.Trusts(std::string(peerText)))
            c.peer = ProxiedPeer(s.trustedProxies.Client(peerText, c.head.Forwarded()), &c.nets);
    }
    const size_t contentLength = c.head.ContentLength();
    if (contentLength > kMaxHttpRequest) {
        c.out = "HTTP/1.1 413 Too Large\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        Answered(c);
        return;
    }
    if (c.in.size() < c.head.HeadSize() + contentLength) {
        if (c.head.Expects() && !c.sentContinue && c.fd >= 0) {
            c.sentContinue = true;
            (void)!send(c.fd, "HTTP/1.1 100 Continue\r\n\r\n", 25, MSG_NOSIGNAL);
        }
        return;
    }
    std::string body = c.in.substr(c.head.HeadSize(), contentLength);
    std::string answer;
    int status = 200;
    if (c.head.RequestLine().find(kPartyPath) == std::string::npos) {
        status = 404;
        answer = WIRE_REPLY_FAILED;
    } else {
        answer = HandleBody(body, now, c.peer, &c);
        if (!c.waitingFor.empty())
            return; // answered when the store has answered
    }
    char hdr[160];
    snprintf(hdr, sizeof(hdr),
        "HTTP/1.1 %d %s\r\nContent-Type: text/plain\r\nContent-Length: %zu\r\nConnection: close\r\n\r\n", status,
        status == 200 ? "OK" : "Not Found", answer.size());
    c.out = hdr + answer;
    Answered(c);
}

void CGameServer::Impl::PlayerLost(Game* g, Player* p)
{
    counters->linksDropped++;
    RemovePlayer(g, p, QORMULTICLIENT_SERVER_PLAYER_LEFT);
}

void CGameServer::Impl::ReadPlayer(Game* g, Player* p, int64_t now)
{
    char buf[8192];
    ssize_t n = recv(p->fd, buf, sizeof(buf), 0);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return;
    if (n <= 0) {
        PlayerLost(g, p);
        return;
    }
    p->tcpIn.append(buf, (size_t)n);
    TakeInput(g, p, now);
    if (p->fd >= 0)
        Account(p);
}

void CGameServer::Impl::TakeInput(Game* g, Player* p, int64_t now)
{
    bool left = false;
    bool ok = TakeRecords(p->tcpIn, [&](const unsigned char* r, int length) {
        int type = GetUInt16(r + 2);
        int word2 = GetUInt16(r + 4);
        if (!HandleRecord(g, p, type, word2, r + 8, length - 6, now)) {
            left = true;
            return false;
        }
        return true;
    });
    if (!left && !ok)
        PlayerLost(g, p);
    // The records may have ended a phase (the last statistics, the last click): the game's turn.
    GameDue(g, now);
}

void CGameServer::Impl::ReadPending(TcpConn& c, int64_t now)
{
    char buf[256];
    ssize_t n = recv(c.fd, buf, sizeof(buf), 0);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return;
    if (n <= 0) {
        CloseLink(c);
        return;
    }
    c.in.append(buf, (size_t)n);
    if (c.proxied) {
        std::string source;
        int taken = ProxyHeaderRead(c.in.data(), c.in.size(), &source);
        if (taken == 0)
            return;
        if (taken < 0) {
            counters->refused++;
            CloseLink(c);
            return;
        }
        c.in.erase(0, (size_t)taken);
        c.proxied = false;
        if (!source.empty()) {
            PeerNets nets;
            c.peer = ProxiedPeer(source, &nets);
            // The client holds its share of links waiting for their hello like any address: past
            // it, its own oldest goes.
            int held = 0;
            TcpConn* oldest = nullptr;
            for (auto& o : pending)
                if (o.fd >= 0 && !o.proxied && o.peer == c.peer) {
                    ++held;
                    if (&o != &c && (!oldest || o.opened < oldest->opened))
                        oldest = &o;
                }
            if (held > s.maxPerAddress && oldest) {
                CloseLink(*oldest);
                counters->linksShed++;
            }
        }
    }
    if (c.in.size() < QORMULTICLIENT_HELLO_SIZE)
        return;
    const unsigned char* h = (const unsigned char*)c.in.data();
    bool error = false;
    const unsigned char* cur = h;
    const unsigned char* end = h + c.in.size();
    int length = (unsigned short)QorMultiClientReadShortFromBuffer(cur, end, error);
    int type = (unsigned short)QorMultiClientReadShortFromBuffer(cur, end, error);
    QorMultiClientReadShortFromBuffer(cur, end, error);
    int index = QorMultiClientReadShortFromBuffer(cur, end, error);
    int64_t v1 = QorMultiClientReadInt64FromBuffer(cur, end, error);
    int64_t v2 = QorMultiClientReadInt64FromBuffer(cur, end, error);
    Player* found = nullptr;
    Game* game = nullptr;
    if (length == 22 && type == QORMULTICLIENT_SEND_HELLO)
        for (auto& g : games)
            for (auto& p : g->players)
                if (p->index == index && p->join1 == v1 && p->join2 == v2 && p->fd < 0) {
                    found = p.get();
                    game = g.get();
                }
    if (!found) {
        counters->refused++;
        CloseLink(c);
        return;
    }
    counters->recordsIn++;
    found->fd = c.fd;
    found->lastHeard = now;
    found->tcpIn = c.in.substr(QORMULTICLIENT_HELLO_SIZE);
    found->tcpOut += found->pollOut;
    found->pollOut.clear();
    c.fd = -1;
    loop.Cancel(&c.timer);
    linksClosed = true;
    LinkSeat(game, found, now);
    // Records that came in the hello's segment are not left waiting for the next read.
    if (!found->tcpIn.empty())
        TakeInput(game, found, now);
}

void CGameServer::Impl::FlushPlayer(Game* g, Player* p)
{
    if (p->fd < 0 || p->tcpOut.empty())
        return;
    ssize_t n = send(p->fd, p->tcpOut.data(), p->tcpOut.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
        // Where the first whole record now starts: past the rest of the one partly sent before, and
        // past every record this send took whole.
        size_t boundary = p->tcpCut;
        while (boundary < (size_t)n && boundary + 2 <= p->tcpOut.size())
            boundary += (size_t)GetUInt16((const unsigned char*)p->tcpOut.data() + boundary) + 2;
        p->tcpCut = boundary > (size_t)n ? boundary - (size_t)n : 0;
        p->tcpOut.erase(0, (size_t)n);
        p->outTaken += (uint64_t)n;
        p->lastTaken = NowMs();
        Took(p);
    } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
        PlayerLost(g, p);
}

} // namespace lexserver
