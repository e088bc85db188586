/*
 * Plays a small HTTP server on a loopback port, with one thread that serves all its connections
 * through poll. Each request is gathered until its head and body are complete, recorded for the
 * test to read, and passed to the test's handler, whose reply says what to send, when, or whether
 * to stay silent. A connection carries one request and is then closed. The request list is shared
 * with the test's thread under a mutex, and the stop flag ends the loop before the listening
 * socket is closed.
 */
#include "peers/HttpTestPeer.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include "std/HostClock.h"

namespace lextest {
namespace {

    // Uses the steady clock and not the host clock, so reply delays pass in real time even when a
    // test has put a fake clock in place.
    long long RealMs()
    {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }

    // Repeats because send may take only part of the data. MSG_NOSIGNAL turns a client that has
    // gone into an error return instead of a SIGPIPE that would end the test program.
    void SendAll(int fd, const std::string& s)
    {
        size_t off = 0;
        while (off < s.size()) {
            ssize_t n = send(fd, s.data() + off, s.size() - off, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            off += (size_t)n;
        }
    }

} // namespace

bool HttpTestPeer::Start(Handler handler)
{
    m_Handler = handler;
    m_nListen = socket(AF_INET, SOCK_STREAM, 0);
    if (m_nListen < 0)
        return false;
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port; getsockname below reads back which one it was.
    addr.sin_port = 0;
    socklen_t len = sizeof(addr);
    if (bind(m_nListen, (sockaddr*)&addr, sizeof(addr)) != 0 || listen(m_nListen, 64) != 0
        || getsockname(m_nListen, (sockaddr*)&addr, &len) != 0) {
        close(m_nListen);
        m_nListen = -1;
        return false;
    }
    m_nPort = ntohs(addr.sin_port);
    // Cleared before the thread starts, so a stopped peer can be started again.
    m_bStop = false;
    m_Thread = std::thread([this] { Run(); });
    return true;
}

// Does nothing harmful when the peer is not running. The thread is joined before the listener is
// closed because its loop still polls that socket.
void HttpTestPeer::Stop()
{
    if (m_Thread.joinable()) {
        m_bStop = true;
        m_Thread.join();
    }
    if (m_nListen >= 0)
        close(m_nListen);
    m_nListen = -1;
}

std::string HttpTestPeer::Address() const
{
    return "127.0.0.1:" + std::to_string(m_nPort);
}

std::vector<HttpPeerRequest> HttpTestPeer::Requests()
{
    std::lock_guard<std::mutex> g(m_Mutex);
    return m_Requests;
}

// Returns false until the head and the number of body bytes it announces have arrived. Each call
// parses the input from its beginning, so out counts only when the result is true.
bool HttpTestPeer::ParseRequest(Conn& c, HttpPeerRequest* out)
{
    size_t end = c.in.find("\r\n\r\n");
    if (end == std::string::npos)
        return false;
    std::string head = c.in.substr(0, end);
    size_t length = 0;
    size_t lineStart = 0;
    bool first = true;
    while (lineStart <= head.size()) {
        size_t lineEnd = head.find("\r\n", lineStart);
        if (lineEnd == std::string::npos)
            lineEnd = head.size();
        std::string line = head.substr(lineStart, lineEnd - lineStart);
        if (first) {
            size_t a = line.find(' '), b = line.rfind(' ');
            out->method = line.substr(0, a);
            // The path lies between the first and last blank: in "POST /Svc/Put HTTP/1.1" these
            // are at 4 and 13, giving 8 characters from 5.
            out->path = a != std::string::npos && b > a ? line.substr(a + 1, b - a - 1) : "";
            first = false;
        } else if (strncasecmp(line.c_str(), "Content-Length:", 15) == 0) {
            length = (size_t)atol(line.c_str() + 15);
        } else if (strncasecmp(line.c_str(), "Host:", 5) == 0) {
            out->host = line.substr(line.find_first_not_of(' ', 5));
        }
        lineStart = lineEnd + 2;
    }
    if (c.in.size() < end + 4 + length)
        return false;
    out->body = c.in.substr(end + 4, length);
    // Stamped with the host clock, so it can be compared with times the test takes from a fake
    // clock.
    out->atMs = host::ClockMs();
    return true;
}

void HttpTestPeer::Run()
{
    std::vector<Conn> conns;
    while (!m_bStop) {
        std::vector<pollfd> fds;
        fds.push_back({ m_nListen, POLLIN, 0 });
        // Connection i sits at fds[i + 1], after the listener. An answered one asks for no events,
        // so unread bytes cannot keep waking the poll.
        for (Conn& c : conns)
            fds.push_back({ c.fd, (short)(c.answered ? 0 : POLLIN), 0 });
        // The 10 ms limit lets the loop notice the stop flag and delayed replies when no socket is
        // active.
        poll(fds.data(), fds.size(), 10);
        if (fds[0].revents & POLLIN) {
            int fd = accept(m_nListen, nullptr, nullptr);
            if (fd >= 0)
                conns.push_back({ fd, "", false, {}, 0 });
        }
        long long now = RealMs();
        for (size_t i = 0; i < conns.size();) {
            Conn& c = conns[i];
            bool drop = false;
            // The descriptor check is needed because the two lists can drift apart within a turn:
            // a new connection has no slot yet, and a removal shifts later ones down. Those are
            // read on the next turn.
            if (!c.answered && i + 1 < fds.size() && fds[i + 1].fd == c.fd
                && (fds[i + 1].revents & (POLLIN | POLLHUP))) {
                char buf[4096];
                ssize_t n = recv(c.fd, buf, sizeof(buf), 0);
                if (n <= 0) {
                    drop = true;
                } else {
                    c.in.append(buf, (size_t)n);
                    HttpPeerRequest req;
                    if (ParseRequest(c, &req)) {
                        {
                            // Recorded before the reply goes out, so a client that has its answer
                            // finds its request in the list. The lock is released before the
                            // handler runs.
                            std::lock_guard<std::mutex> g(m_Mutex);
                            m_Requests.push_back(req);
                        }
                        c.reply = m_Handler ? m_Handler(req) : HttpPeerReply();
                        c.answered = true;
                        c.dueMs = now + c.reply.delayMs;
                    }
                }
            }
            // A silent connection stays open until the loop ends. A CLOSE reply skips the sending
            // and only hangs up once its delay is over.
            if (!drop && c.answered && c.reply.kind != HttpPeerReply::SILENT && now >= c.dueMs) {
                if (c.reply.kind == HttpPeerReply::ANSWER) {
                    char head[256];
                    snprintf(head, sizeof(head),
                        "HTTP/1.1 %d X\r\nContent-Type: text/plain\r\nContent-Length: %zu\r\nConnection: "
                        "close\r\n\r\n",
                        c.reply.status, c.reply.body.size());
                    SendAll(c.fd, head + c.reply.body);
                }
                drop = true;
            }
            if (drop) {
                close(c.fd);
                conns.erase(conns.begin() + i);
            } else {
                ++i;
            }
        }
    }
    for (Conn& c : conns)
        close(c.fd);
}

} // namespace lextest
