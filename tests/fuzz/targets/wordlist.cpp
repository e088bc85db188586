// A plain word list (the built-in bad, add and remove lists, and the lists a download brings): added
// to and removed from a dictionary as the game merges them, through the archive form it reads them in.
#include "FuzzSupport.h"
#include "core/word/QorWordMgr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::MemRez rez;
    rez.items["TEXT\\LIST.TXT"] = fuzz::Bytes(data, data + size);
    CQorWordMgr m;
    FUZZ_CHECK(m.Init(nullptr, nullptr, true, false, true));
    m.AddWordsFromMem("cat dog bird");
    int added = m.AddWordsFromQorRezFile(&rez, "TEXT\\LIST.TXT");
    FUZZ_CHECK(added >= 0);
    int total = m.GetTotalWords(nullptr);
    int removed = m.RemoveWordsFromQorRezFile(&rez, "TEXT\\LIST.TXT");
    FUZZ_CHECK(removed >= 0 && removed <= total);
    FUZZ_CHECK(m.GetTotalWords(nullptr) == total - removed);
    m.Term();
    return 0;
}
