// Ogg Vorbis items decoded whole into PCM buffers, over libogg's pages and packets and libvorbis's
// synthesis, driven in the usual decoding order: pages from the sync layer, packets from the stream,
// the three headers, then blocks of float samples converted to 16 or 8 bits.
#include "lib/oggvorbis/QorOggVorbis.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>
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
    // With out null the bytes go to the end of the sink instead, the position still counting them
    // against size.
    CPcmWriter(unsigned char* out, unsigned long size, int channels, bool halve, bool eightBit,
        std::vector<unsigned char>* sink = nullptr)
        : m_pOut(out)
        , m_pSink(sink)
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
    unsigned long GetSize() const { return m_dwSize; }
    unsigned char GetSilence() const { return m_bEightBit ? 127 : 0; }

private:
    // sum is `count` 16-bit values added together.
    void PutValue(int sum, int count)
    {
        if (IsFull())
            return;
        if (m_bEightBit) {
            // Centred on 127; the loudest negative value would land on -1, so the byte is clamped.
            int v = sum / (256 * count) + 127;
            Put((unsigned char)(v < 0 ? 0 : v > 255 ? 255 : v));
        } else {
            int v = sum / count;
            Put((unsigned char)(v & 0xFF));
            Put((unsigned char)((v >> 8) & 0xFF));
        }
    }
    void Put(unsigned char b)
    {
        if (m_pOut)
            m_pOut[m_dwPos] = b;
        else if (m_pSink)
            m_pSink->push_back(b);
        ++m_dwPos;
    }

    unsigned char* m_pOut;
    std::vector<unsigned char>* m_pSink;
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

// Everything one decode of a stream holds, from the headers read to the last packet decoded. The
// whole decode and the stream share it, so a stream gives exactly the bytes the whole decode gives.
struct OggDecodeState {
    OggDecodeState(const unsigned char* data, unsigned long length)
        : input(data, length)
    {
    }
    COggInput input;
    COggStreams s;
    std::unique_ptr<CPcmWriter> writer;
    unsigned long holes = 0;
    bool eos = false;
    bool ended = false; // the stream's last page is in
    bool traced = false;
    WAVEFORMATEX format = {};
};

// Reads the headers and the size comment and sets up the writer: over the memory pfnAlloc gives
// for the whole size, or, with no pfnAlloc, appending to sink.
int OpenDecode(OggDecodeState& d, unsigned long length, unsigned long rateLimit, unsigned long flags,
    unsigned char* (*pfnAlloc)(unsigned long size, void* ctx), void* ctx, std::vector<unsigned char>* sink,
    unsigned long* sizeOut)
{
    COggStreams& s = d.s;
    ogg_page page;
    if (!d.input.NextPage(&page, &d.holes)) {
        QorLog_Trace("QorDecodeOggFromMemToMem - no Ogg page in %lu bytes\n", length);
        return QOROGG_NOT_VORBIS;
    }
    d.eos = ogg_page_eos(&page) != 0;
    ogg_packet packet;
    if (!s.OpenStream(ogg_page_serialno(&page)) || ogg_stream_pagein(&s.m_Stream, &page) != 0
        || ogg_stream_packetout(&s.m_Stream, &packet) != 1
        || vorbis_synthesis_headerin(&s.m_Info, &s.m_Comment, &packet) < 0) {
        QorLog_Trace("QorDecodeOggFromMemToMem - the first Ogg page holds no Vorbis stream\n");
        return QOROGG_NOT_VORBIS;
    }
    if (!ReadHeaders(d.input, s, &d.eos, &d.holes))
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

    unsigned char* out = pfnAlloc ? pfnAlloc(size, ctx) : nullptr;
    if (pfnAlloc && !out) {
        QorLog_Trace("QorDecodeOggFromMemToMem - out of memory for %lu bytes of PCM\n", size);
        return QOROGG_NO_SIZE;
    }
    WAVEFORMATEX* wfx = &d.format;
    wfx->wFormatTag = 1;
    wfx->nChannels = (WORD)channels;
    wfx->nSamplesPerSec = (DWORD)outRate;
    wfx->nAvgBytesPerSec = (DWORD)(channels * outRate * bytesPerSample);
    wfx->nBlockAlign = (WORD)(channels * bytesPerSample);
    wfx->wBitsPerSample = (WORD)(8 * bytesPerSample);
    wfx->cbSize = 0;

    d.writer.reset(new (std::nothrow) CPcmWriter(out, size, channels, halve, eightBit, sink));
    if (!d.writer)
        return QOROGG_NO_SIZE;
    if (!s.OpenSynthesis()) {
        QorLog_Trace(
            "QorDecodeOggFromMemToMem - the Vorbis synthesis cannot be set up (%d channels, %lu Hz)\n",
            channels, rate);
        return QOROGG_NOT_VORBIS;
    }
    *sizeOut = size;
    // Audio packets may share the last header page.
    DecodePackets(s, *d.writer, &d.holes);
    d.ended = d.eos;
    return QOROGG_OK;
}

