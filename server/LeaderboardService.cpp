// The leaderboards: "addscores" stores a request's rows on one board and answers each row's rank;
// "getscores" answers a range of a board's rows, best first. A board whose name ends in "daily"
// ranks only the rows it received in the last 24 hours: older rows leave it. The server counts the
// rows and works out every rank itself: nothing a client says about ranks or row counts is taken,
// and nothing that names a player (its ID, its install, an e-mail address) is sent back.
//
// Ranks come from a count tree beside the rows: for each board, level L holds how many rows have each
// value of score >> (4 * L), so the rows above a score are the sum of at most 15 siblings on each
// of 16 levels, and the row at a place on the board is found by walking down the same levels. A rank,
// a post and a page of the board cost the same on a board of ten rows or ten million (plus, for a
// page that starts inside a run of equal scores, the run before it).
//
// Writes are bounded three ways: each network address and each player may add so many rows and bytes
// an hour ("toomanyposts" past that), and the boards' rows together may take so many bytes of the
// store: at that cap the oldest rows of the daily boards go to make room, and a post that still does
// not fit is refused ("full"). A board keeps at most its cap of rows, its lowest going: a new row the
// cap would drop at once (at or below a full board's lowest) is not kept and makes no room, has no
// rank in the answer, and a post with no other new row is refused ("full"). A post is decided first and given its room last, in one transaction, so
// a post that is refused or adds nothing removes nothing; a refused post is charged to its sender all
// the same. A player's allowance is spent only by rows that prove the player's ID (its install);
// other rows are charged to the install and the address that sent them. Reads never depend on a
// write, so they answer at the cap as ever. A page of a board answered from an SQLite store is kept
// for the rest of its second while nothing is written: the same read again is answered from it, on
// the web port's own thread, without the store.
#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <stdio.h>
#include <string.h>
#include <set>
#include <vector>

#include "IdentityService.h"
#include "ServerApp.h"
#include "ServerChecks.h"
#include "ServerServices.h"
#include "ServerStore.h"

