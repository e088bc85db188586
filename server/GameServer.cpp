// The party match and game server's public face: its bounds as options, start and stop, and what a
// host program asks of it. The rules the game leaves to the server are written down in
// docs/architecture.md. Joins and who gives way are in GameServerAdmission.cpp, the rounds and the
// referee in GameServerTable.cpp, the lifetime records and their store in GameServerLife.cpp, the
// sending in GameServerSend.cpp, the links in GameServerLinks.cpp, and the event loop with its
// deadlines and memory budget in GameServerLoop.cpp.
#include "GameServer.h"
#include "GameServerImpl.h"

namespace lexserver {

namespace {

// One row ties an option's name to the GameServerLimits member it sets, so GameServerLimitsOption
// can serve them all with one loop. With the row for scored minutes, the value "10" is checked
// against 1440 and stored as 10 * 60000 = 600000 ms.
struct LimitOption {
    const char* name;
    int GameServerLimits::*value;
    // In the option's own unit, and checked before scaling. It also keeps the product within an
    // int: the largest in the table is 1440 * 60000 = 86400000.
    int max;
    int scale; // the option's unit in the limit's (seconds in milliseconds)
};

// A new bound needs a row here and its own lines and argument in GameServerLimitsHelp, which does
// not read this table. The 60000 games allowed match the number after which MatchGame starts the
// game ids at 1 again.
const LimitOption kLimitOptions[] = {
    { "--party-max-games", &GameServerLimits::maxGames, 60000, 1 },
    { "--party-scored-minutes", &GameServerLimits::scoredMs, 1440, 60000 },
    { "--party-max-links", &GameServerLimits::maxConnections, 1000000, 1 },
    { "--party-links-per-address", &GameServerLimits::maxPerAddress, 1000000, 1 },
    { "--party-seats-per-address", &GameServerLimits::maxSeatsPerAddress, 1000000, 1 },
    { "--party-games-per-address", &GameServerLimits::maxGamesPerAddress, 60000, 1 },
    { "--party-poll-seats-per-address", &GameServerLimits::maxPollSeatsPerAddress, 1000000, 1 },
    { "--party-poll-seats", &GameServerLimits::maxPollSeats, 1000000, 1 },
    { "--party-hello-seconds", &GameServerLimits::helloMs, 3600, 1000 },
    { "--party-standings-seconds", &GameServerLimits::displayMs, 3600, 1000 },
    { "--party-memory-mb", &GameServerLimits::memoryMb, 1048576, 1 },
};

} // namespace

const char* GameServerLimitsHelp()
{
    // The caller gets a pointer to this buffer, which stays valid after the return and must not be
    // freed.
    static char text[8192];
    // Freshly built settings, so the text shows the defaults and not what a running server was
    // given.
    GameServerSettings d;
    // The arguments follow the order of the text, which is not that of kLimitOptions: the hello
    // time comes before the seats here. Times are turned back from milliseconds into the unit the
    // option takes.
    snprintf(text, sizeof(text),
        "Party server bounds (what the party ports hold for clients at most):\n"
        "  --party-max-games N        games at once (default %d), every join counted; when all are taken, a\n"
        "                             newcomer's network takes the place of a game of the network holding the\n"
        "                             most, scored in or not, once that network holds more than its share: the\n"
        "                             games over the networks holding any, the newcomer's counted, and the\n"
        "                             newcomer's own network would not be past its share with one more. The game\n"
        "                             that goes has every seat of that network; a table of players of several\n"
        "                             networks never gives way. Else the join is refused\n"
        "  --party-scored-minutes N   of a network's games, those with a word credited within this go last (default %d)\n"
        "  --party-max-links N        HTTP links, and TCP links waiting for their hello, each (default %d); when\n"
        "                             they are all taken, the oldest silent link of the address holding the most\n"
        "                             makes room for a new one\n"
        "  --party-links-per-address N  of those from one address (default %d); past it, its own oldest goes\n"
        "  --party-hello-seconds N    an HTTP link must bring its request, a TCP link its hello, within this (default %d)\n"
        "  --party-seats-per-address N  players seated from one address (default %d)\n"
        "  --party-games-per-address N  games the seats of one address sit in (default %d)\n"
        "  --party-poll-seats-per-address N  seats of one address kept by polls alone, without a TCP link (default %d)\n"
        "  --party-poll-seats N       seats kept by polls alone on the whole server (default %d): a seat takes one\n"
        "                             only when it has not said its hello on the TCP port by its deadline. The last\n"
        "                             quarter is only for a client whose network holds none; when they are all\n"
        "                             taken, the seat takes the place of the seat longest without a word of the\n"
        "                             network holding the most, else it goes\n"
        "  --party-standings-seconds N  how long a round's standings show before the next round starts, unless\n"
        "                             every player clicks on first (default %d)\n"
        "  --party-memory-mb N        what the party links' buffers hold in all, in MiB (default %d): the records\n"
        "                             waiting for the players and the HTTP requests and answers; past it the links\n"
        "                             holding the most are dropped until it is kept\n"
        "  Fair shares of the whole server's games and poll-only seats: a client counts by its address and\n"
        "  its networks, IPv4 by /24 and /16, IPv6 by /64, /56 and /48, looked for from the widest network\n"
        "  down. A network gives way only when it holds more than the newcomer's would with the new game or\n"
        "  seat: a seat of the network holding the most, or a game of it as above; the seats that give way\n"
        "  are told they timed out.\n"
        "  Past %zu kB of records waiting for a player, the oldest of the other players' messages to it go.\n"
        "  A player whose records pass %zu kB, or stay past %zu kB for %d s, is dropped as if silent; so is\n"
        "  one silent for %d s. A request for the game's state while the answer to the last one still waits\n"
        "  is answered by it. The server keeps the lifetime records of at most %d players not seated, each\n"
        "  for %d s after its last use.\n",
        d.maxGames, d.scoredMs / 60000, d.maxConnections, d.maxPerAddress, d.helloMs / 1000, d.maxSeatsPerAddress, d.maxGamesPerAddress,
        d.maxPollSeatsPerAddress, d.maxPollSeats, d.displayMs / 1000, d.memoryMb, kMaxPending / 1024, kLinkBound / 1024,
        kDrainMark / 1024, d.drainMs / 1000, d.silenceMs / 1000, d.maxLifeRecords, d.lifeExpiryMs / 1000);
    return text;
}

// Returns 1 when the option was taken, -1 when it is one of these but its value is missing or out
// of range, and 0 when the name is unknown, so the caller can try it elsewhere. The limits change
// only on 1.
int GameServerLimitsOption(const char* option, const char* value, GameServerLimits* limits)
{
    for (const LimitOption& o : kLimitOptions) {
        if (strcmp(option, o.name) != 0)
            continue;
        char* end = nullptr;
        long n = value ? strtol(value, &end, 10) : 0;
        // A null value is tested first, since end is then still null. "12x" fails because strtol
        // stops at the x, and a number too big for a long comes back as the largest long, which is
        // past every max.
        if (!value || !*value || *end || n < 1 || n > o.max)
            return -1;
        limits->*o.value = (int)n * o.scale;
        return 1;
    }
    return 0;
}

CGameServer::CGameServer()
    : m_pImpl(new Impl)
{
    // The counters belong to this object and the Impl only points at them; the address holds
    // because the class cannot be copied.
    m_pImpl->counters = &m_Counters;
}

CGameServer::~CGameServer()
{
    // Destroying a std::thread that is still joinable ends the program, and the loop works on the
    // Impl about to be freed.
    Stop();
}

bool CGameServer::Start(const GameServerSettings& settings)
{
    // A second Start replaces the running server. The old loop is joined before its settings are
    // overwritten, and if this Start then fails, the server stays stopped.
    Stop();
    Impl& im = *m_pImpl;
    im.s = settings;
    // Keys already loaded are kept and the file is then not read; an empty file name skips the
    // step.
    if (!settings.keyFile.empty() && !QorEncryptHasKeys() && !QorEncryptLoadKeyFile(settings.keyFile.c_str())) {
        fprintf(stderr, "game server: cannot read the scrambler key %s\n", settings.keyFile.c_str());
        return false;
    }
    im.httpListen = Listen(settings.bindAddress, settings.httpPort, &m_nHttpPort);
    im.tcpListen = Listen(settings.bindAddress, settings.tcpPort, &m_nTcpPort);
    // Both ports or neither: if one cannot be opened, the other is closed again.
    if (im.httpListen < 0 || im.tcpListen < 0) {
        if (im.httpListen >= 0)
            close(im.httpListen);
        if (im.tcpListen >= 0)
            close(im.tcpListen);
        // Marks them closed, so a later Stop does not close a number the system may have given to
        // something else.
        im.httpListen = im.tcpListen = -1;
        return false;
    }
    im.m_nHttpPort = m_nHttpPort;
    // Greet puts this port in each join answer, so it is set before the loop can seat anyone.
    im.m_nTcpPort = m_nTcpPort;
    im.StartStore();
    // An earlier Stop leaves the flag true; it must be cleared before the new thread can read it.
    m_bStop = false;
    m_Thread = std::thread(&CGameServer::Run, this);
    return true;
}

void CGameServer::Stop()
{
    // The join comes before the lock is taken below, because the loop needs that lock to finish
    // its turn. For the same reason Stop must not be called from the loop's own thread or with the
    // lock held.
    if (m_Thread.joinable()) {
        m_bStop = true;
        m_Thread.join();
    }
    Impl& im = *m_pImpl;
    im.StopStore();
    std::lock_guard<std::mutex> g(im.lock);
    for (auto& c : im.http)
        if (c.fd >= 0)
            close(c.fd);
    for (auto& c : im.pending)
        if (c.fd >= 0)
            close(c.fd);
    // A seat kept by polls has no descriptor (fd below 0). The seats go without RemovePlayer, so
    // no leave notices are sent.
    for (auto& game : im.games)
        for (auto& p : game->players)
            if (p->fd >= 0)
                close(p->fd);
    im.http.clear();
    im.pending.clear();
    im.games.clear();
    // These players were taken out by RemovePlayer, which had already closed their links; only
    // their memory is left to free.
    im.gone.clear();
    im.loading.clear();
    if (im.httpListen >= 0)
        close(im.httpListen);
    if (im.tcpListen >= 0)
        close(im.tcpListen);
    im.httpListen = im.tcpListen = -1;
}

std::string CGameServer::HttpHost() const
{
    std::lock_guard<std::mutex> g(m_pImpl->lock);
    return m_pImpl->HttpHostLocked();
}

std::string CGameServer::HandleHttpBody(const std::string& body)
{
    // The body is answered on the caller's thread, taking turns with the loop. The mutex is not
    // recursive, so a caller must not hold it already.
    std::lock_guard<std::mutex> g(m_pImpl->lock);
    return m_pImpl->HandleBody(body, NowMs());
}

// Gives false when there is no record or the store's loader returns zero or less, and out is then
// untouched. A null out just asks whether there is one.
bool CGameServer::GetLifeStats(const std::string& qorid, GameServerLifeStats* out)
{
    GameServerLifeStats l;
    // Stays empty when the record is taken from memory, which is how the code below knows to skip
    // the store. Otherwise it is a copy, callable once the lock is released.
    std::function<int(const std::string&, GameServerLifeStats*)> load;
    {
        std::lock_guard<std::mutex> g(m_pImpl->lock);
        auto it = m_pImpl->life.find(qorid);
        // With a host store, a record held here is the store's only while its player is seated.
        if (it != m_pImpl->life.end() && it->second.known && (!m_pImpl->Stored() || m_pImpl->Seated(qorid)))
            l = it->second.stats;
        else
            load = m_pImpl->s.loadLife;
        // An empty loader alone does not mean failure: it is also empty when l has just been
        // filled from memory.
        if (!load && it == m_pImpl->life.end())
            return false;
    }
    // The store is read outside the loop's lock, so the loop goes on meanwhile.
    if (load && load(qorid, &l) <= 0)
        return false;
    if (out)
        *out = l;
    return true;
}

// Counts every game on the list, even one whose players have all left and which is not yet
// removed; MatchGame counts only those with seats.
int CGameServer::NumGames()
{
    std::lock_guard<std::mutex> g(m_pImpl->lock);
    return (int)m_pImpl->games.size();
}

// Counts seats on TCP and on polls alike; a player RemovePlayer has taken out no longer counts,
// even before it is freed.
int CGameServer::NumPlayers()
{
    std::lock_guard<std::mutex> g(m_pImpl->lock);
    int n = 0;
    for (auto& game : m_pImpl->games)
        n += (int)game->players.size();
    return n;
}

} // namespace lexserver
