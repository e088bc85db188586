// One polling thread reads every connection; a request read whole is handed to a service thread
// with its connection suspended, and the reply is sent once the connection is resumed. A watch
// thread closes the connections whose request has not arrived whole within its time: the library's
// own timeout counts only silence, so a client sending a byte now and then would otherwise hold its
// connection for ever. The same watch keeps each address to its share of connections that sit
// idle or slow.
#include "HttpFront.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <map>
#include <fcntl.h>
#include <microhttpd.h>
#include <netdb.h>
#include <strings.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/web/WebWire.h"

namespace {

typedef std::chrono::steady_clock Clock;

const char kBanner[] = "lexitrope2-server\n";

// A connection counts against its address's share once it has been idle, or sending one request,
// this long: a client that connects and sends at once is never counted, however many it runs.
const auto kSettle = std::chrono::milliseconds(1000);
// A body's buffer starts this small and doubles as it fills, so what it holds is what was sent.
const size_t kFirstBodyBuffer = 16384;
// Bodies up to this size may use the last eighth of the body memory, which larger ones leave them.
const size_t kSmallBody = 65536;
// Bodies up to this size may be answered on the listener's thread (their form is read there).
const size_t kQuickBody = 4096;

MHD_Result AccessCb(void* cls, MHD_Connection* c, const char* url, const char* method, const char*,
    const char* data, size_t* size, void** state)
{
    return static_cast<CHttpFront*>(cls)->OnRequest(c, url, method, data, size, state) ? MHD_YES : MHD_NO;
}

void CompletedCb(void* cls, MHD_Connection*, void** state, MHD_RequestTerminationCode)
{
    static_cast<CHttpFront*>(cls)->OnCompleted(*state);
    *state = nullptr;
}

void ConnectionCb(void* cls, MHD_Connection* c, void** socketState, MHD_ConnectionNotificationCode code)
{
    static_cast<CHttpFront*>(cls)->OnConnection(c, socketState, code == MHD_CONNECTION_NOTIFY_STARTED);
}

// A peer's address as text, without its port; "" when it has none.
std::string PeerText(const sockaddr_storage& peer, socklen_t len)
{
    char text[INET6_ADDRSTRLEN] = "";
    if (len == sizeof(sockaddr_in) && peer.ss_family == AF_INET)
        inet_ntop(AF_INET, &((const sockaddr_in*)&peer)->sin_addr, text, sizeof(text));
    else if (len == sizeof(sockaddr_in6) && peer.ss_family == AF_INET6)
        inet_ntop(AF_INET6, &((const sockaddr_in6*)&peer)->sin6_addr, text, sizeof(text));
    return text;
}

// An address as the limits count it: IPv4 whole, IPv6 by its /64 (a single host is often handed a
// whole /64), an IPv4 address mapped into IPv6 as IPv4.
std::string AddressKey(const sockaddr_storage& peer, socklen_t len)
{
    if (len == sizeof(sockaddr_in) && peer.ss_family == AF_INET)
        return std::string("4") + std::string((const char*)&((const sockaddr_in*)&peer)->sin_addr, 4);
    if (len == sizeof(sockaddr_in6) && peer.ss_family == AF_INET6) {
        const unsigned char* a = ((const sockaddr_in6*)&peer)->sin6_addr.s6_addr;
        static const unsigned char kMapped[12] = { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff };
        if (!memcmp(a, kMapped, 12))
            return std::string("4") + std::string((const char*)a + 12, 4);
        return std::string("6") + std::string((const char*)a, 8);
    }
    return std::string();
}

// The same key for an address given as text ("" when it is not one).
std::string TextKey(const std::string& text)
{
    sockaddr_storage a {};
    if (inet_pton(AF_INET, text.c_str(), &((sockaddr_in*)&a)->sin_addr) == 1) {
        a.ss_family = AF_INET;
        return AddressKey(a, sizeof(sockaddr_in));
    }
    if (inet_pton(AF_INET6, text.c_str(), &((sockaddr_in6*)&a)->sin6_addr) == 1) {
        a.ss_family = AF_INET6;
        return AddressKey(a, sizeof(sockaddr_in6));
    }
    return std::string();
}

// Every X-Forwarded-For line of a request, joined with commas in the order they came.
MHD_Result JoinForwarded(void* cls, MHD_ValueKind, const char* key, const char* value)
{
    std::string* out = static_cast<std::string*>(cls);
    if (key && value && !strcasecmp(key, "X-Forwarded-For"))
        *out += (out->empty() ? "" : ",") + std::string(value);
    return MHD_YES;
}

bool SamePeer(int fd, const sockaddr_storage& peer, socklen_t len)
{
    sockaddr_storage now;
    socklen_t nowLen = sizeof(now);
    return getpeername(fd, (sockaddr*)&now, &nowLen) == 0 && nowLen == len && memcmp(&now, &peer, len) == 0;
}

} // namespace

