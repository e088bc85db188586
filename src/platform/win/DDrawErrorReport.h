// What the display layer does with a failed DirectDraw call: every non-zero result is handed here
// with the source file and line of the call. Switches (all off in the game) turn on a beep, a line on
// the debugging console and a message box; a callback, when set, sees every report. The display
// manager derives from this class, so these are CDirectDrawMgr::ReportError and its switches.
#pragma once
#include <cstddef>

class CDirectDrawErrorReport {
public:
    typedef void (*ErrCallback)(void* info, const char* file, int line, long code);

    static int s_bTraceErrors;
    static int s_bMessageErrors;
    static int s_bBeepErrors;
    // Only a reason to build the report's text.
    static int s_bAssertErrors;
    static ErrCallback s_pErrCallback;
    static void* s_pCallbackInfo;

    static void SetErrorReporting(int trace, int message, int beep, int assert);

    // The message box's answer when one was shown, else 0. file may be null and line 0 or less: the
    // report then has no place.
    static int ReportError(const char* file, int line, long code);
    static int ReportError(long code);

    // The code's name and message from the error table ("Unknown Error Code" and "Unknown Error
    // Message" for a code it lacks).
    static const char* ErrorName(long code);
    static const char* ErrorMessage(long code);

    // The report's text for the debugging trace (bBox false) or the message box, cut to fit out.
    static void FormatReport(char* out, size_t size, const char* file, int line, long code, bool bBox);
};

// The debugging console: a line on stderr.
void DDbgTrace(const char* format, ...);
