// The counts behind the caps live in the store itself, so several server processes on one
// PostgreSQL database share them; a count row is updated in the transaction that adds the rows.
#include "ServerStore.h"

#include <arpa/inet.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "ServerChecks.h"
#include "ServerDb.h"
#include "ServerForm.h"

namespace {

// Seconds in a day. ServerNow() divided by it numbers the days, so a daily allowance starts again
// at the same moment for every key, not 24 hours after its first use.
const long long kDay = 24 * 60 * 60;

} // namespace

// One set of limits for the whole process, made at the first call. It is handed out by reference,
// so what the command line changes is what later calls read; no lock guards it, so changes belong
// before the services start.
ServerLimits& ServerStoreLimits()
{
    static ServerLimits s_Limits;
    return s_Limits;
}

namespace {

// Each row serves recognising the option, storing its value and printing its help, so a new
// int64_t cap needs only a row here. The per-day limits are plain ints, which this member pointer
// cannot name, and are handled apart.
const struct {
    const char* option;
    int64_t ServerLimits::*value;
    const char* help;
} kCaps[] = {
    { "--max-boards", &ServerLimits::m_nMaxBoards, "leaderboards (a post to a new one past this is refused)" },
    { "--max-board-rows", &ServerLimits::m_nMaxBoardRows, "rows a board keeps (its lowest go first)" },
    { "--max-players", &ServerLimits::m_nMaxPlayers, "player IDs issued" },
    { "--max-newsletter", &ServerLimits::m_nMaxNewsletter, "newsletter addresses" },
    { "--max-submissions", &ServerLimits::m_nMaxSubmissions, "players' phrases waiting for review" },
    { "--max-mail", &ServerLimits::m_nMaxMail, "recovery mails and tell-a-friend rows waiting for the mailer" },
    { "--mail-days", &ServerLimits::m_nMailDays, "days those wait before they expire" },
    { "--max-store-bytes", &ServerLimits::m_nMaxStoreBytes,
        "bytes of leaderboard rows in the store (the oldest daily rows go first, then posts are refused)" },
    { "--post-rows-per-hour", &ServerLimits::m_nPostRowsPerHour, "leaderboard rows one network address adds an hour" },
    { "--post-bytes-per-hour", &ServerLimits::m_nPostBytesPerHour, "... and their bytes" },
    { "--player-rows-per-hour", &ServerLimits::m_nPlayerRowsPerHour,
        "leaderboard rows one player adds an hour (its ID, from the install it was issued to; else the install)" },
    { "--player-bytes-per-hour", &ServerLimits::m_nPlayerBytesPerHour, "... and their bytes" },
    { "--writes-per-hour", &ServerLimits::m_nWritesPerHour,
        "player IDs, newsletter addresses and phrase submissions, each, one network address adds an hour" },
};

} // namespace

// main asks this before it calls ServerStoreOption, so an option handled there but not named here
// would never reach it.
bool ServerStoreIsOption(const char* option)
{
    for (auto& c : kCaps)
        if (!strcmp(option, c.option))
            return true;
    return !strcmp(option, "--database") || !strcmp(option, "--recoveries-per-day")
        || !strcmp(option, "--tells-per-day") || !strcmp(option, "--mail-per-client");
}

bool ServerStoreOption(const char* option, const char* value, std::string* where)
{
    // strncmp gives 0 for a match, so the value is refused only when it has neither prefix. This
    // is the one option that writes to where.
    if (!strcmp(option, "--database")) {
        if (strncmp(value, "postgresql://", 13) && strncmp(value, "postgres://", 11))
            return false;
        *where = value;
        return true;
    }
    char* end = nullptr;
    long long n = strtoll(value, &end, 10);
    // Zero is accepted here, unlike for the HTTP limits. A number too big for long long comes back
    // as the largest one, which is above the bound and so refused.
    if (!*value || *end || n < 0 || n > 1000000000000LL)
        return false;
    ServerLimits& lim = ServerStoreLimits();
    int* perDay = !strcmp(option, "--recoveries-per-day") ? &lim.m_nRecoveriesPerDay
        : !strcmp(option, "--tells-per-day")                ? &lim.m_nTellsPerDay
        : !strcmp(option, "--mail-per-client")              ? &lim.m_nMailPerClient
                                                            : nullptr;
    // A per-day value above a million is lowered, not refused: 5000000 is stored as 1000000. The
    // cut also keeps the cast to int in range.
    if (perDay) {
        *perDay = n > 1000000 ? 1000000 : (int)n;
        return true;
    }
    for (auto& c : kCaps)
        if (!strcmp(option, c.option)) {
            lim.*c.value = n;
            return true;
        }
    return false;
}

