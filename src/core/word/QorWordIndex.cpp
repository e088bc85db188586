// The flat lookup copy of a dictionary trie.
#include "core/word/QorWordIndex.h"

#include <cstddef>
#include <cstring>
#include <new>
#include <vector>

#include "core/word/QorWordMgr.h"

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

uint64_t NodeValue(const QorWordIndexNode& node)
{
    return (uint64_t)node.m_nBits << 32 | node.m_nFirst;
}

// Every bit of the value reaches the low bits, which pick the slot.
uint64_t Mix(uint64_t h)
{
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    return h ^ (h >> 33);
}

uint64_t RunHash(const QorWordIndexNode* run, uint32_t count)
{
    uint64_t h = count;
    for (uint32_t i = 0; i < count; ++i)
        h = (h ^ NodeValue(run[i])) * 0x9E3779B97F4A7C15ull + (h >> 41);
    return h;
}

} // namespace

// The runs kept so far, by their contents. The large table is open-addressed and grown at half
// full; a slot holds the kept run's first node and length (0: empty; no run starts at the root) and
// 32 bits of its hash, so the kept nodes are read only when those agree. It is read for the rarer
// runs only: the common endings come up again and again, and a small table of the latest runs,
// each with its whole key (the node itself for a run of one, which most runs are, else its hash),
// answers most runs from the processor's nearest caches.
class CQorWordIndex::RunTable {
public:
    RunTable() = default;
    RunTable(const RunTable&) = delete;
    RunTable& operator=(const RunTable&) = delete;
    ~RunTable() { delete[] m_aSlots; }

    bool Init(const QorWordIndexNode* nodes, size_t expected)
    {
        m_pNodes = nodes;
        size_t size = 1u << 12;
        while (size < 2 * expected)
            size *= 2;
        return Resize(size);
    }

    // The first node of the kept run equal to the count nodes at first; that run itself when none
    // is kept yet (it is kept then). 0 when memory ran out.
    uint32_t Intern(uint32_t first, uint32_t count)
    {
        if (2 * (m_nUsed + 1) > m_nSize && !Resize(m_nSize * 2))
            return 0;
        const QorWordIndexNode* run = m_pNodes + first;
        uint64_t key = count == 1 ? NodeValue(*run) : RunHash(run, count);
        uint64_t mixed = Mix(key);
        Recent& recent = m_aRecent[(mixed >> 40) & (kRecent - 1)];
        if (recent.where && recent.key == key && (recent.where & 31) == count
            && (count == 1 || Same(recent.where, run, count)))
            return recent.where >> 5;
        uint32_t tag = (uint32_t)(mixed >> 32);
        for (size_t at = mixed & (m_nSize - 1);; at = (at + 1) & (m_nSize - 1)) {
            Slot& slot = m_aSlots[at];
            if (!slot.where) {
                slot = { tag, first << 5 | count };
                ++m_nUsed;
                recent = { key, slot.where };
                return first;
            }
            if (slot.tag == tag && (slot.where & 31) == count && Same(slot.where, run, count)) {
                recent = { key, slot.where };
                return slot.where >> 5;
            }
        }
    }

private:
    struct Slot {
        uint32_t tag;
        uint32_t where; // first node << 5 | length (at most 26)
    };
    struct Recent {
        uint64_t key;
        uint32_t where;
    };
    static constexpr size_t kRecent = 1024;

    bool Same(uint32_t where, const QorWordIndexNode* run, uint32_t count) const
    {
        return !memcmp(m_pNodes + (where >> 5), run, count * sizeof(QorWordIndexNode));
    }

    uint64_t Hash(uint32_t where) const
    {
        const QorWordIndexNode* run = m_pNodes + (where >> 5);
        uint32_t count = where & 31;
        return Mix(count == 1 ? NodeValue(*run) : RunHash(run, count));
    }

    bool Resize(size_t size)
    {
        Slot* slots = new (std::nothrow) Slot[size]();
        if (!slots)
            return false;
        for (size_t i = 0; i < m_nSize; ++i) {
            if (!m_aSlots[i].where)
                continue;
            size_t at = Hash(m_aSlots[i].where) & (size - 1);
            while (slots[at].where)
                at = (at + 1) & (size - 1);
            slots[at] = m_aSlots[i];
        }
        delete[] m_aSlots;
        m_aSlots = slots;
        m_nSize = size;
        return true;
    }

    const QorWordIndexNode* m_pNodes = nullptr;
    Slot* m_aSlots = nullptr;
    Recent m_aRecent[kRecent] = {};
    size_t m_nSize = 0;
    size_t m_nUsed = 0;
};

