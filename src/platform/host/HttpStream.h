// One HTTP request on libcurl's multi interface: the game's web posts and the connection check run
// through it. It never blocks: the owner pumps it from its frame or worker loop and learns of its
// progress as stream events, and it can be closed at any moment. Reply bytes wait in a bounded
// buffer until the owner reads them. Once the session asks the program to end (QuitSignals.h), a
// request under way fails at its next pump instead of waiting for its server. libcurl is loaded by
// the first request; without it every request fails and GetErrorText says the library could not
// be loaded.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace host {

// Events a pump reports, as bits.
enum {
    HTTPSTREAM_EVENT_OPEN_COMPLETED = 1, // the server has started its reply
    HTTPSTREAM_EVENT_BYTES_AVAILABLE = 2,
    HTTPSTREAM_EVENT_ERROR_OCCURRED = 8, // the transfer failed (no host, refused, cut off)
    HTTPSTREAM_EVENT_END_ENCOUNTERED = 16, // the whole reply has arrived
};

class CHttpStream {
public:
    CHttpStream();
    ~CHttpStream();
    CHttpStream(const CHttpStream&) = delete;
    CHttpStream& operator=(const CHttpStream&) = delete;

    // Starts the request. The body is copied. At most maxReplyBytes of the reply are kept; a reply
    // that runs past them ends the transfer as an error once the bytes kept have been read. False
    // when the request cannot be made (bad URL, no memory); the stream is then closed.
    bool Open(const char* url, const char* verb, const void* body, size_t bodyLength, const char* contentType,
        size_t maxReplyBytes);
    // Advances the transfer without waiting and returns the events since the last pump.
    int Pump();
    // Moves up to max waiting reply bytes into out; returns how many.
    size_t Read(char* out, size_t max);
    bool HasBytesAvailable() const { return m_nPendingRead < m_sPending.size(); }
    bool IsOpen() const { return m_pEasy != nullptr; }
    // The HTTP status of the reply (0 before its headers), and curl's words for a failed transfer
    // (or for a request that could not start because the library could not be loaded).
    long GetStatus() const { return m_nStatus; }
    const char* GetErrorText() const { return m_szError; }
    void Close();

    // Sends every request to this address and port instead of the one its URL names ("" to stop).
    // The tests point the game's server names at their loopback peer with it.
    static void SetConnectOverride(const char* hostAndPort);

private:
    static size_t OnWrite(char* data, size_t size, size_t count, void* self);

    void* m_pEasy; // CURL*
    void* m_pMulti; // CURLM*
    void* m_pHeaders; // curl_slist*
    void* m_pConnectTo; // curl_slist*, the test override
    std::string m_sBody;
    std::string m_sPending;
    size_t m_nPendingRead;
    size_t m_nMaxReply;
    size_t m_nReplyTotal;
    long m_nStatus;
    bool m_bOpenReported;
    bool m_bEnded;
    char m_szError[256];
};

// Downloads a URL and throws the bytes away; true when the transfer finished with a status below 400.
// Returns false early once *stop becomes true, checking it at least every 50 ms of real time.
bool HttpCheckDownload(const char* url, const std::atomic<bool>* stop);

// The library file the first request loads ("libcurl.so.4"); a call after that first request has
// no effect. The tests name a missing one with it.
void HttpSetLibraryName(const char* soname);

} // namespace host
