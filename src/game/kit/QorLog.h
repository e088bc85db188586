// The application log: a plain-text file the game appends its progress and failures to when logging is
// enabled. Start-up, shut-down, the trace function, the information files and the online workers write
// to it, the workers from their own threads, so every write is serialised.
#pragma once
#include <cstdarg>
#include <cstdio>

class CQorLog {
public:
    CQorLog();
    ~CQorLog();
    CQorLog(const CQorLog&) = delete;
    CQorLog& operator=(const CQorLog&) = delete;

    // Opens the log for appending. A name without a folder lies in the user folder; a name holding
    // "/" is used as it stands. False only when the log is already open: a file that cannot be
    // created leaves an open log that writes nothing.
    bool Init(const char* fileName, bool flush, bool outputToTrace);
    // Closes the log; false when it was open, true when there was nothing to close.
    bool Term();

    // One formatted entry; the caller supplies the line end.
    bool printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool vprintf(const char* format, va_list args);
    // Text written unchanged, without formatting and without a line end.
    bool printString(const char* text);

    bool IsInitialized() const { return m_bInitialized; }
    bool IsFileOpen() const { return m_pFile != nullptr; }
    // The path the file was opened at (empty when the log has no file).
    const char* GetPath() const { return m_sPath; }

private:
    static bool HookWrite(CQorLog* log, const char* format, va_list args);

    bool m_bInitialized;
    FILE* m_pFile;
    // After every entry the file is flushed, closed and reopened, so a crash loses nothing.
    bool m_bFlush;
    char m_sFileName[256];
    // Every entry is also formatted into m_sBuf, a debugging aid nothing reads.
    bool m_bOutputToTrace;
    char* m_sBuf;
    char m_sPath[1024];
};

// The game's one log, opened by start-up when [Internal] EnableLogging is set.
extern CQorLog g_Log;
