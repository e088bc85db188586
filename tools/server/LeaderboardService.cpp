// The leaderboards: "addscores" stores a request's rows on one board and answers each row's rank;
// "getscores" answers a range of a board's rows, best first. A board whose name ends in "daily"
// ranks only the rows it received in the last 24 hours. The server counts the rows and works out
// every rank itself: nothing a client says about ranks or row counts is taken.
#include <map>
#include <vector>

#include "ServerApp.h"
#include "ServerChecks.h"
#include "ServerServices.h"

namespace {

const int kMaxRowsPerPost = 50;
const int kMaxItemsPerRow = 40;
const int kMaxRowsPerGet = 100;
const size_t kMaxValue = 255;
const long long kDay = 24 * 60 * 60;

bool IsDaily(const std::string& board)
{
    return board.size() >= 5 && board.compare(board.size() - 5, 5, "daily") == 0;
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

int64_t RankOf(CServerDb& db, const std::string& board, int64_t score, long long since)
{
    CServerStmt s(db, "SELECT COUNT(*) FROM scores WHERE board = ? AND score > ? AND received >= ?");
    s.Bind(1, board).Bind(2, score).Bind(3, (int64_t)since);
    return s.Step() ? s.Int(0) + 1 : 0;
}

void AddScores(CServerApp* app, const CServerForm& form, CServerReply* reply)
{
    const std::string& board = form.Get("board");
    if (!ServerNameOk(board)) {
        reply->Error("badboard");
        return;
    }
    std::map<int, std::map<std::string, std::string>> rows;
    if (!CollectRows(form, &rows) || rows.empty()) {
        reply->Error("badrows");
        return;
    }
    struct Row {
        int index;
        std::string name, items, gameguid, installguid;
        int64_t score;
    };
    std::vector<Row> valid;
    for (auto& r : rows) {
        Row row;
        row.index = r.first;
        row.name = r.second["name"];
        if (!ServerTextOk(row.name, 31) || !CServerForm::ParseInt(r.second["score"], &row.score) || row.score < 0
            || r.second.size() > (size_t)kMaxItemsPerRow) {
            reply->Error("badrow");
            return;
        }
        for (auto& item : r.second) {
            if (item.second.size() > kMaxValue || !ServerNameOk(item.first)) {
                reply->Error("badrow");
                return;
            }
            row.items += item.first + "=" + ServerEscape(item.second) + "&";
        }
        row.gameguid = r.second["gameguid"];
        row.installguid = r.second["installguid"];
        valid.push_back(row);
    }
    CServerDb& db = app->Db();
    if (!db.Begin()) {
        reply->Error("internal", 500);
        return;
    }
    long long now = ServerNow();
    std::string items;
    bool ok = true;
    for (auto& row : valid) {
        // The game posts a row up to three times; the same game's row is kept once, with its first time.
        CServerStmt ins(db, "INSERT OR IGNORE INTO scores (board, score, name, items, gameguid, installguid, "
                            "received) VALUES (?, ?, ?, ?, NULLIF(?, ''), ?, ?)");
        ins.Bind(1, board).Bind(2, row.score).Bind(3, row.name).Bind(4, row.items).Bind(5, row.gameguid)
            .Bind(6, row.installguid).Bind(7, (int64_t)now);
        if (!ins.Run()) {
            ok = false;
            break;
        }
    }
    // Ranks once every row of the request is in, so rows of one request rank among each other.
    for (size_t i = 0; ok && i < valid.size(); ++i) {
        int64_t rank = RankOf(db, board, valid[i].score, IsDaily(board) ? now - kDay : 0);
        items += "&rank[" + std::to_string(valid[i].index) + "]=" + std::to_string(rank);
    }
    if (!ok) {
        db.Rollback();
        reply->Error("internal", 500);
        return;
    }
    if (!db.Commit()) {
        reply->Error("internal", 500);
        return;
    }
    reply->Ok(items);
}

void GetScores(CServerApp* app, const CServerForm& form, CServerReply* reply)
{
    const std::string& board = form.Get("board");
    int64_t first = 0, last = 0;
    if (!ServerNameOk(board) || !form.GetInt("start", &first) || !form.GetInt("end", &last) || first < 1
        || last < first) {
        reply->Error("badrange");
        return;
    }
    if (last - first >= kMaxRowsPerGet)
        last = first + kMaxRowsPerGet - 1;
    CServerDb& db = app->Db();
    std::lock_guard<std::recursive_mutex> g(db.Lock());
    long long since = IsDaily(board) ? ServerNow() - kDay : 0;
    CServerStmt s(db, "SELECT items, score FROM scores WHERE board = ? AND received >= ? "
                      "ORDER BY score DESC, received, id LIMIT ? OFFSET ?");
    s.Bind(1, board).Bind(2, (int64_t)since).Bind(3, last - first + 1).Bind(4, first - 1);
    std::string items;
    int64_t index = first;
    while (s.Step()) {
        std::string stored = s.Text(0);
        std::string i = "[" + std::to_string(index) + "]=";
        size_t pos = 0;
        while (pos < stored.size()) {
            size_t eq = stored.find('=', pos), amp = stored.find('&', pos);
            if (eq == std::string::npos || amp == std::string::npos || eq > amp)
                break;
            items += "&" + stored.substr(pos, eq - pos) + i + stored.substr(eq + 1, amp - eq - 1);
            pos = amp + 1;
        }
        // Ties share a rank: the rank is one more than the rows that scored more.
        items += "&rank" + i + std::to_string(RankOf(db, board, s.Int(1), since));
        ++index;
    }
    if (s.Failed()) {
        reply->Error("internal", 500);
        return;
    }
    reply->Ok(items.empty() ? "&" : items);
}

} // namespace

bool RegisterLeaderboardService(CServerApp* app)
{
    if (!app->Db().Exec("CREATE TABLE IF NOT EXISTS scores (id INTEGER PRIMARY KEY, board TEXT NOT NULL, "
                        "score INTEGER NOT NULL, name TEXT NOT NULL, items TEXT NOT NULL, gameguid TEXT, "
                        "installguid TEXT, received INTEGER NOT NULL, UNIQUE (board, gameguid, installguid, name))")
        || !app->Db().Exec("CREATE INDEX IF NOT EXISTS scores_by_board ON scores (board, score DESC)"))
        return false;
    CServiceTable& t = app->Table();
    return t.Register(SERVER_PATH_LEADERBOARD, "addscores",
               [app](const CServerForm& f, CServerReply* r) { AddScores(app, f, r); })
        && t.Register(SERVER_PATH_LEADERBOARD, "getscores",
            [app](const CServerForm& f, CServerReply* r) { GetScores(app, f, r); });
}
