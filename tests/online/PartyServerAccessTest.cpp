// Who may sit at the party server's tables, tried from outside on its real ports on 127.0.0.1: a
// stranger who watches many seats being handed out cannot work out the next one's token, and a few
// addresses holding silent links and hoarded seats leave room for a player from elsewhere. Strangers
// speak from other loopback addresses (all of 127/8 is this machine), so the server tells them apart
// as it would on a network.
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
#include "game/online/QorMultiClient.h"
#include "game/online/WebWire.h"
#include "support/TestEnv.h"

namespace {

typedef std::chrono::steady_clock Clock;

struct Rec {
    int type = 0, word2 = 0, word3 = 0;
    std::string payload;
};

std::vector<Rec> Records(const std::string& data)
{
    std::vector<Rec> out;
    size_t at = 0;
    while (at + QORMULTICLIENT_RECORD_HEADER <= data.size()) {
        const unsigned char* p = (const unsigned char*)data.data() + at;
        size_t length = (size_t)(p[0] | p[1] << 8);
        if (length < 6 || at + length + 2 > data.size())
            break;
        Rec r;
        r.type = p[2] | p[3] << 8;
        r.word2 = p[4] | p[5] << 8;
        r.word3 = p[6] | p[7] << 8;
        r.payload = data.substr(at + 8, length - 6);
        out.push_back(r);
        at += length + 2;
    }
    return out;
}

std::string Record(int type, int word2, int word3, const std::string& payload)
{
    std::vector<unsigned char> out(payload.size() + QORMULTICLIENT_RECORD_HEADER);
    int n = QorMultiClientWriteRecord(out.data(), type, word2, word3, payload.data(), (int)payload.size());
    return std::string((const char*)out.data(), (size_t)n);
}

// One POST of the party path from a chosen address; the reply's body after "retval=ok&data=", or
// "?" when no whole reply came within 10 s.
std::string PartyPost(int port, const std::string& body, const char* from)
{
    int fd = lextest::ConnectFrom(port, from);
    if (fd < 0)
        return "?";
    std::string req = std::string("POST ") + WIRE_PATH_MULTIGAME + " HTTP/1.1\r\nHost: x\r\nContent-Length: "
        + std::to_string(body.size()) + "\r\n\r\n" + body;
    std::string got;
    if (send(fd, req.data(), req.size(), MSG_NOSIGNAL) == (ssize_t)req.size()) {
        auto start = Clock::now();
        while (Clock::now() - start < std::chrono::seconds(10)) {
            pollfd p { fd, POLLIN, 0 };
            if (poll(&p, 1, 50) <= 0)
                continue;
            char buf[8192];
            ssize_t n = recv(fd, buf, sizeof(buf), 0);
            if (n <= 0)
                break;
            got.append(buf, (size_t)n);
        }
    }
    close(fd);
    const std::string head = "retval=ok&data=";
    size_t at = got.find("\r\n\r\n");
    if (at == std::string::npos || got.compare(at + 4, head.size(), head) != 0)
        return "?";
    return got.substr(at + 4 + head.size());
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
        return Record(QORMULTICLIENT_SEND_HELLO, 0, index, std::string((const char*)v, 16));
    }
};

bool Join(int port, const char* from, const std::string& id, const std::string& code, Seat* seat,
    const std::string& install = "INSTALL")
{
    unsigned char join[128];
    QorMultiClient_Player_Join_Data jd;
    jd.m_sPlayerID = id.c_str();
    jd.m_sName = "Ann";
    int n = jd.Put(join, sizeof(join));
    std::vector<Rec> recs = Records(PartyPost(port,
        "action=message&game=-1&player=0&gameinstname=" + code + "&installguid=" + install + "&data="
            + Record(QORMULTICLIENT_SEND_JOIN, 0, 0, std::string((const char*)join, (size_t)n)),
        from));
    *seat = Seat();
    for (const Rec& r : recs) {
        if (r.type == QORMULTICLIENT_SERVER_JOIN_REFUSED)
            seat->refusal = r.payload;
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
        Poll(port, stranger, s, Record(QORMULTICLIENT_SEND_EXIT_GAME, 0, 0, std::string()));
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
    EXPECT_EQ(hits, 0) << "the stranger foretold a seat's join values";
}
