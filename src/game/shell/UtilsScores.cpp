// The finished game's high-score rows; see UtilsScores.h.
#include "game/shell/UtilsScores.h"

#include <cstdio>
#include <cstring>

#include "game/online/HighScoreMgr.h"
#include "game/online/HighScorePartyMgr.h"
#include "game/online/NetPlayerMgr.h"
#include "game/online/PartyComm.h"
#include "game/kit/ScoreContext.h"
#include "game/puzzle/GameStats.h"
#include "game/puzzle/LetterChain.h"
#include "game/puzzle/PlayRound.h"
#include "game/kit/GameMgrOptions.h"
#include "game/kit/User.h"
#include "std/QorSystem.h"

CHighScorePartyEntry g_newPartyEntryDaily;
CHighScorePartyEntry g_newPartyEntryAllTime;
int g_nLastGameLocalRank = 0;
bool g_bJustFinishedPartyGame = false;

void Utils_LoadLocalScoreTables(const char* storeName)
{
    g_aryHighScoresLocal[0].Init("classic", false, 25);
    g_aryHighScoresLocal[0].LoadEntries(storeName, "Scores0");
    g_aryHighScoresLocal[1].Init("strategy", true, 25);
    g_aryHighScoresLocal[1].LoadEntries(storeName, "Scores1");
    g_aryHighScoreMgrsParty[0].Init("party", false, 25);
    g_aryHighScoreMgrsParty[0].LoadEntries(storeName, "Scores2");
}

void Utils_SaveLocalScoreTables(const char* storeName)
{
    g_aryHighScoresLocal[0].SaveEntries(storeName, "Scores0");
    g_aryHighScoresLocal[1].SaveEntries(storeName, "Scores1");
    g_aryHighScoreMgrsParty[0].SaveEntries(storeName, "Scores2");
}

namespace {

void BestWord(char* out, int size)
{
    const char* best = CLetterChain::GetBestGameWordString();
    snprintf(out, (size_t)size, "%s", best && *best ? best : "none");
}

CHighScoreEntryBase* FindGame(CHighScoreMgr* table)
{
    for (int i = 0; i < table->GetNumEntries(); i++) {
        CHighScoreEntry* entry = table->GetEntryAtIndex(i);
        if (entry && !strcmp(entry->GetGameGuid(), g_sGameGuid))
            return entry;
    }
    return nullptr;
}

CHighScoreEntryBase* FindGame(CHighScorePartyMgr* table)
{
    for (int i = 0; i < table->GetNumEntries(); i++) {
        CHighScorePartyEntry* entry = table->GetEntryAtIndex(i);
        if (entry && !strcmp(entry->GetGameGuid(), g_sGameGuid))
            return entry;
    }
    return nullptr;
}

// A party seat's figures as the high-score row lists them.
struct PartySeatStats_struct {
    long long nScore;
    int nRoundsPlayed;
    int nMostPoints;
    int nPhraseLetters;
    int nMostWords;
    int nBestWordMedals;
};

PartySeatStats_struct SeatFigures(CNetPlayerStats& s)
{
    return { (long long)s.GetScore(), s.GetRoundsPlayed(), s.GetMostPoints(), s.GetPhraseLetters(), s.GetMostWords(),
        s.GetBestWords() };
}

int AddPartyRow(const char* name)
{
    CHighScorePartyMgr* table = &g_aryHighScoreMgrsParty[0];
    // The local seat's session as the server counted it (a round still in play adds nothing), and
    // its lifetime record before the session, as the server sent it to the lobby.
    PartySeatStats_struct game = {}, life = {};
    if (CNetPlayer* seat = g_NetPlayerMgr.GetLocalPlayer()) {
        CNetPlayerStats counted = g_NetPlayerMgr.GetLocalCountedStats();
        game = SeatFigures(counted);
        life = SeatFigures(seat->GetLifeStats());
    }
    PartySeatStats_struct total = { life.nScore + game.nScore, life.nRoundsPlayed + game.nRoundsPlayed,
        life.nMostPoints + game.nMostPoints, life.nPhraseLetters + game.nPhraseLetters,
        life.nMostWords + game.nMostWords, life.nBestWordMedals + game.nBestWordMedals };
    char best[256];
    BestWord(best, sizeof(best));
    long long now = (long long)Qor_GetSystemTime();
    if (table->IsFull())
        table->RemoveHiddenEntry();
    auto row = [&](const PartySeatStats_struct& a, const PartySeatStats_struct& b, CHighScorePartyEntry* into) {
        if (into)
            return into->Init(name, a.nScore, best, a.nRoundsPlayed, a.nMostPoints, a.nPhraseLetters,
                a.nMostWords, a.nBestWordMedals, b.nScore, b.nRoundsPlayed, b.nMostPoints, b.nPhraseLetters,
                b.nMostWords, b.nBestWordMedals, g_User.GetQorID(), g_sGameGuid, g_sAppGuid,
                g_int64AppStartTime, g_int64GameStartTime, now, 0, 0, g_sPartySessionID);
        return table->AddEntry(name, a.nScore, best, a.nRoundsPlayed, a.nMostPoints, a.nPhraseLetters,
            a.nMostWords, a.nBestWordMedals, b.nScore, b.nRoundsPlayed, b.nMostPoints, b.nPhraseLetters,
            b.nMostWords, b.nBestWordMedals, g_User.GetQorID(), g_sGameGuid, g_sAppGuid, g_int64AppStartTime,
            g_int64GameStartTime, now, 0, 0, g_sPartySessionID);
    };
    row(game, total, nullptr);
    row(total, total, &g_newPartyEntryAllTime);
    row(game, game, &g_newPartyEntryDaily);
    g_pLastGameEntry = FindGame(table);
    g_bJustFinishedPartyGame = true;
    return 1;
}

} // namespace

