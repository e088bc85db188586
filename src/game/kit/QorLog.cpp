// The application log: appending, flushing and the one lock every writer shares.
#include "game/kit/QorLog.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "std/LogHook.h"
#include "platform/host/HostPaths.h"
#include "platform/host/ThreadCritical.h"

CQorLog g_Log;

namespace {

const int kTraceBufSize = 10240;

// Opens path for appending without following a symbolic link planted in its place, and only when it
// is a plain file (a pipe put there would block the game on its first write).
FILE* OpenForAppend(const char* path)
{
    int fd = open(path, O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0) {
        fprintf(stderr, "CQorLog: cannot open log file %s: %s\n", path, strerror(errno));
        return nullptr;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        fprintf(stderr, "CQorLog: log file %s is not a plain file\n", path);
        close(fd);
        return nullptr;
    }
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0)
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    FILE* file = fdopen(fd, "a+");
    if (!file) {
        fprintf(stderr, "CQorLog: cannot open a stream on log file %s: %s\n", path, strerror(errno));
        close(fd);
    }
    return file;
}

// The full path of the log: a bare name goes into the user folder. False when it does not fit.
bool ResolvePath(const char* name, char* out, size_t size)
{
    int n;
    if (strchr(name, '/')) {
        n = snprintf(out, size, "%s", name);
    } else {
        std::string dir = host::UserDir();
        if (dir.empty())
            return false;
        n = snprintf(out, size, "%s%s%s", dir.c_str(), dir.back() == '/' ? "" : "/", name);
    }
    if (n < 0 || (size_t)n >= size) {
        fprintf(stderr, "CQorLog: log path for %s is too long\n", name);
        return false;
    }
    return true;
}

} // namespace

CQorLog::CQorLog()
    : m_bInitialized(false)
    , m_pFile(nullptr)
    , m_bFlush(false)
    , m_bOutputToTrace(false)
    , m_sBuf(nullptr)
{
    m_sFileName[0] = 0;
    m_sPath[0] = 0;
    // Any log the lower layers are handed was made here first, so this is where they learn to reach it.
    QorLog_SetWriter(&CQorLog::HookWrite);
}

CQorLog::~CQorLog()
{
    if (m_bInitialized)
        Term();
}

bool CQorLog::HookWrite(CQorLog* log, const char* format, va_list args)
{
    return log->vprintf(format, args);
}

bool CQorLog::Init(const char* fileName, bool flush, bool outputToTrace)
{
    if (m_bInitialized)
        return false;
    snprintf(m_sFileName, sizeof(m_sFileName), "%s", fileName ? fileName : "");
    m_bFlush = flush;
    m_bOutputToTrace = outputToTrace;
    if (m_bOutputToTrace)
        m_sBuf = new char[kTraceBufSize];
    m_sPath[0] = 0;
    if (m_sFileName[0] && ResolvePath(m_sFileName, m_sPath, sizeof(m_sPath)))
        m_pFile = OpenForAppend(m_sPath);
    if (!m_pFile)
        m_sPath[0] = 0;
    m_bInitialized = true;
    return true;
}

bool CQorLog::Term()
{
    if (!m_bInitialized)
        return true;
    CThreadCriticalLock lock;
    m_bInitialized = false;
    if (m_pFile) {
        fclose(m_pFile);
        m_pFile = nullptr;
    }
    delete[] m_sBuf;
    m_sBuf = nullptr;
    return false;
}

bool CQorLog::printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    bool ok = vprintf(format, args);
    va_end(args);
    return ok;
}

bool CQorLog::vprintf(const char* format, va_list args)
{
    if (!format)
        return false;
    CThreadCriticalLock lock;
    if (!m_bInitialized)
        return false;
    int result = 0;
    if (m_pFile) {
        va_list copy;
        va_copy(copy, args);
        result = vfprintf(m_pFile, format, copy);
        va_end(copy);
        if (m_bFlush) {
            fflush(m_pFile);
            fclose(m_pFile);
            m_pFile = OpenForAppend(m_sPath);
            if (m_pFile)
                fseek(m_pFile, 0, SEEK_END);
        }
    }
    if (m_bOutputToTrace && m_sBuf) {
        va_list copy;
        va_copy(copy, args);
        result = vsnprintf(m_sBuf, kTraceBufSize, format, copy);
        va_end(copy);
    }
    return result >= 0;
}

bool CQorLog::printString(const char* text)
{
    if (!text)
        return false;
    CThreadCriticalLock lock;
    if (!m_bInitialized || !m_pFile)
        return false;
    bool written = fputs(text, m_pFile) >= 0;
    if (m_bFlush)
        fflush(m_pFile);
    return written;
}
