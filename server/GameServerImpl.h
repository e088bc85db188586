// The party game server's inside, shared by its source files: the wire constants and helpers, the
// players, games and links it holds, and the server's state with its steps. CGameServer (GameServer.h)
// owns one; its steps are in GameServerAdmission.cpp (joins, shares), GameServerTable.cpp (rounds,
// the referee), GameServerLife.cpp (lifetime records, the store), GameServerSend.cpp (sending) and
// GameServerLinks.cpp (the HTTP and TCP links), GameServerLoop.cpp (the event loop, its deadlines and
// the memory budget).
#pragma once
#include "EventLoop.h"
#include "core/kit/LittleEndian.h"
#include "GameServerTypes.h"
#include "HttpHead.h"
#include "LinkBudget.h"
#include "PartyRules.h"
#include "ServerRandom.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <set>
#include <tuple>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/web/QorEncrypt.h"
#include "core/web/QorHTTPChars.h"
#include "core/party/QorMultiClientWire.h"
#include "core/web/WebWire.h"

namespace lexserver {

const size_t kMaxHttpRequest = 256 * 1024;
// Bytes waiting for one player past which the oldest of the other players' messages to it go (the
// seat's own notices and rounds never do), down to three quarters of it.
const size_t kMaxPending = 96 * 1024;
// Bytes waiting for one player past which its link goes at once, and past which it goes when they
// have not drained below it within GameServerSettings::drainMs, as if the player were silent.
const size_t kLinkBound = 192 * 1024;
const size_t kDrainMark = 64 * 1024;
const int kPollReplyRoom = 32768 - 16; // the client's reply buffer less the reply head
const int kMaxPlayers = 4;
const int kMaxIndex = 32000; // seat numbers in a game run 1..kMaxIndex (the records' 16-bit words)
const int kHttpIdleMs = 10000;
const int kAcceptsPerTurn = 256; // the listen queue's length
const size_t kMaxIdLength = 63;
const size_t kMaxQueuedRenames = 4096; // store changes waiting before a join's rename is let go
const size_t kMaxEnemies = 16; // muted players one player keeps (a game has three others)
const char* const kPartyPath = WIRE_RELATIVE(WIRE_PATH_MULTIGAME);

inline int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

inline std::string Field(const std::map<std::string, std::string>& f, const char* key)
{
    auto it = f.find(key);
    return it == f.end() ? std::string() : it->second;
}

// A field's whole number within -65536..65536 (a game's or a seat's number, which the records hold in
// 16 bits), or 0 when it is none or lies outside.
inline int FieldNumber(const std::map<std::string, std::string>& f, const char* key)
{
    std::string text = Field(f, key);
    char* end = nullptr;
    long n = text.empty() ? 0 : strtol(text.c_str(), &end, 10);
    return text.empty() || *end || n < -65536 || n > 65536 ? 0 : (int)n;
}

// The form's key=value pairs; values unescaped.
inline std::map<std::string, std::string> ParseForm(const std::string& text)
{
    std::map<std::string, std::string> out;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t amp = text.find('&', pos);
        std::string pair = text.substr(pos, amp == std::string::npos ? std::string::npos : amp - pos);
        size_t eq = pair.find('=');
        if (eq != std::string::npos) {
            std::string value = pair.substr(eq + 1);
            std::vector<char> decoded(value.size() + 1);
            if (QorDecodeSpecialHTTPChars(value.c_str(), decoded.data(), (int)decoded.size()) == 1)
                value = decoded.data();
            out[pair.substr(0, eq)] = value;
        }
        if (amp == std::string::npos)
            break;
        pos = amp + 1;
    }
    return out;
}

inline void AppendRecord(std::string& out, int type, int word2, int word3, const void* payload, int length)
{
    unsigned char buf[QORMULTICLIENT_RECORD_HEADER + QORMULTICLIENT_MAX_RECORD_LENGTH];
    if (length > QORMULTICLIENT_MAX_RECORD_LENGTH - 6)
        length = QORMULTICLIENT_MAX_RECORD_LENGTH - 6;
    int n = QorMultiClientWriteRecord(buf, type, word2, word3, payload, length);
    out.append((const char*)buf, (size_t)n);
}

