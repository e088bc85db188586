// The server's HTTP listener: event-driven (libmicrohttpd on epoll), so a connection that is slow,
// silent or half-sent costs a socket and a little memory, never a thread. Every limit a stranger
// could otherwise push against is bounded here: connections in all and per address, header count
// and size, body size and the memory all bodies in flight may take, the time a request may take to
// arrive whole, the time a kept-alive connection may stay idle, and the queue of requests waiting
// for a service thread. The cap per address counts only the connections that hold a place without
// using it (idle, or sending their request slowly), so a busy address behind one NAT is served
// however many requests it has in flight, while one stranger there can only push out its own
// oldest idle connections. When the connections in all are full, a newcomer takes the place of the
// oldest idle connection of the address that holds the most. Requests are answered by a handler on a small pool of service threads, so a
// slow service never holds up the reading of other requests; a small request whose reply is already
// at hand (a page of a board read this second) is answered at once on the listener's own thread.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ServerForm.h"
#include "TrustedProxies.h"

struct MHD_Daemon;
struct MHD_Connection;

struct HttpFrontLimits {
    int m_nMaxConnections = 2000; // open connections in all
    // Idle or slow connections from one client address (IPv6: one /64); past this its oldest idle
    // ones are closed first.
    int m_nMaxPerAddress = 64;
    int m_nIdleSeconds = 5; // a connection with no traffic for this long is closed
    int m_nRequestSeconds = 15; // from the first byte of a request (or the last reply) to its whole body
    int m_nMaxHeaders = 100; // header lines of one request
    int m_nHeaderBytes = 32768; // memory of one connection, which its request line and headers must fit
    int m_nServiceThreads = 8; // threads that run the services
    int m_nMaxQueued = 1024; // requests read whole and waiting for a service thread
    // Memory request bodies hold at once, in all (what their buffers take). One address may hold a
    // sixteenth of it (at least 2 MB), and bodies past 64 kB leave its last eighth to the small ones
    // every game sends.
    int m_nBodyMemoryMB = 48;
    int m_nBacklog = 1024; // the kernel's queue of connections not yet accepted
};

// Answers one POST: its path, its body and the client's network address (as text, "" when not
// known; behind a trusted proxy the client the proxy names); the reply is sent as text with its status.
typedef std::function<void(const std::string& path, const std::string& body, const std::string& client,
    CServerReply* reply)>
    HttpPostHandler;

// Answers one small POST at once on the listener's own thread, where it can without waiting on
// anything (a reply already at hand); false hands the request to a service thread as ever.
typedef std::function<bool(const std::string& path, const std::string& body, const std::string& client,
    CServerReply* reply)>
    HttpQuickHandler;

class CHttpFront {
public:
    CHttpFront();
    ~CHttpFront();
    CHttpFront(const CHttpFront&) = delete;
    CHttpFront& operator=(const CHttpFront&) = delete;

    // Binds the listening socket (port 0: the kernel picks one); false with the reason on standard
    // error. A request from one of proxies is counted as the client its X-Forwarded-For names, and
    // the proxies' own connections are not held to the share of one address.
    bool Init(const std::string& host, int port, const HttpFrontLimits& limits, HttpPostHandler handler,
        const CTrustedProxies& proxies = CTrustedProxies());
    // Before Start: the answers a request may get at once (see HttpQuickHandler).
    void SetQuickHandler(HttpQuickHandler quick) { m_Quick = std::move(quick); }
    // Serves on threads of its own until Stop.
    bool Start();
    // Answers what was already read, then closes every connection. Safe to call twice.
    void Stop();
    void Term();

    int Port() const { return m_nPort; }
    bool IsRunning() const { return m_pDaemon != nullptr; }
    int OpenConnections();

    // Private to the listener's callbacks.
    struct Conn;
    struct Request;
    int OnRequest(MHD_Connection* c, const char* url, const char* method, const char* data, size_t* size,
        void** state);
    void OnCompleted(void* state);
    void OnConnection(MHD_Connection* c, void** socketState, bool opened);

private:
    void ServiceLoop();
    void DeadlineLoop();
    // Under m_ConnMutex: closes a connection (the listener notices and lets it go).
    void Cut(Conn* k);
    // Under m_ConnMutex, with the connections past their cap: makes room for newcomer.
    void MakeRoom(Conn* newcomer);
    // Under m_ConnMutex: each address back to its share of idle and slow connections.
    void KeepShares();
    int Send(MHD_Connection* c, int status, const std::string& body);

    HttpFrontLimits m_Limits;
    CTrustedProxies m_Proxies;
    HttpPostHandler m_Handler;
    HttpQuickHandler m_Quick;
    int m_nListenFd;
    int m_nPort;
    MHD_Daemon* m_pDaemon;

    // Requests waiting for a service thread.
    std::mutex m_QueueMutex;
    std::condition_variable m_QueueCond;
    std::deque<Request*> m_Queue;
    bool m_bStopping;
    std::vector<std::thread> m_ServiceThreads;

    // Open connections, for the deadline watch.
    std::mutex m_ConnMutex;
    std::condition_variable m_ConnCond;
    std::set<Conn*> m_Conns;
    int m_nCut; // of m_Conns, those closed and not yet gone
    bool m_bWatching;
    std::thread m_DeadlineThread;

    // The memory bodies hold, in all and by address: TakeBody charges a body's growth (false when
    // it would pass what is left to it), GiveBody gives back all a body holds.
    bool TakeBody(Request* r, size_t grow, bool force);
    void GiveBody(Request* r);
    std::mutex m_BodyMutex;
    size_t m_nBodyBytes;
    std::map<std::string, size_t> m_BodyByAddress;
};
