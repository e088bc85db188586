// The server's store behind one small interface, on one of two engines:
// - SQLite (a file path): the embedded default. The journal is a write-ahead log, so reads run on
//   connections of their own and never wait behind the one writer, which a lock serialises.
// - PostgreSQL (a "postgresql://" or "postgres://" address): for a hosted service where several
//   server processes share one database; every request takes a connection from a pool.
// Statements are always prepared, with "?" for each value; the text of a statement never carries
// anything a client sent. The SQL the services write is the part both engines read alike (upserts as
// "INSERT ... ON CONFLICT"); the few places that differ ask IsPostgres or use Schema's words.
// Every change is inside a short transaction (Begin ... Commit); a commit is on disk before the reply
// goes out, so a server killed at any moment loses nothing it already answered for.
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct pg_conn;
struct pg_result;

class CServerDb;
struct ServerDbConn;

// One prepared statement on the connection the calling thread holds for this store (its transaction
// or its read), or on a pooled connection it holds itself until it goes out of scope.
class CServerStmt {
public:
    CServerStmt(CServerDb& db, const char* sql);
    ~CServerStmt();
    CServerStmt(const CServerStmt&) = delete;
    CServerStmt& operator=(const CServerStmt&) = delete;

    bool IsValid() const { return m_pConn != nullptr && !m_bFailed; }
    CServerStmt& Bind(int index, const std::string& text);
    CServerStmt& Bind(int index, int64_t value);
    // True while a row is there; false at the end or on an error (see Failed).
    bool Step();
    // Runs the statement to its end; true when it finished without an error.
    bool Run();
    bool Failed() const { return m_bFailed; }
    std::string Text(int column);
    int64_t Int(int column);
    // Rows the statement changed (once it ran).
    int Changes() const { return m_nChanges; }
    void Reset();

private:
    void Fail(const char* what);

    CServerDb& m_Db;
    ServerDbConn* m_pConn;
    bool m_bOwnConn;
    bool m_bFailed;
    int m_nChanges;
    // SQLite
    sqlite3_stmt* m_pLite;
    // PostgreSQL: the statement's text with $n marks, the values bound and the result being read.
    std::string m_sSql;
    std::vector<std::string> m_Values;
    std::vector<char> m_Types; // 't' text, 'i' integer, 0 unbound
    pg_result* m_pResult;
    int m_nRow;
    bool m_bRan;
};

class CServerDb {
public:
    CServerDb();
    ~CServerDb();
    CServerDb(const CServerDb&) = delete;
    CServerDb& operator=(const CServerDb&) = delete;

    // A file path (SQLite, created when missing) or a PostgreSQL address.
    bool Init(const char* where);
    void Term();
    bool IsPostgres() const { return m_bPostgres; }
    // An SQLite file the server may not write (a read-only file, or one on a read-only file system):
    // it serves reads, Schema takes the tables as they are, and Begin refuses every change.
    bool IsReadOnly() const { return m_bReadOnly; }
    // A statement without values (tables, or a test's own change).
    bool Exec(const char* sql);
    // A table or index definition; "{id}" becomes the engine's own auto-numbered primary key and
    // "{autoid}" one that never reuses a number.
    bool Schema(const std::string& sql);
    // Transactions: Begin holds a connection for the thread (SQLite: the writer, under its lock),
    // Commit or Rollback gives it back. A Begin inside a transaction joins it.
    bool Begin();
    bool Commit();
    void Rollback();
    // The engine's own check of the store: true when it is sound.
    bool IntegrityCheck();
    // Rows the last statement of the thread's transaction changed.
    int Changes();
    // A number that grows after every change this process makes to the store (each commit, and each
    // change made outside a transaction), so that what was read under one number still holds while
    // the number is the same, as far as this process's own writes go.
    uint64_t Version() const { return m_nVersion.load(std::memory_order_acquire); }
    // Connections this store tried to open (PostgreSQL: the first at Init, then those the pool
    // needed), and the lines the stores of this process said on standard error.
    long long ConnectAttempts()
    {
        std::lock_guard<std::mutex> g(m_PoolMutex);
        return m_nAttempts;
    }
    static long long LinesSaid();

private:
    friend class CServerStmt;
    friend class CServerRead;
    ServerDbConn* Open();
    // Opens the SQLite file again read-only, once it is known the server may not write it.
    bool OpenReadOnly();
    ServerDbConn* Acquire();
    void Release(ServerDbConn* conn);
    ServerDbConn* Bound();
    void Bind(ServerDbConn* conn);
    void Unbind(ServerDbConn* conn);
    bool ExecOn(ServerDbConn* conn, const char* sql);

    std::string m_sWhere;
    bool m_bPostgres;
    bool m_bReadOnly;
    // A read-only SQLite file is opened by this URI (read-only, and immutable when its write-ahead
    // log's index cannot be made beside it).
    std::string m_sReadUri;
    bool m_bOpen;
    // SQLite's one writer and its lock.
    ServerDbConn* m_pWriter;
    std::recursive_mutex m_WriteMutex;
    // The pool: connections not in use, and how many there are in all.
    std::mutex m_PoolMutex;
    std::condition_variable m_PoolFree;
    std::vector<ServerDbConn*> m_Free;
    int m_nConns;
    // After a failed attempt to open one: the back-off, its end, and whether one attempt is out.
    int m_nBackoffMs;
    std::chrono::steady_clock::time_point m_BackoffUntil;
    bool m_bTrying;
    long long m_nAttempts;
    std::atomic<uint64_t> m_nVersion;
};

// A consistent view of the store for several reads (one snapshot), on a connection of its own: it
// never waits for the writer. Inside a transaction it reads the transaction's own connection.
class CServerRead {
public:
    explicit CServerRead(CServerDb& db);
    ~CServerRead();
    CServerRead(const CServerRead&) = delete;
    CServerRead& operator=(const CServerRead&) = delete;

private:
    CServerDb& m_Db;
    ServerDbConn* m_pConn;
};
