// The party game server's links: the HTTP requests (the check, the statistics and the polls), the
// TCP links and their hello, and the event loop's turn over all of them.
#include "GameServer.h"
#include "GameServerImpl.h"

#include <arpa/inet.h>

namespace lexserver {

namespace {

// An IPv4 address's networks (s_addr, in network order).
PeerNets NetsOf(uint32_t address)
{
    PeerNets n;
    uint64_t a = ntohl(address);
    n.net[0] = 4ull << 56 | (a & 0xFFFF0000u);
    n.net[1] = 4ull << 56 | (a & 0xFFFFFF00u);
    return n;
}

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
        int length = d[0] | d[1] << 8;
        if (length < 6 || end - d < length + 2)
            break;
        int type = d[2] | d[3] << 8;
        int word2 = d[4] | d[5] << 8;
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
        size_t rec = (size_t)((unsigned char)out[take] | (unsigned char)out[take + 1] << 8) + 2;
        if (take + rec > out.size() || take + rec > (size_t)kPollReplyRoom)
            break;
        take += rec;
    }
    reply.append(out, 0, take);
    out.erase(0, take);
    if (p) {
        p->outTaken += take;
        p->lastTaken = now;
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
    size_t headEnd = c.in.find("\r\n\r\n");
    if (headEnd == std::string::npos)
        return;
    std::string head = c.in.substr(0, headEnd);
    size_t contentLength = 0;
    bool expect = false;
    size_t pos = 0;
    // A request from a trusted proxy counts as the client its X-Forwarded-For names.
    char peerText[INET_ADDRSTRLEN] = "";
    in_addr peerAddr;
    peerAddr.s_addr = c.peer;
    inet_ntop(AF_INET, &peerAddr, peerText, sizeof(peerText));
    bool proxied = s.trustedProxies.Trusts(std::string(peerText));
    std::string forwarded;
    while (pos < head.size()) {
        size_t eol = head.find("\r\n", pos);
        std::string line = head.substr(pos, eol == std::string::npos ? std::string::npos : eol - pos);
        if (strncasecmp(line.c_str(), "Content-Length:", 15) == 0)
            contentLength = (size_t)strtoul(line.c_str() + 15, nullptr, 10);
        if (strncasecmp(line.c_str(), "Expect:", 7) == 0)
            expect = true;
        if (proxied && strncasecmp(line.c_str(), "X-Forwarded-For:", 16) == 0)
            forwarded += (forwarded.empty() ? "" : ",") + line.substr(16);
        if (eol == std::string::npos)
            break;
        pos = eol + 2;
    }
    if (proxied)
        c.peer = ProxiedPeer(s.trustedProxies.Client(peerText, forwarded), &c.nets);
    if (contentLength > kMaxHttpRequest) {
        c.out = "HTTP/1.1 413 Too Large\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        c.replied = true;
        return;
    }
    if (c.in.size() < headEnd + 4 + contentLength) {
        if (expect && !c.sentContinue) {
            c.sentContinue = true;
            (void)!send(c.fd, "HTTP/1.1 100 Continue\r\n\r\n", 25, MSG_NOSIGNAL);
        }
        return;
    }
    std::string first = head.substr(0, head.find("\r\n"));
    std::string body = c.in.substr(headEnd + 4, contentLength);
    std::string answer;
    int status = 200;
    if (first.find(kPartyPath) == std::string::npos) {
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
    c.replied = true;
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
}

void CGameServer::Impl::TakeInput(Game* g, Player* p, int64_t now)
{
    bool left = false;
    bool ok = TakeRecords(p->tcpIn, [&](const unsigned char* r, int length) {
        int type = r[2] | r[3] << 8;
        int word2 = r[4] | r[5] << 8;
        if (!HandleRecord(g, p, type, word2, r + 8, length - 6, now)) {
            left = true;
            return false;
        }
        return true;
    });
    if (!left && !ok)
        PlayerLost(g, p);
}

void CGameServer::Impl::ReadPending(TcpConn& c, int64_t now)
{
    char buf[256];
    ssize_t n = recv(c.fd, buf, sizeof(buf), 0);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return;
    if (n <= 0) {
        close(c.fd);
        c.fd = -1;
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
            close(c.fd);
            c.fd = -1;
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
                close(oldest->fd);
                oldest->fd = -1;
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
        close(c.fd);
        c.fd = -1;
        return;
    }
    counters->recordsIn++;
    found->fd = c.fd;
    found->lastHeard = now;
    found->tcpIn = c.in.substr(QORMULTICLIENT_HELLO_SIZE);
    found->tcpOut += found->pollOut;
    found->pollOut.clear();
    c.fd = -1;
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
            boundary += (size_t)((unsigned char)p->tcpOut[boundary] | (unsigned char)p->tcpOut[boundary + 1] << 8) + 2;
        p->tcpCut = boundary > (size_t)n ? boundary - (size_t)n : 0;
        p->tcpOut.erase(0, (size_t)n);
        p->outTaken += (uint64_t)n;
        p->lastTaken = NowMs();
    } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
        PlayerLost(g, p);
}

// ---- the loop's turn ----

void CGameServer::Impl::BuildPollSet(PollSet* set)
{
    set->fds.push_back({ httpListen, POLLIN, 0 });
    set->fds.push_back({ tcpListen, POLLIN, 0 });
    for (auto& c : http)
        set->fds.push_back({ c.fd, (short)(c.replied ? POLLOUT : POLLIN), 0 });
    for (auto& c : pending)
        set->fds.push_back({ c.fd, POLLIN, 0 });
    set->nHttp = http.size();
    set->nPending = pending.size();
    for (auto& game : games)
        for (auto& p : game->players)
            if (p->fd >= 0) {
                set->fds.push_back({ p->fd, (short)(POLLIN | (p->tcpOut.empty() ? 0 : POLLOUT)), 0 });
                set->owners.push_back({ game.get(), p.get() });
            }
    // Last, the store thread's nudge: its answers are taken at the start of every turn.
    set->fds.push_back({ wakePipe[0], POLLIN, 0 });
}

void CGameServer::Impl::TakeTurn(const PollSet& set, int64_t now)
{
    // What the store answered since the last turn; the links it serves are taken up below.
    TakeStoreResults(now);
    size_t k = 0;
    if (set.fds[k++].revents & POLLIN)
        AcceptHttp(now);
    if (set.fds[k++].revents & POLLIN)
        AcceptTcp(now);
    // The links polled above, in the same order; connections accepted just now wait a turn.
    for (size_t i = 0; i < set.nHttp; ++i)
        ServeHttpLink(http[i], set.fds[k++].revents, now);
    for (size_t i = 0; i < set.nPending; ++i) {
        short re = set.fds[k++].revents;
        if (re && pending[i].fd >= 0)
            ReadPending(pending[i], now);
    }
    for (size_t i = 0; i < set.owners.size(); ++i)
        ServePlayerLink(set.owners[i].first, set.owners[i].second, set.fds[k++].revents, now);
    PlacePollSeats(now);
    TickGames(now);
    if (now - lastSweep >= 1000) {
        lastSweep = now;
        SweepLife(now);
    }
    DropIdle(now);
}

void CGameServer::Impl::AcceptHttp(int64_t now)
{
    LinkCounts counts;
    CountLinks(http, &counts);
    // A turn takes what the listen queue holds, never more: a flood of connections waits its turn.
    for (int k = 0; k < kAcceptsPerTurn; ++k) {
        sockaddr_in peer {};
        socklen_t peerLen = sizeof(peer);
        int fd = accept(httpListen, (sockaddr*)&peer, &peerLen);
        if (fd < 0)
            break;
        if (!MakeRoom(http, counts, peer.sin_addr.s_addr)) {
            close(fd);
            counters->refused++;
            continue;
        }
        SetNonBlocking(fd);
        HttpConn c;
        c.fd = fd;
        c.peer = peer.sin_addr.s_addr;
        c.nets = NetsOf(c.peer);
        c.opened = now;
        c.mayWait = true;
        http.push_back(c);
    }
}

void CGameServer::Impl::AcceptTcp(int64_t now)
{
    LinkCounts counts;
    CountLinks(pending, &counts);
    for (int k = 0; k < kAcceptsPerTurn; ++k) {
        sockaddr_in peer {};
        socklen_t peerLen = sizeof(peer);
        int fd = accept(tcpListen, (sockaddr*)&peer, &peerLen);
        if (fd < 0)
            break;
        if (!MakeRoom(pending, counts, peer.sin_addr.s_addr)) {
            close(fd);
            counters->refused++;
            continue;
        }
        SetNonBlocking(fd);
        int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        TcpConn c;
        c.fd = fd;
        c.peer = peer.sin_addr.s_addr;
        c.proxied = s.trustedProxies.Trusts((const sockaddr*)&peer);
        c.opened = now;
        pending.push_back(c);
    }
}

void CGameServer::Impl::ServeHttpLink(HttpConn& c, short revents, int64_t now)
{
    if (!revents || c.fd < 0)
        return;
    if (!c.replied) {
        char buf[16384];
        ssize_t n = recv(c.fd, buf, sizeof(buf), 0);
        if (n <= 0) {
            if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                close(c.fd);
                c.fd = -1;
            }
            return;
        }
        c.in.append(buf, (size_t)n);
        if (c.in.size() > kMaxHttpRequest + 8192) {
            close(c.fd);
            c.fd = -1;
            return;
        }
        ServeHttp(c, now);
    }
    if (c.replied && c.fd >= 0) {
        ssize_t n = send(c.fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_NOSIGNAL);
        if (n > 0)
            c.sent += (size_t)n;
        if (c.sent >= c.out.size() || (n < 0 && errno != EAGAIN && errno != EINTR)) {
            close(c.fd);
            c.fd = -1;
        }
    }
}

