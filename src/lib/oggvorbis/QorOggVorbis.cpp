// Ogg Vorbis items decoded whole into PCM buffers, over libogg's pages and packets and libvorbis's
// synthesis, driven in the usual decoding order: pages from the sync layer, packets from the stream,
// the three headers, then blocks of float samples converted to 16 or 8 bits.
#include "lib/oggvorbis/QorOggVorbis.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include "std/LogHook.h"

namespace {

// Input is handed to the sync layer this many bytes at a time, and samples are converted in blocks
// of at most this many values.
constexpr unsigned long kChunk = 4096;
constexpr int kBlockValues = 4096;

// The caller's bytes, fed to the sync layer chunk by chunk; never read past length.
class COggInput {
public:
    COggInput(const unsigned char* data, unsigned long length)
        : m_pData(data)
        , m_dwLeft(length)
        , m_dwFed(0)
    {
        ogg_sync_init(&m_Sync);
    }
    ~COggInput() { ogg_sync_clear(&m_Sync); }
    COggInput(const COggInput&) = delete;
    COggInput& operator=(const COggInput&) = delete;

    // The next whole page, feeding chunks as needed; false when the input ends first. Bytes that
    // form no page (a hole or damage) are skipped and counted.
    bool NextPage(ogg_page* page, unsigned long* holes)
    {
        for (;;) {
            int r = ogg_sync_pageout(&m_Sync, page);
            if (r > 0)
                return true;
            if (r < 0) {
                ++*holes;
                continue;
            }
            if (!Feed())
                return false;
        }
    }
    unsigned long GetFed() const { return m_dwFed; }

private:
    bool Feed()
    {
        if (m_dwLeft == 0)
            return false;
        unsigned long n = m_dwLeft < kChunk ? m_dwLeft : kChunk;
        char* buffer = ogg_sync_buffer(&m_Sync, (long)n);
        if (!buffer)
            return false;
        memcpy(buffer, m_pData, n);
        ogg_sync_wrote(&m_Sync, (long)n);
        m_pData += n;
        m_dwLeft -= n;
        m_dwFed += n;
        return true;
    }

    ogg_sync_state m_Sync;
    const unsigned char* m_pData;
    unsigned long m_dwLeft;
    unsigned long m_dwFed;
};

// The decoder's libogg and libvorbis states, cleared in the reverse order of their set-up.
class COggStreams {
public:
    COggStreams()
        : m_bStream(false)
        , m_bSynthesis(false)
        , m_bBlock(false)
    {
        vorbis_info_init(&m_Info);
        vorbis_comment_init(&m_Comment);
    }
    ~COggStreams()
    {
        if (m_bBlock)
            vorbis_block_clear(&m_Block);
        if (m_bSynthesis)
            vorbis_dsp_clear(&m_Dsp);
        if (m_bStream)
            ogg_stream_clear(&m_Stream);
        vorbis_comment_clear(&m_Comment);
        vorbis_info_clear(&m_Info);
    }
    COggStreams(const COggStreams&) = delete;
    COggStreams& operator=(const COggStreams&) = delete;

    bool OpenStream(int serial)
    {
        m_bStream = ogg_stream_init(&m_Stream, serial) == 0;
        return m_bStream;
    }
    bool OpenSynthesis()
    {
        m_bSynthesis = vorbis_synthesis_init(&m_Dsp, &m_Info) == 0;
        if (m_bSynthesis)
            m_bBlock = vorbis_block_init(&m_Dsp, &m_Block) == 0;
        return m_bBlock;
    }

    ogg_stream_state m_Stream;
    vorbis_info m_Info;
    vorbis_comment m_Comment;
    vorbis_dsp_state m_Dsp;
    vorbis_block m_Block;

private:
    bool m_bStream;
    bool m_bSynthesis;
    bool m_bBlock;
};

// Writes converted sample frames into the output buffer, halving the rate and reducing to 8 bits
// when asked, and never past the buffer's end.
class CPcmWriter {
public:
    CPcmWriter(unsigned char* out, unsigned long size, int channels, bool halve, bool eightBit)
        : m_pOut(out)
        , m_dwSize(size)
        , m_dwPos(0)
        , m_nChannels(channels)
        , m_bHalve(halve)
        , m_bEightBit(eightBit)
        , m_bPending(false)
    {
    }

    bool IsFull() const { return m_dwPos + (m_bEightBit ? 1 : 2) > m_dwSize; }

