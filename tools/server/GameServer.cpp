// The party match and game server: matching, joins, relays, rounds, medals, time-outs, over HTTP polls
// and TCP. The rules the game leaves to the server are written down in docs/architecture.md.
#include "GameServer.h"
#include "PartyRules.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <random>
#include <set>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include "game/kit/QorEncrypt.h"
#include "game/online/QorHTTPChars.h"
#include "game/online/QorMultiClient.h"

namespace lexserver {

namespace {

// Runs party games for clients that poll over HTTP or hold a TCP link, with the shared state
// behind one lock. A join gives a player a seat and queues its records for polling; a later TCP
// hello with the same join values moves the seat to the link. Both ways lead to HandleRecord,
// which relays messages, keeps the round's figures and can end the round. Each turn of Run frees
// players removed earlier, polls, reads, applies time-outs and round timers, sends, and drops
// empty games near the end, because the reading steps hold plain pointers to games and players.
const size_t kMaxHttpRequest = 256 * 1024;
const size_t kMaxPending = 1024 * 1024; // bytes waiting for one player before it is dropped
// The reply head "retval=ok&data=" is 15 characters, so taking off 16 leaves one byte over. That
// gives 32752 bytes for records.
const int kPollReplyRoom = 32768 - 16; // the client's reply buffer less the reply head
const int kMaxPlayers = 4;
const int kUpdateSize = 200;
// These types stand in the first two bytes of a game message. Only updates and the two chat kinds
// are looked at here; other types are relayed unread.
const int kGameUpdate = 1001;
const int kGameChat = 1005;
const int kGameFastChat = 1006;
// Counted from the accept, not from the last byte, and used for HTTP links as well as for TCP
// links still waiting for their hello.
const int kHttpIdleMs = 10000;
const size_t kMaxIdLength = 63;
const size_t kMaxEnemies = 16; // muted players one player keeps (a game has three others)
const char kPartyPath[] = "QorLX2MultiGameServer/QorLX2MultiGameServer";

// The steady clock does not jump when the system time is set, so time-outs hold. Its values mean
// something only as differences from one another.
int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A missing key and an empty value look the same to the caller.
std::string Field(const std::map<std::string, std::string>& f, const char* key)
{
    auto it = f.find(key);
    return it == f.end() ? std::string() : it->second;
}

// The form's key=value pairs; values unescaped.
std::map<std::string, std::string> ParseForm(const std::string& text)
{
    std::map<std::string, std::string> out;
    size_t pos = 0;
    // The test allows pos to equal the size, so empty text makes one pass that finds no pair. From
    // "game=3&x&player=2" the result is game and player; x has no equals sign and is dropped. When
    // a key comes twice the last value stays.
    while (pos <= text.size()) {
        size_t amp = text.find('&', pos);
        std::string pair = text.substr(pos, amp == std::string::npos ? std::string::npos : amp - pos);
        size_t eq = pair.find('=');
        if (eq != std::string::npos) {
            std::string value = pair.substr(eq + 1);
            std::vector<char> decoded(value.size() + 1);
            // The text as it came is kept when unescaping does not report 1.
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

void AppendRecord(std::string& out, int type, int word2, int word3, const void* payload, int length)
{
    unsigned char buf[QORMULTICLIENT_RECORD_HEADER + QORMULTICLIENT_MAX_RECORD_LENGTH];
    // The length field counts the 6 bytes of type and two words along with the payload, so the
    // payload is cut to the limit less 6. Without the cut a long one would overrun buf.
    if (length > QORMULTICLIENT_MAX_RECORD_LENGTH - 6)
        length = QORMULTICLIENT_MAX_RECORD_LENGTH - 6;
    int n = QorMultiClientWriteRecord(buf, type, word2, word3, payload, length);
    out.append((const char*)buf, (size_t)n);
}

std::string IntPayload(int value)
{
    unsigned char b[4];
    QorMultiClientPutInt(b, value);
    return std::string((const char*)b, 4);
}

int ReadInt(const unsigned char* p)
{
    // The bytes are joined as unsigned numbers, lowest first, because shifting a set bit into the
    // sign of an int is not well defined. FE FF FF FF gives -2.
    return (int)((uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24);
}

void SetNonBlocking(int fd)
{
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL, 0) | O_NONBLOCK);
}

int Listen(const std::string& address, int port, int* boundPort)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    int one = 1;
    // Lets a restarted server bind its port while connections of the previous run are still
    // closing down.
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
    // With port 0 the system chooses a free one, so the real number is asked for after the bind.
    socklen_t len = sizeof(sa);
    getsockname(fd, (sockaddr*)&sa, &len);
    *boundPort = ntohs(sa.sin_port);
    // Run accepts until accept fails. On a blocking listener that last call would hold up the
    // whole server.
    SetNonBlocking(fd);
    return fd;
}

} // namespace

// One seat in a game. fd decides how it is served: below 0 its records gather in pollOut for the
// next poll, otherwise in tcpOut for the link. The owning pointer moves from Game::players to
// Impl::gone on removal.
struct Player {
    // Counts within one game only, so players of different games can share an index. Looking a
    // player up needs the game as well.
    int index = 0;
    // Tells two players apart who held the same index at different times; a state request is
    // checked against both numbers.
    int64_t unique = 0;
    int64_t join1 = 0, join2 = 0;
    std::string qorid, name;
    int avatar = 0;
    int fd = -1; // the TCP link once the hello came
    std::string tcpIn, tcpOut;
    std::string pollOut; // records waiting for the next HTTP poll
    // Renewed by records and by polls. Run removes the player once it is older than silenceMs.
    int64_t lastHeard = 0;
    bool inRound = false; // took part in the round being played
    bool sentRoundEnd = false;
    bool clicked = false;
    // Indexes of the players whose chat is not passed on to this one.
    std::vector<int> enemies;
    PartyRoundFigures figures;
    // The player's last word update of the round in play, as its game message came: a player who
    // asks for the game state gets it again, so a window that was away shows what this seat did.
    std::string lastUpdate;
    bool firstParty = false; // this server had never seen the player before the join
    // The seat's poll token: the two join values, as the client sends them back.
    std::string PollToken() const
    {
        // Zero padding gives each value 16 digits, so a token is 32 characters whatever the
        // numbers are: a first value of 0x1F starts it with 000000000000001F. With the terminating
        // zero that fits the 40 bytes.
        char t[40];
        snprintf(t, sizeof(t), "%016llX%016llX", (unsigned long long)join1, (unsigned long long)join2);
        return t;
    }
};

// The phase goes round in a circle: PLAYING until time runs out or a board is complete,
// WAITING_STATS until the players of the round have reported, DISPLAY until the players click on
// or time passes, then PLAYING again.
struct Game {
    enum Phase { PLAYING, WAITING_STATS, DISPLAY };
    int id = 0;
    std::string code; // the game code, empty for open games
    bool onlyOneOrEmpty = false;
    // Kept in the order of joining, which decides ties for the medals.
    std::vector<std::unique_ptr<Player>> players;
    Phase phase = PLAYING;
    int phraseCursor = 0;
    GameServerPhrase phrase;
    int64_t phaseStart = 0;
    // Set when the warning of the next round has been sent, so that it goes out once in a display
    // phase.
    bool warned = false;
    int nextIndex = 1;
    std::string sessionId;
};

// A link that has not yet said which player it belongs to. When the hello matches, the descriptor
// passes to the Player and fd here becomes -1, so the entry is dropped without closing the link.
struct TcpConn {
    int fd = -1;
    std::string in;
    int64_t opened = 0;
};

// Carries one request and its reply. replied turns the connection from reading to writing, and it
// is closed once sent reaches the end of out.
struct HttpConn {
    int fd = -1;
    std::string in, out;
    size_t sent = 0;
    bool replied = false;
    bool sentContinue = false;
    int64_t opened = 0;
};

struct CGameServer::Impl {
    GameServerSettings s;
    GameServerCounters* counters = nullptr;
    // Guards the state below. Run lets go of it while it waits in poll, so calls from other
    // threads get their turn there.
    std::mutex lock;
    int httpListen = -1, tcpListen = -1;
    std::vector<HttpConn> http;
    std::vector<TcpConn> pending; // TCP links before their hello
    std::vector<std::unique_ptr<Game>> games;
    std::vector<std::unique_ptr<Player>> gone; // removed this turn, freed at the start of the next
    // Lifetime records of players seen lately; the host's store (or nothing) holds the rest.
    struct LifeEntry {
        GameServerLifeStats stats;
        int64_t used = 0;
    };
    std::map<std::string, LifeEntry> life;
    int64_t lastSweep = 0;
    int nextGameId = 1;
    std::mt19937_64 rng { std::random_device {}() };

