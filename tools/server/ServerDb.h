// The server's one SQLite file: opened (and created) at start-up, every change inside a transaction,
// so a server killed at any moment loses nothing it already answered for. One connection serves every
// request thread; the lock serialises them.
#pragma once
#include <cstdint>
#include <mutex>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

class CServerDb;

// One prepared statement; finalised when it goes out of scope.
class CServerStmt {
public:
    CServerStmt(CServerDb& db, const char* sql);
    ~CServerStmt();
    CServerStmt(const CServerStmt&) = delete;
    CServerStmt& operator=(const CServerStmt&) = delete;

    bool IsValid() const { return m_pStmt != nullptr; }
    CServerStmt& Bind(int index, const std::string& text);
    CServerStmt& Bind(int index, int64_t value);
    // True while a row is there; false at the end or on an error (see Failed).
    bool Step();
    // Runs the statement to its end; true when it finished without an error.
    bool Run();
    bool Failed() const { return m_bFailed; }
    std::string Text(int column);
    int64_t Int(int column);
    void Reset();

private:
    sqlite3_stmt* m_pStmt;
    bool m_bFailed;
};

class CServerDb {
public:
    CServerDb();
    ~CServerDb();
    CServerDb(const CServerDb&) = delete;
    CServerDb& operator=(const CServerDb&) = delete;

    bool Init(const char* path);
    void Term();
    bool Exec(const char* sql);
    // Transactions: Begin takes the lock, Commit or Rollback releases it.
    bool Begin();
    bool Commit();
    void Rollback();
    // The lock for a read that spans several statements.
    std::recursive_mutex& Lock() { return m_Mutex; }
    sqlite3* Handle() { return m_pDb; }
    // SQLite's own check of the file: true when it answers "ok".
    bool IntegrityCheck();
    int64_t LastInsertId();
    // Rows the last statement changed.
    int Changes();

private:
    sqlite3* m_pDb;
    std::recursive_mutex m_Mutex;
};
