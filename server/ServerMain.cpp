// lexitrope2-server: the game's web services on one port, with its data in one SQLite file.
//   lexitrope2-server [--port N] [--bind ADDR] [--data FILE] [--key FILE] [--phrases FILE] [--word-edits FILE]
//                     [--words FILE] [--mail-host HOST] [--party-port N] [--party-tcp-port N] [--database URL]
//                     [--trusted-proxy ADDR[/BITS]]... [the caps, the HTTP limits and the party server's bounds, see --help]
// --phrases and --word-edits add phrases and word-list edits from a file at start-up; the last two are
// the party game server's HTTP and TCP ports.
// The phrase service's passwords come from the environment (LEXITROPE2_GET_PASSWORD,
// LEXITROPE2_SUBMIT_PASSWORD), never from the command line, where other users could read them.
#include <signal.h>
#include <stdio.h>
#include <sys/resource.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "GameServer.h"
#include "ServerApp.h"
#include "ServerStore.h"

namespace {

// Borrowed pointer to main's local app. main sets it once Init has succeeded and clears it before
// Term, so a signal that arrives during the teardown finds null and does nothing.
CServerApp* s_pApp = nullptr;

void OnSignal(int)
{
    // Only the stop is asked for here. The teardown is done by main after Run returns, outside the
    // signal handler.
    if (s_pApp)
        s_pApp->Stop();
}

// The options and their defaults, on standard output for --help.
int Usage()
{
    // A default-built set of limits supplies the numbers, so the help follows the struct's
    // defaults instead of repeating them.
    HttpFrontLimits d;
    // The arguments must stay in the order of the placeholders in the text: two paths, the ten
    // HTTP limits, then the body size. A limit added to the text needs its argument at the same
    // place.
    printf(
        "usage: lexitrope2-server [--port N] [--bind ADDR] [--data FILE] [--key FILE] [--phrases FILE] "
        "[--word-edits FILE] [--words FILE] [--mail-host HOST] [--party-port N] [--party-tcp-port N]\n"
        "                         [--trusted-proxy ADDR[/BITS]]... [limits and bounds] [--help] [--version]\n"
        "  --port 0 lets the system pick a port; the address is printed on the first line.\n"
        "  --phrases FILE adds CATEGORY|phrase|credit lines; --word-edits FILE adds \"LIST OP WORD\" lines\n"
        "  (LIST bad, add or remove; OP add or del) that the phrase downloads pass on to the games. The party\n"
        "  games play the server's phrases; while it holds none, the game's own (%s).\n"
        "  --words FILE is the game's word tree, in which the party game server checks every word, with the\n"
        "  add and remove edits applied (default %s).\n"
        "  LEXITROPE2_GET_PASSWORD and LEXITROPE2_SUBMIT_PASSWORD set the phrase service's passwords;\n"
        "  where they are unset, the files get-password and submit-password in $CREDENTIALS_DIRECTORY.\n"
        "  --trusted-proxy ADDR[/BITS] (again for each, IPv4 or IPv6) names a proxy in front of the server: a\n"
        "  request it passes on (to the web port or the party HTTP port) counts as the client its\n"
        "  X-Forwarded-For names (the right-most address not itself a trusted proxy), and a party TCP link\n"
        "  from it must start with a PROXY protocol header (v1 or v2) naming the client. Every limit and\n"
        "  allowance per address then counts that client; what other peers say about addresses is never read.\n"
        "HTTP limits (what the web port holds for clients at most):\n"
        "  --max-connections N        open connections in all (default %d)\n"
        "  --max-per-address N        idle or slow connections from one address, IPv6 by its /64 (default %d);\n"
        "                             past it the address's oldest idle ones are closed. Busy ones are not counted,\n"
        "                             so many clients behind one NAT or proxy are served. When --max-connections are\n"
        "                             open, a new one takes the place of the oldest idle one of the address that\n"
        "                             holds the most\n"
        "  --idle-seconds N           a connection silent this long is closed, kept-alive ones too (default %d)\n"
        "  --request-seconds N        a request must arrive whole within this time (default %d)\n"
        "  --max-headers N            header lines of a request (default %d)\n"
        "  --header-bytes N           memory of a connection, which its request line and headers must fit (default %d)\n"
        "  --service-threads N        threads answering requests (default %d)\n"
        "  --max-queued N             requests waiting for a service thread; more are answered 503 (default %d)\n"
        "  --body-memory-mb N         memory request bodies hold at once, in all (their buffers, not just the bytes\n"
        "                             sent); more are answered 503 (default %d). One address may hold a sixteenth\n"
        "                             (at least 2 MB); bodies over 64 kB leave the last eighth to smaller ones\n"
        "  --backlog N                connections the kernel queues before they are accepted (default %d)\n"
        "  A request body may be at most %d bytes (413 past that).\n",
        ServerDefaultPartyPhrases().c_str(), ServerDefaultWordTree().c_str(), d.m_nMaxConnections, d.m_nMaxPerAddress, d.m_nIdleSeconds, d.m_nRequestSeconds, d.m_nMaxHeaders,
        d.m_nHeaderBytes, d.m_nServiceThreads, d.m_nMaxQueued, d.m_nBodyMemoryMB, d.m_nBacklog,
        (int)SERVERFORM_MAX_BODY);
    // The store and the party server describe their own options, next to the code that parses
    // them. fputs prints its text as it is, so a percent sign in it needs no doubling.
    ServerStoreHelp(stdout);
    fputs(lexserver::GameServerLimitsHelp(), stdout);
    return 0;
}

// A mistake on the command line, named in one line on the error output; the exit status 2.
int Mistake(const char* what, const char* option)
{
    // The status is returned rather than passed to exit, so main can write "return Mistake(...)".
    // The text may come from a temporary string, which lives until this call ends.
    fprintf(stderr, "lexitrope2-server: %s '%s' (see --help)\n", what, option);
    return 2;
}

// Whether option is one of those that take a value.
bool IsOption(const char* option)
{
    // The list serves the error message when the last argument has no value after it: a lone
    // "--port" gives "a value must follow", a lone "--prot" gives "unknown option". An option
    // added to main's parsing belongs here too.
    static const char* const s_names[] = { "--port", "--bind", "--data", "--database", "--key", "--phrases",
        "--word-edits", "--words", "--mail-host", "--party-port", "--party-tcp-port", "--max-connections", "--max-per-address",
        "--trusted-proxy", "--idle-seconds", "--request-seconds", "--max-headers", "--header-bytes", "--service-threads",
        "--max-queued", "--body-memory-mb", "--backlog" };
    for (const char* name : s_names)
        if (!strcmp(option, name))
            return true;
    // The party server is asked with the trial value "1" and a throwaway set of limits, so nothing
    // real changes. A result other than 0, even a negative one for a refused value, means that it
    // knows the name.
    lexserver::GameServerLimits limits;
    return ServerStoreIsOption(option) || lexserver::GameServerLimitsOption(option, "1", &limits) != 0;
}

// A whole positive number of at most max, for the limits.
bool ReadCount(const char* v, int max, int* out)
{
    char* end = nullptr;
    long n = strtol(v, &end, 10);
    // An empty text fails on *v and trailing characters fail on *end, so "12x" is refused. A
    // number too big for long comes back from strtol as LONG_MAX, which is above every max used
    // here.
    if (!*v || *end || n < 1 || n > max)
        return false;
    *out = (int)n;
    // The target is written on success alone, so a refused value leaves the default in place.
    return true;
}

// Every connection is a descriptor: the soft limit goes as high as the system lets it.
void RaiseDescriptorLimit()
{
    // A process may raise its soft limit up to the hard one without privileges. Failure is not
    // reported: the server then runs with the limit it already has.
    rlimit r;
    if (getrlimit(RLIMIT_NOFILE, &r) == 0 && r.rlim_cur < r.rlim_max) {
        r.rlim_cur = r.rlim_max;
        setrlimit(RLIMIT_NOFILE, &r);
    }
}

// A service manager hands the passwords over as files in $CREDENTIALS_DIRECTORY that only the
// service's user may read (systemd's LoadCredential=); one line each, its line end not included.
void ReadCredential(const char* name, std::string* value)
{
    // When the directory is not set or the file cannot be opened, *value keeps what it had.
    const char* dir = getenv("CREDENTIALS_DIRECTORY");
    if (!dir || !*dir)
        return;
    std::string path = std::string(dir) + "/" + name;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return;
    // At most 512 bytes of the file count; whatever follows them is not read.
    char buf[512];
    size_t n = fread(buf, 1, sizeof(buf), f);
    fclose(f);
    std::string text(buf, n);
    // Line ends are removed from the end only, however many there are: "abc\r\n" becomes "abc",
    // while a line break inside the text stays.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    *value = text;
}

} // namespace