struct CHttpFront::Conn {
    int m_nFd = -1;
    sockaddr_storage m_Peer {};
    socklen_t m_nPeerLen = 0;
    std::string m_sKey; // the address as the limits count it
    bool m_bProxy = false; // a trusted proxy's: its requests name their clients
    // When the current request's time began: the connection's opening, or the last reply.
    Clock::time_point m_Since;
    // Its request's headers are in; its body may still be arriving.
    bool m_bInRequest = false;
    // With a service thread: its time does not count against the client.
    bool m_bBusy = false;
    bool m_bCut = false;
};

struct CHttpFront::Request {
    Conn* m_pConn = nullptr;
    MHD_Connection* m_pConnection = nullptr;
    std::string m_sPath;
    std::string m_sClient; // the peer's address, without its port
    std::string m_sKey; // ... as the limits count it
    std::string m_sBody;
    size_t m_nCounted = 0; // bytes of the body's buffer charged to the shared allowance
    size_t m_nDeclared = 0; // its Content-Length, when it gave one within the limit
    int m_nRefusal = 0; // a status to answer with instead of the service's reply
    const char* m_sRefusal = nullptr;
    bool m_bAnswered = false;
    CServerReply m_Reply;
};

CHttpFront::CHttpFront()
    : m_nListenFd(-1)
    , m_nPort(0)
    , m_pDaemon(nullptr)
    , m_bStopping(false)
    , m_nCut(0)
    , m_bWatching(false)
    , m_nBodyBytes(0)
{
}

CHttpFront::~CHttpFront()
{
    Term();
}

bool CHttpFront::Init(const std::string& host, int port, const HttpFrontLimits& limits, HttpPostHandler handler,
    const CTrustedProxies& proxies)
{
    Term();
    m_Limits = limits;
    m_Proxies = proxies;
    m_Handler = std::move(handler);
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    std::string service = std::to_string(port);
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || !found) {
        fprintf(stderr, "lexitrope2-server: cannot resolve the address '%s'\n", host.c_str());
        return false;
    }
    int why = 0; // the errno of the last address that failed, for the message
    for (addrinfo* a = found; a && m_nListenFd < 0; a = a->ai_next) {
        int fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0) {
            why = errno;
            continue;
        }
        int one = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
        if (bind(fd, a->ai_addr, a->ai_addrlen) == 0 && listen(fd, m_Limits.m_nBacklog) == 0)
            m_nListenFd = fd;
        else {
            why = errno;
            close(fd);
        }
    }
    freeaddrinfo(found);
    if (m_nListenFd < 0) {
        fprintf(stderr, "lexitrope2-server: cannot listen on %s:%d: %s\n", host.c_str(), port, strerror(why));
        return false;
    }
    sockaddr_storage bound;
    socklen_t len = sizeof(bound);
    getsockname(m_nListenFd, (sockaddr*)&bound, &len);
    m_nPort = ntohs(bound.ss_family == AF_INET6 ? ((sockaddr_in6*)&bound)->sin6_port : ((sockaddr_in*)&bound)->sin_port);
    return true;
}

