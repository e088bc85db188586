// The registration point between the application log and the layers below it.
#include "std/LogHook.h"

#include <atomic>

namespace {
// Set at start-up on the main thread but read by worker threads as they write, hence atomic.
std::atomic<QorLogWriteFn> s_pWriter { nullptr };
std::atomic<CQorLog*> s_pAppLog { nullptr };
} // namespace

void QorLog_SetWriter(QorLogWriteFn fn)
{
    s_pWriter.store(fn);
}

void QorLog_SetAppLog(CQorLog* log)
{
    s_pAppLog.store(log);
}

CQorLog* QorLog_GetAppLog()
{
    return s_pAppLog.load();
}

bool QorLog_VPrintf(CQorLog* log, const char* format, va_list args)
{
    QorLogWriteFn fn = s_pWriter.load();
    if (!log || !format || !fn)
        return false;
    return fn(log, format, args);
}

bool QorLog_Printf(CQorLog* log, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    bool ok = QorLog_VPrintf(log, format, args);
    va_end(args);
    return ok;
}

bool QorLog_Trace(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    bool ok = QorLog_VPrintf(s_pAppLog.load(), format, args);
    va_end(args);
    return ok;
}
