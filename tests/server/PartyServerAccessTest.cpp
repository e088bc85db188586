// Who may sit at the party server's tables, tried from outside on its real ports on 127.0.0.1: a
// stranger who watches many seats being handed out cannot work out the next one's token, and a few
// addresses holding silent links and hoarded seats leave room for a player from elsewhere. Strangers
// speak from other loopback addresses (all of 127/8 is this machine), so the server tells them apart
// as it would on a network.
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <random>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "GameServer.h"
#include "core/party/QorMultiClientWire.h"
#include "core/web/WebWire.h"
#include "support/PartyRecords.h"
#include "support/TestEnv.h"

namespace {

typedef std::chrono::steady_clock Clock;

typedef lextest::PartyRec Rec;

// The records in data: a poll reply's after "retval=ok&data=", or what a TCP link brought.
std::vector<Rec> Records(const std::string& data) { return lextest::PollRecords("retval=ok&data=" + data); }

// One POST of the party path from a chosen address; the reply's body after "retval=ok&data=", or
// "?" when no whole reply came within 10 s.
std::string PartyPost(int port, const std::string& body, const char* from)
{
    const std::string head = "retval=ok&data=";
    std::string reply = lextest::ReplyBody(lextest::PostFrom(port, WIRE_PATH_MULTIGAME, body, from, 10000));
    if (reply.compare(0, head.size(), head) != 0)
        return "?";
    return reply.substr(head.size());
}

// A seat taken and held through the poll path.
struct Seat {
    int game = 0, index = 0;
    uint64_t join1 = 0, join2 = 0, unique = 0;
    std::string refusal; // the refusal's text when the join was refused
    std::string Token() const
    {
        char t[40];
        snprintf(t, sizeof(t), "%016llX%016llX", (unsigned long long)join1, (unsigned long long)join2);
        return t;
    }
    // The seat's hello on the TCP port, as the game sends it.
    std::string Hello() const
    {
        unsigned char v[16];
        QorMultiClientPutInt64(v, (int64_t)join1);
        QorMultiClientPutInt64(v + 8, (int64_t)join2);
        return lextest::PartyRecord(QORMULTICLIENT_SEND_HELLO, 0, index, std::string((const char*)v, 16));
    }
};

bool Join(int port, const char* from, const std::string& id, const std::string& code, Seat* seat,
    const std::string& install = "INSTALL")
{
    std::vector<Rec> recs = Records(PartyPost(port,
        "action=message&game=-1&player=0&gameinstname=" + code + "&installguid=" + install + "&data="
            + lextest::JoinRecord(id.c_str(), "Ann"),
        from));
    *seat = Seat();
    for (const Rec& r : recs) {
        if (r.type == QORMULTICLIENT_SERVER_JOIN_REFUSED)
            seat->refusal.assign(r.payload.begin(), r.payload.end());
        if (r.type == QORMULTICLIENT_SERVER_JOIN_ANSWER && r.payload.size() >= 18) {
            const unsigned char* p = (const unsigned char*)r.payload.data();
            bool error = false;
            const unsigned char* c = p + 2;
            seat->game = p[0] | p[1] << 8;
            seat->index = r.word2;
            seat->join1 = (uint64_t)QorMultiClientReadInt64FromBuffer(c, p + r.payload.size(), error);
            seat->join2 = (uint64_t)QorMultiClientReadInt64FromBuffer(c, p + r.payload.size(), error);
        }
        // The seat's own welcome carries the number the other seats know it by.
        if (r.type == QORMULTICLIENT_SERVER_PLAYER_JOINED && seat->game && r.word3 == seat->index) {
            QorMultiClient_Server_Joined_Data d;
            if (d.Get((const unsigned char*)r.payload.data(), (int)r.payload.size()))
                seat->unique = (uint64_t)d.m_nUnique;
        }
    }
    return seat->game != 0;
}

std::string Poll(int port, const char* from, const Seat& s, const std::string& records = std::string())
{
    return PartyPost(port,
        "action=message&game=" + std::to_string(s.game) + "&player=" + std::to_string(s.index) + "&token=" + s.Token()
            + "&installguid=INSTALL&data=" + records,
        from);
}

// ---- the attacker's side: rebuilding a 64-bit Mersenne twister from what it printed ----

const uint64_t kMtA = 0xB5026F5AA96619E9ULL, kMtUpper = ~0ULL << 31, kMtLower = (1ULL << 31) - 1;

uint64_t Temper(uint64_t y)
{
    y ^= (y >> 29) & 0x5555555555555555ULL;
    y ^= (y << 17) & 0x71D67FFFEDA60000ULL;
    y ^= (y << 37) & 0xFFF7EEE000000000ULL;
    return y ^ (y >> 43);
}

uint64_t Untemper(uint64_t y)
{
    y ^= y >> 43;
    y ^= (y << 37) & 0xFFF7EEE000000000ULL;
    uint64_t x = y;
    for (int i = 0; i < 4; ++i)
        x = y ^ ((x << 17) & 0x71D67FFFEDA60000ULL);
    y = x;
    for (int i = 0; i < 3; ++i)
        x = y ^ ((x >> 29) & 0x5555555555555555ULL);
    return x;
}

// Each output the stranger saw, as the state words it may have come from: one for a whole value, two
// for one with its lowest bit dropped.
typedef std::vector<std::vector<uint64_t>> StateWords;

void Saw(StateWords* words, uint64_t value, bool lowBitDropped)
{
    if (lowBitDropped)
        words->push_back({ Untemper(value << 1), Untemper(value << 1 | 1) });
    else
        words->push_back({ Untemper(value) });
}

// The outputs that may come at position p of the stream (p at least 312 past its start).
std::set<uint64_t> Predict(const StateWords& w, size_t p)
{
    std::set<uint64_t> out;
    for (uint64_t mid : w[p - 156])
        for (uint64_t lo : w[p - 312])
            for (uint64_t hi : w[p - 311]) {
                uint64_t y = (lo & kMtUpper) | (hi & kMtLower);
                out.insert(Temper(mid ^ (y >> 1) ^ ((hi & 1) ? kMtA : 0)));
            }
    return out;
}

// What a stranger learns of a join it makes: the seat's number (as the generator's output with its
// low bit dropped, the way a signed 63-bit value is drawn) and the two join values.
void SawJoin(StateWords* w, const Seat& s)
{
    Saw(w, s.unique, true);
    Saw(w, s.join1, false);
    Saw(w, s.join2, false);
}

} // namespace