bool CHttpFront::Start()
{
    if (m_nListenFd < 0 || m_pDaemon)
        return false;
    m_bStopping = false;
    m_bWatching = true;
    for (int i = 0; i < (m_Limits.m_nServiceThreads > 0 ? m_Limits.m_nServiceThreads : 1); ++i)
        m_ServiceThreads.emplace_back([this] { ServiceLoop(); });
    m_DeadlineThread = std::thread([this] { DeadlineLoop(); });
    unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME;
    // The listener's own cap leaves room above ours: a newcomer past our cap is let in while the
    // connection whose place it takes is closed.
    unsigned hardCap = (unsigned)m_Limits.m_nMaxConnections + (unsigned)m_Limits.m_nMaxConnections / 4 + 64;
    m_pDaemon = MHD_start_daemon(flags, 0, nullptr, nullptr, &AccessCb, this,
        MHD_OPTION_LISTEN_SOCKET, (MHD_socket)m_nListenFd,
        MHD_OPTION_CONNECTION_LIMIT, hardCap,
        MHD_OPTION_CONNECTION_TIMEOUT, (unsigned)m_Limits.m_nIdleSeconds,
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, (size_t)m_Limits.m_nHeaderBytes,
        MHD_OPTION_NOTIFY_COMPLETED, &CompletedCb, this,
        MHD_OPTION_NOTIFY_CONNECTION, &ConnectionCb, this,
        MHD_OPTION_END);
    if (!m_pDaemon) {
        fprintf(stderr, "lexitrope2-server: the HTTP listener did not start\n");
        Stop();
        return false;
    }
    return true;
}

void CHttpFront::Stop()
{
    int listenFd = m_nListenFd;
    if (m_pDaemon) {
        // No new connections; the socket comes back to be closed here.
        listenFd = MHD_quiesce_daemon(m_pDaemon);
        if (listenFd < 0)
            listenFd = m_nListenFd;
    }
    {
        std::lock_guard<std::mutex> g(m_QueueMutex);
        m_bStopping = true;
    }
    m_QueueCond.notify_all();
    // The service threads answer what is queued and resume those connections before they end, so
    // none is still suspended when the listener stops.
    for (auto& t : m_ServiceThreads)
        t.join();
    m_ServiceThreads.clear();
    if (m_pDaemon) {
        MHD_stop_daemon(m_pDaemon);
        m_pDaemon = nullptr;
    }
    {
        std::lock_guard<std::mutex> g(m_ConnMutex);
        m_bWatching = false;
    }
    m_ConnCond.notify_all();
    if (m_DeadlineThread.joinable())
        m_DeadlineThread.join();
    if (listenFd >= 0)
        close(listenFd);
    m_nListenFd = -1;
}

void CHttpFront::Term()
{
    Stop();
    m_nPort = 0;
    m_Handler = nullptr;
}

int CHttpFront::OpenConnections()
{
    std::lock_guard<std::mutex> g(m_ConnMutex);
    return (int)m_Conns.size();
}

int CHttpFront::Send(MHD_Connection* c, int status, const std::string& body)
{
    MHD_Response* res = MHD_create_response_from_buffer(body.size(), (void*)body.data(), MHD_RESPMEM_MUST_COPY);
    if (!res)
        return 0;
    MHD_add_response_header(res, "Content-Type", "text/plain");
    MHD_Result ok = MHD_queue_response(c, status, res);
    MHD_destroy_response(res);
    return ok == MHD_YES;
}

