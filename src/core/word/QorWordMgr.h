// The dictionary: answers whether a string is a word and whether a longer word starts with given
// letters. The play screen asks it for every submitted word and prunes its best-word search with the
// prefix test; the bad, remove and add word lists of the player are managers too. It also reads and
// writes the compact word-tree files the dictionary ships in, reads plain word lists, and counts,
// lists and draws words.
//
// Lookups go to the flat array trie (QorWordIndex.h). An empty manager reads a word tree straight
// into it and holds nothing else until something edits or walks its words; the editable letter trie
// below is then made from it once. After edits the flat trie is made again at the next lookup, so a
// batch of edits costs one rebuild.
#pragma once
#include <cstdint>

#include "core/word/QorWordIndex.h"
#include "std/QorBaseList.h"

class CQorRez;
class CQorWordMgr;
class CQorWordMgrLetter;

// Longest word plus its terminator; every word buffer of the dictionary holds this many characters.
constexpr int QORWORD_MAX_CHARS = 64;

// The value of a child entry that ends a word and has nothing below it: it owns no node.
inline CQorWordMgrLetter* QorWordMgrLeaf()
{
    return reinterpret_cast<CQorWordMgrLetter*>(~uintptr_t(0));
}

// One entry of a node's child array. Packed, so the pointer follows the letter directly: the arrays
// are the bulk of the dictionary's memory.
struct __attribute__((packed)) CQorWordMgrLetterChild {
    char m_chLetter;
    CQorWordMgrLetter* m_pVal; // the child node, or QorWordMgrLeaf()
};
static_assert(sizeof(CQorWordMgrLetterChild) == 1 + sizeof(void*), "child entries are packed");

// A trie node. Nodes live in the manager's chunks and are never freed one by one.
class CQorWordMgrLetter {
public:
    bool isWord; // the path from the root to here is a stored word
    int m_nNumChildren; // used entries of m_aryChildren
    CQorWordMgrLetterChild* m_aryChildren; // from the manager's size-class pools; null until the first child

    CQorWordMgrLetter()
        : isWord(false)
        , m_nNumChildren(0)
        , m_aryChildren(nullptr)
    {
    }

    // Adds an entry; returns it, or null when no array could be had (the node is then unchanged).
    CQorWordMgrLetterChild* AddChild(char letter, CQorWordMgrLetter* val, CQorWordMgr* mgr);
    // Removes the first entry for letter. False when there is none or when the smaller array could not
    // be had (the entry then stays).
    bool RemoveChild(char letter, CQorWordMgr* mgr);

    CQorWordMgrLetterChild* GetChildByLetter(char letter) const
    {
        CQorWordMgrLetterChild* p = m_aryChildren;
        for (int i = 0; i < m_nNumChildren; ++i, ++p)
            if (p->m_chLetter == letter)
                return p;
        return nullptr;
    }
    CQorWordMgrLetter* GetChildValByLetter(char letter) const
    {
        CQorWordMgrLetterChild* c = GetChildByLetter(letter);
        return c ? c->m_pVal : nullptr;
    }
    CQorWordMgrLetterChild* GetChildByIndex(int i) const { return &m_aryChildren[i]; }
    CQorWordMgrLetter* GetChildValByIndex(int i) const { return m_aryChildren[i].m_pVal; }
    int GetNumChildren() const { return m_nNumChildren; }
};

// A chunk of 1024 nodes, handed out in order.
class CQorWordMgrLetterAllocationChunk : public CQorBaseListElem {
public:
    static constexpr int NODES = 1024;
    int m_nNumAllocs = 0;
    CQorWordMgrLetter m_aryLetterNodes[NODES];
};

// A chunk of child arrays of one capacity: one storage block cut into arrays threaded on a free list
// (the value field of a free array's first entry points at the next free array).
class CQorWordMgrLetterChildAllocationChunk : public CQorBaseListElem {
public:
    CQorWordMgrLetterChild* m_pFreeList = nullptr;
    CQorWordMgrLetterChild* m_aryLetterChildren = nullptr;
};

class CQorWordMgr {
public:
    // Child-array capacities 2, 4, ... 256 each have a size class.
    static constexpr int NUM_CHILD_CLASSES = 8;

    CQorWordMgr();
    virtual ~CQorWordMgr();
    // The pools belong to one manager; a copy would free them twice.
    CQorWordMgr(const CQorWordMgr&) = delete;
    CQorWordMgr& operator=(const CQorWordMgr&) = delete;

    // Called once for each word FindAllPossibleWordsFromChars finds; nothing in the base class.
    virtual void FindAllPossibleWordsFromChars_Return(const char* word);
    // Called once for each word GetAllWords lists; nothing in the base class.
    virtual void GetAllWords_Return(const char* word);
    // Letter order of a sorted manager with the custom compare: 1, -1 or 0 as signed bytes compare.
    virtual int CompareChar(char a, char b);

