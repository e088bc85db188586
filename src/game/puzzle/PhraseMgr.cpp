// The game's library of hidden phrases: slots, lookups, bulk changes, ratings and the phrase pick.
#include "game/puzzle/PhraseMgr.h"

#include <cstring>

#include "std/LogHook.h"
#include "std/QorRandom.h"

// Keeps phrases in a fixed array and finds them by walking it, so empty slots can lie between
// filled ones and validity is tested slot by slot. The loading forms of Init empty the library,
// then add records through AddPhrase, which takes the lowest empty slot and, when there is none,
// drops a most played phrase. The search for room starts at m_nFreeFrom, so code that empties a
// slot must lower that mark. GetRandomPhrase prefers low use counts and raises the count of the
// phrase it returns, which is what rotates play through the library.
CPhraseMgr g_PhraseMgr;
CPhraseMgr g_PhrasePackMgr;

namespace {

const int kNoUses = 99999; // the lowest use count of an empty library

// Copies at most max characters and then the terminator, so dst needs max + 1 bytes.
void CopyBounded(char* dst, const char* src, int max)
{
    int i = 0;
    for (; i < max && src[i] != 0; ++i)
        dst[i] = src[i];
    dst[i] = 0;
}

} // namespace

CPhraseMgr::~CPhraseMgr()
{
    Term();
}

void CPhraseMgr::Clear()
{
    // Counted up, not zeroed with the rest, so a number taken earlier no longer matches.
    ++m_nGeneration;
    m_bValid = false;
    for (int i = 0; i < PHRASE_MAX_SLOTS; ++i)
        m_aryPhrases[i].Clear();
    m_nNewPhrases = 0;
    m_nLastPicked = 0;
    m_sLastCategory[0] = 0;
    m_nLargestServerID = 0;
    m_nFreeFrom = 0;
}

bool CPhraseMgr::Init()
{
    Clear();
    m_bValid = true;
    return true;
}

bool CPhraseMgr::Init(const char* path)
{
    if (path == nullptr)
        return false;
    // The loader only adds to what is there, so the old phrases have to go first. A null path
    // returns before this and leaves them alone.
    Init();
    if (LoadPhrasesFromFile(path) > 0)
        return true;
    // A load that adds nothing leaves an empty library marked not valid, which SavePhrasesToFile
    // refuses to write.
    m_bValid = false;
    return false;
}

bool CPhraseMgr::Init(unsigned char* image, unsigned long length)
{
    if (image == nullptr)
        return false;
    Init();
    if (LoadPhrasesFromMem(image, length) > 0)
        return true;
    m_bValid = false;
    return false;
}

void CPhraseMgr::Term()
{
    RemoveAllPhrases();
    Clear();
}

CPhrase* CPhraseMgr::AddPhrase(
    DWORD id, const char* category, const char* phrase, const char* credit, int flags)
{
    // This id stands for an empty slot or a failed lookup, so no phrase may carry it.
    if (id == PHRASE_NO_ID)
        return nullptr;
    int index = GetAvailableIndex();
    if (index < 0) {
        // Fails when no phrase has been played yet; the second search then finds nothing and the
        // new phrase is turned away.
        RemoveOldestPhrase();
        index = GetAvailableIndex();
        if (index < 0)
            return nullptr;
    }
    CPhrase* slot = &m_aryPhrases[index];
    if (slot->Init(id, category, phrase, credit, (DWORD)flags)) {
        // The slot was the lowest empty one and is now filled, so the mark can move past it.
        m_nFreeFrom = index + 1;
        return slot;
    }
    // A phrase the board cannot show whole (or with a tile it lacks) is never taken, so it is never
    // picked for a level and shown cut.
    if (phrase != nullptr && phrase[0] != 0 && category != nullptr && category[0] != 0)
        QorLog_Trace("CPhraseMgr - phrase %u refused: it does not fit the board\n", (unsigned)id);
    // Leaves nothing half filled behind. The mark still points at this slot, so the next phrase
    // tries it again. Empty texts are refused without the log line.
    slot->Clear();
    return nullptr;
}