// Gathers the settings first, options before passwords, and starts the app only when all of them
// were accepted. The exit status is 0 for help, version and a good run, 1 when Init or Run fails,
// and 2 for a mistake on the command line.
int main(int argc, char** argv)
{
    ServerSettings settings;
    settings.m_sKeyFile = "data/online/scrambler.key";
    // Options are read in pairs, a the name and v the argument after it. --help and --version
    // stand alone and so are handled before the check that a value exists. An option that sets a
    // single field may be repeated, and its last value wins.
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        if (!strcmp(a, "--help") || !strcmp(a, "-h"))
            return Usage();
        if (!strcmp(a, "--version")) {
            printf("lexitrope2-server %s\n", LEX_VERSION);
            return 0;
        }
        if (strncmp(a, "--", 2) != 0)
            return Mistake("unknown option", a);
        if (!v)
            return Mistake(IsOption(a) ? "a value must follow" : "unknown option", a);
        if (!strcmp(a, "--port")) {
            // ReadCount does not fit here, since it refuses 0, which is a valid port choice: the
            // system then picks one.
            char* end = nullptr;
            long port = strtol(v, &end, 10);
            if (!*v || *end || port < 0 || port > 65535)
                return Mistake("not a port number for --port:", v);
            settings.m_nPort = (int)port;
        } else if (!strcmp(a, "--bind"))
            settings.m_sBindHost = v;
        else if (!strcmp(a, "--data"))
            settings.m_sDataFile = v;
        else if (!strcmp(a, "--database") || ServerStoreIsOption(a)) {
            // --database and --data fill the same field, so the later of the two decides where the
            // data lives. The store's other options change ServerStoreLimits() and leave settings
            // alone.
            if (!ServerStoreOption(a, v, &settings.m_sDataFile))
                return Mistake((std::string("not a value for ") + a + ":").c_str(), v);
        }
        else if (!strcmp(a, "--key"))
            settings.m_sKeyFile = v;
        else if (!strcmp(a, "--phrases"))
            settings.m_sPhraseFile = v;
        else if (!strcmp(a, "--word-edits"))
            settings.m_sWordEditFile = v;
        else if (!strcmp(a, "--words"))
            settings.m_sWordTreeFile = v;
        else if (!strcmp(a, "--mail-host"))
            settings.m_sMailHost = v;
        else if (!strcmp(a, "--trusted-proxy")) {
            // Each use adds to the list instead of replacing it, so several proxies can be named.
            if (!settings.m_TrustedProxies.Add(v))
                return Mistake("not an address or network for --trusted-proxy:", v);
        }
        else if (!strcmp(a, "--party-port") || !strcmp(a, "--party-tcp-port")) {
            // Both party ports share this branch. "--party-port" is 12 characters long, so a[12]
            // is its terminating zero, while "--party-tcp-port" has a "p" there; that picks the
            // field below.
            char* end = nullptr;
            long port = strtol(v, &end, 10);
            if (!*v || *end || port < 0 || port > 65535)
                return Mistake((std::string("not a port number for ") + a + ":").c_str(), v);
            (a[12] == 0 ? settings.m_nPartyHttpPort : settings.m_nPartyTcpPort) = (int)port;
        }
        else if (int party = lexserver::GameServerLimitsOption(a, v, &settings.m_PartyLimits)) {
            // The result has three cases: 0 means the name is not a party option and the search
            // goes on in the else branch, negative means a refused value, and positive means the
            // value was taken.
            if (party < 0)
                return Mistake((std::string("not a value for ") + a + ":").c_str(), v);
        } else {
            // A reference, so that the pointers in the table below lead into settings itself and
            // ReadCount stores there directly.
            HttpFrontLimits& l = settings.m_Limits;
            // One row for each HTTP limit: its name, the field it fills and the largest value
            // accepted. The smallest is 1, from ReadCount, so --service-threads takes 1 to 256 and
            // refuses 0 and 257.
            struct {
                const char* name;
                int* value;
                int max;
            } limits[] = {
                { "--max-connections", &l.m_nMaxConnections, 1000000 },
                { "--max-per-address", &l.m_nMaxPerAddress, 1000000 },
                { "--idle-seconds", &l.m_nIdleSeconds, 86400 },
                { "--request-seconds", &l.m_nRequestSeconds, 86400 },
                { "--max-headers", &l.m_nMaxHeaders, 100000 },
                { "--header-bytes", &l.m_nHeaderBytes, 1 << 24 },
                { "--service-threads", &l.m_nServiceThreads, 256 },
                { "--max-queued", &l.m_nMaxQueued, 1000000 },
                { "--body-memory-mb", &l.m_nBodyMemoryMB, 1 << 20 },
                { "--backlog", &l.m_nBacklog, 65535 },
            };
            bool known = false;
            for (auto& lim : limits)
                if (!strcmp(a, lim.name)) {
                    if (!ReadCount(v, lim.max, lim.value))
                        return Mistake((std::string("not a count for ") + a + ":").c_str(), v);
                    known = true;
                }
            // A misspelt option that has an argument after it gets this far, because the earlier
            // check for a missing value did not stop it.
            if (!known)
                return Mistake("unknown option", a);
        }
        // Steps over the value just used; the loop's own step then moves to the next option.
        ++i;
    }
    // A variable that is set wins, even when it is set to nothing; the credential file is looked
    // at only when the variable does not exist.
    if (const char* p = getenv("LEXITROPE2_GET_PASSWORD"))
        settings.m_sGetPassword = p;
    else
        ReadCredential("get-password", &settings.m_sGetPassword);
    if (const char* p = getenv("LEXITROPE2_SUBMIT_PASSWORD"))
        settings.m_sSubmitPassword = p;
    else
        ReadCredential("submit-password", &settings.m_sSubmitPassword);

    // Comes before Init, so the raised limit already holds for the descriptors the app opens.
    RaiseDescriptorLimit();
    CServerApp app;
    if (!app.Init(settings))
        return 1;
    // Set before the handlers are installed, so their first call already finds the app. Until then
    // the two signals keep their default action and simply end the process.
    s_pApp = &app;
    signal(SIGINT, OnSignal);
    signal(SIGTERM, OnSignal);
    // Writing to a connection the other side has closed raises SIGPIPE, which would end the whole
    // server by default. Ignored, it turns into an ordinary write error on that connection.
    signal(SIGPIPE, SIG_IGN);
    // The address is asked from the app after Init rather than put together from the settings,
    // because with port 0 the real port is known only then.
    printf("lexitrope2-server listening on http://%s\n", app.Address().c_str());
    // Output to a pipe or file is held in a buffer, so without the flush a program waiting for
    // this line might not see it while the server runs.
    fflush(stdout);
    bool ok = app.Run();
    s_pApp = nullptr;
    app.Term();
    return ok ? 0 : 1;
}