void CQorWordIndex::EndRun(uint32_t at, uint32_t first, uint32_t count, RunTable* table, uint32_t* used)
{
    for (uint32_t i = first; i < first + count; ++i)
        if (m_pNodes[i].m_nBits & (kWordBit | kLongerBit)) {
            m_pNodes[at].m_nBits |= kLongerBit;
            break;
        }
    if (!count) {
        m_pNodes[at].m_nFirst = 0; // nothing below: all such nodes compare equal
        return;
    }
    m_pNodes[at].m_nFirst = first;
    // A copy of a kept run: everything placed since first is its run and what lies below, all of it
    // copies of runs kept before (a run equal to this one holds the same below it), so the places
    // go back. Without the table's memory the run just stays unshared.
    uint32_t kept = table ? table->Intern(first, count) : 0;
    if (kept && kept != first) {
        m_pNodes[at].m_nFirst = kept;
        *used = first;
    }
}

void CQorWordIndex::Shrink(uint32_t used)
{
    m_nNodes = (int)used;
    // Sharing left most of the first allocation unused; an exact one gives it back. Without the
    // memory for it the larger one stays, answering the same.
    if (QorWordIndexNode* exact = new (std::nothrow) QorWordIndexNode[used]) {
        memcpy(exact, m_pNodes, used * sizeof(QorWordIndexNode));
        delete[] m_pNodes;
        m_pNodes = exact;
    }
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

bool CQorWordIndex::BuildRun(
    const CQorWordMgrLetter* src, uint32_t at, const signed char* letterOf, RunTable* table, uint32_t* used)
{
    // The children in letter order, whatever order the trie keeps them in.
    int n = src->GetNumChildren();
    if (n > 26)
        return false;
    int letters[26];
    const CQorWordMgrLetterChild* entries[26];
    uint32_t mask = 0;
    for (int c = 0; c < n; ++c) {
        const CQorWordMgrLetterChild* entry = src->GetChildByIndex(c);
        int letter = letterOf[(unsigned char)entry->m_chLetter];
        if (letter < 0 || (mask & (1u << letter)))
            return false;
        mask |= 1u << letter;
        int place = c;
        for (; place > 0 && letters[place - 1] > letter; --place) {
            letters[place] = letters[place - 1];
            entries[place] = entries[place - 1];
        }
        letters[place] = letter;
        entries[place] = entry;
    }
    m_pNodes[at].m_nBits |= mask;
    uint32_t first = *used;
    for (int c = 0; c < n; ++c) {
        bool leaf = entries[c]->m_pVal == QorWordMgrLeaf();
        QorWordIndexNode& child = m_pNodes[(*used)++];
        child.m_nBits = leaf ? kWordBit : (entries[c]->m_pVal->isWord ? kWordBit : 0) | kNodeBit;
        child.m_nFirst = 0;
    }
    for (int c = 0; c < n; ++c)
        if (entries[c]->m_pVal != QorWordMgrLeaf()
            && !BuildRun(entries[c]->m_pVal, first + (uint32_t)c, letterOf, table, used))
            return false;
    EndRun(at, first, (uint32_t)n, table, used);
    return true;
}

bool CQorWordIndex::Build(const CQorWordMgrLetter* root, const signed char* letterOf)
{
    Term();
    if (!root || !letterOf)
        return false;
    long long total = 1 + (long long)CountEntries(root);
    if (total >= kMaxNodes)
        return false;
    m_pNodes = new (std::nothrow) QorWordIndexNode[(size_t)total];
    if (!m_pNodes)
        return false;
    m_pNodes[0].m_nBits = 0;
    m_pNodes[0].m_nFirst = 0;
    RunTable table;
    uint32_t used = 1;
    // Depth first: a node's children side by side, then what lies below each in turn.
    if (!BuildRun(root, kRoot, letterOf, table.Init(m_pNodes, (size_t)total / 10) ? &table : nullptr, &used)) {
        Term();
        return false;
    }
    Shrink(used);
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
    int count = QorWordIndexCount(m_pNodes[node].m_nBits & kLetterBits);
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
    RunTable* table; // null: no run is shared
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
    uint32_t count = (uint32_t)QorWordIndexCount(mask);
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
    EndRun(at, first, count, r.table, &r.used);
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
    if (total >= kMaxNodes)
        return false;
    m_pNodes = new (std::nothrow) QorWordIndexNode[(size_t)total];
    if (!m_pNodes)
        return false;
    std::vector<int> counts((size_t)maxChars, 0);
    RunTable table;
    TreeReader r = { data, end, 1, storedLetter, anyLetter, maxChars, counts.data(),
        table.Init(m_pNodes, (size_t)total / 10) ? &table : nullptr };
    m_pNodes[0].m_nBits = 0;
    m_pNodes[0].m_nFirst = 0;
    if (!ReadRun(r, kRoot, 0)) {
        Term();
        return false;
    }
    Shrink(r.used);
    for (int i = 0; i < maxChars; ++i)
        numBySize[i] = counts[(size_t)i];
    return true;
}