inline std::string IntPayload(int value)
{
    unsigned char b[4];
    QorMultiClientPutInt(b, value);
    return std::string((const char*)b, 4);
}

// The two networks around a client's address that the whole-server bounds count it by as well as by
// the address itself: an IPv4 address's /16 and /24, an IPv6 address's /48 and /56 (the /64 is the
// address), the wider first; each a key of its own (0: not known).
struct PeerNets {
    uint64_t net[2] = { 0, 0 };
};
// An IPv4 address's networks (s_addr, in network order).
PeerNets NetsOf(uint32_t address);

inline void SetNonBlocking(int fd)
{
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL, 0) | O_NONBLOCK);
}

inline int Listen(const std::string& address, int port, int* boundPort)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    sockaddr_in sa;
    memset(&sa, 0, sizeof(sa));
    sa.sin_family = AF_INET;
    sa.sin_port = htons((uint16_t)port);
    if (inet_pton(AF_INET, address.c_str(), &sa.sin_addr) != 1 || bind(fd, (sockaddr*)&sa, sizeof(sa)) != 0
        || listen(fd, 256) != 0) {
        fprintf(stderr, "game server: cannot listen on %s:%d: %s\n", address.c_str(), port, strerror(errno));
        close(fd);
        return -1;
    }
    socklen_t len = sizeof(sa);
    getsockname(fd, (sockaddr*)&sa, &len);
    *boundPort = ntohs(sa.sin_port);
    SetNonBlocking(fd);
    return fd;
}

struct Player {
    int index = 0;
    int64_t unique = 0;
    int64_t join1 = 0, join2 = 0;
    std::string qorid, name; // qorid empty for a guest: a join that could not show the ID was its own
    int avatar = 0;
    int fd = -1; // the TCP link once the hello came
    uint32_t peer = 0; // the IPv4 address the join came from, 0 when not known
    PeerNets nets; // and its networks
    int64_t joined = 0;
    // A seat that has not said its hello by its deadline lives on polls alone, and holds a place
    // among those seats from then on.
    bool pollPlace = false;
    int64_t lastWord = 0; // its last credited word, or its join: the seat idle longest goes first
    std::string tcpIn, tcpOut;
    std::string pollOut; // records waiting for the next HTTP poll
    // Bytes ever queued for the player and ever taken by it (sent, or given to a poll): a record
    // queued at a count is out once the taken count reaches it.
    uint64_t outQueued = 0, outTaken = 0;
    size_t tcpCut = 0; // bytes at the front of tcpOut that are the rest of a record partly sent
    int64_t lastTaken = 0; // when the player last took its records, or had none waiting
    int64_t lastHeard = 0;
    bool inRound = false; // took part in the round being played
    bool sentRoundEnd = false;
    bool clicked = false;
    std::vector<int> enemies;
    PartyRoundFigures figures;
    PartySeatStats stats; // what its mates are sent of its session and lifetime with its words
    // The seat's last word update of the round in play that the server checked, as the game message
    // the others were sent (the server's own figures): a player who asks for the game state gets it
    // again, so a window that was away shows what this seat did.
    std::string lastUpdate;
    bool firstParty = false; // this server had never seen the player before the join
    // The loop's (GameServerLoop.cpp): the seat's deadline (silence, hello, a backlog that does not
    // drain; its context is the seat's game), its part of the memory budget, when its backlog went
    // past kDrainMark (0: below it), its state answer still waiting (the outQueued count it ends
    // at: a request for the state while it waits is answered by it), and its link's output.
    CLoopTimer timer;
    CBudgetShare share;
    int64_t drainFrom = 0;
    uint64_t stateQueuedTo = 0;
    bool overBound = false; // past kLinkBound: it goes at the turn's end, and nothing more is queued
    bool flushing = false; // in the loop's list of links to send on
    bool wantOut = false; // its link is watched for room to send the rest
    // The seat's poll token: the two join values, as the client sends them back.
    std::string PollToken() const
    {
        char t[40];
        snprintf(t, sizeof(t), "%016llX%016llX", (unsigned long long)join1, (unsigned long long)join2);
        return t;
    }
};

