// The leaderboards' inside, shared by their source files: the boards' rows in the store
// (LeaderboardStore.cpp), a post's rows, and the Party boards' rows made from the server's own record
// (LeaderboardParty.cpp). The actions are in LeaderboardService.cpp.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ServerDb.h"

namespace leaderboard {

const long long kDay = 24 * 60 * 60;
const int kLevels = 16, kBits = 4;
// Rows removed from a board in one go (yesterday's rows of a daily board, the rows past its cap).
const int kRemoveBatch = 2000;
// ... and the oldest daily rows removed in one go to make room in a full store.
const int kRoomBatch = 200;
// What a row takes in the store besides its texts: its numbers, its three index entries and its share
// of the count tree.
const int64_t kRowCost = 256;

// A board whose name ends in "daily" ranks only the rows it received in the last 24 hours.
bool IsDaily(const std::string& board);

// Items a row never keeps or shows: ranks are the server's, and the player's ID, install and
// addresses are the player's own.
bool PrivateItem(const std::string& key);

// ---- the rows in the store ----
// Rows on the board scoring more than score, from the count tree.
int64_t Above(CServerDb& db, const std::string& board, int64_t score, bool* failed);
// Adds delta rows of each score to the count tree.
bool Count(CServerDb& db, const std::string& board, const std::map<int64_t, int64_t>& deltas);
struct StoredRow {
    int64_t id, score, bytes;
};
// Reads the (id, score, bytes) rows a statement selects.
bool ReadRows(CServerStmt& s, std::vector<StoredRow>* rows);
// Removes rows of a board with their counts and their bytes; *freed, when given, adds their bytes.
bool RemoveRows(CServerDb& db, const std::string& board, const std::vector<StoredRow>& rows, int64_t* freed = nullptr);
// Within a post's transaction: yesterday's rows of a daily board leave it.
bool RemoveStale(CServerDb& db, const std::string& board, long long now);
// Takes the board for this transaction (a post on one board waits for the one before it, and posts
// to other boards do not), making it when it is new. False with the reason when it cannot.
bool TakeBoard(CServerDb& db, const std::string& board, int64_t* rows, const char** reason);
// A board holds at most its cap: the lowest rows (the latest among equals) go.
bool KeepCap(CServerDb& db, const std::string& board);
// The bytes the boards' rows take now, by the store's count; -1 when it cannot be read.
int64_t StoreBytes(CServerDb& db);
// The daily boards that hold rows, in the order of their names.
bool DailyBoards(CServerDb& db, std::vector<std::string>* daily);
// Within a post's transaction, once the post is known to be taken but for the room: the oldest rows
// of the daily boards (of only, when given) go, a few at a time, until need bytes are free or no
// daily row is left; *freed says how many went. The post's own rows are not in yet, so none of them
// is among those.
bool MakeRoom(CServerDb& db, int64_t need, int64_t* freed, const std::vector<std::string>* only);

// ---- a post's rows ----
struct PostRow {
    int index;
    std::string name, items, key, gameguid, installguid, id, player;
    int64_t score, bytes;
    std::map<std::string, std::string> fields; // every item the row was posted with
    // One row of its player on the board, whose figures a later post brings up to date: a post
    // with other figures than the row the board holds takes that row's place.
    bool replaces = false;
};

// What a row takes in the store: its texts and kRowCost.
inline int64_t RowBytes(const std::string& board, const PostRow& row)
{
    return kRowCost
        + (int64_t)(board.size() + row.name.size() + row.items.size() + row.gameguid.size() + row.installguid.size()
            + row.key.size());
}

// ---- the Party boards ----
// "party_daily" and "party_alltime": their rows show what the server recorded of a player.
bool IsPartyBoard(const std::string& board);
// Makes a post's rows to a Party board the server's own: each row must name a player ID whose
// install it came from, and its figures become those the server's record holds for the ID (on the
// all-time board its lifetime record, on the daily board its rounds recorded today); whatever the
// post said of them goes. Null when every row is taken, else the reason the post is refused:
// "noid" (a row names no ID), "notyourid" (an ID not issued to the row's install), "norecord" (the
// server recorded no round of the ID, today for the daily board) or "internal".
const char* MakePartyRows(CServerDb& db, const std::string& board, std::vector<PostRow>* rows);

} // namespace leaderboard