void ServerStoreHelp(FILE* out)
{
    // A fresh object, not ServerStoreLimits(), so the help shows the defaults even when options
    // before --help have changed the shared limits.
    ServerLimits defaults;
    fprintf(out, "  --database postgresql://... keeps the data in PostgreSQL (several servers may share it) instead\n"
                 "  of the SQLite file of --data. Daily boards drop their rows after a day. Caps (default):\n");
    for (auto& c : kCaps)
        fprintf(out, "  %s N  %s (%lld)\n", c.option, c.help, (long long)(defaults.*c.value));
    fprintf(out, "  --recoveries-per-day N, --tells-per-day N  recovery mails and tell-a-friend sends per address\n"
                 "  and per install a day (%d, %d)\n"
                 "  --mail-per-client N  recovery and tell-a-friend requests from one network address a day (%d;\n"
                 "  behind a proxy, name it with --trusted-proxy so that each client counts as itself)\n",
        defaults.m_nRecoveriesPerDay, defaults.m_nTellsPerDay, defaults.m_nMailPerClient);
}

// Answers a request whose transaction could not begin. A read-only store gets 503 and its own
// reason, so a client can tell it from an internal failure, which gets 500.
void ServerStoreBeginFailed(CServerDb& db, CServerReply* reply)
{
    if (db.IsReadOnly())
        reply->Error("readonly", 503);
    else
        reply->Error("internal", 500);
}

// Each statement does nothing when its table or index exists, so running this at every start is
// fine. The primary keys are what the ON CONFLICT clauses below depend on, and the indexes serve
// the deletes of past days and hours.
bool ServerStoreSchema(CServerDb& db)
{
    return db.Schema("CREATE TABLE IF NOT EXISTS store_counts (name TEXT PRIMARY KEY, n BIGINT NOT NULL)")
        && db.Schema("CREATE TABLE IF NOT EXISTS allowances (akey TEXT NOT NULL, day BIGINT NOT NULL, "
                     "uses BIGINT NOT NULL, PRIMARY KEY (akey, day))")
        && db.Schema("CREATE INDEX IF NOT EXISTS allowances_by_day ON allowances (day)")
        && db.Schema("CREATE TABLE IF NOT EXISTS hourly_allowances (akey TEXT NOT NULL, hour BIGINT NOT NULL, "
                     "nrows BIGINT NOT NULL, nbytes BIGINT NOT NULL, PRIMARY KEY (akey, hour))")
        && db.Schema("CREATE INDEX IF NOT EXISTS hourly_allowances_by_hour ON hourly_allowances (hour)");
}

// Makes sure the table has its count row. The rows are counted only when there is none yet; later
// starts trust the stored count, so whoever adds or deletes rows must keep it in step through
// ServerStoreTake and ServerStoreGive.
bool ServerStoreCounted(CServerDb& db, const char* table)
{
    if (db.IsReadOnly())
        return true; // counts matter only to changes, which a read-only store refuses
    if (!db.Begin())
        return false;
    CServerStmt have(db, "SELECT n FROM store_counts WHERE name = ?");
    have.Bind(1, std::string(table));
    bool ok = have.Step();
    // Step is false both for no row and for an error; only the first may lead to counting.
    if (!ok && !have.Failed()) {
        // The table's name is this program's own, never a client's.
        std::string count = std::string("SELECT COUNT(*) FROM ") + table;
        CServerStmt rows(db, count.c_str());
        // If another server has stored the count in the meantime, its row stays and this insert
        // changes nothing.
        CServerStmt ins(db, "INSERT INTO store_counts (name, n) VALUES (?, ?) ON CONFLICT (name) DO NOTHING");
        ok = rows.Step();
        if (ok) {
            ins.Bind(1, std::string(table)).Bind(2, rows.Int(0));
            ok = ins.Run();
        }
    }
    if (!ok) {
        db.Rollback();
        return false;
    }
    return db.Commit();
}

