// The table keeps the DirectDraw names and texts, so a report reads like the documentation of the
// interface the display layer imitates.
#include "platform/win/DDrawErrorReport.h"

#include <cstdarg>
#include <cstdio>

#include "platform/win/Dialogs.h"

// Turns a DirectDraw result code into readable text and passes it to the outputs that are switched
// on. ReportError drives the path: beep first, then the callback, then a trace line on stderr,
// then a message box whose answer it returns. FormatReport builds both texts and gets the name and
// message by looking the code up in one constant table. The switches and the callback are static,
// so one setting holds for every caller in the process.
int CDirectDrawErrorReport::s_bTraceErrors = 0;
int CDirectDrawErrorReport::s_bMessageErrors = 0;
int CDirectDrawErrorReport::s_bBeepErrors = 0;
int CDirectDrawErrorReport::s_bAssertErrors = 0;
// Null means no callback. SetErrorReporting leaves this and s_pCallbackInfo alone, so changing the
// switches keeps an installed callback.
CDirectDrawErrorReport::ErrCallback CDirectDrawErrorReport::s_pErrCallback = nullptr;
void* CDirectDrawErrorReport::s_pCallbackInfo = nullptr;

namespace {

// The texts are string literals, so pointers handed out from a row stay valid for the whole run
// and must not be freed.
struct ErrorRow {
    long nCode;
    const char* pszName;
    const char* pszMessage;
};

// Marks a code that is known but has no description, as opposed to "Unknown Error Message", which
// means the code has no row at all.
const char kNoMessage[] = "No message";

// The lookup takes the first row that matches and does not depend on the order, so a second row
// with the same code would never be found.
const ErrorRow kErrors[] = {
    { 0, "DD_OK", "No error" },
    { -1, "DDERR_GENERIC", "Generic failure" },
    { -2, "DDERR_INVALIDPARAMS", kNoMessage },
    { -3, "DDERR_UNSUPPORTED", "Action not supported" },
    { -100, "DDERR_INVALIDCAPS", "One or more of the caps bits passed to the callback are incorrect" },
    { -108, "DDERR_OUTOFMEMORY", kNoMessage },
    { -120, "DDERR_INVALIDMODE", kNoMessage },
    { -130, "DDERR_INVALIDOBJECT", kNoMessage },
    { -145, "DDERR_INVALIDPIXELFORMAT", "Pixel format was invalid as specified." },
    { -150, "DDERR_INVALIDRECT", kNoMessage },
    { -160, "DDERR_LOCKEDSURFACES", kNoMessage },
    { -170, "DDERR_NO3D", kNoMessage },
    { -180, "DDERR_NOALPHAHW", kNoMessage },
    { -210, "DDERR_NOCOLORCONVHW", kNoMessage },
    { -212, "DDERR_NOCOOPERATIVELEVELSET",
        "Create function called without DirectDraw object method SetCooperativeLevel being called" },
    { -225, "DDERR_NOEXCLUSIVEMODE", kNoMessage },
    { -240, "DDERR_NOGDI", "There is no GDI present" },
    { -250, "DDERR_NOMIRRORHW",
        "Operation could not be carried out because there is no hardware present or available." },
    { -255, "DDERR_NOTFOUND", "Request item was not found" },
    { -260, "DDERR_NOOVERLAYHW", kNoMessage },
    { -280, "DDERR_NORASTEROPHW", kNoMessage },
    { -290, "DDERR_NOROTATEHW", kNoMessage },
    { -310, "DDERR_NOSTRETCHHW", kNoMessage },
    { -320, "DDERR_NOT8BITCOLOR", kNoMessage },
    { -330, "DDERR_NOTEXTUREHW", kNoMessage },
    { -335, "DDERR_NOVSYNCHW", kNoMessage },
    { -340, "DDERR_NOZBUFFERHW", kNoMessage },
    { -360, "DDERR_OUTOFCAPS", kNoMessage },
    { -380, "DDERR_OUTOFVIDEOMEMORY", kNoMessage },
    { -387, "DDERR_PALETTEBUSY", kNoMessage },
    { -430, "DDERR_SURFACEBUSY", kNoMessage },
    { -440, "DDERR_SURFACEISOBSCURED", kNoMessage },
    { -450, "DDERR_SURFACELOST", kNoMessage },
    { -460, "DDERR_SURFACENOTATTACHED", "The requested surface is not attached" },
    { -480, "DDERR_TOOBIGSIZE", kNoMessage },
    { -490, "DDERR_TOOBIGWIDTH", kNoMessage },
    { -537, "DDERR_VERTICALBLANKINPROGRESS", kNoMessage },
    { -540, "DDERR_WASTILLDRAWING",
        "The previous Blt that is transferring information to or from this Surface is incomplete" },
    { -560, "DDERR_XALIGN", "Rectangle provided was not horizontally aligned on a DWORD boundary" },
    { -562, "DDERR_DIRECTDRAWALREADYCREATED", kNoMessage },
    { -563, "DDERR_NODIRECTDRAWHW", kNoMessage },
    { -564, "DDERR_PRIMARYSURFACEALREADYEXISTS", "This process already has created a primary surface" },
    { -570, "DDERR_HWNDSUBCLASSED", kNoMessage },
    { -571, "DDERR_HWNDALREADYSET", kNoMessage },
    { -573, "DDERR_NOPALETTEHW", "No hardware support for 16 or 256 color palettes" },
    { -581, "DDERR_EXCLUSIVEMODEALREADYSET", kNoMessage },
    { -582, "DDERR_NOTFLIPPABLE", "An attempt has been made to flip a surface that is not flippable." },
    { -584, "DDERR_NOTLOCKED", kNoMessage },
    { -587, "DDERR_WRONGMODE",
        "This surface can not be restored because it was created in a different mode." },
};
// Adding or removing a row stops the build until the count here is changed too, which catches a
// row lost by accident.
static_assert(sizeof(kErrors) / sizeof(kErrors[0]) == 49, "the error table has 49 rows");

// Returns null for a code without a row; ErrorName and ErrorMessage turn that into their fallback
// texts.
const ErrorRow* FindRow(long code)
{
    for (const ErrorRow& row : kErrors) {
        if (row.nCode == code)
            return &row;
    }
    return nullptr;
}

} // namespace