namespace {

const int kMaxRowsPerPost = WIRE_SCORES_ROWS_PER_POST;
const int kMaxItemsPerRow = WIRE_SCORES_ITEMS_PER_ROW;
const int kMaxRowsPerGet = WIRE_SCORES_ROWS_PER_GET;
const size_t kMaxValue = WIRE_SCORES_VALUE_MAX;
const long long kDay = 24 * 60 * 60;
const int kLevels = 16, kBits = 4;
// Rows removed from a board in one go (yesterday's rows of a daily board, the rows past its cap).
const int kRemoveBatch = 2000;
// ... and the oldest daily rows removed in one go to make room in a full store.
const int kRoomBatch = 200;
// What a row takes in the store besides its texts: its numbers, its three index entries and its share
// of the count tree.
const int64_t kRowCost = 256;

bool IsDaily(const std::string& board)
{
    return board.size() >= 5 && board.compare(board.size() - 5, 5, "daily") == 0;
}

// Items a row never keeps or shows: ranks are the server's, and the player's ID, install and
// addresses are the player's own.
bool PrivateItem(const std::string& key)
{
    static const std::set<std::string> kPrivate
        = { WIRE_ROW_RANK, WIRE_ROW_DAILYRANK, WIRE_ROW_QORID, WIRE_FIELD_INSTALLGUID, WIRE_FIELD_EMAIL };
    return kPrivate.count(key) != 0 || key.find(WIRE_FIELD_EMAIL) != std::string::npos;
}

// The rows of a form: every "key[n]" item grouped by n. False for an index out of range.
bool CollectRows(const CServerForm& form, std::map<int, std::map<std::string, std::string>>* rows)
{
    for (auto& f : form.Fields()) {
        size_t open = f.first.find('[');
        if (open == std::string::npos)
            continue;
        int64_t n = 0;
        if (!CServerForm::ParseInt(f.first.substr(open + 1, f.first.size() - open - 2), &n) || n < 1
            || n > kMaxRowsPerPost)
            return false;
        (*rows)[(int)n][f.first.substr(0, open)] = f.second;
    }
    return true;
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

struct StoredRow {
    int64_t id, score, bytes;
};

// Reads the (id, score, bytes) rows a statement selects.
bool ReadRows(CServerStmt& s, std::vector<StoredRow>* rows)
{
    while (s.Step())
        rows->push_back({ s.Int(0), s.Int(1), s.Int(2) });
    return !s.Failed();
}

// Removes rows of a board with their counts and their bytes; *freed, when given, adds their bytes.
bool RemoveRows(CServerDb& db, const std::string& board, const std::vector<StoredRow>& rows, int64_t* freed = nullptr)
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

struct PostRow {
    int index;
    std::string name, items, key, gameguid, installguid, id, player;
    int64_t score, bytes;
};

// Of a post's new rows (not in yet), those the board's cap keeps once they are in: a row stays when
// fewer than the cap's rows would stand above it. The board's own rows stand above a new row of their
// score (the latest among equals goes first), and the post's stand above those after them.
bool CapKeeps(CServerDb& db, const std::string& board, const std::vector<const PostRow*>& fresh,
    std::vector<const PostRow*>* kept)
{
    kept->clear();
    CServerStmt n(db, "SELECT nrows FROM boards WHERE board = ?");
    n.Bind(1, board);
    if (!n.Step())
        return false;
    int64_t rows = n.Int(0), cap = ServerStoreLimits().m_nMaxBoardRows;
    if (rows + (int64_t)fresh.size() <= cap) {
        *kept = fresh;
        return true;
    }
    for (size_t i = 0; i < fresh.size(); ++i) {
        int64_t score = fresh[i]->score;
        bool failed = false;
        int64_t above = score > 0 ? Above(db, board, score - 1, &failed) : rows;
        if (failed)
            return false;
        for (size_t j = 0; j < fresh.size(); ++j)
            if (fresh[j]->score > score || (fresh[j]->score == score && j < i))
                ++above;
        if (above < cap)
            kept->push_back(fresh[i]);
    }
    return true;
}

// How one try at a post ended.
enum PostEnd { POST_TAKEN, POST_REFUSED, POST_NEEDS_ROOM_LOCK };

// One post in one transaction: the board, then which rows are new, then whether their address, their
// players and the store take them (the room made last, and only for a post that is otherwise taken),
// then the rows. On a refusal nothing is kept; *charge then holds what the sender is charged for it.
// Without roomLock a post on PostgreSQL that needs room comes back for the lock first: the rows made
// room from are other boards', which a post may take only in the one order all such posts keep.
PostEnd TryPost(CServerDb& db, const std::string& board, const std::vector<PostRow>& valid, const std::string& client,
    bool roomLock, std::string* items, const char** reason, std::map<std::string, std::pair<int64_t, int64_t>>* charge)
{
    const ServerLimits& lim = ServerStoreLimits();
    *reason = "internal";
    charge->clear();
    if (!db.Begin()) {
        if (db.IsReadOnly())
            *reason = "readonly";
        return POST_REFUSED;
    }
    auto refuse = [&](const char* why) {
        db.Rollback();
        *reason = why;
        return POST_REFUSED;
    };
    // On PostgreSQL a post that may make room takes the daily boards first, in one order, before its
    // own board and before the store's count, which every post takes after its board: so it never
    // waits for a board while holding what a post on that board waits for.
    std::vector<std::string> daily;
    if (roomLock && db.IsPostgres()) {
        if (!db.Exec("SELECT pg_advisory_xact_lock(8128)") || !DailyBoards(db, &daily))
            return refuse("internal");
        for (const std::string& b : daily) {
            CServerStmt lock(db, "UPDATE boards SET nrows = nrows WHERE board = ?");
            lock.Bind(1, b);
            if (!lock.Run())
                return refuse("internal");
        }
    }
    long long now = ServerNow();
    int64_t boardRows = 0;
    if (!TakeBoard(db, board, &boardRows, reason)) {
        // A post to a board that cannot be made is charged all it would have added.
        std::string why = *reason;
        db.Rollback();
        if (why != "internal")
            for (const PostRow& row : valid) {
                for (const std::string& key : { client, row.player })
                    if (!key.empty()) {
                        (*charge)[key].first++;
                        (*charge)[key].second += row.bytes;
                    }
            }
        *reason = why == "toomanyboards" ? "toomanyboards" : "internal";
        return POST_REFUSED;
    }
    if (IsDaily(board) && !RemoveStale(db, board, now))
        return refuse("internal");
    // The rows the board does not hold yet (a row posted again adds nothing, and costs nothing).
    std::vector<const PostRow*> fresh;
    std::set<std::string> seen, dropped;
    int64_t freshBytes = 0;
    std::map<std::string, std::pair<int64_t, int64_t>> players;
    for (const PostRow& row : valid) {
        if (!seen.insert(row.key).second)
            continue;
        CServerStmt have(db, "SELECT 1 FROM scores WHERE board = ? AND rowkey = ?");
        have.Bind(1, board).Bind(2, row.key);
        if (have.Step())
            continue;
        if (have.Failed())
            return refuse("internal");
        fresh.push_back(&row);
        freshBytes += row.bytes;
        if (!row.player.empty()) {
            ++players[row.player].first;
            players[row.player].second += row.bytes;
        }
    }
    if (!fresh.empty()) {
        // What the post adds is charged to its address, its players and the store; any of them short
        // refuses the whole post.
        std::map<std::string, std::pair<int64_t, int64_t>> wants = players;
        if (!client.empty())
            wants[client] = { (int64_t)fresh.size(), freshBytes };
        bool failed = false;
        for (auto& w : wants) {
            bool address = w.first == client;
            if (!ServerStoreAllowHourly(db, w.first, w.second.first, w.second.second,
                    address ? lim.m_nPostRowsPerHour : lim.m_nPlayerRowsPerHour,
                    address ? lim.m_nPostBytesPerHour : lim.m_nPlayerBytesPerHour, &failed))
                return refuse(failed ? "internal" : "toomanyposts");
        }
        // A row the board's cap would drop at once is not kept: it takes no room and makes none, and
        // a post none of whose new rows would stay is refused and removes nothing.
        std::vector<const PostRow*> kept;
        if (!CapKeeps(db, board, fresh, &kept))
            return refuse("internal");
        if (kept.empty()) {
            db.Rollback();
            *reason = "full";
            *charge = wants;
            return POST_REFUSED;
        }
        for (const PostRow* row : fresh)
            if (std::find(kept.begin(), kept.end(), row) == kept.end())
                dropped.insert(row->key);
        fresh = kept;
        freshBytes = 0;
        for (const PostRow* row : fresh)
            freshBytes += row->bytes;
        if (!ServerStoreTake(db, "store_bytes", lim.m_nMaxStoreBytes, freshBytes, &failed)) {
            if (failed)
                return refuse("internal");
            if (!roomLock && db.IsPostgres()) {
                db.Rollback();
                return POST_NEEDS_ROOM_LOCK;
            }
            int64_t held = StoreBytes(db), freed = 0;
            if (held < 0 || !MakeRoom(db, held + freshBytes - lim.m_nMaxStoreBytes, &freed, db.IsPostgres() ? &daily : nullptr))
                return refuse("internal");
            if (!ServerStoreTake(db, "store_bytes", lim.m_nMaxStoreBytes, freshBytes, &failed)) {
                // Refused for the room: everything made room with comes back, and the sender pays.
                db.Rollback();
                *reason = failed ? "internal" : "full";
                if (!failed)
                    *charge = wants;
                return POST_REFUSED;
            }
        }
        std::map<int64_t, int64_t> added;
        for (const PostRow* row : fresh) {
            CServerStmt ins(db, "INSERT INTO scores (board, score, name, items, gameguid, installguid, received, "
                                "rowkey, nbytes) VALUES (?, ?, ?, ?, NULLIF(?, ''), ?, ?, ?, ?)");
            ins.Bind(1, board).Bind(2, row->score).Bind(3, row->name).Bind(4, row->items).Bind(5, row->gameguid)
                .Bind(6, row->installguid).Bind(7, (int64_t)now).Bind(8, row->key).Bind(9, row->bytes);
            if (!ins.Run())
                return refuse("internal");
            ++added[row->score];
        }
        CServerStmt up(db, "UPDATE boards SET nrows = nrows + ? WHERE board = ?");
        up.Bind(1, (int64_t)fresh.size()).Bind(2, board);
        if (!Count(db, board, added) || !up.Run() || !KeepCap(db, board))
            return refuse("internal");
    }
    // Ranks once every row of the request is in, so rows of one request rank among each other.
    items->clear();
    bool failed = false;
    for (size_t i = 0; i < valid.size() && !failed; ++i) {
        if (dropped.count(valid[i].key))
            continue; // not on the board: no rank
        int64_t rank = Above(db, board, valid[i].score, &failed) + 1;
        *items += "&" WIRE_ROW_RANK "[" + std::to_string(valid[i].index) + "]=" + std::to_string(rank);
    }
    if (failed)
        return refuse("internal");
    if (!db.Commit())
        return POST_REFUSED;
    return POST_TAKEN;
}

void AddScores(CServerApp* app, const CServerForm& form, CServerReply* reply)
{
    const std::string& board = form.Get(WIRE_FIELD_BOARD);
    if (!ServerNameOk(board)) {
        reply->Error("badboard");
        return;
    }
    std::map<int, std::map<std::string, std::string>> rows;
    if (!CollectRows(form, &rows) || rows.empty()) {
        reply->Error("badrows");
        return;
    }
    std::vector<PostRow> valid;
    for (auto& r : rows) {
        PostRow row;
        row.index = r.first;
        row.name = r.second[WIRE_FIELD_NAME];
        if (!ServerTextOk(row.name, WIRE_SCORES_NAME_MAX)
            || !CServerForm::ParseInt(r.second[WIRE_ROW_SCORE], &row.score) || row.score < 0
            || r.second.size() > (size_t)kMaxItemsPerRow) {
            reply->Error("badrow");
            return;
        }
        for (auto& item : r.second) {
            if (item.second.size() > kMaxValue || !ServerNameOk(item.first)) {
                reply->Error("badrow");
                return;
            }
            if (!PrivateItem(item.first))
                row.items += item.first + "=" + ServerEscape(item.second) + "&";
        }
        row.gameguid = r.second[WIRE_ROW_GAMEGUID];
        row.installguid = r.second[WIRE_FIELD_INSTALLGUID];
        row.id = r.second[WIRE_ROW_QORID];
        // The game posts a row up to three times: a row is known again by its game, or, for a row
        // without one, by all it says.
        row.key = row.gameguid.empty()
            ? "c:" + ServerStoreHash(row.installguid + '\n' + std::to_string(row.score) + '\n' + row.items)
            : "g:" + ServerStoreHash(row.gameguid + '\n' + row.installguid + '\n' + row.name);
        row.bytes = kRowCost + (int64_t)(board.size() + row.name.size() + row.items.size() + row.gameguid.size()
                                   + row.installguid.size() + row.key.size());
        valid.push_back(row);
    }
    CServerDb& db = app->Db();
    const ServerLimits& lim = ServerStoreLimits();
    // Whose allowance each row comes from: its player's when its install is the one the ID it names
    // was issued to, else its install's. An ID is anyone's to name, so a row that does not prove it
    // spends nothing of that player's: its sender pays, by its install and its address.
    std::map<std::string, bool> proven;
    for (PostRow& row : valid) {
        bool holds = false;
        if (!row.id.empty()) {
            std::string claim = row.id + '\n' + row.installguid;
            auto it = proven.find(claim);
            if (it == proven.end()) {
                bool failed = false;
                it = proven.emplace(claim, IdentityHoldsId(db, row.id, row.installguid, &failed)).first;
                if (failed) {
                    reply->Error("internal", 500);
                    return;
                }
            }
            holds = it->second;
        }
        row.player = holds ? "post-id:" + row.id : !row.installguid.empty() ? "post-install:" + row.installguid : "";
    }
    // An address already past its allowance is refused before it takes the writer.
    std::string client = form.Client().empty() ? std::string() : "post-client:" + ServerStoreClientKey(form.Client());
    if (!client.empty()) {
        CServerStmt used(db, "SELECT nrows, nbytes FROM hourly_allowances WHERE akey = ? AND hour = ?");
        used.Bind(1, client).Bind(2, (int64_t)(ServerNow() / 3600));
        if (used.Step() && (used.Int(0) >= lim.m_nPostRowsPerHour || used.Int(1) >= lim.m_nPostBytesPerHour)) {
            reply->Error("toomanyposts");
            return;
        }
    }
    // A post that looks as if it needs room takes the room's lock from the start.
    int64_t held = StoreBytes(db), postBytes = 0;
    for (const PostRow& row : valid)
        postBytes += row.bytes;
    bool roomLock = held < 0 || held + postBytes > lim.m_nMaxStoreBytes;
    std::string items;
    const char* reason = "internal";
    std::map<std::string, std::pair<int64_t, int64_t>> charge;
    PostEnd end = TryPost(db, board, valid, client, roomLock, &items, &reason, &charge);
    if (end == POST_NEEDS_ROOM_LOCK)
        end = TryPost(db, board, valid, client, true, &items, &reason, &charge);
    if (end == POST_TAKEN) {
        reply->Ok(items);
        return;
    }
    // A post refused for the board or the room costs its sender what it would have added, so a
    // stranger cannot make the store try again and again for nothing.
    if (!charge.empty() && db.Begin()) {
        bool ok = true;
        for (auto& c : charge)
            ok = ok && ServerStoreChargeHourly(db, c.first, c.second.first, c.second.second);
        if (ok)
            db.Commit();
        else
            db.Rollback();
    }
    reply->Error(reason, !strcmp(reason, "internal") ? 500 : !strcmp(reason, "readonly") ? 503 : 200);
}

// A daily board read after a quiet day: its stale rows go first, in a transaction of their own.
bool ClearStale(CServerDb& db, const std::string& board)
{
    long long now = ServerNow();
    {
        CServerStmt any(db, "SELECT 1 FROM scores WHERE board = ? AND received < ? LIMIT 1");
        any.Bind(1, board).Bind(2, (int64_t)(now - kDay));
        if (!any.Step())
            return !any.Failed();
    }
    if (!db.Begin())
        return false;
    int64_t rows = 0;
    const char* reason = nullptr;
    if (!TakeBoard(db, board, &rows, &reason) || !RemoveStale(db, board, now)) {
        db.Rollback();
        return false;
    }
    return db.Commit();
}

// Pages of the boards as last answered from an SQLite store: the same page asked again in the same
// second, with nothing written to the store since (its version the same), is the same reply. A
// PostgreSQL store is shared with other servers, whose writes this one does not see: its pages are
// always read.
struct Page {
    uint64_t version;
    long long second;
    std::string items;
};
std::mutex s_PageMutex;
std::map<std::string, Page> s_Pages;

bool CachedPage(const std::string& key, uint64_t version, long long now, std::string* items)
{
    std::lock_guard<std::mutex> g(s_PageMutex);
    auto it = s_Pages.find(key);
    if (it == s_Pages.end() || it->second.version != version || it->second.second != now)
        return false;
    *items = it->second.items;
    return true;
}

void KeepPage(const std::string& key, uint64_t version, long long now, const std::string& items)
{
    std::lock_guard<std::mutex> g(s_PageMutex);
    // Reads name any page of any board: the cache forgets them all before it grows large.
    if (s_Pages.size() >= 1024)
        s_Pages.clear();
    s_Pages[key] = { version, now, items };
}

// Whether a top page of a daily board should look for rows a day old now: once a second a board.
// take: the look is made, and the next is due in the next second.
bool StaleCheckDue(const std::string& board, long long now, bool take)
{
    static std::mutex s_Mutex;
    static std::map<std::string, long long> s_Checked;
    std::lock_guard<std::mutex> g(s_Mutex);
    // Reads may name boards that do not exist: the map forgets them all before it grows large.
    if (s_Checked.size() > 4096)
        s_Checked.clear();
    if (!take) {
        auto it = s_Checked.find(board);
        return it == s_Checked.end() || it->second != now;
    }
    long long& last = s_Checked[board];
    if (last == now)
        return false;
    last = now;
    return true;
}

// The score of the row at a place (1 = best) and the rows that score more; false past the end.
bool FindPlace(CServerDb& db, const std::string& board, int64_t place, int64_t* score, int64_t* above, bool* failed)
{
    CServerStmt s(db, "SELECT bucket, n FROM score_counts WHERE board = ? AND level = ? AND bucket >= ? "
                      "AND bucket <= ? ORDER BY bucket DESC");
    int64_t parent = 0, before = 0;
    for (int l = kLevels - 1; l >= 0; --l) {
        s.Reset();
        s.Bind(1, board).Bind(2, (int64_t)l).Bind(3, parent << kBits).Bind(4, (parent << kBits) | ((1 << kBits) - 1));
        bool found = false;
        while (!found && s.Step()) {
            if (before + s.Int(1) >= place) {
                parent = s.Int(0);
                found = true;
            } else
                before += s.Int(1);
        }
        if (!found) {
            *failed = s.Failed();
            return false;
        }
    }
    *score = parent;
    *above = before;
    return true;
}

// The page a read asks for: its board and its first and last places (at most a page's rows); false
// for a range that is not one.
bool PageAsked(const CServerForm& form, std::string* board, int64_t* first, int64_t* last)
{
    *board = form.Get(WIRE_FIELD_BOARD);
    if (!ServerNameOk(*board) || !form.GetInt(WIRE_FIELD_START, first) || !form.GetInt(WIRE_FIELD_END, last)
        || *first < 1 || *last < *first)
        return false;
    if (*last - *first >= kMaxRowsPerGet)
        *last = *first + kMaxRowsPerGet - 1;
    return true;
}

std::string PageKey(const std::string& board, int64_t first, int64_t last)
{
    return board + '\n' + std::to_string(first) + '\n' + std::to_string(last);
}

// A read answered from the pages kept, on the listener's thread: only a page kept this second with
// the store as it is now, and never one whose board is due a look for yesterday's rows.
bool GetScoresAtOnce(CServerApp* app, const CServerForm& form, CServerReply* reply)
{
    std::string board, items;
    int64_t first = 0, last = 0;
    CServerDb& db = app->Db();
    long long now = ServerNow();
    if (db.IsPostgres() || !PageAsked(form, &board, &first, &last)
        || (IsDaily(board) && (first != 1 || StaleCheckDue(board, now, false)))
        || !CachedPage(PageKey(board, first, last), db.Version(), now, &items))
        return false;
    reply->Ok(items);
    return true;
}

void GetScores(CServerApp* app, const CServerForm& form, CServerReply* reply)
{
    std::string board;
    int64_t first = 0, last = 0;
    if (!PageAsked(form, &board, &first, &last)) {
        reply->Error("badrange");
        return;
    }
    CServerDb& db = app->Db();
    // A store that cannot write just now still answers: yesterday's rows go on the next chance. A
    // page from the board's top (the read every game makes) looks for them once a second at most,
    // and its own query leaves them out meanwhile.
    bool top = first == 1;
    long long now = ServerNow();
    if (IsDaily(board) && (!top || StaleCheckDue(board, now, true)))
        ClearStale(db, board);
    // The store's version before anything is read, so a page read while a change commits is not
    // kept as the page after it.
    bool keep = !db.IsPostgres();
    uint64_t version = db.Version();
    std::string page = PageKey(board, first, last), cached;
    if (keep && CachedPage(page, version, now, &cached)) {
        reply->Ok(cached);
        return;
    }
    // A page from the top needs no walk down the tree, so it is one statement, its own snapshot; one
    // further down reads the tree and the rows in one view.
    std::optional<CServerRead> view;
    if (!top)
        view.emplace(db);
    int64_t score = INT64_MAX, above = 0;
    bool failed = false;
    if (!top && !FindPlace(db, board, first, &score, &above, &failed)) {
        if (failed)
            reply->Error("internal", 500);
        else
            reply->Ok("&");
        return;
    }
    CServerStmt s(db, "SELECT items, score FROM scores WHERE board = ? AND score <= ? AND received >= ? "
                      "ORDER BY score DESC, received, id LIMIT ? OFFSET ?");
    s.Bind(1, board).Bind(2, score).Bind(3, top && IsDaily(board) ? (int64_t)(now - kDay) : INT64_MIN)
        .Bind(4, last - first + 1).Bind(5, first - 1 - above);
    std::string items;
    int64_t index = first, rank = above + 1, previous = score;
    while (s.Step()) {
        std::string stored = s.Text(0);
        std::string i = "[" + std::to_string(index) + "]=";
        size_t pos = 0;
        while (pos < stored.size()) {
            size_t eq = stored.find('=', pos), amp = stored.find('&', pos);
            if (eq == std::string::npos || amp == std::string::npos || eq > amp)
                break;
            std::string key = stored.substr(pos, eq - pos);
            // Rows stored before the server kept private items out still hold them.
            if (!PrivateItem(key))
                items += "&" + key + i + stored.substr(eq + 1, amp - eq - 1);
            pos = amp + 1;
        }
        // Ties share a rank: the rank is one more than the rows that scored more.
        if (s.Int(1) != previous)
            rank = index;
        previous = s.Int(1);
        items += "&" WIRE_ROW_RANK + i + std::to_string(rank);
        ++index;
    }
    if (s.Failed()) {
        reply->Error("internal", 500);
        return;
    }
    if (items.empty())
        items = "&";
    if (keep)
        KeepPage(page, version, now, items);
    reply->Ok(items);
}

bool HasColumn(CServerDb& db, const char* table, const char* column)
{
    if (db.IsPostgres()) {
        CServerStmt s(db, "SELECT 1 FROM information_schema.columns WHERE table_schema = current_schema() "
                          "AND table_name = ? AND column_name = ?");
        s.Bind(1, std::string(table)).Bind(2, std::string(column));
        return s.Step();
    }
    CServerStmt s(db, "SELECT 1 FROM pragma_table_info(?) WHERE name = ?");
    s.Bind(1, std::string(table)).Bind(2, std::string(column));
    return s.Step();
}

bool RegisterLeaderboardActions(CServerApp* app)
{
    CServiceTable& t = app->Table();
    return t.Register(WIRE_PATH_LEADERBOARD, WIRE_ACTION_ADDSCORES,
               [app](const CServerForm& f, CServerReply* r) { AddScores(app, f, r); })
        && t.Register(WIRE_PATH_LEADERBOARD, WIRE_ACTION_GETSCORES,
            [app](const CServerForm& f, CServerReply* r) { GetScores(app, f, r); })
        && t.RegisterQuick(WIRE_PATH_LEADERBOARD, WIRE_ACTION_GETSCORES,
            [app](const CServerForm& f, CServerReply* r) { return GetScoresAtOnce(app, f, r); });
}

} // namespace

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

bool RegisterLeaderboardService(CServerApp* app)
{
    CServerDb& db = app->Db();
    if (!db.Schema("CREATE TABLE IF NOT EXISTS scores (id {id}, board TEXT NOT NULL, score BIGINT NOT NULL, "
                   "name TEXT NOT NULL, items TEXT NOT NULL, gameguid TEXT, installguid TEXT, "
                   "received BIGINT NOT NULL, rowkey TEXT)")
        || !db.Schema("CREATE TABLE IF NOT EXISTS boards (board TEXT PRIMARY KEY, nrows BIGINT NOT NULL)")
        || !db.Schema("CREATE TABLE IF NOT EXISTS score_counts (board TEXT NOT NULL, level BIGINT NOT NULL, "
                      "bucket BIGINT NOT NULL, n BIGINT NOT NULL, PRIMARY KEY (board, level, bucket))"))
        return false;
    // A store from before the count tree: its rows get a row key column and are counted once.
    bool counted = true;
    if (db.IsReadOnly() && (!HasColumn(db, "scores", "rowkey") || !HasColumn(db, "scores", "nbytes"))) {
        fprintf(stderr, "lexitrope2-server: the read-only store is older than this server: let it be written once\n");
        return false;
    }
    if (!HasColumn(db, "scores", "rowkey")) {
        if (!db.Exec("ALTER TABLE scores ADD COLUMN rowkey TEXT"))
            return false;
        counted = false;
    }
    // A store from before the boards' bytes were counted: each row's bytes as near as its texts tell.
    if (!HasColumn(db, "scores", "nbytes")) {
        std::string sql = "UPDATE scores SET nbytes = " + std::to_string(kRowCost)
            + " + LENGTH(board) + LENGTH(name) + LENGTH(items) + COALESCE(LENGTH(gameguid), 0) "
              "+ COALESCE(LENGTH(installguid), 0) + COALESCE(LENGTH(rowkey), 0)";
        if (!db.Exec("ALTER TABLE scores ADD COLUMN nbytes BIGINT NOT NULL DEFAULT 0") || !db.Exec(sql.c_str()))
            return false;
    }
    if (db.IsReadOnly())
        return RegisterLeaderboardActions(app);
    if (!db.Schema("CREATE UNIQUE INDEX IF NOT EXISTS scores_by_key ON scores (board, rowkey)")
        || !db.Schema("CREATE INDEX IF NOT EXISTS scores_by_place ON scores (board, score DESC, received, id)")
        || !db.Schema("CREATE INDEX IF NOT EXISTS scores_by_age ON scores (board, received)")
        || !db.Exec("DROP INDEX IF EXISTS scores_by_board"))
        return false;
    if (!counted && !LeaderboardRebuildRanks(db))
        return false;
    if (!db.Exec("INSERT INTO store_counts (name, n) SELECT 'store_bytes', COALESCE(SUM(nbytes), 0) FROM scores "
                    "WHERE 1 = 1 ON CONFLICT (name) DO NOTHING"))
        return false;
    return RegisterLeaderboardActions(app);
}
