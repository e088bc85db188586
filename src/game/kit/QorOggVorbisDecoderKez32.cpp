// Ogg Vorbis items as engine sounds; see QorOggVorbisDecoderKez32.h.
#include "game/kit/QorOggVorbisDecoderKez32.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "game/kit/GameMgrOptions.h"
#include "lib/oggvorbis/QorOggVorbis.h"

CQorOggVorbisDecoderKez32* g_pOggVorbisDecoder = nullptr;

// Streams at this rate or above are halved when the options ask for smaller sounds.
const unsigned long kHalvingRate = 44100;

namespace {

// A track this long decoded (some three seconds of 44.1 kHz stereo) plays as it is decoded.
const unsigned long kStreamFromBytes = 512ul * 1024;

// The samples of an Ogg item decoded as the mixer reads them, over the item's encoded bytes, which
// the source and its clones share.
class COggMixerSource : public host::MixerSource {
public:
    int Open(std::shared_ptr<const std::vector<unsigned char>> data, unsigned long rateLimit, unsigned long flags)
    {
        m_nRateLimit = rateLimit;
        m_nFlags = flags;
        m_pData = data;
        return m_Stream.Open(std::move(data), rateLimit, flags);
    }
    const CQorOggStream& GetStream() const { return m_Stream; }

    bool Rewind() override { return m_Stream.Restart() == QOROGG_OK; }
    uint32_t Read(uint8_t* out, uint32_t bytes) override { return (uint32_t)m_Stream.Read(out, bytes); }
    host::MixerSource* Clone() const override
    {
        COggMixerSource* c = new (std::nothrow) COggMixerSource;
        if (c && c->Open(m_pData, m_nRateLimit, m_nFlags) != QOROGG_OK) {
            delete c;
            c = nullptr;
        }
        return c;
    }

private:
    std::shared_ptr<const std::vector<unsigned char>> m_pData;
    unsigned long m_nRateLimit = 0;
    unsigned long m_nFlags = 0;
    CQorOggStream m_Stream;
};

} // namespace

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

host::MixerSource* CQorOggVorbisDecoderKez32::OpenStream(
    const BYTE* data, DWORD size, WAVEFORMATEX* format, DWORD* sampleBytes)
{
    if (!data || !size || !format || !sampleBytes)
        return nullptr;
    std::shared_ptr<std::vector<unsigned char>> bytes = std::make_shared<std::vector<unsigned char>>();
    bytes->assign(data, data + size);
    std::unique_ptr<COggMixerSource> source(new (std::nothrow) COggMixerSource);
    if (!source
        || source->Open(bytes, g_bConvertSounds44to22 ? kHalvingRate : kQorOggNoRateLimit,
               g_bConvertSoundsTo8Bit ? kQorOggFlag8Bit : 0)
            != QOROGG_OK
        || source->GetStream().GetSize() < kStreamFromBytes)
        return nullptr;
    *format = *source->GetStream().GetFormat();
    *sampleBytes = (DWORD)source->GetStream().GetSize();
    return source.release();
}
