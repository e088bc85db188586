// The flat lookup copy of a dictionary trie.
#include "lib/word/QorWordIndex.h"

#include <cstddef>
#include <new>
#include <vector>

#include "lib/word/QorWordMgr.h"

void CQorWordIndex::Clear()
{
    m_pNodes = nullptr;
    m_nNodes = 0;
}

void CQorWordIndex::Term()
{
    delete[] m_pNodes;
    Clear();
}

namespace {

int CountEntries(const CQorWordMgrLetter* node)
{
    int n = node->GetNumChildren();
    for (int i = 0; i < node->GetNumChildren(); ++i) {
        const CQorWordMgrLetter* val = node->GetChildValByIndex(i);
        if (val != QorWordMgrLeaf())
            n += CountEntries(val);
    }
    return n;
}

} // namespace

bool CQorWordIndex::Build(const CQorWordMgrLetter* root, const signed char* letterOf)
{
    Term();
    if (!root || !letterOf)
        return false;
    long long total = 1 + (long long)CountEntries(root);
    if (total > 0x7FFFFFFF)
        return false;
    QorWordIndexNode* nodes = new (std::nothrow) QorWordIndexNode[(size_t)total];
    if (!nodes)
        return false;
    // Breadth first, so that every node's children are side by side; source[i] is the trie node
    // that node i copies (null for a leaf).
    std::vector<const CQorWordMgrLetter*> source;
    source.reserve((size_t)total);
    source.push_back(root);
    nodes[0].m_nBits = 0;
    nodes[0].m_nFirst = 0;
    for (size_t i = 0; i < source.size(); ++i) {
        const CQorWordMgrLetter* src = source[i];
        QorWordIndexNode& node = nodes[i];
        node.m_nFirst = (uint32_t)source.size();
        if (!src)
            continue;
        // The children in letter order, whatever order the trie keeps them in.
        int n = src->GetNumChildren();
        if (n > 26) {
            delete[] nodes;
            return false;
        }
        int letters[26];
        const CQorWordMgrLetterChild* entries[26];
        uint32_t mask = 0;
        for (int c = 0; c < n; ++c) {
            const CQorWordMgrLetterChild* entry = src->GetChildByIndex(c);
            int letter = letterOf[(unsigned char)entry->m_chLetter];
            if (letter < 0 || (mask & (1u << letter))) {
                delete[] nodes;
                return false;
            }
            mask |= 1u << letter;
            int at = c;
            for (; at > 0 && letters[at - 1] > letter; --at) {
                letters[at] = letters[at - 1];
                entries[at] = entries[at - 1];
            }
            letters[at] = letter;
            entries[at] = entry;
        }
        node.m_nBits |= mask;
        for (int c = 0; c < n; ++c) {
            bool leaf = entries[c]->m_pVal == QorWordMgrLeaf();
            QorWordIndexNode& child = nodes[source.size()];
            child.m_nBits = leaf ? kWordBit : (entries[c]->m_pVal->isWord ? kWordBit : 0) | kNodeBit;
            child.m_nFirst = 0;
            source.push_back(leaf ? nullptr : entries[c]->m_pVal);
        }
    }
    // Children come after their parents, so one backward pass settles the longer-word marks.
    for (size_t i = source.size(); i-- > 0;) {
        QorWordIndexNode& node = nodes[i];
        int count = __builtin_popcount(node.m_nBits & kLetterBits);
        for (int c = 0; c < count; ++c) {
            const QorWordIndexNode& child = nodes[node.m_nFirst + c];
            if (child.m_nBits & (kWordBit | kLongerBit)) {
                node.m_nBits |= kLongerBit;
                break;
            }
        }
    }
    m_pNodes = nodes;
    m_nNodes = (int)source.size();
    return true;
}

int CQorWordIndex::Find(const char* text, const signed char* letterOf) const
{
    if (!m_pNodes || !text)
        return -1;
    int node = kRoot;
    for (const char* p = text; *p; ++p) {
        int letter = letterOf[(unsigned char)*p];
        if (letter < 0)
            return -1;
        node = Child(node, letter);
        if (node < 0)
            return -1;
    }
    return node;
}

