// The DirectSound object and buffers that the sound-buffer manager is written against, played
// through the host mixer: every buffer owns one mixer voice (its channel) and plays its whole memory
// with it, and a looping buffer is started again from the voice's completion hook. Only what the
// manager calls does anything; the rest of the interface answers success or a fixed failure.
#pragma once
#include "platform/dsound/DSoundTypes.h"

namespace host {
class Mixer;
class MixerSource;
}

// What the channel is told about the samples it plays: where they are, how they are laid out and
// at which rate. A duplicate copies its source's header and so plays the same memory.
struct MacSoundHeader_struct {
    BYTE* m_pSamples;
    DWORD m_dwChannels;
    DWORD m_dwRate; // 16.16 fixed point; 0 for a rate the channel has no value for
    DWORD m_dwLoopStart;
    DWORD m_dwLoopEnd;
    BYTE m_nEncoding;
    BYTE m_nBaseFrequency;
    DWORD m_dwFrames;
    double m_dRate;
    void* m_pMarkers;
    void* m_pInstrument;
    void* m_pRecording;
    WORD m_wSampleSize; // bits per sample
};

class macDirectSoundBuffer {
public:
    explicit macDirectSoundBuffer(host::Mixer* pMixer);
    ~macDirectSoundBuffer();
    macDirectSoundBuffer(const macDirectSoundBuffer&) = delete;
    macDirectSoundBuffer& operator=(const macDirectSoundBuffer&) = delete;

    // flags bit 0 (DSBPLAY_LOOPING) plays the buffer over and over; -1 while it is playing.
    HRESULT Play(DWORD reserved, DWORD priority, DWORD flags);
    // Stops at once and rewinds, so the next Play starts from the beginning.
    HRESULT Stop();
    // 0 idle, DSBSTATUS_PLAYING, or DSBSTATUS_PLAYING | DSBSTATUS_LOOPING (5).
    HRESULT GetStatus(DWORD* status);
    // Position 0 on a playing buffer starts it again from its beginning (still looping when it
    // was); every other call does nothing.
    HRESULT SetCurrentPosition(DWORD pos);
    // The byte the channel plays next; the write position is the same, since the mixer reads the
    // memory only as it renders.
    HRESULT GetCurrentPosition(DWORD* play, DWORD* write);
    // Direct access to bytes of the memory, the part past the end wrapping to the start. Holds the
    // mixer until Unlock, so the audio thread never plays a half-written region. A buffer over a
    // source has no memory to hand out: both parts come back empty.
    HRESULT Lock(DWORD offset, DWORD bytes, void** p1, DWORD* len1, void** p2, DWORD* len2, DWORD flags);
    HRESULT Unlock(void* p1, DWORD len1, void* p2, DWORD len2);
    // Hundredths of a decibel, -10000 (silent) .. 0 (full); applied at once.
    HRESULT SetVolume(LONG v);
    HRESULT GetVolume(LONG* v);
    // Hundredths of a decibel of attenuation of the far side, -10000 (left) .. 10000 (right);
    // applied at once, together with the volume.
    HRESULT SetPan(LONG p);
    HRESULT GetPan(LONG* p);
    HRESULT SetFrequency(DWORD f);
    // The channel's 16.16 rate for the rates it knows; DSERR_INVALIDPARAM for any other.
    HRESULT GetFrequency(DWORD* f);
    HRESULT GetFormat(WAVEFORMATEX* wfx, DWORD size, DWORD* written);
    HRESULT SetFormat(const WAVEFORMATEX* wfx);
    HRESULT GetCaps(_DSBCAPS* caps);
    HRESULT Restore();
    // Stops and frees the channel and, unless this is a duplicate, the memory (or the source). The object itself
    // stays for its owner to delete.
    HRESULT Release();

    // The mixer voice that stands for the channel, 0 when there is none.
    int GetChannel() const { return m_nChannel; }
    int GetLevel() const { return m_nLevel; }
    int GetPanLevel() const { return m_nPan; }
    bool IsDuplicate() const { return m_bDuplicate; }
    // The source the buffer's samples come from as they play, null for a buffer in memory.
    host::MixerSource* GetSource() const { return m_pSource; }

private:
    friend class MACDIRECTSOUND;

    // Tells the channel its left and right levels from the volume and the pan.
    void SendLevels();
    static void OnChannelDone(void* ctx, int nVoice, bool bLooped);

    WAVEFORMATEX m_Format;
    MacSoundHeader_struct m_Header;
    int m_nChannel;
    DWORD m_dwBufferBytes;
    LONG m_lVolume;
    int m_nLevel; // 0 .. 511, 256 full
    int m_nPan; // 0 all left, 128 centre, 256 all right
    bool m_bLooping;
    bool m_bDuplicate;
    host::MixerSource* m_pSource; // owned; a duplicate has a clone of its own
    // A looping Play leaves a request behind the samples to play them again; Stop drops it.
    bool m_bRestartQueued;
    int m_nLocks; // Lock calls still holding the mixer
    host::Mixer* m_pMixer;
};

class MACDIRECTSOUND {
public:
    explicit MACDIRECTSOUND(host::Mixer* pMixer);
    ~MACDIRECTSOUND();
    MACDIRECTSOUND(const MACDIRECTSOUND&) = delete;
    MACDIRECTSOUND& operator=(const MACDIRECTSOUND&) = delete;

    // Makes a buffer of desc's size and format. DSERR_OUTOFMEMORY when its memory cannot be had
    // and DSERR_BADFORMAT for a format the mixer cannot play: the buffer is handed out all the same,
    // without a channel, and its caller releases it.
    HRESULT CreateSoundBuffer(const _DSBUFFERDESC* desc, macDirectSoundBuffer** out, void* outer);
    // A buffer of desc's size and format whose samples come from source as they play (it takes the
    // source, whatever the result); it holds no memory of them. A duplicate plays a clone of it.
    HRESULT CreateSoundBufferOverSource(
        const _DSBUFFERDESC* desc, host::MixerSource* source, macDirectSoundBuffer** out);
    // A buffer that plays the source's memory on a channel of its own.
    HRESULT DuplicateSoundBuffer(macDirectSoundBuffer* source, macDirectSoundBuffer** out);
    HRESULT GetCaps(_DSCAPS* caps);
    HRESULT SetCooperativeLevel(void* window, DWORD level);
    HRESULT Compact();
    HRESULT Initialize(const void* guid);
    HRESULT Release();
    HRESULT GetSpeakerConfig(DWORD* config);
    HRESULT SetSpeakerConfig(DWORD config);

    host::Mixer* GetMixer() const { return m_pMixer; }

    // Where DirectSoundCreate's objects play: null (the default) is the process's audio device,
    // opened by the first object and closed with the last; a test names a mixer it renders itself.
    static void SetOutputMixer(host::Mixer* pMixer);

private:
    HRESULT MakeBuffer(const _DSBUFFERDESC* desc, host::MixerSource* source, macDirectSoundBuffer** out);

    host::Mixer* m_pMixer;
};

// Makes the DirectSound object over the process's sound output. DSERR_NODRIVER when no audio
// output can be opened; the game then runs without sound.
HRESULT DirectSoundCreate(const void* guid, MACDIRECTSOUND** out, void* outer);
// Gives back what DirectSoundCreate made.
void DirectSoundDestroy(MACDIRECTSOUND* ds);
