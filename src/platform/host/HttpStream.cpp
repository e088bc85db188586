// libcurl is loaded on the first request, not linked: it brings its whole TLS and sign-in stack
// with it (a few MiB resident and their relocations at every start), and most sessions never go
// online. The functions used here are resolved into one table, under a lock, where curl is also set
// up once for the process (curl_global_init is not safe to race). Without the library a request
// fails as an unreachable server does, with a plain line saying why. Certificate checks stay on
// for https addresses, as libcurl has them by default, and are asked for explicitly so that no
// later option can turn them off by accident.
#include "platform/host/HttpStream.h"

#include <curl/curl.h>
#include "platform/host/QuitSignals.h"
#include <dlfcn.h>
#include <mutex>
#include <stdio.h>
#include <string.h>

namespace host {
namespace {

    // The library's functions, typed from its header; called only through this table.
    struct CurlApi {
        decltype(&::curl_global_init) global_init;
        decltype(&::curl_easy_strerror) easy_strerror;
        decltype(&::curl_easy_init) easy_init;
        decltype(&::curl_easy_setopt) easy_setopt;
        decltype(&::curl_easy_getinfo) easy_getinfo;
        decltype(&::curl_easy_cleanup) easy_cleanup;
        decltype(&::curl_slist_append) slist_append;
        decltype(&::curl_slist_free_all) slist_free_all;
        decltype(&::curl_multi_init) multi_init;
        decltype(&::curl_multi_add_handle) multi_add_handle;
        decltype(&::curl_multi_remove_handle) multi_remove_handle;
        decltype(&::curl_multi_perform) multi_perform;
        decltype(&::curl_multi_poll) multi_poll;
        decltype(&::curl_multi_info_read) multi_info_read;
        decltype(&::curl_multi_strerror) multi_strerror;
        decltype(&::curl_multi_cleanup) multi_cleanup;
    };

    std::mutex s_lock;
    CurlApi s_api;
    bool s_bLoadTried = false;
    bool s_bReady = false;
    std::string s_sLoadError;
    std::string s_sLibrary = "libcurl.so.4";
    std::string s_sConnectOverride;

    template <typename F> bool Resolve(void* lib, const char* name, F* out, std::string* error)
    {
        *out = reinterpret_cast<F>(dlsym(lib, name));
        if (!*out && error->empty())
            *error = std::string("the HTTP library could not be loaded: ") + name + " is missing";
        return *out != nullptr;
    }

    bool LoadCurl(std::string* error)
    {
        void* lib = dlopen(s_sLibrary.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            const char* why = dlerror();
            *error = std::string("the HTTP library could not be loaded: ") + (why ? why : s_sLibrary.c_str());
            return false;
        }
        CurlApi& a = s_api;
        bool ok = Resolve(lib, "curl_global_init", &a.global_init, error);
        ok = Resolve(lib, "curl_easy_strerror", &a.easy_strerror, error) && ok;
        ok = Resolve(lib, "curl_easy_init", &a.easy_init, error) && ok;
        ok = Resolve(lib, "curl_easy_setopt", &a.easy_setopt, error) && ok;
        ok = Resolve(lib, "curl_easy_getinfo", &a.easy_getinfo, error) && ok;
        ok = Resolve(lib, "curl_easy_cleanup", &a.easy_cleanup, error) && ok;
        ok = Resolve(lib, "curl_slist_append", &a.slist_append, error) && ok;
        ok = Resolve(lib, "curl_slist_free_all", &a.slist_free_all, error) && ok;
        ok = Resolve(lib, "curl_multi_init", &a.multi_init, error) && ok;
        ok = Resolve(lib, "curl_multi_add_handle", &a.multi_add_handle, error) && ok;
        ok = Resolve(lib, "curl_multi_remove_handle", &a.multi_remove_handle, error) && ok;
        ok = Resolve(lib, "curl_multi_perform", &a.multi_perform, error) && ok;
        ok = Resolve(lib, "curl_multi_poll", &a.multi_poll, error) && ok;
        ok = Resolve(lib, "curl_multi_info_read", &a.multi_info_read, error) && ok;
        ok = Resolve(lib, "curl_multi_strerror", &a.multi_strerror, error) && ok;
        ok = Resolve(lib, "curl_multi_cleanup", &a.multi_cleanup, error) && ok;
        if (!ok)
            return false; // the library stays loaded: unloading TLS code mid-run is not safe
        CURLcode rc = a.global_init(CURL_GLOBAL_DEFAULT);
        if (rc != CURLE_OK) {
            *error = std::string("the HTTP library could not be set up: ") + a.easy_strerror(rc);
            return false;
        }
        return true;
    }

