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
// the web port's own thread, without the store. The Party boards take only the figures the party
// server recorded (LeaderboardParty.cpp); the rows' store half is LeaderboardStore.cpp.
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
#include "LeaderboardStore.h"
#include "ServerApp.h"
#include "ServerChecks.h"
#include "ServerServices.h"
#include "ServerStore.h"

using namespace leaderboard;

namespace {

const int kMaxRowsPerPost = WIRE_SCORES_ROWS_PER_POST;
const int kMaxItemsPerRow = WIRE_SCORES_ITEMS_PER_ROW;
const int kMaxRowsPerGet = WIRE_SCORES_ROWS_PER_GET;
const size_t kMaxValue = WIRE_SCORES_VALUE_MAX;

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

// Rows and bytes, by the allowance they are charged to.
typedef std::map<std::string, std::pair<int64_t, int64_t>> Charges;

// One try at a post in one transaction: the board, then which rows are new, then whether their
// address, their players and the store take them (the room made last, and only for a post that is
// otherwise taken), then the rows. On a refusal nothing is kept; *charge then holds what the sender
// is charged for it. Without roomLock a post on PostgreSQL that needs room comes back for the lock
// first: the rows made room from are other boards', which a post may take only in the one order all
// such posts keep.
struct PostTry {
    CServerDb& db;
    const std::string& board;
    const std::vector<PostRow>& valid;
    const std::string& client;
    bool roomLock;
    std::string* items;
    const char** reason;
    Charges* charge;
    std::vector<std::string> daily; // the daily boards taken first for room, on PostgreSQL
    std::vector<const PostRow*> fresh; // the rows the board does not hold yet
    std::set<std::string> dropped; // new rows the board's cap would drop at once: no rank
    Charges wants; // what the new rows are charged to their address and their players

