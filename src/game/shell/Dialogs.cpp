// The dialog shortcuts over the message box and the online dialogs.
#include "game/shell/Dialogs.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "game/kit/CommandIds.h"
#include "game/online/NewsletterComm.h"
#include "game/kit/GameMgrOptions.h"
#include "game/shell/MessageBoxState.h"
#include "game/kit/ShellGlobals.h"
#include "game/shell/StateMgr.h"
#include "game/kit/UtilsPrefs.h"
#include "game/kit/UtilsSystem.h"
#include "platform/win/Clock.h"
#include "std/QorStrings.h"

// Turns short calls into message boxes and online dialogs. Key-based openers load their texts
// through KeyBox or TitledKeyBox, raw ones pass the caller's text on, and both end in
// CMessageBoxState::Do. The connection check is spread over several calls: Dlg_DoNetCheck stores
// the address here, the exit functions act on the button that comes back later, and OpenWaitingUrl
// opens the stored address. Since there is one buffer, a newer request replaces an address still
// waiting.
char g_sNetCheckUrl[256] = "";
bool g_bAlreadyCheckedAndPassed = false;

namespace {

const char kDefaultHeader[] = "GAME_MESSAGEBOXHEADERS_DEFAULT";
const int kBodySize = 21;

// Passes true where the titled boxes pass false, because the title here is a picture's name and
// not text to print.
void DefaultHeaderBox(const char* body, int b1, int b2, int bodySize, bool darken, int id)
{
    CMessageBoxState::Do(id, kDefaultHeader, body, b1, b2, 0, 0, true, bodySize, darken);
}

void KeyBox(const char* key, int b1, int b2, int bodySize, bool darken, int id)
{
    char body[4096];
    QorInfoLoadString(key, body, 4095, "");
    DefaultHeaderBox(body, b1, b2, bodySize, darken, id);
}

void TitledKeyBox(
    const char* titleKey, const char* bodyKey, int b1, int b2, int bodySize, bool darken, int id)
{
    char title[256], body[2048];
    QorInfoLoadString(titleKey, title, 255, "");
    QorInfoLoadString(bodyKey, body, 2047, "");
    CMessageBoxState::Do(id, title, body, b1, b2, 0, 0, false, bodySize, darken);
}

// The online dialogs open as their screens; each sets up its own look when it starts.
void OpenDialog(unsigned id)
{
    // A request made while a dialog is up is dropped, not queued.
    if (!g_StateMgr.ExistSaveState())
        g_StateMgr.PushState(id, 0, nullptr, 0);
}

void OpenWaitingUrl()
{
    // From here on Dlg_DoNetCheck skips its dialog for the rest of the run.
    g_bAlreadyCheckedAndPassed = true;
    if (!Utils_BrowseWeb(g_sNetCheckUrl))
        Dlg_DoQnfMessage("QIS_ERROR_CANTLAUNCHWEBLINK", false, BOX_INFO);
}

} // namespace

void Dlg_DoQnfMessage(const char* key, bool darken, int id)
{
    // Has to come before KeyBox, which opens the box at once. The yes/no openers leave this call
    // out.
    CMessageBoxState::SetDontUpperCaseBodyText();
    KeyBox(key, MB_OK, 0, kBodySize, darken, id);
}

void Dlg_DoQnfMessageWithTitle(const char* titleKey, const char* bodyKey, bool darken, int id)
{
    CMessageBoxState::SetDontUpperCaseBodyText();
    TitledKeyBox(titleKey, bodyKey, MB_OK, 0, kBodySize, darken, id);
}

void Dlg_DoQnfMessageWithTitleAndSize(
    const char* titleKey, const char* bodyKey, int bodySize, bool darken, int id)
{
    CMessageBoxState::SetDontUpperCaseBodyText();
    TitledKeyBox(titleKey, bodyKey, MB_OK, 0, bodySize, darken, id);
}

void Dlg_DoQnfYesNo(const char* key, bool darken, int id)
{
    KeyBox(key, MB_YES, MB_NO, kBodySize, darken, id);
}

void Dlg_DoQnfYesNoWithCustomButtons(
    const char* key, bool darken, int id, int button1, int button2, int bodySize)
{
    KeyBox(key, button1, button2, bodySize, darken, id);
}

void Dlg_DoQnfYesNoWithTitle(const char* titleKey, const char* bodyKey, bool darken, int id)
{
    TitledKeyBox(titleKey, bodyKey, MB_YES, MB_NO, kBodySize, darken, id);
}

void Dlg_DoRawMessage(const char* text, bool darken, int id)
{
    if (text)
        DefaultHeaderBox(text, MB_OK, 0, kBodySize, darken, id);
}

void Dlg_DoRawYesNo(const char* text, bool darken, int id)
{
    DefaultHeaderBox(text, MB_YES, MB_NO, kBodySize, darken, id);
}

void Dlg_DoRawYesNoWithTitle(const char* title, const char* text, bool darken, int id)
{
    CMessageBoxState::Do(id, title, text, MB_YES, MB_NO, 0, 0, false, kBodySize, darken);
}

void Dlg_DoEmailCapture()
{
    if (!g_bDoEmailCapture)
        return;
    OpenDialog(STATE_EMAILCAPTURE);
    g_bDidEmailDlg = true;
}

void Dlg_OnEmailCaptureExit(int button)
{
    // Nothing is sent after an earlier successful post, for a button other than submit, or for an
    // empty address.
    if (g_bEmailPosted || button != MB_DLGSUBMIT || !g_sEmail[0])
        return;
    // Keeps the post's result, so a failed post leaves the flag false and a later submission can
    // try again.
    g_bEmailPosted = Newsletter_Post(g_sEmail);
}

void Dlg_DoNetCheck(const char* url)
{
    if (!url || !*url)
        return;
    // An address longer than 255 characters is cut to fit and still ends in a zero.
    snprintf(g_sNetCheckUrl, sizeof(g_sNetCheckUrl), "%s", url);
    // With no check needed, the OK answer is played at once, so both paths open the address
    // through the same exit function.
    if (g_bAlwaysNetConnected || g_bAlreadyCheckedAndPassed)
        Dlg_OnNetCheckExit(MB_OK);
    else
        OpenDialog(STATE_NETCHECK);
}

void Dlg_OnNetCheckExit(int button)
{
    // Any button but OK counts as no connection and leads to the second dialog.
    if (button == MB_OK) {
        OpenWaitingUrl();
        return;
    }
    Sleep(100);
    Dlg_DoNoNet();
}

void Dlg_DoNoNet()
{
    if (!g_sNetCheckUrl[0] || g_bAlwaysNetConnected)
        return;
    OpenDialog(STATE_NONET);
}

void Dlg_OnNoNetExit(int button)
{
    // OK and Yes both mean "open it anyway"; any other button leaves the address unopened.
    if (!g_sNetCheckUrl[0] || (button != MB_OK && button != MB_YES))
        return;
    OpenWaitingUrl();
}

void Dlg_DoAbout()
{
    char format[256], text[512];
    QorInfoLoadString("MSG_ABOUT", format, 250, "");
    FormatWithOneString(text, sizeof(text), format, g_sVersionString);
    // Uses body size 17 where the other default boxes take 21.
    DefaultHeaderBox(text, MB_OK, 0, 17, true, BOX_INFO);
}
