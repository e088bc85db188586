/*
 * Drives PostgreSQL's own command-line programs through a forked shell, and uses libpq only to
 * create databases. Start picks the programs, makes the folder, settles which user to run as, runs
 * initdb and then leaves the launch to Resume, so a first start and a restart take the same path.
 * The folder holds the data, the socket and both logs, and Stop deletes it whole.
 */
#include "PgServer.h"

#include <dirent.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "TestEnv.h"

namespace lextest {

namespace {

// The newest installed server's programs: Debian keeps them under /usr/lib/postgresql/N/bin.
std::string FindBin()
{
    std::string best;
    // Names that don't begin with a number, such as "..", give 0 from atoi and never pass. With 14
    // and 16 both present, 16 wins in whatever order readdir lists them.
    int bestVersion = 0;
    if (DIR* d = opendir("/usr/lib/postgresql")) {
        while (dirent* e = readdir(d)) {
            int v = atoi(e->d_name);
            std::string bin = std::string("/usr/lib/postgresql/") + e->d_name + "/bin";
            if (v > bestVersion && access((bin + "/initdb").c_str(), X_OK) == 0) {
                bestVersion = v;
                best = bin;
            }
        }
        closedir(d);
    }
    return best;
}

} // namespace

bool PgServer::Run(const std::string& exe, const std::string& args)
{
    // A shell runs the program so the arguments stay readable; every part of them is this helper's own.
    std::string cmd = "'" + m_sBin + "/" + exe + "' " + args + " >>'" + m_sDir + "/setup.log' 2>&1";
    pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        // The group goes first: once setuid has given up root, setgid would be refused. A m_nUid
        // of -1 means the tests aren't root and the user stays as it is.
        if (m_nUid >= 0 && (setgid(m_nGid) != 0 || setuid(m_nUid) != 0))
            _exit(126);
        execl("/bin/sh", "sh", "-c", cmd.c_str(), (char*)nullptr);
        _exit(127);
    }
    int status = 0;
    // A signal can interrupt the wait, so it is tried again until the child's status is in.
    while (waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool PgServer::Start()
{
    if (m_bRunning)
        return true;
    m_sBin = FindBin();
    if (m_sBin.empty()) {
        m_sWhy = "PostgreSQL is not installed (no /usr/lib/postgresql/*/bin/initdb): the PostgreSQL store is not tested";
        return false;
    }
    // The socket's path must be short, and the server's user must reach the folder.
    char templ[] = "/tmp/lexpg-XXXXXX";
    if (!mkdtemp(templ)) {
        m_sWhy = "no temporary folder";
        return false;
    }
    m_sDir = templ;
    if (geteuid() == 0) {
        struct passwd* pw = getpwnam("postgres");
        if (!pw)
            pw = getpwnam("nobody");
        if (!pw) {
            m_sWhy = "running as root and no unprivileged user to run PostgreSQL as";
            return false;
        }
        m_nUid = (int)pw->pw_uid;
        m_nGid = (int)pw->pw_gid;
        // mkdtemp opens the folder to its owner only, and Run's shell opens setup.log there after
        // switching user, so this must precede the first Run.
        if (chown(m_sDir.c_str(), pw->pw_uid, pw->pw_gid) != 0) {
            m_sWhy = "cannot hand the temporary folder to the server's user";
            return false;
        }
    }
    m_sUser = "lex";
    std::string data = "'" + m_sDir + "/data'";
    if (!Run("initdb", "-D " + data + " -U " + m_sUser + " -A trust -E UTF8 --no-sync")) {
        m_sWhy = "initdb failed (see " + m_sDir + "/setup.log)";
        return false;
    }
    // The empty listen_addresses turns TCP off. Resume passes the same options each time, so
    // addresses from NewDatabase still hold after a Pause.
    m_sOpts = "-k " + m_sDir + " -c listen_addresses= -c max_connections=200";
    if (!Resume()) {
        m_sWhy = "the PostgreSQL server did not start (see " + m_sDir + "/server.log)";
        return false;
    }
    return true;
}

bool PgServer::Pause()
{
    if (!m_bRunning)
        return false;
    m_bRunning = false;
    return Run("pg_ctl", "-D '" + m_sDir + "/data' -m fast -w -t 60 stop");
}

bool PgServer::Resume()
{
    if (m_bRunning)
        return true;
    m_bRunning = Run("pg_ctl", "-D '" + m_sDir + "/data' -o \"" + m_sOpts + "\" -l '" + m_sDir + "/server.log' -w -t 60 start");
    return m_bRunning;
}

void PgServer::Stop()
{
    if (m_bRunning)
        Run("pg_ctl", "-D '" + m_sDir + "/data' -m fast -w -t 60 stop");
    m_bRunning = false;
    // Empty when no folder was made or an earlier Stop removed it, so the destructor may follow an
    // explicit Stop.
    if (!m_sDir.empty())
        RemoveTree(m_sDir);
    m_sDir.clear();
}

std::string PgServer::NewDatabase()
{
    if (!m_bRunning)
        return std::string();
    std::string name = "store" + std::to_string(++m_nDatabases);
    // CREATE DATABASE needs a session on an existing database, and initdb always makes "postgres".
    std::string admin = "postgresql:///postgres?host=" + m_sDir + "&user=" + m_sUser;
    PGconn* c = PQconnectdb(admin.c_str());
    bool ok = PQstatus(c) == CONNECTION_OK;
    if (ok) {
        PGresult* r = PQexec(c, ("CREATE DATABASE " + name).c_str());
        ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
    }
    // Needed after a failed connection too, as PQconnectdb still hands back an object to free.
    PQfinish(c);
    return ok ? "postgresql:///" + name + "?host=" + m_sDir + "&user=" + m_sUser : std::string();
}

} // namespace lextest
