// The dictionary trie: node and child-array pools, normalisation, adding, removing and looking up
// words. The file formats and the walks live in QorWordMgrFile.cpp and QorWordMgrQuery.cpp.
#include "core/word/QorWordMgr.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Arrays per chunk for each size class (capacity 2 << class).
const int s_nBlocksPerChunk[CQorWordMgr::NUM_CHILD_CLASSES] = { 1024, 512, 256, 128, 64, 64, 64, 64 };

// The smallest power of two that is at least n and at least 2.
int CapacityFor(int n)
{
    // The capacity of a child array is stored nowhere; it is worked out from the number of
    // children each time. Counts 0 to 2 give 2, 3 gives 4, 5 gives 8. AddChild and RemoveChild
    // must therefore keep each array at exactly this size for its count.
    int c = 2;
    while (c < n)
        c <<= 1;
    return c;
}

// The size class of a capacity, or -1 when it has none.
int ClassFor(int capacity)
{
    // Class i holds arrays of 2 << i entries, so capacity 2 gives 0 and 16 gives 3. A capacity
    // between the powers of two, such as 3, gives -1.
    for (int i = 0; i < CQorWordMgr::NUM_CHILD_CLASSES; ++i)
        if (capacity == (2 << i))
            return i;
    return -1;
}

// A free array's first entry holds the next free array in its value field.
CQorWordMgrLetter* AsVal(CQorWordMgrLetterChild* array)
{
    // Only the address is carried over. The result is never used as a node; AsArray turns it back
    // before the array is touched.
    uintptr_t address = reinterpret_cast<uintptr_t>(static_cast<void*>(array));
    return reinterpret_cast<CQorWordMgrLetter*>(address);
}

CQorWordMgrLetterChild* AsArray(CQorWordMgrLetter* val)
{
    uintptr_t address = reinterpret_cast<uintptr_t>(static_cast<void*>(val));
    return reinterpret_cast<CQorWordMgrLetterChild*>(address);
}

char* CopyString(const char* s)
{
    // The copy includes the terminator and belongs to the caller, who releases it with delete[].
    // Null means memory ran out.
    size_t n = strlen(s) + 1;
    char* p = new (std::nothrow) char[n];
    if (p)
        memcpy(p, s, n);
    return p;
}

} // namespace

// ---- nodes ----

CQorWordMgrLetterChild* CQorWordMgrLetter::AddChild(char letter, CQorWordMgrLetter* val, CQorWordMgr* mgr)
{
    // Nothing here checks whether the letter is already a child, so callers look it up first.
    // Growing moves the array, which makes earlier pointers to this node's children invalid.
    if (!m_aryChildren) {
        m_aryChildren = mgr->AllocLetterChildAry(2);
        if (!m_aryChildren)
            return nullptr;
        m_nNumChildren = 0;
    } else {
        // The array is full exactly when the count equals its derived capacity. With 4 children
        // the capacity is 4, so an array of 8 is fetched; with 3 there is still one place free.
        int c = CapacityFor(m_nNumChildren);
        if (m_nNumChildren == c) {
            CQorWordMgrLetterChild* bigger = mgr->AllocLetterChildAry(2 * c);
            if (!bigger)
                return nullptr;
            // The old array is copied before it is freed, because freeing writes a list link over
            // its first entry. If the larger one could not be had, the node is still as it was.
            memcpy(bigger, m_aryChildren, sizeof(CQorWordMgrLetterChild) * m_nNumChildren);
            mgr->FreeLetterChildAry(c, m_aryChildren);
            m_aryChildren = bigger;
        }
    }

    // Without sorting the new child goes to the end, so children keep the order in which they were
    // added.
    int pos = m_nNumChildren;
    if (mgr->m_bKeepSorted) {
        if (mgr->m_bUseCustomCompare) {
            for (pos = 0; pos < m_nNumChildren; ++pos)
                if (mgr->CompareChar(letter, m_aryChildren[pos].m_chLetter) < 0)
                    break;
        } else {
            // The comparison is signed on every platform, so bytes from 0x80 up sort before the
            // ASCII letters. CanReadFlat compares an alphabet the same way and must stay in step
            // with this.
            for (pos = 0; pos < m_nNumChildren; ++pos)
                if ((signed char)m_aryChildren[pos].m_chLetter > (signed char)letter)
                    break;
        }
        // Moves the tail up one place, which the capacity check above has made room for. The
        // ranges overlap, hence memmove.
        memmove(&m_aryChildren[pos + 1], &m_aryChildren[pos],
            sizeof(CQorWordMgrLetterChild) * (m_nNumChildren - pos));
    }
    m_aryChildren[pos].m_chLetter = letter;
    m_aryChildren[pos].m_pVal = val;
    ++m_nNumChildren;
    return &m_aryChildren[pos];
}