void CGameServer::Impl::ServePlayerLink(Game* game, Player* p, short revents, int64_t now)
{
    // Earlier records of this turn may have removed the player (games go only at the end).
    bool alive = false;
    for (auto& pp : game->players)
        alive = alive || pp.get() == p;
    if (!alive || p->fd < 0)
        return;
    if (revents & (POLLIN | POLLHUP | POLLERR))
        ReadPlayer(game, p, now);
}

void CGameServer::Impl::TickGames(int64_t now)
{
    for (size_t gi = 0; gi < games.size(); ++gi) {
        Game* game = games[gi].get();
        for (size_t pi = 0; pi < game->players.size();) {
            Player* p = game->players[pi].get();
            // A seat goes for its own silence: nothing heard, or its records left untaken, that long.
            if (p->pollOut.empty() && p->tcpOut.empty())
                p->lastTaken = now;
            if (now - p->lastHeard > s.silenceMs || now - p->lastTaken > s.silenceMs) {
                counters->linksDropped++;
                RemovePlayer(game, p, QORMULTICLIENT_SERVER_PLAYER_TIMED_OUT);
                continue;
            }
            ++pi;
        }
        if (!game->players.empty())
            Tick(game, now);
        for (size_t pi = 0; pi < game->players.size();) {
            Player* p = game->players[pi].get();
            size_t before = game->players.size();
            FlushPlayer(game, p);
            if (game->players.size() == before)
                ++pi;
        }
    }
}

void CGameServer::Impl::DropIdle(int64_t now)
{
    games.erase(std::remove_if(games.begin(), games.end(),
                    [](const std::unique_ptr<Game>& game) { return game->players.empty(); }),
        games.end());
    // A link that has not brought its request or its hello in time goes; an answer being sent gets
    // a little longer to leave.
    for (auto& c : http)
        if (c.fd >= 0 && now - c.opened > (c.replied ? kHttpIdleMs : s.helloMs)) {
            close(c.fd);
            c.fd = -1;
        }
    for (auto& c : pending)
        if (c.fd >= 0 && now - c.opened > s.helloMs) {
            close(c.fd);
            c.fd = -1;
        }
    http.erase(std::remove_if(http.begin(), http.end(), [](const HttpConn& c) { return c.fd < 0; }), http.end());
    pending.erase(
        std::remove_if(pending.begin(), pending.end(), [](const TcpConn& c) { return c.fd < 0; }), pending.end());
}

} // namespace lexserver
