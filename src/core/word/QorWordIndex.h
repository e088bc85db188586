// A read-only copy of a dictionary laid out for lookups: every node of the trie is 8 bytes in one
// array (a mask of the letters that have a child, two marks, and the index of the first child),
// the children of a node lie side by side in letter order and a child is found by counting the mask
// bits below its letter. A lookup touches one node per letter and never copies the word.
//
// Runs of children that are the same all the way down (the endings most words share: -S, -ING,
// -NESS, ...) are stored once, so the nodes form a graph in which a node may have many parents. That
// leaves about a third of the tree's nodes, which stay in the processor's cache where the whole tree
// would not. Everything a node holds (its marks, its letters, what lies below) is the same whatever
// path led to it, so nothing that walks down from the root can tell.
#pragma once
#include <cstdint>

class CQorWordMgrLetter;

// The bits set in a letter mask. A plain count rather than the compiler's builtin, which on the
// processors a Debian build targets is a call into the runtime library on every step of a lookup.
inline uint32_t QorWordIndexCount(uint32_t bits)
{
    bits = bits - ((bits >> 1) & 0x55555555u);
    bits = (bits & 0x33333333u) + ((bits >> 2) & 0x33333333u);
    return (((bits + (bits >> 4)) & 0x0F0F0F0Fu) * 0x01010101u) >> 24;
}

struct QorWordIndexNode {
    uint32_t m_nBits; // bits 0-25: letters with a child; kWordBit, kLongerBit, kNodeBit
    uint32_t m_nFirst; // index of the child of the lowest letter
};
static_assert(sizeof(QorWordIndexNode) == 8, "index nodes are 8 bytes");

class CQorWordIndex {
public:
    static constexpr uint32_t kLetterBits = (1u << 26) - 1;
    static constexpr uint32_t kWordBit = 1u << 26; // the path to here is a word
    static constexpr uint32_t kLongerBit = 1u << 27; // a longer word begins with the path to here
    // The letter trie had a node here, not a leaf (a word can end in a node with nothing below it
    // once the longer words through it are removed); kept so the words are made back as they were.
    static constexpr uint32_t kNodeBit = 1u << 28;
    static constexpr int kRoot = 0;

    CQorWordIndex() { Clear(); }
    ~CQorWordIndex() { Term(); }
    CQorWordIndex(const CQorWordIndex&) = delete;
    CQorWordIndex& operator=(const CQorWordIndex&) = delete;

    void Clear();
    void Term();
    // Copies the trie below root. letterOf maps each stored byte to its letter number 0 to 25, or
    // -1. False (and no index) when a stored letter has no number or appears twice in a node, or
    // when memory runs out.
    bool Build(const CQorWordMgrLetter* root, const signed char* letterOf);
    // Reads a word tree (see QorWordMgrFile.cpp) straight into the index, in one allocation.
    // storedLetter numbers the letters written with a node below them, anyLetter the others (leaves).
    // False (and no index) when the bytes hold what the flat layout cannot take as it stands: a byte
    // without a letter number, a run that is not in letter order or names a letter twice, a missing
    // mark, or a word of maxChars letters or more; the caller then reads them another way. On success
    // numBySize[n] (maxChars entries) counts the words of n letters.
    bool ReadTree(const char* data, const char* end, const signed char* storedLetter, const signed char* anyLetter,
        int maxChars, int* numBySize);
    bool IsBuilt() const { return m_pNodes != nullptr; }
    int GetNumNodes() const { return m_nNodes; }
    int GetMemUsage() const { return m_nNodes * (int)sizeof(QorWordIndexNode); }

    // The child of node for letter number 0 to 25, or -1.
    int Child(int node, int letter) const
    {
        uint32_t bits = m_pNodes[node].m_nBits;
        uint32_t bit = 1u << letter;
        if (!(bits & bit))
            return -1;
        return (int)(m_pNodes[node].m_nFirst + QorWordIndexCount(bits & (bit - 1)));
    }
    // The letters of node's children (bits 0-25) and the index of the lowest one's node.
    uint32_t Letters(int node) const { return m_pNodes[node].m_nBits & kLetterBits; }
    int FirstChild(int node) const { return (int)m_pNodes[node].m_nFirst; }
    bool HasNode(int node) const { return (m_pNodes[node].m_nBits & kNodeBit) != 0; }
    bool IsWord(int node) const { return (m_pNodes[node].m_nBits & kWordBit) != 0; }
    bool HasLongerWord(int node) const { return (m_pNodes[node].m_nBits & kLongerBit) != 0; }

    // The node the text leads to, each byte mapped through letterOf; -1 when the text leaves the
    // trie or holds a byte without a letter number. The empty text leads to the root.
    int Find(const char* text, const signed char* letterOf) const;
    // Whether a stored word begins with the path to node and has minLen to maxLen letters, where
    // depth is the path's length.
    bool ExistWithin(int node, int depth, int minLen, int maxLen) const;

private:
    // Node places are 27 bits in the sharing table.
    static constexpr long long kMaxNodes = 1ll << 27;
    class RunTable;
    struct TreeReader;
    bool ReadRun(TreeReader& r, uint32_t at, int depth);
    bool BuildRun(
        const CQorWordMgrLetter* src, uint32_t at, const signed char* letterOf, RunTable* table, uint32_t* used);
    // Ends the run of at's children (count nodes from first, everything below them placed): marks
    // at when a word lies below it, and stores the run once if an equal one is stored already.
    void EndRun(uint32_t at, uint32_t first, uint32_t count, RunTable* table, uint32_t* used);
    // Keeps the first used nodes, in an allocation of their size.
    void Shrink(uint32_t used);

    QorWordIndexNode* m_pNodes;
    int m_nNodes;
};
