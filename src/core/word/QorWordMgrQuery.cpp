// Walks over the dictionary: counting words while avoiding letters, drawing a random word, finding
// the words a bag of letters spells, listing every word, merging one list into another, and the
// depth-first iterator.
#include "core/word/QorWordMgr.h"

#include <cstring>

#include "std/HostRandom.h"

// The state one bag-of-letters search shares across its recursion. letters, occurs and used are
// parallel arrays whose first numLetters entries are valid. Each level undoes its own change to
// used, so the counts match the current path whenever a sibling is tried.
struct CQorWordMgr::WalkContext {
    char letters[QORWORD_MAX_CHARS]; // the distinct letters of the bag, in order of first occurrence
    int occurs[QORWORD_MAX_CHARS]; // how often each is in the bag
    int used[QORWORD_MAX_CHARS]; // how often each is used on the current path
    int numLetters;
    int minLen;
    int maxLen;
    char word[QORWORD_MAX_CHARS];
    int count;
};

namespace {

// The leaf test must come first: a leaf value is a marker, not the address of a node, so reading
// isWord through it would be an invalid access.
bool EndsWord(const CQorWordMgrLetter* val)
{
    return val == QorWordMgrLeaf() || val->isWord;
}

} // namespace

// Fills a 256-entry table indexed by stored letter. The letters go through Internal_FixWord first,
// so they compare with the trie's letters whichever case the caller used. When they are refused
// the table is left unset and must not be read.
bool CQorWordMgr::MakeExcludeTable(const char* excludeLetters, bool* table) const
{
    char fixed[QORWORD_MAX_CHARS];
    if (!Internal_FixWord(excludeLetters, fixed))
        return false;
    // table is a plain pointer here, so sizeof(table) would clear only the size of a pointer.
    memset(table, 0, 256 * sizeof(bool));
    for (const char* p = fixed; *p; ++p)
        table[(unsigned char)*p] = true;
    return true;
}

// ---- counting ----

void CQorWordMgr::Internal_CountWordsWithLength(
    int length, int depth, const CQorWordMgrLetter* node, int& count, const bool* excluded) const
{
    // Entries of a node at this depth end words of depth + 1 letters, and length 0 stands for
    // every length. With length 3, depths 0 and 1 only descend and depth 2 only counts, so nothing
    // below the wanted length is visited.
    bool descend = length == 0 || depth + 1 < length;
    bool take = length == 0 || depth + 1 >= length;
    for (int i = 0; i < node->m_nNumChildren; ++i) {
        const CQorWordMgrLetterChild& c = node->m_aryChildren[i];
        if (excluded[(unsigned char)c.m_chLetter])
            continue;
        if (descend && c.m_pVal != QorWordMgrLeaf())
            Internal_CountWordsWithLength(length, depth + 1, c.m_pVal, count, excluded);
        // Separate from the descent because with length 0 one entry can be a word and also lead to
        // longer ones.
        if (take && EndsWord(c.m_pVal))
            ++count;
    }
}

int CQorWordMgr::GetNumWordsWithLength(int length, const char* excludeLetters)
{
    if (length < 1 || length >= QORWORD_MAX_CHARS || !wordTree)
        return 0;
    // Without exclusions the kept counts answer directly, so the letter trie need not be made. The
    // range check above keeps this index inside the array.
    if (!excludeLetters || !*excludeLetters)
        return m_nNumWordsBySize[length];
    bool excluded[256];
    // While the words are held by the flat trie alone, wordTree is an empty root and a walk would
    // count nothing, so NeedTree has to come before it.
    if (!MakeExcludeTable(excludeLetters, excluded) || !NeedTree())
        return 0;
    int count = 0;
    Internal_CountWordsWithLength(length, 0, wordTree, count, excluded);
    return count;
}

int CQorWordMgr::GetTotalWords(const char* excludeLetters)
{
    if (!excludeLetters || !*excludeLetters)
        return m_nTotalNumWords;
    bool excluded[256];
    if (!wordTree || !MakeExcludeTable(excludeLetters, excluded) || !NeedTree())
        return 0;
    int count = 0;
    Internal_CountWordsWithLength(0, 0, wordTree, count, excluded);
    return count;
}