bool CQorWordIndex::ExistWithin(int node, int depth, int minLen, int maxLen) const
{
    if (IsWord(node) && depth >= minLen && depth > 0)
        return depth <= maxLen;
    // Everything below is longer than depth; nothing there can fit under maxLen.
    if (depth >= maxLen || !HasLongerWord(node))
        return false;
    int count = __builtin_popcount(m_pNodes[node].m_nBits & kLetterBits);
    for (int c = 0; c < count; ++c)
        if (ExistWithin((int)m_pNodes[node].m_nFirst + c, depth + 1, minLen, maxLen))
            return true;
    return false;
}

struct CQorWordIndex::TreeReader {
    const char* pos;
    const char* end;
    uint32_t used; // nodes handed out
    const signed char* storedLetter;
    const signed char* anyLetter;
    int maxChars;
    int* numBySize;
};

// The run of node at (its mark already read), then the subtrees of its children in run order. A
// node's children take consecutive places as the run names them, so they lie side by side.
bool CQorWordIndex::ReadRun(TreeReader& r, uint32_t at, int depth)
{
    uint32_t first = r.used;
    uint32_t mask = 0;
    int last = -1;
    for (; r.pos < r.end && *r.pos != '0' && *r.pos != '1'; ++r.pos) {
        unsigned char b = (unsigned char)*r.pos;
        int letter = r.storedLetter[b];
        bool hasNode = letter >= 0;
        if (!hasNode)
            letter = r.anyLetter[b];
        if (letter < 0 || letter <= last || depth + 1 >= r.maxChars)
            return false;
        last = letter;
        mask |= 1u << letter;
        // A leaf is marked a word now; a child with a node only once its own mark is read.
        QorWordIndexNode& child = m_pNodes[r.used++];
        child.m_nBits = hasNode ? kNodeBit : kWordBit;
        child.m_nFirst = 0;
        if (!hasNode)
            ++r.numBySize[depth + 1];
    }
    m_pNodes[at].m_nBits |= mask;
    m_pNodes[at].m_nFirst = first;
    uint32_t count = (uint32_t)__builtin_popcount(mask);
    for (uint32_t i = first; i < first + count; ++i) {
        if (!(m_pNodes[i].m_nBits & kNodeBit))
            continue; // a leaf: nothing follows it in the file
        if (r.pos >= r.end)
            return false;
        if (*r.pos == '1') {
            m_pNodes[i].m_nBits |= kWordBit;
            ++r.numBySize[depth + 1];
        }
        ++r.pos;
        if (!ReadRun(r, i, depth + 1))
            return false;
    }
    for (uint32_t i = first; i < first + count; ++i)
        if (m_pNodes[i].m_nBits & (kWordBit | kLongerBit)) {
            m_pNodes[at].m_nBits |= kLongerBit;
            break;
        }
    return true;
}

bool CQorWordIndex::ReadTree(const char* data, const char* end, const signed char* storedLetter,
    const signed char* anyLetter, int maxChars, int* numBySize)
{
    Term();
    if (!data || !end || end < data || !storedLetter || !anyLetter || maxChars < 1 || !numBySize)
        return false;
    // Every byte but a mark is one child entry, so this many nodes hold the whole tree.
    long long total = 1;
    for (const char* p = data; p < end; ++p)
        total += *p != '0' && *p != '1';
    if (total > 0x7FFFFFFF)
        return false;
    m_pNodes = new (std::nothrow) QorWordIndexNode[(size_t)total];
    if (!m_pNodes)
        return false;
    std::vector<int> counts((size_t)maxChars, 0);
    TreeReader r = { data, end, 1, storedLetter, anyLetter, maxChars, counts.data() };
    m_pNodes[0].m_nBits = 0;
    m_pNodes[0].m_nFirst = 0;
    if (!ReadRun(r, kRoot, 0)) {
        Term();
        return false;
    }
    m_nNodes = (int)r.used;
    for (int i = 0; i < maxChars; ++i)
        numBySize[i] = counts[(size_t)i];
    return true;
}
