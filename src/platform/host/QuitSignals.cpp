#include "platform/host/QuitSignals.h"

#include <SDL.h>
#include <csignal>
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

} // namespace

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
