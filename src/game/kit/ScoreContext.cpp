// The run-wide values of the score rows and posts; see ScoreContext.h.
#include "game/kit/ScoreContext.h"

#include "game/kit/GameMgrOptions.h"

// Gives the score values their defaults for use before start-up fills them, and passes the run
// counters through to g_pScoresGameMgr, reading 0 while it is null.
char g_sHighScoreServerBase[256] = "localhost";
char g_sVersionStringWithTimeStamp[2048] = "";
char g_sLanguage[256] = "english";
char g_sRegion[256] = "northamerica";
// Only a pointer, unlike the arrays around it, so the text it is set to must outlive its use.
const char* g_sPartnerID = "";
CHighScoreEntryBase* g_pLastGameEntry = nullptr;
int g_nLastGameDailyRank = 0;
int g_nLastGameAllTimeRank = 0;
char g_sGameGuid[64] = "";
long long g_int64AppStartTime = 0;
long long g_int64GameStartTime = 0;
bool g_bCheater = false;
CGameMgrOptions* g_pScoresGameMgr = nullptr;

int Scores_GetNumRuns()
{
    return g_pScoresGameMgr ? g_pScoresGameMgr->GetNumRuns() : 0;
}

int Scores_GetNumScoreSubmits()
{
    return g_pScoresGameMgr ? g_pScoresGameMgr->GetNumScoreSubmits() : 0;
}

void Scores_IncrementNumScoreSubmits()
{
    if (g_pScoresGameMgr)
        g_pScoresGameMgr->IncrementNumScoreSubmits();
}