// ---- random words ----

// The n-th word in this order: a node's subtrees in array order first, then its own entries that end
// words. n counts down; true when the n-th was reached and written into word.
bool CQorWordMgr::Internal_GetNthWordWithLength(
    int length, int depth, const CQorWordMgrLetter* node, int& n, const bool* excluded, char* word) const
{
    if (length == 0 || depth + 1 < length) {
        for (int i = 0; i < node->m_nNumChildren; ++i) {
            const CQorWordMgrLetterChild& c = node->m_aryChildren[i];
            if (c.m_pVal == QorWordMgrLeaf() || excluded[(unsigned char)c.m_chLetter])
                continue;
            word[depth] = c.m_chLetter;
            if (Internal_GetNthWordWithLength(length, depth + 1, c.m_pVal, n, excluded, word))
                return true;
        }
    }
    if (length == 0 || depth + 1 >= length) {
        for (int i = 0; i < node->m_nNumChildren; ++i) {
            const CQorWordMgrLetterChild& c = node->m_aryChildren[i];
            if (excluded[(unsigned char)c.m_chLetter] || !EndsWord(c.m_pVal))
                continue;
            if (--n == 0) {
                word[depth] = c.m_chLetter;
                word[depth + 1] = 0;
                return true;
            }
        }
    }
    return false;
}

bool CQorWordMgr::GetRandomWord(char* out, int length, const char* excludeLetters, int count)
{
    if (!out || length < 0 || length >= QORWORD_MAX_CHARS || !wordTree)
        return false;
    bool hasExcluded = excludeLetters && *excludeLetters;
    // A count from the caller is used as it is. If it is too high, some draws run past the last
    // word and fail; if it is too low, the words at the end of the order are never drawn.
    if (count <= 0) {
        if (hasExcluded)
            count
                = length == 0 ? GetTotalWords(excludeLetters) : GetNumWordsWithLength(length, excludeLetters);
        else
            count = length == 0 ? m_nTotalNumWords : m_nNumWordsBySize[length];
    }
    if (count <= 0)
        return false;

    // Two 15-bit draws make one 30-bit number, as from a C library rand() of 15 bits.
    int r1 = (int)(host::RandomNext() & 0x7FFF);
    int r2 = (int)(host::RandomNext() & 0x7FFF);
    // The largest value, 32767 * 32768 + 32767, still fits a 32-bit int. The + 1 gives 1 to count,
    // as the countdown expects: draws 2 and 5 with count 100 make 65541, and so word 42.
    int n = (r1 * 32768 + r2) % count + 1;

    bool excluded[256];
    if (hasExcluded) {
        if (!MakeExcludeTable(excludeLetters, excluded))
            return false;
    } else {
        memset(excluded, 0, sizeof(excluded));
    }
    if (NeedTree() && Internal_GetNthWordWithLength(length, 0, wordTree, n, excluded, out))
        return true;
    // A failed walk leaves the letters of its last path in out, so they are cut off here.
    out[0] = 0;
    return false;
}

// ---- words from a bag of letters ----

void CQorWordMgr::Internal_FindAllPossibleWordsFromChars(
    int depth, const CQorWordMgrLetter* node, WalkContext& ctx)
{
    int len = depth + 1;
    // Relies on the letters up to depth being in ctx.word. Deeper levels write only behind them,
    // so it also works after the descent, once the terminator is set again.
    auto report = [&]() {
        if (len < ctx.minLen || len > ctx.maxLen)
            return;
        ctx.word[len] = 0;
        ++ctx.count;
        FindAllPossibleWordsFromChars_Return(ctx.word);
    };
    // Going through distinct letters rather than the whole bag keeps a repeated letter from
    // reporting the same word twice. Results therefore follow the bag's letter order, not the
    // trie's.
    for (int i = 0; i < ctx.numLetters; ++i) {
        if (ctx.used[i] >= ctx.occurs[i])
            continue;
        const CQorWordMgrLetterChild* c = node->GetChildByLetter(ctx.letters[i]);
        if (!c)
            continue;
        ctx.word[depth] = c->m_chLetter;
        if (c->m_pVal == QorWordMgrLeaf()) {
            report();
            continue;
        }
        bool isWord = c->m_pVal->isWord;
        if (isWord && m_bShortBeforeLongInSort)
            report();
        // Stops at maxLen, which the caller has limited to 63; this also keeps the word and its
        // terminator inside the buffer.
        if (len < ctx.maxLen) {
            ++ctx.used[i];
            Internal_FindAllPossibleWordsFromChars(depth + 1, c->m_pVal, ctx);
            --ctx.used[i];
        }
        if (isWord && !m_bShortBeforeLongInSort)
            report();
    }
}