    // lower and upper give a custom alphabet pair (both null: A to Z). False for one-sided, unequal or
    // over-long alphabets and for alphabets holding the word-tree marks '0' or '1'.
    bool Init(
        const char* lower, const char* upper, bool keepSorted, bool useCustomCompare, bool shortBeforeLong);
    void Term();
    bool IsInitialized() const { return m_bInitialized; }
    void RemoveAllWords();

    // Words in either case; anything that does not normalise to the alphabet is refused.
    bool AddWord(const char* word);
    bool RemoveWord(const char* word);
    bool ExistWord(const char* word);
    // True when a stored word begins with prefix and has minLen to maxLen letters; a negative minLen
    // asks for words longer than the prefix.
    bool ExistStartOfWord(const char* prefix, int minLen, int maxLen);

    // The same for words already in upper-case alphabet letters and under 64 letters (not verified).
    bool AddWordAllUpperCaseNoChecks(const char* word) { return Internal_AddWord(word); }
    bool RemoveWordAllUpperCaseNoChecks(const char* word) { return Internal_RemoveWord(word); }
    bool ExistWordAllUpperCaseNoChecks(const char* word) const
    {
        EnsureIndex();
        if (m_Index.IsBuilt()) {
            int node = m_Index.Find(word, m_aStoredLetter);
            return node > 0 && m_Index.IsWord(node);
        }
        return Internal_ExistWord(word);
    }
    bool ExistStartOfWordAllUpperCaseNoChecks(const char* prefix, int minLen, int maxLen)
    {
        return Internal_ExistStartOfWord(prefix, minLen, maxLen);
    }

    // The flat trie of the words (see QorWordIndex.h), made again here when edits changed the words
    // since. Null for alphabets of more than 26 letters, when a stored letter is outside the alphabet
    // (only the unchecked operations store one) and when memory runs out.
    const CQorWordIndex* GetIndex() const
    {
        EnsureIndex();
        return m_Index.IsBuilt() ? &m_Index : nullptr;
    }
    // The letter number (0 to 25) of a stored upper-case letter, or -1; for walking the index.
    int GetIndexLetter(char stored) const { return m_aStoredLetter[(unsigned char)stored]; }
    bool BuildIndex();

    // Whether the words are held by the flat trie alone (no letter trie has been made).
    bool IsFlatOnly() const { return m_bFlatOnly; }
    // Bytes held by the node chunks and the child-array chunks of capacities 2 to 32.
    int GetTreeMemUsage() const;

    // Counts by length (1 to 63) or in total; with excludeLetters, only words free of those letters.
    int GetNumWordsWithLength(int length, const char* excludeLetters);
    int GetTotalWords(const char* excludeLetters);
    // Copies a random word of the length (0: any) avoiding excludeLetters into out (64 chars). count is
    // the number of such words when the caller knows it, else 0.
    bool GetRandomWord(char* out, int length, const char* excludeLetters, int count);
    // Reports every stored word of minLen to maxLen letters that the letters can spell.
    int FindAllPossibleWordsFromChars(const char* letters, int minLen, int maxLen);
    int GetAllWords();
    // Add or remove every word of another manager; return the number of words walked.
    int AddWordsFromQorWordMgr(CQorWordMgr* other);
    int RemoveWordsFromQorWordMgr(CQorWordMgr* other);

    // Word-tree files: the trie in pre-order, one mark byte per node and one letter per child entry.
    // Saving goes through a temporary file renamed over the old one; false when anything failed.
    bool SaveWordTreeToFile(const char* path);
    // Writes at most size bytes; returns the count written, or 0 when the tree does not fit.
    int WriteWordTreeToMem(char* buffer, int size);
    // The readers add to the tree and return the number of words read. fileFound (optional) tells
    // whether the file could be read at all, so an emptied list is told from a missing one.
    int ReadWordTreeFromMem(const char* data);
    int ReadWordTreeFromFile(const char* path, bool* fileFound = nullptr);
    int ReadWordTreeFromQorRezFile(CQorRez* rez, const char* name);

    // Plain word lists: words separated by blanks and control bytes. The counts are the words that
    // AddWord accepted (already stored ones too) or that RemoveWord removed.
    int AddWordsFromMem(const char* text);
    int AddWordsFromFile(const char* path);
    int AddWordsFromQorRezFile(CQorRez* rez, const char* name);
    int RemoveWordsFromMem(const char* text);
    int RemoveWordsFromFile(const char* path);
    int RemoveWordsFromQorRezFile(CQorRez* rez, const char* name);

    // The whole file followed by a zero byte, in a new[] buffer the caller frees; null when the file
    // cannot be read or is empty.
    static char* Internal_ReadDataFromFileToMem(const char* path);

