// Ogg Vorbis items decoded into memory: streams are encoded here with libvorbisenc and the decoded
// bytes compared with libvorbisfile's float output of the same stream, converted the way the game
// stores samples; then the sizes, halving, 8-bit output and damaged or truncated input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include "lib/oggvorbis/QorOggVorbis.h"
#include "support/OggEncode.h"
#include "std/HostRandom.h"

namespace {

// Builds test signals, encodes them to Ogg Vorbis in memory and checks the game's decoder against
// values worked out from libvorbisfile's output. Tone makes the samples and Encode the stream;
// from there the bytes go two ways, through Decode into a Decoded, and through Reference and
// Convert into a list of 16-bit integers. The tests compare the two index by index, applying
// padding, halving or 8-bit scaling to the reference by hand. The last test instead holds
// CQorOggStream to the output of the whole decode, so it leans on the earlier tests for the
// correctness of the samples.
typedef std::vector<unsigned char> Bytes;

// Encodes interleaved float frames into one Ogg Vorbis stream, with an ORIGSIZE comment when
// origSize is not empty.
Bytes Encode(int channels, long rate, const std::vector<float>& samples, const std::string& origSize,
    int serial = 1234)
{
    // TITLE is present in each stream, so a stream made without ORIGSIZE still has a comment to
    // search through.
    std::vector<std::pair<std::string, std::string>> comments = { { "TITLE", "test" } };
    if (!origSize.empty())
        comments.push_back({ "ORIGSIZE", origSize });
    return lextest::EncodeOgg(channels, rate, samples, comments, serial);
}

// Each channel gets its own pitch, 440 Hz for the first and 660 Hz for the second, so swapped or
// mixed channels show up as wrong samples. The result is interleaved and its size counts values,
// not frames: 0.2 s at 22050 Hz is 4410 frames, which is 8820 values in stereo.
std::vector<float> Tone(int channels, long rate, double seconds, double amplitude = 0.6)
{
    size_t frames = (size_t)(rate * seconds);
    std::vector<float> s(frames * channels);
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            s[i * channels + c] = (float)(amplitude * sin(2 * M_PI * (440.0 + 220.0 * c) * i / rate));
    return s;
}

// libvorbisfile reading from memory, as the reference decoder.
struct MemSource {
    // Borrowed, so the byte vector must outlive the decoder that reads through this struct.
    const Bytes* bytes;
    size_t pos;
};
// Follows the fread contract libvorbisfile expects: it returns whole items read, and 0 once the
// bytes are used up, which the library takes as end of file.
size_t MemRead(void* ptr, size_t size, size_t count, void* src)
{
    MemSource* m = (MemSource*)src;
    // pos never passes the end, because each read is cut to what is left, so this unsigned
    // subtraction can't wrap.
    size_t want = size * count, left = m->bytes->size() - m->pos;
    size_t n = want < left ? want : left;
    memcpy(ptr, m->bytes->data() + m->pos, n);
    m->pos += n;
    return size ? n / size : 0;
}

int Convert(float f)
{
    float v = f * 32767.0f;
    if (v <= -32768.0f)
        return -32768;
    if (v >= 32767.0f)
        return 32767;
    return (int)v;
}

// The reference's samples, interleaved, converted to 16-bit values.
std::vector<int> Reference(const Bytes& ogg, int* channels)
{
    MemSource src = { &ogg, 0 };
    // With no seek, close or tell callback libvorbisfile treats the source as an unseekable stream
    // and reads it once from front to back; ov_clear then has nothing to close.
    ov_callbacks cb = { MemRead, nullptr, nullptr, nullptr };
    OggVorbis_File vf;
    std::vector<int> values;
    // On failure the list is empty and channels is not written, so callers set their variable
    // beforehand.
    if (ov_open_callbacks(&src, &vf, nullptr, 0, cb) != 0) {
        ADD_FAILURE() << "the reference decoder refuses the stream";
        return values;
    }
    *channels = ov_info(&vf, -1)->channels;
    // Points at one array per channel, owned by the decoder and valid only until the next read, so
    // the values are converted and interleaved at once.
    float** pcm;
    int section;
    long n;
    // 4096 is an upper limit on frames and a read may give fewer. The loop ends at 0, the end of
    // the stream, and also at a negative error code.
    while ((n = ov_read_float(&vf, &pcm, 4096, &section)) > 0)
        for (long i = 0; i < n; ++i)
            for (int c = 0; c < *channels; ++c)
                values.push_back(Convert(pcm[c][i]));
    ov_clear(&vf);
    return values;
}

// Owns the format and the samples the decoder allocates, and frees them with delete and delete[]
// to match. Pass it by pointer and use a new one for each decode: a copy would free the same
// buffers twice, and a second decode into it would lose the first pair.
struct Decoded {
    int result = -99;
    WAVEFORMATEX* format = nullptr;
    unsigned char* pcm = nullptr;
    unsigned long size = 0;
    ~Decoded()
    {
        delete format;
        delete[] pcm;
    }
    // Takes a sample index, not a byte offset, and joins two little-endian bytes. The cast
    // restores the sign: bytes 00 80 make 0x8000, which becomes -32768.
    int Value16(size_t i) const { return (int16_t)(pcm[2 * i] | (pcm[2 * i + 1] << 8)); }
};

// Takes the bytes by value, so the decoder gets a writable buffer while the caller's stream stays
// unchanged for the reference decode.
void Decode(Bytes bytes, Decoded* d, unsigned long rateLimit = kQorOggNoRateLimit, unsigned long flags = 0)
{
    d->result = QorDecodeOggFromMemToMem(
        bytes.data(), bytes.size(), &d->format, &d->pcm, &d->size, rateLimit, flags);
}

} // namespace