// Takes out the child for letter and keeps the order of the others. False means either that the
// letter has no child or that no smaller array could be allocated; in both cases the node is
// unchanged.
bool CQorWordMgrLetter::RemoveChild(char letter, CQorWordMgr* mgr)
{
    int i = 0;
    while (i < m_nNumChildren && m_aryChildren[i].m_chLetter != letter)
        ++i;
    if (i == m_nNumChildren)
        return false;

    // The array shrinks only when the count crosses a power of two: going from 5 to 4 children
    // moves from 8 entries to 4, while 4 to 3 stays at 4. Going from 1 to 0 stays at 2, so a node
    // without children can still own an array.
    int c = CapacityFor(m_nNumChildren);
    int c2 = CapacityFor(m_nNumChildren - 1);
    if (c == c2) {
        memmove(&m_aryChildren[i], &m_aryChildren[i + 1],
            sizeof(CQorWordMgrLetterChild) * (m_nNumChildren - i - 1));
    } else {
        CQorWordMgrLetterChild* smaller = mgr->AllocLetterChildAry(c2);
        if (!smaller)
            return false;
        // The entries before and after the removed one are copied separately, which closes the gap
        // on the way.
        memcpy(smaller, m_aryChildren, sizeof(CQorWordMgrLetterChild) * i);
        memcpy(&smaller[i], &m_aryChildren[i + 1], sizeof(CQorWordMgrLetterChild) * (m_nNumChildren - i - 1));
        mgr->FreeLetterChildAry(c, m_aryChildren);
        m_aryChildren = smaller;
    }
    --m_nNumChildren;
    return true;
}

// ---- manager life cycle ----

CQorWordMgr::CQorWordMgr()
    : wordTree(nullptr)
    , m_sAlphabetLowerCase(nullptr)
    , m_sAlphabetUpperCase(nullptr)
    , m_nAlphabetSize(0)
    , m_nTotalNumWords(0)
    , m_bKeepSorted(false)
    , m_bUseCustomCompare(false)
    , m_bShortBeforeLongInSort(false)
    , m_bInitialized(false)
    , m_bIndexStale(false)
    , m_bFlatOnly(false)
{
    memset(m_nNumWordsBySize, 0, sizeof(m_nNumWordsBySize));
    // Filling with -1 sets every signed byte to -1, the mark for a byte without a letter number.
    memset(m_aStoredLetter, -1, sizeof(m_aStoredLetter));
    memset(m_aAnyLetter, -1, sizeof(m_aAnyLetter));
}

CQorWordMgr::~CQorWordMgr()
{
    Term();
}

void CQorWordMgr::FindAllPossibleWordsFromChars_Return(const char*) { }

void CQorWordMgr::GetAllWords_Return(const char*) { }

// Compares as signed bytes, the same order AddChild uses when no custom comparison is asked for.
int CQorWordMgr::CompareChar(char a, char b)
{
    signed char x = (signed char)a, y = (signed char)b;
    return x > y ? 1 : (x < y ? -1 : 0);
}

