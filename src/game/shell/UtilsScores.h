// The finished game as a row of the local high-score table: the local tables' loading and saving,
// the table for the play mode, the
// Classic/Strategy or Party row built from the game's statistics, and the marks that let the scores
// screen highlight the game just played and the online step merge it into the downloaded tables.
#pragma once

class CHighScoreMgr;
class CHighScorePartyEntry;

// The party rows prepared for the online step: session values only (daily) and lifetime totals.
extern CHighScorePartyEntry g_newPartyEntryDaily;
extern CHighScorePartyEntry g_newPartyEntryAllTime;
// The game's rank in the local table, 0 until the scores screen finds it as it opens.
extern int g_nLastGameLocalRank;
// Set when the last row added was a party row.
extern bool g_bJustFinishedPartyGame;

// The local tables (Classic, Strategy, Party) started and read from the store, and written to it:
// what the options load and save them with (Options_SetLocalScoreTables).
void Utils_LoadLocalScoreTables(const char* storeName);
void Utils_SaveLocalScoreTables(const char* storeName);

// 0 for Classic, 1 for every other mode; the level is not used.
int Utils_GetScoresIndexForMode(int mode, int level);
CHighScoreMgr* Utils_GetScoresForMode(int mode, int level);
// Adds the game just played under the name; 1 when a row was handed to a table (even when the table
// refused it), 0 for a null or empty name or a missing table.
int Utils_AddScoreName(const char* name, bool ignored);
// Puts name on the row the game just played already has in its mode's local table (a Classic or
// Strategy game, found by its GUID), its figures unchanged; adds the row, as Utils_AddScoreName,
// when the table has none.
int Utils_RenameScore(const char* name);
// The place (1 to 20) of the last game's row among the first 20 rows of the mode's local table, by
// its GUID (the lowest row when two match); 0 when there is no last game or it is not among them.
int Utils_FindLastGameLocalRank(int mode);