struct Game {
    enum Phase { PLAYING, WAITING_STATS, DISPLAY };
    int id = 0;
    std::string code; // the game code, empty for open games
    bool onlyOneOrEmpty = false;
    std::vector<std::unique_ptr<Player>> players;
    Phase phase = PLAYING;
    int phraseCursor = 0;
    GameServerPhrase phrase;
    // The round in play by its own number, which every round's deal, round-end notices and updates
    // carry: a round is told from the one before by it, whatever its phrase.
    int round = 0;
    uint32_t revealed = 0; // the phrase's letters (A..Z as bits 0..25) the credited words revealed
    int64_t phaseStart = 0;
    bool warned = false;
    int nextIndex = 1;
    // The numbers of seats that have gone, while someone could still name them: a number is given
    // again only once the notices of its leave are out to every seat that was told and a player's
    // records written before the notice came have had their time to arrive (the silence limit).
    struct Retired {
        int index = 0;
        int64_t leftAt = 0;
        std::vector<std::pair<int64_t, uint64_t>> told; // each seat told (its unique) and its queued count
    };
    std::deque<Retired> retired; // in the order of the leaves
    std::set<int> retiredIndexes;
    std::string sessionId;
    // When a word was last credited in it (0: never): a game played in lately never makes room.
    int64_t lastScored = 0;
    bool closed = false; // gave way to a newcomer: takes no one, and goes at the turn's end
    CLoopTimer timer; // its phase's end (GameServerLoop.cpp)
};

struct TcpConn {
    int fd = -1;
    uint32_t peer = 0; // the client's IPv4 address
    bool proxied = false; // from a trusted proxy, whose PROXY header has yet to come
    std::string in;
    int64_t opened = 0;
    CLoopTimer timer; // its hello's deadline
};

struct HttpConn {
    int fd = -1;
    uint32_t peer = 0;
    PeerNets nets;
    std::string in, out;
    size_t sent = 0;
    bool replied = false;
    bool sentContinue = false;
    int64_t opened = 0;
    // A link of the loop's own, whose request may wait for the store; and the player whose record
    // it waits for (empty when it does not).
    bool mayWait = false;
    std::string waitingFor;
    // The loop's: its deadline, its part of the memory budget, and its head as it came.
    CLoopTimer timer;
    CBudgetShare share;
    CHttpHeadReader head;
    bool headTaken = false; // its head's fields are taken (its client named by a proxy)
};

struct GameServerImpl {
    GameServerSettings s;
    GameServerCounters* counters = nullptr;
    std::mutex lock;
    // Before every link, seat and game, so that it outlives their timers and budget shares.
    CEventLoop loop;
    CMemoryBudget budget;
    int httpListen = -1, tcpListen = -1;
    std::list<HttpConn> http;
    std::list<TcpConn> pending; // TCP links before their hello
    std::vector<std::unique_ptr<Game>> games;
    std::vector<std::unique_ptr<Player>> gone; // removed this turn, freed at the start of the next
    // Lifetime records: with a host store, the seated players' records as the store last gave them
    // (shown to the players, never written back); without one, every record of players seen lately.
    struct LifeEntry {
        GameServerLifeStats stats;
        int64_t used = 0;
        bool known = true; // false: the store could not be read
    };
    std::map<std::string, LifeEntry> life;
    GameServerLifeStats guestLife; // what Life gives a guest (an empty ID): nothing, afresh each time
    // The rounds each ID may still record (kPartyRecordedRounds): the time its allowance is spent
    // until, in 1/(kPartyRecordedRounds - kPartyRecordBurst) ms, each recorded round spending one
    // span. An ID whose time has come has its whole allowance and is let go.
    std::map<std::string, int64_t> recordSpent;
    // Whether a round of the ID is recorded now, which spends one round of its allowance.
    bool MayRecord(const std::string& qorid, int64_t now);
    std::set<std::string> loading; // records asked of the store and not back yet