    // One frame of interleaved 16-bit values. When halving, every two frames become one, each
    // channel the average of its two values, so a stereo sound keeps its left and right.
    void PutFrame(const int* values)
    {
        if (!m_bHalve) {
            for (int c = 0; c < m_nChannels; ++c)
                PutValue(values[c], 1);
            return;
        }
        if (!m_bPending) {
            memcpy(m_nPending, values, sizeof(int) * m_nChannels);
            m_bPending = true;
            return;
        }
        for (int c = 0; c < m_nChannels; ++c)
            PutValue(m_nPending[c] + values[c], 2);
        m_bPending = false;
    }

    // Fills the rest with silence.
    void Pad()
    {
        memset(m_pOut + m_dwPos, m_bEightBit ? 127 : 0, m_dwSize - m_dwPos);
        m_dwPos = m_dwSize;
    }
    unsigned long GetWritten() const { return m_dwPos; }

private:
    // sum is `count` 16-bit values added together.
    void PutValue(int sum, int count)
    {
        if (IsFull())
            return;
        if (m_bEightBit) {
            // Centred on 127; the loudest negative value would land on -1, so the byte is clamped.
            int v = sum / (256 * count) + 127;
            m_pOut[m_dwPos++] = (unsigned char)(v < 0 ? 0 : v > 255 ? 255 : v);
        } else {
            int v = sum / count;
            m_pOut[m_dwPos++] = (unsigned char)(v & 0xFF);
            m_pOut[m_dwPos++] = (unsigned char)((v >> 8) & 0xFF);
        }
    }

    unsigned char* m_pOut;
    unsigned long m_dwSize;
    unsigned long m_dwPos;
    int m_nChannels;
    bool m_bHalve;
    bool m_bEightBit;
    bool m_bPending;
    int m_nPending[256];
};

int ToSample(float f)
{
    float scaled = f * 32767.0f;
    if (scaled != scaled)
        return 0;
    if (scaled <= -32768.0f)
        return -32768;
    if (scaled >= 32767.0f)
        return 32767;
    return (int)scaled;
}

// Hands every decoded frame waiting in the synthesis to the writer, in blocks of at most
// kBlockValues values.
void DrainPcm(COggStreams& s, CPcmWriter& writer)
{
    int channels = s.m_Info.channels;
    int blockFrames = kBlockValues / channels;
    float** pcm = nullptr;
    int frames;
    int values[256];
    while ((frames = vorbis_synthesis_pcmout(&s.m_Dsp, &pcm)) > 0) {
        int n = frames < blockFrames ? frames : blockFrames;
        for (int i = 0; i < n; ++i) {
            for (int c = 0; c < channels; ++c)
                values[c] = ToSample(pcm[c][i]);
            writer.PutFrame(values);
        }
        vorbis_synthesis_read(&s.m_Dsp, n);
    }
}

// Decodes every packet the stream holds at the moment.
void DecodePackets(COggStreams& s, CPcmWriter& writer, unsigned long* holes)
{
    ogg_packet packet;
    int r;
    while ((r = ogg_stream_packetout(&s.m_Stream, &packet)) != 0) {
        if (r < 0) {
            ++*holes;
            continue;
        }
        if (vorbis_synthesis(&s.m_Block, &packet) == 0)
            vorbis_synthesis_blockin(&s.m_Dsp, &s.m_Block);
        DrainPcm(s, writer);
    }
}

// Reads the comment and setup headers that follow the identification header; false when a packet
// is damaged or the input runs dry first.
bool ReadHeaders(COggInput& input, COggStreams& s, bool* eos, unsigned long* holes)
{
    int read = 0;
    while (read < 2) {
        ogg_packet packet;
        int r = ogg_stream_packetout(&s.m_Stream, &packet);
        if (r < 0) {
            QorLog_Trace("QorDecodeOggFromMemToMem - Vorbis header %d is damaged\n", read + 2);
            return false;
        }
        if (r > 0) {
            if (vorbis_synthesis_headerin(&s.m_Info, &s.m_Comment, &packet) < 0) {
                QorLog_Trace("QorDecodeOggFromMemToMem - Vorbis header %d is not valid\n", read + 2);
                return false;
            }
            ++read;
            continue;
        }
        ogg_page page;
        if (*eos || !input.NextPage(&page, holes)) {
            QorLog_Trace("QorDecodeOggFromMemToMem - the stream ends after %lu bytes, within its headers\n",
                input.GetFed());
            return false;
        }
        if (ogg_stream_pagein(&s.m_Stream, &page) == 0 && ogg_page_eos(&page))
            *eos = true;
    }
    return true;
}

} // namespace