int CQorWordMgr::FindAllPossibleWordsFromChars(const char* letters, int minLen, int maxLen)
{
    if (!letters || minLen > maxLen || minLen >= QORWORD_MAX_CHARS || !wordTree)
        return 0;
    // At most 63 letters, so the distinct ones fit the arrays of WalkContext.
    if (strlen(letters) >= (size_t)QORWORD_MAX_CHARS)
        return 0;
    if (minLen < 1)
        minLen = 1;
    if (maxLen > QORWORD_MAX_CHARS - 1)
        maxLen = QORWORD_MAX_CHARS - 1;

    char fixed[QORWORD_MAX_CHARS];
    if (!Internal_FixWord(letters, fixed) || !NeedTree())
        return 0;
    WalkContext ctx;
    ctx.numLetters = 0;
    // Gathers the bag into distinct letters with counts: LEVEL becomes L, E, V with occurs 2, 2,
    // 1.
    for (const char* p = fixed; *p; ++p) {
        int i = 0;
        while (i < ctx.numLetters && ctx.letters[i] != *p)
            ++i;
        if (i == ctx.numLetters) {
            ctx.letters[i] = *p;
            ctx.occurs[i] = 0;
            ctx.used[i] = 0;
            ++ctx.numLetters;
        }
        ++ctx.occurs[i];
    }
    ctx.minLen = minLen;
    ctx.maxLen = maxLen;
    ctx.count = 0;
    Internal_FindAllPossibleWordsFromChars(0, wordTree, ctx);
    return ctx.count;
}

// ---- listing and merging ----

void CQorWordMgr::Internal_GetAllWords(int depth, const CQorWordMgrLetter* node, char* word, int& count)
{
    // All levels share one buffer, so a listed word holds only during its callback. With DO and
    // DOG stored, short-before-long lists DO first; otherwise DOG comes first and the terminator
    // is set again after the descent.
    for (int i = 0; i < node->m_nNumChildren; ++i) {
        const CQorWordMgrLetterChild& c = node->m_aryChildren[i];
        word[depth] = c.m_chLetter;
        if (c.m_pVal == QorWordMgrLeaf()) {
            word[depth + 1] = 0;
            ++count;
            GetAllWords_Return(word);
            continue;
        }
        bool isWord = c.m_pVal->isWord;
        if (isWord && m_bShortBeforeLongInSort) {
            word[depth + 1] = 0;
            ++count;
            GetAllWords_Return(word);
        }
        Internal_GetAllWords(depth + 1, c.m_pVal, word, count);
        if (isWord && !m_bShortBeforeLongInSort) {
            word[depth + 1] = 0;
            ++count;
            GetAllWords_Return(word);
        }
    }
}

int CQorWordMgr::GetAllWords()
{
    int count = 0;
    char word[QORWORD_MAX_CHARS];
    if (NeedTree())
        Internal_GetAllWords(0, wordTree, word, count);
    return count;
}

// Passes a word on before the longer ones below it, whatever the sort setting. count goes up for
// each word walked, even when the target refuses it or already has it. The target must not be the
// manager being walked.
void CQorWordMgr::Internal_WalkWordsInto(
    int depth, const CQorWordMgrLetter* node, char* word, int& count, CQorWordMgr* target, bool add) const
{
    for (int i = 0; i < node->m_nNumChildren; ++i) {
        const CQorWordMgrLetterChild& c = node->m_aryChildren[i];
        word[depth] = c.m_chLetter;
        if (c.m_pVal == QorWordMgrLeaf() || c.m_pVal->isWord) {
            word[depth + 1] = 0;
            ++count;
            if (add)
                target->AddWord(word);
            else
                target->RemoveWord(word);
        }
        // Not an else branch: a node can be a word and still have longer words below it.
        if (c.m_pVal != QorWordMgrLeaf())
            Internal_WalkWordsInto(depth + 1, c.m_pVal, word, count, target, add);
    }
}