    // ---- the store threads ----
    // Two, each running its jobs in order: the reads a join waits for, and the changes, which may
    // wait behind the web services' writes without holding a join up. A job may hand a result back,
    // which the loop runs under `lock`.
    enum { kStoreReads, kStoreWrites, kStoreThreads };
    std::thread storeThreads[kStoreThreads];
    std::mutex storeLock;
    std::condition_variable storeWake[kStoreThreads];
    std::deque<std::function<void()>> storeJobs[kStoreThreads];
    std::vector<std::function<void(int64_t now)>> storeDone;
    bool storeStop = false;
    int wakePipe[2] = { -1, -1 }; // the store threads' nudge to the loop's poll
    bool Stored() const { return (bool)s.loadLife; }
    bool StoreRunning() const { return storeThreads[kStoreReads].joinable(); }
    void StartStore();
    void StopStore();
    void StoreRun(int which);
    // Queues a job for a store thread (run at once when there is none: the calls for tests).
    void ToStore(int which, std::function<void()> job);
    // From the store thread: a result for the loop.
    void FromStore(std::function<void(int64_t now)> result);
    void TakeStoreResults(int64_t now);
    // Whether the loop holds the record of this player, or can have it now; when not, it is asked
    // of the store and the link waits for it (true for a caller without a link, read in its turn).
    bool HaveLife(const std::string& qorid, HttpConn* waiting);
    // The same for a join: whether the install owns the ID (owners, by JoinKey), and the record of
    // an ID it owns.
    std::map<std::string, bool> owners;
    static std::string JoinKey(const std::string& qorid, const std::string& install) { return qorid + '\x01' + install; }
    bool ReadyToJoin(const std::string& qorid, const std::string& install, HttpConn* waiting);
    // Answers the links that waited for this tag (a player ID, or a JoinKey).
    void ServeWaiting(const std::string& tag, int64_t now);
    void LifeArrived(const std::string& qorid, int found, const GameServerLifeStats& l, int64_t now);
    // The changes go to the host's store as one transaction.
    void ChangeLife(const std::vector<GameServerLifeChange>& changes);
    int64_t lastSweep = 0;
    int nextGameId = 1;
    int nextRound = 1; // the server's round numbers, never 0, so no two games' rounds share one

    // ---- sending ----
    void Send(Player* p, int type, int word2, int word3, const std::string& payload);
    void SendAll(Game* g, int type, int word2, int word3, const std::string& payload, Player* except = nullptr);

    Player* FindPlayer(Game* g, int index);
    Game* FindGame(int id);

    // The lifetime record of a player as the loop holds it (HaveLife first, with a host store); for an
    // empty ID (a guest's seat), a blank record that nothing keeps.
    GameServerLifeStats& Life(const std::string& qorid);
    bool Seated(const std::string& qorid);

    // With a host store, drops the records of players no longer seated. Without one, drops them once
    // they are older than the expiry, and the oldest of them past the cap, forgetting their figures.
    void SweepLife(int64_t now);

    static bool SameToken(const std::string& a, const std::string& b);

    std::string JoinedRecord(Game* g, Player* p, bool welcomeFirst);
    // The joined record's bytes: the name and avatar it shows, the lifetime record's rounds, medals
    // and score, and the welcome and the seat's unique number (both 0 for a statistics answer).
    static std::string LifeRecord(
        const std::string& name, int avatar, const GameServerLifeStats& life, bool welcome, int64_t unique);

    // The round's phrase with the seat's deal: `fresh` deals the seat's grid for the round, else the
    // deal is one its board may start over on.
    std::string NextRoundPayload(Game* g, Player* p, bool fresh);
    // The round-end notices' payload: the phrase's id and the round's number.
    std::string RoundPayload(Game* g);