TEST(QorOggVorbis, DecodesExactlyWhatTheReferenceDecodes)
{
    struct Case {
        int channels;
        long rate;
    } cases[] = { { 1, 22050 }, { 2, 44100 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channels);
        std::vector<float> tone = Tone(c.channels, c.rate, 0.4);
        // ORIGSIZE counts bytes of 16-bit output. Matching the tone exactly, 17640 for the mono
        // case, means nothing is padded or cut.
        unsigned long origSize = tone.size() * 2;
        Bytes ogg = Encode(c.channels, c.rate, tone, std::to_string(origSize));
        int refChannels = 0;
        std::vector<int> ref = Reference(ogg, &refChannels);
        ASSERT_EQ(ref.size(), tone.size()) << "the encoder keeps the sample count";

        Decoded d;
        Decode(ogg, &d);
        ASSERT_EQ(d.result, QOROGG_OK);
        EXPECT_EQ(d.format->wFormatTag, 1);
        EXPECT_EQ(d.format->nChannels, c.channels);
        EXPECT_EQ(d.format->nSamplesPerSec, (DWORD)c.rate);
        EXPECT_EQ(d.format->nAvgBytesPerSec, (DWORD)(c.rate * c.channels * 2));
        EXPECT_EQ(d.format->nBlockAlign, c.channels * 2);
        EXPECT_EQ(d.format->wBitsPerSample, 16);
        EXPECT_EQ(d.format->cbSize, 0);
        ASSERT_EQ(d.size, origSize);
        // Mismatches are counted, so a broken decoder gives one failure with a total rather than
        // one for each sample.
        size_t mismatches = 0;
        for (size_t i = 0; i < ref.size(); ++i)
            mismatches += d.Value16(i) != ref[i];
        EXPECT_EQ(mismatches, 0u);
    }
}

TEST(QorOggVorbis, OrigSizeDecidesTheOutputPaddingWithSilenceOrCutting)
{
    std::vector<float> tone = Tone(1, 22050, 0.2);
    size_t exact = tone.size() * 2;
    int ch = 0;
    // The ORIGSIZE of 1 has no effect here, as libvorbisfile does not act on that comment; the
    // full tone comes back.
    std::vector<int> ref = Reference(Encode(1, 22050, tone, "1"), &ch);
    ASSERT_EQ(ref.size(), tone.size());

    // With exact at 8820 these are 9821, which needs padding, and 2941, which cuts the sound. Both
    // are odd, so the half sample at the end is tested in each case.
    for (size_t origSize : { exact + 1001, exact / 3 + 1 }) {
        SCOPED_TRACE(origSize);
        Bytes ogg = Encode(1, 22050, tone, std::to_string(origSize));
        Decoded d16, d8;
        Decode(ogg, &d16);
        Decode(ogg, &d8, kQorOggNoRateLimit, kQorOggFlag8Bit);
        ASSERT_EQ(d16.result, QOROGG_OK);
        ASSERT_EQ(d8.result, QOROGG_OK);
        ASSERT_EQ(d16.size, origSize);
        // One 8-bit value replaces two bytes, with the odd byte dropped: 9821 gives 4910.
        ASSERT_EQ(d8.size, origSize / 2);
        EXPECT_EQ(d8.format->wBitsPerSample, 8);
        EXPECT_EQ(d8.format->nBlockAlign, 1);
        EXPECT_EQ(d8.format->nAvgBytesPerSec, 22050u);
        for (size_t i = 0; i + 1 < d16.size; i += 2) {
            int want = i / 2 < ref.size() ? ref[i / 2] : 0;
            ASSERT_EQ(d16.Value16(i / 2), want) << i;
        }
        if (origSize & 1) {
            EXPECT_EQ(d16.pcm[origSize - 1], 0) << "an odd last byte is silence";
        }
        for (size_t i = 0; i < d8.size; ++i) {
            // The division truncates toward zero and 127 is the middle: 32767 gives 127 + 127 =
            // 254, -256 gives 126, and anything between -255 and 255 is silence.
            int want = i < ref.size() ? ref[i] / 256 + 127 : 127;
            ASSERT_EQ(d8.pcm[i], want) << i;
        }
    }
}