int CQorWordMgr::AddWordsFromQorWordMgr(CQorWordMgr* other)
{
    // Walking a manager while it changes would skip or repeat words.
    if (!other || other == this || !other->NeedTree())
        return 0;
    int count = 0;
    char word[QORWORD_MAX_CHARS];
    // The walk runs on the other manager with this one as its target. The checked AddWord is used,
    // so each word is normalised to this manager's own alphabet.
    other->Internal_WalkWordsInto(0, other->wordTree, word, count, this, true);
    return count;
}

int CQorWordMgr::RemoveWordsFromQorWordMgr(CQorWordMgr* other)
{
    if (!other || other == this || !other->NeedTree())
        return 0;
    int count = 0;
    char word[QORWORD_MAX_CHARS];
    other->Internal_WalkWordsInto(0, other->wordTree, word, count, this, false);
    return count;
}

// ---- iterator ----

CQorWordMgrIterator::CQorWordMgrIterator(CQorWordMgr* mgr)
    : m_nDepth(-1)
    , m_pQorWordMgr(mgr)
{
    m_sCurWord[0] = 0;
}

const char* CQorWordMgrIterator::GetFirst()
{
    m_nDepth = -1;
    return GetNext();
}

// Resumes where the last call stopped. Stack entry n holds the node whose children supply the n-th
// letter, with the root at entry 1, and nChildIndex is already past the child taken last. After
// the end, depth 0 keeps returning null until GetFirst resets it.
const char* CQorWordMgrIterator::GetNext()
{
    if (!m_pQorWordMgr || !m_pQorWordMgr->wordTree || m_nDepth == 0)
        return nullptr;
    bool shortFirst = m_pQorWordMgr->m_bShortBeforeLongInSort;
    if (m_nDepth < 0) {
        if (!m_pQorWordMgr->NeedTree())
            return nullptr;
        m_nDepth = 1;
        m_aryTraverseStack[1] = { 0, m_pQorWordMgr->wordTree };
    }
    while (m_nDepth > 0) {
        TraverseStack& top = m_aryTraverseStack[m_nDepth];
        if (top.nChildIndex >= top.pLetter->m_nNumChildren) {
            --m_nDepth;
            if (m_nDepth > 0 && !shortFirst) {
                // A word with longer words below it comes after them.
                const TraverseStack& up = m_aryTraverseStack[m_nDepth];
                // The index was advanced when the child was taken, so minus 1 gives the entry just
                // finished. After DOG the walk drops from depth 3 to 2, finds that O ends a word,
                // and cuts the buffer to DO.
                const CQorWordMgrLetter* val = up.pLetter->GetChildValByIndex(up.nChildIndex - 1);
                if (val != QorWordMgrLeaf() && val->isWord) {
                    m_sCurWord[m_nDepth] = 0;
                    return m_sCurWord;
                }
            }
            continue;
        }
        const CQorWordMgrLetterChild* c = top.pLetter->GetChildByIndex(top.nChildIndex++);
        m_sCurWord[m_nDepth - 1] = c->m_chLetter;
        if (c->m_pVal == QorWordMgrLeaf()) {
            m_sCurWord[m_nDepth] = 0;
            return m_sCurWord;
        }
        // The result is only noted here. The child must be pushed before returning, or the next
        // call would skip the longer words below this one.
        bool result = shortFirst && c->m_pVal->isWord;
        if (result)
            m_sCurWord[m_nDepth] = 0;
        // Keeps the depth at 63 or less, the last index of both the stack and the word buffer.
        if (m_nDepth <= QORWORD_MAX_CHARS - 2) {
            ++m_nDepth;
            m_aryTraverseStack[m_nDepth] = { 0, c->m_pVal };
        }
        if (result)
            return m_sCurWord;
    }
    return nullptr;
}
