// A word-tree file (the shipped dictionary from the archive, the player's word lists from the user
// folder): read into a fresh sorted manager as the game reads its dictionary, and into an unsorted
// one as it reads the lists. Every word the manager then lists must be found, counted once and
// removable, and what it writes back must read back to the same words.
#include <set>
#include <string>

#include "FuzzSupport.h"
#include "core/word/QorWordMgr.h"

namespace {

std::set<std::string> Listed(CQorWordMgr& m)
{
    std::set<std::string> out;
    CQorWordMgrIterator it(&m);
    for (const char* w = it.GetFirst(); w; w = it.GetNext())
        out.insert(w);
    return out;
}

void Check(bool sorted, const uint8_t* data, size_t size)
{
    fuzz::MemRez rez;
    rez.items["DATA\\WORDTREE.QWT"] = fuzz::Bytes(data, data + size);
    CQorWordMgr m;
    FUZZ_CHECK(m.Init(nullptr, nullptr, sorted, false, true));
    int n = m.ReadWordTreeFromQorRezFile(&rez, "DATA\\WORDTREE.QWT");
    std::set<std::string> words = Listed(m);
    FUZZ_CHECK(n == (int)words.size());
    FUZZ_CHECK(m.GetTotalWords(nullptr) == n);
    for (const std::string& w : words)
        FUZZ_CHECK(m.ExistWord(w.c_str()));
    if (!words.empty()) {
        char random[QORWORD_MAX_CHARS];
        if (m.GetRandomWord(random, (int)words.begin()->size(), nullptr, 0))
            FUZZ_CHECK(words.count(random) == 1);
    }
    // Written and read again, the tree holds the same words.
    std::string buf((size_t)(size * 2 + 16), '\0');
    int written = m.WriteWordTreeToMem(&buf[0], (int)buf.size());
    buf.resize((size_t)written);
    CQorWordMgr again;
    FUZZ_CHECK(again.Init(nullptr, nullptr, sorted, false, true));
    again.ReadWordTreeFromMem(buf.c_str());
    if (written > 0 || words.empty())
        FUZZ_CHECK(Listed(again) == words);
    for (const std::string& w : words)
        FUZZ_CHECK(m.RemoveWord(w.c_str()));
    FUZZ_CHECK(m.GetTotalWords(nullptr) == 0);
    m.Term();
    again.Term();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Check(true, data, size);
    Check(false, data, size);
    return 0;
}
