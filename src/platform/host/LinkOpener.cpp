// xdg-open through posix_spawnp: the address is passed as argv[1] exactly as given, so no shell ever
// reads it, and the child is reaped by a detached waiter so no zombie is left behind.
#include "platform/host/LinkOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <thread>

extern char** environ;

namespace host {
namespace {

    LinkOpener::OpenerFn s_fnOpener = nullptr;
    void* s_pOpenerCtx = nullptr;

} // namespace

bool LinkOpener::Open(const char* address)
{
    if (!address || !*address) {
        fprintf(stderr, "link: no address to open\n");
        return false;
    }
    // xdg-open takes a leading '-' as one of its options; no link or path of the game begins so.
    if (address[0] == '-') {
        fprintf(stderr, "link: refused to open '%s': it reads as an option\n", address);
        return false;
    }
    if (s_fnOpener)
        return s_fnOpener(s_pOpenerCtx, address);
    return Spawn("xdg-open", address);
}

void LinkOpener::SetOpenerTap(OpenerFn fn, void* ctx)
{
    s_fnOpener = fn;
    s_pOpenerCtx = ctx;
}

bool LinkOpener::Spawn(const char* program, const char* address)
{
    char* argv[] = { const_cast<char*>(program), const_cast<char*>(address), nullptr };
    pid_t pid = 0;
    // The game ignores SIGPIPE; the opener, a shell script, gets the default back.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &pipe);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
    int rc = posix_spawnp(&pid, program, nullptr, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        fprintf(stderr, "link: could not start %s for '%s': %s\n", program, address, strerror(rc));
        return false;
    }
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    }).detach();
    return true;
}

} // namespace host