    // The pools the nodes draw from.
    CQorWordMgrLetter* AllocLetterNode();
    CQorWordMgrLetterChild* AllocLetterChildAry(int capacity);
    void FreeLetterChildAry(int capacity, CQorWordMgrLetterChild* array);

    CQorWordMgrLetter* wordTree; // the root; never a word itself

protected:
    friend class CQorWordMgrIterator;
    friend class CQorWordMgrLetter;

    bool Internal_FixWord(const char* in, char* out) const;
    bool Internal_AddWord(const char* word);
    bool Internal_RemoveWord(const char* word);
    bool Internal_ExistWord(const char* word) const;
    bool Internal_ExistStartOfWord(const char* prefix, int minLen, int maxLen) const;
    bool Internal_ExistStartOfWord_Traverse(
        const CQorWordMgrLetter* node, int depth, int minLen, int maxLen) const;

    CQorBaseList m_lstLetterAllocChunks;
    CQorBaseList m_lstLetterChildAllocationChunks[NUM_CHILD_CLASSES];
    char* m_sAlphabetLowerCase;
    char* m_sAlphabetUpperCase;
    int m_nAlphabetSize;
    int m_nNumWordsBySize[QORWORD_MAX_CHARS];
    int m_nTotalNumWords;
    bool m_bKeepSorted;
    bool m_bUseCustomCompare;
    bool m_bShortBeforeLongInSort;
    bool m_bInitialized;

private:
    // Any change to the letter trie: the flat trie is made again at the next lookup.
    void DropIndex()
    {
        m_Index.Term();
        m_bIndexStale = true;
    }
    void EnsureIndex() const;
    void MakeLetterTables();
    // Whether a word tree can be read straight into the flat trie: an empty manager whose child
    // order the flat trie's letter order can stand for.
    bool CanReadFlat() const;
    // Makes the letter trie from the flat trie when the words are held there alone; false when
    // memory ran out (the words then stay in the flat trie).
    bool NeedTree();
    bool CopyIndexInto(int from, CQorWordMgrLetter* node);

    mutable CQorWordIndex m_Index;
    mutable bool m_bIndexStale; // the words changed since the flat trie was made
    bool m_bFlatOnly; // the words are in m_Index alone; wordTree is an empty root
    signed char m_aStoredLetter[256]; // stored (upper-case) letter -> letter number, or -1
    signed char m_aAnyLetter[256]; // either case -> letter number, or -1

    struct ReadContext;
    struct WriteContext;
    struct WalkContext;

    void FreeAllChunks();
    void CountWord(int length);
    void UncountWord(int length);
    bool MakeExcludeTable(const char* excludeLetters, bool* table) const;
    char LeafLetter(char stored) const;

    int Internal_ReadWordTree(const char* data, const char* end);
    bool Internal_ReadWordTreeFromMem(int depth, CQorWordMgrLetter* node, ReadContext& ctx);
    // A run's entry for a letter the node already holds, merged into it.
    bool MergeReadEntry(int depth, CQorWordMgrLetterChild* existing, bool hasNode, ReadContext& ctx);
    bool Internal_WriteWordTree(int depth, const CQorWordMgrLetter* node, WriteContext& ctx) const;
    int Internal_ParseWordList(const char* text, const char* end, bool add);
    int Internal_ParseWordListItem(CQorRez* rez, const char* name, bool add);

    void Internal_CountWordsWithLength(
        int length, int depth, const CQorWordMgrLetter* node, int& count, const bool* excluded) const;
    bool Internal_GetNthWordWithLength(
        int length, int depth, const CQorWordMgrLetter* node, int& n, const bool* excluded, char* word) const;
    void Internal_FindAllPossibleWordsFromChars(int depth, const CQorWordMgrLetter* node, WalkContext& ctx);
    void Internal_GetAllWords(int depth, const CQorWordMgrLetter* node, char* word, int& count);
    void Internal_WalkWordsInto(int depth, const CQorWordMgrLetter* node, char* word, int& count,
        CQorWordMgr* target, bool add) const;
};

// A depth-first cursor over one manager's words, in the order GetAllWords lists them. The manager must
// not change during a walk.
class CQorWordMgrIterator {
public:
    explicit CQorWordMgrIterator(CQorWordMgr* mgr);
    // Both return the current word (valid until the next call), or null at the end.
    const char* GetFirst();
    const char* GetNext();

private:
    struct TraverseStack {
        int nChildIndex; // next child to visit
        const CQorWordMgrLetter* pLetter;
    };
    char m_sCurWord[QORWORD_MAX_CHARS];
    TraverseStack m_aryTraverseStack[QORWORD_MAX_CHARS]; // entry n serves depth n
    int m_nDepth; // -1 before the first step, 0 when the walk is over
    CQorWordMgr* m_pQorWordMgr;
};
