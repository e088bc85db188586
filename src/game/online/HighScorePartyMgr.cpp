// The Party high-score rows and what their tables add to the shared one: the order, which rows are
// posted and cached, and the items a row is posted and cached as.
#include "game/online/HighScorePartyMgr.h"

#include <cstdio>
#include <cstring>

#include "game/online/QorNetScores.h"
#include "game/kit/ScoreContext.h"
#include "game/kit/UtilsSystem.h"
#include "std/QorSystem.h"
#include "platform/win/WinUtils.h"

using namespace HighScoreUtil;

namespace {

// Lets callers leave out the best word, online ID or session id: a null becomes an empty string
// before it is copied. The name doesn't pass through here, because a null name is refused.
const char* OrEmpty(const char* s)
{
    return s ? s : "";
}

// Rows without a real session id belong to no party session the boards know.
bool HasSession(const CHighScorePartyEntry& e)
{
    // Two characters are the minimum, so an empty id and a single character such as "0" both count
    // as no session.
    return strlen(e.GetSessionID()) > 1;
}

} // namespace

// The type is set once, here. Clear leaves it alone, so even an unused slot of a table can tell
// which kind of row it holds.
CHighScorePartyEntry::CHighScorePartyEntry()
{
    m_nType = TYPE_PARTY;
    Clear();
}

CHighScorePartyEntry::~CHighScorePartyEntry()
{
    Term();
}

// Empties the row but keeps its type. Strings are ended at their first byte only, so the rest of
// each buffer keeps its old bytes.
void CHighScorePartyEntry::Clear()
{
    ClearBase();
    m_sName[0] = 0;
    m_nScore = 0;
    m_sBestWord[0] = 0;
    m_nRoundsPlayed = m_nMostPoints = m_nPhraseLetters = m_nMostWords = m_nBestWordMedals = 0;
    m_nRoundsPlayedAllTime = 0;
    m_nScoreAllTime = 0;
    m_nMostPointsAllTime = m_nPhraseLettersAllTime = m_nMostWordsAllTime = m_nBestWordMedalsAllTime = 0;
    m_sQorID[0] = 0;
    m_sSessionID[0] = 0;
}

// All checks come before the first write, so a refused call leaves the row as it was. The digit
// test looks at the first character alone: "0" and "0abc" are both refused. An empty name passes
// here and is turned away by the table's AddEntry. The all-time figures are stored unchecked.
bool CHighScorePartyEntry::Init(const char* sName, long long nScore, const char* sBestWord, int nRoundsPlayed,
    int nMostPoints, int nPhraseLetters, int nMostWords, int nBestWordMedals, long long nScoreAllTime,
    int nRoundsPlayedAllTime, int nMostPointsAllTime, int nPhraseLettersAllTime, int nMostWordsAllTime,
    int nBestWordMedalsAllTime, const char* sQorID, const char* sGameGuid, const char* sInstallGuid,
    long long nProgramStart, long long nGameStart, long long nGameEnd, int nSuccessfulPostsDaily,
    int nSuccessfulPostsAllTime, const char* sSessionID)
{
    if (!sName || sName[0] == '0' || nScore < 0)
        return false;
    qor_strncpy(m_sName, sName, sizeof(m_sName));
    m_nScore = nScore;
    qor_strncpy(m_sBestWord, OrEmpty(sBestWord), sizeof(m_sBestWord));
    m_nRoundsPlayed = nRoundsPlayed;
    m_nMostPoints = nMostPoints;
    m_nPhraseLetters = nPhraseLetters;
    m_nMostWords = nMostWords;
    m_nBestWordMedals = nBestWordMedals;
    m_nScoreAllTime = nScoreAllTime;
    m_nRoundsPlayedAllTime = nRoundsPlayedAllTime;
    m_nMostPointsAllTime = nMostPointsAllTime;
    m_nPhraseLettersAllTime = nPhraseLettersAllTime;
    m_nMostWordsAllTime = nMostWordsAllTime;
    m_nBestWordMedalsAllTime = nBestWordMedalsAllTime;
    qor_strncpy(m_sQorID, OrEmpty(sQorID), sizeof(m_sQorID));
    qor_strncpy(m_sSessionID, OrEmpty(sSessionID), sizeof(m_sSessionID));
    SetBase(sGameGuid, sInstallGuid, nProgramStart, nGameStart, nGameEnd, nSuccessfulPostsDaily,
        nSuccessfulPostsAllTime);
    return true;
}

bool CHighScorePartyEntry::Init(const CHighScorePartyEntry* p)
{
    if (!p)
        return false;
    // Copying a row onto itself succeeds without touching it.
    if (p == this)
        return true;
    // The type belongs to the object and not to its figures, so it is put back after the
    // assignment of the whole row.
    int type = m_nType;
    *this = *p;
    m_nType = type;
    return true;
}

