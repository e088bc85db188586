// One named sound: its buffer, plain and directional plays, the no-replay time and the switch.
#include "engine/Sound.h"

#include <cstdio>
#include <cstdlib>

#include "engine/Kez.h"
#include "engine/PageMgr.h"
#include "engine/ViewPage.h"
#include "engine/world/WorldView.h"
#include "engine/SoundDecoderBase.h"
#include "engine/rez/RezItm.h"
#include "platform/dsound/DirectSoundStream.h"

// Turns sound data into a buffer of the sound layer and plays it. The Init forms build the buffer
// from WAVE data, a file, a bare format or a decoder; a plain PCM item whose bytes can be viewed
// in place is only remembered, and GetBuffer builds its buffer at the first play. The play methods
// test the shared switch first and then go through GetBuffer, while fading, stopping and querying
// use a buffer only if it already exists. Term gives the buffer back to the sound layer, which
// must therefore still be there.
int CSound::s_nMasterVolume = 100;
int CSound::s_bSoundOn = 1;

CSound::CSound(CKez* kez, DWORD id, DWORD flags)
    : CKezObj(kez, id, flags)
    , m_pBuffer(nullptr)
    , m_dwLastStart(0)
    , m_bStarted(0)
    , m_dwNoReplayTime(0)
    , m_dwTypeFlags(0)
    , m_pLazyItem(nullptr)
    , m_dwLazySize(0)
{
}

CSound::~CSound()
{
    Term();
}

void CSound::Term()
{
    if (m_pBuffer) {
        CDirectSoundMgrStreamRez* layer = m_pKez ? m_pKez->GetDirectSoundMgr() : nullptr;
        if (layer) {
            layer->DestroyBuffer(m_pBuffer);
            m_pBuffer = nullptr;
        }
    }
    // The remembered item is only forgotten, not unloaded: the deferred path viewed its bytes and
    // never called Load.
    m_pLazyItem = nullptr;
    m_dwLazySize = 0;
    m_dwTypeFlags = 0;
}

// A result of 1 can mean that the header was accepted and the item remembered, with no buffer yet;
// IsValid then stays false until GetBuffer has made one. Anything not fit for deferral goes to
// LoadNow, which reports success or failure at once.
int CSound::Init(CRezItm* item)
{
    if (!item)
        return 0;
    // Samples the buffer would play as they stand are left in the archive until first wanted: most
    // sounds of a screen are never played, and a copy of each would be held from start-up on.
    if (const BYTE* view = item->View()) {
        WAVEFORMATEX format;
        const BYTE* samples = nullptr;
        DWORD size = 0;
        // The order matters: format and size are filled by GetWaveData, so they are read only
        // after it succeeds. A 16-bit mono PCM item at 22050 Hz passes and is deferred; a
        // compressed format fails the tag test and is loaded now.
        if (m_pKez && m_pKez->GetDirectSoundMgr()
            && CDirectSoundMgr::GetWaveData(view, item->GetSize(), &format, &samples, &size) && size
            && format.wFormatTag == WAVE_FORMAT_PCM && (format.nChannels == 1 || format.nChannels == 2)
            && (format.wBitsPerSample == 8 || format.wBitsPerSample == 16) && format.nSamplesPerSec >= 1000
            && format.nSamplesPerSec <= 384000) {
            m_pLazyItem = item;
            m_dwLazySize = size;
            return 1;
        }
    }
    return LoadNow(item);
}

int CSound::LoadNow(CRezItm* item)
{
    BYTE* data = item->Load();
    if (!data) {
        fprintf(stderr, "CSound: cannot load the bytes of sound item %s\n", item->GetName());
        return 0;
    }
    int ok = Init(data, item->GetSize());
    item->UnLoad();
    return ok;
}

int CSound::Init(CRezItm* item, CSoundDecoderBase* decoder)
{
    if (!item)
        return 0;
    BYTE* data = item->Load();
    if (!data) {
        fprintf(stderr, "CSound: cannot load the bytes of sound item %s\n", item->GetName());
        return 0;
    }
    int ok = Init(data, item->GetSize(), decoder);
    item->UnLoad();
    return ok;
}