bool CQorWordMgr::Init(
    const char* lower, const char* upper, bool keepSorted, bool useCustomCompare, bool shortBeforeLong)
{
    // Also without a root (RemoveAllWords out of memory), so the alphabet copies are released.
    if (m_bInitialized)
        Term();
    m_bKeepSorted = keepSorted;
    m_bUseCustomCompare = useCustomCompare;
    m_bShortBeforeLongInSort = shortBeforeLong;

    // The alphabets come as a pair or not at all; without them the letters are A to Z.
    if ((lower == nullptr) != (upper == nullptr))
        return false;
    if (lower) {
        // Letters are paired by position, the one at place i in lower being the small form of the
        // one at place i in upper, so the lengths must agree.
        size_t n = strlen(lower);
        if (n != strlen(upper) || n > 256)
            return false;
        if (strpbrk(lower, "01") || strpbrk(upper, "01"))
            return false;
    }

    wordTree = AllocLetterNode();
    if (!wordTree)
        return false;

    if (lower) {
        m_sAlphabetLowerCase = CopyString(lower);
        m_sAlphabetUpperCase = m_sAlphabetLowerCase ? CopyString(upper) : nullptr;
        // Null here covers the failure of either copy. Everything is undone on the spot because
        // m_bInitialized is still false, and Term would return before releasing it.
        if (!m_sAlphabetUpperCase) {
            delete[] m_sAlphabetLowerCase;
            m_sAlphabetLowerCase = nullptr;
            FreeAllChunks();
            wordTree = nullptr;
            return false;
        }
        m_nAlphabetSize = (int)strlen(lower);
    } else {
        m_nAlphabetSize = 26;
    }
    // Reads the alphabet copies and their size, so it has to come after both are set.
    MakeLetterTables();

    memset(m_nNumWordsBySize, 0, sizeof(m_nNumWordsBySize));
    m_nTotalNumWords = 0;
    m_bFlatOnly = false;
    DropIndex();
    // Set last, so each failed return above leaves the manager uninitialised and its operations
    // refuse to work.
    m_bInitialized = true;
    return true;
}

void CQorWordMgr::Term()
{
    DropIndex();
    // With the mark cleared, EnsureIndex has nothing to attempt on a manager that has ended.
    m_bIndexStale = false;
    m_bFlatOnly = false;
    if (!m_bInitialized)
        return;
    // The root lives in a node chunk and is released with it, so the pointer is only cleared.
    wordTree = nullptr;
    FreeAllChunks();
    delete[] m_sAlphabetLowerCase;
    delete[] m_sAlphabetUpperCase;
    m_sAlphabetLowerCase = nullptr;
    m_sAlphabetUpperCase = nullptr;
    m_bInitialized = false;
}

// Empties the dictionary but keeps the alphabet, the letter tables and the sort settings, so words
// can be added again without Init.
void CQorWordMgr::RemoveAllWords()
{
    DropIndex();
    m_bFlatOnly = false;
    if (!m_bInitialized)
        return;
    FreeAllChunks();
    // Out of memory here leaves no root; every operation then treats the manager as empty.
    wordTree = AllocLetterNode();
    memset(m_nNumWordsBySize, 0, sizeof(m_nNumWordsBySize));
    m_nTotalNumWords = 0;
}

// Releases the storage of every node and child array at once. wordTree points into it, so each
// caller must set or clear the root afterwards.
void CQorWordMgr::FreeAllChunks()
{
    CQorBaseListElem* e = m_lstLetterAllocChunks.GetFirst();
    while (e) {
        // The link is part of the chunk, so it is read before the chunk is deleted.
        CQorBaseListElem* next = e->Next();
        delete static_cast<CQorWordMgrLetterAllocationChunk*>(e);
        e = next;
    }
    m_lstLetterAllocChunks.FastDeleteAll();
    for (CQorBaseList& list : m_lstLetterChildAllocationChunks) {
        e = list.GetFirst();
        while (e) {
            CQorBaseListElem* next = e->Next();
            auto* chunk = static_cast<CQorWordMgrLetterChildAllocationChunk*>(e);
            // The array storage is an allocation of its own, made in AllocLetterChildAry, and is
            // released before the chunk that points to it.
            delete[] chunk->m_aryLetterChildren;
            delete chunk;
            e = next;
        }
        list.FastDeleteAll();
    }
}

// ---- pools ----

