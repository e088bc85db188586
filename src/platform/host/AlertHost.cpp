// The default button answers Return and the cancel button Escape. The box has no parent window, so
// it is centred on the screen.
#include "platform/host/AlertHost.h"

#include <SDL.h>
#include <cerrno>
#include <csignal>
#include <initializer_list>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/host/QuitSignals.h"

namespace host {
namespace {

    AlertHost::ResponderFn s_pfnResponder = nullptr;
    void* s_pResponderCtx = nullptr;
    bool s_bRestartable = false; // the program's main knows the box's arguments

    std::string MessageOf(const AlertRequest& req)
    {
        return req.m_sText.empty() ? req.m_sCaption : req.m_sCaption + "\n\n" + req.m_sText;
    }

    // What the box shows, in lines that fit the screen (the error output's copy is the text as it
    // stands).
    std::string BoxMessageOf(const AlertRequest& req) { return WrapAlertText(MessageOf(req), kAlertColumns); }

    const char* KindName(AlertKind nKind)
    {
        switch (nKind) {
        case kAlertPlain:
            return "alert";
        case kAlertNote:
            return "note";
        case kAlertCaution:
            return "caution";
        case kAlertStop:
            return "stop";
        }
        return "alert";
    }

    // The child's exit statuses besides the button ids.
    const int kExitClosed = 100; // closed without a button
    const int kExitNotShown = 101; // SDL could not show the box
    const int kExitNotStarted = 102; // the program could not be started again for the box

    const char kChildArg[] = "--alert-box";

    // SDL's box for the request, laid out and answered as the game's alerts are; the answer as SDL
    // gives it (-1 when closed without a button), or false when the box could not be shown.
    bool ShowSdlBox(const AlertRequest& req, int* pPressed)
    {
        Uint32 dwFlags = 0;
        switch (req.m_nKind) {
        case kAlertPlain:
            break;
        case kAlertNote:
            dwFlags = SDL_MESSAGEBOX_INFORMATION;
            break;
        case kAlertCaution:
            dwFlags = SDL_MESSAGEBOX_WARNING;
            break;
        case kAlertStop:
            dwFlags = SDL_MESSAGEBOX_ERROR;
            break;
        }
        // Laid out left to right in array order, so the default button stands last, on the right.
        SDL_MessageBoxButtonData buttons[2];
        int nButtons = 0;
        if (req.m_nButtons != kAlertOk) {
            bool bYesNo = req.m_nButtons == kAlertYesNo;
            buttons[nButtons++] = { SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, bYesNo ? kAlertIdNo : kAlertIdCancel,
                bYesNo ? "No" : "Cancel" };
            buttons[nButtons++] = { SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, bYesNo ? kAlertIdYes : kAlertIdOk,
                bYesNo ? "Yes" : "OK" };
        } else {
            buttons[nButtons++]
                = { SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kAlertIdOk,
                      "OK" };
        }
        std::string sMessage = BoxMessageOf(req);
        SDL_MessageBoxData data;
        SDL_zero(data);
        data.flags = dwFlags | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
        data.window = nullptr;
        data.title = req.m_sCaption.c_str();
        data.message = sMessage.c_str();
        data.numbuttons = nButtons;
        data.buttons = buttons;
        *pPressed = -1;
        if (SDL_ShowMessageBox(&data, pPressed) != 0) {
            fprintf(stderr, "alert: SDL_ShowMessageBox failed (%s)\n", SDL_GetError());
            fflush(stderr);
            return false;
        }
        return true;
    }

