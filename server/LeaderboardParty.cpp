// The Party boards ("party_daily" and "party_alltime") rank players by what this server recorded of
// them: the party game server referees every word and keeps each player ID's record, so a row is
// taken only for an ID posted from the install it was issued to, with the record's figures in place
// of whatever the post said (on the all-time board the lifetime record, on the daily board the rounds
// recorded today). Each ID holds one row on each board, which a later post brings up to date.
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "IdentityService.h"
#include "LeaderboardStore.h"
#include "ServerChecks.h"
#include "ServerForm.h"
#include "ServerStore.h"
#include "core/web/WebWire.h"

namespace leaderboard {

namespace {

// The items a Party row's figures are posted and shown as: none of them is taken from a post.
const char* const kFigureItems[] = { WIRE_ROW_SCORE, WIRE_ROW_BESTWORD, WIRE_ROW_ROUNDSPLAYED, WIRE_ROW_MOSTPOINTS,
    WIRE_ROW_PHRASELETTERS, WIRE_ROW_MOSTWORDS, WIRE_ROW_BESTWORDMEDALS, WIRE_ROW_SCOREALLTIME,
    WIRE_ROW_ROUNDSPLAYEDALLTIME, WIRE_ROW_MOSTPOINTSALLTIME, WIRE_ROW_PHRASELETTERSALLTIME,
    WIRE_ROW_MOSTWORDSALLTIME, WIRE_ROW_BESTWORDMEDALSALLTIME };

bool FigureItem(const std::string& key)
{
    for (const char* f : kFigureItems)
        if (key == f)
            return true;
    return false;
}

// The figures the server recorded of an ID: rounds, the four medals (best word, most points, phrase
// letters, most words) and the score.
struct Recorded {
    int64_t rounds = 0, medals[4] = { 0, 0, 0, 0 }, score = 0;
};

// 1 with the record, 0 when the server recorded no round of the ID (today, for the daily board), -1
// when the store failed.
int ReadRecord(CServerDb& db, const std::string& id, bool daily, Recorded* r)
{
    const char* sql = daily ? "SELECT rounds, medal_bestword, medal_mostpoints, medal_phraseletters, medal_mostwords, "
                              "score FROM party_daily_stats WHERE qorid = ? AND day = ?"
                            : "SELECT rounds, medal_bestword, medal_mostpoints, medal_phraseletters, medal_mostwords, "
                              "score FROM player_stats WHERE qorid = ?";
    CServerStmt s(db, sql);
    s.Bind(1, id);
    if (daily)
        s.Bind(2, (int64_t)(ServerNow() / kDay));
    if (!s.Step())
        return s.Failed() ? -1 : 0;
    r->rounds = s.Int(0);
    for (int i = 0; i < 4; ++i)
        r->medals[i] = s.Int(1 + i);
    r->score = s.Int(5);
    return r->rounds > 0 ? 1 : 0;
}

} // namespace

bool IsPartyBoard(const std::string& board)
{
    return board == "party_daily" || board == "party_alltime";
}

const char* MakePartyRows(CServerDb& db, const std::string& board, std::vector<PostRow>* rows)
{
    const bool daily = IsDaily(board);
    for (PostRow& row : *rows) {
        if (row.id.empty())
            return "noid";
        bool failed = false;
        bool holds = IdentityHoldsId(db, row.id, row.installguid, &failed);
        if (failed)
            return "internal";
        if (!holds)
            return "notyourid";
        Recorded r;
        int found = ReadRecord(db, row.id, daily, &r);
        if (found < 0)
            return "internal";
        if (found == 0)
            return "norecord";
        row.score = r.score;
        row.items.clear();
        for (auto& item : row.fields)
            if (!FigureItem(item.first) && !PrivateItem(item.first))
                row.items += item.first + "=" + ServerEscape(item.second) + "&";
        const std::pair<const char*, int64_t> figures[] = { { WIRE_ROW_SCORE, r.score },
            { WIRE_ROW_ROUNDSPLAYED, r.rounds }, { WIRE_ROW_BESTWORDMEDALS, r.medals[0] },
            { WIRE_ROW_MOSTPOINTS, r.medals[1] }, { WIRE_ROW_PHRASELETTERS, r.medals[2] },
            { WIRE_ROW_MOSTWORDS, r.medals[3] } };
        for (auto& f : figures)
            row.items += std::string(f.first) + "=" + std::to_string(f.second) + "&";
        row.key = "p:" + ServerStoreHash(row.id);
        row.replaces = true;
        row.bytes = RowBytes(board, row);
    }
    return nullptr;
}

} // namespace leaderboard
