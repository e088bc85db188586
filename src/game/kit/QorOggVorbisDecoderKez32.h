// The Ogg Vorbis plug-in of the engine's sound manager: archive items of type "OGG" (the music
// tracks and some effects) load as sounds through the game library's decoder, at half rate or in
// 8-bit samples when the sound options ask for it: short ones decoded whole into PCM, long ones
// decoded as they play.
#pragma once
#include "engine/SoundDecoderBase.h"

// The archive type code of Ogg Vorbis items.
const DWORD REZTYPE_OGG = 0x4F4747;

class CQorOggVorbisDecoderKez32 : public CSoundDecoderBase {
public:
    CQorOggVorbisDecoderKez32();
    ~CQorOggVorbisDecoderKez32() override;

    // The whole stream in data becomes a new format record and a new block of samples; false when
    // the stream cannot be decoded (not Ogg Vorbis, damaged headers, no usable size comment).
    bool Decode(
        const BYTE* data, DWORD size, WAVEFORMATEX** format, BYTE** samples, DWORD* sampleBytes) override;
    // A track of 512 KiB or more decoded (music) is decoded as it plays, from a copy of its encoded
    // bytes, instead of being held whole; the samples are the same.
    host::MixerSource* OpenStream(const BYTE* data, DWORD size, WAVEFORMATEX* format, DWORD* sampleBytes) override;
};

// The one decoder, made by start-up and deleted by shut-down after the engine has ended.
extern CQorOggVorbisDecoderKez32* g_pOggVorbisDecoder;