    // ---- sending ----
    void Send(Player* p, int type, int word2, int word3, const std::string& payload)
    {
        // The queue is chosen when the record is sent. Records queued before the TCP hello are
        // moved across by ReadPending, so they still go out first.
        std::string& out = p->fd >= 0 ? p->tcpOut : p->pollOut;
        AppendRecord(out, type, word2, word3, payload.data(), (int)payload.size());
        counters->recordsOut++;
    }
    void SendAll(Game* g, int type, int word2, int word3, const std::string& payload, Player* except = nullptr)
    {
        for (auto& p : g->players)
            if (p.get() != except)
                Send(p.get(), type, word2, word3, payload);
    }

    Player* FindPlayer(Game* g, int index)
    {
        // A null result is normal here, as when a message names a seat that has just been left.
        for (auto& p : g->players)
            if (p->index == index)
                return p.get();
        return nullptr;
    }
    Game* FindGame(int id)
    {
        for (auto& g : games)
            if (g->id == id)
                return g.get();
        return nullptr;
    }

    // The lifetime record of a player, from the host's store when there is one.
    GameServerLifeStats& Life(const std::string& qorid)
    {
        int64_t now = NowMs();
        // A caller may hold the returned reference while other records are added, since a std::map
        // does not move its entries. Join depends on that. SweepLife is what erases entries, so no
        // reference may be kept across it.
        auto it = life.find(qorid);
        if (it != life.end()) {
            it->second.used = now;
            return it->second.stats;
        }
        // The lookup makes a blank record, which keeps its default figures when the store has
        // nothing or there is no store. From then on this copy answers, and the store is not asked
        // again until the record has been swept.
        LifeEntry& e = life[qorid];
        e.used = now;
        if (s.loadLife)
            s.loadLife(qorid, &e.stats);
        return e.stats;
    }

    // Drops the records of players no longer seated once they are older than the expiry, and the
    // oldest of them past the cap. Without a host store this forgets their figures.
    void SweepLife(int64_t now)
    {
        std::set<std::string> seatedIds;
        for (auto& g : games)
            for (auto& p : g->players)
                seatedIds.insert(p->qorid);
        std::vector<std::pair<int64_t, std::string>> idle;
        for (auto it = life.begin(); it != life.end();) {
            bool seated = seatedIds.count(it->first) != 0;
            // Renewing the time while the player is seated makes the expiry count from the
            // leaving, not from the last lookup.
            if (seated)
                it->second.used = now;
            if (!seated && now - it->second.used >= s.lifeExpiryMs) {
                it = life.erase(it);
                continue;
            }
            if (!seated)
                idle.push_back({ it->second.used, it->first });
            ++it;
        }
        if (life.size() <= (size_t)s.maxLifeRecords)
            return;
        // The pairs sort by last use first, so the longest unused go first. With a cap of 100, 103
        // records and 5 of them idle, the three oldest idle ones are erased. Seated players'
        // records stay even when they alone pass the cap.
        std::sort(idle.begin(), idle.end());
        for (size_t i = 0; i < idle.size() && life.size() > (size_t)s.maxLifeRecords; ++i)
            life.erase(idle[i].second);
    }
    void SaveLife(const std::string& qorid)
    {
        if (s.saveLife)
            s.saveLife(qorid, Life(qorid));
    }

    static bool SameToken(const std::string& a, const std::string& b)
    {
        if (a.size() != b.size())
            return false;
        // Differences are gathered over the full length instead of returning at the first, so the
        // time taken does not show how much of the token matched.
        unsigned char diff = 0;
        for (size_t i = 0; i < a.size(); ++i)
            diff |= (unsigned char)(a[i] ^ b[i]);
        return diff == 0;
    }

    // Builds the payload that announces p to a client. The figures come from the lifetime record,
    // while the name and avatar are those of this join. welcomeFirst marks the greeting of a
    // player new to the server.
    std::string JoinedRecord(Game* g, Player* p, bool welcomeFirst)
    {
        QorMultiClient_Server_Joined_Data d;
        const GameServerLifeStats& l = Life(p->qorid);
        d.m_sName = new char[p->name.size() + 1];
        memcpy(d.m_sName, p->name.c_str(), p->name.size() + 1);
        d.m_nAvatarIndex = p->avatar;
        d.m_nRoundsPlayed = l.roundsPlayed;
        d.m_nNumMedals = 4;
        d.m_pMedals = new int[4];
        for (int i = 0; i < 4; ++i)
            d.m_pMedals[i] = l.medals[i];
        d.m_nScore = l.score;
        d.m_nWelcome = welcomeFirst ? 1 : 0;
        d.m_nUnique = p->unique;
        (void)g;
        unsigned char buf[512];
        int n = d.Put(buf, sizeof(buf));
        return std::string((const char*)buf, (size_t)n);
    }

    std::string NextRoundPayload(Game* g)
    {
        unsigned char buf[1024];
        int n = QorMultiClient_Server_Next_Round_Data::Put(buf, sizeof(buf), g->phrase.id, g->phrase.text.c_str(),
            g->phrase.category.c_str(), g->phrase.credit.c_str());
        return std::string((const char*)buf, (size_t)n);
    }

    // ---- rounds ----
    void StartRound(Game* g, int64_t now)
    {
        if (!s.phrases.empty()) {
            // The cursor only grows and the remainder picks the phrase: with 5 phrases a cursor of
            // 7 gives the one at position 2. A game thus walks the list in order from its random
            // start and begins again at the end.
            g->phrase = s.phrases[(size_t)g->phraseCursor % s.phrases.size()];
            g->phraseCursor++;
        } else {
            g->phrase = GameServerPhrase { 1, "PARTY TIME", "Phrase", "" };
        }
        g->phase = Game::PLAYING;
        g->phaseStart = now;
        g->warned = false;
        // Players who came in after the last round had ended are taken in here too. Their flags
        // and figures must be cleared before the announcement, as answers to it are judged against
        // the new phrase.
        for (auto& p : g->players) {
            p->inRound = true;
            p->sentRoundEnd = false;
            p->clicked = false;
            p->figures = PartyRoundFigures();
            // Otherwise a request for the state would replay words of the round before.
            p->lastUpdate.clear();
        }
        counters->rounds++;
        SendAll(g, QORMULTICLIENT_SERVER_NEXT_ROUND, 0, 0, NextRoundPayload(g));
    }