TEST(QorOggVorbis, EightBitSilenceAndClippedPeaksStayInRange)
{
    // Silence decodes to 127; a tone driven past full scale reaches -32768, whose 8-bit value would
    // fall below 0 and is held at 0 instead of wrapping round to 255.
    Bytes silent = Encode(1, 22050, std::vector<float>(4000, 0.0f), "8000");
    Decoded d;
    Decode(silent, &d, kQorOggNoRateLimit, kQorOggFlag8Bit);
    ASSERT_EQ(d.result, QOROGG_OK);
    ASSERT_EQ(d.size, 4000u);
    for (size_t i = 0; i < d.size; ++i)
        ASSERT_EQ(d.pcm[i], 127) << i;

    std::vector<float> loud = Tone(1, 22050, 0.2, 1.6);
    // Turns the sine into a square wave at 1.6 times full scale, so nearly the whole signal lies
    // in the clipping range.
    for (float& f : loud)
        f = f > 0 ? 1.6f : -1.6f;
    Bytes ogg = Encode(1, 22050, loud, std::to_string(loud.size() * 2));
    int ch = 0;
    std::vector<int> ref = Reference(ogg, &ch);
    Decoded d8;
    Decode(ogg, &d8, kQorOggNoRateLimit, kQorOggFlag8Bit);
    ASSERT_EQ(d8.result, QOROGG_OK);
    // These counts prove the reference did clip both ways; without them the range checks could
    // pass on a signal that never reached the limits.
    size_t floor = 0, ceiling = 0;
    for (size_t i = 0; i < ref.size(); ++i) {
        // Only -32768 falls below zero, as -128 + 127 = -1; -32767 divides to -127 and lands on 0
        // by itself.
        int want = ref[i] / 256 + 127;
        ASSERT_EQ(d8.pcm[i], want < 0 ? 0 : want) << i;
        floor += ref[i] == -32768;
        ceiling += ref[i] == 32767;
        if (ref[i] == 32767) {
            ASSERT_EQ(d8.pcm[i], 254);
        }
    }
    EXPECT_GT(floor, 0u) << "the tone should clip";
    EXPECT_GT(ceiling, 0u);
}