    // True once the library is loaded and set up; otherwise false with why in *why. A failed load
    // is not tried again: the library will not appear while the program runs.
    bool EnsureCurl(std::string* why)
    {
        std::lock_guard<std::mutex> g(s_lock);
        if (!s_bLoadTried) {
            s_bLoadTried = true;
            s_bReady = LoadCurl(&s_sLoadError);
            if (!s_bReady)
                fprintf(stderr, "HttpStream: %s\n", s_sLoadError.c_str());
        }
        if (!s_bReady && why)
            *why = s_sLoadError;
        return s_bReady;
    }

    std::string ConnectOverride()
    {
        std::lock_guard<std::mutex> g(s_lock);
        return s_sConnectOverride;
    }

    // curl's progress call, made at least once a second while a transfer waits: a request still
    // under way when the session asks the program to end is given up, so the way out never waits
    // on a silent server for the request's time-out.
    int AbortOnQuit(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        return QuitSignalled() ? 1 : 0;
    }

    // The options every request of the game shares; false when curl refuses one.
    bool SetCommonOptions(CURL* easy, const char* url, curl_slist** connectTo)
    {
        const CurlApi& a = s_api;
        bool ok = a.easy_setopt(easy, CURLOPT_URL, url) == CURLE_OK;
        ok = ok && a.easy_setopt(easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
        ok = ok && a.easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK;
        ok = ok && a.easy_setopt(easy, CURLOPT_MAXREDIRS, 8L) == CURLE_OK;
        // Redirects may not leave the web for files or other schemes.
        ok = ok && a.easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
        ok = ok && a.easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK;
        ok = ok && a.easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK;
        ok = ok && a.easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK;
        ok = ok && a.easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, 30L) == CURLE_OK;
        ok = ok && a.easy_setopt(easy, CURLOPT_NOPROGRESS, 0L) == CURLE_OK;
        ok = ok && a.easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &AbortOnQuit) == CURLE_OK;
        std::string over = ConnectOverride();
        if (ok && !over.empty()) {
            std::string rule = "::" + over;
            *connectTo = a.slist_append(nullptr, rule.c_str());
            ok = *connectTo && a.easy_setopt(easy, CURLOPT_CONNECT_TO, *connectTo) == CURLE_OK;
        }
        return ok;
    }

} // namespace

CHttpStream::CHttpStream()
    : m_pEasy(nullptr)
    , m_pMulti(nullptr)
    , m_pHeaders(nullptr)
    , m_pConnectTo(nullptr)
    , m_nPendingRead(0)
    , m_nMaxReply(0)
    , m_nReplyTotal(0)
    , m_nStatus(0)
    , m_bOpenReported(false)
    , m_bEnded(false)
{
    m_szError[0] = 0;
}

CHttpStream::~CHttpStream()
{
    Close();
}

void HttpSetLibraryName(const char* soname)
{
    std::lock_guard<std::mutex> g(s_lock);
    if (!s_bLoadTried && soname && *soname)
        s_sLibrary = soname;
}

void CHttpStream::SetConnectOverride(const char* hostAndPort)
{
    std::lock_guard<std::mutex> g(s_lock);
    s_sConnectOverride = hostAndPort ? hostAndPort : "";
}