CPhrase* CPhraseMgr::AddPhrase(DWORD id, PhraseFileData_struct* record)
{
    if (record == nullptr)
        return nullptr;
    // A record's text may fill its field with no terminator, so each copy gets one byte more: a
    // 60-letter phrase needs 61.
    char category[sizeof(record->sCategory) + 1];
    char phrase[sizeof(record->sPhrase) + 1];
    char credit[sizeof(record->sCredit) + 1];
    memcpy(category, record->sCategory, sizeof(record->sCategory));
    category[sizeof(record->sCategory)] = 0;
    memcpy(phrase, record->sPhrase, sizeof(record->sPhrase));
    phrase[sizeof(record->sPhrase)] = 0;
    memcpy(credit, record->sCredit, sizeof(record->sCredit));
    credit[sizeof(record->sCredit)] = 0;
    return AddPhrase(id, category, phrase, credit, record->wFlags);
}

// Goes by use count, not by age: the lowest slot among the most played phrases is emptied.
bool CPhraseMgr::RemoveOldestPhrase()
{
    int highest = GetHighestUseCount();
    // With no phrase played there is nothing to prefer, and unplayed phrases are kept.
    if (highest == 0)
        return false;
    for (int i = 0; i < PHRASE_MAX_SLOTS; ++i) {
        if (m_aryPhrases[i].IsValid() && m_aryPhrases[i].GetUses() == highest) {
            m_aryPhrases[i].Clear();
            Freed(i);
            return true;
        }
    }
    return false;
}

bool CPhraseMgr::RemovePhraseAt(int index)
{
    if (!m_bValid || index < 0 || index >= PHRASE_MAX_SLOTS)
        return false;
    m_aryPhrases[index].Clear();
    Freed(index);
    // Also true when the slot was already empty.
    return true;
}

// AddPhrase does not check for an id already in use, so the walk goes on after a match and the
// result can be more than 1.
int CPhraseMgr::RemovePhraseFromID(DWORD id)
{
    int removed = 0;
    for (int i = 0; i < PHRASE_MAX_SLOTS; ++i) {
        if (m_aryPhrases[i].IsValid() && m_aryPhrases[i].GetID() == id) {
            m_aryPhrases[i].Clear();
            Freed(i);
            ++removed;
        }
    }
    return removed;
}

void CPhraseMgr::RemoveAllPhrases()
{
    for (int i = 0; i < PHRASE_MAX_SLOTS; ++i)
        m_aryPhrases[i].Clear();
    m_nFreeFrom = 0;
}

CPhrase* CPhraseMgr::GetPhraseAt(int index)
{
    if (index < 0 || index >= PHRASE_MAX_SLOTS)
        return nullptr;
    m_nFreeFrom = 0; // the caller may empty the slot
    // The slot may be empty, so callers must test IsValid. The pointer leads into the array
    // itself: a later removal or load can empty or refill the phrase behind it.
    return &m_aryPhrases[index];
}

CPhrase* CPhraseMgr::GetPhraseFromID(DWORD id)
{
    int index = GetIndexFromID(id);
    if (index < 0)
        return nullptr;
    m_nFreeFrom = 0;
    return &m_aryPhrases[index];
}

// When several phrases share an id, the one in the lowest slot is found.
int CPhraseMgr::GetIndexFromID(DWORD id) const
{
    if (id == PHRASE_NO_ID)
        return -1;
    for (int i = 0; i < PHRASE_MAX_SLOTS; ++i)
        if (m_aryPhrases[i].IsValid() && m_aryPhrases[i].GetID() == id)
            return i;
    return -1;
}

// Follows slot order, not the size of the ids: with 5, 2 and 9 in that order, the one after 5 is
// 2.
DWORD CPhraseMgr::GetNextID(DWORD id) const
{
    int index = GetIndexFromID(id);
    if (index < 0)
        return PHRASE_NO_ID;
    for (int i = index + 1; i < PHRASE_MAX_SLOTS; ++i)
        if (m_aryPhrases[i].IsValid())
            return m_aryPhrases[i].GetID();
    return PHRASE_NO_ID;
}

DWORD CPhraseMgr::GetPrevID(DWORD id) const
{
    int index = GetIndexFromID(id);
    if (index < 0)
        return PHRASE_NO_ID;
    for (int i = index - 1; i >= 0; --i)
        if (m_aryPhrases[i].IsValid())
            return m_aryPhrases[i].GetID();
    return PHRASE_NO_ID;
}

