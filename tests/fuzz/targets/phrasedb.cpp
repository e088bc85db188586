// The phrase database (Lexitrope2.dat in the user folder, and a phrase pack): loaded from its file as
// the game loads it, a phrase drawn for a level, and the library written back out.
#include "FuzzSupport.h"
#include "game/puzzle/PhraseMgr.h"

namespace {

CPhraseMgr* s_pMgr = nullptr;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!s_pMgr)
        s_pMgr = new CPhraseMgr;
    std::string path = fuzz::WriteScratchFile("Lexitrope2.dat", data, size);
    s_pMgr->Init();
    int n = s_pMgr->LoadPhrasesFromFile(path.c_str());
    FUZZ_CHECK(n >= 0 && n <= s_pMgr->GetMaxPhraseIndex() + 1);
    if (n > 0) {
        FUZZ_CHECK(s_pMgr->GetRandomPhrase());
        s_pMgr->SavePhrasesToFile(fuzz::WriteScratchFile("Saved.dat", nullptr, 0).c_str(), false, true);
    }
    s_pMgr->Term();
    return 0;
}