    PostEnd Run();
    PostEnd Refuse(const char* why)
    {
        db.Rollback();
        *reason = why;
        return POST_REFUSED;
    }
    // Refused for the room (the board's cap or the store's): everything made room with comes back,
    // and the sender pays.
    PostEnd RefuseForRoom()
    {
        db.Rollback();
        *reason = "full";
        *charge = wants;
        return POST_REFUSED;
    }
    bool TakeDailyBoards();
    PostEnd RefuseForBoard();
    bool FindFresh();
    PostEnd TakeAllowances();
    PostEnd TakeRoom();
    bool Insert(long long now);
    bool Rank();
};

PostEnd PostTry::Run()
{
    *reason = "internal";
    charge->clear();
    if (!db.Begin()) {
        if (db.IsReadOnly())
            *reason = "readonly";
        return POST_REFUSED;
    }
    if (roomLock && db.IsPostgres() && !TakeDailyBoards())
        return Refuse("internal");
    long long now = ServerNow();
    int64_t boardRows = 0;
    if (!TakeBoard(db, board, &boardRows, reason))
        return RefuseForBoard();
    if (IsDaily(board) && !RemoveStale(db, board, now))
        return Refuse("internal");
    if (!FindFresh())
        return Refuse("internal");
    if (!fresh.empty()) {
        PostEnd end = TakeAllowances();
        if (end == POST_TAKEN)
            end = TakeRoom();
        if (end != POST_TAKEN)
            return end;
        if (!Insert(now))
            return Refuse("internal");
    }
    if (!Rank())
        return Refuse("internal");
    return db.Commit() ? POST_TAKEN : POST_REFUSED;
}

// On PostgreSQL a post that may make room takes the daily boards first, in one order, before its own
// board and before the store's count, which every post takes after its board: so it never waits for
// a board while holding what a post on that board waits for.
bool PostTry::TakeDailyBoards()
{
    if (!db.Exec("SELECT pg_advisory_xact_lock(8128)") || !DailyBoards(db, &daily))
        return false;
    for (const std::string& b : daily) {
        CServerStmt lock(db, "UPDATE boards SET nrows = nrows WHERE board = ?");
        lock.Bind(1, b);
        if (!lock.Run())
            return false;
    }
    return true;
}

// A post to a board that cannot be made is charged all it would have added.
PostEnd PostTry::RefuseForBoard()
{
    std::string why = *reason;
    db.Rollback();
    if (why != "internal")
        for (const PostRow& row : valid)
            for (const std::string& key : { client, row.player })
                if (!key.empty()) {
                    (*charge)[key].first++;
                    (*charge)[key].second += row.bytes;
                }
    *reason = why == "toomanyboards" ? "toomanyboards" : "internal";
    return POST_REFUSED;
}

// The rows the board does not hold yet: a row posted again adds nothing, and costs nothing, but a
// player's own row with other figures takes the place of the one the board holds.
bool PostTry::FindFresh()
{
    std::set<std::string> seen;
    for (const PostRow& row : valid) {
        if (!seen.insert(row.key).second)
            continue;
        StoredRow old = { 0, 0, 0 };
        bool held = false, same = false;
        {
            CServerStmt have(db, "SELECT id, score, nbytes, items FROM scores WHERE board = ? AND rowkey = ?");
            have.Bind(1, board).Bind(2, row.key);
            held = have.Step();
            if (!held && have.Failed())
                return false;
            if (held) {
                old = { have.Int(0), have.Int(1), have.Int(2) };
                same = !row.replaces || (old.score == row.score && have.Text(3) == row.items);
            }
        }
        if (same)
            continue;
        if (held && !RemoveRows(db, board, { old }))
            return false;
        fresh.push_back(&row);
    }
    return true;
}

// What the post adds is charged to its address, its players and the store; any of them short refuses
// the whole post.
PostEnd PostTry::TakeAllowances()
{
    const ServerLimits& lim = ServerStoreLimits();
    int64_t freshBytes = 0;
    for (const PostRow* row : fresh) {
        freshBytes += row->bytes;
        if (!row->player.empty()) {
            ++wants[row->player].first;
            wants[row->player].second += row->bytes;
        }
    }
    if (!client.empty())
        wants[client] = { (int64_t)fresh.size(), freshBytes };
    bool failed = false;
    for (auto& w : wants) {
        bool address = w.first == client;
        if (!ServerStoreAllowHourly(db, w.first, w.second.first, w.second.second,
                address ? lim.m_nPostRowsPerHour : lim.m_nPlayerRowsPerHour,
                address ? lim.m_nPostBytesPerHour : lim.m_nPlayerBytesPerHour, &failed))
            return Refuse(failed ? "internal" : "toomanyposts");
    }
    return POST_TAKEN;
}

// A row the board's cap would drop at once is not kept: it takes no room and makes none, and a post
// none of whose new rows would stay is refused and removes nothing. Then the store's room.
PostEnd PostTry::TakeRoom()
{
    const ServerLimits& lim = ServerStoreLimits();
    std::vector<const PostRow*> kept;
    if (!CapKeeps(db, board, fresh, &kept))
        return Refuse("internal");
    if (kept.empty())
        return RefuseForRoom();
    for (const PostRow* row : fresh)
        if (std::find(kept.begin(), kept.end(), row) == kept.end())
            dropped.insert(row->key);
    fresh = kept;
    int64_t freshBytes = 0;
    for (const PostRow* row : fresh)
        freshBytes += row->bytes;
    bool failed = false;
    if (ServerStoreTake(db, "store_bytes", lim.m_nMaxStoreBytes, freshBytes, &failed))
        return POST_TAKEN;
    if (failed)
        return Refuse("internal");
    if (!roomLock && db.IsPostgres()) {
        db.Rollback();
        return POST_NEEDS_ROOM_LOCK;
    }
    int64_t held = StoreBytes(db), freed = 0;
    if (held < 0 || !MakeRoom(db, held + freshBytes - lim.m_nMaxStoreBytes, &freed, db.IsPostgres() ? &daily : nullptr))
        return Refuse("internal");
    if (ServerStoreTake(db, "store_bytes", lim.m_nMaxStoreBytes, freshBytes, &failed))
        return POST_TAKEN;
    return failed ? Refuse("internal") : RefuseForRoom();
}

bool PostTry::Insert(long long now)
{
    std::map<int64_t, int64_t> added;
    for (const PostRow* row : fresh) {
        CServerStmt ins(db, "INSERT INTO scores (board, score, name, items, gameguid, installguid, received, "
                            "rowkey, nbytes) VALUES (?, ?, ?, ?, NULLIF(?, ''), ?, ?, ?, ?)");
        ins.Bind(1, board).Bind(2, row->score).Bind(3, row->name).Bind(4, row->items).Bind(5, row->gameguid)
            .Bind(6, row->installguid).Bind(7, (int64_t)now).Bind(8, row->key).Bind(9, row->bytes);
        if (!ins.Run())
            return false;
        ++added[row->score];
    }
    CServerStmt up(db, "UPDATE boards SET nrows = nrows + ? WHERE board = ?");
    up.Bind(1, (int64_t)fresh.size()).Bind(2, board);
    return Count(db, board, added) && up.Run() && KeepCap(db, board);
}

// Ranks once every row of the request is in, so rows of one request rank among each other.
bool PostTry::Rank()
{
    items->clear();
    bool failed = false;
    for (size_t i = 0; i < valid.size() && !failed; ++i) {
        if (dropped.count(valid[i].key))
            continue; // not on the board: no rank
        int64_t rank = Above(db, board, valid[i].score, &failed) + 1;
        *items += "&" WIRE_ROW_RANK "[" + std::to_string(valid[i].index) + "]=" + std::to_string(rank);
    }
    return !failed;
}

PostEnd TryPost(CServerDb& db, const std::string& board, const std::vector<PostRow>& valid, const std::string& client,
    bool roomLock, std::string* items, const char** reason, Charges* charge)
{
    PostTry t { db, board, valid, client, roomLock, items, reason, charge, {}, {}, {}, {} };
    return t.Run();
}

// A post's rows as the form gives them; null, or the reason it is refused: no rows, or a row that is
// not one the boards take.
const char* ParsePost(const CServerForm& form, const std::string& board, std::vector<PostRow>* valid)
{
    std::map<int, std::map<std::string, std::string>> rows;
    if (!CollectRows(form, &rows) || rows.empty())
        return "badrows";
    for (auto& r : rows) {
        PostRow row;
        row.index = r.first;
        row.name = r.second[WIRE_FIELD_NAME];
        if (!ServerTextOk(row.name, WIRE_SCORES_NAME_MAX)
            || !CServerForm::ParseInt(r.second[WIRE_ROW_SCORE], &row.score) || row.score < 0
            || r.second.size() > (size_t)kMaxItemsPerRow)
            return "badrow";
        for (auto& item : r.second) {
            if (item.second.size() > kMaxValue || !ServerNameOk(item.first))
                return "badrow";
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
        row.bytes = RowBytes(board, row);
        row.fields = std::move(r.second);
        valid->push_back(std::move(row));
    }
    return nullptr;
}

// Whose allowance each row comes from: its player's when its install is the one the ID it names was
// issued to, else its install's. An ID is anyone's to name, so a row that does not prove it spends
// nothing of that player's: its sender pays, by its install and its address. False when the store
// failed.
bool ChoosePayers(CServerDb& db, std::vector<PostRow>* valid)
{
    std::map<std::string, bool> proven;
    for (PostRow& row : *valid) {
        bool holds = false;
        if (!row.id.empty()) {
            std::string claim = row.id + '\n' + row.installguid;
            auto it = proven.find(claim);
            if (it == proven.end()) {
                bool failed = false;
                it = proven.emplace(claim, IdentityHoldsId(db, row.id, row.installguid, &failed)).first;
                if (failed)
                    return false;
            }
            holds = it->second;
        }
        row.player = holds ? "post-id:" + row.id : !row.installguid.empty() ? "post-install:" + row.installguid : "";
    }
    return true;
}

// Whether an address is already past its allowance of this hour.
bool AddressSpent(CServerDb& db, const std::string& client)
{
    const ServerLimits& lim = ServerStoreLimits();
    CServerStmt used(db, "SELECT nrows, nbytes FROM hourly_allowances WHERE akey = ? AND hour = ?");
    used.Bind(1, client).Bind(2, (int64_t)(ServerNow() / 3600));
    return used.Step() && (used.Int(0) >= lim.m_nPostRowsPerHour || used.Int(1) >= lim.m_nPostBytesPerHour);
}

// A post refused for the board or the room costs its sender what it would have added, so a stranger
// cannot make the store try again and again for nothing.
void ChargeRefused(CServerDb& db, const Charges& charge)
{
    if (charge.empty() || !db.Begin())
        return;
    bool ok = true;
    for (auto& c : charge)
        ok = ok && ServerStoreChargeHourly(db, c.first, c.second.first, c.second.second);
    if (ok)
        db.Commit();
    else
        db.Rollback();
}

void AddScores(CServerApp* app, const CServerForm& form, CServerReply* reply)
{
    const std::string& board = form.Get(WIRE_FIELD_BOARD);
    if (!ServerNameOk(board)) {
        reply->Error("badboard");
        return;
    }
    std::vector<PostRow> valid;
    const char* why = ParsePost(form, board, &valid);
    CServerDb& db = app->Db();
    if (!why && IsPartyBoard(board))
        why = MakePartyRows(db, board, &valid);
    if (why) {
        reply->Error(why, !strcmp(why, "internal") ? 500 : 200);
        return;
    }
    if (!ChoosePayers(db, &valid)) {
        reply->Error("internal", 500);
        return;
    }
    // An address already past its allowance is refused before it takes the writer.
    std::string client = form.Client().empty() ? std::string() : "post-client:" + ServerStoreClientKey(form.Client());
    if (!client.empty() && AddressSpent(db, client)) {
        reply->Error("toomanyposts");
        return;
    }
    // A post that looks as if it needs room takes the room's lock from the start.
    int64_t held = StoreBytes(db), postBytes = 0;
    for (const PostRow& row : valid)
        postBytes += row.bytes;
    bool roomLock = held < 0 || held + postBytes > ServerStoreLimits().m_nMaxStoreBytes;
    std::string items;
    const char* reason = "internal";
    Charges charge;
    PostEnd end = TryPost(db, board, valid, client, roomLock, &items, &reason, &charge);
    if (end == POST_NEEDS_ROOM_LOCK)
        end = TryPost(db, board, valid, client, true, &items, &reason, &charge);
    if (end == POST_TAKEN) {
        reply->Ok(items);
        return;
    }
    ChargeRefused(db, charge);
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
