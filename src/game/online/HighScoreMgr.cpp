// The Classic and Strategy high-score rows and what their tables add to the shared one: the order,
// the items a row is posted and cached as, and the phrase ratings a put carries.
#include "game/online/HighScoreMgr.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "game/online/QorNetScores.h"
#include "core/web/WebWire.h"
#include "game/puzzle/PhraseMgr.h"
#include "platform/win/WinUtils.h"

namespace {

// Stores score rows, ranks them, and turns them into request or cache items and back. A row enters
// through AddEntry(), called directly or by ReadEntry(), is built in the first free slot and is
// then sorted into place. IsHighScore() relies on that sorting, since it compares only with the
// last row. Puts and cache writes share the same row and game items, then differ: a put adds run
// items and phrase ratings, a cache write adds post items. Building a put also changes
// g_PhraseMgr, because ratings that fit the text are reset there.
const char* OrEmpty(const char* s)
{
    return s ? s : "";
}

} // namespace

CHighScoreEntry::CHighScoreEntry()
{
    // IsSame() checks this tag before it casts, so it must match the class.
    m_nType = TYPE_REGULAR;
    Clear();
}

CHighScoreEntry::~CHighScoreEntry()
{
    Term();
}

void CHighScoreEntry::Clear()
{
    ClearBase();
    m_sName[0] = 0;
    m_nScore = 0;
    m_sBestWord[0] = 0;
    m_nRound = 0;
    m_nAvgWordLen = 0;
}

// A null name or a negative score is refused before anything is written, so the row keeps its old
// contents. A score of 0 is accepted, and a null best word is stored as an empty one.
bool CHighScoreEntry::Init(const char* sName, int nScore, const char* sBestWord, int nRound, int nAvgWordLen,
    const char* sGameGuid, const char* sInstallGuid, long long nProgramStart, long long nGameStart,
    long long nGameEnd, int nSuccessfulPostsDaily, int nSuccessfulPostsAllTime)
{
    if (!sName || sName[0] == '0' || nScore < 0)
        return false;
    qor_strncpy(m_sName, sName, sizeof(m_sName));
    m_nScore = nScore;
    qor_strncpy(m_sBestWord, OrEmpty(sBestWord), sizeof(m_sBestWord));
    m_nRound = nRound;
    m_nAvgWordLen = nAvgWordLen;
    SetBase(sGameGuid, sInstallGuid, nProgramStart, nGameStart, nGameEnd, nSuccessfulPostsDaily,
        nSuccessfulPostsAllTime);
    return true;
}

bool CHighScoreEntry::Init(const CHighScoreEntry* p)
{
    if (!p)
        return false;
    // Copying a row onto itself must stop here, as memcpy() does not allow source and destination
    // to overlap.
    if (p == this)
        return true;
    CopyBase(*p);
    memcpy(m_sName, p->m_sName, sizeof(m_sName));
    m_nScore = p->m_nScore;
    memcpy(m_sBestWord, p->m_sBestWord, sizeof(m_sBestWord));
    m_nRound = p->m_nRound;
    m_nAvgWordLen = p->m_nAvgWordLen;
    return true;
}

// Compares the result only, not the game's identifiers, times or post counts. Two different games
// with equal name, score, round, best word and average therefore count as the same.
bool CHighScoreEntry::IsSame(CHighScoreEntryBase* pEntry)
{
    if (!pEntry || pEntry->GetType() != m_nType)
        return false;
    CHighScoreEntry* o = static_cast<CHighScoreEntry*>(pEntry);
    return o->m_nScore == m_nScore && o->m_nRound == m_nRound && o->m_nAvgWordLen == m_nAvgWordLen
        && strcmp(o->m_sName, m_sName) == 0 && strcmp(o->m_sBestWord, m_sBestWord) == 0;
}

bool CHighScoreMgr::AddEntry(const char* sName, int nScore, const char* sBestWord, int nRound,
    int nAvgWordLen, const char* sGameGuid, const char* sInstallGuid, long long nProgramStart,
    long long nGameStart, long long nGameEnd, int nSuccessfulPostsDaily, int nSuccessfulPostsAllTime)
{
    // A full table refuses the row instead of dropping its lowest one, so the caller has to make
    // room first.
    if (!sName || !*sName || IsFull())
        return false;
    // The row is built just past the live ones and the count rises only after Init() succeeds, so
    // a refused row never becomes part of the table.
    CHighScoreEntry& slot = m_Entries[m_nNumEntries];
    if (!slot.Init(sName, nScore, sBestWord, nRound, nAvgWordLen, sGameGuid, sInstallGuid, nProgramStart,
            nGameStart, nGameEnd, nSuccessfulPostsDaily, nSuccessfulPostsAllTime)) {
        slot.Clear();
        return false;
    }
    m_nNumEntries++;
    SortEntries();
    return true;
}

bool CHighScoreMgr::IsHighScore(int nScore, int nRound)
{
    // The second test matters when the maximum is 0: without it an empty table would go on to read
    // the row at index -1.
    if (m_nNumEntries < m_nMaxEntries || m_nNumEntries == 0)
        return true;
    const CHighScoreEntry& last = m_Entries[m_nNumEntries - 1];
    if (last.GetScore() != nScore)
        return last.GetScore() < nScore;
    // A full tie qualifies. If the last row has 500 points in round 4, then 500 in round 4 passes,
    // 500 in round 3 does not, and 501 passes in any round.
    return last.GetRound() <= nRound;
}

