// lexitrope2-server: the game's web services on one port, with its data in one SQLite file.
//   lexitrope2-server [--port N] [--bind ADDR] [--data FILE] [--key FILE] [--phrases FILE] [--word-edits FILE]
//                     [--mail-host HOST] [--party-port N] [--party-tcp-port N] [--database URL] [caps]
// --phrases and --word-edits add phrases and word-list edits from a file at start-up; the last two are
// the party game server's HTTP and TCP ports.
// The phrase service's passwords come from the environment (LEXITROPE2_GET_PASSWORD,
// LEXITROPE2_SUBMIT_PASSWORD), never from the command line, where other users could read them.
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "ServerApp.h"
#include "ServerStore.h"

namespace {

CServerApp* s_pApp = nullptr;

// The caps and expiries of the tables that grow with requests.
const struct {
    const char* option;
    int64_t ServerLimits::*value;
    const char* help;
} kLimits[] = {
    { "--max-boards", &ServerLimits::m_nMaxBoards, "leaderboards (a post to a new one past this is refused)" },
    { "--max-board-rows", &ServerLimits::m_nMaxBoardRows, "rows a board keeps (its lowest go first)" },
    { "--max-players", &ServerLimits::m_nMaxPlayers, "player IDs issued" },
    { "--max-newsletter", &ServerLimits::m_nMaxNewsletter, "newsletter addresses" },
    { "--max-submissions", &ServerLimits::m_nMaxSubmissions, "players' phrases waiting for review" },
    { "--max-mail", &ServerLimits::m_nMaxMail, "recovery mails, and tell-a-friend rows, waiting for the mailer" },
    { "--mail-days", &ServerLimits::m_nMailDays, "days those wait before they expire" },
};

void OnSignal(int)
{
    if (s_pApp)
        s_pApp->Stop();
}

int Usage()
{
    fprintf(stderr,
        "usage: lexitrope2-server [--port N] [--bind ADDR] [--data FILE] [--key FILE] [--phrases FILE] "
        "[--word-edits FILE] [--mail-host HOST] [--party-port N] [--party-tcp-port N]\n"
        "  --port 0 lets the system pick a port; the address is printed on the first line.\n"
        "  --phrases FILE adds CATEGORY|phrase|credit lines; --word-edits FILE adds \"LIST OP WORD\" lines\n"
        "  (LIST bad, add or remove; OP add or del) that the phrase downloads pass on to the games.\n"
        "  LEXITROPE2_GET_PASSWORD and LEXITROPE2_SUBMIT_PASSWORD set the phrase service's passwords.\n"
        "  --database postgresql://... keeps the data in PostgreSQL (several servers may share it) instead\n"
        "  of the SQLite file of --data. Daily boards drop their rows after a day. Caps (default):\n");
    ServerLimits defaults;
    for (auto& l : kLimits)
        fprintf(stderr, "  %s N  %s (%lld)\n", l.option, l.help, (long long)(defaults.*l.value));
    fprintf(stderr, "  --recoveries-per-day N, --tells-per-day N  recovery mails and tell-a-friend sends per\n"
                    "  address and per install a day (%d, %d)\n",
        defaults.m_nRecoveriesPerDay, defaults.m_nTellsPerDay);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    ServerSettings settings;
    settings.m_sKeyFile = "data/online/scrambler.key";
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        if (!strcmp(a, "--help") || !strcmp(a, "-h"))
            return Usage() - 2;
        if (!v)
            return Usage();
        if (!strcmp(a, "--port")) {
            char* end = nullptr;
            long port = strtol(v, &end, 10);
            if (!*v || *end || port < 0 || port > 65535)
                return Usage();
            settings.m_nPort = (int)port;
        } else if (!strcmp(a, "--bind"))
            settings.m_sBindHost = v;
        else if (!strcmp(a, "--data"))
            settings.m_sDataFile = v;
        else if (!strcmp(a, "--database")) {
            if (strncmp(v, "postgresql://", 13) && strncmp(v, "postgres://", 11))
                return Usage();
            settings.m_sDataFile = v;
        } else if (!strncmp(a, "--max-", 6) || !strcmp(a, "--mail-days") || !strcmp(a, "--recoveries-per-day")
            || !strcmp(a, "--tells-per-day")) {
            char* end = nullptr;
            long long n = strtoll(v, &end, 10);
            if (!*v || *end || n < 0 || n > 1000000000000LL)
                return Usage();
            ServerLimits& lim = ServerStoreLimits();
            bool known = true;
            if (!strcmp(a, "--recoveries-per-day"))
                lim.m_nRecoveriesPerDay = n > 1000000 ? 1000000 : (int)n;
            else if (!strcmp(a, "--tells-per-day"))
                lim.m_nTellsPerDay = n > 1000000 ? 1000000 : (int)n;
            else {
                known = false;
                for (auto& l : kLimits)
                    if (!strcmp(a, l.option)) {
                        lim.*l.value = n;
                        known = true;
                    }
            }
            if (!known)
                return Usage();
        }
        else if (!strcmp(a, "--key"))
            settings.m_sKeyFile = v;
        else if (!strcmp(a, "--phrases"))
            settings.m_sPhraseFile = v;
        else if (!strcmp(a, "--word-edits"))
            settings.m_sWordEditFile = v;
        else if (!strcmp(a, "--mail-host"))
            settings.m_sMailHost = v;
        else if (!strcmp(a, "--party-port") || !strcmp(a, "--party-tcp-port")) {
            char* end = nullptr;
            long port = strtol(v, &end, 10);
            if (!*v || *end || port < 0 || port > 65535)
                return Usage();
            (a[12] == 0 ? settings.m_nPartyHttpPort : settings.m_nPartyTcpPort) = (int)port;
        }
        else
            return Usage();
        ++i;
    }
    if (const char* p = getenv("LEXITROPE2_GET_PASSWORD"))
        settings.m_sGetPassword = p;
    if (const char* p = getenv("LEXITROPE2_SUBMIT_PASSWORD"))
        settings.m_sSubmitPassword = p;

    CServerApp app;
    if (!app.Init(settings))
        return 1;
    s_pApp = &app;
    signal(SIGINT, OnSignal);
    signal(SIGTERM, OnSignal);
    signal(SIGPIPE, SIG_IGN);
    printf("lexitrope2-server listening on http://%s\n", app.Address().c_str());
    fflush(stdout);
    bool ok = app.Run();
    s_pApp = nullptr;
    app.Term();
    return ok ? 0 : 1;
}
