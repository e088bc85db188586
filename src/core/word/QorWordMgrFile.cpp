// The dictionary's files: the word-tree format the shipped dictionary and the player's word lists are
// stored in, and the plain word lists the built-in lists and downloads come as.
//
// A word tree is the trie in pre-order with no header: the root's run of child letters, then for each
// child that has a node its mark ("1" word, "0" not) followed by its own run and subtrees. A child
// written in lower case is a leaf: the word ends there and nothing longer runs through it.
#include "core/word/QorWordMgr.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "core/rez/QorRez.h"
#include "core/host/AtomicFile.h"
#include "std/QorSystem.h"

namespace {

// Reads a whole file into a new[] buffer with a zero byte after the data. False when the file cannot
// be opened or read; an empty file succeeds with a size of 0.
bool ReadWholeFile(const char* path, char** out, long* size)
{
    *out = nullptr;
    *size = 0;
    if (!path)
        return false;
    FILE* f = fopen(path, "rb");
    if (!f)
        return false;
    long n = -1;
    if (Qor_IsRegularFile(f) && fseek(f, 0, SEEK_END) == 0)
        n = ftell(f);
    if (n < 0 || fseek(f, 0, SEEK_SET) != 0) {
        fclose(f);
        return false;
    }
    char* buf = new (std::nothrow) char[(size_t)n + 1];
    if (!buf || fread(buf, 1, (size_t)n, f) != (size_t)n) {
        delete[] buf;
        fclose(f);
        return false;
    }
    fclose(f);
    buf[n] = 0;
    *out = buf;
    *size = n;
    return true;
}

bool IsListSeparator(unsigned char ch)
{
    return (ch >= 1 && ch <= 32) || ch >= 128;
}

} // namespace

struct CQorWordMgr::ReadContext {
    const char* pos;
    const char* end;
    int count;
    // Nodes of the runs being read, so subtrees are taken in run order even when the manager sorts.
    std::vector<CQorWordMgrLetter*> pending;
};

struct CQorWordMgr::WriteContext {
    FILE* file;
    char* buffer;
    int size;
    int pos;
    bool overflow;

    void Put(const char* bytes, int n)
    {
        if (file) {
            fwrite(bytes, 1, (size_t)n, file);
            return;
        }
        if (overflow || n > size - pos) {
            overflow = true;
            return;
        }
        memcpy(buffer + pos, bytes, (size_t)n);
        pos += n;
    }
};

char* CQorWordMgr::Internal_ReadDataFromFileToMem(const char* path)
{
    char* buf;
    long size;
    if (!ReadWholeFile(path, &buf, &size))
        return nullptr;
    if (size < 1) {
        delete[] buf;
        return nullptr;
    }
    return buf;
}

// ---- writing ----

char CQorWordMgr::LeafLetter(char stored) const
{
    if (!m_sAlphabetUpperCase)
        return (char)(stored + 32);
    const char* p = (const char*)memchr(m_sAlphabetUpperCase, stored, m_nAlphabetSize);
    // Only the unchecked operations can store a letter outside the alphabet; it is written as it is.
    return p ? m_sAlphabetLowerCase[p - m_sAlphabetUpperCase] : stored;
}

bool CQorWordMgr::Internal_WriteWordTree(int depth, const CQorWordMgrLetter* node, WriteContext& ctx) const
{
    // A run holds at most 256 entries (the largest child array) and its mark.
    char run[1 + 256];
    int n = 0;
    if (depth > 0)
        run[n++] = node->isWord ? '1' : '0';
    for (int i = 0; i < node->m_nNumChildren; ++i) {
        const CQorWordMgrLetterChild& c = node->m_aryChildren[i];
        run[n++] = c.m_pVal == QorWordMgrLeaf() ? LeafLetter(c.m_chLetter) : c.m_chLetter;
    }
    ctx.Put(run, n);
    if (ctx.overflow)
        return false;
    for (int i = 0; i < node->m_nNumChildren; ++i) {
        const CQorWordMgrLetter* val = node->m_aryChildren[i].m_pVal;
        if (val != QorWordMgrLeaf() && !Internal_WriteWordTree(depth + 1, val, ctx))
            return false;
    }
    return true;
}