    // ---- rounds ----
    void StartRound(Game* g, int64_t now);

    void EndRound(Game* g, int64_t now);

    // The medals come from the figures this server relayed, never from a player's own count.
    void ShowStandings(Game* g, int64_t now);

    void Tick(Game* g, int64_t now);

    // ---- players ----
    // Lets go of the retired numbers nobody can name any more, oldest first; and the seat number a
    // join takes in the game: neither held by a seat nor retired. 0 when every number is.
    void FreeRetired(Game* g, int64_t now);
    int NewIndex(Game* g, int64_t now);
    // The game a join goes to; null when a new one is needed and the server holds its most.
    Game* MatchGame(const std::string& code, bool onlyOneOrEmpty);

    // A join record; the new player, or null (with a refusal queued into refusal).
    // peer: the client address the join came from (0: not known), which holds a few seats at most;
    // install: the install it came from, which must be the one the player ID was issued to.
    Player* Join(const unsigned char* data, int length, const std::string& code, bool onlyOneOrEmpty, int64_t now,
        std::string* refusal, uint32_t peer = 0, const std::string& install = std::string(),
        const PeerNets& nets = PeerNets());
    // Its parts: a refusal queued (null, for the join to return); what one address holds; the
    // lifetime record a seat is shown with, and its name and face into the record; the join answer
    // and the welcomes.
    Player* Refuse(std::string* refusal, const char* why);
    struct AddressHolds {
        int seats = 0, pollSeats = 0;
        std::set<const Game*> games;
    };
    AddressHolds HeldBy(uint32_t peer);
    void TakeLifeAtJoin(Player* p);
    void Greet(Game* g, Player* p, int64_t now);

    // ---- fair shares of the whole-server bounds ----
    // A client counts by its networks, the wider first, and by its address: the key of each.
    static uint64_t ShareKey(const PeerNets& nets, uint32_t peer, int level)
    {
        return level < 2 ? nets.net[level] : peer;
    }
    // When a whole-server bound is full, a newcomer takes the place of something held by a network
    // (or an address) that holds more than the newcomer's would with the new seat or game, looked for
    // at the widest level first.
    // The poll-only seats that hold places, counted by each key at each level for one turn's batch of
    // seats at their deadline, and kept as seats take places and give them up: what a key holds, the
    // key holding the most, and its seat longest without a credited word, each without a pass over
    // all seats.
    struct PollPlaces {
        int placed = 0;
        std::map<uint64_t, int> holds[3];
        std::set<std::pair<int, uint64_t>> byCount[3]; // (what it holds, key)
        std::map<uint64_t, std::set<std::tuple<int64_t, Player*, Game*>>> seats[3]; // by their last word
        void Add(Game* g, Player* p, int by);
        int Holds(int level, uint64_t key) const;
    };
    // The key to make room from at the level or below (the level into *level), with its seat idle
    // longest; false when no key holds more than the newcomer's would with it.
    static bool RoomFrom(const PollPlaces& places, const PeerNets& nets, uint32_t peer, int* level, uint64_t* key);
    // The games: when every one is taken, the network holding the most games gives one up to a
    // newcomer of another network once it holds more than its share (the games over the networks
    // holding any, the newcomer's counted) and more than the newcomer's would with one more, looked
    // for at the widest level first (and none at all once the newcomer's own network would be past its
    // share with one more). The game that goes is one all of whose seats are of that network,
    // scored in or not (one nobody scored in for `scoredMs` first, then the one idle longest); a table
    // of players of several networks never goes. Its seats are told they timed out. False when there
    // is none to let go.
    bool MakeGameRoom(const PeerNets& nets, uint32_t peer, int64_t now);
    // The game of the network (key at level) that gives way: see MakeGameRoom.
    Game* GiveWayGame(int level, uint64_t key, int64_t now);
    // Seats past their hello deadline without a TCP link take a place among the poll-only seats: a
    // free one, one of the last quarter when their network holds none, or the place of the seat idle
    // longest of the network holding the most; else they go, as if timed out. A turn with no seat at
    // its deadline costs one look at each seat.
    void PlacePollSeats(int64_t now);