// Writes pairs as id-rating joined by plus signs: ratings 3 for phrase 12 and 5 for phrase 40
// become "12-3+40-5". Returns false, with the text empty if there is a buffer, when no pair was
// written.
bool CHighScoreMgr::GetRatingsData(char* sBuf, int nBufSize)
{
    if (!sBuf || nBufSize <= 0)
        return false;
    sBuf[0] = 0;
    // A pair is two 4-byte integers, so 8000 bytes hold 1000 pairs, the same limit the count is
    // held to below.
    const int kPairsSize = 8000;
    unsigned char* pairs = new (std::nothrow) unsigned char[kPairsSize];
    if (!pairs)
        return false;
    // The ratings are read first and only those that fit the text are then reset, so a rating that
    // does not fit waits for the next put instead of being lost.
    int n = g_PhraseMgr.DumpPhraseRatings(pairs, kPairsSize);
    if (n > 1000)
        n = 1000;
    int used = 0;
    int fitted = 0;
    for (int i = 0; i < n; ++i) {
        int32_t id, rating;
        // memcpy() reads the integers from a byte buffer without relying on its alignment or type.
        memcpy(&id, pairs + 8 * i, 4);
        memcpy(&rating, pairs + 8 * i + 4, 4);
        // The longest pair, a plus sign and two 11-character negative numbers around the dash,
        // takes 24 characters and a terminator.
        char pair[32];
        int len = snprintf(pair, sizeof(pair), i == 0 ? "%i-%i" : "+%i-%i", (int)id, (int)rating);
        // Using >= keeps a byte for the terminator: with a size of 10 and 4 used, 5 more
        // characters fit but 6 do not. Stopping, not skipping, keeps the written pairs an unbroken
        // run from the front.
        if (used + len >= nBufSize)
            break;
        memcpy(sBuf + used, pair, len + 1);
        used += len;
        fitted++;
    }
    // Only a count is passed, so this resets the right ratings only if it walks them in the same
    // order as the first call. The text is already built, so pairs can be overwritten.
    if (fitted > 0)
        g_PhraseMgr.DumpPhraseRatingsAndReset(pairs, kPairsSize, fitted);
    delete[] pairs;
    return fitted > 0;
}

// True when the first argument ranks higher. The comparison is strict, so rows equal in score and
// round do not outrank each other in either order.
bool CHighScoreMgr::Outranks(const CHighScoreEntry& b, const CHighScoreEntry& a) const
{
    return b.GetScore() > a.GetScore() || (b.GetScore() == a.GetScore() && b.GetRound() > a.GetRound());
}

void CHighScoreMgr::AddRowItems(CQorNetScores* c, int item, const CHighScoreEntry& e)
{
    c->AddEntryItem(item, WIRE_FIELD_NAME, e.GetName());
    c->AddEntryItem(item, WIRE_ROW_SCORE, e.GetScore());
    c->AddEntryItem(item, WIRE_ROW_BESTWORD, e.GetBestWord());
    c->AddEntryItem(item, WIRE_ROW_ROUND, e.GetRound());
    c->AddEntryItem(item, WIRE_ROW_AVGWORDLENGTH, e.GetAvgWordLen());
}

void CHighScoreMgr::AddPutItems(CQorNetScores* c, int item, const CHighScoreEntry& e, bool, int64_t* submits)
{
    AddRowItems(c, item, e);
    AddGameItems(c, item, e);
    AddRunItems(c, item, submits);
    char text[1024];
    // Ratings sent with this row are gone from later calls, so a second row in the same put
    // carries only those left over. With none to send, the item is left out.
    if (GetRatingsData(text, sizeof(text)))
        c->AddEntryItem(item, WIRE_ROW_RATINGS, text);
}

void CHighScoreMgr::AddCacheItems(CQorNetScores* c, int item, const CHighScoreEntry& e)
{
    AddRowItems(c, item, e);
    AddGameItems(c, item, e);
    AddPostItems(c, item, e);
}

void CHighScoreMgr::ReadEntry(CQorNetScores* c, int item, bool cached)
{
    char name[WIRE_SCORES_NAME_MAX + 1], bestWord[32];
    c->GetEntryItem(item, WIRE_FIELD_NAME, name, sizeof(name));
    int score = c->GetEntryItemInt(item, WIRE_ROW_SCORE, 0);
    c->GetEntryItem(item, WIRE_ROW_BESTWORD, bestWord, sizeof(bestWord));
    int round = c->GetEntryItemInt(item, WIRE_ROW_ROUND, 0);
    int avg = c->GetEntryItemInt(item, WIRE_ROW_AVGWORDLENGTH, 0);
    GameItems g;
    ReadGameItems(c, item, &g);
    // Post counts are taken only from cached rows; a row from elsewhere starts at 0 for both.
    int daily = cached ? c->GetEntryItemInt(item, WIRE_ROW_POSTSDAILY, 0) : 0;
    int allTime = cached ? c->GetEntryItemInt(item, WIRE_ROW_POSTSALLTIME, 0) : 0;
    if (score >= 0)
        AddEntry(name, score, bestWord, round, avg, g.sGameGuid, g.sInstallGuid, g.nProgramStart,
            g.nGameStart, g.nGameEnd, daily, allTime);
}

// One array seen through three pointers, each covering two tables: local is 0 and 1, daily 2 and
// 3, all-time 4 and 5. An index of 2 on the local pointer would reach the first daily table.
CHighScoreMgr g_aryHighScoreMgrsRegularAll[6];
CHighScoreMgr* const g_aryHighScoresLocal = &g_aryHighScoreMgrsRegularAll[0];
CHighScoreMgr* const g_aryHighScoresDaily = &g_aryHighScoreMgrsRegularAll[2];
CHighScoreMgr* const g_aryHighScoresAllTime = &g_aryHighScoreMgrsRegularAll[4];