bool CHighScorePartyEntry::IsSame(CHighScoreEntryBase* pEntry)
{
    // The type test has to come before the cast: it proves that the other row really is a party
    // row.
    if (!pEntry || pEntry->GetType() != m_nType)
        return false;
    CHighScorePartyEntry* o = static_cast<CHighScorePartyEntry*>(pEntry);
    // The best word, the all-time figures and the ids take no part, so rows that differ only in
    // those count as the same. Names are compared with case.
    return o->m_nScore == m_nScore && o->m_nRoundsPlayed == m_nRoundsPlayed
        && o->m_nMostPoints == m_nMostPoints && o->m_nPhraseLetters == m_nPhraseLetters
        && o->m_nMostWords == m_nMostWords && strcmp(o->m_sName, m_sName) == 0
        && o->m_nBestWordMedals == m_nBestWordMedals;
}

// Builds the row in the first unused slot, just past the counted ones, and raises the count only
// once Init has accepted it. A full table refuses the row and drops nothing to make room, so the
// caller frees a place first. SortEntries may then move the row, so the slot no longer stands for
// it afterwards.
bool CHighScorePartyMgr::AddEntry(const char* sName, long long nScore, const char* sBestWord,
    int nRoundsPlayed, int nMostPoints, int nPhraseLetters, int nMostWords, int nBestWordMedals,
    long long nScoreAllTime, int nRoundsPlayedAllTime, int nMostPointsAllTime, int nPhraseLettersAllTime,
    int nMostWordsAllTime, int nBestWordMedalsAllTime, const char* sQorID, const char* sGameGuid,
    const char* sInstallGuid, long long nProgramStart, long long nGameStart, long long nGameEnd,
    int nSuccessfulPostsDaily, int nSuccessfulPostsAllTime, const char* sSessionID)
{
    if (!sName || !*sName || IsFull())
        return false;
    CHighScorePartyEntry& slot = m_Entries[m_nNumEntries];
    if (!slot.Init(sName, nScore, sBestWord, nRoundsPlayed, nMostPoints, nPhraseLetters, nMostWords,
            nBestWordMedals, nScoreAllTime, nRoundsPlayedAllTime, nMostPointsAllTime, nPhraseLettersAllTime,
            nMostWordsAllTime, nBestWordMedalsAllTime, sQorID, sGameGuid, sInstallGuid, nProgramStart,
            nGameStart, nGameEnd, nSuccessfulPostsDaily, nSuccessfulPostsAllTime, sSessionID)) {
        // The count hasn't been raised, so the table's rows and their order are unchanged.
        slot.Clear();
        return false;
    }
    m_nNumEntries++;
    SortEntries();
    return true;
}

// Tells whether a result would earn a place. While there is room, or the table is empty, every
// result does. In a full table it is measured against the last row, and a complete tie is enough:
// against 500 points in 6 rounds, 501 in 1 round and 500 in 6 pass, while 500 in 5 doesn't.
bool CHighScorePartyMgr::IsHighScore(long long nScore, int nRoundsPlayed)
{
    if (m_nNumEntries < m_nMaxEntries || m_nNumEntries == 0)
        return true;
    const CHighScorePartyEntry& last = m_Entries[m_nNumEntries - 1];
    if (last.GetScore() != nScore)
        return last.GetScore() < nScore;
    return last.GetRoundsPlayed() <= nRoundsPlayed;
}

// True when b belongs above a. The comparison is strict, so two rows equal in score and rounds
// give false both ways round and SortEntries doesn't swap them. With 300 points each, 5 rounds
// outrank 4. The flag chosen at Init decides which pair of figures counts, and the two pairs are
// never mixed.
bool CHighScorePartyMgr::Outranks(const CHighScorePartyEntry& b, const CHighScorePartyEntry& a) const
{
    if (m_bSortAllTime)
        return b.GetScoreAllTime() > a.GetScoreAllTime()
            || (b.GetScoreAllTime() == a.GetScoreAllTime()
                && b.GetRoundsPlayedAllTime() > a.GetRoundsPlayedAllTime());
    return b.GetScore() > a.GetScore()
        || (b.GetScore() == a.GetScore() && b.GetRoundsPlayed() > a.GetRoundsPlayed());
}