CQorWordMgrLetter* CQorWordMgr::AllocLetterNode()
{
    // Looking at the first chunk is enough: a new one is put in front only when the first is full,
    // so all those behind it are full too. Single nodes are never given back; their space returns
    // with FreeAllChunks.
    auto* chunk = static_cast<CQorWordMgrLetterAllocationChunk*>(m_lstLetterAllocChunks.GetFirst());
    if (!chunk || chunk->m_nNumAllocs >= CQorWordMgrLetterAllocationChunk::NODES) {
        chunk = new (std::nothrow) CQorWordMgrLetterAllocationChunk;
        if (!chunk)
            return nullptr;
        m_lstLetterAllocChunks.InsertFirst(chunk);
    }
    return &chunk->m_aryLetterNodes[chunk->m_nNumAllocs++];
}

// Hands out an array for exactly capacity entries, or null when the capacity has no size class or
// memory runs out. The entries are not cleared; the node's child count says which of them are
// valid.
CQorWordMgrLetterChild* CQorWordMgr::AllocLetterChildAry(int capacity)
{
    int cls = ClassFor(capacity);
    if (cls < 0)
        return nullptr;
    CQorBaseList& list = m_lstLetterChildAllocationChunks[cls];
    CQorWordMgrLetterChildAllocationChunk* chunk = nullptr;
    for (CQorBaseListElem* e = list.GetFirst(); e; e = e->Next()) {
        auto* c = static_cast<CQorWordMgrLetterChildAllocationChunk*>(e);
        if (c->m_pFreeList) {
            chunk = c;
            break;
        }
    }
    if (!chunk) {
        int blocks = s_nBlocksPerChunk[cls];
        chunk = new (std::nothrow) CQorWordMgrLetterChildAllocationChunk;
        if (!chunk)
            return nullptr;
        chunk->m_aryLetterChildren = new (std::nothrow) CQorWordMgrLetterChild[(size_t)blocks * capacity];
        if (!chunk->m_aryLetterChildren) {
            delete chunk;
            return nullptr;
        }
        CQorWordMgrLetterChild* storage = chunk->m_aryLetterChildren;
        // Threads all blocks of the new chunk into its free list. For capacity 2 the blocks start
        // at entries 0, 2, 4 and so on, each first entry pointing to the next block and the last
        // one holding null.
        for (int b = 0; b < blocks; ++b) {
            CQorWordMgrLetterChild* next = b + 1 < blocks ? storage + (size_t)(b + 1) * capacity : nullptr;
            storage[(size_t)b * capacity].m_pVal = AsVal(next);
        }
        chunk->m_pFreeList = storage;
        // In front, so that the next request of this size finds the chunk with free blocks at
        // once.
        list.InsertFirst(chunk);
    }
    CQorWordMgrLetterChild* array = chunk->m_pFreeList;
    chunk->m_pFreeList = AsArray(array->m_pVal);
    return array;
}

// Gives an array back to the chunk it came from, found by its address. The capacity must be the
// one it was allocated with, since that selects the list of chunks to search.
void CQorWordMgr::FreeLetterChildAry(int capacity, CQorWordMgrLetterChild* array)
{
    int cls = ClassFor(capacity);
    if (cls < 0 || !array)
        return;
    uintptr_t a = reinterpret_cast<uintptr_t>(array);
    size_t blockBytes = sizeof(CQorWordMgrLetterChild) * capacity;
    for (CQorBaseListElem* e = m_lstLetterChildAllocationChunks[cls].GetFirst(); e; e = e->Next()) {
        auto* chunk = static_cast<CQorWordMgrLetterChildAllocationChunk*>(e);
        uintptr_t first = reinterpret_cast<uintptr_t>(chunk->m_aryLetterChildren);
        // The start of the last block, not the end of the storage. An address belongs to the chunk
        // when it lies between the two starts and is a whole number of blocks from the first.
        uintptr_t last = first + blockBytes * (s_nBlocksPerChunk[cls] - 1);
        if (a < first || a > last || (a - first) % blockBytes != 0)
            continue;
        // The link overwrites the value of the first entry, so anything still needed must have
        // been copied out by now.
        array->m_pVal = AsVal(chunk->m_pFreeList);
        chunk->m_pFreeList = array;
        return;
    }
}