TEST(QorOggVorbis, HalvingTheRate)
{
    // A rate equal to the limit is halved, and one below it is left alone. Half of 22050 is 11025,
    // but the expected rate is 11024. The first case claims 17642 bytes for a tone of 17640, so
    // the size must come from ORIGSIZE and not from the samples decoded.
    struct Case {
        int channels;
        long rate;
        unsigned long limit;
        bool halved;
        DWORD outRate;
        unsigned long origSize;
    } cases[] = {
        { 1, 44100, 44100, true, 22050, 17642 }, // (17642 / 2) = 8821, rounded down to 8820
        { 1, 22050, 44100, false, 22050, 8820 },
        { 1, 22050, 22050, true, 11024, 8820 },
        { 2, 44100, 44100, true, 22050, 35280 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        SCOPED_TRACE(c.channels);
        std::vector<float> tone = Tone(c.channels, c.rate, 0.2);
        Bytes ogg = Encode(c.channels, c.rate, tone, std::to_string(c.origSize));
        int ch = 0;
        std::vector<int> ref = Reference(ogg, &ch);
        // Written 0ul because a braced list in a for loop needs elements of one type.
        for (unsigned long flags : { 0ul, kQorOggFlag8Bit }) {
            Decoded d;
            Decode(ogg, &d, c.limit, flags);
            ASSERT_EQ(d.result, QOROGG_OK);
            EXPECT_EQ(d.format->nSamplesPerSec, c.outRate);
            EXPECT_EQ(d.format->nChannels, c.channels);
            // Halving drops half the frames and 8-bit output half the bytes. For 17642 that is
            // 8820 halved, kept even for whole samples, and 4410 when also 8-bit.
            unsigned long want = c.origSize;
            if (c.halved)
                want = flags ? want / 4 : (want / 2) & ~1ul;
            else if (flags)
                want /= 2;
            ASSERT_EQ(d.size, want);
            if (!c.halved)
                continue;
            // Each channel of an output frame is that channel's average over two input frames.
            size_t values = flags ? d.size : d.size / 2;
            for (size_t i = 0; i < values; ++i) {
                size_t frame = i / c.channels, channel = i % c.channels;
                // a and b are the same channel in two neighbouring input frames. In stereo, output
                // value 5 is frame 2, channel 1, so a is 9 and b is 11.
                size_t a = (2 * frame) * c.channels + channel, b = a + c.channels;
                int sum = b < ref.size() ? ref[a] + ref[b] : 0;
                // Dividing the sum by 512 averages and scales to 8 bits in one step. A pair
                // reaching past the decoded sound counts as silence, 0 or 127.
                int expect = flags ? (b < ref.size() ? sum / 512 + 127 : 127) : sum / 2;
                int got = flags ? d.pcm[i] : d.Value16(i);
                ASSERT_EQ(got, expect) << i;
            }
        }
    }
}

TEST(QorOggVorbis, RefusesWhatIsNotAUsableStream)
{
    std::vector<float> tone = Tone(1, 22050, 0.1);
    struct Case {
        const char* what;
        Bytes bytes;
        int result;
    } cases[] = {
        { "no bytes", Bytes(), QOROGG_NOT_VORBIS },
        { "text", Bytes(5000, 'x'), QOROGG_NOT_VORBIS },
        { "no ORIGSIZE", Encode(1, 22050, tone, ""), QOROGG_NO_SIZE },
        { "ORIGSIZE 0", Encode(1, 22050, tone, "0"), QOROGG_NO_SIZE },
        { "ORIGSIZE no number", Encode(1, 22050, tone, "many"), QOROGG_NO_SIZE },
        { "ORIGSIZE negative", Encode(1, 22050, tone, "-400"), QOROGG_NO_SIZE },
        { "ORIGSIZE beyond belief", Encode(1, 22050, tone, "4000000000"), QOROGG_NO_SIZE },
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Marker values that are never dereferenced; finding them unchanged afterwards shows that
        // a refused stream leaves the caller's outputs alone.
        WAVEFORMATEX* format = (WAVEFORMATEX*)0x1;
        unsigned char* pcm = (unsigned char*)0x2;
        unsigned long size = 77;
        unsigned char none = 0;
        // An empty vector may return a null data pointer, so a real address is passed to make the
        // zero length the thing under test.
        unsigned char* data = c.bytes.empty() ? &none : c.bytes.data();
        EXPECT_EQ(QorDecodeOggFromMemToMem(data, c.bytes.size(), &format, &pcm, &size, kQorOggNoRateLimit, 0),
            c.result);
        EXPECT_EQ(format, (WAVEFORMATEX*)0x1);
        EXPECT_EQ(pcm, (unsigned char*)0x2);
        EXPECT_EQ(size, 77u);
    }
    // This stream has a usable size, so the refusal comes from the null format pointer alone.
    Bytes ogg = Encode(1, 22050, tone, "100");
    unsigned long size = 0;
    unsigned char* pcm = nullptr;
    EXPECT_EQ(QorDecodeOggFromMemToMem(ogg.data(), ogg.size(), nullptr, &pcm, &size, kQorOggNoRateLimit, 0),
        QOROGG_NOT_VORBIS);
}

TEST(QorOggVorbis, TruncatedStreamsFailInTheHeadersAndArePaddedAfterThem)
{
    std::vector<float> tone = Tone(2, 22050, 0.5);
    unsigned long origSize = tone.size() * 2;
    Bytes ogg = Encode(2, 22050, tone, std::to_string(origSize));
    // The headers end where the first page whose granule position is set begins.
    size_t headerEnd = 0;
    {
        ogg_sync_state sync;
        ogg_sync_init(&sync);
        char* buf = ogg_sync_buffer(&sync, ogg.size());
        memcpy(buf, ogg.data(), ogg.size());
        ogg_sync_wrote(&sync, ogg.size());
        ogg_page page;
        size_t pos = 0;
        // Walks the pages and adds up their lengths, which gives true file offsets because the
        // encoder's pages follow each other without gaps.
        while (ogg_sync_pageout(&sync, &page) == 1) {
            // Vorbis header pages carry granule position 0, so the first positive one marks the
            // start of the audio; the second condition keeps later pages from moving it.
            if (ogg_page_granulepos(&page) > 0 && !headerEnd)
                headerEnd = pos;
            pos += page.header_len + page.body_len;
        }
        ogg_sync_clear(&sync);
    }
    ASSERT_GT(headerEnd, 0u);
    size_t lastSeen = 0;
    for (size_t cut = 0; cut < ogg.size(); cut += 97) {
        Decoded d;
        Decode(Bytes(ogg.begin(), ogg.begin() + cut), &d);
        // A cut exactly at headerEnd must already succeed: complete headers are enough, and the
        // output is then silence of the full claimed size.
        if (cut < headerEnd) {
            ASSERT_EQ(d.result, QOROGG_NOT_VORBIS) << cut;
            continue;
        }
        ASSERT_EQ(d.result, QOROGG_OK) << cut;
        ASSERT_EQ(d.size, origSize);
        // The sound breaks off: what was decoded is followed by silence to the end.
        size_t last = 0;
        // Finds the last sample that is not silent. A longer prefix can only carry the sound
        // further, so this index must not move back as the cut grows.
        for (size_t i = 0; i < d.size / 2; ++i)
            if (d.Value16(i))
                last = i;
        EXPECT_GE(last, lastSeen) << cut;
        lastSeen = last;
    }
}

TEST(QorOggVorbis, DamagedBytesNeverCrash)
{
    std::vector<float> tone = Tone(2, 22050, 0.3);
    unsigned long origSize = tone.size() * 2;
    Bytes ogg = Encode(2, 22050, tone, std::to_string(origSize));
    // A fixed seed repeats the same damage on each run, so a failing round can be reproduced.
    host::RandomSeed(20261218);
    for (int round = 0; round < 300; ++round) {
        Bytes bad = ogg;
        int hits = 1 + (int)host::RandomBelow(8);
        // Adding 1 to the draw keeps the mask from being zero, so a hit does change its byte.
        for (int i = 0; i < hits; ++i)
            bad[host::RandomBelow((uint32_t)bad.size())] ^= (unsigned char)(1 + host::RandomBelow(255));
        Decoded d;
        // The two remainders run through the four mixes of full or halved rate and 16 or 8 bits
        // every six rounds. The limit of 22050 equals the stream's rate, which is what triggers
        // halving.
        Decode(bad, &d, round % 2 ? 22050 : kQorOggNoRateLimit, round % 3 == 0 ? kQorOggFlag8Bit : 0);
        // Damage may go unnoticed, spoil the headers or lose the size, so each of these results is
        // allowed; the test is about returning one of them and, on success, a buffer.
        ASSERT_TRUE(d.result == QOROGG_OK || d.result == QOROGG_NOT_VORBIS || d.result == QOROGG_NO_SIZE)
            << d.result;
        if (d.result == QOROGG_OK) {
            ASSERT_NE(d.pcm, nullptr);
        }
    }
}

TEST(QorOggVorbis, OnlyTheFirstStreamIsDecoded)
{
    // A second stream or stray bytes after the first stream's end are ignored.
    std::vector<float> tone = Tone(1, 22050, 0.2);
    unsigned long origSize = tone.size() * 2;
    Bytes first = Encode(1, 22050, tone, std::to_string(origSize), 1);
    // Silent, three times as long and with its own ORIGSIZE, so using its comment or its audio
    // would change the size or the samples. The serial numbers differ, as Ogg requires of streams
    // chained in one file.
    Bytes second = Encode(1, 22050, std::vector<float>(tone.size() * 3, 0.0f), "99999", 2);
    int ch = 0;
    std::vector<int> ref = Reference(first, &ch);
    for (const Bytes& tail : { second, Bytes(10000, 0x55) }) {
        Bytes both = first;
        both.insert(both.end(), tail.begin(), tail.end());
        Decoded d;
        Decode(both, &d);
        ASSERT_EQ(d.result, QOROGG_OK);
        ASSERT_EQ(d.size, origSize);
        for (size_t i = 0; i < ref.size(); ++i)
            ASSERT_EQ(d.Value16(i), ref[i]) << i;
    }
}

// The stream decoder gives the whole decode's bytes exactly, read in pieces of any size, for every
// form of output (padded, cut, halved, 8-bit, broken off, damaged), and again after a restart.
TEST(QorOggVorbis, AStreamReadInPiecesGivesTheWholeDecodesBytes)
{
    std::vector<float> tone = Tone(2, 44100, 0.6);
    unsigned long exact = tone.size() * 2;
    Bytes ogg = Encode(2, 44100, tone, std::to_string(exact));
    Bytes damaged = ogg;
    host::RandomSeed(46);
    // The hits start two thirds into the file and stay within the next quarter, so the headers
    // survive and the decode still succeeds with damaged audio.
    for (int i = 0; i < 6; ++i)
        damaged[ogg.size() * 2 / 3 + host::RandomBelow((uint32_t)(ogg.size() / 4))] ^= 0x5A;
    struct Case {
        const char* name;
        Bytes bytes;
        unsigned long rateLimit;
        unsigned long flags;
    } cases[] = {
        { "exact", ogg, kQorOggNoRateLimit, 0 },
        { "padded", Encode(2, 44100, tone, std::to_string(exact + 10001)), kQorOggNoRateLimit, 0 },
        { "cut", Encode(2, 44100, tone, std::to_string(exact / 3 + 1)), kQorOggNoRateLimit, 0 },
        { "halved", ogg, 44100, 0 },
        { "8-bit", ogg, kQorOggNoRateLimit, kQorOggFlag8Bit },
        { "halved 8-bit", ogg, 44100, kQorOggFlag8Bit },
        { "broken off", Bytes(ogg.begin(), ogg.begin() + ogg.size() * 2 / 3), kQorOggNoRateLimit, 0 },
        { "damaged", damaged, kQorOggNoRateLimit, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Decoded whole;
        Decode(c.bytes, &whole, c.rateLimit, c.flags);
        ASSERT_EQ(whole.result, QOROGG_OK);
        CQorOggStream stream;
        // The stream gets shared ownership of its own copy of the bytes, so they stay alive while
        // it reads.
        ASSERT_EQ(stream.Open(std::make_shared<const Bytes>(c.bytes), c.rateLimit, c.flags), QOROGG_OK);
        ASSERT_EQ(stream.GetSize(), whole.size);
        EXPECT_EQ(memcmp(stream.GetFormat(), whole.format, sizeof(WAVEFORMATEX)), 0);
        // The second pass runs after Restart and must give the same bytes, which shows that no
        // decoder state is left over from the first.
        for (int pass = 0; pass < 2; ++pass) {
            Bytes got;
            unsigned long piece = 1;
            for (;;) {
                unsigned char buf[7000];
                unsigned long n = stream.Read(buf, piece);
                if (!n)
                    break;
                got.insert(got.end(), buf, buf + n);
                // Piece sizes run 1, 4, 13, 40 and so on, which splits samples and frames at odd
                // places. The result lies between 1 and 6997, so it fits the 7000-byte buffer and
                // is never 0; a read of 0 bytes therefore means the end.
                piece = piece * 3 % 6997 + 1;
            }
            // The size must match before the comparison below, which would otherwise read past the
            // shorter buffer.
            ASSERT_EQ(got.size(), whole.size) << pass;
            EXPECT_EQ(memcmp(got.data(), whole.pcm, got.size()), 0) << pass;
            EXPECT_EQ(stream.GetPos(), whole.size);
            ASSERT_EQ(stream.Restart(), QOROGG_OK);
            EXPECT_EQ(stream.GetPos(), 0u);
        }
    }
    // After a failed Open the object can still be called: Read gives 0 bytes and there is no
    // format.
    CQorOggStream none;
    EXPECT_EQ(none.Open(std::make_shared<const Bytes>(Bytes(100, 7)), kQorOggNoRateLimit, 0), QOROGG_NOT_VORBIS);
    unsigned char b[4];
    EXPECT_EQ(none.Read(b, 4), 0u);
    EXPECT_EQ(none.GetFormat(), nullptr);
}
