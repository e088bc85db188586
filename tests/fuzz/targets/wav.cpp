// A WAV sound (the game's effects in the archive, and those a theme brings): made into a sound buffer
// as the engine makes one from an item's bytes, stored as it is and converted to 8 bits, then played
// once through the mixer with SDL's dummy output.
#include <cstdlib>

#include "FuzzSupport.h"
#include "platform/dsound/DirectSoundMgr.h"

namespace {

CDirectSoundMgr* s_pMgr = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    s_pMgr = new CDirectSoundMgr;
    FUZZ_CHECK(s_pMgr->Init(nullptr, DSSCL_NORMAL, 0) == 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Bytes copy(data, data + size);
    WAVEFORMATEX format;
    const BYTE* samples = nullptr;
    DWORD bytes = 0;
    if (CDirectSoundMgr::GetWaveData(copy.data(), (DWORD)copy.size(), &format, &samples, &bytes)) {
        FUZZ_CHECK(samples >= copy.data() && samples + bytes <= copy.data() + copy.size());
    }
    for (DWORD convert = 0; convert < 2; convert++) {
        CDirectSoundBuffer* sound
            = s_pMgr->CreateBufferFromWaveData(copy.data(), (DWORD)copy.size(), 0, convert);
        if (sound)
            s_pMgr->DestroyBuffer(sound);
    }
    return 0;
}