// A stranger keeps one seat so its game stays, then joins that game and leaves it 200 times, noting
// every value it is shown. It rebuilds the state of a 64-bit Mersenne twister from them and names the
// next join's values. Against such a generator the same attacker names them at once (the control);
// against the server it must miss.
TEST(PartyAccess, NoOneCanForetellTheNextSeatsJoinValues)
{
    // The control: a generator seeded with 32 bits, drawn as a seat's three values are drawn.
    std::mt19937_64 weak { std::random_device {}() };
    StateWords control;
    auto draw = [&]() {
        Seat s;
        s.unique = weak() >> 1;
        s.join1 = weak();
        s.join2 = weak();
        return s;
    };
    for (int i = 0; i < 201; ++i)
        SawJoin(&control, draw());
    Seat next = draw();
    std::set<uint64_t> j1 = Predict(control, control.size() + 1), j2 = Predict(control, control.size() + 2);
    ASSERT_EQ(j1.count(next.join1), 1u) << "the attacker cannot even break the weak generator";
    ASSERT_EQ(j2.count(next.join2), 1u);
    EXPECT_LE(j1.size() * j2.size(), 4u);

    lexserver::GameServerSettings settings;
    lexserver::CGameServer server;
    ASSERT_TRUE(server.Start(settings));
    const int port = server.HttpPort();
    const char* stranger = "127.0.0.9";
    Seat hold;
    ASSERT_TRUE(Join(port, stranger, "HOLDER", "den", &hold));
    StateWords seen;
    SawJoin(&seen, hold);
    std::set<uint64_t> values = { hold.join1, hold.join2 };
    for (int i = 0; i < 200; ++i) {
        Seat s;
        ASSERT_TRUE(Join(port, stranger, "ROVER", "den", &s)) << i << ": " << s.refusal;
        ASSERT_EQ(s.game, hold.game);
        SawJoin(&seen, s);
        values.insert(s.join1);
        values.insert(s.join2);
        Poll(port, stranger, s, lextest::PartyRecord(QORMULTICLIENT_SEND_EXIT_GAME, 0, 0, std::string()));
    }
    EXPECT_EQ(values.size(), 402u) << "join values repeat";
    // Three guesses in a row, each checked against the join that follows.
    int hits = 0;
    for (int k = 0; k < 3; ++k) {
        std::set<uint64_t> g1 = Predict(seen, seen.size() + 1), g2 = Predict(seen, seen.size() + 2);
        Seat victim;
        ASSERT_TRUE(Join(port, "127.0.0.1", "VICTIM" + std::to_string(k), "den", &victim));
        hits += (int)g1.count(victim.join1) + (int)g2.count(victim.join2);
        SawJoin(&seen, victim);
    }
    server.Stop();
    printf("join values foretold from 201 joins: %d of 6 against the server; against a generator seeded with 32 "
           "bits, %zu and %zu candidates, the right ones among them\n",
        hits, j1.size(), j2.size());
    EXPECT_EQ(hits, 0) << "the stranger foretold a seat's join values";
}

