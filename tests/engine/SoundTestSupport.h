// An engine with a sound layer on a mixer the test renders itself, its sound and animation
// managers, and the logic and object managers that advance the frame clock, for the tests of engine sounds
// and animations. Small WAV and folder helpers go with it.
#pragma once
#include <string>
#include <vector>

#include "engine/AniMgr.h"
#include "engine/DynamicMgr.h"
#include "engine/Kez.h"
#include "engine/LogicMgr.h"
#include "engine/Sound.h"
#include "engine/SoundMgr.h"
#include "platform/dsound/DSoundTestSupport.h"
#include "platform/dsound/DirectSoundStream.h"
#include "support/TestEnv.h"

class CSoundTestKez : public CKez {
public:
    explicit CSoundTestKez(bool withSound = true)
    {
        m_pLogicMgr = new CLogicMgr(this, 0, 0);
        m_pDynamicMgr = new CDynamicMgr(this, 0, 0);
        if (withSound) {
            m_pDirectSoundMgr = new CDirectSoundMgrStreamRez;
            m_pDirectSoundMgr->Init(nullptr, DSSCL_NORMAL);
        }
        m_pSoundMgr = new CSoundMgr(this, 0, 0);
        m_pSoundMgr->Init(1);
        m_pAniMgr = new CAniMgr(this, 0, 0);
        m_nFastValid = 1;
    }
    void SetEngineFlags(DWORD flags) { m_dwFlags = flags; }
};

namespace soundtest {

// A short mono 8-bit sound whose samples are all value.
inline std::vector<uint8_t> Wav(uint8_t value = 200, int nSamples = 400)
{
    return dstest::WavBuilder()
        .Format(dstest::PcmFormat(1, 8, 22050))
        .Data(std::vector<uint8_t>((size_t)nSamples, value))
        .Bytes();
}

inline void Put(const std::string& path, const std::vector<uint8_t>& bytes)
{
    lextest::WriteFile(path, bytes.data(), bytes.size());
}

// How many instances of the sound are playing now.
inline int PlayingInstances(CSound* sound)
{
    int n = 0;
    for (CInstBufItem* it = sound->GetBuffer()->GetInstList()->GetFirst(); it; it = it->Next())
        n += it->GetInst()->IsPlaying() ? 1 : 0;
    return n;
}

} // namespace soundtest