int CSound::Init(const BYTE* data, DWORD size)
{
    CDirectSoundMgrStreamRez* layer = m_pKez ? m_pKez->GetDirectSoundMgr() : nullptr;
    if (!layer || !data)
        return 0;
    m_pBuffer = layer->CreateBufferFromWaveData(data, size, SOUND_BUFFER_FLAGS, 0);
    return m_pBuffer != nullptr;
}

int CSound::Init(const BYTE* data, DWORD size, CSoundDecoderBase* decoder)
{
    if (!decoder)
        return Init(data, size);
    CDirectSoundMgrStreamRez* layer = m_pKez ? m_pKez->GetDirectSoundMgr() : nullptr;
    WAVEFORMATEX streamFormat;
    DWORD streamBytes = 0;
    if (layer && data) {
        // A decoder that offers a stream settles the matter: if no buffer can be made over the
        // source, the result is 0 and the whole-sound decode below is not tried.
        if (host::MixerSource* source = decoder->OpenStream(data, size, &streamFormat, &streamBytes)) {
            m_pBuffer = layer->CreateBufferOverSource(&streamFormat, streamBytes, SOUND_BUFFER_FLAGS, source);
            return m_pBuffer != nullptr;
        }
    }
    WAVEFORMATEX* format = nullptr;
    BYTE* samples = nullptr;
    DWORD sampleBytes = 0;
    // Decode hands out its two blocks only on success, so there is nothing to free on this return.
    if (!data || !decoder->Decode(data, size, &format, &samples, &sampleBytes))
        return 0;
    if (layer && format && samples)
        m_pBuffer = layer->CreateBufferFromSplitWaveData(format, samples, sampleBytes, SOUND_BUFFER_FLAGS, 0);
    // The decoded copy is ours whether or not a buffer could be made from it.
    delete format;
    delete[] samples;
    return m_pBuffer != nullptr;
}

int CSound::Init(const char* path)
{
    CDirectSoundMgrStreamRez* layer = m_pKez ? m_pKez->GetDirectSoundMgr() : nullptr;
    if (!layer || !path)
        return 0;
    m_pBuffer = layer->CreateBufferFromWaveFile(path, SOUND_BUFFER_FLAGS, 0);
    return m_pBuffer != nullptr;
}

int CSound::Init(const WAVEFORMATEX* format, DWORD size, DWORD flags)
{
    CDirectSoundMgrStreamRez* layer = m_pKez ? m_pKez->GetDirectSoundMgr() : nullptr;
    if (!layer || !format)
        return 0;
    m_pBuffer = layer->CreateBuffer(format, size, flags);
    return m_pBuffer != nullptr;
}

// Builds a deferred buffer on the first call and returns the same one afterwards. It can return
// null, so callers test the result.
CDirectSoundBuffer* CSound::GetBuffer()
{
    if (!m_pBuffer && m_pLazyItem) {
        CRezItm* item = m_pLazyItem;
        // Forgotten before the load, so a failed load is tried once and not again on every later
        // play.
        m_pLazyItem = nullptr;
        m_dwLazySize = 0;
        if (!LoadNow(item))
            fprintf(stderr, "CSound: the buffer of sound item %s could not be made\n", item->GetName());
    }
    return m_pBuffer;
}

int CSound::Play(int volume, int pan, int freqPercent, int loop)
{
    // The switch is tested first so that a play while sound is off does not build a deferred
    // buffer.
    if (!s_bSoundOn || !GetBuffer())
        return 0;
    // With a no-replay time of 200 and a last start at 1000, a play at 1150 is refused (150 < 200)
    // and one at 1200 goes through. Without m_bStarted, a first play at time 50 would be refused
    // against the initial last start of 0.
    if (m_bStarted && CKezObj::s_timeCur - m_dwLastStart < m_dwNoReplayTime)
        return 0;
    // Counted before the buffer is asked to play, so the waiting time runs even if PlayInst
    // returns 0.
    m_dwLastStart = CKezObj::s_timeCur;
    m_bStarted = 1;
    return m_pBuffer->PlayInst(volume, pan, freqPercent, loop != 0);
}

