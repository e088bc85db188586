// Ogg Vorbis items as engine sounds; see QorOggVorbisDecoderKez32.h.
#include "game/kit/QorOggVorbisDecoderKez32.h"

#include <cstring>

#include "game/kit/GameMgrOptions.h"
#include "lib/oggvorbis/QorOggVorbis.h"

CQorOggVorbisDecoderKez32* g_pOggVorbisDecoder = nullptr;

// Streams at this rate or above are halved when the options ask for smaller sounds.
const unsigned long kHalvingRate = 44100;

CQorOggVorbisDecoderKez32::CQorOggVorbisDecoderKez32()
{
    m_dwType = REZTYPE_OGG;
    strcpy(m_szExtension, ".OGG");
}

CQorOggVorbisDecoderKez32::~CQorOggVorbisDecoderKez32() { }

bool CQorOggVorbisDecoderKez32::Decode(
    const BYTE* data, DWORD size, WAVEFORMATEX** format, BYTE** samples, DWORD* sampleBytes)
{
    if (!data || !format || !samples || !sampleBytes)
        return false;
    unsigned long pcmSize = 0;
    // The decoder only reads its input; it takes a plain pointer for the library's sake.
    int result = QorDecodeOggFromMemToMem(const_cast<BYTE*>(data), size, format, samples, &pcmSize,
        g_bConvertSounds44to22 ? kHalvingRate : kQorOggNoRateLimit,
        g_bConvertSoundsTo8Bit ? kQorOggFlag8Bit : 0);
    if (result != QOROGG_OK)
        return false;
    // The decoder caps its output far below 4 GiB, so the size fits.
    *sampleBytes = (DWORD)pcmSize;
    return true;
}
