#include "platform/host/QuitSignals.h"

#include <SDL.h>
#include <csignal>
#include <cstdio>
#include <dlfcn.h>
#include <unistd.h>
#include <initializer_list>

namespace host {
namespace {

    volatile sig_atomic_t s_nSignal = 0;

    void OnQuitSignal(int sig)
    {
        if (s_nSignal != 0) {
            // Asked twice: the way out did not come quickly enough for the one asking.
            signal(sig, SIG_DFL);
            raise(sig);
            return;
        }
        s_nSignal = sig;
    }

    void (*s_pfnSaveOnDisplayLost)() = nullptr;
    int s_nDisplayLostExit = 0;
    volatile sig_atomic_t s_bDisplayLost = 0;

    // Xlib's I/O error handler: the connection to the display is gone.
    int OnDisplayLost(void*)
    {
        if (s_bDisplayLost)
            _exit(s_nDisplayLostExit);
        s_bDisplayLost = 1;
        fprintf(stderr, "host: the display went away; the game saves what it holds and ends\n");
        if (s_pfnSaveOnDisplayLost)
            s_pfnSaveOnDisplayLost();
        fflush(nullptr);
        _exit(s_nDisplayLostExit);
    }

    // Xlib's handler for a protocol error that no call of the program's was ready for (SDL, the GL
    // driver and the partial present each put in a handler of their own around calls that may
    // fail). Xlib's default one ends the program on the spot with nothing saved; a window destroyed
    // by another client is one way to get there, every later draw into it failing. The game cannot
    // go on drawing into a window it does not have, so it ends as on the display's loss, saving first.
    // The event's fields as Xlib lays them out (XErrorEvent), fetched without an X header.
    struct ErrorEventFields {
        int type;
        void* display;
        unsigned long resource;
        unsigned long serial;
        unsigned char error, request, minor;
    };
    using GetErrorTextFn = int (*)(void*, int, char*, int);
    GetErrorTextFn s_pGetErrorText = nullptr;

    int OnProtocolError(void* display, void* event)
    {
        if (s_bDisplayLost)
            return 0; // already saving and ending: the window's last requests fail the same way
        s_bDisplayLost = 1;
        const ErrorEventFields* e = static_cast<const ErrorEventFields*>(event);
        char text[160] = "";
        if (s_pGetErrorText)
            s_pGetErrorText(display, e->error, text, (int)sizeof text);
        fprintf(stderr,
            "host: the display refused a request (%s; error %d, request %d.%d, resource 0x%lx), so the window "
            "is gone or broken; the game saves what it holds and ends\n",
            text[0] ? text : "no text", e->error, e->request, e->minor, e->resource);
        if (s_pfnSaveOnDisplayLost)
            s_pfnSaveOnDisplayLost();
        fflush(nullptr);
        _exit(s_nDisplayLostExit);
    }

} // namespace

void SetDisplayLostHandler(void (*pfnSave)(), int nExitCode)
{
    s_pfnSaveOnDisplayLost = pfnSave;
    s_nDisplayLostExit = nExitCode;
}

void WatchDisplayLoss()
{
    // Fetched by name from the library SDL loaded, so that no X header or link is needed.
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    using IOErrorHandlerFn = int (*)(void*);
    using SetIOErrorHandlerFn = IOErrorHandlerFn (*)(IOErrorHandlerFn);
    auto set = x11 ? (SetIOErrorHandlerFn)dlsym(x11, "XSetIOErrorHandler") : nullptr;
    if (set)
        set(OnDisplayLost);
    using ErrorHandlerFn = int (*)(void*, void*);
    using SetErrorHandlerFn = ErrorHandlerFn (*)(ErrorHandlerFn);
    auto setError = x11 ? (SetErrorHandlerFn)dlsym(x11, "XSetErrorHandler") : nullptr;
    s_pGetErrorText = x11 ? (GetErrorTextFn)dlsym(x11, "XGetErrorText") : nullptr;
    if (setError)
        setError(OnProtocolError);
    if (x11)
        dlclose(x11);
}

void InstallQuitSignals()
{
    // SDL would turn SIGINT and SIGTERM into its quit event only, and leaves SIGHUP at its default,
    // which ends the program without a save.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction action = {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted waits return, so a loop that waits looks at the flag soon.
    action.sa_flags = 0;
    for (int sig : { SIGTERM, SIGINT, SIGHUP })
        sigaction(sig, &action, nullptr);
    // A write to a connection whose far end has gone (the display's, above all: the X library
    // writes to it without MSG_NOSIGNAL) raises SIGPIPE, whose default ends the program on the
    // spot with nothing saved. Ignored, the write fails instead, the X library calls its I/O error
    // handler and the game saves and ends as on any loss of its display; the network's connections
    // see the failed write as their lost link.
    signal(SIGPIPE, SIG_IGN);
}

bool QuitSignalled()
{
    return s_nSignal != 0;
}

int QuitSignal()
{
    return (int)s_nSignal;
}

void SetQuitSignalled(int sig)
{
    s_nSignal = sig;
}

} // namespace host
