// The posts run the HTTP POST engine synchronously on the caller's thread. A reply counts as a success
// only when the whole request went out and the answer is exactly "ok" (trailing line ends and blanks
// aside): an error page that merely contains the letters "ok" is a failure.
#include "game/online/HttpPostData.h"

#include <stdio.h>
#include <string.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "game/online/QorCheckINetConn.h"
#include "game/online/QorHTTPPost.h"
#include "game/online/QorServerURLMgr.h"
#include "core/web/WebWire.h"
#include "std/QorSystem.h"
#include "platform/ddraw/DirectDraw.h"
#include "core/host/AtomicFile.h"
#include "platform/host/HostWindow.h"
#include "platform/win/Clock.h"

namespace {

const int kOkReplySize = 1025;
const int kRedundantAttempts = 5;

bool IsOkReply(const char* reply)
{
    size_t n = strlen(reply);
    while (n > 0 && (reply[n - 1] == '\r' || reply[n - 1] == '\n' || reply[n - 1] == ' ' || reply[n - 1] == '\t'))
        --n;
    return n == WIRE_HEAD_LEN(WIRE_RETVAL_OK) && strncmp(reply, WIRE_RETVAL_OK, n) == 0;
}

// Splits an address into the host part (with its scheme, if any) and the path.
void SplitURL(const char* url, std::string* host, std::string* path)
{
    std::string s(url);
    size_t from = 0;
    size_t scheme = s.find("://");
    if (scheme != std::string::npos)
        from = scheme + 3;
    size_t slash = s.find('/', from);
    if (slash == std::string::npos) {
        *host = s;
        *path = "/";
    } else {
        *host = s.substr(0, slash);
        *path = s.substr(slash);
    }
}

} // namespace

bool URLAccessAvailable()
{
    return true;
}

bool HttpPostData(const char* url, const char* body, const char* extra, char* reply, int replySize)
{
    (void)extra;
    return HttpPostDataTimed(url, body, reply, replySize, HTTPPOSTDATA_TIMEOUT_SECONDS);
}

bool HttpPostDataTimed(const char* url, const char* body, char* reply, int replySize, int timeoutSeconds)
{
    if (!url || !*url || !body || !reply || replySize <= 0 || timeoutSeconds <= 0)
        return false;
    reply[0] = 0;
    std::string host, path;
    SplitURL(url, &host, &path);
    if (host.empty() || (host.size() >= 3 && host.compare(host.size() - 3, 3, "://") == 0))
        return false;
    CQorHTTPPost post;
    if (post.Init(host.c_str(), path.c_str(), QORHTTPPOST_MODE_SYNCHRONOUS, timeoutSeconds, "POST")
        != QORHTTPPOST_STATE_INITIALIZED)
        return false;
    int st = post.Post(body, strlen(body), reply, (unsigned long)replySize);
    post.Term();
    if (!CQorHTTPPost::IsStateCompleted(st)) {
        reply[0] = 0;
        return false;
    }
    return true;
}

bool HttpPostDataAsync(const char* url, const char* file, const char* body, int timeoutSeconds)
{
    if (!url || !*url || !file || !*file || !body || timeoutSeconds <= 0)
        return false;
    std::string host, path;
    SplitURL(url, &host, &path);
    if (host.empty() || (host.size() >= 3 && host.compare(host.size() - 3, 3, "://") == 0))
        return false;
    // One byte more than the most that is kept: a reply that reaches it is too long and would be cut.
    std::vector<char> reply(HTTPPOSTDATA_MAX_FILE_BYTES + 2);
    CQorHTTPPost post;
    if (post.Init(host.c_str(), path.c_str(), QORHTTPPOST_MODE_SYNCHRONOUS, timeoutSeconds, "POST")
        != QORHTTPPOST_STATE_INITIALIZED)
        return false;
    int st = post.Post(body, strlen(body), reply.data(), (unsigned long)reply.size());
    unsigned long got = post.GetNumBytesRead();
    post.Term();
    if (!CQorHTTPPost::IsStateCompleted(st) || got > HTTPPOSTDATA_MAX_FILE_BYTES)
        return false;
    return host::WriteFileAtomic(file, reply.data(), got, "download");
}

bool HttpPostData(const char* url, const char* body, const char* extra)
{
    char reply[kOkReplySize] = {};
    return HttpPostData(url, body, extra, reply, kOkReplySize - 1) && IsOkReply(reply);
}

bool HttpRedundantPostData(const char* domain, const char* body, const char* extra)
{
    if (!domain || !body || !extra)
        return false;
    QorServerURLMgr names;
    if (!names.Init(domain, 3, 2, 12, 4))
        return false;
    bool ok = false;
    for (int i = 0; i < kRedundantAttempts && !ok; ++i) {
        const char* host = names.getNextURL();
        if (!host)
            break;
        std::string url = host;
        char reply[kOkReplySize] = {};
        ok = HttpPostData(url.c_str(), body, extra, reply, kOkReplySize - 1) && IsOkReply(reply);
    }
    names.Term();
    return ok;
}

bool ExistInternetConnection(const char* url)
{
    CQorCheckINetConn check;
    if (!check.Init(url, HTTPPOSTDATA_CHECK_TIMEOUT_SECONDS))
        return false;
    // The frame loop stands still until the download ends, so the pointer says the game is busy.
    if (g_ourWindow)
        g_ourWindow->SetBusyCursor(true);
    int st;
    while ((st = check.GetState()) == QORCHECKINETCONN_STATE_WAITING) {
        if (check.CheckForTimeout()) {
            check.Cancel();
            st = QORCHECKINETCONN_STATE_NO_CONNECTION;
            break;
        }
        Sleep(20);
    }
    check.Term();
    if (g_ourWindow)
        g_ourWindow->SetBusyCursor(false);
    return st == QORCHECKINETCONN_STATE_CONNECTION_OK;
}
