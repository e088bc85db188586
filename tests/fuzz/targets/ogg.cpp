// An Ogg Vorbis sound (the music and the long sounds of the archive, and those a theme brings):
// decoded whole as the game decodes one, at 16 and at 8 bits, with and without halving the rate.
#include "FuzzSupport.h"
#include "lib/oggvorbis/QorOggVorbis.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const unsigned long limits[2] = { kQorOggNoRateLimit, 44100 };
    for (int i = 0; i < 2; i++) {
        fuzz::Bytes copy(data, data + size);
        WAVEFORMATEX* format = nullptr;
        unsigned char* pcm = nullptr;
        unsigned long pcmSize = 0;
        int r = QorDecodeOggFromMemToMem(copy.empty() ? nullptr : copy.data(), (unsigned long)copy.size(),
            &format, &pcm, &pcmSize, limits[i], i ? kQorOggFlag8Bit : 0);
        if (r == QOROGG_OK) {
            FUZZ_CHECK(format && (pcm || pcmSize == 0));
            delete format;
            delete[] pcm;
        }
    }
    return 0;
}