// Gives the phrase's place among the filled slots, counted from 1: with slots 0, 3 and 4 filled,
// the phrase in slot 3 gives 2. 0 means the id was not found.
int CPhraseMgr::GetCountForID(DWORD id) const
{
    int index = GetIndexFromID(id);
    if (index < 0)
        return 0;
    int count = 0;
    for (int i = 0; i <= index; ++i)
        if (m_aryPhrases[i].IsValid())
            ++count;
    return count;
}

int CPhraseMgr::GetNumValidPhrases() const
{
    int count = 0;
    for (int i = 0; i < PHRASE_MAX_SLOTS; ++i)
        if (m_aryPhrases[i].IsValid())
            ++count;
    return count;
}

int CPhraseMgr::GetNumPlayedPhrases() const
{
    int count = 0;
    for (int i = 0; i < PHRASE_MAX_SLOTS; ++i)
        if (m_aryPhrases[i].IsValid() && m_aryPhrases[i].GetUses() > 0)
            ++count;
    return count;
}

DWORD CPhraseMgr::GetHighestID() const
{
    DWORD highest = 0;
    for (int i = 0; i < PHRASE_MAX_SLOTS; ++i)
        if (m_aryPhrases[i].IsValid() && m_aryPhrases[i].GetID() > highest)
            highest = m_aryPhrases[i].GetID();
    return highest;
}

int CPhraseMgr::GetAvailableIndex() const
{
    // Every slot below m_nFreeFrom holds a phrase, so the lowest empty slot is the first one from
    // there: adding a library's phrases one after another looks at each slot once.
    for (int i = m_nFreeFrom; i < PHRASE_MAX_SLOTS; ++i)
        if (!m_aryPhrases[i].IsValid()) {
            m_nFreeFrom = i;
            return i;
        }
    // A full library is remembered, so later calls return at once until a slot is given up.
    m_nFreeFrom = PHRASE_MAX_SLOTS;
    return -1;
}

DWORD CPhraseMgr::GetAvailableID() const
{
    // Gaps are not reused: ids 3 and 41 give 42. An empty library gives 1.
    return GetHighestID() + 1;
}

int CPhraseMgr::GetLowestUseCount() const
{
    int lowest = kNoUses;
    for (int i = 0; i < PHRASE_MAX_SLOTS; ++i)
        if (m_aryPhrases[i].IsValid() && m_aryPhrases[i].GetUses() < lowest)
            lowest = m_aryPhrases[i].GetUses();
    return lowest;
}

int CPhraseMgr::GetHighestUseCount() const
{
    int highest = 0;
    for (int i = 0; i < PHRASE_MAX_SLOTS; ++i)
        if (m_aryPhrases[i].IsValid() && m_aryPhrases[i].GetUses() > highest)
            highest = m_aryPhrases[i].GetUses();
    return highest;
}

int CPhraseMgr::GetMaxValidPhraseIndex() const
{
    for (int i = PHRASE_MAX_SLOTS - 1; i >= 0; --i)
        if (m_aryPhrases[i].IsValid())
            return i;
    // An empty library gives 0 too, so callers still have to test slot 0.
    return 0;
}

void CPhraseMgr::ResetUseCounts()
{
    for (int i = 0; i < PHRASE_MAX_SLOTS; ++i)
        if (m_aryPhrases[i].IsValid())
            m_aryPhrases[i].SetUses(0);
}

// Keeps played and unplayed apart while evening out the rest: counts 0, 1 and 7 become 0, 1 and 1.
void CPhraseMgr::SetUseCountsToMax1()
{
    for (int i = 0; i < PHRASE_MAX_SLOTS; ++i)
        if (m_aryPhrases[i].IsValid() && m_aryPhrases[i].GetUses() > 1)
            m_aryPhrases[i].SetUses(1);
}

void CPhraseMgr::ResetPhraseRatings()
{
    for (int i = 0; i < PHRASE_MAX_SLOTS; ++i)
        if (m_aryPhrases[i].IsValid())
            m_aryPhrases[i].SetRating(0);
}

// Renumbers from 1 in slot order, so 40, 7 and 7 become 1, 2 and 3. Ids noted elsewhere before the
// call no longer match.
void CPhraseMgr::ForceUniqueIDs()
{
    DWORD next = 1;
    int last = GetMaxValidPhraseIndex();
    for (int i = 0; i <= last; ++i)
        if (m_aryPhrases[i].IsValid())
            m_aryPhrases[i].SetID(next++);
}

