// The party game server's event loop: the sockets that are ready (epoll), the deadlines that are due
// (a heap: each seat's silence, hello and backlog, each game's phase, each link's time to bring its
// request), the records waiting to go out, and the memory budget every link's buffers count
// against. A turn costs what is ready and what is due: a seat that says nothing costs nothing until
// its own deadline, and a game nothing until its phase ends.
#include "GameServer.h"
#include "GameServerImpl.h"

namespace lexserver {

namespace {

// An epoll tag: what kind of socket, and the thing it is (a link, or a seat).
enum LinkKind { kLinkHttpListen = 1, kLinkTcpListen, kLinkStoreWake, kLinkHttp, kLinkPending, kLinkSeat };
enum TimerKind { kTimerSeat = 1, kTimerGame, kTimerHttp, kTimerPending };

uint64_t Tag(int kind, const void* thing)
{
    return (uint64_t)kind << 56 | (uint64_t)(uintptr_t)thing;
}

int TagKind(uint64_t tag)
{
    return (int)(tag >> 56);
}

template <class T> T* TagThing(uint64_t tag)
{
    return (T*)(uintptr_t)(tag & ((1ull << 56) - 1));
}

// The longest the loop sleeps with nothing ready or due, so that a stop is seen soon.
const int kLongestWaitMs = 20;

} // namespace

bool GameServerImpl::LoopStart()
{
    flushDue.clear();
    budget.Init((size_t)s.memoryMb * 1024 * 1024);
    if (!loop.Init())
        return false;
    loop.Watch(httpListen, CEventLoop::kInput, Tag(kLinkHttpListen, nullptr));
    loop.Watch(tcpListen, CEventLoop::kInput, Tag(kLinkTcpListen, nullptr));
    if (wakePipe[0] >= 0)
        loop.Watch(wakePipe[0], CEventLoop::kInput, Tag(kLinkStoreWake, nullptr));
    return true;
}

void GameServerImpl::LoopStop()
{
    loop.Term();
    flushDue.clear();
}

void CGameServer::Run()
{
    Impl& im = *m_pImpl;
    {
        std::lock_guard<std::mutex> g(im.lock);
        if (!im.LoopStart()) {
            fprintf(stderr, "game server: cannot make its event loop: %s\n", strerror(errno));
            return;
        }
    }
    std::vector<LoopEvent> events;
    while (!m_bStop) {
        int waitMs = 0;
        {
            std::lock_guard<std::mutex> g(im.lock);
            // What was queued between turns (a host's own HTTP requests) goes out first; then nothing
            // holds a removed seat any more, and it is freed.
            im.FlushDue();
            im.seatsLeft = im.seatsLeft || !im.gone.empty();
            im.gone.clear();
            waitMs = im.loop.WaitMs(kLongestWaitMs, NowMs());
        }
        im.loop.Wait(waitMs, &events);
        std::lock_guard<std::mutex> g(im.lock);
        im.TakeTurn(events, NowMs());
    }
    std::lock_guard<std::mutex> g(im.lock);
    im.LoopStop();
}

void GameServerImpl::TakeTurn(const std::vector<LoopEvent>& events, int64_t now)
{
    TakeStoreResults(now);
    for (const LoopEvent& e : events) {
        switch (TagKind(e.tag)) {
        case kLinkHttpListen:
            AcceptHttp(now);
            break;
        case kLinkTcpListen:
            AcceptTcp(now);
            break;
        case kLinkHttp:
            ServeHttpLink(*TagThing<HttpConn>(e.tag), e, now);
            break;
        case kLinkPending: {
            TcpConn& c = *TagThing<TcpConn>(e.tag);
            if (c.fd >= 0)
                ReadPending(c, now);
            break;
        }
        case kLinkSeat:
            ServeSeat(TagThing<Player>(e.tag), e, now);
            break;
        default:
            break; // the store's nudge: its answers were taken above
        }
    }
    RunTimers(now);
    if (pollSeatsDue) {
        pollSeatsDue = false;
        PlacePollSeats(now);
    }
    KeepBudget();
    if (seatsLeft || !gone.empty())
        AfterLeaves(now);
    FlushDue();
    if (now - lastSweep >= 1000) {
        lastSweep = now;
        SweepLife(now);
    }
    if (linksClosed) {
        linksClosed = false;
        http.remove_if([](const HttpConn& c) { return c.fd < 0; });
        pending.remove_if([](const TcpConn& c) { return c.fd < 0; });
    }
}

// ---- the deadlines ----

void GameServerImpl::RunTimers(int64_t now)
{
    while (CLoopTimer* t = loop.TakeDue(now)) {
        switch (t->kind) {
        case kTimerSeat:
            SeatDue((Player*)t->owner, now);
            break;
        case kTimerGame:
            GameTurn((Game*)t->owner, now);
            break;
        case kTimerHttp: {
            HttpConn& c = *(HttpConn*)t->owner;
            int64_t until = c.opened + (c.replied ? kHttpIdleMs : s.helloMs);
            // A link that has not brought its request in time goes; an answer being sent gets a
            // little longer to leave.
            if (c.fd >= 0 && now > until)
                CloseLink(c);
            else if (c.fd >= 0)
                loop.Schedule(&c.timer, until + 1);
            break;
        }
        case kTimerPending: {
            TcpConn& c = *(TcpConn*)t->owner;
            if (c.fd >= 0)
                CloseLink(c);
            break;
        }
        default:
            break;
        }
    }
}

void GameServerImpl::ScheduleSeat(Player* p, int64_t now)
{
    p->timer.kind = kTimerSeat;
    p->timer.owner = p;
    int64_t due = p->lastHeard + s.silenceMs + 1;
    if (!p->tcpOut.empty() || !p->pollOut.empty())
        due = std::min(due, p->lastTaken + s.silenceMs + 1);
    if (p->drainFrom)
        due = std::min(due, p->drainFrom + s.drainMs);
    if (p->fd < 0 && !p->pollPlace && p->joined + s.helloMs > now)
        due = std::min(due, p->joined + s.helloMs);
    // Never due again in the turn that looked (a seat past its bound goes in this one's timers).
    loop.Schedule(&p->timer, p->overBound ? now : std::max(due, now + 1));
}

void GameServerImpl::SeatDue(Player* p, int64_t now)
{
    Game* g = (Game*)p->timer.context;
    if (!g)
        for (auto& game : games)
            if (FindPlayer(game.get(), p->index) == p)
                g = game.get();
    p->timer.context = g;
    if (!g)
        return;
    if (p->tcpOut.empty() && p->pollOut.empty())
        p->lastTaken = now;
    // A seat goes for its own silence (nothing heard, or its records left untaken, that long), and
    // for a backlog past its bound or one that has not drained in time, as if silent.
    bool stuck = p->overBound || (p->drainFrom && now - p->drainFrom >= s.drainMs);
    if (stuck || now - p->lastHeard > s.silenceMs || now - p->lastTaken > s.silenceMs) {
        counters->linksDropped++;
        if (stuck)
            counters->backlogsDropped++;
        RemovePlayer(g, p, QORMULTICLIENT_SERVER_PLAYER_TIMED_OUT);
        ReleaseSeat(p);
        return;
    }
    // A seat at its hello deadline without a link takes its place among those on polls alone.
    if (p->fd < 0 && !p->pollPlace && now - p->joined >= s.helloMs)
        pollSeatsDue = true;
    ScheduleSeat(p, now);
}

void GameServerImpl::ScheduleGame(Game* g, int64_t now)
{
    g->timer.kind = kTimerGame;
    g->timer.owner = g;
    // When Tick has something to do in the game's phase; the records and leaves that make it act
    // sooner (the last statistics, the last click) bring the game to its turn themselves.
    int64_t due = g->phaseStart;
    switch (g->phase) {
    case Game::PLAYING:
        due += s.roundMs;
        break;
    case Game::WAITING_STATS:
        due += s.statsWaitMs;
        break;
    case Game::DISPLAY:
        due += g->warned ? s.displayMs : s.displayMs - s.warningMs;
        break;
    }
    loop.Schedule(&g->timer, std::max(due, now + 1));
}

void GameServerImpl::GameDue(Game* g, int64_t now)
{
    g->timer.kind = kTimerGame;
    g->timer.owner = g;
    loop.ScheduleBy(&g->timer, now);
}

void GameServerImpl::GameTurn(Game* g, int64_t now)
{
    if (g->players.empty())
        return;
    Tick(g, now);
    ScheduleGame(g, now);
}

void GameServerImpl::AfterLeaves(int64_t now)
{
    // The games seats left have their turn now (a leave may end a phase: the others all sent their
    // statistics, or clicked on), and a game left empty goes.
    seatsLeft = false;
    RunTimers(now);
    games.erase(std::remove_if(games.begin(), games.end(),
                    [](const std::unique_ptr<Game>& game) { return game->players.empty(); }),
        games.end());
}

// ---- the records going out, and the budget ----

size_t GameServerImpl::Waiting(const Player* p)
{
    return p->tcpOut.size() + p->pollOut.size();
}

void GameServerImpl::Account(Player* p)
{
    p->share.Attach(&budget);
    p->share.Set(KeepSmall(p->tcpIn) + KeepSmall(p->tcpOut) + KeepSmall(p->pollOut));
}

void GameServerImpl::Account(HttpConn& c)
{
    c.share.Set(KeepSmall(c.in) + KeepSmall(c.out));
}

void GameServerImpl::Queued(Player* p, bool wasEmpty, int64_t now)
{
    p->timer.kind = kTimerSeat;
    p->timer.owner = p;
    Account(p);
    if (wasEmpty)
        p->lastTaken = now;
    size_t waiting = Waiting(p);
    if (waiting > kLinkBound && !p->overBound) {
        // Past its bound the seat goes at this turn's end, with nothing more queued for it.
        p->overBound = true;
        loop.Schedule(&p->timer, now);
    } else if (waiting > kDrainMark && !p->drainFrom) {
        p->drainFrom = now;
        loop.ScheduleBy(&p->timer, now + s.drainMs);
    } else if (!p->timer.Scheduled()) {
        ScheduleSeat(p, now);
    }
    if (p->fd >= 0 && !p->flushing && !p->wantOut) {
        p->flushing = true;
        flushDue.push_back(p);
    }
}

void GameServerImpl::Took(Player* p)
{
    Account(p);
    if (Waiting(p) <= kDrainMark)
        p->drainFrom = 0;
}

void GameServerImpl::ReleaseSeat(Player* p)
{
    // A seat let go holds nothing until it is freed: its backlog is what made it go.
    std::string().swap(p->tcpIn);
    std::string().swap(p->tcpOut);
    std::string().swap(p->pollOut);
    p->share.Set(0);
}

void GameServerImpl::FlushDue()
{
    // Each seat's flush may queue more (a lost link's notices to its mates): the list may grow.
    for (size_t i = 0; i < flushDue.size(); ++i) {
        Player* p = flushDue[i];
        p->flushing = false;
        Game* g = (Game*)p->timer.context;
        if (p->fd < 0 || !g)
            continue;
        FlushPlayer(g, p);
        if (p->fd >= 0 && !p->tcpOut.empty() && !p->wantOut) {
            p->wantOut = true;
            loop.Watch(p->fd, CEventLoop::kInput | CEventLoop::kOutput, Tag(kLinkSeat, p));
        }
    }
    flushDue.clear();
}

void GameServerImpl::ServeSeat(Player* p, const LoopEvent& e, int64_t now)
{
    // A seat removed earlier in this turn has closed its link.
    Game* g = (Game*)p->timer.context;
    if (p->fd < 0 || !g)
        return;
    if (e.readable)
        ReadPlayer(g, p, now);
    if (e.writable && p->fd >= 0) {
        FlushPlayer(g, p);
        if (p->fd >= 0 && p->tcpOut.empty()) {
            p->wantOut = false;
            loop.Watch(p->fd, CEventLoop::kInput, Tag(kLinkSeat, p));
        }
    }
}

void GameServerImpl::KeepBudget()
{
    if (!budget.Over())
        return;
    // Past the whole server's budget, the links holding the most go first until it is kept: a flood
    // costs its own links, and a quiet player's holds next to nothing.
    struct Holder {
        size_t held;
        Game* g;
        Player* p;
        HttpConn* c;
        bool operator<(const Holder& o) const { return held > o.held; }
    };
    std::vector<Holder> holders;
    for (auto& g : games)
        for (auto& p : g->players)
            if (p->share.Held())
                holders.push_back({ p->share.Held(), g.get(), p.get(), nullptr });
    for (auto& c : http)
        if (c.fd >= 0 && c.share.Held())
            holders.push_back({ c.share.Held(), nullptr, nullptr, &c });
    std::sort(holders.begin(), holders.end());
    for (const Holder& h : holders) {
        if (!budget.Over())
            break;
        counters->backlogsDropped++;
        if (h.c) {
            CloseLink(*h.c);
            continue;
        }
        counters->linksDropped++;
        RemovePlayer(h.g, h.p, QORMULTICLIENT_SERVER_PLAYER_TIMED_OUT);
        ReleaseSeat(h.p);
    }
}

// ---- links coming and going ----

void GameServerImpl::CloseLink(HttpConn& c)
{
    if (c.fd >= 0)
        close(c.fd);
    c.fd = -1;
    std::string().swap(c.in);
    std::string().swap(c.out);
    c.share.Set(0);
    loop.Cancel(&c.timer);
    linksClosed = true;
}

void GameServerImpl::CloseLink(TcpConn& c)
{
    if (c.fd >= 0)
        close(c.fd);
    c.fd = -1;
    loop.Cancel(&c.timer);
    linksClosed = true;
}

void GameServerImpl::AcceptHttp(int64_t now)
{
    LinkCounts counts;
    CountLinks(http, &counts);
    // A turn takes what the listen queue holds, never more: a flood of connections waits its turn.
    for (int k = 0; k < kAcceptsPerTurn; ++k) {
        sockaddr_in peer {};
        socklen_t peerLen = sizeof(peer);
        int fd = accept4(httpListen, (sockaddr*)&peer, &peerLen, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            break;
        if (!MakeRoom(http, counts, peer.sin_addr.s_addr)) {
            close(fd);
            counters->refused++;
            continue;
        }
        http.emplace_back();
        HttpConn& c = http.back();
        c.fd = fd;
        c.peer = peer.sin_addr.s_addr;
        c.nets = NetsOf(c.peer);
        c.opened = now;
        c.mayWait = true;
        c.share.Attach(&budget);
        c.timer.kind = kTimerHttp;
        c.timer.owner = &c;
        loop.Schedule(&c.timer, now + std::min(s.helloMs, kHttpIdleMs) + 1);
        loop.Watch(fd, CEventLoop::kInput, Tag(kLinkHttp, &c));
    }
}

void GameServerImpl::AcceptTcp(int64_t now)
{
    LinkCounts counts;
    CountLinks(pending, &counts);
    for (int k = 0; k < kAcceptsPerTurn; ++k) {
        sockaddr_in peer {};
        socklen_t peerLen = sizeof(peer);
        int fd = accept4(tcpListen, (sockaddr*)&peer, &peerLen, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            break;
        if (!MakeRoom(pending, counts, peer.sin_addr.s_addr)) {
            close(fd);
            counters->refused++;
            continue;
        }
        int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        pending.emplace_back();
        TcpConn& c = pending.back();
        c.fd = fd;
        c.peer = peer.sin_addr.s_addr;
        c.proxied = s.trustedProxies.Trusts((const sockaddr*)&peer);
        c.opened = now;
        c.timer.kind = kTimerPending;
        c.timer.owner = &c;
        loop.Schedule(&c.timer, now + s.helloMs + 1);
        loop.Watch(fd, CEventLoop::kInput, Tag(kLinkPending, &c));
    }
}

void GameServerImpl::LinkSeat(Game* g, Player* p, int64_t now)
{
    // The hello's link is the seat's from now on.
    p->timer.context = g;
    loop.Watch(p->fd, CEventLoop::kInput, Tag(kLinkSeat, p));
    p->wantOut = false;
    Queued(p, false, now);
    GameDue(g, now);
}

void GameServerImpl::ServeHttpLink(HttpConn& c, const LoopEvent& e, int64_t now)
{
    if (c.fd < 0)
        return;
    if (!c.replied && e.readable) {
        char buf[16384];
        ssize_t n = recv(c.fd, buf, sizeof(buf), 0);
        if (n <= 0) {
            if (n == 0 || (errno != EAGAIN && errno != EINTR))
                CloseLink(c);
            return;
        }
        c.in.append(buf, (size_t)n);
        Account(c);
        if (c.in.size() > kMaxHttpRequest + 8192) {
            CloseLink(c);
            return;
        }
        ServeHttp(c, now);
        return;
    }
    // An answer waiting for room; a hang-up comes as input, and the send then tells it.
    if (c.replied && (e.writable || e.readable))
        SendAnswer(c);
}

void GameServerImpl::Answered(HttpConn& c)
{
    c.replied = true;
    Account(c);
    loop.ScheduleBy(&c.timer, c.opened + kHttpIdleMs + 1);
    SendAnswer(c);
}

void GameServerImpl::SendAnswer(HttpConn& c)
{
    if (c.fd < 0)
        return;
    ssize_t n = send(c.fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_NOSIGNAL);
    if (n > 0)
        c.sent += (size_t)n;
    if (c.sent >= c.out.size() || (n < 0 && errno != EAGAIN && errno != EINTR))
        CloseLink(c);
    else
        loop.Watch(c.fd, CEventLoop::kOutput, Tag(kLinkHttp, &c));
}

} // namespace lexserver
