// A PostgreSQL server of a test's own: a cluster made in a temporary folder, listening only on a unix
// socket there, run as an unprivileged user when the tests run as root, and stopped and removed when
// the test ends. Each NewDatabase is an empty database on it.
#pragma once
#include <string>

namespace lextest {

class PgServer {
public:
    PgServer() = default;
    ~PgServer() { Stop(); }
    PgServer(const PgServer&) = delete;
    PgServer& operator=(const PgServer&) = delete;

    // False, with the reason in Why, when PostgreSQL is not installed or the server did not start.
    bool Start();
    void Stop();
    // Stops the server and starts it again on the same databases, as an outage would.
    bool Pause();
    bool Resume();
    const std::string& Why() const { return m_sWhy; }
    // The address of a new empty database ("postgresql:///name?host=..."); empty on failure.
    std::string NewDatabase();

private:
    bool Run(const std::string& exe, const std::string& args);

    std::string m_sDir, m_sBin, m_sWhy, m_sUser, m_sOpts;
    bool m_bRunning = false;
    int m_nDatabases = 0;
    int m_nUid = -1, m_nGid = -1;
};

} // namespace lextest