int CPhraseMgr::DumpRatings(unsigned char* out, int size, int max, bool reset)
{
    if (out == nullptr || size < 8 || max <= 0)
        return 0;
    // Whichever is smaller, the room in the buffer or max: size 100 with max 20 allows 12 pairs.
    int limit = size / 8 < max ? size / 8 : max;
    int pairs = 0;
    for (int i = 0; i < PHRASE_MAX_SLOTS && pairs < limit; ++i) {
        CPhrase& phrase = m_aryPhrases[i];
        // A rating of 0 means not rated.
        if (!phrase.IsValid() || phrase.GetRating() == 0)
            continue;
        DWORD id = phrase.GetID();
        int32_t rating = phrase.GetRating();
        memcpy(out + 8 * pairs, &id, 4);
        memcpy(out + 8 * pairs + 4, &rating, 4);
        // Only ratings that were written out are reset, so those beyond the limit remain for the
        // next call.
        if (reset)
            phrase.SetRating(0);
        ++pairs;
    }
    return pairs;
}

int CPhraseMgr::DumpPhraseRatings(unsigned char* out, int size)
{
    return DumpRatings(out, size, size / 8, false);
}

int CPhraseMgr::DumpPhraseRatingsAndReset(unsigned char* out, int size, int max)
{
    return DumpRatings(out, size, max, true);
}

// r must be a slot number within the array; it is not checked here.
bool CPhraseMgr::IsPickable(int r, int lowestUses, bool testCategory)
{
    CPhrase& phrase = m_aryPhrases[r];
    return r != m_nLastPicked && phrase.IsValid() && phrase.GetUses() <= lowestUses
        && (!testCategory || !phrase.IsSameCategory(m_sLastCategory));
}

CPhrase* CPhraseMgr::TakePick(int r)
{
    // The raised count puts this phrase behind those still at the lowest count. The last category
    // is left alone, since only the first pass of GetRandomPhrase sets it.
    m_aryPhrases[r].IncUses();
    m_nLastPicked = r;
    return &m_aryPhrases[r];
}

CPhrase* CPhraseMgr::GetRandomPhrase()
{
    // First choice: a random phrase of the lowest use count in another category than the last one.
    QorLog_Trace("CPhraseMgr::GetRandomPhrase() - Find lowest use count (max index = %lu)\n",
        (unsigned long)GetMaxPhraseIndex());
    int lowest = GetLowestUseCount();
    QorLog_Trace("CPhraseMgr::GetRandomPhrase() - Try to find a random index with same use count\n");
    int maxIndex = GetMaxValidPhraseIndex();
    // Random draws can repeat a slot, so a small library gets 50 extra: a highest index of 10
    // gives 60 tries, one of 400 gives 400. The limit ends the loop when no slot meets the
    // category rule.
    int tries = maxIndex >= 50 ? maxIndex : maxIndex + 50;
    for (int i = 0; i < tries; ++i) {
        int r = Qor_GetRandom(0, maxIndex);
        if (IsPickable(r, lowest, true)) {
            CopyBounded(m_sLastCategory, m_aryPhrases[r].GetCategory(), sizeof(m_sLastCategory) - 1);
            return TakePick(r);
        }
    }
    // Then any phrase of the lowest use count, scanning on from a random slot.
    QorLog_Trace("CPhraseMgr::GetRandomPhrase() - Pick a spot and keep looking\n");
    // Starts anywhere in the array and wraps around, so each slot is tested once: from 9998 it
    // goes to 9999 and then 0.
    int r = Qor_GetRandom(0, PHRASE_MAX_SLOTS - 1);
    for (int step = 0; step < PHRASE_MAX_SLOTS; ++step) {
        if (IsPickable(r, lowest, false))
            return TakePick(r);
        r = (r + 1) % PHRASE_MAX_SLOTS;
    }
    // Then the first phrase there is, even the one picked last.
    QorLog_Trace("CPhraseMgr::GetRandomPhrase() - Pick the first valid phrase\n");
    // Needed when the last pick alone has the lowest count, as in a library of one phrase, which
    // would otherwise yield nothing the second time.
    for (int i = 0; i < PHRASE_MAX_SLOTS; ++i)
        if (m_aryPhrases[i].IsValid())
            return TakePick(i);
    QorLog_Trace("CPhraseMgr::GetRandomPhrase() - Didn't find a random phrase\n");
    // Reached only when no slot holds a phrase, so callers must be ready for null.
    return nullptr;
}