    // Reached from the timer in Tick or from a player's end-of-round record. Updates for this
    // phrase still count during the wait that follows, so the last words can come in with the
    // round-end stats.
    void EndRound(Game* g, int64_t now)
    {
        g->phase = Game::WAITING_STATS;
        g->phaseStart = now;
        SendAll(g, QORMULTICLIENT_SERVER_NEED_STATS, 0, 0, IntPayload(g->phrase.id));
    }

    // The medals come from the figures this server relayed, never from a player's own count.
    void ShowStandings(Game* g, int64_t now)
    {
        // Someone who joined after play stopped has inRound false and is neither counted nor
        // ranked. Plain pointers will do, as nobody is removed while this runs.
        std::vector<Player*> ranked;
        for (auto& p : g->players)
            if (p->inRound)
                ranked.push_back(p.get());
        for (Player* p : ranked) {
            GameServerLifeStats& l = Life(p->qorid);
            l.roundsPlayed++;
            // Points below zero add nothing, so a bad round cannot lower the lifetime score.
            l.score += p->figures.points > 0 ? p->figures.points : 0;
        }
        // A player alone in the round gets the round and its points on record but no medals.
        if (ranked.size() > 1) {
            for (int c = 0; c < 4; ++c) {
                Player* best = nullptr;
                int bestValue = 0;
                for (Player* p : ranked) {
                    const PartyRoundFigures& f = p->figures;
                    // The four medals in order are best word, points, phrase letters and number of
                    // words. With points of 40, 55 and 55 the second player wins, because a later
                    // equal value does not pass the test below.
                    int v = c == 0 ? f.bestWordPoints : c == 1 ? f.points : c == 2 ? f.phraseLetters : f.words;
                    // A tie goes to the player who joined first, as the boards rank it.
                    if (!best || v > bestValue) {
                        best = p;
                        bestValue = v;
                    }
                }
                if (best)
                    Life(best->qorid).medals[c]++;
            }
        }
        // Saved once both the totals and the medals are in, so the host's store gets the finished
        // record.
        for (Player* p : ranked)
            SaveLife(p->qorid);
        g->phase = Game::DISPLAY;
        g->phaseStart = now;
        g->warned = false;
        SendAll(g, QORMULTICLIENT_SERVER_DISPLAY_STATS, 0, 0, IntPayload(g->phrase.id));
    }

    void Tick(Game* g, int64_t now)
    {
        switch (g->phase) {
        case Game::PLAYING:
            if (now - g->phaseStart >= s.roundMs)
                EndRound(g, now);
            break;
        case Game::WAITING_STATS: {
            // Stays true when those who took part have all left, so the standings come at once
            // instead of after the full wait.
            bool all = true;
            for (auto& p : g->players)
                if (p->inRound && !p->sentRoundEnd)
                    all = false;
            if (all || now - g->phaseStart >= s.statsWaitMs)
                ShowStandings(g, now);
            break;
        }
        case Game::DISPLAY: {
            // This asks every seated player, not just those of the round, so one who joined during
            // the display has to click as well or the time has to run out.
            bool all = !g->players.empty();
            for (auto& p : g->players)
                if (!p->clicked)
                    all = false;
            // With a display time of 20000 ms and a warning time of 5000 ms, the warning goes out
            // 15000 ms into the phase.
            if (!g->warned && now - g->phaseStart >= s.displayMs - s.warningMs) {
                g->warned = true;
                SendAll(g, QORMULTICLIENT_SERVER_NEXT_ROUND_WARNING, 0, 0, std::string());
            }
            if (all || now - g->phaseStart >= s.displayMs)
                StartRound(g, now);
            break;
        }
        }
    }

    // ---- players ----
    // The game a join goes to; null when a new one is needed and the server holds its most.
    Game* MatchGame(const std::string& code, bool onlyOneOrEmpty)
    {
        // The oldest game that fits wins. The codes must be equal, so a player without a code
        // comes only into open games and one with a code only among players who gave the same.
        for (auto& g : games) {
            if (g->code != code || (int)g->players.size() >= kMaxPlayers)
                continue;
            // A join asking for this passes over games that already hold two or more players.
            if (onlyOneOrEmpty && g->players.size() > 1)
                continue;
            return g.get();
        }
        if ((int)games.size() >= s.maxGames)
            return nullptr;
        auto g = std::make_unique<Game>();
        g->id = nextGameId++;
        // The join answer carries the game id in two bytes, so the numbering starts again before
        // it could outgrow them.
        if (nextGameId > 60000)
            nextGameId = 1;
        g->code = code;
        g->onlyOneOrEmpty = onlyOneOrEmpty;
        // A random start keeps new games from all opening with the same phrase.
        g->phraseCursor = s.phrases.empty() ? 0 : (int)(rng() % s.phrases.size());
        char sid[64];
        snprintf(sid, sizeof(sid), "%d-%016llX", g->id, (unsigned long long)rng());
        g->sessionId = sid;
        games.push_back(std::move(g));
        return games.back().get();
    }

    // A join record; the new player, or null (with a refusal queued into refusal).
    Player* Join(const unsigned char* data, int length, const std::string& code, bool onlyOneOrEmpty, int64_t now,
        std::string* refusal)
    {
        char id[256], name[256];
        QorMultiClient_Player_Join_Data jd;
        jd.Get(data, length, id, sizeof(id), name, sizeof(name));
        // An id is needed because the lifetime record is filed under it. Up to 63 characters are
        // taken; a longer id is refused rather than cut, since cutting could make two players one.
        if (!id[0] || strlen(id) > kMaxIdLength) {
            AppendRecord(*refusal, QORMULTICLIENT_SERVER_JOIN_REFUSED, 0, 0, "No valid player ID.", 19);
            counters->refused++;
            return nullptr;
        }
        // Names are cut to 31 characters and control characters become spaces, as the name is sent
        // on to the other players.
        name[31] = 0;
        for (char* c = name; *c; ++c)
            if ((unsigned char)*c < 32)
                *c = ' ';
        if (code.size() > kMaxIdLength) {
            AppendRecord(*refusal, QORMULTICLIENT_SERVER_JOIN_REFUSED, 0, 0, "No valid game code.", 19);
            counters->refused++;
            return nullptr;
        }
        // Comes after the id and code checks because it may open a new game, which a refused join
        // would leave without a player.
        Game* g = MatchGame(code, onlyOneOrEmpty);
        if (!g) {
            AppendRecord(*refusal, QORMULTICLIENT_SERVER_JOIN_REFUSED, 0, 0, "The party server is full.", 25);
            counters->refused++;
            return nullptr;
        }
        auto p = std::make_unique<Player>();
        p->index = g->nextIndex++;
        if (g->nextIndex > 32000)
            g->nextIndex = 1;
        // Dropping one bit keeps the value from being negative. A state request uses -1 for an
        // empty seat, and no player may carry that number.
        p->unique = (int64_t)(rng() >> 1);
        p->join1 = (int64_t)rng();
        p->join2 = (int64_t)rng();
        p->qorid = id;
        p->name = name[0] ? name : "Player";
        // Avatars outside 0 to 39 become 0.
        p->avatar = jd.m_nAvatarIndex >= 0 && jd.m_nAvatarIndex < 40 ? jd.m_nAvatarIndex : 0;
        p->lastHeard = now;
        GameServerLifeStats& l = Life(p->qorid);
        // A player is greeted as new when no earlier join or round left a record of it.
        p->firstParty = l.name.empty() && l.roundsPlayed == 0;
        // The name is written only after firstParty has been worked out, because a stored name is
        // the sign of an earlier join.
        l.name = p->name;
        l.avatar = p->avatar;
        SaveLife(p->qorid);
        Player* raw = p.get();
        // Read before the player is added, since afterwards the list is no longer empty.
        bool first = g->players.empty();
        g->players.push_back(std::move(p));

        // The join answer.
        std::string a;
        unsigned char b[32];
        // The answer starts with 18 bytes: the game id in 2 and the two join values in 8 each. The
        // server address follows with its zero, then four ints holding the TCP port, two zeros and
        // the keep-alive time, and last the session id with its zero.
        QorMultiClientPutShort(b, g->id);
        QorMultiClientPutInt64(b + 2, raw->join1);
        QorMultiClientPutInt64(b + 10, raw->join2);
        a.append((const char*)b, 18);
        a.append(s.bindAddress);
        a.push_back(0);
        QorMultiClientPutInt(b, m_nTcpPort);
        QorMultiClientPutInt(b + 4, 0);
        QorMultiClientPutInt(b + 8, 0);
        QorMultiClientPutInt(b + 12, s.keepAliveMs);
        a.append((const char*)b, 16);
        a.append(g->sessionId);
        a.push_back(0);
        // The new player has no TCP link yet, so this and the records after it wait in pollOut and
        // go out in the reply to the very poll that brought the join.
        Send(raw, QORMULTICLIENT_SERVER_JOIN_ANSWER, raw->index, 0, a);

        // Its own welcome, then the players already there, then the round in play.
        Send(raw, QORMULTICLIENT_SERVER_PLAYER_JOINED, raw->index, raw->index, JoinedRecord(g, raw, raw->firstParty));
        for (auto& other : g->players)
            if (other.get() != raw) {
                Send(raw, QORMULTICLIENT_SERVER_PLAYER_JOINED, raw->index, other->index, JoinedRecord(g, other.get(), false));
                Send(other.get(), QORMULTICLIENT_SERVER_PLAYER_JOINED, other->index, raw->index,
                    JoinedRecord(g, raw, false));
            }
        if (first) {
            // StartRound sends the phrase to the players of the game, this one among them, so it
            // needs no record of its own here.
            StartRound(g, now);
        } else if (g->phase == Game::PLAYING) {
            // Someone who joins while stats are awaited or shown gets no phrase and keeps inRound
            // false until the next StartRound.
            raw->inRound = true;
            Send(raw, QORMULTICLIENT_SERVER_NEXT_ROUND, 0, 0, NextRoundPayload(g));
        }
        return raw;
    }

