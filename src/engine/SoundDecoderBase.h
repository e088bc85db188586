// The interface of the sound-format plug-ins: a decoder that turns archive items of one type (the
// game's is Ogg Vorbis, used for music) into PCM samples the sound layer can load.
#pragma once
#include "platform/dsound/DSoundTypes.h"
#include "platform/host/Mixer.h"
#include "platform/win/WinTypes.h"

class CSoundDecoderBase {
public:
    CSoundDecoderBase()
        : m_dwType(0)
    {
        m_szExtension[0] = 0;
    }
    virtual ~CSoundDecoderBase() { }
    CSoundDecoderBase(const CSoundDecoderBase&) = delete;
    CSoundDecoderBase& operator=(const CSoundDecoderBase&) = delete;

    // Decodes size bytes of an item. On success hands out a new format record and a new block of
    // samples with its size in bytes; the caller frees both with delete and delete[].
    virtual bool Decode(
        const BYTE* data, DWORD size, WAVEFORMATEX** format, BYTE** samples, DWORD* sampleBytes)
        = 0;

    // A sound long enough to be decoded as it plays rather than whole: a new source of its samples
    // (its own copy of what it needs of data), with their format and whole size; null for a sound
    // to decode whole, or one the decoder cannot read.
    virtual host::MixerSource* OpenStream(const BYTE* data, DWORD size, WAVEFORMATEX* format, DWORD* sampleBytes)
    {
        (void)data;
        (void)size;
        (void)format;
        (void)sampleBytes;
        return nullptr;
    }

    // The archive type code of the items this decoder reads.
    DWORD GetType() const { return m_dwType; }

protected:
    DWORD m_dwType;
    char m_szExtension[8];
};