bool CQorWordMgr::SaveWordTreeToFile(const char* path)
{
    if (!m_bInitialized || !path || !NeedTree())
        return false;
    // Built whole in memory and saved atomically, so a full disk or a crash never leaves the player's
    // list half written.
    char* bytes = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&bytes, &size);
    if (!f) {
        fprintf(stderr, "CQorWordMgr: out of memory for %s\n", path);
        return false;
    }
    WriteContext ctx = { f, nullptr, 0, 0, false };
    Internal_WriteWordTree(0, wordTree, ctx);
    bool ok = !ferror(f);
    ok = (fclose(f) == 0) && ok;
    ok = ok && host::WriteFileAtomic(path, bytes, size, "CQorWordMgr");
    free(bytes);
    if (!ok) {
        fprintf(stderr, "CQorWordMgr: cannot write the word tree to %s\n", path);
        return false;
    }
    return true;
}

int CQorWordMgr::WriteWordTreeToMem(char* buffer, int size)
{
    if (!m_bInitialized || !buffer || size < 0 || !NeedTree())
        return 0;
    WriteContext ctx = { nullptr, buffer, size, 0, false };
    if (!Internal_WriteWordTree(0, wordTree, ctx))
        return 0;
    return ctx.pos;
}

// ---- reading ----

bool CQorWordMgr::Internal_ReadWordTreeFromMem(int depth, CQorWordMgrLetter* node, ReadContext& ctx)
{
    if (depth == 0) {
        node->isWord = false;
    } else {
        if (ctx.pos >= ctx.end)
            return false;
        char mark = *ctx.pos;
        if (mark == '1') {
            // A merged node may be a word already.
            if (!node->isWord) {
                node->isWord = true;
                CountWord(depth);
                ++ctx.count;
            }
        } else if (mark != '0') {
            return false;
        }
        ++ctx.pos;
    }

    size_t base = ctx.pending.size();
    bool ok = true;
    while (ctx.pos < ctx.end && *ctx.pos != '0' && *ctx.pos != '1') {
        char ch = *ctx.pos;
        bool hasNode;
        char stored;
        if (!m_sAlphabetUpperCase) {
            hasNode = ch >= 'A' && ch <= 'Z';
            if (!hasNode && !(ch >= 'a' && ch <= 'z')) {
                ok = false;
                break;
            }
            stored = hasNode ? ch : (char)(ch - 32);
        } else if (memchr(m_sAlphabetUpperCase, ch, m_nAlphabetSize)) {
            hasNode = true;
            stored = ch;
        } else if (const char* p = (const char*)memchr(m_sAlphabetLowerCase, ch, m_nAlphabetSize)) {
            hasNode = false;
            stored = m_sAlphabetUpperCase[p - m_sAlphabetLowerCase];
        } else {
            ok = false;
            break;
        }
        // An entry here would make words of 64 letters or more, past the per-length counts.
        if (depth + 1 >= QORWORD_MAX_CHARS) {
            ok = false;
            break;
        }
        // A letter the node already has (named twice in the run, or already there when the tree was
        // not empty) is merged into that entry: a second entry would hold words that are counted and
        // drawn but that no lookup can find.
        if (CQorWordMgrLetterChild* existing = node->GetChildByLetter(stored)) {
            if (!MergeReadEntry(depth, existing, hasNode, ctx)) {
                ok = false;
                break;
            }
        } else if (hasNode) {
            CQorWordMgrLetter* child = AllocLetterNode();
            if (!child || !node->AddChild(stored, child, this)) {
                ok = false;
                break;
            }
            ctx.pending.push_back(child);
        } else {
            if (!node->AddChild(stored, QorWordMgrLeaf(), this)) {
                ok = false;
                break;
            }
            CountWord(depth + 1);
            ++ctx.count;
        }
        ++ctx.pos;
    }

    for (size_t i = base; ok && i < ctx.pending.size(); ++i)
        ok = Internal_ReadWordTreeFromMem(depth + 1, ctx.pending[i], ctx);
    ctx.pending.resize(base);
    return ok;
}

bool CQorWordMgr::MergeReadEntry(int depth, CQorWordMgrLetterChild* existing, bool hasNode, ReadContext& ctx)
{
    CQorWordMgrLetter* val = existing->m_pVal;
    if (!hasNode) {
        // A leaf: the word ends here, counted unless it was already a word.
        if (val != QorWordMgrLeaf() && !val->isWord) {
            val->isWord = true;
            CountWord(depth + 1);
            ++ctx.count;
        }
        return true;
    }
    if (val == QorWordMgrLeaf()) {
        // Longer words run through a word that ended in a leaf: it becomes a node that is a word.
        val = AllocLetterNode();
        if (!val)
            return false;
        val->isWord = true;
        existing->m_pVal = val;
    }
    // The subtree is read into the node already there.
    ctx.pending.push_back(val);
    return true;
}

