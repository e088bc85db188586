// A crowd's clients of the party server program, each speaking from an address of 127/8 of its own
// (all of it is this machine, so each 127.x.y.z is a host of its own to the server or a proxy in
// front of it): its joins and polls on the party HTTP port, and the TCP link a seat moves to.
#pragma once
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "core/web/WebWire.h"
#include "core/party/QorMultiClientWire.h"
#include "support/PartyRecords.h"
#include "support/TestEnv.h"

namespace lextest {
namespace crowd {

typedef PartyRec Rec;

// A client: the loopback address it speaks from, and the X-Forwarded-For it sends and the PROXY line
// it opens its TCP link with (empty: none; a trusted proxy stands for it, or it speaks for itself).
struct Client {
    std::string from, forwarded;
};

inline std::string Hex(int n)
{
    char t[16];
    snprintf(t, sizeof(t), "%x", n);
    return t;
}

struct Seat {
    int game = 0, index = 0;
    uint64_t join1 = 0, join2 = 0;
    std::string refusal;
    std::string Token() const
    {
        char t[40];
        snprintf(t, sizeof(t), "%016llX%016llX", (unsigned long long)join1, (unsigned long long)join2);
        return t;
    }
};

inline std::string Post(int http, const Client& c, const std::string& body)
{
    std::string headers = "Connection: close\r\n";
    if (!c.forwarded.empty())
        headers += "X-Forwarded-For: " + c.forwarded + "\r\n";
    return lextest::ReplyBody(lextest::PostFrom(http, WIRE_PATH_MULTIGAME, body, c.from.c_str(), 10000, headers));
}

inline bool Join(int http, const Client& c, const std::string& code, Seat* seat)
{
    *seat = Seat();
    for (const Rec& r : lextest::PollRecords(Post(http, c,
             "action=message&game=-1&player=0&gameinstname=" + code + "&data=" + lextest::JoinRecord("CROWD", "Eve")))) {
        if (r.type == QORMULTICLIENT_SERVER_JOIN_REFUSED)
            seat->refusal.assign(r.payload.begin(), r.payload.end());
        if (r.type == QORMULTICLIENT_SERVER_JOIN_ANSWER && r.payload.size() >= 18) {
            bool error = false;
            const unsigned char* p = r.payload.data();
            const unsigned char* cur = p + 2;
            seat->game = p[0] | p[1] << 8;
            seat->index = r.word2;
            seat->join1 = (uint64_t)QorMultiClientReadInt64FromBuffer(cur, p + r.payload.size(), error);
            seat->join2 = (uint64_t)QorMultiClientReadInt64FromBuffer(cur, p + r.payload.size(), error);
        }
    }
    return seat->game != 0;
}

inline std::string GetState(const Seat& s)
{
    return lextest::PartyRecord(QORMULTICLIENT_SEND_GET_STATE, 0, s.index, std::string(48, '\xff'));
}

inline bool HasRecord(const std::vector<Rec>& recs, int type)
{
    for (const Rec& r : recs)
        if (r.type == type)
            return true;
    return false;
}

// A poll of a seat on polls alone, asking for the game's state: true when its seat is still held
// (the round in play comes back).
inline bool Held(int http, const Client& c, const Seat& s)
{
    std::vector<Rec> recs = lextest::PollRecords(Post(http, c,
        "action=message&game=" + std::to_string(s.game) + "&player=" + std::to_string(s.index) + "&token=" + s.Token()
            + "&data=" + GetState(s)));
    return HasRecord(recs, QORMULTICLIENT_SERVER_NEXT_ROUND);
}

// The seat moves to a TCP link, through the proxy with its PROXY header when the client is proxied:
// the link, once the round in play came back on it; -1 when it did not.
inline int Link(int tcp, const Client& c, const Seat& s)
{
    int fd = lextest::ConnectFrom(tcp, c.from.c_str());
    if (fd < 0)
        return -1;
    std::string out;
    if (!c.forwarded.empty()) {
        bool six = c.forwarded.find(':') != std::string::npos;
        out = std::string("PROXY ") + (six ? "TCP6 " : "TCP4 ") + c.forwarded + (six ? " ::1" : " 127.0.0.1") + " 4711 "
            + std::to_string(tcp) + "\r\n";
    }
    unsigned char v[16];
    QorMultiClientPutInt64(v, (int64_t)s.join1);
    QorMultiClientPutInt64(v + 8, (int64_t)s.join2);
    out += lextest::PartyRecord(QORMULTICLIENT_SEND_HELLO, 0, s.index, std::string((const char*)v, 16)) + GetState(s);
    std::string in;
    if (!lextest::SendAll(fd, out)
        || !lextest::ReadUntil(fd, 10000, &in, [](const std::string& got) {
               return HasRecord(lextest::PollRecords("retval=ok&data=" + got), QORMULTICLIENT_SERVER_NEXT_ROUND);
           })) {
        close(fd);
        return -1;
    }
    return fd;
}

// Whether the server has closed the link (what it sent before is read and let go).
inline bool Closed(int fd)
{
    char buf[4096];
    for (;;) {
        ssize_t n = recv(fd, buf, sizeof(buf), MSG_DONTWAIT);
        if (n <= 0)
            return n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
    }
}

inline void RaiseDescriptorLimit()
{
    rlimit r;
    if (getrlimit(RLIMIT_NOFILE, &r) == 0 && r.rlim_cur < r.rlim_max) {
        r.rlim_cur = r.rlim_max;
        setrlimit(RLIMIT_NOFILE, &r);
    }
}

} // namespace crowd
} // namespace lextest
