// A small HTTP server for the online tests. It listens on 127.0.0.1 on a port the kernel picks,
// records every request it reads and answers each as the test's handler says: at once, after a delay,
// never, or by closing the connection. The test starts it and stops it.
#pragma once
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lextest {

struct HttpPeerRequest {
    std::string method;
    std::string path;
    std::string host; // the Host header
    std::string body;
    uint32_t atMs = 0; // the game's clock when the request was read
};

struct HttpPeerReply {
    enum Kind { ANSWER, SILENT, CLOSE };
    Kind kind = ANSWER;
    int status = 200;
    std::string body;
    int delayMs = 0; // real milliseconds before answering or closing
};

class HttpTestPeer {
public:
    typedef std::function<HttpPeerReply(const HttpPeerRequest&)> Handler;

    HttpTestPeer() = default;
    ~HttpTestPeer() { Stop(); }

    bool Start(Handler handler);
    void Stop();
    int Port() const { return m_nPort; }
    // "127.0.0.1:port", for the transport's connect override.
    std::string Address() const;
    std::vector<HttpPeerRequest> Requests();

private:
    struct Conn {
        int fd;
        std::string in;
        bool answered = false;
        HttpPeerReply reply;
        long long dueMs = 0;
    };
    void Run();
    bool ParseRequest(Conn& c, HttpPeerRequest* out);

    Handler m_Handler;
    int m_nListen = -1;
    int m_nPort = 0;
    std::atomic<bool> m_bStop { false };
    std::thread m_Thread;
    std::mutex m_Mutex;
    std::vector<HttpPeerRequest> m_Requests;
};

} // namespace lextest