int CQorWordMgr::GetTreeMemUsage() const
{
    int bytes = 0;
    for (CQorBaseListElem* e = m_lstLetterAllocChunks.GetFirst(); e; e = e->Next())
        bytes += (int)sizeof(CQorWordMgrLetterAllocationChunk);
    for (int cls = 0; cls < 5; ++cls) {
        // A chunk counts in full, however many of its blocks are free. For class 0 that is 1024
        // arrays of 2, or 2048 entries, plus the chunk's header.
        int perChunk = (int)sizeof(CQorWordMgrLetterChild) * (2 << cls) * s_nBlocksPerChunk[cls]
            + (int)sizeof(CQorWordMgrLetterChildAllocationChunk);
        for (CQorBaseListElem* e = m_lstLetterChildAllocationChunks[cls].GetFirst(); e; e = e->Next())
            bytes += perChunk;
    }
    return bytes;
}

// ---- words ----

bool CQorWordMgr::Internal_FixWord(const char* in, char* out) const
{
    // out must have room for QORWORD_MAX_CHARS bytes. On failure it may hold part of the word
    // without a terminator, so callers use it only after true.
    if (!in)
        return false;
    int i = 0;
    for (; in[i]; ++i) {
        // Keeps the last byte of out for the terminator.
        if (i >= QORWORD_MAX_CHARS - 1)
            return false;
        char ch = in[i];
        if (!m_sAlphabetUpperCase) {
            if (ch >= 'A' && ch <= 'Z')
                out[i] = ch;
            else if (ch >= 'a' && ch <= 'z')
                out[i] = (char)(ch - 32);
            else
                return false;
        } else if (memchr(m_sAlphabetUpperCase, ch, m_nAlphabetSize)) {
            // The upper-case alphabet is tried first, so a byte that appears in both alphabets
            // stays as it is.
            out[i] = ch;
        } else if (const char* p = (const char*)memchr(m_sAlphabetLowerCase, ch, m_nAlphabetSize)) {
            out[i] = m_sAlphabetUpperCase[p - m_sAlphabetLowerCase];
        } else {
            return false;
        }
    }
    out[i] = 0;
    return true;
}

// length indexes the counts and must be below QORWORD_MAX_CHARS, which Internal_AddWord checks. It
// is called only when a word becomes newly stored, so adding one twice counts it once.
void CQorWordMgr::CountWord(int length)
{
    ++m_nNumWordsBySize[length];
    ++m_nTotalNumWords;
}

void CQorWordMgr::UncountWord(int length)
{
    --m_nNumWordsBySize[length];
    --m_nTotalNumWords;
}

// Fills the two byte-to-number tables the index is built and searched with. m_aStoredLetter knows
// only the letters as the trie stores them; m_aAnyLetter also takes their lower-case forms, for
// text that has not been normalised.
void CQorWordMgr::MakeLetterTables()
{
    memset(m_aStoredLetter, -1, sizeof(m_aStoredLetter));
    memset(m_aAnyLetter, -1, sizeof(m_aAnyLetter));
    if (!m_sAlphabetUpperCase) {
        for (int i = 0; i < 26; ++i) {
            m_aStoredLetter['A' + i] = m_aAnyLetter['A' + i] = (signed char)i;
            m_aAnyLetter['a' + i] = (signed char)i;
        }
        return;
    }
    // Longer alphabets get no index. Backwards, so that the first place of a letter wins and an
    // upper-case letter wins over the same byte among the lower-case ones, as in normalising.
    if (m_nAlphabetSize > 26)
        return;
    for (int i = m_nAlphabetSize; i-- > 0;) {
        // A lower-case letter stands for the upper-case letter at its place.
        const char* first = (const char*)memchr(m_sAlphabetUpperCase, m_sAlphabetUpperCase[i], m_nAlphabetSize);
        // With the alphabets "xyz" and "ABA", z stands for the A at place 2, whose first place is
        // 0, so x and z both get number 0. The loop below gives A itself 0 as well.
        m_aAnyLetter[(unsigned char)m_sAlphabetLowerCase[i]] = (signed char)(first - m_sAlphabetUpperCase);
    }
    for (int i = m_nAlphabetSize; i-- > 0;) {
        m_aStoredLetter[(unsigned char)m_sAlphabetUpperCase[i]] = (signed char)i;
        m_aAnyLetter[(unsigned char)m_sAlphabetUpperCase[i]] = (signed char)i;
    }
}