    // Takes the player out of its list, so a caller walking that list must not step on afterwards.
    // It may be called while records of that player are still being read.
    void RemovePlayer(Game* g, Player* p, int notice)
    {
        if (p->fd >= 0) {
            // What is still queued goes out before the link closes.
            if (!p->tcpOut.empty())
                (void)!send(p->fd, p->tcpOut.data(), p->tcpOut.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            close(p->fd);
        }
        p->fd = -1;
        // Kept for the notice, which goes out after the player has left the list and so reaches
        // only the others.
        int index = p->index;
        // The player leaves its game at once but is freed only between two turns of the loop: the
        // caller may be reading its records still.
        for (size_t i = 0; i < g->players.size(); ++i)
            if (g->players[i].get() == p) {
                gone.push_back(std::move(g->players[i]));
                g->players.erase(g->players.begin() + (long)i);
                break;
            }
        SendAll(g, notice, 0, index, IntPayload(index));
    }

    // Takes the words of an update into the server's count, when it is for the round in play.
    void NoteFigures(Game* g, Player* p, const unsigned char* env, int envLength)
    {
        // The envelope is 4 bytes, two of type and two of size, so a full update needs at least
        // 204. The waiting phase is allowed because last words may arrive with the round-end
        // stats.
        if (envLength < 4 + kUpdateSize || (g->phase != Game::PLAYING && g->phase != Game::WAITING_STATS))
            return;
        int type = env[0] | env[1] << 8;
        int n = env[2] | env[3] << 8;
        if (type != kGameUpdate || n != kUpdateSize)
            return;
        const unsigned char* u = env + 4;
        // An update starts with the phrase id. One that was sent for an earlier phrase and comes
        // late is left out of the count.
        if (ReadInt(u) != g->phrase.id || !p->inRound)
            return;
        p->lastUpdate.assign((const char*)env, (size_t)(4 + kUpdateSize));
        if (!PartyTakeUpdate(g->phrase.text, u, &p->figures))
            counters->refused++;
    }

    // A game message's envelope must fit the record that carries it.
    bool EnvelopeOk(const unsigned char* d, int length)
    {
        // The size in bytes 2 and 3 may be at most 1000 and must fit behind the 4-byte head: a
        // record of 204 bytes can declare up to 200. Bytes beyond the declared size are allowed.
        if (length < 4)
            return false;
        int n = d[2] | d[3] << 8;
        return n <= 1000 && n <= length - 4;
    }

    // Reads two bytes without a length check. The messages that come to it have passed EnvelopeOk
    // or are stored updates of 204 bytes.
    bool IsChat(const unsigned char* d) { return (d[0] | d[1] << 8) == kGameChat || (d[0] | d[1] << 8) == kGameFastChat; }

    void Relay(Player* from, Player* to, int type, const unsigned char* d, int length)
    {
        // Muting stops chat only. Updates from a muted player still get through, or its board
        // would stand still for the one who muted it.
        if (IsChat(d) && std::find(to->enemies.begin(), to->enemies.end(), from->index) != to->enemies.end())
            return;
        // The sender's index is this server's to stamp: whatever the record claimed is ignored.
        Send(to, type, type == QORMULTICLIENT_SERVER_GAME_MESSAGE ? to->index : 0, from->index,
            std::string((const char*)d, (size_t)length));
        counters->relayed++;
    }

    // One record from a player. False when the player is gone afterwards.
    bool HandleRecord(Game* g, Player* p, int type, int word2, const unsigned char* d, int length, int64_t now)
    {
        counters->recordsIn++;
        // Refused records count as a sign of life too, since the line is heard before the record
        // is judged.
        p->lastHeard = now;
        switch (type) {
        case QORMULTICLIENT_SEND_GAME_MESSAGE_TO_PLAYER: {
            // For this type word2 is the index of the player the message is for.
            Player* to = FindPlayer(g, word2);
            if (!EnvelopeOk(d, length) || !to || to == p) {
                counters->refused++;
                return true;
            }
            Relay(p, to, QORMULTICLIENT_SERVER_GAME_MESSAGE, d, length);
            return true;
        }
        case QORMULTICLIENT_SEND_GAME_MESSAGE_TO_ALL:
        case QORMULTICLIENT_SEND_ROUND_END_STATS: {
            if (!EnvelopeOk(d, length)) {
                counters->refused++;
                return true;
            }
            bool roundEnd = type == QORMULTICLIENT_SEND_ROUND_END_STATS;
            // The figures are taken before sentRoundEnd is set, as that flag can let Tick go on to
            // the standings.
            NoteFigures(g, p, d, length);
            if (roundEnd)
                p->sentRoundEnd = true;
            for (auto& other : g->players)
                if (other.get() != p)
                    Relay(p, other.get(),
                        roundEnd ? QORMULTICLIENT_SERVER_GAME_MESSAGE_ROUND_END : QORMULTICLIENT_SERVER_GAME_MESSAGE_ALL, d,
                        length);
            return true;
        }
        case QORMULTICLIENT_SEND_EXIT_GAME:
            RemovePlayer(g, p, QORMULTICLIENT_SERVER_PLAYER_LEFT);
            return false;
        case QORMULTICLIENT_SEND_END_ROUND:
            // Only a board whose last update showed the whole phrase ends the round.
            if (g->phase == Game::PLAYING && p->inRound && PartyPhraseShown(g->phrase.text, p->figures.shownLetters))
                EndRound(g, now);
            else
                counters->refused++;
            return true;
        case QORMULTICLIENT_SEND_ADD_ENEMY:
        // Only the first four payload bytes count, and they hold the index of the player to mute
        // or to hear again.
        case QORMULTICLIENT_SEND_REMOVE_ENEMY: {
            if (length < 4) {
                counters->refused++;
                return true;
            }
            int who = ReadInt(d);
            // Removing first serves both kinds and keeps an index from standing in the list twice.
            // A repeated mute therefore uses up no extra place of the 16.
            p->enemies.erase(std::remove(p->enemies.begin(), p->enemies.end(), who), p->enemies.end());
            if (type == QORMULTICLIENT_SEND_ADD_ENEMY && who != p->index && p->enemies.size() < kMaxEnemies)
                p->enemies.push_back(who);
            return true;
        }
        case QORMULTICLIENT_SEND_ROUND_CONTINUE_CLICK:
            p->clicked = true;
            return true;
        case QORMULTICLIENT_SEND_GET_STATE: {
            QorMultiClient_Player_Get_State_Data st;
            st.Get(d, length);
            // Seats the asker shows that are gone, players it lacks, and the round in play.
            for (int i = 0; i < 3; ++i)
                if (st.m_nUnique[i] != -1 && st.m_nIndex[i] != 0) {
                    Player* q = FindPlayer(g, st.m_nIndex[i]);
                    // The index alone is not enough: another player may hold that number now, and
                    // the unique value shows it.
                    if (!q || q->unique != st.m_nUnique[i])
                        Send(p, QORMULTICLIENT_SERVER_PLAYER_LEFT, 0, st.m_nIndex[i], IntPayload(st.m_nIndex[i]));
                }
            for (auto& q : g->players) {
                if (q.get() == p)
                    continue;
                // A player is known only if one of the three listed seats has both its index and
                // its unique value.
                bool known = false;
                for (int i = 0; i < 3; ++i)
                    known = known || (st.m_nIndex[i] == q->index && st.m_nUnique[i] == q->unique);
                if (!known)
                    Send(p, QORMULTICLIENT_SERVER_PLAYER_JOINED, p->index, q->index, JoinedRecord(g, q.get(), false));
            }
            if (g->phase == Game::PLAYING) {
                Send(p, QORMULTICLIENT_SERVER_NEXT_ROUND, 0, 0, NextRoundPayload(g));
                // Then every other seat's figures, reveals and words so far, as their last update
                // told them: each update holds the round's totals and the letters that board shows.
                for (auto& q : g->players)
                    if (q.get() != p && !q->lastUpdate.empty())
                        Relay(q.get(), p, QORMULTICLIENT_SERVER_GAME_MESSAGE_ALL,
                            (const unsigned char*)q->lastUpdate.data(), (int)q->lastUpdate.size());
            }
            return true;
        }
        // A keep-alive has done its work by being received, as lastHeard was renewed above. The
        // other kinds here are accepted without effect and are not counted as refused.
        case QORMULTICLIENT_SEND_KEEP_ALIVE:
        case QORMULTICLIENT_SEND_UPDATE_STATS: // medals and score are this server's own count
        case QORMULTICLIENT_SEND_ADD_FRIEND:
        case QORMULTICLIENT_SEND_REMOVE_FRIEND:
            return true;
        default:
            counters->refused++;
            return true;
        }
    }

    // ---- HTTP ----
    std::string HandleCheck(const std::map<std::string, std::string>& f)
    {
        if (Field(f, "qorid").empty())
            return "retval=ok&error=true&message=A player ID is needed to play Party games.";
        if (!s.redirectHost.empty())
            return "retval=ok&redirect=" + s.redirectHost + (s.redirectIsDomain ? "&fullurl=false" : "&fullurl=true");
        return "retval=ok&address=" + HttpHostLocked();
    }

    std::string HandleGetStats(const std::map<std::string, std::string>& f)
    {
        std::string id = Field(f, "id");
        QorMultiClient_Server_Joined_Data d;
        GameServerLifeStats l;
        // A lookup keeps nothing: only seated players' records are held here.
        auto it = life.find(id);
        if (it != life.end())
            l = it->second.stats;
        else if (s.loadLife && !id.empty() && id.size() <= kMaxIdLength)
            s.loadLife(id, &l);
        d.m_sName = new char[l.name.size() + 1];
        memcpy(d.m_sName, l.name.c_str(), l.name.size() + 1);
        d.m_nAvatarIndex = l.avatar;
        d.m_nRoundsPlayed = l.roundsPlayed;
        d.m_nNumMedals = 4;
        d.m_pMedals = new int[4];
        for (int i = 0; i < 4; ++i)
            d.m_pMedals[i] = l.medals[i];
        d.m_nScore = l.score;
        unsigned char buf[512];
        int n = d.Put(buf, sizeof(buf));
        return std::string("retval=ok&data=") + std::string((const char*)buf, (size_t)n);
    }

    std::string HandlePoll(const std::string& body, int64_t now)
    {
        // The records behind "&data=" are raw bytes that may hold & and = themselves, so the form
        // is parsed only up to that point. The 6 added below is the length of "&data=".
        size_t dataAt = body.find("&data=");
        std::map<std::string, std::string> f = ParseForm(body.substr(0, dataAt));
        const unsigned char* d = dataAt == std::string::npos ? nullptr : (const unsigned char*)body.data() + dataAt + 6;
        const unsigned char* end = (const unsigned char*)body.data() + body.size();
        // A missing number reads as 0. A join has to send a negative game number, as tested in the
        // loop below.
        int gameId = atoi(Field(f, "game").c_str());
        int index = atoi(Field(f, "player").c_str());
        Game* g = FindGame(gameId);
        Player* p = g ? FindPlayer(g, index) : nullptr;
        // A seat is held by the token its join answer carried, never by its numbers alone; a player
        // on its TCP link polls no more, so a poll in its name is not its own.
        if (p && (p->fd >= 0 || !SameToken(p->PollToken(), Field(f, "token"))))
            p = nullptr;
        std::string refusal;
        while (d && end - d >= 2) {
            int length = d[0] | d[1] << 8;
            // The smallest record has length 6, type and two words without payload. A bad length
            // or a record cut short ends the reading, and what was handled before it stands.
            if (length < 6 || end - d < length + 2)
                break;
            int type = d[2] | d[3] << 8;
            int word2 = d[4] | d[5] << 8;
            const unsigned char* payload = d + 8;
            int plen = length - 6;
            d += length + 2;
            if (type == QORMULTICLIENT_SEND_JOIN) {
                counters->recordsIn++;
                // Only a body without a seat can join, so a second join record after a successful
                // one does nothing.
                if (!p && gameId < 0) {
                    p = Join(payload, plen, Field(f, "gameinstname"), Field(f, "onlyoneorempty") == "true", now, &refusal);
                    // Join gives back only the player, so its game is searched for here. The
                    // pointer is compared as well because other games may use the same index.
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
                // The player has been taken out of its game, so its queue is left alone and the
                // reply carries no records.
                p = nullptr;
                break;
            }
        }
        std::string reply = "retval=ok&data=";
        // Without a player the only thing to send is a refused join's answer, if there is one.
        std::string& out = p ? p->pollOut : refusal;
        if (p)
            p->lastHeard = now;
        // Whole records, as many as the game's reply buffer holds; the rest wait for the next poll.
        size_t take = 0;
        while (take + 2 <= out.size()) {
            // Steps from record to record by the two length bytes, lowest first, plus the two
            // bytes of the length itself. The casts keep bytes above 127 from counting as
            // negative.
            size_t rec = (size_t)((unsigned char)out[take] | (unsigned char)out[take + 1] << 8) + 2;
            if (take + rec > out.size() || take + rec > (size_t)kPollReplyRoom)
                break;
            take += rec;
        }
        reply.append(out, 0, take);
        // What goes into the reply leaves the queue now. A reply that gets lost on the way is not
        // sent again.
        out.erase(0, take);
        return reply;
    }

    std::string HandleBody(const std::string& raw, int64_t now)
    {
        std::string body = raw;
        // The marker stays in the text handed to the decoder. The result is read as a C string and
        // so ends at its first zero byte.
        if (body.compare(0, 15, "action=decrypt&") == 0) {
            // The match server's requests travel scrambled.
            std::vector<char> plain(body.size() + 16);
            if (qorDecryptFromHTTPString(body.c_str(), plain.data(), (int)plain.size(), 0) != 1)
                return "retval=error";
            body = plain.data();
        }
        // Polls are picked out before the general parsing because their raw record bytes are not
        // form text.
        if (body.compare(0, 15, "action=message&") == 0)
            return HandlePoll(body, now);
        std::map<std::string, std::string> f = ParseForm(body);
        std::string action = Field(f, "action");
        if (action == "check")
            return HandleCheck(f);
        if (action == "getstats")
            return HandleGetStats(f);
        return "retval=error";
    }

    // Expects the caller to hold the lock. Code already under it must use this and not HttpHost,
    // which would lock the same std::mutex again.
    std::string HttpHostLocked()
    {
        if (!s.advertisedHttpHost.empty())
            return s.advertisedHttpHost;
        return s.bindAddress + ":" + std::to_string(m_nHttpPort);
    }

    void ServeHttp(HttpConn& c, int64_t now)
    {
        // Called again after each read with what has come so far. Until the request is complete it
        // returns without setting replied, and the connection goes on reading.
        size_t headEnd = c.in.find("\r\n\r\n");
        if (headEnd == std::string::npos)
            return;
        std::string head = c.in.substr(0, headEnd);
        size_t contentLength = 0;
        bool expect = false;
        size_t pos = 0;
        while (pos < head.size()) {
            size_t eol = head.find("\r\n", pos);
            std::string line = head.substr(pos, eol == std::string::npos ? std::string::npos : eol - pos);
            // Header names are compared without regard to case, and strtoul passes over the blank
            // after the colon. A request without this header has a body of length 0.
            if (strncasecmp(line.c_str(), "Content-Length:", 15) == 0)
                contentLength = (size_t)strtoul(line.c_str() + 15, nullptr, 10);
            if (strncasecmp(line.c_str(), "Expect:", 7) == 0)
                expect = true;
            if (eol == std::string::npos)
                break;
            pos = eol + 2;
        }
        if (contentLength > kMaxHttpRequest) {
            c.out = "HTTP/1.1 413 Too Large\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            c.replied = true;
            return;
        }
        // The 4 is the blank line after the head: with a head of 100 bytes and a body of 50, 154
        // bytes must be there.
        if (c.in.size() < headEnd + 4 + contentLength) {
            if (expect && !c.sentContinue) {
                // Some clients hold the body back until they get this interim answer. The flag
                // keeps it from going out again with each further read.
                c.sentContinue = true;
                (void)!send(c.fd, "HTTP/1.1 100 Continue\r\n\r\n", 25, MSG_NOSIGNAL);
            }
            return;
        }
        std::string first = head.substr(0, head.find("\r\n"));
        std::string body = c.in.substr(headEnd + 4, contentLength);
        std::string answer;
        int status = 200;
        // Only the request line is searched, so the path in a header or in the body does not
        // count.
        if (first.find(kPartyPath) == std::string::npos) {
            status = 404;
            answer = "retval=error";
        } else {
            answer = HandleBody(body, now);
        }
        char hdr[160];
        snprintf(hdr, sizeof(hdr),
            "HTTP/1.1 %d %s\r\nContent-Type: text/plain\r\nContent-Length: %zu\r\nConnection: close\r\n\r\n", status,
            status == 200 ? "OK" : "Not Found", answer.size());
        // The answer is joined as a std::string with its own length, because record bytes may hold
        // zeros.
        c.out = hdr + answer;
        c.replied = true;
    }

    // ---- TCP ----
    // Reads whole records from a buffer; false when the link must go (a record that cannot be framed).
    template <class F>
    bool TakeRecords(std::string& in, F onRecord)
    {
        size_t at = 0;
        bool ok = true;
        while (in.size() - at >= 2) {
            // The length leaves out its own two bytes: a record with a 4-byte payload says 10 and
            // takes 12.
            int length = (unsigned char)in[at] | (unsigned char)in[at + 1] << 8;
            if (length < 6 || length > QORMULTICLIENT_MAX_RECORD_LENGTH) {
                ok = false;
                break;
            }
            if (in.size() - at < (size_t)length + 2)
                break;
            const unsigned char* r = (const unsigned char*)in.data() + at;
            // Stepping on before the call counts the record as used even when onRecord stops the
            // loop.
            at += (size_t)length + 2;
            if (!onRecord(r, length)) {
                ok = false;
                break;
            }
        }
        // Erased once at the end, since erasing inside the loop would move the bytes that r points
        // to. A player removed by onRecord still exists in gone, so its buffer can be changed
        // here.
        in.erase(0, at);
        return ok;
    }

    void PlayerLost(Game* g, Player* p)
    {
        counters->linksDropped++;
        RemovePlayer(g, p, QORMULTICLIENT_SERVER_PLAYER_LEFT);
    }

    void ReadPlayer(Game* g, Player* p, int64_t now)
    {
        char buf[8192];
        ssize_t n = recv(p->fd, buf, sizeof(buf), 0);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return;
        // A result of 0 means that the other end has closed the link. It is treated like an error,
        // and the player leaves the game.
        if (n <= 0) {
            PlayerLost(g, p);
            return;
        }
        p->tcpIn.append(buf, (size_t)n);
        TakeInput(g, p, now);
    }

    // Handles the whole records a player's link has brought.
    void TakeInput(Game* g, Player* p, int64_t now)
    {
        // Tells a player removed by its own record from a stream that cannot be framed. Without
        // it, a player who left would be removed a second time and the others told twice.
        bool gone = false;
        bool ok = TakeRecords(p->tcpIn, [&](const unsigned char* r, int length) {
            int type = r[2] | r[3] << 8;
            int word2 = r[4] | r[5] << 8;
            if (!HandleRecord(g, p, type, word2, r + 8, length - 6, now)) {
                gone = true;
                return false;
            }
            return true;
        });
        if (!gone && !ok)
            PlayerLost(g, p);
    }

    // The hello names the player by its index and the two join values only it was given.
    void ReadPending(TcpConn& c, int64_t now)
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
        // Bytes gather in c.in until the hello is whole, so it may arrive in pieces.
        if (c.in.size() < QORMULTICLIENT_HELLO_SIZE)
            return;
        const unsigned char* h = (const unsigned char*)c.in.data();
        bool error = false;
        const unsigned char* cur = h;
        const unsigned char* end = h + c.in.size();
        // The hello's fields are four values of 2 bytes and two of 8, together 24 bytes. Its
        // length field leaves out itself and must therefore be 22.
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
        // Records queued for polling go over the link instead, in their old order. Leaving them
        // would strand them, since a linked player's polls are no longer taken as its own.
        found->tcpOut += found->pollOut;
        found->pollOut.clear();
        // The socket belongs to the player from here on. With -1 the entry is cleared away later
        // without closing it.
        c.fd = -1;
        // Records that came in the hello's segment are not left waiting for the next read.
        if (!found->tcpIn.empty())
            TakeInput(game, found, now);
    }

    void FlushPlayer(Game* g, Player* p)
    {
        if (p->fd < 0 || p->tcpOut.empty())
            return;
        // The link may take only part of the queue. The rest stays at the front for a later turn,
        // and an error other than a full or interrupted send ends the player's seat.
        ssize_t n = send(p->fd, p->tcpOut.data(), p->tcpOut.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0)
            p->tcpOut.erase(0, (size_t)n);
        else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            PlayerLost(g, p);
    }

    int m_nTcpPort = 0;
    int m_nHttpPort = 0;
};

const char* GameServerLimitsHelp()
{
    // The text is static, so the returned pointer stays valid; each call writes it anew. It shows
    // the default settings, not those of a server already running.
    static char text[512];
    GameServerSettings d;
    snprintf(text, sizeof(text),
        "  The party game server holds at most %d games (a join past that is refused), %d HTTP links and\n"
        "  %d TCP links waiting for their hello; a player whose unsent records pass %zu kB is dropped. It keeps\n"
        "  the lifetime records of at most %d players not seated, each for %d s after its last use.\n",
        d.maxGames, d.maxConnections, d.maxConnections, kMaxPending / 1024, d.maxLifeRecords, d.lifeExpiryMs / 1000);
    return text;
}

CGameServer::CGameServer()
    : m_pImpl(new Impl)
{
    m_pImpl->counters = &m_Counters;
}

CGameServer::~CGameServer()
{
    // Stops the thread before the members go: destroying a std::thread that is still joinable ends
    // the program.
    Stop();
}

bool CGameServer::Start(const GameServerSettings& settings)
{
    // A running server is stopped first, so Start can also be used to restart with other settings.
    Stop();
    Impl& im = *m_pImpl;
    im.s = settings;
    // Keys already loaded in this process are kept, and the named file is then not read.
    if (!settings.keyFile.empty() && !QorEncryptHasKeys() && !QorEncryptLoadKeyFile(settings.keyFile.c_str())) {
        fprintf(stderr, "game server: cannot read the scrambler key %s\n", settings.keyFile.c_str());
        return false;
    }
    im.httpListen = Listen(settings.bindAddress, settings.httpPort, &m_nHttpPort);
    im.tcpListen = Listen(settings.bindAddress, settings.tcpPort, &m_nTcpPort);
    // The server needs both listeners, so when one fails the other is closed again and nothing is
    // left open.
    if (im.httpListen < 0 || im.tcpListen < 0) {
        if (im.httpListen >= 0)
            close(im.httpListen);
        if (im.tcpListen >= 0)
            close(im.tcpListen);
        im.httpListen = im.tcpListen = -1;
        return false;
    }
    // The inner object needs the real ports for the join answer and the HTTP address, and they are
    // known only now.
    im.m_nHttpPort = m_nHttpPort;
    im.m_nTcpPort = m_nTcpPort;
    // Cleared before the thread starts, or a thread started after an earlier Stop would end at
    // once.
    m_bStop = false;
    m_Thread = std::thread(&CGameServer::Run, this);
    return true;
}

void CGameServer::Stop()
{
    if (m_Thread.joinable()) {
        // Run looks at the flag once a turn and waits at most 10 ms in poll, so the join is short.
        // The lock is taken only afterwards, because waiting for the thread while holding the lock
        // it needs would hang both.
        m_bStop = true;
        m_Thread.join();
    }
    Impl& im = *m_pImpl;
    std::lock_guard<std::mutex> g(im.lock);
    for (auto& c : im.http)
        if (c.fd >= 0)
            close(c.fd);
    for (auto& c : im.pending)
        if (c.fd >= 0)
            close(c.fd);
    for (auto& game : im.games)
        for (auto& p : game->players)
            if (p->fd >= 0)
                close(p->fd);
    // The lifetime records are not cleared and are still there after another Start.
    im.http.clear();
    im.pending.clear();
    im.games.clear();
    im.gone.clear();
    if (im.httpListen >= 0)
        close(im.httpListen);
    if (im.tcpListen >= 0)
        close(im.tcpListen);
    im.httpListen = im.tcpListen = -1;
}

void CGameServer::UseSettingsForTest(const GameServerSettings& settings)
{
    if (m_Thread.joinable())
        return;
    std::lock_guard<std::mutex> g(m_pImpl->lock);
    m_pImpl->s = settings;
}

std::string CGameServer::HandleHttpRequest(const std::string& request)
{
    std::lock_guard<std::mutex> g(m_pImpl->lock);
    // There is no socket here, so fd stays -1 and sending an interim answer merely fails. An
    // incomplete request gives back an empty string.
    HttpConn c;
    c.in = request.substr(0, kMaxHttpRequest + 8192);
    m_pImpl->ServeHttp(c, NowMs());
    return c.out;
}

void CGameServer::FeedTcpLink(const std::string& bytes, size_t piece)
{
    if (m_Thread.joinable())
        return;
    Impl& im = *m_pImpl;
    std::lock_guard<std::mutex> g(im.lock);
    // A connected pair stands in for a network link: sv[0] is the server's end and goes through
    // the usual owners, sv[1] is the client's end and belongs to this method.
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0)
        return;
    SetNonBlocking(sv[0]);
    SetNonBlocking(sv[1]);
    TcpConn link;
    link.fd = sv[0];
    link.opened = NowMs();
    im.pending.push_back(link);
    // A piece of 0 would never move the loop below forward.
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
                // FlushPlayer can remove the player, which moves the next one into its place. The
                // position goes on only when the size has not changed.
                size_t before = gm->players.size();
                im.FlushPlayer(gm.get(), p);
                if (gm->players.size() == before)
                    ++pi;
            }
            if (!gm->players.empty())
                im.Tick(gm.get(), now);
        }
        // Reading away the server's output keeps the pair's buffer from filling up, which would
        // stop its sends.
        char drain[4096];
        while (recv(sv[1], drain, sizeof(drain), MSG_DONTWAIT) > 0) {
        }
        im.gone.clear();
    }
    // Only the client's end is closed here. The server's end is closed below by whoever owns it by
    // then, a player or a waiting entry.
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
    im.pending.erase(std::remove_if(im.pending.begin(), im.pending.end(), [](const TcpConn& c) { return c.fd < 0; }),
        im.pending.end());
    im.gone.clear();
}