void CDirectDrawErrorReport::SetErrorReporting(int trace, int message, int beep, int assert)
{
    s_bTraceErrors = trace;
    s_bMessageErrors = message;
    s_bBeepErrors = beep;
    s_bAssertErrors = assert;
}

// The result is never null, so FormatReport can pass it straight to a %s.
const char* CDirectDrawErrorReport::ErrorName(long code)
{
    const ErrorRow* row = FindRow(code);
    return row ? row->pszName : "Unknown Error Code";
}

const char* CDirectDrawErrorReport::ErrorMessage(long code)
{
    const ErrorRow* row = FindRow(code);
    return row ? row->pszMessage : "Unknown Error Message";
}

void CDirectDrawErrorReport::FormatReport(
    char* out, size_t size, const char* file, int line, long code, bool bBox)
{
    // The code is shown as its low 16 bits, unsigned: -450 reads 65086.
    int nShown = (int)((unsigned long)code & 0xFFFF);
    // Both parts must be present, which also keeps a null file from reaching a %s.
    bool bPlace = file && line > 0;
    if (bBox && bPlace)
        snprintf(out, size, "%s, line %i\n\n%s (%i)\n\n%s", file, line, ErrorName(code), nShown,
            ErrorMessage(code));
    else if (bBox)
        snprintf(out, size, "%s (%i)\n\n%s", ErrorName(code), nShown, ErrorMessage(code));
    else if (bPlace)
        snprintf(out, size, "%s, line %i: %s (%i) - %s\n", file, line, ErrorName(code), nShown,
            ErrorMessage(code));
    else
        snprintf(out, size, "%s (%i) - %s\n", ErrorName(code), nShown, ErrorMessage(code));
}

int CDirectDrawErrorReport::ReportError(const char* file, int line, long code)
{
    if (s_bBeepErrors) {
        fputc('\a', stderr);
        fflush(stderr);
    }
    // This runs before the early returns below, so the callback is reached even with all switches
    // off. It gets the full code, not the 16 bits shown in the text.
    if (s_pErrCallback)
        s_pErrCallback(s_pCallbackInfo, file, line, code);
    if (!s_bTraceErrors && !s_bMessageErrors && !s_bAssertErrors)
        return 0;
    char text[512];
    if (s_bTraceErrors) {
        FormatReport(text, sizeof(text), file, line, code, false);
        // The text goes in as an argument, not as the format, so a percent sign in a file path is
        // printed as it stands.
        DDbgTrace("%s", text);
    }
    if (!s_bMessageErrors)
        return 0;
    // The buffer is filled a second time because the box uses a different layout from the trace.
    FormatReport(text, sizeof(text), file, line, code, true);
    // The flags hold no button bits, so the box has a single OK button and the returned answer is
    // IDOK.
    return MessageBox(nullptr, text, "DirectDrawMgr", MB_ICONEXCLAMATION);
}

int CDirectDrawErrorReport::ReportError(long code)
{
    return ReportError(nullptr, 0, code);
}

void DDbgTrace(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vfprintf(stderr, format, args);
    va_end(args);
}