bool CQorWordMgr::BuildIndex()
{
    // Held there alone, the words have no other source to make it from.
    if (m_bFlatOnly)
        return m_Index.IsBuilt();
    m_Index.Term();
    // This call is the attempt for the current trie, so EnsureIndex does not repeat it even if it
    // fails.
    m_bIndexStale = false;
    if (!m_bInitialized || !wordTree || m_nAlphabetSize > 26)
        return false;
    return m_Index.Build(wordTree, m_aStoredLetter);
}

void CQorWordMgr::EnsureIndex() const
{
    // One attempt per change: a trie the index cannot copy is answered from the trie until it changes.
    if (!m_bIndexStale)
        return;
    m_bIndexStale = false;
    // The result is not needed here: callers ask m_Index.IsBuilt() and walk the trie when the
    // answer is no.
    if (m_bInitialized && wordTree && m_nAlphabetSize <= 26)
        m_Index.Build(wordTree, m_aStoredLetter);
}

bool CQorWordMgr::CanReadFlat() const
{
    if (!m_bInitialized || !wordTree || (m_bKeepSorted && m_bUseCustomCompare) || m_nAlphabetSize > 26)
        return false;
    // A word count of 0 is not enough. Adding CAT and removing it takes away only the leaf for T,
    // and the nodes for C and A remain below the root. In the flat-only state the root is empty by
    // construction, so its children need no look.
    if (m_nTotalNumWords != 0 || (!m_bFlatOnly && wordTree->m_nNumChildren != 0))
        return false;
    // The flat trie takes runs in letter-number order only, so an unsorted manager made from it
    // has them in the file's order; a sorted one keeps them by byte value, which must be the same.
    if (m_bKeepSorted && m_sAlphabetUpperCase)
        for (int i = 1; i < m_nAlphabetSize; ++i)
            if ((signed char)m_sAlphabetUpperCase[i - 1] >= (signed char)m_sAlphabetUpperCase[i])
                return false;
    return true;
}

// Rebuilds the trie below from under node, one level of recursion per letter. A run shared in the
// index is copied again for each path that reaches it, so the graph unfolds into a plain tree.
// After a failure a partial copy remains, which NeedTree throws away.
bool CQorWordMgr::CopyIndexInto(int from, CQorWordMgrLetter* node)
{
    uint32_t letters = m_Index.Letters(from);
    // Children lie side by side in letter order, so one step per set bit is enough. If the mask
    // holds A and D and the first child is 10, A is at 10 and D at 11.
    int child = m_Index.FirstChild(from);
    for (int letter = 0; letters; ++letter) {
        uint32_t bit = 1u << letter;
        if (!(letters & bit))
            continue;
        letters &= ~bit;
        char stored = m_sAlphabetUpperCase ? m_sAlphabetUpperCase[letter] : (char)('A' + letter);
        // The node mark decides, not the lack of children: a word may end in a real node with
        // nothing below it. The leaf is one marker shared by all parents, so isWord is set only on
        // nodes allocated here.
        bool leaf = !m_Index.HasNode(child);
        CQorWordMgrLetter* val = leaf ? QorWordMgrLeaf() : AllocLetterNode();
        if (!val || !node->AddChild(stored, val, this))
            return false;
        if (!leaf) {
            val->isWord = m_Index.IsWord(child);
            if (!CopyIndexInto(child, val))
                return false;
        }
        ++child;
    }
    return true;
}

// Makes sure there is a trie that can be changed, unpacking the index first when it alone holds
// the words. False means there is none and the caller must change nothing.
bool CQorWordMgr::NeedTree()
{
    if (!m_bFlatOnly)
        return wordTree != nullptr;
    if (!wordTree || !CopyIndexInto(CQorWordIndex::kRoot, wordTree)) {
        // Back to the empty root, so the words stay answered by the flat trie alone.
        FreeAllChunks();
        wordTree = AllocLetterNode();
        return false;
    }
    // Cleared only once the copy is complete. From here on the trie is the source and the index
    // can be dropped.
    m_bFlatOnly = false;
    return true;
}

