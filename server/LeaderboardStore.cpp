// The boards' rows in the store: the count tree that ranks them, rows removed with their counts and
// bytes, a board taken for a transaction, its cap, and the room the daily boards' oldest rows make in
// a full store. See LeaderboardService.cpp for what the boards keep.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "LeaderboardStore.h"
#include "ServerStore.h"
#include "core/web/WebWire.h"

namespace leaderboard {

// Items a row never keeps or shows: ranks are the server's, and the player's ID, install and
// addresses are the player's own.
bool PrivateItem(const std::string& key)
{
    static const std::set<std::string> kPrivate
        = { WIRE_ROW_RANK, WIRE_ROW_DAILYRANK, WIRE_ROW_QORID, WIRE_FIELD_INSTALLGUID, WIRE_FIELD_EMAIL };
    return kPrivate.count(key) != 0 || key.find(WIRE_FIELD_EMAIL) != std::string::npos;
}

bool IsDaily(const std::string& board)
{
    return board.size() >= 5 && board.compare(board.size() - 5, 5, "daily") == 0;
}

// Rows on the board scoring more than score, from the count tree.
int64_t Above(CServerDb& db, const std::string& board, int64_t score, bool* failed)
{
    static const std::string kSql = [] {
        std::string s = "SELECT COALESCE(SUM(n), 0) FROM (";
        for (int l = 0; l < kLevels; ++l)
            s += std::string(l ? " UNION ALL " : "") + "SELECT n FROM score_counts WHERE board = ? AND level = "
                + std::to_string(l) + " AND bucket > ? AND bucket <= ?";
        return s + ") AS above";
    }();
    CServerStmt s(db, kSql.c_str());
    for (int l = 0; l < kLevels; ++l) {
        int64_t b = score >> (kBits * l);
        s.Bind(3 * l + 1, board).Bind(3 * l + 2, b).Bind(3 * l + 3, b | ((1 << kBits) - 1));
    }
    if (!s.Step()) {
        *failed = true;
        return 0;
    }
    return s.Int(0);
}

// Adds delta rows of each score to the count tree.
bool Count(CServerDb& db, const std::string& board, const std::map<int64_t, int64_t>& deltas)
{
    static const std::string kSql = [] {
        std::string s = "INSERT INTO score_counts (board, level, bucket, n) VALUES ";
        for (int l = 0; l < kLevels; ++l)
            s += std::string(l ? ", " : "") + "(?, " + std::to_string(l) + ", ?, ?)";
        return s + " ON CONFLICT (board, level, bucket) DO UPDATE SET n = score_counts.n + excluded.n";
    }();
    for (auto& d : deltas) {
        CServerStmt s(db, kSql.c_str());
        for (int l = 0; l < kLevels; ++l)
            s.Bind(3 * l + 1, board).Bind(3 * l + 2, d.first >> (kBits * l)).Bind(3 * l + 3, d.second);
        if (!s.Run())
            return false;
    }
    // Buckets a removal emptied go, so a daily board's tree does not keep every score it ever saw.
    CServerStmt del(db, "DELETE FROM score_counts WHERE board = ? AND level = ? AND bucket = ? AND n <= 0");
    for (auto& d : deltas) {
        for (int l = 0; d.second < 0 && l < kLevels; ++l) {
            del.Reset();
            del.Bind(1, board).Bind(2, (int64_t)l).Bind(3, d.first >> (kBits * l));
            if (!del.Run())
                return false;
        }
    }
    return true;
}

// Reads the (id, score, bytes) rows a statement selects.
bool ReadRows(CServerStmt& s, std::vector<StoredRow>* rows)
{
    while (s.Step())
        rows->push_back({ s.Int(0), s.Int(1), s.Int(2) });
    return !s.Failed();
}

// Removes rows of a board with their counts and their bytes; *freed, when given, adds their bytes.
bool RemoveRows(CServerDb& db, const std::string& board, const std::vector<StoredRow>& rows, int64_t* freed)
{
    std::map<int64_t, int64_t> deltas;
    int64_t bytes = 0;
    for (auto& r : rows) {
        CServerStmt del(db, "DELETE FROM scores WHERE id = ?");
        del.Bind(1, r.id);
        if (!del.Run())
            return false;
        if (del.Changes() == 1) {
            --deltas[r.score];
            bytes += r.bytes;
        }
    }
    if (deltas.empty())
        return true;
    if (bytes && !ServerStoreGive(db, "store_bytes", bytes))
        return false;
    if (freed)
        *freed += bytes;
    int64_t removed = 0;
    for (auto& d : deltas)
        removed -= d.second;
    CServerStmt up(db, "UPDATE boards SET nrows = nrows - ? WHERE board = ?");
    up.Bind(1, removed).Bind(2, board);
    return Count(db, board, deltas) && up.Run();
}

// Within a post's transaction: yesterday's rows of a daily board leave it.
bool RemoveStale(CServerDb& db, const std::string& board, long long now)
{
    std::vector<StoredRow> stale;
    CServerStmt s(db, "SELECT id, score, nbytes FROM scores WHERE board = ? AND received < ? ORDER BY received LIMIT ?");
    s.Bind(1, board).Bind(2, (int64_t)(now - kDay)).Bind(3, (int64_t)kRemoveBatch);
    return ReadRows(s, &stale) && RemoveRows(db, board, stale);
}

// Takes the board for this transaction (a post on one board waits for the one before it, and posts
// to other boards do not), making it when it is new. False with the reason when it cannot.
bool TakeBoard(CServerDb& db, const std::string& board, int64_t* rows, const char** reason)
{
    *reason = "internal";
    CServerStmt lock(db, "UPDATE boards SET nrows = nrows WHERE board = ?");
    lock.Bind(1, board);
    if (!lock.Run())
        return false;
    if (lock.Changes() == 0) {
        CServerStmt n(db, "SELECT COUNT(*) FROM boards");
        if (!n.Step())
            return false;
        if (n.Int(0) >= ServerStoreLimits().m_nMaxBoards) {
            *reason = "toomanyboards";
            return false;
        }
        CServerStmt ins(db, "INSERT INTO boards (board, nrows) VALUES (?, 0) ON CONFLICT (board) DO NOTHING");
        ins.Bind(1, board);
        CServerStmt again(db, "UPDATE boards SET nrows = nrows WHERE board = ?");
        again.Bind(1, board);
        if (!ins.Run() || !again.Run())
            return false;
    }
    CServerStmt s(db, "SELECT nrows FROM boards WHERE board = ?");
    s.Bind(1, board);
    if (!s.Step())
        return false;
    *rows = s.Int(0);
    return true;
}

// A board holds at most its cap: the lowest rows (the latest among equals) go.
bool KeepCap(CServerDb& db, const std::string& board)
{
    CServerStmt rows(db, "SELECT nrows FROM boards WHERE board = ?");
    rows.Bind(1, board);
    if (!rows.Step())
        return false;
    int64_t over = rows.Int(0) - ServerStoreLimits().m_nMaxBoardRows;
    while (over > 0) {
        int64_t n = over < kRemoveBatch ? over : kRemoveBatch;
        std::vector<StoredRow> low;
        CServerStmt s(db, "SELECT id, score, nbytes FROM scores WHERE board = ? ORDER BY score, received DESC, id DESC LIMIT ?");
        s.Bind(1, board).Bind(2, n);
        if (!ReadRows(s, &low) || !RemoveRows(db, board, low))
            return false;
        if (low.empty())
            break;
        over -= (int64_t)low.size();
    }
    return true;
}

// The bytes the boards' rows take now, by the store's count; -1 when it cannot be read.
int64_t StoreBytes(CServerDb& db)
{
    CServerStmt s(db, "SELECT n FROM store_counts WHERE name = 'store_bytes'");
    return s.Step() ? s.Int(0) : -1;
}

// The daily boards that hold rows, in the order of their names.
bool DailyBoards(CServerDb& db, std::vector<std::string>* daily)
{
    daily->clear();
    CServerStmt s(db, "SELECT board FROM boards WHERE nrows > 0 ORDER BY board");
    while (s.Step())
        if (IsDaily(s.Text(0)))
            daily->push_back(s.Text(0));
    return !s.Failed();
}

// Within a post's transaction, once the post is known to be taken but for the room: the oldest rows
// of the daily boards (of only, when given) go, a few at a time, until need bytes are free or no
// daily row is left; *freed says how many went. The post's own rows are not in yet, so none of them
// is among those.
bool MakeRoom(CServerDb& db, int64_t need, int64_t* freed, const std::vector<std::string>* only)
{
    for (int round = 0; round < 64 && *freed < need; ++round) {
        std::vector<std::string> daily;
        if (only)
            daily = *only;
        else if (!DailyBoards(db, &daily))
            return false;
        std::string oldest;
        int64_t when = 0;
        for (auto& b : daily) {
            CServerStmt s(db, "SELECT MIN(received) FROM scores WHERE board = ?");
            s.Bind(1, b);
            if (s.Step() && !s.Text(0).empty() && (oldest.empty() || s.Int(0) < when)) {
                oldest = b;
                when = s.Int(0);
            }
        }
        if (oldest.empty())
            return true;
        int64_t rows = 0;
        const char* reason = nullptr;
        std::vector<StoredRow> old;
        if (!TakeBoard(db, oldest, &rows, &reason))
            return false;
        CServerStmt s(db, "SELECT id, score, nbytes FROM scores WHERE board = ? ORDER BY received, id LIMIT ?");
        s.Bind(1, oldest).Bind(2, (int64_t)kRoomBatch);
        if (!ReadRows(s, &old))
            return false;
        // No more of them than the room needs.
        int64_t enough = *freed;
        size_t keep = 0;
        for (; keep < old.size() && enough < need; ++keep)
            enough += old[keep].bytes > 0 ? old[keep].bytes : kRowCost;
        old.resize(keep);
        if (old.empty() || !RemoveRows(db, oldest, old, freed))
            return old.empty();
    }
    return true;
}

} // namespace leaderboard