// Decodes the packets of the next page of the stream; false once no more will come (its last page
// in, its input used up, or the output full).
bool DecodeNextPage(OggDecodeState& d)
{
    while (!d.ended && !d.writer->IsFull()) {
        ogg_page page;
        if (!d.input.NextPage(&page, &d.holes))
            break;
        // Pages of another logical stream are refused by this one and skipped.
        if (ogg_stream_pagein(&d.s.m_Stream, &page) != 0)
            continue;
        d.ended = ogg_page_eos(&page) != 0;
        DecodePackets(d.s, *d.writer, &d.holes);
        return true;
    }
    if (!d.traced) {
        d.traced = true;
        if (!d.ended && !d.writer->IsFull())
            QorLog_Trace("QorDecodeOggFromMemToMem - the stream breaks off after %lu bytes; %lu of %lu PCM bytes "
                         "decoded, the rest is silence\n",
                d.input.GetFed(), d.writer->GetWritten(), d.writer->GetSize());
        if (d.holes)
            QorLog_Trace("QorDecodeOggFromMemToMem - %lu damaged places in the stream skipped\n", d.holes);
    }
    return false;
}

unsigned char* NewPcm(unsigned long size, void* ctx)
{
    unsigned char* out = new (std::nothrow) unsigned char[size ? size : 1];
    *static_cast<unsigned char**>(ctx) = out;
    return out;
}

} // namespace

int QorDecodeOggFromMemToMem(unsigned char* data, unsigned long length, WAVEFORMATEX** format,
    unsigned char** pcm, unsigned long* pcmSize, unsigned long rateLimit, unsigned long flags)
{
    if (!data || !format || !pcm || !pcmSize)
        return QOROGG_NOT_VORBIS;
    OggDecodeState d(data, length);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    int r = OpenDecode(d, length, rateLimit, flags, &NewPcm, &out, nullptr, &size);
    WAVEFORMATEX* wfx = nullptr;
    if (r == QOROGG_OK) {
        wfx = new (std::nothrow) WAVEFORMATEX(d.format);
        if (!wfx) {
            QorLog_Trace("QorDecodeOggFromMemToMem - out of memory for %lu bytes of PCM\n", size);
            r = QOROGG_NO_SIZE;
        }
    }
    if (r != QOROGG_OK) {
        delete[] out;
        return r;
    }
    while (DecodeNextPage(d)) {
    }
    d.writer->Pad();
    *format = wfx;
    *pcm = out;
    *pcmSize = size;
    return QOROGG_OK;
}

// ---- a stream decoded as it is read

struct CQorOggStream::Impl {
    std::shared_ptr<const std::vector<unsigned char>> data;
    unsigned long rateLimit = 0;
    unsigned long flags = 0;
    std::unique_ptr<OggDecodeState> state;
    std::vector<unsigned char> pending; // decoded and not yet read
    size_t pendingRead = 0;
    unsigned long pos = 0;
    unsigned long size = 0;
};

CQorOggStream::CQorOggStream()
    : m_p(new (std::nothrow) Impl)
{
}

CQorOggStream::~CQorOggStream() = default;

int CQorOggStream::Open(
    std::shared_ptr<const std::vector<unsigned char>> data, unsigned long rateLimit, unsigned long flags)
{
    if (!m_p || !data || data->empty())
        return QOROGG_NOT_VORBIS;
    m_p->data = std::move(data);
    m_p->rateLimit = rateLimit;
    m_p->flags = flags;
    return Restart();
}

int CQorOggStream::Restart()
{
    if (!m_p || !m_p->data)
        return QOROGG_NOT_VORBIS;
    Impl& p = *m_p;
    p.pending.clear();
    p.pendingRead = 0;
    p.pos = 0;
    p.size = 0;
    p.state.reset(new (std::nothrow) OggDecodeState(p.data->data(), (unsigned long)p.data->size()));
    if (!p.state)
        return QOROGG_NO_SIZE;
    unsigned long size = 0;
    int r = OpenDecode(
        *p.state, (unsigned long)p.data->size(), p.rateLimit, p.flags, nullptr, nullptr, &p.pending, &size);
    if (r != QOROGG_OK) {
        p.state.reset();
        return r;
    }
    p.size = size;
    return QOROGG_OK;
}

const WAVEFORMATEX* CQorOggStream::GetFormat() const
{
    return m_p && m_p->state ? &m_p->state->format : nullptr;
}

unsigned long CQorOggStream::GetSize() const
{
    return m_p ? m_p->size : 0;
}

unsigned long CQorOggStream::GetPos() const
{
    return m_p ? m_p->pos : 0;
}

unsigned long CQorOggStream::Read(unsigned char* out, unsigned long bytes)
{
    if (!m_p || !m_p->state || !out)
        return 0;
    Impl& p = *m_p;
    unsigned long done = 0;
    while (done < bytes && p.pos < p.size) {
        if (p.pendingRead == p.pending.size()) {
            p.pending.clear();
            p.pendingRead = 0;
            bool more = true;
            while (p.pending.empty() && (more = DecodeNextPage(*p.state))) {
            }
            if (p.pending.empty()) {
                // What the stream does not fill is silence, up to the size.
                unsigned long n = bytes - done < p.size - p.pos ? bytes - done : p.size - p.pos;
                memset(out + done, p.state->writer->GetSilence(), n);
                done += n;
                p.pos += n;
                break;
            }
        }
        unsigned long n = (unsigned long)(p.pending.size() - p.pendingRead);
        if (n > bytes - done)
            n = bytes - done;
        if (n > p.size - p.pos)
            n = p.size - p.pos;
        memcpy(out + done, p.pending.data() + p.pendingRead, n);
        p.pendingRead += n;
        done += n;
        p.pos += n;
    }
    return done;
}