// Adds a normalised word. Adding CAR to an empty trie makes nodes for C and A and a leaf for R;
// adding CARS then turns that leaf into a node marked as a word and hangs a leaf for S below it.
// True also when the word was already there.
bool CQorWordMgr::Internal_AddWord(const char* word)
{
    if (!NeedTree())
        return false;
    // Must come after NeedTree, which may have to read the words out of the index.
    DropIndex();
    size_t len = strlen(word);
    if (len == 0)
        return true;
    // The per-length counts end at 63 letters; longer words would write past them.
    if (len >= (size_t)QORWORD_MAX_CHARS || !wordTree)
        return false;
    CQorWordMgrLetter* node = wordTree;
    for (size_t i = 0; i < len; ++i) {
        char ch = word[i];
        bool last = i + 1 == len;
        CQorWordMgrLetterChild* child = node->GetChildByLetter(ch);
        if (!child) {
            if (last) {
                if (!node->AddChild(ch, QorWordMgrLeaf(), this))
                    return false;
                CountWord((int)len);
                return true;
            }
            CQorWordMgrLetter* n = AllocLetterNode();
            if (!n || !node->AddChild(ch, n, this))
                return false;
            node = n;
        } else if (child->m_pVal == QorWordMgrLeaf()) {
            // The leaf already stands for this very word, so nothing is counted.
            if (last)
                return true;
            CQorWordMgrLetter* n = AllocLetterNode();
            if (!n)
                return false;
            n->isWord = true; // it carries the word the leaf ended
            child->m_pVal = n;
            node = n;
        } else {
            node = child->m_pVal;
        }
    }
    // Reached only when the last letter leads to an existing node, as when CAR is added while CARS
    // is stored. The mark alone makes it a word.
    if (!node->isWord) {
        node->isWord = true;
        CountWord((int)len);
    }
    return true;
}

// Removes a normalised word; false when it was not stored, was empty or could not be taken out.
// Nodes on the path are kept, even when nothing is left below them.
bool CQorWordMgr::Internal_RemoveWord(const char* word)
{
    if (!NeedTree())
        return false;
    DropIndex();
    size_t len = strlen(word);
    if (len == 0 || len >= (size_t)QORWORD_MAX_CHARS || !wordTree)
        return false;
    CQorWordMgrLetter* node = wordTree;
    for (size_t i = 0; i < len; ++i) {
        CQorWordMgrLetterChild* child = node->GetChildByLetter(word[i]);
        if (!child)
            return false;
        // A leaf ends its word, so letters left over mean the longer word is not stored.
        if (child->m_pVal == QorWordMgrLeaf()) {
            if (i + 1 != len)
                return false;
            // When the node cannot shrink the leaf stays, and so does the word in the counts.
            if (!node->RemoveChild(word[i], this))
                return false;
            UncountWord((int)len);
            return true;
        }
        node = child->m_pVal;
    }
    if (!node->isWord)
        return false;
    // Longer words may pass through this node, so only its mark is cleared.
    node->isWord = false;
    UncountWord((int)len);
    return true;
}

bool CQorWordMgr::Internal_ExistWord(const char* word) const
{
    const CQorWordMgrLetter* node = wordTree;
    if (!node || !*word)
        return false;
    for (;;) {
        const CQorWordMgrLetterChild* child = node->GetChildByLetter(*word);
        if (!child)
            return false;
        const CQorWordMgrLetter* val = child->m_pVal;
        // Looking one byte ahead shows whether this is the last letter. There a leaf is a word by
        // itself, while a node is one only if marked.
        if (!word[1])
            return val == QorWordMgrLeaf() || val->isWord;
        if (val == QorWordMgrLeaf())
            return false;
        node = val;
        ++word;
    }
}