// Neither checks nor restarts the no-replay time, unlike Play.
int CSound::PlayBuf(int volume, int pan, int freqPercent, int loop)
{
    if (!s_bSoundOn || !GetBuffer())
        return 0;
    return m_pBuffer->Play(volume, pan, freqPercent, loop != 0);
}

int CSound::FadeBufVolume(int percent, unsigned int ms, int stopWhenDone)
{
    // Tests the member and not GetBuffer: a sound whose buffer was never made has nothing to fade,
    // and asking should not build it.
    if (!s_bSoundOn || !m_pBuffer)
        return 0;
    return m_pBuffer->FadeVolume(percent, ms, stopWhenDone);
}

void CSound::Stop()
{
    if (m_pBuffer)
        m_pBuffer->StopAllInst();
}

int CSound::IsBufPlaying()
{
    return m_pBuffer ? m_pBuffer->IsPlaying() : 0;
}

// For a deferred sound this is the sample size read from its header, so memory totals include it
// before its buffer exists.
DWORD CSound::GetBufferSize() const
{
    if (!m_pBuffer)
        return m_dwLazySize;
    return m_pBuffer->GetBufferSize();
}

// With centreX 320, maxDistance 2560 and panRange 213, x = 500 gives d = 180 and a pan of 18000 /
// 213 = 84; x = 0 gives d = -320, capped to -213, a pan of -100. A maxDistance of 100 would cap d
// at 100 and the pan at 46. panRange is the divisor and must not be 0.
int CSound::GetDirectionalPan(int x, int centreX, int maxDistance, int panRange)
{
    int d = x - centreX;
    int limit = maxDistance < panRange ? maxDistance : panRange;
    if (abs(d) >= limit)
        d = d < 0 ? -limit : limit;
    return d * 100 / panRange;
}

// Distance plays no part here, so a far sound is panned but not made quieter. Values above 100
// pass through: 150 gives 150.
int CSound::GetDirectionalVolume(int masterVolume)
{
    if (masterVolume == 100)
        return 100;
    float fraction = (float)masterVolume / 100.0f;
    float volume = fraction * 100.0f;
    return (int)volume;
}

// The width of the view page, which scales the default distances; 0 without pages.
static int ViewPageWidth(CKez* kez)
{
    CPageMgr* pages = kez ? kez->GetPageMgr() : nullptr;
    CViewPage* view = pages ? pages->GetViewPage() : nullptr;
    return view ? view->GetWidth() : 0;
}

// Does not consult or restart the no-replay time. A centreX, maxDistance or panRange of 0 or less
// asks for its default.
int CSound::PlayDirectional(int x, int centreX, int maxDistance, int panRange)
{
    if (!s_bSoundOn || !GetBuffer())
        return 0;
    // The position of the world's main plane stands in for a missing centre. This game leaves the
    // world empty, and such a play is not heard.
    if (centreX <= 0) {
        CWorldView* world = m_pKez ? m_pKez->GetWorldView() : nullptr;
        if (!world || !world->HasMainPlane())
            return 0;
        centreX = world->GetMainPlanePositionX();
    }
    if (maxDistance <= 0 || panRange <= 0) {
        int width = ViewPageWidth(m_pKez);
        if (width <= 0)
            return 0;
        // On a view page 640 wide the defaults are a maxDistance of 2560 and a panRange of 640 / 3
        // = 213.
        if (maxDistance <= 0)
            maxDistance = 4 * width;
        if (panRange <= 0)
            panRange = width / 3;
    }
    // A view page narrower than 3 gives width / 3 = 0, which GetDirectionalPan would divide by.
    if (panRange <= 0)
        return 0;
    int pan = GetDirectionalPan(x, centreX, maxDistance, panRange);
    return m_pBuffer->PlayInst(GetDirectionalVolume(s_nMasterVolume), pan, 0, false);
}
