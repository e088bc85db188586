// Every call takes the mixer's lock for its whole length: the completion hook runs on the audio
// thread (with that lock held) and restarts looping buffers, while the game drives the same buffers
// from the main thread.
#include "platform/dsound/MacDirectSound.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>

#include "platform/host/AudioDevice.h"
#include "platform/host/Mixer.h"

namespace {

// Recursive, because a thread that already holds the mixer comes back for it: the completion hook
// calls Play, Release calls Stop, and the owner may call other methods between Lock and Unlock.
// With a plain mutex each of these would deadlock.
typedef std::lock_guard<std::recursive_mutex> MixerLock;

const BYTE kEncodingExtended = 0xFF;
const BYTE kMiddleC = 60;

// The rates the channel has a header value for, as 16.16 fixed point.
DWORD HeaderRate(DWORD dwRate)
{
    switch (dwRate) {
    case 8000:
    case 11025:
    case 16000:
    case 22050:
    case 44100:
    case 48000:
        return dwRate << 16;
    case 11127:
        return 0x2B7745D1;
    case 22254:
        return 0x56EE8BA3;
    default:
        return 0;
    }
}

// Takes a 64-bit value so that callers can scale any LONG before it is narrowed to int.
int Clamp(long long n, int nLow, int nHigh)
{
    return n < nLow ? nLow : (n > nHigh ? nHigh : (int)n);
}

// The process's sound output. The device is declared after the mixer so that it stops pulling
// from the mixer before the mixer goes.
struct Output {
    host::Mixer m_mixer;
    host::AudioDevice m_device;
    int m_nUsers = 0;
    host::Mixer* m_pTestMixer = nullptr;
};

Output& TheOutput()
{
    static Output s_output;
    return s_output;
}

// Counts one more user and answers the mixer to play on. The device is opened only for the first
// user, and a failed Init leaves the count as it was, so a later call tries again. A test mixer is
// counted as well, which keeps each acquire paired with a ReleaseOutput, but it opens no device.
host::Mixer* AcquireOutput()
{
    Output& out = TheOutput();
    if (out.m_pTestMixer) {
        ++out.m_nUsers;
        return out.m_pTestMixer;
    }
    if (out.m_nUsers == 0 && !out.m_device.Init(&out.m_mixer))
        return nullptr;
    ++out.m_nUsers;
    return &out.m_mixer;
}

void ReleaseOutput()
{
    Output& out = TheOutput();
    if (out.m_nUsers > 0 && --out.m_nUsers == 0)
        out.m_device.Term();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// macDirectSoundBuffer

macDirectSoundBuffer::macDirectSoundBuffer(host::Mixer* pMixer)
{
    memset(&m_Format, 0, sizeof(m_Format));
    memset(&m_Header, 0, sizeof(m_Header));
    m_nChannel = 0;
    m_dwBufferBytes = 0;
    // A new buffer plays at full volume until it is told otherwise.
    m_lVolume = 0;
    // These match what SetVolume(0) and SetPan(0) work out, so the levels sent before either is
    // called agree with m_lVolume.
    m_nLevel = 256;
    m_nPan = 128;
    m_bLooping = false;
    m_bDuplicate = false;
    m_pSource = nullptr;
    m_bRestartQueued = false;
    m_nLocks = 0;
    m_pMixer = pMixer;
}

macDirectSoundBuffer::~macDirectSoundBuffer()
{
    Release();
}

// Called when the voice reaches the end of its samples. A pass the mixer looped by itself needs no
// restart, and a cleared request means that Stop came first or that the sound was played once
// only.
void macDirectSoundBuffer::OnChannelDone(void* ctx, int, bool bLooped)
{
    macDirectSoundBuffer* self = static_cast<macDirectSoundBuffer*>(ctx);
    if (bLooped || !self->m_bRestartQueued)
        return;
    self->m_bRestartQueued = false;
    // The channel is idle now, so this starts the samples again with no gap and leaves another
    // restart request behind them.
    self->Play(0, 0, DSBPLAY_LOOPING);
}

void macDirectSoundBuffer::SendLevels()
{
    if (!m_nChannel)
        return;
    // A balance: the centre plays both sides at the volume's level, and moving away from it fades
    // the far side out, reaching silence at the edge.
    int nLeftGain = m_nPan <= 128 ? 256 : 2 * (256 - m_nPan);
    // With level 256 and pan 192, the left gain is 2 * (256 - 192) = 128 and the right gain 256,
    // so the voice gets 128 and 256. Pan 64 mirrors this, and pan 256 leaves the left side at 0.
    int nRightGain = m_nPan >= 128 ? 256 : 2 * m_nPan;
    m_pMixer->SetLevels(m_nChannel, (m_nLevel * nLeftGain) >> 8, (m_nLevel * nRightGain) >> 8);
}

HRESULT macDirectSoundBuffer::Play(DWORD, DWORD, DWORD flags)
{
    MixerLock lock(m_pMixer->GetLock());
    if (!m_nChannel)
        return DSERR_INVALIDPARAM;
    // A refused call changes nothing: the running sound keeps its looping state and its queued
    // restart.
    if (m_pMixer->IsBusy(m_nChannel))
        return DSERR_GENERIC;
    m_bLooping = (flags & DSBPLAY_LOOPING) != 0;
    // An empty buffer has nothing to play; it stays idle.
    bool bStarted = m_pMixer->Start(m_nChannel);
    SendLevels();
    // Queued only when the voice really started, since an idle voice has no end of samples to
    // answer the request.
    m_bRestartQueued = m_bLooping && bStarted;
    return DS_OK;
}

HRESULT macDirectSoundBuffer::Stop()
{
    MixerLock lock(m_pMixer->GetLock());
    if (!m_nChannel)
        return DSERR_INVALIDPARAM;
    // Dropped before the voice stops, so that a completion following the stop finds nothing to
    // restart.
    m_bRestartQueued = false;
    m_pMixer->Stop(m_nChannel);
    m_pMixer->SetPosition(m_nChannel, 0);
    return DS_OK;
}

HRESULT macDirectSoundBuffer::GetStatus(DWORD* status)
{
    if (!status)
        return DSERR_INVALIDPARAM;
    MixerLock lock(m_pMixer->GetLock());
    *status = 0;
    // m_bLooping keeps its value after a sound ends, so it counts only while the voice is busy.
    if (m_nChannel && m_pMixer->IsBusy(m_nChannel))
        *status = DSBSTATUS_PLAYING | (m_bLooping ? DSBSTATUS_LOOPING : 0);
    return DS_OK;
}

HRESULT macDirectSoundBuffer::SetCurrentPosition(DWORD pos)
{
    MixerLock lock(m_pMixer->GetLock());
    if (pos == 0 && m_nChannel && m_pMixer->IsBusy(m_nChannel))
        m_pMixer->SetPosition(m_nChannel, 0);
    return DS_OK;
}

HRESULT macDirectSoundBuffer::GetCurrentPosition(DWORD* play, DWORD* write)
{
    MixerLock lock(m_pMixer->GetLock());
    if (!m_nChannel)
        return DSERR_INVALIDPARAM;
    DWORD dwPos = m_pMixer->GetPosition(m_nChannel);
    if (play)
        *play = dwPos;
    if (write)
        *write = dwPos;
    return DS_OK;
}

HRESULT macDirectSoundBuffer::Lock(
    DWORD offset, DWORD bytes, void** p1, DWORD* len1, void** p2, DWORD* len2, DWORD)
{
    if (!p1 || !len1 || !p2 || !len2)
        return DSERR_INVALIDPARAM;
    BYTE* pMem = m_Header.m_pSamples;
    const DWORD dwSize = m_dwBufferBytes;
    // With 1000 bytes of memory, offset 200 and 100 bytes give one part. Offset 900 and 300 bytes
    // give 100 at the end and 200 at the start. A request ending exactly at the end takes the
    // wrapping branch with a second length of 0. Comparing with dwSize - offset avoids the
    // overflow that offset + bytes could have. A duplicate's size is 0, so it falls to the last
    // branch and gets two empty parts.
    if (!pMem) {
        *p1 = *p2 = nullptr;
        *len1 = *len2 = 0;
    } else if (offset < dwSize && bytes < dwSize - offset) {
        *p1 = pMem + offset;
        *len1 = bytes;
        *p2 = nullptr;
        *len2 = 0;
    } else if (offset < dwSize) {
        *p1 = pMem + offset;
        *len1 = dwSize - offset;
        *p2 = pMem;
        // The wrapped part never runs past the memory, however much was asked for.
        DWORD dwRest = bytes - *len1;
        *len2 = dwRest < dwSize ? dwRest : dwSize;
    } else {
        *p1 = dwSize ? pMem + dwSize - 1 : pMem;
        *len1 = 0;
        *p2 = pMem;
        *len2 = bytes < dwSize ? bytes : dwSize;
    }
    // Stays held after the return, even when both parts are empty, so each successful Lock needs
    // its Unlock, on the same thread, as the mutex requires.
    m_pMixer->GetLock().lock();
    ++m_nLocks;
    return DS_OK;
}

HRESULT macDirectSoundBuffer::Unlock(void*, DWORD, void*, DWORD)
{
    // The count makes an Unlock without a Lock harmless. It is lowered while the mutex is still
    // held; the pointers and lengths are not needed, since the owner wrote straight into the
    // memory.
    if (m_nLocks > 0) {
        --m_nLocks;
        m_pMixer->GetLock().unlock();
    }
    return DS_OK;
}

HRESULT macDirectSoundBuffer::SetVolume(LONG v)
{
    MixerLock lock(m_pMixer->GetLock());
    // Kept beside the level, so GetVolume answers exactly what was set, even where the level was
    // clamped.
    m_lVolume = v;
    // Linear in decibels: 0 gives 256, -5000 gives 128, -10000 gives 0. Levels past the mixer's
    // range are held at its ends rather than wrapping round.
    m_nLevel = Clamp(((long long)v * 256 + 2560000) / 10000, 0, 511);
    SendLevels();
    return DS_OK;
}

HRESULT macDirectSoundBuffer::GetVolume(LONG* v)
{
    if (!v)
        return DSERR_INVALIDPARAM;
    MixerLock lock(m_pMixer->GetLock());
    *v = m_lVolume;
    return DS_OK;
}

HRESULT macDirectSoundBuffer::SetPan(LONG p)
{
    MixerLock lock(m_pMixer->GetLock());
    // Maps -10000 .. 10000 onto 0 .. 256: 5000 gives (1280000 + 2560000) / 20000 = 192.
    m_nPan = p == 0 ? 128 : Clamp(((long long)p * 256 + 2560000) / 20000, 0, 256);
    SendLevels();
    return DS_OK;
}

// Worked back from the stored 0 .. 256 step, so a value can return rounded: SetPan(100) stores
// 129, which reads back as 78.
HRESULT macDirectSoundBuffer::GetPan(LONG* p)
{
    if (!p)
        return DSERR_INVALIDPARAM;
    MixerLock lock(m_pMixer->GetLock());
    *p = (LONG)((double)m_nPan * 20000.0 / 256.0 - 10000.0);
    return DS_OK;
}

// Accepted without effect: the voice keeps the rate it was created with.
HRESULT macDirectSoundBuffer::SetFrequency(DWORD)
{
    return DS_OK;
}

HRESULT macDirectSoundBuffer::GetFrequency(DWORD* f)
{
    // The answer is the fixed-point header value, not hertz: 22050 is returned as 0x56220000.
    if (!f || !HeaderRate(m_Format.nSamplesPerSec))
        return DSERR_INVALIDPARAM;
    *f = m_Header.m_dwRate;
    return DS_OK;
}

HRESULT macDirectSoundBuffer::GetFormat(WAVEFORMATEX* wfx, DWORD, DWORD*)
{
    if (!wfx)
        return DSERR_INVALIDPARAM;
    memcpy(wfx, &m_Format, sizeof(WAVEFORMATEX));
    return DS_OK;
}

HRESULT macDirectSoundBuffer::SetFormat(const WAVEFORMATEX*)
{
    return DS_OK;
}

HRESULT macDirectSoundBuffer::GetCaps(_DSBCAPS* caps)
{
    if (!caps)
        return DSERR_INVALIDPARAM;
    caps->dwSize = sizeof(_DSBCAPS);
    caps->dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_LOCSOFTWARE;
    // 0 for a duplicate, whose memory belongs to its source.
    caps->dwBufferBytes = m_dwBufferBytes;
    caps->dwUnlockTransferRate = 0;
    caps->dwPlayCpuOverhead = 0;
    return DS_OK;
}

HRESULT macDirectSoundBuffer::Restore()
{
    return DS_OK;
}

// May be called again, as the destructor does after an explicit Release: what has been freed is
// zeroed and skipped.
HRESULT macDirectSoundBuffer::Release()
{
    if (!m_pMixer)
        return DS_OK;
    MixerLock lock(m_pMixer->GetLock());
    // Gives back Lock calls that were never unlocked, which would otherwise block the audio thread
    // for good. This must run on the thread that locked. The guard above holds one level of its
    // own, so the mixer stays held throughout.
    while (m_nLocks > 0) {
        --m_nLocks;
        m_pMixer->GetLock().unlock();
    }
    if (m_nChannel) {
        Stop();
        // The voice goes before the samples, because it reads them until it is destroyed.
        m_pMixer->DestroyVoice(m_nChannel);
        m_nChannel = 0;
    }
    // Duplicates play this same memory, so the buffer that owns it has to outlive them.
    if (m_Header.m_pSamples && !m_bDuplicate)
        delete[] m_Header.m_pSamples;
    // After the channel: the audio thread reads the source only through it.
    delete m_pSource;
    m_pSource = nullptr;
    m_Header.m_pSamples = nullptr;
    return DS_OK;
}

// ---------------------------------------------------------------------------------------------
// MACDIRECTSOUND

MACDIRECTSOUND::MACDIRECTSOUND(host::Mixer* pMixer)
    : m_pMixer(pMixer)
{
}

// The mixer is only borrowed, and buffers made here are not released; each has its own owner.
MACDIRECTSOUND::~MACDIRECTSOUND() { }

HRESULT MACDIRECTSOUND::CreateSoundBuffer(const _DSBUFFERDESC* desc, macDirectSoundBuffer** out, void*)
{
    return MakeBuffer(desc, nullptr, out);
}

HRESULT MACDIRECTSOUND::CreateSoundBufferOverSource(
    const _DSBUFFERDESC* desc, host::MixerSource* source, macDirectSoundBuffer** out)
{
    // Refused here because MakeBuffer takes a null source as a request for a buffer with memory of
    // its own.
    if (!source) {
        if (out)
            *out = nullptr;
        return DSERR_INVALIDPARAM;
    }
    return MakeBuffer(desc, source, out);
}

HRESULT MACDIRECTSOUND::MakeBuffer(const _DSBUFFERDESC* desc, host::MixerSource* source, macDirectSoundBuffer** out)
{
    // Until the buffer takes the source over, each early exit has to delete it; afterwards the
    // buffer's Release does so.
    if (!desc || !out) {
        delete source;
        return DSERR_INVALIDPARAM;
    }
    macDirectSoundBuffer* buf = new (std::nothrow) macDirectSoundBuffer(m_pMixer);
    *out = buf;
    if (!buf) {
        delete source;
        return DSERR_OUTOFMEMORY;
    }
    buf->m_pSource = source;
    MixerLock lock(m_pMixer->GetLock());
    buf->m_dwBufferBytes = desc->dwBufferBytes;
    if (desc->lpwfxFormat)
        memcpy(&buf->m_Format, desc->lpwfxFormat, sizeof(WAVEFORMATEX));
    BYTE* pMem = nullptr;
    // A buffer over a source gets no memory. For the rest, silence depends on the depth: 8-bit
    // samples are unsigned with their middle at 0x80, while 16-bit ones rest at 0.
    if (buf->m_dwBufferBytes && !source) {
        pMem = new (std::nothrow) BYTE[buf->m_dwBufferBytes];
        if (!pMem)
            return DSERR_OUTOFMEMORY;
        // Silence, until the owner writes the sound through Lock.
        memset(pMem, buf->m_Format.wBitsPerSample == 8 ? 0x80 : 0, buf->m_dwBufferBytes);
    }
    MacSoundHeader_struct& h = buf->m_Header;
    h.m_pSamples = pMem;
    h.m_dwChannels = buf->m_Format.nChannels;
    h.m_dwRate = HeaderRate(buf->m_Format.nSamplesPerSec);
    h.m_dwLoopStart = 0;
    // Also the only record of the memory's size that a duplicate receives, and
    // DuplicateSoundBuffer passes it to the mixer.
    h.m_dwLoopEnd = buf->m_dwBufferBytes;
    h.m_nEncoding = kEncodingExtended;
    h.m_nBaseFrequency = kMiddleC;
    if (buf->m_Format.nChannels == 0)
        buf->m_Format.nChannels = 1;
    // The samples are played in the depth the format declares, 8 or 16 bits.
    h.m_wSampleSize = buf->m_Format.wBitsPerSample;
    // Bits are rounded up to whole bytes: 16-bit stereo gives 2 * 2 = 4, so 8820 bytes hold 2205
    // frames. Without a format the depth is 0, and the check below avoids dividing by 0.
    DWORD dwFrameBytes = (DWORD)buf->m_Format.nChannels * ((h.m_wSampleSize + 7u) / 8u);
    h.m_dwFrames = dwFrameBytes ? buf->m_dwBufferBytes / dwFrameBytes : 0;
    // The plain rate, present even where m_dwRate is 0. The mixer is given the format's rate too,
    // so a rate without a header value can still be played.
    h.m_dRate = buf->m_Format.nSamplesPerSec;

    int nVoice = m_pMixer->CreateVoice();
    bool bPlayable = true;
    if (source && desc->lpwfxFormat)
        bPlayable = m_pMixer->SetVoiceSource(nVoice, source, buf->m_dwBufferBytes, buf->m_Format.nChannels,
            buf->m_Format.wBitsPerSample, buf->m_Format.nSamplesPerSec);
    else if (pMem && desc->lpwfxFormat)
        bPlayable = m_pMixer->SetVoiceData(nVoice, pMem, buf->m_dwBufferBytes, buf->m_Format.nChannels,
            buf->m_Format.wBitsPerSample, buf->m_Format.nSamplesPerSec);
    if (!bPlayable) {
        fprintf(stderr, "sound: cannot play %u-bit, %u-channel samples at %u Hz\n",
            (unsigned)buf->m_Format.wBitsPerSample, (unsigned)buf->m_Format.nChannels,
            (unsigned)buf->m_Format.nSamplesPerSec);
        // m_nChannel is still 0, so the buffer handed out refuses Play and Stop, and its Release
        // frees only the memory or the source.
        m_pMixer->DestroyVoice(nVoice);
        return DSERR_BADFORMAT;
    }
    // The hook keeps this pointer, so the buffer must destroy its voice before it is deleted; its
    // destructor sees to that through Release.
    m_pMixer->SetCompletion(nVoice, &macDirectSoundBuffer::OnChannelDone, buf);
    buf->m_nChannel = nVoice;
    buf->SendLevels();
    return DS_OK;
}

// Format and header are copied, but volume and pan are not: a duplicate starts at full volume in
// the centre.
HRESULT MACDIRECTSOUND::DuplicateSoundBuffer(macDirectSoundBuffer* source, macDirectSoundBuffer** out)
{
    if (!source || !out)
        return DSERR_INVALIDPARAM;
    macDirectSoundBuffer* buf = new (std::nothrow) macDirectSoundBuffer(m_pMixer);
    *out = buf;
    if (!buf)
        return DSERR_OUTOFMEMORY;
    MixerLock lock(m_pMixer->GetLock());
    buf->m_Format = source->m_Format;
    buf->m_Header = source->m_Header;
    buf->m_bDuplicate = true;
    // The duplicate's own size stays 0: the memory, and what its Lock may reach, is the source's.
    int nVoice = m_pMixer->CreateVoice();
    if (source->m_pSource) {
        // Samples that come as they play: the duplicate reads them from its own start.
        buf->m_pSource = source->m_pSource->Clone();
        // Fails when the source cannot be cloned or has no channel itself. A clone already made
        // stays with the duplicate, whose Release deletes it.
        if (!buf->m_pSource || !source->m_nChannel
            || !m_pMixer->SetVoiceSource(nVoice, buf->m_pSource, source->m_dwBufferBytes, buf->m_Format.nChannels,
                buf->m_Format.wBitsPerSample, buf->m_Format.nSamplesPerSec)) {
            m_pMixer->DestroyVoice(nVoice);
            return DSERR_BADFORMAT;
        }
    } else if (buf->m_Header.m_pSamples && source->m_nChannel
        && !m_pMixer->SetVoiceData(nVoice, buf->m_Header.m_pSamples, buf->m_Header.m_dwLoopEnd,
            buf->m_Format.nChannels, buf->m_Format.wBitsPerSample, buf->m_Format.nSamplesPerSec)) {
        m_pMixer->DestroyVoice(nVoice);
        return DSERR_BADFORMAT;
    }
    // Duplicates loop like their source: the same restart hook.
    m_pMixer->SetCompletion(nVoice, &macDirectSoundBuffer::OnChannelDone, buf);
    buf->m_nChannel = nVoice;
    buf->SendLevels();
    return DS_OK;
}

HRESULT MACDIRECTSOUND::GetCaps(_DSCAPS* caps)
{
    if (!caps)
        return DSERR_INVALIDPARAM;
    memset(caps, 0, sizeof(*caps));
    caps->dwFlags = DSCAPS_EMULDRIVER | DSCAPS_SECONDARYMONO | DSCAPS_SECONDARYSTEREO | DSCAPS_SECONDARY8BIT
        | DSCAPS_SECONDARY16BIT;
    caps->dwMinSecondarySampleRate = 8000;
    caps->dwMaxSecondarySampleRate = 44100;
    caps->dwPrimaryBuffers = 1;
    return DS_OK;
}

HRESULT MACDIRECTSOUND::SetCooperativeLevel(void*, DWORD)
{
    return DS_OK;
}

HRESULT MACDIRECTSOUND::Compact()
{
    return DS_OK;
}

HRESULT MACDIRECTSOUND::Initialize(const void*)
{
    return DS_OK;
}

// Does not free the object, unlike a COM Release; DirectSoundDestroy does that.
HRESULT MACDIRECTSOUND::Release()
{
    return DS_OK;
}

HRESULT MACDIRECTSOUND::GetSpeakerConfig(DWORD*)
{
    return DSERR_UNSUPPORTED;
}

HRESULT MACDIRECTSOUND::SetSpeakerConfig(DWORD)
{
    return DSERR_UNSUPPORTED;
}

// Affects only objects created afterwards, as each keeps the mixer it was given. The mixer is not
// owned here and must outlive the objects and buffers that use it.
void MACDIRECTSOUND::SetOutputMixer(host::Mixer* pMixer)
{
    TheOutput().m_pTestMixer = pMixer;
}

HRESULT DirectSoundCreate(const void*, MACDIRECTSOUND** out, void*)
{
    if (!out)
        return DSERR_INVALIDPARAM;
    *out = nullptr;
    host::Mixer* pMixer = AcquireOutput();
    if (!pMixer)
        return DSERR_NODRIVER;
    *out = new (std::nothrow) MACDIRECTSOUND(pMixer);
    // The output was already counted for this object, so the count is given back; otherwise the
    // device would never close.
    if (!*out) {
        ReleaseOutput();
        return DSERR_OUTOFMEMORY;
    }
    return DS_OK;
}

// Pairs with one successful DirectSoundCreate; the last one closes the device.
void DirectSoundDestroy(MACDIRECTSOUND* ds)
{
    if (!ds)
        return;
    delete ds;
    ReleaseOutput();
}