int QorDecodeOggFromMemToMem(unsigned char* data, unsigned long length, WAVEFORMATEX** format,
    unsigned char** pcm, unsigned long* pcmSize, unsigned long rateLimit, unsigned long flags)
{
    if (!data || !format || !pcm || !pcmSize)
        return QOROGG_NOT_VORBIS;

    COggInput input(data, length);
    COggStreams s;
    unsigned long holes = 0;
    ogg_page page;
    if (!input.NextPage(&page, &holes)) {
        QorLog_Trace("QorDecodeOggFromMemToMem - no Ogg page in %lu bytes\n", length);
        return QOROGG_NOT_VORBIS;
    }
    bool eos = ogg_page_eos(&page) != 0;
    ogg_packet packet;
    if (!s.OpenStream(ogg_page_serialno(&page)) || ogg_stream_pagein(&s.m_Stream, &page) != 0
        || ogg_stream_packetout(&s.m_Stream, &packet) != 1
        || vorbis_synthesis_headerin(&s.m_Info, &s.m_Comment, &packet) < 0) {
        QorLog_Trace("QorDecodeOggFromMemToMem - the first Ogg page holds no Vorbis stream\n");
        return QOROGG_NOT_VORBIS;
    }
    if (!ReadHeaders(input, s, &eos, &holes))
        return QOROGG_NOT_VORBIS;

    const char* origSizeText = vorbis_comment_query(&s.m_Comment, "ORIGSIZE", 0);
    long origSize = origSizeText ? atol(origSizeText) : 0;
    if (origSize <= 0 || (unsigned long)origSize > kQorOggMaxOrigSize) {
        QorLog_Trace("QorDecodeOggFromMemToMem - no usable ORIGSIZE comment (%s)\n",
            origSizeText ? origSizeText : "none");
        return QOROGG_NO_SIZE;
    }

    int channels = s.m_Info.channels;
    unsigned long rate = (unsigned long)s.m_Info.rate;
    bool halve = rateLimit < kQorOggNoRateLimit && rate >= rateLimit;
    bool eightBit = (flags & kQorOggFlag8Bit) != 0;
    unsigned long size = (unsigned long)origSize;
    if (halve)
        size = eightBit ? size / 4 : (size / 2) & ~1ul;
    else if (eightBit)
        size /= 2;
    unsigned long outRate = halve ? (rate / 2) & ~1ul : rate;
    unsigned int bytesPerSample = eightBit ? 1 : 2;

    WAVEFORMATEX* wfx = new (std::nothrow) WAVEFORMATEX;
    unsigned char* out = new (std::nothrow) unsigned char[size ? size : 1];
    if (!wfx || !out) {
        QorLog_Trace("QorDecodeOggFromMemToMem - out of memory for %lu bytes of PCM\n", size);
        delete wfx;
        delete[] out;
        return QOROGG_NO_SIZE;
    }
    wfx->wFormatTag = 1;
    wfx->nChannels = (WORD)channels;
    wfx->nSamplesPerSec = (DWORD)outRate;
    wfx->nAvgBytesPerSec = (DWORD)(channels * outRate * bytesPerSample);
    wfx->nBlockAlign = (WORD)(channels * bytesPerSample);
    wfx->wBitsPerSample = (WORD)(8 * bytesPerSample);
    wfx->cbSize = 0;

    CPcmWriter writer(out, size, channels, halve, eightBit);
    if (!s.OpenSynthesis()) {
        QorLog_Trace(
            "QorDecodeOggFromMemToMem - the Vorbis synthesis cannot be set up (%d channels, %lu Hz)\n",
            channels, rate);
        delete wfx;
        delete[] out;
        return QOROGG_NOT_VORBIS;
    }
    // Audio packets may share the last header page.
    DecodePackets(s, writer, &holes);
    bool ended = eos;
    while (!ended && !writer.IsFull()) {
        if (!input.NextPage(&page, &holes))
            break;
        // Pages of another logical stream are refused by this one and skipped.
        if (ogg_stream_pagein(&s.m_Stream, &page) != 0)
            continue;
        ended = ogg_page_eos(&page) != 0;
        DecodePackets(s, writer, &holes);
    }
    if (!ended && !writer.IsFull())
        QorLog_Trace("QorDecodeOggFromMemToMem - the stream breaks off after %lu bytes; %lu of %lu PCM bytes "
                     "decoded, the rest is silence\n",
            input.GetFed(), writer.GetWritten(), size);
    if (holes)
        QorLog_Trace("QorDecodeOggFromMemToMem - %lu damaged places in the stream skipped\n", holes);
    writer.Pad();

    *format = wfx;
    *pcm = out;
    *pcmSize = size;
    return QOROGG_OK;
}