void CHighScorePartyMgr::AddSessionItems(CQorNetScores* c, int item, const CHighScorePartyEntry& e)
{
    c->AddEntryItem(item, WIRE_ROW_SCORE, e.GetScore());
    c->AddEntryItem(item, WIRE_ROW_BESTWORD, e.GetBestWord());
    c->AddEntryItem(item, WIRE_ROW_ROUNDSPLAYED, e.GetRoundsPlayed());
    c->AddEntryItem(item, WIRE_ROW_MOSTPOINTS, e.GetMostPoints());
    c->AddEntryItem(item, WIRE_ROW_PHRASELETTERS, e.GetPhraseLetters());
    c->AddEntryItem(item, WIRE_ROW_MOSTWORDS, e.GetMostWords());
    c->AddEntryItem(item, WIRE_ROW_BESTWORDMEDALS, e.GetBestWordMedals());
}

// Daily and all-time are judged separately, each by its own score: a session that brought no
// points can still carry the player's career total to the all-time board.
bool CHighScorePartyMgr::PostsDaily(const CHighScorePartyEntry& e) const
{
    return HasSession(e) && e.GetScore() > 0;
}

bool CHighScorePartyMgr::PostsAllTime(const CHighScorePartyEntry& e) const
{
    return HasSession(e) && e.GetScoreAllTime() > 0;
}

// Stricter than either board, since both scores must be above zero. It is the same test ReadEntry
// applies to a cached row, so a change to one has to be made in the other.
bool CHighScorePartyMgr::IsCached(const CHighScorePartyEntry& e) const
{
    return e.GetScore() > 0 && e.GetScoreAllTime() > 0 && HasSession(e);
}

// An all-time put sends the career figures under the same item names a daily put uses for the
// session's, so ReadEntry can read either board in one way. The best word goes out with the
// session figures only.
void CHighScorePartyMgr::AddPutItems(
    CQorNetScores* c, int item, const CHighScorePartyEntry& e, bool allTime, int64_t* submits)
{
    c->AddEntryItem(item, WIRE_FIELD_NAME, e.GetName());
    if (allTime) {
        c->AddEntryItem(item, WIRE_ROW_SCORE, e.GetScoreAllTime());
        c->AddEntryItem(item, WIRE_ROW_ROUNDSPLAYED, e.GetRoundsPlayedAllTime());
        c->AddEntryItem(item, WIRE_ROW_MOSTPOINTS, e.GetMostPointsAllTime());
        c->AddEntryItem(item, WIRE_ROW_PHRASELETTERS, e.GetPhraseLettersAllTime());
        c->AddEntryItem(item, WIRE_ROW_MOSTWORDS, e.GetMostWordsAllTime());
        c->AddEntryItem(item, WIRE_ROW_BESTWORDMEDALS, e.GetBestWordMedalsAllTime());
    } else
        AddSessionItems(c, item, e);
    c->AddEntryItem(item, WIRE_ROW_QORID, e.GetQorID());
    AddGameItems(c, item, e);
    // This advances the submit number, so it is called once for each row sent.
    AddRunItems(c, item, submits);
    c->AddEntryItem(item, WIRE_ROW_SESSIONID, e.GetSessionID());
}

// The cache keeps both sets of figures side by side, the career ones under names of their own,
// together with the post counts. An item added here must also be read in the cached part of
// ReadEntry, or it is lost at the next load.
void CHighScorePartyMgr::AddCacheItems(CQorNetScores* c, int item, const CHighScorePartyEntry& e)
{
    c->AddEntryItem(item, WIRE_FIELD_NAME, e.GetName());
    AddSessionItems(c, item, e);
    c->AddEntryItem(item, WIRE_ROW_SCOREALLTIME, e.GetScoreAllTime());
    c->AddEntryItem(item, WIRE_ROW_ROUNDSPLAYEDALLTIME, e.GetRoundsPlayedAllTime());
    c->AddEntryItem(item, WIRE_ROW_MOSTPOINTSALLTIME, e.GetMostPointsAllTime());
    c->AddEntryItem(item, WIRE_ROW_PHRASELETTERSALLTIME, e.GetPhraseLettersAllTime());
    c->AddEntryItem(item, WIRE_ROW_MOSTWORDSALLTIME, e.GetMostWordsAllTime());
    c->AddEntryItem(item, WIRE_ROW_BESTWORDMEDALSALLTIME, e.GetBestWordMedalsAllTime());
    c->AddEntryItem(item, WIRE_ROW_QORID, e.GetQorID());
    AddGameItems(c, item, e);
    AddPostItems(c, item, e);
    c->AddEntryItem(item, WIRE_ROW_SESSIONID, e.GetSessionID());
}