int CQorWordMgr::Internal_ReadWordTree(const char* data, const char* end)
{
    if (!m_bInitialized || !wordTree || !data)
        return 0;
    if (CanReadFlat()) {
        int bySize[QORWORD_MAX_CHARS];
        if (m_Index.ReadTree(data, end, m_aStoredLetter, m_aAnyLetter, QORWORD_MAX_CHARS, bySize)) {
            m_bFlatOnly = true;
            m_bIndexStale = false;
            m_nTotalNumWords = 0;
            for (int i = 0; i < QORWORD_MAX_CHARS; ++i) {
                m_nNumWordsBySize[i] = bySize[i];
                m_nTotalNumWords += bySize[i];
            }
            return m_nTotalNumWords;
        }
        // Not in the flat layout as it stands (or no memory): read through the letter trie.
        m_bFlatOnly = false;
        m_bIndexStale = true;
    }
    if (!NeedTree())
        return 0;
    ReadContext ctx;
    ctx.pos = data;
    ctx.end = end;
    ctx.count = 0;
    ctx.pending.reserve(256);
    Internal_ReadWordTreeFromMem(0, wordTree, ctx);
    DropIndex();
    return ctx.count;
}

int CQorWordMgr::ReadWordTreeFromMem(const char* data)
{
    if (!data)
        return 0;
    return Internal_ReadWordTree(data, data + strlen(data));
}

int CQorWordMgr::ReadWordTreeFromFile(const char* path, bool* fileFound)
{
    if (fileFound)
        *fileFound = false;
    if (!m_bInitialized)
        return 0;
    char* buf;
    long size;
    if (!ReadWholeFile(path, &buf, &size))
        return 0;
    if (fileFound)
        *fileFound = true;
    int n = Internal_ReadWordTree(buf, buf + size);
    delete[] buf;
    return n;
}

int CQorWordMgr::ReadWordTreeFromQorRezFile(CQorRez* rez, const char* name)
{
    if (!rez || !name || !m_bInitialized)
        return 0;
    void* data = nullptr;
    long size = -1;
    if (!rez->Get(name, &data, &size, nullptr, nullptr))
        return 0;
    int n = 0;
    if (data && size > 0)
        n = Internal_ReadWordTree(static_cast<const char*>(data), static_cast<const char*>(data) + size);
    delete[] static_cast<char*>(data);
    return n;
}

// ---- plain word lists ----

int CQorWordMgr::Internal_ParseWordList(const char* text, const char* end, bool add)
{
    int count = 0;
    const char* p = text;
    char word[QORWORD_MAX_CHARS];
    for (;;) {
        while (p < end && IsListSeparator((unsigned char)*p))
            ++p;
        if (p >= end || *p == 0)
            return count;
        int n = 0;
        while (p < end && *p != 0 && !IsListSeparator((unsigned char)*p)) {
            // A word too long for the dictionary ends the whole list.
            if (n == QORWORD_MAX_CHARS - 1)
                return count;
            word[n++] = *p++;
        }
        word[n] = 0;
        if (add ? AddWord(word) : RemoveWord(word))
            ++count;
    }
}

int CQorWordMgr::Internal_ParseWordListItem(CQorRez* rez, const char* name, bool add)
{
    if (!rez || !name)
        return 0;
    void* data = nullptr;
    long size = -1;
    if (!rez->Get(name, &data, &size, nullptr, nullptr))
        return 0;
    int n = 0;
    if (data && size > 0)
        n = Internal_ParseWordList(
            static_cast<const char*>(data), static_cast<const char*>(data) + size, add);
    delete[] static_cast<char*>(data);
    return n;
}

int CQorWordMgr::AddWordsFromMem(const char* text)
{
    return text ? Internal_ParseWordList(text, text + strlen(text), true) : 0;
}

int CQorWordMgr::RemoveWordsFromMem(const char* text)
{
    return text ? Internal_ParseWordList(text, text + strlen(text), false) : 0;
}

int CQorWordMgr::AddWordsFromFile(const char* path)
{
    char* buf;
    long size;
    if (!ReadWholeFile(path, &buf, &size))
        return 0;
    int n = Internal_ParseWordList(buf, buf + size, true);
    delete[] buf;
    return n;
}

int CQorWordMgr::RemoveWordsFromFile(const char* path)
{
    char* buf;
    long size;
    if (!ReadWholeFile(path, &buf, &size))
        return 0;
    int n = Internal_ParseWordList(buf, buf + size, false);
    delete[] buf;
    return n;
}

int CQorWordMgr::AddWordsFromQorRezFile(CQorRez* rez, const char* name)
{
    return Internal_ParseWordListItem(rez, name, true);
}

int CQorWordMgr::RemoveWordsFromQorRezFile(CQorRez* rez, const char* name)
{
    return Internal_ParseWordListItem(rez, name, false);
}