int CHttpFront::OnRequest(MHD_Connection* c, const char* url, const char* method, const char* data, size_t* size,
    void** state)
{
    Request* r = static_cast<Request*>(*state);
    if (!r) {
        r = new Request;
        *state = r;
        r->m_pConnection = c;
        const MHD_ConnectionInfo* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
        r->m_pConn = info ? static_cast<Conn*>(info->socket_context) : nullptr;
        if (r->m_pConn) {
            std::lock_guard<std::mutex> g(m_ConnMutex);
            r->m_pConn->m_bInRequest = true;
            r->m_sKey = r->m_pConn->m_sKey;
            r->m_sClient = PeerText(r->m_pConn->m_Peer, r->m_pConn->m_nPeerLen);
        }
        if (r->m_pConn && r->m_pConn->m_bProxy) {
            std::string forwarded;
            MHD_get_connection_values(c, MHD_HEADER_KIND, &JoinForwarded, &forwarded);
            r->m_sClient = m_Proxies.Client(r->m_sClient, forwarded);
            std::string key = TextKey(r->m_sClient);
            if (!key.empty())
                r->m_sKey = key;
        }
        if (MHD_get_connection_values(c, MHD_HEADER_KIND, nullptr, nullptr) > m_Limits.m_nMaxHeaders)
            return Send(c, MHD_HTTP_REQUEST_HEADER_FIELDS_TOO_LARGE, WIRE_REPLY_ERROR "toomanyheaders");
        if (!strcmp(method, MHD_HTTP_METHOD_GET) || !strcmp(method, MHD_HTTP_METHOD_HEAD))
            return Send(c, MHD_HTTP_OK, kBanner);
        if (strcmp(method, MHD_HTTP_METHOD_POST))
            return Send(c, MHD_HTTP_METHOD_NOT_ALLOWED, WIRE_REPLY_ERROR "method");
        r->m_sPath = url;
        // A body declared too long is refused; one a little too long is read and dropped first, so
        // its client, still sending, hears the refusal instead of a reset connection.
        const char* length = MHD_lookup_connection_value(c, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
        unsigned long long declared = length ? strtoull(length, nullptr, 10) : 0;
        if (declared > 4ull * SERVERFORM_MAX_BODY)
            return Send(c, MHD_HTTP_CONTENT_TOO_LARGE, WIRE_REPLY_ERROR "toolarge");
        if (declared > (unsigned long long)SERVERFORM_MAX_BODY) {
            r->m_nRefusal = MHD_HTTP_CONTENT_TOO_LARGE;
            r->m_sRefusal = "toolarge";
        } else
            r->m_nDeclared = (size_t)declared;
        return 1;
    }
    if (*size) {
        size_t n = *size;
        *size = 0;
        if (r->m_nRefusal)
            return 1; // read and dropped until the body ends
        size_t want = r->m_sBody.size() + n;
        if (want > SERVERFORM_MAX_BODY) {
            r->m_nRefusal = MHD_HTTP_CONTENT_TOO_LARGE;
            r->m_sRefusal = "toolarge";
        } else {
            // What is charged is the buffer, not the bytes in it: it grows by doubling, never past
            // the body's declared length, and its growth is charged before it is made.
            size_t grow = 0;
            if (want > r->m_nCounted) {
                grow = std::max(want, std::max(kFirstBodyBuffer, 2 * r->m_nCounted));
                size_t most = r->m_nDeclared >= want ? r->m_nDeclared : (size_t)SERVERFORM_MAX_BODY;
                grow = std::min(grow, most) - r->m_nCounted;
            }
            if (!grow || TakeBody(r, grow, false)) {
                if (grow) {
                    r->m_sBody.reserve(r->m_nCounted);
                    // The allocator may hand out a little more than asked: that is held too.
                    if (r->m_sBody.capacity() > r->m_nCounted)
                        TakeBody(r, r->m_sBody.capacity() - r->m_nCounted, true);
                }
                r->m_sBody.append(data, n);
                return 1;
            }
            r->m_nRefusal = MHD_HTTP_SERVICE_UNAVAILABLE;
            r->m_sRefusal = "busy";
        }
        GiveBody(r);
        std::string().swap(r->m_sBody);
        return 1;
    }
    if (r->m_bAnswered) {
        if (r->m_pConn) {
            std::lock_guard<std::mutex> g(m_ConnMutex);
            r->m_pConn->m_bBusy = false;
            r->m_pConn->m_Since = Clock::now(); // the reply gets a time of its own to go out
        }
        return Send(c, r->m_Reply.m_nStatus, r->m_Reply.m_sBody);
    }
    if (r->m_nRefusal)
        return Send(c, r->m_nRefusal, std::string(WIRE_REPLY_ERROR) + r->m_sRefusal);
    // A reply at hand goes out at once: the hand-over to a service thread and back would cost more.
    if (m_Quick && r->m_sBody.size() <= kQuickBody && m_Quick(r->m_sPath, r->m_sBody, r->m_sClient, &r->m_Reply))
        return Send(c, r->m_Reply.m_nStatus, r->m_Reply.m_sBody);
    std::unique_lock<std::mutex> q(m_QueueMutex);
    if (m_bStopping) {
        // The service threads are gone: answered here, as the last requests of the run.
        q.unlock();
        m_Handler(r->m_sPath, r->m_sBody, r->m_sClient, &r->m_Reply);
        return Send(c, r->m_Reply.m_nStatus, r->m_Reply.m_sBody);
    }
    if ((int)m_Queue.size() >= m_Limits.m_nMaxQueued)
        return Send(c, MHD_HTTP_SERVICE_UNAVAILABLE, WIRE_REPLY_ERROR "busy");
    if (r->m_pConn) {
        std::lock_guard<std::mutex> g(m_ConnMutex);
        r->m_pConn->m_bBusy = true;
    }
    MHD_suspend_connection(c);
    m_Queue.push_back(r);
    q.unlock();
    m_QueueCond.notify_one();
    return 1;
}

void CHttpFront::ServiceLoop()
{
    for (;;) {
        std::unique_lock<std::mutex> q(m_QueueMutex);
        m_QueueCond.wait(q, [this] { return m_bStopping || !m_Queue.empty(); });
        if (m_Queue.empty())
            return; // stopping, and nothing left to answer
        Request* r = m_Queue.front();
        m_Queue.pop_front();
        q.unlock();
        m_Handler(r->m_sPath, r->m_sBody, r->m_sClient, &r->m_Reply);
        std::string().swap(r->m_sBody);
        GiveBody(r);
        r->m_bAnswered = true;
        MHD_resume_connection(r->m_pConnection);
    }
}

void CHttpFront::OnCompleted(void* state)
{
    Request* r = static_cast<Request*>(state);
    if (!r)
        return;
    GiveBody(r);
    if (r->m_pConn) {
        std::lock_guard<std::mutex> g(m_ConnMutex);
        r->m_pConn->m_bBusy = false;
        r->m_pConn->m_bInRequest = false;
        r->m_pConn->m_Since = Clock::now(); // the next request's time begins
    }
    delete r;
}

bool CHttpFront::TakeBody(Request* r, size_t grow, bool force)
{
    size_t limit = (size_t)m_Limits.m_nBodyMemoryMB << 20;
    size_t share = std::max((size_t)2 << 20, limit / 16);
    size_t room = r->m_nCounted + grow > kSmallBody ? limit - limit / 8 : limit;
    std::lock_guard<std::mutex> g(m_BodyMutex);
    size_t& mine = m_BodyByAddress[r->m_sKey];
    if (!force && (m_nBodyBytes + grow > room || mine + grow > share)) {
        if (!mine)
            m_BodyByAddress.erase(r->m_sKey);
        return false;
    }
    mine += grow;
    m_nBodyBytes += grow;
    r->m_nCounted += grow;
    return true;
}

void CHttpFront::GiveBody(Request* r)
{
    if (!r->m_nCounted)
        return;
    std::lock_guard<std::mutex> g(m_BodyMutex);
    auto it = m_BodyByAddress.find(r->m_sKey);
    if (it != m_BodyByAddress.end()) {
        it->second -= std::min(it->second, r->m_nCounted);
        if (!it->second)
            m_BodyByAddress.erase(it);
    }
    m_nBodyBytes -= std::min(m_nBodyBytes, r->m_nCounted);
    r->m_nCounted = 0;
}

void CHttpFront::OnConnection(MHD_Connection* c, void** socketState, bool opened)
{
    std::lock_guard<std::mutex> g(m_ConnMutex);
    if (!opened) {
        Conn* k = static_cast<Conn*>(*socketState);
        if (k && m_Conns.erase(k) && k->m_bCut)
            --m_nCut;
        delete k;
        *socketState = nullptr;
        return;
    }
    Conn* k = new Conn;
    k->m_Since = Clock::now();
    if (const MHD_ConnectionInfo* fd = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CONNECTION_FD))
        k->m_nFd = fd->connect_fd;
    if (const MHD_ConnectionInfo* peer = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CLIENT_ADDRESS)) {
        if (peer->client_addr) {
            k->m_nPeerLen = peer->client_addr->sa_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
            memcpy(&k->m_Peer, peer->client_addr, k->m_nPeerLen);
            k->m_sKey = AddressKey(k->m_Peer, k->m_nPeerLen);
            k->m_bProxy = m_Proxies.Trusts((const sockaddr*)&k->m_Peer);
        }
    }
    m_Conns.insert(k);
    *socketState = k;
    if ((int)m_Conns.size() - m_nCut > m_Limits.m_nMaxConnections)
        MakeRoom(k);
}