// Turns one numbered item of the client's text back into a row. The items common to boards and
// cache are read first, then the two cases part.
void CHighScorePartyMgr::ReadEntry(CQorNetScores* c, int item, bool cached)
{
    // The buffers are as large as the row's own fields, so a text that fits here also fits the
    // row.
    char name[WIRE_SCORES_NAME_MAX + 1], bestWord[32], qorID[64], sessionID[64];
    c->GetEntryItem(item, WIRE_FIELD_NAME, name, sizeof(name));
    long long score = c->GetEntryItemInt64(item, WIRE_ROW_SCORE, 0);
    c->GetEntryItem(item, WIRE_ROW_BESTWORD, bestWord, sizeof(bestWord));
    int rounds = c->GetEntryItemInt(item, WIRE_ROW_ROUNDSPLAYED, 0);
    int mostPoints = c->GetEntryItemInt(item, WIRE_ROW_MOSTPOINTS, 0);
    int phraseLetters = c->GetEntryItemInt(item, WIRE_ROW_PHRASELETTERS, 0);
    int mostWords = c->GetEntryItemInt(item, WIRE_ROW_MOSTWORDS, 0);
    int bestWordMedals = c->GetEntryItemInt(item, WIRE_ROW_BESTWORDMEDALS, 0);
    c->GetEntryItem(item, WIRE_ROW_QORID, qorID, sizeof(qorID));
    GameItems g;
    ReadGameItems(c, item, &g);
    c->GetEntryItem(item, WIRE_ROW_SESSIONID, sessionID, sizeof(sessionID));
    // The board's figures fill both sets, so the table sorts alike whichever set it ranks by. Post
    // counts start at 0. A score of 0 is let through, which leaves it to AddEntry to turn away an
    // item with an empty name.
    if (!cached) {
        // A board's row carries one set of figures: the board's own.
        if (score >= 0)
            AddEntry(name, score, bestWord, rounds, mostPoints, phraseLetters, mostWords, bestWordMedals,
                score, rounds, mostPoints, phraseLetters, mostWords, bestWordMedals, qorID, g.sGameGuid,
                g.sInstallGuid, g.nProgramStart, g.nGameStart, g.nGameEnd, 0, 0, sessionID);
        return;
    }
    long long scoreAll = c->GetEntryItemInt64(item, WIRE_ROW_SCOREALLTIME, 0);
    int roundsAll = c->GetEntryItemInt(item, WIRE_ROW_ROUNDSPLAYEDALLTIME, 0);
    int mostPointsAll = c->GetEntryItemInt(item, WIRE_ROW_MOSTPOINTSALLTIME, 0);
    int phraseLettersAll = c->GetEntryItemInt(item, WIRE_ROW_PHRASELETTERSALLTIME, 0);
    int mostWordsAll = c->GetEntryItemInt(item, WIRE_ROW_MOSTWORDSALLTIME, 0);
    int bestWordMedalsAll = c->GetEntryItemInt(item, WIRE_ROW_BESTWORDMEDALSALLTIME, 0);
    // The counts carry on across runs: a row saved after two daily posts can be sent to that board
    // once more, not three times.
    int daily = c->GetEntryItemInt(item, WIRE_ROW_POSTSDAILY, 0);
    int allTime = c->GetEntryItemInt(item, WIRE_ROW_POSTSALLTIME, 0);
    // Saving leaves gaps in the item numbers where a row wasn't cached. A missing score reads as
    // 0, so such a gap adds no row.
    if (score > 0 && scoreAll > 0 && strlen(sessionID) > 1)
        AddEntry(name, score, bestWord, rounds, mostPoints, phraseLetters, mostWords, bestWordMedals,
            scoreAll, roundsAll, mostPointsAll, phraseLettersAll, mostWordsAll, bestWordMedalsAll, qorID,
            g.sGameGuid, g.sInstallGuid, g.nProgramStart, g.nGameStart, g.nGameEnd, daily, allTime,
            sessionID);
}

CHighScorePartyMgr g_aryHighScoreMgrsParty[3];
// The index is period * 3 + mode, with periods local, daily, all-time and modes Classic, Strategy,
// Party. Daily Strategy is 1 * 3 + 1 = 4, which is g_aryHighScoreMgrsRegularAll[3]. Only addresses
// are stored, so it doesn't matter whether the tables in the other source file have been
// constructed yet.
CHighScoreMgrBase* const g_aryHighScoresAllTypes[9] = {
    &g_aryHighScoreMgrsRegularAll[0],
    &g_aryHighScoreMgrsRegularAll[1],
    &g_aryHighScoreMgrsParty[0],
    &g_aryHighScoreMgrsRegularAll[2],
    &g_aryHighScoreMgrsRegularAll[3],
    &g_aryHighScoreMgrsParty[1],
    &g_aryHighScoreMgrsRegularAll[4],
    &g_aryHighScoreMgrsRegularAll[5],
    &g_aryHighScoreMgrsParty[2],
};
