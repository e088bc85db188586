// What the sound layer does with a failed DirectSound call: by default nothing at all, so the
// failing operation just answers its failure; switches turn on a beep, a line on the debugging
// console (stderr) or an alert box, for a developer chasing a sound problem.
#include <cstdio>

#include "platform/dsound/DirectSoundMgr.h"
#include "platform/host/AlertHost.h"

int CDirectSoundMgr::s_bTraceErrors = 0;
int CDirectSoundMgr::s_bMessageErrors = 0;
int CDirectSoundMgr::s_bBeepErrors = 0;
int CDirectSoundMgr::s_bAssertErrors = 0;

namespace {

struct ErrorName {
    HRESULT m_nCode;
    const char* m_pszName;
    const char* m_pszMessage;
};

const ErrorName kErrors[] = {
    { DS_OK, "DS_OK", "No error" },
    { DSERR_GENERIC, "DSERR_GENERIC", "No message" },
    { DSERR_UNSUPPORTED, "DSERR_UNSUPPORTED", "No message" },
    { DSERR_ALLOCATED, "DSERR_ALLOCATED", "No message" },
    { DSERR_CONTROLUNAVAIL, "DSERR_CONTROLUNAVAIL", "No message" },
    { DSERR_INVALIDPARAM, "DSERR_INVALIDPARAM", "No message" },
    { DSERR_INVALIDCALL, "DSERR_INVALIDCALL", "No message" },
    { DSERR_PRIOLEVELNEEDED, "DSERR_PRIOLEVELNEEDED", "No message" },
    { DSERR_BADFORMAT, "DSERR_BADFORMAT", "No message" },
    { DSERR_OUTOFMEMORY, "DSERR_OUTOFMEMORY", "No message" },
    { DSERR_NODRIVER, "DSERR_NODRIVER", "No message" },
    { DSERR_NOAGGREGATION, "DSERR_NOAGGREGATION", "No message" },
    { DSERR_BUFFERLOST, "DSERR_BUFFERLOST", "No message" },
    { DSERR_OTHERAPPHASPRIO, "DSERR_OTHERAPPHASPRIO", "No message" },
};

const ErrorName* FindError(HRESULT code)
{
    for (const ErrorName& e : kErrors) {
        if (e.m_nCode == code)
            return &e;
    }
    return nullptr;
}

void Beep()
{
    fputc('\a', stderr);
    fflush(stderr);
}

} // namespace

void CDirectSoundMgr::SetErrorReporting(int trace, int message, int beep, int assert)
{
    s_bTraceErrors = trace;
    s_bMessageErrors = message;
    s_bBeepErrors = beep;
    s_bAssertErrors = assert;
}

int CDirectSoundMgr::ReportError(const char* file, int line, HRESULT code)
{
    if (s_bBeepErrors)
        Beep();
    if (!s_bTraceErrors && !s_bMessageErrors && !s_bAssertErrors)
        return 0;
    const ErrorName* e = FindError(code);
    const char* pszName = e ? e->m_pszName : "Unknown Error Code";
    const char* pszMessage = e ? e->m_pszMessage : "Unknown Error Message";
    // Shown as the low 16 bits of the code, the way the codes were always written down.
    int nNumber = (int)((DWORD)code & 0xFFFF);
    bool bPlace = file && line > 0;
    char szText[512];
    if (s_bTraceErrors) {
        if (bPlace)
            snprintf(szText, sizeof(szText), "%s, line %i: %s (%i) - %s\n", file, line, pszName, nNumber,
                pszMessage);
        else
            snprintf(szText, sizeof(szText), "%s (%i) - %s\n", pszName, nNumber, pszMessage);
        fputs(szText, stderr);
    }
    if (!s_bMessageErrors)
        return 0;
    if (bPlace)
        snprintf(
            szText, sizeof(szText), "%s, line %i\n\n%s (%i)\n\n%s", file, line, pszName, nNumber, pszMessage);
    else
        snprintf(szText, sizeof(szText), "%s (%i)\n\n%s", pszName, nNumber, pszMessage);
    host::AlertRequest req;
    req.m_nKind = host::kAlertCaution;
    req.m_nButtons = host::kAlertOk;
    req.m_sCaption = "DirectSoundMgr";
    req.m_sText = szText;
    return host::AlertHost::Show(req);
}