bool CHttpStream::Open(const char* url, const char* verb, const void* body, size_t bodyLength,
    const char* contentType, size_t maxReplyBytes)
{
    Close();
    if (!url || !*url)
        return false;
    std::string why;
    if (!EnsureCurl(&why)) {
        snprintf(m_szError, sizeof(m_szError), "%s", why.c_str());
        return false;
    }
    CURL* easy = s_api.easy_init();
    CURLM* multi = s_api.multi_init();
    if (!easy || !multi) {
        fprintf(stderr, "HttpStream: curl handles for %s not made\n", url);
        if (easy)
            s_api.easy_cleanup(easy);
        if (multi)
            s_api.multi_cleanup(multi);
        return false;
    }
    m_pEasy = easy;
    m_pMulti = multi;
    m_sBody.assign(body ? (const char*)body : "", body ? bodyLength : 0);
    m_sPending.clear();
    m_nPendingRead = 0;
    m_nMaxReply = maxReplyBytes;
    m_nReplyTotal = 0;
    m_nStatus = 0;
    m_bOpenReported = false;
    m_bEnded = false;
    m_szError[0] = 0;

    curl_slist* connectTo = nullptr;
    bool ok = SetCommonOptions(easy, url, &connectTo);
    m_pConnectTo = connectTo;
    if (ok && contentType) {
        std::string line = std::string("Content-Type: ") + contentType;
        m_pHeaders = s_api.slist_append(nullptr, line.c_str());
        ok = m_pHeaders && s_api.easy_setopt(easy, CURLOPT_HTTPHEADER, (curl_slist*)m_pHeaders) == CURLE_OK;
    }
    ok = ok && s_api.easy_setopt(easy, CURLOPT_ERRORBUFFER, m_szError) == CURLE_OK;
    ok = ok && s_api.easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CHttpStream::OnWrite) == CURLE_OK;
    ok = ok && s_api.easy_setopt(easy, CURLOPT_WRITEDATA, this) == CURLE_OK;
    const char* method = verb && *verb ? verb : "POST";
    if (ok && strcmp(method, "GET") == 0) {
        ok = s_api.easy_setopt(easy, CURLOPT_HTTPGET, 1L) == CURLE_OK;
    } else if (ok) {
        ok = s_api.easy_setopt(easy, CURLOPT_POST, 1L) == CURLE_OK;
        ok = ok
            && s_api.easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, (curl_off_t)m_sBody.size()) == CURLE_OK;
        ok = ok && s_api.easy_setopt(easy, CURLOPT_POSTFIELDS, m_sBody.data()) == CURLE_OK;
        if (ok && strcmp(method, "POST") != 0)
            ok = s_api.easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method) == CURLE_OK;
    }
    ok = ok && s_api.multi_add_handle(multi, easy) == CURLM_OK;
    if (!ok) {
        fprintf(stderr, "HttpStream: request to %s not started: %s\n", url, m_szError);
        Close();
        return false;
    }
    return true;
}

size_t CHttpStream::OnWrite(char* data, size_t size, size_t count, void* self)
{
    CHttpStream* s = static_cast<CHttpStream*>(self);
    size_t n = size * count;
    // Bytes already read are dropped before new ones are kept, so the buffer never holds more than
    // the reply's allowance.
    if (s->m_nPendingRead > 0) {
        s->m_sPending.erase(0, s->m_nPendingRead);
        s->m_nPendingRead = 0;
    }
    size_t room = s->m_nMaxReply > s->m_nReplyTotal ? s->m_nMaxReply - s->m_nReplyTotal : 0;
    size_t keep = n < room ? n : room;
    s->m_sPending.append(data, keep);
    s->m_nReplyTotal += keep;
    // Anything beyond the allowance ends the transfer: the server is sending more than the game
    // will ever read.
    return keep == n ? n : 0;
}

int CHttpStream::Pump()
{
    if (!m_pEasy || m_bEnded)
        return 0;
    if (QuitSignalled()) {
        // The session is ending (see AbortOnQuit): the request ends here as a failed one.
        snprintf(m_szError, sizeof(m_szError), "given up: the program is asked to end");
        m_bEnded = true;
        return HTTPSTREAM_EVENT_ERROR_OCCURRED;
    }
    CURLM* multi = (CURLM*)m_pMulti;
    int running = 0;
    CURLMcode mc = s_api.multi_perform(multi, &running);
    int events = 0;
    if (!m_bOpenReported) {
        long code = 0;
        s_api.easy_getinfo((CURL*)m_pEasy, CURLINFO_RESPONSE_CODE, &code);
        if (code > 0 || !m_sPending.empty()) {
            m_nStatus = code;
            m_bOpenReported = true;
            events |= HTTPSTREAM_EVENT_OPEN_COMPLETED;
        }
    }
    if (HasBytesAvailable())
        events |= HTTPSTREAM_EVENT_BYTES_AVAILABLE;
    if (mc != CURLM_OK) {
        snprintf(m_szError, sizeof(m_szError), "%s", s_api.multi_strerror(mc));
        m_bEnded = true;
        return events | HTTPSTREAM_EVENT_ERROR_OCCURRED;
    }
    int left = 0;
    while (CURLMsg* msg = s_api.multi_info_read(multi, &left)) {
        if (msg->msg != CURLMSG_DONE)
            continue;
        m_bEnded = true;
        s_api.easy_getinfo((CURL*)m_pEasy, CURLINFO_RESPONSE_CODE, &m_nStatus);
        if (msg->data.result == CURLE_OK) {
            events |= HTTPSTREAM_EVENT_END_ENCOUNTERED;
        } else {
            if (!m_szError[0])
                snprintf(m_szError, sizeof(m_szError), "%s", s_api.easy_strerror(msg->data.result));
            events |= HTTPSTREAM_EVENT_ERROR_OCCURRED;
        }
    }
    return events;
}