    void RemovePlayer(Game* g, Player* p, int notice);

    // Takes an update into the server's count when it is for the round in play: a PartyUpdateVerdict.
    // What the others may be sent of it is then p->lastUpdate (empty: nothing).
    int NoteFigures(Game* g, Player* p, const PartyGameMessage& update, int64_t now);
    // The seat's update as the round now stands (PartyStateUpdate): for a board that comes into the
    // round, and for the seat's last update sent again.
    std::string SeatState(Game* g, Player* p);

    // One game message (d, its envelope and data) to one player; chat not to one who muted the sender.
    void Relay(Player* from, Player* to, int type, const unsigned char* d, int length);
    // Past kMaxPending waiting for the player, the oldest messages of other players go: chat and
    // other game messages first, then word updates (each holds the round's totals, so a later one
    // stands for it); a round's final figures, and the server's own records, stay.
    void TrimBacklog(Player* p);

    // One record from a player. False when the player is gone afterwards.
    bool HandleRecord(Game* g, Player* p, int type, int word2, const unsigned char* d, int length, int64_t now);
    // Its parts: a game message or round-end statistics to every other seat (false: refused); a
    // player muted or heard again; and the state a seat asks for (the seats, the round in play).
    bool RelayToAll(Game* g, Player* p, bool roundEnd, const PartyGameMessage& message, const unsigned char* d,
        int length, int64_t now);
    bool TakeEnemy(Player* p, bool add, const unsigned char* d, int length);
    void AnswerState(Game* g, Player* p, const unsigned char* d, int length);

    // ---- HTTP ----
    std::string HandleCheck(const std::map<std::string, std::string>& f);

    // These answer nothing (an empty text) while `conn` waits for the store.
    std::string HandleGetStats(const std::map<std::string, std::string>& f, HttpConn* conn);

    // conn's networks count the join's client; none without it.
    std::string HandlePoll(const std::string& body, int64_t now, uint32_t peer = 0, HttpConn* conn = nullptr);

    std::string HandleBody(const std::string& raw, int64_t now, uint32_t peer = 0, HttpConn* conn = nullptr);

    std::string HttpHostLocked();

    void ServeHttp(HttpConn& c, int64_t now);

    // ---- TCP ----
    // Reads whole records from a buffer; false when the link must go (a record that cannot be framed).
    template <class F>
    bool TakeRecords(std::string& in, F onRecord)
    {
        size_t at = 0;
        bool ok = true;
        while (in.size() - at >= 2) {
            int length = GetUInt16((const unsigned char*)in.data() + at);
            if (length < 6 || length > QORMULTICLIENT_MAX_RECORD_LENGTH) {
                ok = false;
                break;
            }
            if (in.size() - at < (size_t)length + 2)
                break;
            const unsigned char* r = (const unsigned char*)in.data() + at;
            at += (size_t)length + 2;
            if (!onRecord(r, length)) {
                ok = false;
                break;
            }
        }
        in.erase(0, at);
        return ok;
    }

    void PlayerLost(Game* g, Player* p);

    void ReadPlayer(Game* g, Player* p, int64_t now);

    // Handles the whole records a player's link has brought.
    void TakeInput(Game* g, Player* p, int64_t now);

    // The hello names the player by its index and the two join values only it was given.
    void ReadPending(TcpConn& c, int64_t now);

    void FlushPlayer(Game* g, Player* p);