int Utils_GetScoresIndexForMode(int mode, int)
{
    return mode == PLAYMODE_CLASSIC ? 0 : 1;
}

CHighScoreMgr* Utils_GetScoresForMode(int mode, int level)
{
    return &g_aryHighScoresLocal[Utils_GetScoresIndexForMode(mode, level)];
}

int Utils_AddScoreName(const char* name, bool)
{
    if (!name || !*name)
        return 0;
    int result;
    if (g_nPlayMode == PLAYMODE_PARTY) {
        result = AddPartyRow(name);
    } else {
        CHighScoreMgr* table = Utils_GetScoresForMode(g_nPlayMode, g_nLevel);
        if (!table)
            return 0;
        int average = (int)(g_GameStats.GetAverageTotalWordLength() * 100.0f);
        char best[256];
        BestWord(best, sizeof(best));
        long long now = (long long)Qor_GetSystemTime();
        if (table->IsFull())
            table->RemoveHiddenEntry();
        table->AddEntry(name, g_nScore, best, g_nLevel, average, g_sGameGuid, g_sAppGuid, g_int64AppStartTime,
            g_int64GameStartTime, now, 0, 0);
        g_pLastGameEntry = FindGame(table);
        result = 1;
    }
    g_nLastGameAllTimeRank = 0;
    g_nLastGameDailyRank = 0;
    g_nLastGameLocalRank = 0;
    return result;
}

int Utils_RenameScore(const char* name)
{
    if (!name || !*name || g_nPlayMode == PLAYMODE_PARTY)
        return Utils_AddScoreName(name, false);
    CHighScoreMgr* table = Utils_GetScoresForMode(g_nPlayMode, g_nLevel);
    CHighScoreEntry* row = table ? static_cast<CHighScoreEntry*>(FindGame(table)) : nullptr;
    if (!row)
        return Utils_AddScoreName(name, false);
    // The figures come from a copy: the row's own texts are written over as they are read.
    CHighScoreEntry was;
    was.Init(row);
    if (!row->Init(name, was.GetScore(), was.GetBestWord(), was.GetRound(), was.GetAvgWordLen(), was.GetGameGuid(),
            was.GetInstallGuid(), was.GetProgramStart(), was.GetGameStart(), was.GetGameEnd(),
            was.GetSuccessfulPostsDaily(), was.GetSuccessfulPostsAllTime())) {
        row->Init(&was);
        return 0;
    }
    g_pLastGameEntry = row;
    g_nLastGameAllTimeRank = 0;
    g_nLastGameDailyRank = 0;
    g_nLastGameLocalRank = 0;
    return 1;
}

int Utils_FindLastGameLocalRank(int mode)
{
    if (!g_pLastGameEntry)
        return 0;
    CHighScoreMgr* table = Utils_GetScoresForMode(mode, 0);
    int rank = 0; // the last row that matches, as the table is read top down
    for (int i = 0; i < 20 && i < table->GetNumEntries(); i++)
        if (!strcmp(table->GetEntryAtIndex(i)->GetGameGuid(), g_pLastGameEntry->GetGameGuid()))
            rank = i + 1;
    return rank;
}
