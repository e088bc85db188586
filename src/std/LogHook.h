// The way down to the application log. The log object lives in the game shell, above the library and
// the engine, yet the information-file reader, the archive and the online queue all write to it. They
// hold a CQorLog* they cannot look inside and write through the functions here; the log registers its
// writer when the first log object is made, and start-up names the application's own log for the
// layers that have no log object of their own.
#pragma once
#include <cstdarg>

class CQorLog;

// Formats one entry into the given log; false when the log is closed or formatting failed.
typedef bool (*QorLogWriteFn)(CQorLog* log, const char* format, va_list args);

// Registers the log's writer; null unregisters it (every write then fails quietly).
void QorLog_SetWriter(QorLogWriteFn fn);

// The application log that QorLog_Trace writes to, or null for none.
void QorLog_SetAppLog(CQorLog* log);
CQorLog* QorLog_GetAppLog();

// One formatted entry (the caller supplies the line end) into a given log. A null log or no
// registered writer writes nothing and returns false.
bool QorLog_Printf(CQorLog* log, const char* format, ...) __attribute__((format(printf, 2, 3)));
bool QorLog_VPrintf(CQorLog* log, const char* format, va_list args);

// One formatted entry into the application log, when there is one.
bool QorLog_Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
