// One-call openers of the common dialogs: plain and yes/no message boxes with texts from the language
// files (by key) or from the caller, the newsletter e-mail capture and its post, the connection check
// that comes before a web address opens in the browser, and the about box. Results come back later
// as commands, which the game manager hands to the matching exit function here. None opens anything
// while another dialog is open.
#pragma once

// The web address waiting for the connection check.
extern char g_sNetCheckUrl[256];
// One check succeeded (or the player chose to open an address anyway) in this run.
extern bool g_bAlreadyCheckedAndPassed;

// The default header is the title picture "GAME_MESSAGEBOXHEADERS_DEFAULT". Body size 21 unless given.
void Dlg_DoQnfMessage(const char* key, bool darken, int id);
void Dlg_DoQnfMessageWithTitle(const char* titleKey, const char* bodyKey, bool darken, int id);
void Dlg_DoQnfMessageWithTitleAndSize(
    const char* titleKey, const char* bodyKey, int bodySize, bool darken, int id);
void Dlg_DoQnfYesNo(const char* key, bool darken, int id);
void Dlg_DoQnfYesNoWithCustomButtons(
    const char* key, bool darken, int id, int button1, int button2, int bodySize);
void Dlg_DoQnfYesNoWithTitle(const char* titleKey, const char* bodyKey, bool darken, int id);
void Dlg_DoRawMessage(const char* text, bool darken, int id);
void Dlg_DoRawYesNo(const char* text, bool darken, int id);
void Dlg_DoRawYesNoWithTitle(const char* title, const char* text, bool darken, int id);

// The newsletter capture dialog when the edition asks for it, and its result (command 42085): a
// submitted address is queued for the newsletter server once.
void Dlg_DoEmailCapture();
void Dlg_OnEmailCaptureExit(int button);
// Opens the address in the browser once the machine is known to be online; the check's result is
// command 42097, the no-connection dialog's 42098.
void Dlg_DoNetCheck(const char* url);
void Dlg_OnNetCheckExit(int button);
void Dlg_DoNoNet();
void Dlg_OnNoNetExit(int button);
// The about box with the version.
void Dlg_DoAbout();