std::string CGameServer::HttpHost() const
{
    std::lock_guard<std::mutex> g(m_pImpl->lock);
    return m_pImpl->HttpHostLocked();
}

std::string CGameServer::HandleHttpBody(const std::string& body)
{
    std::lock_guard<std::mutex> g(m_pImpl->lock);
    return m_pImpl->HandleBody(body, NowMs());
}

bool CGameServer::GetLifeStats(const std::string& qorid, GameServerLifeStats* out)
{
    std::lock_guard<std::mutex> g(m_pImpl->lock);
    GameServerLifeStats l;
    auto it = m_pImpl->life.find(qorid);
    // Looked up without adding a record, unlike Life. False means that neither the memory nor the
    // host's store knows the id.
    if (it != m_pImpl->life.end())
        l = it->second.stats;
    else if (!m_pImpl->s.loadLife || !m_pImpl->s.loadLife(qorid, &l))
        return false;
    // A caller that only wants to know whether a record exists may pass null.
    if (out)
        *out = l;
    return true;
}

int CGameServer::NumGames()
{
    std::lock_guard<std::mutex> g(m_pImpl->lock);
    return (int)m_pImpl->games.size();
}

int CGameServer::NumPlayers()
{
    std::lock_guard<std::mutex> g(m_pImpl->lock);
    int n = 0;
    for (auto& game : m_pImpl->games)
        n += (int)game->players.size();
    return n;
}

