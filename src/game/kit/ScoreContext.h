// The run-wide values every score row and post carries, below both the tables (online) and the
// screens (shell) that read them: the leaderboard host, the version, language and region texts sent
// with every row, the partner id, the game being finished (its GUID, start times and cheat mark), the
// last game's row and ranks, and the run counters the posts carry. The game manager fills them at
// start-up and as games start and end.
#pragma once

class CHighScoreEntryBase;
class CGameMgrOptions;

// The leaderboard service's host ([servers] highscore of the information files).
extern char g_sHighScoreServerBase[256];
// The version text with the build time, sent as "version".
extern char g_sVersionStringWithTimeStamp[2048];
// Language and region names, sent as "language" and "region".
extern char g_sLanguage[256];
extern char g_sRegion[256];
// The partner id text, sent as "partnerid" when not empty.
extern const char* g_sPartnerID;
// The row of the game just finished, or null, and the ranks the boards gave it.
extern CHighScoreEntryBase* g_pLastGameEntry;
extern int g_nLastGameDailyRank;
extern int g_nLastGameAllTimeRank;

// The game being finished, as the start-up and the play screen will keep it: this game's GUID, the
// program's and the game's start (100-ns system times) and whether cheat codes were used.
extern char g_sGameGuid[64];
extern long long g_int64AppStartTime;
extern long long g_int64GameStartTime;
extern bool g_bCheater;
// The game manager whose run counters the posts read and raise; null (the start) counts nothing.
extern CGameMgrOptions* g_pScoresGameMgr;
int Scores_GetNumRuns();
int Scores_GetNumScoreSubmits();
void Scores_IncrementNumScoreSubmits();
