// The journal is a write-ahead log with full syncs: a commit is on disk before the reply goes out.
#include "ServerDb.h"

#include <sqlite3.h>
#include <stdio.h>

// Wraps one SQLite connection and its prepared statements. A statement remembers a failure until
// Reset, so binds can be chained and the outcome checked once after Step or Run. Begin keeps the
// recursive mutex locked until Commit or Rollback, and Exec locks it again on the same thread in
// between. The statement methods take no lock themselves; that is left to the caller.
CServerStmt::CServerStmt(CServerDb& db, const char* sql)
    : m_pStmt(nullptr)
    , m_bFailed(false)
{
    if (!db.Handle() || sqlite3_prepare_v2(db.Handle(), sql, -1, &m_pStmt, nullptr) != SQLITE_OK) {
        fprintf(stderr, "lexitrope2-server: bad statement: %s\n", db.Handle() ? sqlite3_errmsg(db.Handle()) : "no db");
        m_pStmt = nullptr;
        m_bFailed = true;
    }
}

CServerStmt::~CServerStmt()
{
    if (m_pStmt)
        sqlite3_finalize(m_pStmt);
}

CServerStmt& CServerStmt::Bind(int index, const std::string& text)
{
    // SQLITE_TRANSIENT makes SQLite copy the text, so a temporary string may be gone before Step
    // runs. Parameter indexes start at 1.
    if (m_pStmt && sqlite3_bind_text(m_pStmt, index, text.c_str(), (int)text.size(), SQLITE_TRANSIENT) != SQLITE_OK)
        m_bFailed = true;
    return *this;
}

CServerStmt& CServerStmt::Bind(int index, int64_t value)
{
    if (m_pStmt && sqlite3_bind_int64(m_pStmt, index, (sqlite3_int64)value) != SQLITE_OK)
        m_bFailed = true;
    return *this;
}

bool CServerStmt::Step()
{
    if (!m_pStmt || m_bFailed)
        return false;
    int rc = sqlite3_step(m_pStmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        m_bFailed = true;
    return false;
}

bool CServerStmt::Run()
{
    while (Step()) {
    }
    return !m_bFailed;
}

std::string CServerStmt::Text(int column)
{
    const unsigned char* t = m_pStmt ? sqlite3_column_text(m_pStmt, column) : nullptr;
    // An SQL NULL comes back as a null pointer and reads as an empty string.
    return t ? std::string((const char*)t) : std::string();
}

int64_t CServerStmt::Int(int column)
{
    return m_pStmt ? (int64_t)sqlite3_column_int64(m_pStmt, column) : 0;
}

void CServerStmt::Reset()
{
    if (m_pStmt) {
        sqlite3_reset(m_pStmt);
        // sqlite3_reset keeps the old bindings, so they are cleared separately; a parameter not
        // bound again is then NULL.
        sqlite3_clear_bindings(m_pStmt);
    }
    m_bFailed = m_pStmt == nullptr;
}

CServerDb::CServerDb()
    : m_pDb(nullptr)
{
}

CServerDb::~CServerDb()
{
    Term();
}

bool CServerDb::Init(const char* path)
{
    if (m_pDb || !path || !*path)
        return false;
    if (sqlite3_open_v2(path, &m_pDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr)
        != SQLITE_OK) {
        fprintf(stderr, "lexitrope2-server: cannot open %s: %s\n", path, m_pDb ? sqlite3_errmsg(m_pDb) : "no memory");
        // A failed open can still hand back a handle, which holds the message printed above and
        // has to be closed.
        Term();
        return false;
    }
    sqlite3_busy_timeout(m_pDb, 5000);
    if (!Exec("PRAGMA journal_mode=WAL") || !Exec("PRAGMA synchronous=FULL") || !Exec("PRAGMA foreign_keys=ON")) {
        Term();
        return false;
    }
    return true;
}

void CServerDb::Term()
{
    if (m_pDb) {
        sqlite3_close_v2(m_pDb);
        m_pDb = nullptr;
    }
}

bool CServerDb::Exec(const char* sql)
{
    std::lock_guard<std::recursive_mutex> g(m_Mutex);
    char* err = nullptr;
    if (!m_pDb || sqlite3_exec(m_pDb, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        fprintf(stderr, "lexitrope2-server: %s\n", err ? err : "no database");
        sqlite3_free(err);
        return false;
    }
    return true;
}

bool CServerDb::Begin()
{
    // The lock comes before BEGIN because the connection can hold only one transaction at a time.
    // When Begin returns false the lock is already released, so neither Commit nor Rollback may
    // follow.
    m_Mutex.lock();
    if (Exec("BEGIN IMMEDIATE"))
        return true;
    m_Mutex.unlock();
    return false;
}

bool CServerDb::Commit()
{
    bool ok = Exec("COMMIT");
    // A failed COMMIT can leave the transaction open, and the next BEGIN would then fail.
    if (!ok)
        Exec("ROLLBACK");
    m_Mutex.unlock();
    return ok;
}

void CServerDb::Rollback()
{
    Exec("ROLLBACK");
    m_Mutex.unlock();
}

bool CServerDb::IntegrityCheck()
{
    std::lock_guard<std::recursive_mutex> g(m_Mutex);
    CServerStmt s(*this, "PRAGMA integrity_check");
    return s.Step() && s.Text(0) == "ok";
}

int64_t CServerDb::LastInsertId()
{
    return m_pDb ? (int64_t)sqlite3_last_insert_rowid(m_pDb) : 0;
}

int CServerDb::Changes()
{
    return m_pDb ? sqlite3_changes(m_pDb) : 0;
}