void CGameServer::Run()
{
    Impl& im = *m_pImpl;
    while (!m_bStop) {
        // The order built here is the order in which k walks the results: the two listeners, HTTP
        // links, waiting TCP links, then players with a link. A change on one side must be made on
        // the other.
        std::vector<pollfd> fds;
        std::vector<std::pair<Game*, Player*>> owners;
        size_t nHttp = 0, nPending = 0;
        {
            std::lock_guard<std::mutex> g(im.lock);
            // Nothing holds a removed player any more: the owners below are taken afresh.
            im.gone.clear();
            fds.push_back({ im.httpListen, POLLIN, 0 });
            fds.push_back({ im.tcpListen, POLLIN, 0 });
            for (auto& c : im.http)
                fds.push_back({ c.fd, (short)(c.replied ? POLLOUT : POLLIN), 0 });
            for (auto& c : im.pending)
                fds.push_back({ c.fd, POLLIN, 0 });
            // Counted now because accepting adds to these lists before the results are walked, and
            // the new entries have no result in fds.
            nHttp = im.http.size();
            nPending = im.pending.size();
            for (auto& game : im.games)
                for (auto& p : game->players)
                    if (p->fd >= 0) {
                        fds.push_back({ p->fd, (short)(POLLIN | (p->tcpOut.empty() ? 0 : POLLOUT)), 0 });
                        owners.push_back({ game.get(), p.get() });
                    }
        }
        // Waits without the lock, so other threads may add games or remove players meanwhile. The
        // pointers in owners hold all the same: removed players rest in gone until the next turn,
        // and games are erased only at the end of this one. The 10 ms also set how often the
        // timers are looked at.
        poll(fds.data(), fds.size(), 10);
        std::lock_guard<std::mutex> g(im.lock);
        int64_t now = NowMs();
        size_t k = 0;
        if (fds[k++].revents & POLLIN) {
            // One event can stand for several waiting connections, so they are accepted until none
            // is left.
            for (;;) {
                int fd = accept(im.httpListen, nullptr, nullptr);
                if (fd < 0)
                    break;
                // A connection past the limit is accepted and closed at once. Left in the queue it
                // would wake poll each turn.
                if ((int)im.http.size() >= im.s.maxConnections) {
                    close(fd);
                    im.counters->refused++;
                    continue;
                }
                SetNonBlocking(fd);
                HttpConn c;
                c.fd = fd;
                c.opened = now;
                im.http.push_back(c);
            }
        }
        if (fds[k++].revents & POLLIN) {
            for (;;) {
                int fd = accept(im.tcpListen, nullptr, nullptr);
                if (fd < 0)
                    break;
                if ((int)im.pending.size() >= im.s.maxConnections) {
                    close(fd);
                    im.counters->refused++;
                    continue;
                }
                SetNonBlocking(fd);
                int one = 1;
                // Sends small records right away instead of holding them back to be joined with
                // later ones.
                setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
                TcpConn c;
                c.fd = fd;
                c.opened = now;
                im.pending.push_back(c);
            }
        }
        // The links polled above, in the same order; connections accepted just now wait a turn.
        for (size_t i = 0; i < nHttp; ++i) {
            HttpConn& c = im.http[i];
            short re = fds[k++].revents;
            if (!re || c.fd < 0)
                continue;
            if (!c.replied) {
                char buf[16384];
                ssize_t n = recv(c.fd, buf, sizeof(buf), 0);
                if (n <= 0) {
                    if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                        close(c.fd);
                        c.fd = -1;
                    }
                    continue;
                }
                c.in.append(buf, (size_t)n);
                // The 8192 bytes allow for the head on top of the largest body.
                if (c.in.size() > kMaxHttpRequest + 8192) {
                    close(c.fd);
                    c.fd = -1;
                    continue;
                }
                im.ServeHttp(c, now);
            }
            // A finished reply is tried in the same turn. If the socket does not take it all, sent
            // remembers how far it got and poll then waits for room to write.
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
        for (size_t i = 0; i < nPending; ++i) {
            short re = fds[k++].revents;
            if (re && im.pending[i].fd >= 0)
                im.ReadPending(im.pending[i], now);
        }
        for (size_t i = 0; i < owners.size(); ++i) {
            short re = fds[k++].revents;
            Game* game = owners[i].first;
            Player* p = owners[i].second;
            // Earlier records of this turn may have removed the player (games go only at the end).
            bool alive = false;
            for (auto& pp : game->players)
                alive = alive || pp.get() == p;
            if (!alive || p->fd < 0)
                continue;
            // Hang-ups and errors go to the reader as well, since recv reports the end of the link
            // and the player is then removed in the usual way.
            if (re & (POLLIN | POLLHUP | POLLERR))
                im.ReadPlayer(game, p, now);
        }
        // Timers, silence and output.
        for (size_t gi = 0; gi < im.games.size(); ++gi) {
            Game* game = im.games[gi].get();
            for (size_t pi = 0; pi < game->players.size();) {
                Player* p = game->players[pi].get();
                // Silent and overfull players go before Tick runs, so a round does not wait for
                // their stats or clicks. After a removal the same position holds the next player.
                if (now - p->lastHeard > im.s.silenceMs || p->pollOut.size() > kMaxPending
                    || p->tcpOut.size() > kMaxPending) {
                    im.counters->linksDropped++;
                    im.RemovePlayer(game, p, QORMULTICLIENT_SERVER_PLAYER_TIMED_OUT);
                    continue;
                }
                ++pi;
            }
            if (!game->players.empty())
                im.Tick(game, now);
            for (size_t pi = 0; pi < game->players.size();) {
                Player* p = game->players[pi].get();
                size_t before = game->players.size();
                im.FlushPlayer(game, p);
                if (game->players.size() == before)
                    ++pi;
            }
        }
        // The sweep walks the lifetime records, so it runs about once a second and not in each
        // turn.
        if (now - im.lastSweep >= 1000) {
            im.lastSweep = now;
            im.SweepLife(now);
        }
        // Empty games go only here, when the pointers taken into owners are used no more this
        // turn.
        im.games.erase(std::remove_if(im.games.begin(), im.games.end(),
                           [](const std::unique_ptr<Game>& game) { return game->players.empty(); }),
            im.games.end());
        for (auto& c : im.http)
            if (c.fd >= 0 && now - c.opened > kHttpIdleMs) {
                close(c.fd);
                c.fd = -1;
            }
        for (auto& c : im.pending)
            if (c.fd >= 0 && now - c.opened > kHttpIdleMs) {
                close(c.fd);
                c.fd = -1;
            }
        // Closed entries were only marked with -1 until now, because erasing them earlier would
        // have shifted the positions that match fds.
        im.http.erase(
            std::remove_if(im.http.begin(), im.http.end(), [](const HttpConn& c) { return c.fd < 0; }), im.http.end());
        im.pending.erase(std::remove_if(im.pending.begin(), im.pending.end(), [](const TcpConn& c) { return c.fd < 0; }),
            im.pending.end());
    }
}

} // namespace lexserver