size_t CHttpStream::Read(char* out, size_t max)
{
    size_t avail = m_sPending.size() - m_nPendingRead;
    size_t n = avail < max ? avail : max;
    if (n > 0) {
        memcpy(out, m_sPending.data() + m_nPendingRead, n);
        m_nPendingRead += n;
    }
    if (m_nPendingRead == m_sPending.size()) {
        m_sPending.clear();
        m_nPendingRead = 0;
    }
    return n;
}

void CHttpStream::Close()
{
    if (m_pMulti && m_pEasy)
        s_api.multi_remove_handle((CURLM*)m_pMulti, (CURL*)m_pEasy);
    if (m_pEasy)
        s_api.easy_cleanup((CURL*)m_pEasy);
    if (m_pMulti)
        s_api.multi_cleanup((CURLM*)m_pMulti);
    if (m_pHeaders)
        s_api.slist_free_all((curl_slist*)m_pHeaders);
    if (m_pConnectTo)
        s_api.slist_free_all((curl_slist*)m_pConnectTo);
    m_pEasy = nullptr;
    m_pMulti = nullptr;
    m_pHeaders = nullptr;
    m_pConnectTo = nullptr;
    m_sBody.clear();
    m_sPending.clear();
    m_nPendingRead = 0;
    m_bEnded = false;
}

namespace {

    size_t Discard(char*, size_t size, size_t count, void*)
    {
        return size * count;
    }

    int OnProgress(void* stop, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        return static_cast<const std::atomic<bool>*>(stop)->load() || QuitSignalled() ? 1 : 0;
    }

} // namespace

bool HttpCheckDownload(const char* url, const std::atomic<bool>* stop)
{
    if (!url || !*url || !EnsureCurl(nullptr))
        return false;
    CURL* easy = s_api.easy_init();
    CURLM* multi = s_api.multi_init();
    curl_slist* connectTo = nullptr;
    bool ok = easy && multi && SetCommonOptions(easy, url, &connectTo);
    ok = ok && s_api.easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Discard) == CURLE_OK;
    ok = ok && s_api.easy_setopt(easy, CURLOPT_NOPROGRESS, 0L) == CURLE_OK;
    ok = ok && s_api.easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &OnProgress) == CURLE_OK;
    ok = ok && s_api.easy_setopt(easy, CURLOPT_XFERINFODATA, (void*)stop) == CURLE_OK;
    ok = ok && s_api.multi_add_handle(multi, easy) == CURLM_OK;
    bool result = false;
    if (ok) {
        int running = 1;
        while (running && !stop->load() && !QuitSignalled()) {
            if (s_api.multi_perform(multi, &running) != CURLM_OK)
                break;
            if (running)
                s_api.multi_poll(multi, nullptr, 0, 50, nullptr);
        }
        int left = 0;
        while (CURLMsg* msg = s_api.multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE)
                continue;
            long status = 0;
            s_api.easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
            result = msg->data.result == CURLE_OK && status < 400 && !stop->load();
        }
        s_api.multi_remove_handle(multi, easy);
    } else {
        fprintf(stderr, "HttpStream: check download of %s not started\n", url);
    }
    if (easy)
        s_api.easy_cleanup(easy);
    if (multi)
        s_api.multi_cleanup(multi);
    if (connectTo)
        s_api.slist_free_all(connectTo);
    return result;
}

} // namespace host