void CHttpFront::Cut(Conn* k)
{
    if (k->m_bCut)
        return;
    // The listener closes a connection only after it has told us, under this lock, so the
    // descriptor is still this connection's; the peer check is a second guard.
    if (k->m_nFd >= 0 && SamePeer(k->m_nFd, k->m_Peer, k->m_nPeerLen))
        shutdown(k->m_nFd, SHUT_RDWR);
    k->m_bCut = true;
    ++m_nCut;
}

void CHttpFront::MakeRoom(Conn* newcomer)
{
    // The address holding the most connections that wait on their client gives up its oldest idle
    // one (or, with none idle, its oldest still sending); a connection with a service thread is
    // never cut. With nothing to give, the newcomer goes.
    std::map<std::string, int> waiting;
    for (Conn* k : m_Conns)
        if (!k->m_bCut && !k->m_bBusy && k != newcomer)
            ++waiting[k->m_sKey];
    const std::string* top = nullptr;
    int most = 0;
    for (auto& w : waiting)
        if (w.second > most) {
            most = w.second;
            top = &w.first;
        }
    Conn* pick = nullptr;
    for (Conn* k : m_Conns) {
        if (!top || k->m_bCut || k->m_bBusy || k == newcomer || k->m_sKey != *top)
            continue;
        if (!pick || (pick->m_bInRequest && !k->m_bInRequest)
            || (pick->m_bInRequest == k->m_bInRequest && k->m_Since < pick->m_Since))
            pick = k;
    }
    Cut(pick ? pick : newcomer);
}