bool CQorWordMgr::Internal_ExistStartOfWord(const char* prefix, int minLen, int maxLen) const
{
    if (!prefix || !*prefix || !wordTree)
        return false;
    int n = (int)strlen(prefix);
    // A negative minLen asks for a word longer than the prefix: for CAR it becomes 4, so CAR alone
    // does not count.
    if (minLen < 0)
        minLen = n + 1;
    EnsureIndex();
    if (m_Index.IsBuilt()) {
        // The prefix is already normalised, hence the table of stored letters. Above 0 leaves out
        // both -1 for no match and the root.
        int node = m_Index.Find(prefix, m_aStoredLetter);
        return node > 0 && m_Index.ExistWithin(node, n, minLen, maxLen);
    }
    const CQorWordMgrLetter* node = wordTree;
    for (int i = 0; i < n; ++i) {
        const CQorWordMgrLetterChild* child = node->GetChildByLetter(prefix[i]);
        if (!child)
            return false;
        // Nothing lies below a leaf, so the only candidate is the prefix itself: all its letters
        // must be used up and its own length must be in range.
        if (child->m_pVal == QorWordMgrLeaf())
            return i + 1 == n && minLen <= n && n <= maxLen;
        node = child->m_pVal;
    }
    if (maxLen == INT_MAX && node->m_nNumChildren > 0 && n >= minLen)
        return true;
    return Internal_ExistStartOfWord_Traverse(node, n, minLen, maxLen);
}

bool CQorWordMgr::Internal_ExistStartOfWord_Traverse(
    const CQorWordMgrLetter* node, int depth, int minLen, int maxLen) const
{
    // When this word is already too long, everything below it is longer still, so the answer is
    // final either way.
    if (node->isWord && depth >= minLen)
        return depth <= maxLen;
    // Everything below is longer than depth; nothing there can fit under maxLen.
    if (depth >= maxLen)
        return false;
    for (int i = 0; i < node->m_nNumChildren; ++i) {
        const CQorWordMgrLetter* val = node->m_aryChildren[i].m_pVal;
        if (val == QorWordMgrLeaf()) {
            // A leaf child ends a word one letter longer than depth.
            if (minLen <= depth + 1 && depth + 1 <= maxLen)
                return true;
        } else if (Internal_ExistStartOfWord_Traverse(val, depth + 1, minLen, maxLen)) {
            return true;
        }
    }
    return false;
}

bool CQorWordMgr::AddWord(const char* word)
{
    // Internal_FixWord writes at most this many bytes, terminator included, and refuses longer
    // words.
    char fixed[QORWORD_MAX_CHARS];
    if (!m_bInitialized || !Internal_FixWord(word, fixed))
        return false;
    return Internal_AddWord(fixed);
}

bool CQorWordMgr::RemoveWord(const char* word)
{
    char fixed[QORWORD_MAX_CHARS];
    if (!m_bInitialized || !Internal_FixWord(word, fixed))
        return false;
    return Internal_RemoveWord(fixed);
}

bool CQorWordMgr::ExistWord(const char* word)
{
    // The index maps either case itself, so the word is not copied.
    EnsureIndex();
    if (m_Index.IsBuilt()) {
        // The empty text leads to the root, which is 0, so the test above 0 refuses it along with
        // words that leave the trie.
        int node = m_Index.Find(word, m_aAnyLetter);
        return node > 0 && m_Index.IsWord(node);
    }
    // The way taken when there is no index, for instance with an alphabet of more than 26 letters
    // or after a build that failed.
    char fixed[QORWORD_MAX_CHARS];
    if (!m_bInitialized || !Internal_FixWord(word, fixed))
        return false;
    return Internal_ExistWord(fixed);
}

bool CQorWordMgr::ExistStartOfWord(const char* prefix, int minLen, int maxLen)
{
    EnsureIndex();
    if (m_Index.IsBuilt()) {
        if (!prefix || !*prefix)
            return false;
        int n = (int)strlen(prefix);
        // The same length limit as in Internal_FixWord, so a prefix that is too long is refused
        // with or without an index.
        if (n >= QORWORD_MAX_CHARS)
            return false;
        int node = m_Index.Find(prefix, m_aAnyLetter);
        return node > 0 && m_Index.ExistWithin(node, n, minLen < 0 ? n + 1 : minLen, maxLen);
    }
    char fixed[QORWORD_MAX_CHARS];
    if (!m_bInitialized || !Internal_FixWord(prefix, fixed))
        return false;
    // The negative minLen is passed on as it is and resolved there. The index check repeated
    // inside costs nothing, since the stale mark is already cleared.
    return Internal_ExistStartOfWord(fixed, minLen, maxLen);
}
