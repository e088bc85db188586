// SQLite: one writer connection under a lock, with a full sync at each commit, and a pool of reader
// connections that the write-ahead log lets read while the writer writes; each connection keeps its
// statements prepared for the next request, and SQLite keeps no count of its memory (which would
// take one lock of the whole process at every allocation of every thread). PostgreSQL: a pool of
// connections, each statement prepared once per connection and kept for the next request. A database
// that cannot be reached is tried again only after a back-off that doubles up to a few seconds, and
// what goes wrong is said in one line, at most one a second (with a count of what was left unsaid),
// so an outage costs neither a connection attempt per request nor a flood of log.
#include "ServerDb.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <libpq-fe.h>
#include <map>
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

struct ServerDbConn {
    sqlite3* lite = nullptr;
    // SQLite: statements prepared before, by their text, kept reset for the next that runs them.
    std::multimap<std::string, sqlite3_stmt*> liteCache;
    PGconn* pg = nullptr;
    // PostgreSQL: the statements this connection prepared, by their text and value types.
    std::map<std::string, std::string> prepared;
    int changes = 0;
    // Transaction nesting on this connection, and whether an inner part gave up.
    int depth = 0;
    bool doomed = false;
};

namespace {

// The most connections one store opens; a request beyond them waits for one to come free.
const int kMaxConns = 48;
// After a failed connection attempt none is made for this long, doubled at each failure up to the most.
const int kFirstBackoffMs = 100, kMostBackoffMs = 5000;

typedef std::chrono::steady_clock Clock;

std::mutex s_SayMutex;
Clock::time_point s_LastSaid;
bool s_bSaidAny = false;
int s_nUnsaid = 0;
std::atomic<long long> s_nLinesSaid { 0 };

// Says what went wrong on standard error: one line (the text's own line ends become "; "), the
// program's name once in front, at most one line a second.
void Say(const std::string& what)
{
    std::string line;
    for (char c : what) {
        if (c == '\n' || c == '\r') {
            if (!line.empty() && !(line.size() >= 2 && line.compare(line.size() - 2, 2, "; ") == 0))
                line += "; ";
        } else if (c == ' ' || c == '\t') {
            if (!line.empty() && line.back() != ' ')
                line += ' ';
        } else
            line += c;
    }
    while (!line.empty() && (line.back() == ' ' || line.back() == ';'))
        line.pop_back();
    const char kName[] = "lexitrope2-server: ";
    while (line.compare(0, sizeof(kName) - 1, kName) == 0)
        line.erase(0, sizeof(kName) - 1);
    std::lock_guard<std::mutex> g(s_SayMutex);
    Clock::time_point now = Clock::now();
    if (s_bSaidAny && now - s_LastSaid < std::chrono::seconds(1)) {
        ++s_nUnsaid;
        return;
    }
    if (s_nUnsaid)
        fprintf(stderr, "%s%s (%d more since the last line)\n", kName, line.c_str(), s_nUnsaid);
    else
        fprintf(stderr, "%s%s\n", kName, line.c_str());
    s_bSaidAny = true;
    s_LastSaid = now;
    s_nUnsaid = 0;
    ++s_nLinesSaid;
}
const Oid kTextOid = 25, kInt8Oid = 20;
// Statements one SQLite connection keeps prepared: more than the services have texts.
const size_t kMostCached = 256;

// Closes an SQLite connection with the statements it keeps.
void CloseLite(ServerDbConn* c)
{
    for (auto& st : c->liteCache)
        sqlite3_finalize(st.second);
    c->liteCache.clear();
    sqlite3_close_v2(c->lite);
    c->lite = nullptr;
}

// SQLite's count of the memory it holds takes one lock of the whole process at every allocation,
// which the service threads' reads would all queue on; the server never asks for the count.
void QuietSqliteCounts()
{
    static std::once_flag s_Once;
    std::call_once(s_Once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}

struct Binding {
    CServerDb* db;
    ServerDbConn* conn;
};
// The connections this thread holds, latest last.
thread_local std::vector<Binding> t_Bound;

bool IsPostgresAddress(const char* where)
{
    return !strncmp(where, "postgresql://", 13) || !strncmp(where, "postgres://", 11);
}

// "?" marks become "$1", "$2"...; quoted texts are left as they are.
std::string NumberMarks(const char* sql)
{
    std::string out;
    int n = 0;
    bool quoted = false;
    for (const char* p = sql; *p; ++p) {
        if (*p == '\'')
            quoted = !quoted;
        if (*p == '?' && !quoted)
            out += "$" + std::to_string(++n);
        else
            out += *p;
    }
    return out;
}

void QuietNotices(void*, const char*)
{
}

std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

} // namespace

CServerStmt::CServerStmt(CServerDb& db, const char* sql)
    : m_Db(db)
    , m_pConn(db.Bound())
    , m_bOwnConn(false)
    , m_bFailed(false)
    , m_nChanges(0)
    , m_pLite(nullptr)
    , m_pResult(nullptr)
    , m_nRow(-1)
    , m_bRan(false)
{
    if (!m_pConn) {
        m_pConn = db.Acquire();
        m_bOwnConn = m_pConn != nullptr;
    }
    if (!m_pConn) {
        Fail("not reachable just now");
        return;
    }
    if (m_pConn->lite) {
        // Preparing a statement costs more than running most of them: the text's last statement
        // is taken again when one is kept.
        m_sSql = sql;
        auto kept = m_pConn->liteCache.find(m_sSql);
        if (kept != m_pConn->liteCache.end()) {
            m_pLite = kept->second;
            m_pConn->liteCache.erase(kept);
        } else if (sqlite3_prepare_v2(m_pConn->lite, sql, -1, &m_pLite, nullptr) != SQLITE_OK) {
            Fail(sqlite3_errmsg(m_pConn->lite));
            m_pLite = nullptr;
        }
    } else
        m_sSql = NumberMarks(sql);
}

CServerStmt::~CServerStmt()
{
    if (m_pLite) {
        // Kept only while this thread still holds its connection: a statement that outlives its
        // transaction or its read is let go (the connection's own lock makes that safe).
        if ((m_bOwnConn || m_Db.Bound() == m_pConn) && m_pConn->liteCache.size() < kMostCached) {
            sqlite3_reset(m_pLite);
            sqlite3_clear_bindings(m_pLite);
            m_pConn->liteCache.emplace(m_sSql, m_pLite);
        } else
            sqlite3_finalize(m_pLite);
    }
    if (m_pResult)
        PQclear(m_pResult);
    if (m_bOwnConn)
        m_Db.Release(m_pConn);
}

void CServerStmt::Fail(const char* what)
{
    if (!m_bFailed)
        Say(std::string("database: ") + what);
    m_bFailed = true;
}

CServerStmt& CServerStmt::Bind(int index, const std::string& text)
{
    if (m_pLite) {
        if (sqlite3_bind_text(m_pLite, index, text.c_str(), (int)text.size(), SQLITE_TRANSIENT) != SQLITE_OK)
            Fail("bad value");
    } else if (m_pConn && m_pConn->pg && index >= 1) {
        if ((int)m_Values.size() < index) {
            m_Values.resize(index);
            m_Types.resize(index, 0);
        }
        m_Values[index - 1] = text;
        m_Types[index - 1] = 't';
    }
    return *this;
}

CServerStmt& CServerStmt::Bind(int index, int64_t value)
{
    if (m_pLite) {
        if (sqlite3_bind_int64(m_pLite, index, (sqlite3_int64)value) != SQLITE_OK)
            Fail("bad value");
    } else if (m_pConn && m_pConn->pg && index >= 1) {
        Bind(index, std::to_string(value));
        m_Types[index - 1] = 'i';
    }
    return *this;
}

bool CServerStmt::Step()
{
    if (m_bFailed || !m_pConn)
        return false;
    if (m_pLite) {
        int rc = sqlite3_step(m_pLite);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            Fail(sqlite3_errmsg(m_pConn->lite));
        else {
            m_pConn->changes = m_nChanges = sqlite3_changes(m_pConn->lite);
            // A change outside a transaction is made once it is done.
            if (m_bOwnConn && !sqlite3_stmt_readonly(m_pLite))
                m_Db.m_nVersion.fetch_add(1, std::memory_order_acq_rel);
        }
        return false;
    }
    if (!m_pConn->pg)
        return false;
    if (!m_bRan) {
        m_bRan = true;
        std::string key = m_sSql + '\x01' + std::string(m_Types.begin(), m_Types.end());
        auto it = m_pConn->prepared.find(key);
        if (it == m_pConn->prepared.end()) {
            std::string name = "s" + std::to_string(m_pConn->prepared.size());
            std::vector<Oid> types;
            for (char t : m_Types)
                types.push_back(t == 'i' ? kInt8Oid : t == 't' ? kTextOid : 0);
            PGresult* r = PQprepare(m_pConn->pg, name.c_str(), m_sSql.c_str(), (int)types.size(), types.data());
            bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
            if (!ok)
                Fail(PQresultErrorMessage(r));
            PQclear(r);
            if (!ok)
                return false;
            it = m_pConn->prepared.emplace(key, name).first;
        }
        std::vector<const char*> values;
        for (size_t i = 0; i < m_Values.size(); ++i)
            values.push_back(m_Types[i] ? m_Values[i].c_str() : nullptr);
        m_pResult = PQexecPrepared(
            m_pConn->pg, it->second.c_str(), (int)values.size(), values.data(), nullptr, nullptr, 0);
        ExecStatusType st = PQresultStatus(m_pResult);
        if (st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK) {
            Fail(PQresultErrorMessage(m_pResult));
            return false;
        }
        m_pConn->changes = m_nChanges = atoi(PQcmdTuples(m_pResult));
    }
    return ++m_nRow < PQntuples(m_pResult);
}

bool CServerStmt::Run()
{
    while (Step()) {
    }
    return !m_bFailed;
}

std::string CServerStmt::Text(int column)
{
    if (m_pLite) {
        const unsigned char* t = sqlite3_column_text(m_pLite, column);
        return t ? std::string((const char*)t, sqlite3_column_bytes(m_pLite, column)) : std::string();
    }
    if (!m_pResult || m_nRow < 0 || m_nRow >= PQntuples(m_pResult) || column >= PQnfields(m_pResult)
        || PQgetisnull(m_pResult, m_nRow, column))
        return std::string();
    return std::string(PQgetvalue(m_pResult, m_nRow, column), PQgetlength(m_pResult, m_nRow, column));
}

int64_t CServerStmt::Int(int column)
{
    if (m_pLite)
        return (int64_t)sqlite3_column_int64(m_pLite, column);
    return (int64_t)strtoll(Text(column).c_str(), nullptr, 10);
}

void CServerStmt::Reset()
{
    if (m_pLite) {
        sqlite3_reset(m_pLite);
        sqlite3_clear_bindings(m_pLite);
        m_bFailed = false;
        return;
    }
    if (m_pResult)
        PQclear(m_pResult);
    m_pResult = nullptr;
    m_nRow = -1;
    m_bRan = false;
    m_Values.clear();
    m_Types.clear();
    m_bFailed = !m_pConn || !m_pConn->pg;
}

CServerDb::CServerDb()
    : m_bPostgres(false)
    , m_bReadOnly(false)
    , m_bOpen(false)
    , m_pWriter(nullptr)
    , m_nConns(0)
    , m_nBackoffMs(0)
    , m_bTrying(false)
    , m_nAttempts(0)
    , m_nVersion(0)
{
}

CServerDb::~CServerDb()
{
    Term();
}

ServerDbConn* CServerDb::Open()
{
    ServerDbConn* c = new ServerDbConn;
    if (m_bPostgres) {
        c->pg = PQconnectdb(m_sWhere.c_str());
        if (PQstatus(c->pg) != CONNECTION_OK) {
            // The message may quote the address, which may hold a password: say only what failed.
            // Of several addresses tried, the first one's reason is enough.
            const char* msg = PQerrorMessage(c->pg);
            const char* cut = strstr(msg, "failed:");
            std::string why = cut ? cut + 7 : " no reason given";
            why = why.substr(0, why.find('\n'));
            Say("cannot reach the PostgreSQL database:" + why);
            PQfinish(c->pg);
            delete c;
            return nullptr;
        }
        PQsetNoticeProcessor(c->pg, QuietNotices, nullptr);
        return c;
    }
    int rc = m_bReadOnly
        ? sqlite3_open_v2(m_sReadUri.c_str(), &c->lite, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_FULLMUTEX, nullptr)
        : sqlite3_open_v2(m_sWhere.c_str(), &c->lite, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        Say("cannot open " + m_sWhere + ": " + (c->lite ? sqlite3_errmsg(c->lite) : "no memory"));
        CloseLite(c);
        delete c;
        return nullptr;
    }
    sqlite3_busy_timeout(c->lite, 5000);
    return c;
}

bool CServerDb::Init(const char* where)
{
    if (m_bOpen || !where || !*where)
        return false;
    QuietSqliteCounts();
    m_sWhere = where;
    m_bPostgres = IsPostgresAddress(where);
    if (m_bPostgres) {
        ++m_nAttempts;
        ServerDbConn* c = Open();
        if (!c)
            return false;
        std::lock_guard<std::mutex> g(m_PoolMutex);
        ++m_nConns;
        m_Free.push_back(c);
        m_bOpen = true;
        return true;
    }
    m_pWriter = Open();
    if (!m_pWriter)
        return false;
    m_bOpen = true;
    if (sqlite3_db_readonly(m_pWriter->lite, "main") == 1 && !OpenReadOnly()) {
        Term();
        return false;
    }
    if ((!m_bReadOnly && !ExecOn(m_pWriter, "PRAGMA journal_mode=WAL")) || !ExecOn(m_pWriter, "PRAGMA synchronous=FULL")
        || !ExecOn(m_pWriter, "PRAGMA foreign_keys=ON")) {
        Term();
        return false;
    }
    return true;
}

bool CServerDb::OpenReadOnly()
{
    CloseLite(m_pWriter);
    delete m_pWriter;
    m_pWriter = nullptr;
    m_bReadOnly = true;
    // A URI of the file: its path with every character a URI gives a meaning escaped.
    std::string path;
    for (unsigned char ch : m_sWhere) {
        if (ch == '%' || ch == '?' || ch == '#' || ch <= ' ' || ch >= 0x7f) {
            char esc[4];
            snprintf(esc, sizeof(esc), "%%%02X", ch);
            path += esc;
        } else
            path += (char)ch;
    }
    const char* const modes[] = { "?mode=ro", "?mode=ro&immutable=1" };
    for (const char* mode : modes) {
        // Read as it is, the file would leave out what its log still holds: a server that stopped
        // without writing the log back leaves it to be read by one that may write.
        struct stat log;
        if (strstr(mode, "immutable") && stat((m_sWhere + "-wal").c_str(), &log) == 0 && log.st_size > 0) {
            fprintf(stderr, "lexitrope2-server: the read-only store %s has changes in %s-wal that only a server "
                            "that may write it can take in\n", m_sWhere.c_str(), m_sWhere.c_str());
            return false;
        }
        m_sReadUri = "file:" + path + mode;
        m_pWriter = Open();
        if (!m_pWriter)
            return false;
        // A file in write-ahead mode reads only where its log's index is there or can be made; on a
        // read-only file system nothing changes it, so it is read as it is.
        sqlite3_stmt* tables = nullptr;
        bool read = sqlite3_prepare_v2(m_pWriter->lite, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'store_counts'",
                        -1, &tables, nullptr)
                == SQLITE_OK
            && sqlite3_step(tables) == SQLITE_ROW;
        bool found = read && sqlite3_column_int64(tables, 0) > 0;
        sqlite3_finalize(tables);
        if (found) {
            fprintf(stderr, "lexitrope2-server: the store %s is read-only: reads are served and every change is "
                            "refused\n", m_sWhere.c_str());
            return true;
        }
        CloseLite(m_pWriter);
        delete m_pWriter;
        m_pWriter = nullptr;
        if (read) {
            fprintf(stderr, "lexitrope2-server: the store %s is read-only and holds none of the server's tables\n",
                m_sWhere.c_str());
            return false;
        }
    }
    fprintf(stderr, "lexitrope2-server: the read-only store %s cannot be read\n", m_sWhere.c_str());
    return false;
}

void CServerDb::Term()
{
    std::lock_guard<std::mutex> g(m_PoolMutex);
    for (ServerDbConn* c : m_Free) {
        if (c->lite)
            CloseLite(c);
        if (c->pg)
            PQfinish(c->pg);
        delete c;
    }
    m_Free.clear();
    m_nConns = 0;
    if (m_pWriter) {
        CloseLite(m_pWriter);
        delete m_pWriter;
        m_pWriter = nullptr;
    }
    m_bOpen = false;
}

ServerDbConn* CServerDb::Acquire()
{
    std::unique_lock<std::mutex> g(m_PoolMutex);
    if (!m_bOpen)
        return nullptr;
    while (m_Free.empty() && m_nConns >= kMaxConns)
        m_PoolFree.wait(g);
    if (!m_Free.empty()) {
        ServerDbConn* c = m_Free.back();
        m_Free.pop_back();
        return c;
    }
    // Within a back-off after a failed attempt, or while another attempt is under way after one, the
    // request fails at once.
    Clock::time_point now = Clock::now();
    if (m_nBackoffMs > 0 && (m_bTrying || now < m_BackoffUntil))
        return nullptr;
    bool probing = m_nBackoffMs > 0;
    m_bTrying = probing;
    ++m_nConns;
    ++m_nAttempts;
    g.unlock();
    ServerDbConn* c = Open();
    g.lock();
    m_bTrying = false;
    if (!c) {
        --m_nConns;
        m_nBackoffMs = m_nBackoffMs ? std::min(2 * m_nBackoffMs, kMostBackoffMs) : kFirstBackoffMs;
        m_BackoffUntil = Clock::now() + std::chrono::milliseconds(m_nBackoffMs);
        m_PoolFree.notify_one();
    } else
        m_nBackoffMs = 0;
    return c;
}

long long CServerDb::LinesSaid()
{
    return s_nLinesSaid;
}

void CServerDb::Release(ServerDbConn* c)
{
    if (!c)
        return;
    std::lock_guard<std::mutex> g(m_PoolMutex);
    if (c->pg && PQstatus(c->pg) != CONNECTION_OK) {
        // A connection the server dropped is not handed out again; the next request opens another.
        PQfinish(c->pg);
        delete c;
        --m_nConns;
    } else
        m_Free.push_back(c);
    m_PoolFree.notify_one();
}

ServerDbConn* CServerDb::Bound()
{
    for (auto it = t_Bound.rbegin(); it != t_Bound.rend(); ++it)
        if (it->db == this)
            return it->conn;
    return nullptr;
}

void CServerDb::Bind(ServerDbConn* conn)
{
    t_Bound.push_back({ this, conn });
}

void CServerDb::Unbind(ServerDbConn* conn)
{
    for (auto it = t_Bound.end(); it != t_Bound.begin();) {
        --it;
        if (it->db == this && it->conn == conn) {
            t_Bound.erase(it);
            return;
        }
    }
}

bool CServerDb::ExecOn(ServerDbConn* conn, const char* sql)
{
    // The transactions' own statements run for every request: kept prepared like the rest.
    static const char* const kKept[] = { "BEGIN", "BEGIN IMMEDIATE", "COMMIT", "ROLLBACK" };
    if (conn->lite && std::any_of(std::begin(kKept), std::end(kKept), [sql](const char* k) { return !strcmp(k, sql); })) {
        sqlite3_stmt* st = nullptr;
        auto kept = conn->liteCache.find(sql);
        if (kept != conn->liteCache.end()) {
            st = kept->second;
            conn->liteCache.erase(kept);
        } else if (sqlite3_prepare_v2(conn->lite, sql, -1, &st, nullptr) != SQLITE_OK) {
            Say(sqlite3_errmsg(conn->lite));
            return false;
        }
        int rc = sqlite3_step(st);
        if (rc != SQLITE_DONE)
            Say(sqlite3_errmsg(conn->lite));
        sqlite3_reset(st);
        conn->liteCache.emplace(sql, st);
        conn->changes = sqlite3_changes(conn->lite);
        return rc == SQLITE_DONE;
    }
    if (conn->lite) {
        char* err = nullptr;
        if (sqlite3_exec(conn->lite, sql, nullptr, nullptr, &err) != SQLITE_OK) {
            Say(err ? err : "database error");
            sqlite3_free(err);
            return false;
        }
        conn->changes = sqlite3_changes(conn->lite);
        return true;
    }
    PGresult* r = PQexec(conn->pg, sql);
    ExecStatusType st = PQresultStatus(r);
    bool ok = st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
    if (!ok)
        Say(PQresultErrorMessage(r));
    else
        conn->changes = atoi(PQcmdTuples(r));
    PQclear(r);
    return ok;
}

bool CServerDb::Exec(const char* sql)
{
    if (ServerDbConn* c = Bound())
        return ExecOn(c, sql);
    if (!m_bOpen)
        return false;
    bool ok = false;
    if (!m_bPostgres) {
        std::lock_guard<std::recursive_mutex> g(m_WriteMutex);
        ok = m_pWriter && ExecOn(m_pWriter, sql);
    } else if (ServerDbConn* c = Acquire()) {
        ok = ExecOn(c, sql);
        Release(c);
    }
    m_nVersion.fetch_add(1, std::memory_order_acq_rel);
    return ok;
}

bool CServerDb::Schema(const std::string& sql)
{
    if (m_bReadOnly)
        return true; // the tables are as the file holds them (Init saw they are there)
    std::string s = Replace(sql, "{id}", m_bPostgres ? "BIGSERIAL PRIMARY KEY" : "INTEGER PRIMARY KEY");
    s = Replace(s, "{autoid}", m_bPostgres ? "BIGSERIAL PRIMARY KEY" : "INTEGER PRIMARY KEY AUTOINCREMENT");
    return Exec(s.c_str());
}

bool CServerDb::Begin()
{
    ServerDbConn* c = Bound();
    if (c && c->depth > 0) {
        ++c->depth;
        return true;
    }
    if (!m_bOpen || m_bReadOnly)
        return false;
    if (!m_bPostgres) {
        m_WriteMutex.lock();
        c = m_pWriter;
        if (!c || !ExecOn(c, "BEGIN IMMEDIATE")) {
            m_WriteMutex.unlock();
            return false;
        }
    } else {
        c = Acquire();
        if (!c)
            return false;
        if (!ExecOn(c, "BEGIN")) {
            Release(c);
            return false;
        }
    }
    c->depth = 1;
    c->doomed = false;
    Bind(c);
    return true;
}

bool CServerDb::Commit()
{
    ServerDbConn* c = Bound();
    if (!c || c->depth <= 0)
        return false;
    if (--c->depth > 0)
        return !c->doomed;
    bool ok = !c->doomed && ExecOn(c, "COMMIT");
    if (!ok)
        ExecOn(c, "ROLLBACK");
    m_nVersion.fetch_add(1, std::memory_order_acq_rel);
    Unbind(c);
    if (m_bPostgres)
        Release(c);
    else
        m_WriteMutex.unlock();
    return ok;
}

void CServerDb::Rollback()
{
    ServerDbConn* c = Bound();
    if (!c || c->depth <= 0)
        return;
    c->doomed = true;
    if (--c->depth > 0)
        return;
    ExecOn(c, "ROLLBACK");
    Unbind(c);
    if (m_bPostgres)
        Release(c);
    else
        m_WriteMutex.unlock();
}

bool CServerDb::IntegrityCheck()
{
    if (m_bPostgres) {
        CServerStmt s(*this, "SELECT 1");
        return s.Step() && s.Int(0) == 1;
    }
    CServerStmt s(*this, "PRAGMA integrity_check");
    return s.Step() && s.Text(0) == "ok";
}

int CServerDb::Changes()
{
    ServerDbConn* c = Bound();
    return c ? c->changes : 0;
}

CServerRead::CServerRead(CServerDb& db)
    : m_Db(db)
    , m_pConn(nullptr)
{
    if (db.Bound())
        return; // inside a transaction or another read: read there
    m_pConn = db.Acquire();
    if (!m_pConn)
        return;
    if (!db.ExecOn(m_pConn, db.IsPostgres() ? "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY" : "BEGIN")) {
        db.Release(m_pConn);
        m_pConn = nullptr;
        return;
    }
    db.Bind(m_pConn);
}

CServerRead::~CServerRead()
{
    if (!m_pConn)
        return;
    m_Db.ExecOn(m_pConn, "COMMIT");
    m_Db.Unbind(m_pConn);
    m_Db.Release(m_pConn);
}