void CHttpFront::KeepShares()
{
    // Only connections that have waited on their client past the settling time count: one busy
    // with a request, or one that has just come and is sending, does not.
    auto settled = Clock::now() - kSettle;
    std::map<std::string, std::vector<Conn*>> held;
    // A trusted proxy's connections carry many clients, whom the proxy bounds itself.
    for (Conn* k : m_Conns)
        if (!k->m_bCut && !k->m_bBusy && !k->m_bProxy && k->m_Since <= settled)
            held[k->m_sKey].push_back(k);
    size_t share = m_Limits.m_nMaxPerAddress > 0 ? (size_t)m_Limits.m_nMaxPerAddress : 1;
    for (auto& h : held) {
        std::vector<Conn*>& v = h.second;
        if (v.size() <= share)
            continue;
        // Idle ones first, the oldest first, then the slowest senders.
        std::sort(v.begin(), v.end(), [](const Conn* a, const Conn* b) {
            return a->m_bInRequest != b->m_bInRequest ? !a->m_bInRequest : a->m_Since < b->m_Since;
        });
        for (size_t i = 0; i + share < v.size(); ++i)
            Cut(v[i]);
    }
}

void CHttpFront::DeadlineLoop()
{
    std::unique_lock<std::mutex> g(m_ConnMutex);
    while (m_bWatching) {
        m_ConnCond.wait_for(g, std::chrono::milliseconds(200));
        auto limit = Clock::now() - std::chrono::seconds(m_Limits.m_nRequestSeconds);
        for (Conn* k : m_Conns)
            if (!k->m_bBusy && !k->m_bCut && k->m_Since <= limit && k->m_nFd >= 0)
                Cut(k);
        KeepShares();
    }
}