using namespace leaderboard;

bool LeaderboardRebuildRanks(CServerDb& db)
{
    if (!db.Begin())
        return false;
    bool ok = db.Exec("DELETE FROM score_counts") && db.Exec("DELETE FROM boards")
        && db.Exec("INSERT INTO boards (board, nrows) SELECT board, COUNT(*) FROM scores GROUP BY board");
    // Level 0 from the rows (in the order of the board's index), each level above from the one below.
    ok = ok
        && db.Exec("INSERT INTO score_counts (board, level, bucket, n) SELECT board, 0, score, COUNT(*) FROM scores "
                   "GROUP BY board, score");
    // The boards' bytes are counted again with them.
    ok = ok && db.Exec("DELETE FROM store_counts WHERE name = 'store_bytes'")
        && db.Exec("INSERT INTO store_counts (name, n) SELECT 'store_bytes', COALESCE(SUM(nbytes), 0) FROM scores");
    for (int l = 1; ok && l < kLevels; ++l) {
        std::string sql = "INSERT INTO score_counts (board, level, bucket, n) SELECT board, " + std::to_string(l)
            + ", bucket >> " + std::to_string(kBits) + ", SUM(n) FROM score_counts WHERE level = "
            + std::to_string(l - 1) + " GROUP BY board, bucket >> " + std::to_string(kBits);
        ok = db.Exec(sql.c_str());
    }
    if (!ok) {
        db.Rollback();
        return false;
    }
    return db.Commit();
}
