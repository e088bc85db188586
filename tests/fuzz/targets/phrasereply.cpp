// A reply of the phrase service (the text after "retval=ok"): applied to the phrase library and the
// word lists as a download applies it, over a library that already holds a few phrases and lists
// that already hold a few words.
#include <string>

#include "FuzzSupport.h"
#include "game/kit/ShellGlobals.h"
#include "game/kit/Sounds.h"
#include "game/kit/UtilsSprites.h"
#include "game/online/PhraseServer.h"
#include "core/puzzle/Phrase.h"
#include "game/puzzle/PhraseMgr.h"
#include "core/word/QorWordMgr.h"

namespace {

CPhraseMgr* s_pMgr = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    s_pMgr = new CPhraseMgr;
    for (CQorWordMgr* list : { &g_BadWords, &g_AddWords, &g_RemoveWords })
        FUZZ_CHECK(list->Init(nullptr, nullptr, false, false, true));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text((const char*)data, size);
    FUZZ_CHECK(s_pMgr->Init());
    s_pMgr->AddPhrase(1, "SAYINGS", "to be or not to be", "", 0);
    s_pMgr->AddPhrase(7, "MOVIES", "the big sleep", "a credit", 0);
    g_BadWords.AddWordsFromMem("badword worse");
    g_AddWords.AddWordsFromMem("zyzzyva");
    PhraseServer_ApplyReply(s_pMgr, text.c_str());
    int n = s_pMgr->GetNumNewPhrases();
    FUZZ_CHECK(n >= 0 && n <= s_pMgr->GetMaxPhraseIndex() + 1);
    // Every phrase the library holds is one the game can show.
    for (int i = 0; i <= s_pMgr->GetMaxValidPhraseIndex(); i++)
        if (CPhrase* p = s_pMgr->GetPhraseAt(i))
            FUZZ_CHECK(p->GetPhrase() && p->GetCategory());
    s_pMgr->Term();
    for (CQorWordMgr* list : { &g_BadWords, &g_AddWords, &g_RemoveWords })
        list->RemoveAllWords();
    return 0;
}