bool ServerStoreTake(CServerDb& db, const char* table, int64_t cap, int64_t n, bool* failed)
{
    // The check and the addition are one statement, so two servers cannot both take the last
    // place. With a count of 98 and a cap of 100, taking 2 gives 100, while taking 3 changes no
    // row and is refused. A table without a count row is refused too.
    CServerStmt up(db, "UPDATE store_counts SET n = n + ? WHERE name = ? AND n + ? <= ?");
    up.Bind(1, n).Bind(2, std::string(table)).Bind(3, n).Bind(4, cap);
    bool ran = up.Run();
    // Lets the caller tell a database error from a cap that is reached, since both return false.
    if (failed)
        *failed = !ran;
    return ran && up.Changes() == 1;
}

bool ServerStoreGive(CServerDb& db, const char* table, int64_t n)
{
    // The count stops at zero: giving back 5 from a count of 3 leaves 0, not -2.
    CServerStmt up(db, "UPDATE store_counts SET n = CASE WHEN n > ? THEN n - ? ELSE 0 END WHERE name = ?");
    up.Bind(1, n).Bind(2, n).Bind(3, std::string(table));
    return up.Run();
}

bool ServerStoreAllow(CServerDb& db, const std::string& key, int perDay, bool* failed)
{
    int64_t day = ServerNow() / kDay;
    // Each call clears the days that are over, so the table needs no separate cleaning.
    CServerStmt old(db, "DELETE FROM allowances WHERE day < ?");
    old.Bind(1, day);
    // The first use of a day inserts 1 and later ones add 1 while the count is below the limit.
    // With perDay 3, the fourth use fails the WHERE, changes no row and is refused without being
    // counted.
    CServerStmt use(db, "INSERT INTO allowances (akey, day, uses) VALUES (?, ?, 1) ON CONFLICT (akey, day) "
                        "DO UPDATE SET uses = allowances.uses + 1 WHERE allowances.uses < ?");
    use.Bind(1, key).Bind(2, day).Bind(3, (int64_t)perDay);
    bool ran = old.Run() && use.Run();
    if (failed)
        *failed = !ran;
    // The insert does not compare with the limit, so a perDay of 0 has to be refused here.
    return ran && perDay > 0 && use.Changes() == 1;
}

bool ServerStoreExpireMail(CServerDb& db, const char* table)
{
    std::string sql = std::string("DELETE FROM ") + table + " WHERE created < ?";
    CServerStmt del(db, sql.c_str());
    // With mail days of 2, rows made more than 172800 seconds ago go; one exactly that old stays.
    del.Bind(1, (int64_t)(ServerNow() - ServerStoreLimits().m_nMailDays * kDay));
    if (!del.Run())
        return false;
    // The deleted rows are taken off the table's count, or its cap would fill with mail that is
    // gone. These are two statements without a transaction of their own, so the caller's must hold
    // them together.
    return del.Changes() == 0 || ServerStoreGive(db, table, del.Changes());
}

std::string ServerStoreFold(const std::string& address)
{
    std::string out = address;
    // Only the ASCII letters change, whatever the locale: "ABC-x" becomes "abc-x", and the bytes
    // of other letters stay as they are.
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
    return out;
}

std::string ServerStoreHash(const std::string& text)
{
    uint64_t h = 1469598103934665603ull;
    // Read as unsigned char, so that a byte above 127 is not sign-extended and gives the same
    // result on every platform. The multiplication wraps at 64 bits, as unsigned arithmetic does.
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    // Sixteen hex digits, padded with zeros, and the terminating zero, so every result has the
    // same length.
    char out[17];
    snprintf(out, sizeof(out), "%016llx", (unsigned long long)h);
    return out;
}

