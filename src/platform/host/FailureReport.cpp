// The last words of a program that cannot go on; see FailureReport.h.
#include "platform/host/FailureReport.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <exception>
#include <initializer_list>
#include <sys/resource.h>
#include <unistd.h>

namespace host {

namespace {

    void ReportUnhandled()
    {
        // Null when terminate was reached with no exception in flight, for instance by destroying
        // a thread that is still joinable.
        const std::type_info* type = abi::__cxa_current_exception_type();
        const char* name = type ? type->name() : nullptr;
        int status = -1;
        // The demangler allocates its result, which can fail when memory has run out; the raw name
        // is shown then. The buffer is not freed because the process is about to end.
        char* readable = name ? abi::__cxa_demangle(name, nullptr, nullptr, &status) : nullptr;
        const char* shown = status == 0 && readable ? readable : name ? name : "an unknown failure";
        const char* why = "";
        // The search works on the raw name as well, since the mangled form still contains
        // "bad_alloc".
        if (strstr(shown, "bad_alloc"))
            why = ": the system refused memory (too little free, or a limit on the process)";
        else if (strstr(shown, "system_error"))
            why = ": the system refused a resource, a thread most likely (too little memory, or a limit on "
                  "the process)";
        fprintf(stderr, "lexitrope2: stopped by %s%s\n", shown, why);
        fflush(stderr);
        // A terminate handler must not return. SIGABRT is not among the signals hooked below, so
        // no second report follows.
        abort();
    }

    // Only async-signal-safe calls: the words are put together by hand.
    void Append(char* buf, size_t size, size_t* at, const char* text)
    {
        // Keeps one byte for the terminator: with a size of 320, at stops at 319 and the rest of
        // the text is dropped.
        while (*text && *at + 1 < size)
            buf[(*at)++] = *text++;
        buf[*at] = 0;
    }

    void AppendNumber(char* buf, size_t size, size_t* at, unsigned long long n)
    {
        char digits[24];
        int k = 0;
        // Digits come out lowest first, so 2048 is gathered as 8402 and turned round below. The do
        // loop makes 0 print as "0", and 24 bytes hold the 20 digits of the largest 64-bit number.
        do {
            digits[k++] = (char)('0' + n % 10);
            n /= 10;
        } while (n && k < 23);
        char text[24];
        for (int i = 0; i < k; i++)
            text[i] = digits[k - 1 - i];
        text[k] = 0;
        Append(buf, size, at, text);
    }

    void ReportFault(int sig)
    {
        char buf[320];
        size_t at = 0;
        Append(buf, sizeof(buf), &at, "lexitrope2: stopped by a fault (signal ");
        AppendNumber(buf, sizeof(buf), &at, (unsigned long long)sig);
        Append(buf, sizeof(buf), &at, ")");
        struct rlimit limit;
        if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
            Append(buf, sizeof(buf), &at, "; the address space is limited to ");
            // The limit is in bytes; shifting by 20 gives MiB, so 4294967296 prints as 4096.
            AppendNumber(buf, sizeof(buf), &at, (unsigned long long)(limit.rlim_cur >> 20));
            Append(buf, sizeof(buf), &at, " MiB, which the graphics driver may have run out of");
        }
        Append(buf, sizeof(buf), &at, "\n");
        // Goes straight to descriptor 2, because the fault may have struck while stdio held its
        // lock.
        ssize_t ignored = write(2, buf, at);
        (void)ignored;
        // Again with the signal's own action: the end (and a core dump) is the system's as before.
        signal(sig, SIG_DFL);
        raise(sig);
    }

} // namespace

void InstallFailureReports()
{
    static bool s_bInstalled = false;
    if (s_bInstalled)
        return;
    s_bInstalled = true;
    std::set_terminate(ReportUnhandled);
    for (int sig : { SIGSEGV, SIGBUS, SIGILL, SIGFPE }) {
        struct sigaction before;
        // sa_handler means something only without SA_SIGINFO, so the flag is tested first. An
        // ignored signal is not SIG_DFL either and stays ignored.
        if (sigaction(sig, nullptr, &before) != 0 || (before.sa_flags & SA_SIGINFO)
            || before.sa_handler != SIG_DFL)
            continue;
        struct sigaction report;
        memset(&report, 0, sizeof(report));
        report.sa_handler = ReportFault;
        sigemptyset(&report.sa_mask);
        // The default action returns as the handler is entered, so a second fault of the same kind
        // inside ReportFault ends the process instead of recursing.
        report.sa_flags = SA_RESETHAND;
        sigaction(sig, &report, nullptr);
    }
}

} // namespace host
