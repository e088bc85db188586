// Ogg Vorbis sounds and music decoded whole into memory when they are loaded: the engine's sound
// manager keeps plain PCM buffers, so an Ogg item is turned into one at load time, optionally at half
// its rate or in 8-bit samples to save memory.
#pragma once
#include <memory>
#include <vector>

#include "platform/dsound/DSoundTypes.h"

// Results of QorDecodeOggFromMemToMem.
enum {
    QOROGG_OK = 0,
    // Not an Ogg Vorbis stream, a damaged header, or the input ends before the three Vorbis headers.
    QOROGG_NOT_VORBIS = 1,
    // No usable "ORIGSIZE" comment, or the output cannot be allocated.
    QOROGG_NO_SIZE = 4,
};

// The largest "ORIGSIZE" believed: the output is allocated from it before anything is decoded, so a
// damaged comment must not ask for gigabytes. 256 MiB is some 25 minutes of 44.1 kHz 16-bit stereo.
constexpr unsigned long kQorOggMaxOrigSize = 256ul * 1024 * 1024;

// With this rate limit no stream is halved.
constexpr unsigned long kQorOggNoRateLimit = 0xFFFFFFFFul;

// Ask for 8-bit samples.
constexpr unsigned long kQorOggFlag8Bit = 1;

// Decodes the first logical Vorbis stream of data[0, length). The stream must carry the comment
// "ORIGSIZE": the size in bytes of the whole stream decoded to 16-bit PCM at its own rate, from which
// the output is allocated once. A stream whose rate is rateLimit or more is halved (kQorOggNoRateLimit
// or any larger value turns that off); kQorOggFlag8Bit in flags asks for 8-bit samples (silence 127).
// Decoded sound beyond the allocated size is dropped; what the stream does not fill is silence.
// Damaged pages in the sound data are skipped. On QOROGG_OK *format (new) and *pcm (new[]) belong
// to the caller and *pcmSize is the size of *pcm; on any other result the outputs are not touched.
int QorDecodeOggFromMemToMem(unsigned char* data, unsigned long length, WAVEFORMATEX** format,
    unsigned char** pcm, unsigned long* pcmSize, unsigned long rateLimit, unsigned long flags);

// The same decoding a piece at a time, for a long sound that is played as it is decoded: Read gives
// exactly the bytes QorDecodeOggFromMemToMem would give whole, from the start, silence included,
// holding only a page's samples at a time. The stream keeps the encoded bytes it is given.
class CQorOggStream {
public:
    CQorOggStream();
    ~CQorOggStream();
    CQorOggStream(const CQorOggStream&) = delete;
    CQorOggStream& operator=(const CQorOggStream&) = delete;

    // Reads the headers; the results of QorDecodeOggFromMemToMem.
    int Open(std::shared_ptr<const std::vector<unsigned char>> data, unsigned long rateLimit, unsigned long flags);
    // Back to the first byte (the headers read again).
    int Restart();
    // The format of the bytes and their whole size; null and 0 when not open.
    const WAVEFORMATEX* GetFormat() const;
    unsigned long GetSize() const;
    // The bytes read since the start.
    unsigned long GetPos() const;
    // Copies the next bytes (fewer only at the end); 0 at the end or when not open.
    unsigned long Read(unsigned char* out, unsigned long bytes);

private:
    struct Impl;
    std::unique_ptr<Impl> m_p;
};