bool ServerStoreAllowHourly(CServerDb& db, const std::string& key, int64_t rows, int64_t bytes, int64_t maxRows,
    int64_t maxBytes, bool* failed)
{
    // Cleared first, so the early refusal below reads as a limit reached and not as a database
    // error.
    if (failed)
        *failed = false;
    // The first insert of an hour is not compared with the limits by the statement below, so a
    // request too big on its own has to be stopped here.
    if (rows > maxRows || bytes > maxBytes)
        return false;
    int64_t hour = ServerNow() / 3600;
    CServerStmt old(db, "DELETE FROM hourly_allowances WHERE hour < ?");
    old.Bind(1, hour);
    // "excluded" is the row this insert offered. Both sums must fit or neither changes: with 90 of
    // 100 rows used, 10 more are taken, while 20 more leave the row alone and are refused.
    CServerStmt use(db, "INSERT INTO hourly_allowances (akey, hour, nrows, nbytes) VALUES (?, ?, ?, ?) "
                        "ON CONFLICT (akey, hour) DO UPDATE SET nrows = hourly_allowances.nrows + excluded.nrows, "
                        "nbytes = hourly_allowances.nbytes + excluded.nbytes "
                        "WHERE hourly_allowances.nrows + excluded.nrows <= ? "
                        "AND hourly_allowances.nbytes + excluded.nbytes <= ?");
    use.Bind(1, key).Bind(2, hour).Bind(3, rows).Bind(4, bytes).Bind(5, maxRows).Bind(6, maxBytes);
    bool ran = old.Run() && use.Run();
    if (failed)
        *failed = !ran;
    return ran && use.Changes() == 1;
}

// Adds to the hour's figures without asking any limit, so they may pass it; ServerStoreAllowHourly
// then refuses that key anything more until the next hour. Past hours are left for that method to
// delete.
bool ServerStoreChargeHourly(CServerDb& db, const std::string& key, int64_t rows, int64_t bytes)
{
    CServerStmt use(db, "INSERT INTO hourly_allowances (akey, hour, nrows, nbytes) VALUES (?, ?, ?, ?) "
                        "ON CONFLICT (akey, hour) DO UPDATE SET nrows = hourly_allowances.nrows + excluded.nrows, "
                        "nbytes = hourly_allowances.nbytes + excluded.nbytes");
    use.Bind(1, key).Bind(2, ServerNow() / 3600).Bind(3, rows).Bind(4, bytes);
    return use.Run();
}

bool ServerStoreAllowWrite(CServerDb& db, const char* kind, const std::string& client, bool* failed)
{
    if (failed)
        *failed = false;
    // Without a known address there is nothing to count by, so the write is let through.
    if (client.empty())
        return true;
    // The kind is part of the key, so each kind of write has its own allowance. The bytes are 0
    // against a limit of 0, which always fits, so only the number of writes counts.
    return ServerStoreAllowHourly(db, std::string("write-") + kind + ":" + ServerStoreClientKey(client), 1, 0,
        ServerStoreLimits().m_nWritesPerHour, 0, failed);
}

std::string ServerStoreClientKey(const std::string& client)
{
    in6_addr a6;
    // IPv4 text has no colon and is its own key, as is anything that does not parse as IPv6.
    if (client.find(':') == std::string::npos || inet_pton(AF_INET6, client.c_str(), &a6) != 1)
        return client;
    static const unsigned char kMapped[12] = { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff };
    char text[INET6_ADDRSTRLEN] = "";
    // An IPv4 address written in IPv6 form, ::ffff:a.b.c.d, becomes plain a.b.c.d, so a client has
    // one key whichever way its address was written.
    if (!memcmp(a6.s6_addr, kMapped, 12)) {
        inet_ntop(AF_INET, a6.s6_addr + 12, text, sizeof(text));
        return text;
    }
    // One subscriber usually holds a whole /64 and can change the lower half at will, so only the
    // first 8 bytes count: a:b:c:d:1:2:3:4 becomes "a:b:c:d::/64".
    memset(a6.s6_addr + 8, 0, 8);
    inet_ntop(AF_INET6, &a6, text, sizeof(text));
    return std::string(text) + "/64";
}