    // ---- the loop (GameServerLoop.cpp) ----
    std::vector<Player*> flushDue; // seats whose TCP link has records to send
    bool pollSeatsDue = false; // a seat came to its hello deadline without a link
    bool seatsLeft = false; // seats were removed since the last turn looked at every game
    bool linksClosed = false; // an HTTP link, or a TCP link before its hello, closed this turn
    bool LoopStart();
    void LoopStop();
    // Everything a turn does once epoll has answered, in order: the ready links, the deadlines due,
    // the poll-only seats' places, the budget, the games due, the records to send.
    void TakeTurn(const std::vector<LoopEvent>& events, int64_t now);
    void RunTimers(int64_t now);
    void ScheduleSeat(Player* p, int64_t now);
    void SeatDue(Player* p, int64_t now);
    // A game's turn (Tick) comes at its phase's end, and at once after its records or its seats moved.
    void ScheduleGame(Game* g, int64_t now);
    void GameDue(Game* g, int64_t now);
    void GameTurn(Game* g, int64_t now);
    // After a turn in which seats left: the games they left have their turn, and the empty ones go.
    void AfterLeaves(int64_t now);
    // What a seat's buffers hold, after each change: the budget's count, the bound, the drain.
    static size_t Waiting(const Player* p);
    void Account(Player* p);
    void Account(HttpConn& c);
    void Queued(Player* p, bool wasEmpty, int64_t now);
    void Took(Player* p);
    void ReleaseSeat(Player* p);
    void FlushDue();
    void ServeSeat(Player* p, const LoopEvent& e, int64_t now);
    // Past the whole server's budget, the links holding the most go until it is kept.
    void KeepBudget();
    void CloseLink(HttpConn& c);
    void CloseLink(TcpConn& c);
    // The seat's hello came on its link, which is watched as the seat's from now on.
    void LinkSeat(Game* g, Player* p, int64_t now);
    // An HTTP link's answer is in c.out: it goes, what the socket does not take at once when it can.
    void Answered(HttpConn& c);
    void SendAnswer(HttpConn& c);
    void AcceptHttp(int64_t now);
    void AcceptTcp(int64_t now);
    // Room for one more link from peer among links of one kind (HTTP links, or TCP links before
    // their hello). At the address's share, its own oldest silent link goes. At the port's cap, the
    // oldest silent link of the address holding the most silent links goes, when that address holds
    // more than the newcomer's would with the new link: a player from a quiet address always gets in,
    // and the holders of many links only trade places among themselves by being refused. False when
    // the new link must be refused. The counts are taken once for a batch of accepts.
    static bool Silent(const HttpConn& c) { return !c.replied; }
    static bool Silent(const TcpConn&) { return true; }
    struct LinkCounts {
        int live = 0;
        std::map<uint32_t, int> all, silent;
    };
    template <class C>
    void CountLinks(const std::list<C>& links, LinkCounts* n)
    {
        *n = LinkCounts();
        for (auto& c : links)
            if (c.fd >= 0) {
                n->live++;
                n->all[c.peer]++;
                if (Silent(c))
                    n->silent[c.peer]++;
            }
    }
    template <class C>
    bool MakeRoom(std::list<C>& links, LinkCounts& n, uint32_t peer)
    {
        uint32_t from = peer;
        if (n.all[peer] < s.maxPerAddress) {
            if (n.live < s.maxConnections) {
                n.live++;
                n.all[peer]++;
                n.silent[peer]++;
                return true;
            }
            int most = 0;
            for (auto& a : n.silent)
                if (a.second > most) {
                    most = a.second;
                    from = a.first;
                }
            if (n.silent[peer] + 1 >= most)
                return false;
        }
        C* oldest = nullptr;
        for (auto& c : links)
            if (c.fd >= 0 && c.peer == from && Silent(c) && (!oldest || c.opened < oldest->opened))
                oldest = &c;
        if (!oldest)
            return false;
        CloseLink(*oldest);
        counters->linksShed++;
        n.all[from]--;
        n.silent[from]--;
        n.all[peer]++;
        n.silent[peer]++;
        return true;
    }
    void ServeHttpLink(HttpConn& c, const LoopEvent& e, int64_t now);

    int m_nTcpPort = 0;
    int m_nHttpPort = 0;
};

} // namespace lexserver