namespace {

// Every link below is a descriptor on both ends: the soft limit goes as high as the system lets it.
void RaiseDescriptorLimit()
{
    rlimit r;
    if (getrlimit(RLIMIT_NOFILE, &r) == 0 && r.rlim_cur < r.rlim_max) {
        r.rlim_cur = r.rlim_max;
        setrlimit(RLIMIT_NOFILE, &r);
    }
}

// Links opened from a few addresses that never say a word, each put back as soon as the server
// closes it, for as long as the siege lasts.
class Siege {
public:
    ~Siege() { Stop(); }
    // Opens `each` links from every address to every port; false when one could not be opened.
    bool Start(const std::vector<int>& ports, const std::vector<std::string>& from, int each)
    {
        for (int port : ports)
            for (const std::string& a : from)
                for (int i = 0; i < each; ++i) {
                    Link l { lextest::ConnectFrom(port, a.c_str()), port, a };
                    if (l.fd < 0)
                        return false;
                    m_Links.push_back(l);
                }
        m_Thread = std::thread([this] { Hold(); });
        return true;
    }
    void Stop()
    {
        m_bStop = true;
        if (m_Thread.joinable())
            m_Thread.join();
        for (Link& l : m_Links)
            if (l.fd >= 0)
                close(l.fd);
        m_Links.clear();
    }
    long Reopened() const { return m_nReopened; }

private:
    struct Link {
        int fd;
        int port;
        std::string from;
    };
    void Hold()
    {
        std::vector<pollfd> fds(m_Links.size());
        while (!m_bStop) {
            for (size_t i = 0; i < m_Links.size(); ++i) {
                if (m_Links[i].fd < 0) // a connect that failed is tried again
                    m_Links[i].fd = lextest::ConnectFrom(m_Links[i].port, m_Links[i].from.c_str());
                fds[i] = { m_Links[i].fd, POLLIN, 0 };
            }
            if (poll(fds.data(), fds.size(), 20) <= 0)
                continue;
            // The server sends a silent link nothing: whatever comes is its end.
            for (size_t i = 0; i < m_Links.size() && !m_bStop; ++i)
                if (fds[i].revents) {
                    close(m_Links[i].fd);
                    m_Links[i].fd = lextest::ConnectFrom(m_Links[i].port, m_Links[i].from.c_str());
                    m_nReopened++;
                }
            // The links closed just now come back in the next round, as a stranger's script would
            // bring them: a few times a second, each.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    std::vector<Link> m_Links;
    std::thread m_Thread;
    std::atomic<bool> m_bStop { false };
    std::atomic<long> m_nReopened { 0 };
};

// Waits up to 10 s for a record of the type on a TCP link; the bytes read go into *in.
bool AwaitRecord(int fd, int type, std::string* in)
{
    return lextest::ReadUntil(fd, 10000, in, [type](const std::string& got) {
        for (const Rec& r : Records(got))
            if (r.type == type)
                return true;
        return false;
    });
}

// The seat moves to its TCP link fd: its hello and a request for the game's state in one send, as
// the game sends them; true when the round in play came back within 10 s.
bool SeatOnLink(int fd, const Seat& s)
{
    std::string hello = s.Hello() + lextest::PartyRecord(QORMULTICLIENT_SEND_GET_STATE, 0, s.index, std::string(48, '\xff'));
    std::string in;
    return send(fd, hello.data(), hello.size(), MSG_NOSIGNAL) == (ssize_t)hello.size()
        && AwaitRecord(fd, QORMULTICLIENT_SERVER_NEXT_ROUND, &in);
}

std::string Address(int last)
{
    return "127.0.0." + std::to_string(last);
}

} // namespace

// The party ports under a few addresses' siege, with the server's own limits: 4 addresses hold 250
// silent links each on both ports (every link the server keeps), opening a new one whenever one is
// closed, and 32 more join game after game and keep their seats by polls alone. A player from
// another address then joins 50 times, says its hello on the TCP port each time and is answered
// there; every one of the 50 must get through, and the hoarders hold no more than their share.
TEST(PartyAccess, AFewAddressesCannotHoldThePartyPorts)
{
    RaiseDescriptorLimit();
    lexserver::GameServerSettings settings;
    lexserver::CGameServer server;
    ASSERT_TRUE(server.Start(settings));
    const int http = server.HttpPort(), tcp = server.TcpPort();

    Siege siege;
    std::vector<std::string> besiegers;
    for (int a = 11; a <= 14; ++a)
        besiegers.push_back(Address(a));
    const int each = settings.maxConnections / (int)besiegers.size(); // 250: the ports are full
    ASSERT_TRUE(siege.Start({ http, tcp }, besiegers, each));
    // The ports are full: one more link from a besieger is closed as it comes.
    for (int port : { http, tcp }) {
        int fd = lextest::ConnectFrom(port, besiegers[0].c_str());
        ASSERT_GE(fd, 0);
        pollfd p { fd, POLLIN, 0 };
        char c;
        EXPECT_TRUE(poll(&p, 1, 10000) == 1 && recv(fd, &c, 1, 0) <= 0) << "port " << port << " was not full";
        close(fd);
    }

    // The hoarders: each tries more games than its share, then polls its seats without end.
    const int kHoarders = 32, kTries = settings.maxGamesPerAddress + 4;
    std::atomic<int> hoarded { 0 };
    std::atomic<bool> stop { false };
    std::atomic<long> keptAlive { 0 };
    std::vector<std::thread> hoarders;
    std::atomic<int> ready { 0 };
    for (int t = 0; t < 8; ++t)
        hoarders.emplace_back([&, t] {
            std::vector<std::pair<std::string, Seat>> seats;
            for (int h = t; h < kHoarders; h += 8) {
                std::string from = Address(32 + h);
                for (int i = 0; i < kTries; ++i) {
                    Seat s;
                    if (Join(http, from.c_str(), "HOARD" + std::to_string(h), "h" + std::to_string(h) + "-" + std::to_string(i), &s))
                        seats.push_back({ from, s });
                }
            }
            hoarded += (int)seats.size();
            ready++;
            while (!stop) {
                for (auto& s : seats) {
                    if (stop)
                        break;
                    if (Poll(http, s.first.c_str(), s.second, lextest::PartyRecord(QORMULTICLIENT_SEND_KEEP_ALIVE, 0, 0, std::string())) != "?")
                        keptAlive++;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
    while (ready < 8)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const int held = hoarded;

    // The player from elsewhere, 50 times over, each seat moved to its TCP link; spread over more
    // than the hello deadline, so that the siege's links are closed and opened again meanwhile.
    const char* player = "127.0.0.200";
    int joined = 0, answered = 0;
    double slowest = 0; // ms from a join's request to the answer on its TCP link
    std::vector<int> links;
    auto start = Clock::now();
    for (int i = 0; i < 50; ++i) {
        std::this_thread::sleep_until(start + std::chrono::milliseconds(i * (settings.helloMs + 2000) / 50));
        auto began = Clock::now();
        Seat s;
        if (!Join(http, player, "PLAYER" + std::to_string(i), "", &s)) {
            ADD_FAILURE() << "join " << i << " refused: " << s.refusal;
            continue;
        }
        ++joined;
        int fd = lextest::ConnectFrom(tcp, player);
        if (fd < 0)
            continue;
        links.push_back(fd);
        if (SeatOnLink(fd, s)) {
            ++answered;
            slowest = std::max(slowest, std::chrono::duration<double, std::milli>(Clock::now() - began).count());
        }
    }
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    stop = true;
    for (auto& t : hoarders)
        t.join();
    int seated = server.NumPlayers();
    long shed = server.Counters().linksShed.load();
    long reopened = siege.Reopened();
    siege.Stop();
    for (int fd : links)
        close(fd);
    server.Stop();

    printf("party ports: %zu addresses x %d silent links on each port (%ld put back), %d addresses hoarding "
           "%d seats (%ld keep-alive polls); 50 joins and hellos from another address: %d joined, %d answered "
           "on TCP over %.2f s (the slowest in %.1f ms); %ld silent links made room\n",
        besiegers.size(), each, reopened, kHoarders, held, keptAlive.load(), joined, answered, seconds, slowest, shed);
    EXPECT_EQ(joined, 50);
    EXPECT_EQ(answered, 50);
    EXPECT_LE(held, kHoarders * settings.maxGamesPerAddress);
    EXPECT_EQ(seated, held + 50) << "seats were lost meanwhile";
    EXPECT_GT(shed, 0) << "the ports were never full";
    EXPECT_GE(reopened, 2L * settings.maxConnections) << "the silent links outlived their deadline";
}

// A link that says nothing goes after the hello deadline, on both ports; one that brings its request
// in time is answered.
TEST(PartyAccess, ASilentLinkGoesAtItsDeadline)
{
    lexserver::GameServerSettings settings;
    settings.helloMs = 300;
    lexserver::CGameServer server;
    ASSERT_TRUE(server.Start(settings));
    for (int port : { server.HttpPort(), server.TcpPort() }) {
        int fd = lextest::ConnectFrom(port, "127.0.0.5");
        ASSERT_GE(fd, 0);
        auto start = Clock::now();
        pollfd p { fd, POLLIN, 0 };
        char c;
        bool closed = poll(&p, 1, 5000) == 1 && recv(fd, &c, 1, 0) <= 0;
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        close(fd);
        EXPECT_TRUE(closed) << "port " << port;
        EXPECT_GE(ms, 250) << "port " << port;
        EXPECT_LT(ms, 3000) << "port " << port;
    }
    Seat s;
    EXPECT_TRUE(Join(server.HttpPort(), "127.0.0.5", "ANN", "", &s)) << s.refusal;
    server.Stop();
}

// One address's seats: no more in polls alone than its share (a seat that says its hello frees its
// place), and in no more games than its share, while joins into a game it already sits in still go.
TEST(PartyAccess, OneAddressHoldsFewSeatsByPollsAndInFewGames)
{
    lexserver::GameServerSettings settings;
    settings.maxPollSeatsPerAddress = 2;
    settings.maxGamesPerAddress = 3;
    lexserver::CGameServer server;
    ASSERT_TRUE(server.Start(settings));
    const int http = server.HttpPort();
    const char* from = "127.0.0.6";
    Seat a, b, c;
    ASSERT_TRUE(Join(http, from, "P1", "one", &a));
    ASSERT_TRUE(Join(http, from, "P2", "one", &b));
    EXPECT_FALSE(Join(http, from, "P3", "one", &c));
    EXPECT_EQ(c.refusal, "Too many players from this address.");
    // Another address is not held back by this one's seats.
    EXPECT_TRUE(Join(http, "127.0.0.7", "Q1", "one", &c)) << c.refusal;

    // Seat a moves to its TCP link: one more may join by a poll.
    int fd = lextest::ConnectFrom(server.TcpPort(), from);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(SeatOnLink(fd, a));
    const struct {
        const char* code;
        bool seated;
        const char* refusal;
    } joins[] = {
        { "two", true, "" }, // a second game, b and this seat by polls
        { "three", false, "Too many players from this address." }, // a third by polls
    };
    std::vector<Seat> held;
    for (auto& j : joins) {
        Seat s;
        EXPECT_EQ(Join(http, from, "P", j.code, &s), j.seated) << j.code;
        EXPECT_EQ(s.refusal, j.refusal) << j.code;
        if (s.game)
            held.push_back(s);
    }
    // Seats on TCP links hold no poll place, but still sit in games: a fourth game is one too many.
    std::vector<int> links { fd };
    for (const char* code : { "three", "four" }) {
        for (Seat& s : held) {
            int t = lextest::ConnectFrom(server.TcpPort(), from);
            ASSERT_GE(t, 0);
            ASSERT_TRUE(SeatOnLink(t, s));
            links.push_back(t);
        }
        held.clear();
        Seat s;
        bool fourth = std::string(code) == "four";
        EXPECT_EQ(Join(http, from, "P", code, &s), !fourth) << code;
        EXPECT_EQ(s.refusal, fourth ? "Too many games from this address." : "") << code;
        if (s.game)
            held.push_back(s);
    }
    // A join into a game the address already sits in still goes.
    Seat again;
    EXPECT_TRUE(Join(http, from, "P", "two", &again)) << again.refusal;
    EXPECT_EQ(server.NumGames(), 3);
    for (int l : links)
        close(l);
    server.Stop();
}
