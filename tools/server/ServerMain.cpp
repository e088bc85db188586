// lexitrope2-server: the game's web services on one port, with its data in one SQLite file.
//   lexitrope2-server [--port N] [--bind ADDR] [--data FILE] [--key FILE] [--phrases FILE] [--word-edits FILE]
//                     [--mail-host HOST] [--party-port N] [--party-tcp-port N]
// --phrases and --word-edits add phrases and word-list edits from a file at start-up; the last two are
// the party game server's HTTP and TCP ports.
// The phrase service's passwords come from the environment (LEXITROPE2_GET_PASSWORD,
// LEXITROPE2_SUBMIT_PASSWORD), never from the command line, where other users could read them.
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "GameServer.h"
#include "ServerApp.h"

namespace {

CServerApp* s_pApp = nullptr;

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
        "  LEXITROPE2_GET_PASSWORD and LEXITROPE2_SUBMIT_PASSWORD set the phrase service's passwords.\n");
    fputs(lexserver::GameServerLimitsHelp(), stderr);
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