    // The box is shown by a child process, and the game waits for it while watching for the
    // session's request to end: SDL's box runs a loop of its own that nothing can interrupt, and
    // a program waiting in it would outlive a logout. The child starts the program afresh to show
    // it: a forked copy holds the game's own connection to the display, and SDL's box touches the
    // game's windows through it (the cursor, the focus), which puts the game's connection out of
    // step and loses the display under the game. The answer (the cancel answer when the box was
    // closed, could not be shown, *pShown false then, or the program is to end), or -2 when no
    // child could show it.
    int ShowInChild(const AlertRequest& req, int nCancel, bool* pShown)
    {
        *pShown = true;
        std::string sKind = std::to_string(static_cast<int>(req.m_nKind));
        std::string sButtons = std::to_string(static_cast<int>(req.m_nButtons));
        const char* argv[] = { "lexitrope2", kChildArg, sKind.c_str(), sButtons.c_str(), req.m_sCaption.c_str(),
            req.m_sText.c_str(), nullptr };
        fflush(stdout);
        fflush(stderr);
        pid_t parent = getpid();
        pid_t pid = fork();
        if (pid < 0)
            return -2;
        if (pid == 0) {
            // A group of its own, so that a box SDL shows from a process of its own goes with it.
            setpgid(0, 0);
            for (int sig : { SIGTERM, SIGINT, SIGHUP })
                signal(sig, SIG_DFL);
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent)
                _exit(kExitClosed);
            if (s_bRestartable) {
                execv("/proc/self/exe", const_cast<char* const*>(argv));
                _exit(kExitNotStarted);
            }
            // A program that cannot be started again for its box (a test's) shows it from the
            // copy, which must then never save the game it holds.
            SetDisplayLostHandler(nullptr, kExitClosed);
            int nPressed = -1;
            if (!ShowSdlBox(req, &nPressed))
                _exit(kExitNotShown);
            _exit(nPressed < 0 || nPressed >= kExitClosed ? kExitClosed : nPressed);
        }
        for (;;) {
            int status = 0;
            pid_t got = waitpid(pid, &status, WNOHANG);
            if (got == pid) {
                if (!WIFEXITED(status))
                    return nCancel;
                int code = WEXITSTATUS(status);
                if (code == kExitNotStarted)
                    return -2;
                if (code == kExitNotShown)
                    *pShown = false;
                return code == kExitClosed || code == kExitNotShown ? nCancel : code;
            }
            if (got < 0 && errno != EINTR)
                return nCancel;
            if (QuitSignalled()) {
                kill(-pid, SIGKILL);
                kill(pid, SIGKILL);
                while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
                }
                fprintf(stderr, "alert: closed, the program is asked to end\n");
                return nCancel;
            }
            usleep(20000);
        }
    }

} // namespace

std::string WrapAlertText(const std::string& text, size_t columns)
{
    if (columns == 0)
        return text;
    std::string out;
    size_t at = 0;
    while (at <= text.size()) {
        size_t end = text.find('\n', at);
        std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        // One given line, broken into lines that fit.
        while (line.size() > columns) {
            size_t cut = line.rfind(' ', columns);
            if (cut == std::string::npos || cut == 0) {
                // No space to break at: a word longer than the line, cut where the line ends (never
                // inside a UTF-8 character).
                cut = columns;
                while (cut > 0 && ((unsigned char)line[cut] & 0xC0) == 0x80)
                    cut--;
                out += line.substr(0, cut) + "\n";
                line.erase(0, cut);
            } else {
                out += line.substr(0, cut) + "\n";
                line.erase(0, cut + 1);
            }
        }
        out += line;
        if (end == std::string::npos)
            break;
        out += '\n';
        at = end + 1;
    }
    return out;
}

void AlertHost::SetResponderTap(ResponderFn fn, void* ctx)
{
    s_pfnResponder = fn;
    s_pResponderCtx = fn ? ctx : nullptr;
}

int AlertHost::CancelAnswer(AlertButtons nButtons)
{
    switch (nButtons) {
    case kAlertOk:
        return kAlertIdOk;
    case kAlertOkCancel:
        return kAlertIdCancel;
    case kAlertYesNo:
        return kAlertIdNo;
    }
    return kAlertIdOk;
}

int AlertHost::Show(const AlertRequest& req)
{
    if (s_pfnResponder)
        return s_pfnResponder(s_pResponderCtx, req);
    if (QuitSignalled())
        return CancelAnswer(req.m_nButtons);
    bool bShown = true;
    int nAnswer = ShowInChild(req, CancelAnswer(req.m_nButtons), &bShown);
    if (nAnswer != -2) {
        if (!bShown)
            fprintf(stderr, "alert: the %s was: %s\n", KindName(req.m_nKind), MessageOf(req).c_str());
        return nAnswer;
    }
    int nPressed = -1;
    if (!ShowSdlBox(req, &nPressed)) {
        fprintf(stderr, "alert: the %s was: %s\n", KindName(req.m_nKind), MessageOf(req).c_str());
        return CancelAnswer(req.m_nButtons);
    }
    return nPressed < 0 ? CancelAnswer(req.m_nButtons) : nPressed;
}

int AlertHost::RunChild(int argc, char** argv)
{
    if (argc != 6 || strcmp(argv[1], kChildArg) != 0) {
        s_bRestartable = true;
        return -1;
    }
    int nKind = atoi(argv[2]);
    int nButtons = atoi(argv[3]);
    if (nKind < kAlertPlain || nKind > kAlertStop || nButtons < kAlertOk || nButtons > kAlertYesNo)
        _exit(kExitNotShown);
    AlertRequest req { static_cast<AlertKind>(nKind), static_cast<AlertButtons>(nButtons), argv[4], argv[5] };
    int nPressed = -1;
    if (!ShowSdlBox(req, &nPressed))
        _exit(kExitNotShown);
    // Straight out: the box's process has nothing to tidy, and its answer is its status.
    _exit(nPressed < 0 || nPressed >= kExitClosed ? kExitClosed : nPressed);
}

} // namespace host
