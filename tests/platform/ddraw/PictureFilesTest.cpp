// The PID, PCX and BMP layouts the surfaces read themselves, their run decoders and the BMP writer,
// on bytes built here.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/ddraw/PictureFiles.h"
#include "support/TestEnv.h"

using Bytes = std::vector<BYTE>;

namespace {

// Stores the value low byte first, as PCX and BMP do, and drops what lies above 16 bits: -2 cast
// to unsigned goes in as 0xFE, 0xFF. The buffer must already hold both bytes, because nothing here
// grows it.
void Put16(Bytes& b, size_t at, unsigned v)
{
    b[at] = (BYTE)v;
    b[at + 1] = (BYTE)(v >> 8);
}

void Put32(Bytes& b, size_t at, DWORD v)
{
    for (int i = 0; i < 4; i++)
        b[at + i] = (BYTE)(v >> (8 * i));
}

// The corners are inclusive, so the width a reader should find is x1 - x0 + 1. Every byte not set
// here stays 0.
Bytes PcxHeader(int x0, int y0, int x1, int y1, int planes)
{
    Bytes b(128, 0);
    b[0] = 10;
    b[2] = 1;
    b[3] = 8;
    Put16(b, 4, (unsigned)x0);
    Put16(b, 6, (unsigned)y0);
    Put16(b, 8, (unsigned)x1);
    Put16(b, 10, (unsigned)y1);
    b[65] = (BYTE)planes;
    return b;
}

// A BMP with a 40-byte info header, pixels straight after the colour table (8 bits) or the header.
Bytes BmpFile(int w, int h, int bits, const Bytes& rows, int coloursUsed = 0)
{
    // A count of 0 stands for a full table of 256 entries, as BMP defines it. The pixels then
    // start at 54 + 1024 = 1078; with two colours they start at 54 + 8 = 62, and at 24 bits, which
    // has no table, at 54.
    unsigned table = bits == 8 ? 4 * (coloursUsed ? coloursUsed : 256) : 0;
    Bytes b(54 + table, 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 10, 54 + table);
    Put32(b, 14, 40);
    Put32(b, 18, (DWORD)w);
    // A positive height means the rows are stored bottom row first; the refusal test writes -2
    // here to get a top-down file.
    Put32(b, 22, (DWORD)h);
    Put16(b, 26, 1);
    Put16(b, 28, (unsigned)bits);
    Put32(b, 46, (DWORD)coloursUsed);
    // The three channels follow different formulas so that a swapped order shows: entry 3 is blue
    // 3, green 6, red 252. The fourth byte of each entry stays 0.
    for (unsigned i = 0; i < table / 4; i++) {
        b[54 + 4 * i] = (BYTE)i; // blue
        b[54 + 4 * i + 1] = (BYTE)(i * 2); // green
        b[54 + 4 * i + 2] = (BYTE)(255 - i); // red
    }
    // The rows go in as given. The caller pads each one to a multiple of 4 bytes, and may pass too
    // few to build a truncated file.
    b.insert(b.end(), rows.begin(), rows.end());
    return b;
}

} // namespace

TEST(PcxRuns, RunsLiteralsAndCarriesAcrossLines)
{
    // A byte of 0xC0 or more heads a run: its low six bits count the copies of the byte after it,
    // so 0xC5, 7 gives five 7s and 0xFF the longest run, 63. Smaller bytes stand for themselves.
    struct Case {
        const char* name;
        int width, height;
        Bytes in;
        Bytes want;
    } cases[] = {
        { "run of five", 6, 1, { 0xC5, 7, 1 }, { 7, 7, 7, 7, 7, 1 } },
        { "zero-length run writes nothing", 2, 1, { 0xC0, 9, 0xC2, 4 }, { 4, 4 } },
        { "literals below 0xC0", 4, 1, { 1, 0xBF, 0x3F, 0 }, { 1, 0xBF, 0x3F, 0 } },
        // Width 10: a run of 63 fills the rest of a row and carries 54 bytes on.
        { "long run carries into the next line", 10, 2, { 2, 0xFF, 5 },
            { 2, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5 } },
        // Width 3: lines are 4 bytes long and packed to 3; the pad byte of each line is dropped.
        { "odd width packs the pad byte away", 3, 2, { 1, 2, 3, 99, 0xC4, 8 }, { 1, 2, 3, 8, 8, 8 } },
        { "a run longer than the picture is cut", 2, 1, { 0xC9, 1 }, { 1, 1 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The decoder needs room for the pad bytes too, so the buffer comes from PcxRunBufferSize
        // and not from width times height. No expected picture holds 0xEE, so a pixel left
        // unwritten fails the comparison.
        Bytes out(picfile::PcxRunBufferSize(c.width, c.height, 1), 0xEE);
        ASSERT_TRUE(picfile::UnpackPcxRuns8(out.data(), c.in.data(), c.in.size(), c.width, c.height));
        // Only the packed pixels at the front count. For the 3 x 2 case that is 6 bytes; what is
        // left behind them is not compared.
        out.resize((size_t)c.width * c.height);
        EXPECT_EQ(out, c.want);
    }
}

TEST(PcxRuns, TwentyFourBitPlanesInterleaveAndCarryFromPlaneToPlane)
{
    // Width 3 (line 4): red plane 10, 11, 12, pad; a run of 6 fills green and carries 2 into blue.
    Bytes in = { 10, 11, 12, 0, 0xC6, 20, 30, 31 };
    Bytes out(picfile::PcxRunBufferSize(3, 1, 3), 0xEE);
    ASSERT_EQ(out.size(), 12u);
    ASSERT_TRUE(picfile::UnpackPcxRuns24(out.data(), in.data(), in.size(), 3, 1));
    // The blue plane decodes to 20, 20, 30 with 31 as its pad byte, so the third pixel is 12, 20,
    // 30.
    const BYTE want[9] = { 10, 20, 20, 11, 20, 20, 12, 20, 30 };
    // The buffer has 12 bytes, three planes of 4, but the packed pixels take only 9.
    EXPECT_EQ(memcmp(out.data(), want, 9), 0);

    // Two lines of width 2: the second line's planes follow the first line's.
    Bytes in2 = { 1, 2, 3, 4, 5, 6, 0xC6, 9 };
    Bytes out2(picfile::PcxRunBufferSize(2, 2, 3));
    ASSERT_TRUE(picfile::UnpackPcxRuns24(out2.data(), in2.data(), in2.size(), 2, 2));
    // An even width has no pad byte. The first line's planes are 1, 2 then 3, 4 then 5, 6, and the
    // run of six 9s fills all three planes of the second line.
    const BYTE want2[12] = { 1, 3, 5, 2, 4, 6, 9, 9, 9, 9, 9, 9 };
    EXPECT_EQ(memcmp(out2.data(), want2, 12), 0);
}

TEST(PcxRuns, RunningOutOrLyingFails)
{
    // Sized for 4 x 4 pixels in three planes, 48 bytes. The 1000 x 1000 call below claims far more
    // than that, so it has to be refused before anything is written.
    Bytes out(picfile::PcxRunBufferSize(4, 4, 3));
    // These runs give five 1s and a 2, six bytes in all, where a 4 x 4 picture needs 16 in one
    // plane and 48 in three.
    const BYTE shortRuns[] = { 0xC5, 1, 2 };
    EXPECT_FALSE(picfile::UnpackPcxRuns8(out.data(), shortRuns, sizeof(shortRuns), 4, 4));
    EXPECT_FALSE(picfile::UnpackPcxRuns24(out.data(), shortRuns, sizeof(shortRuns), 4, 4));
    // The data ends on a run head, so the decoder must check for the value byte before it reads
    // it.
    const BYTE runWithoutValue[] = { 1, 2, 3, 0xC1 };
    EXPECT_FALSE(picfile::UnpackPcxRuns8(out.data(), runWithoutValue, sizeof(runWithoutValue), 4, 2));
    EXPECT_FALSE(picfile::UnpackPcxRuns8(out.data(), nullptr, 4, 2, 2));
    EXPECT_FALSE(picfile::UnpackPcxRuns8(out.data(), shortRuns, sizeof(shortRuns), 0, 2));
    // Too many pixels for the bytes to fill: refused before decoding, and no buffer size at all for
    // a picture beyond the limits.
    EXPECT_FALSE(picfile::UnpackPcxRuns8(out.data(), shortRuns, sizeof(shortRuns), 1000, 1000));
    // A size of 0 is the refusal. 900 million bytes would still fit a signed 32-bit int, so it is
    // a limit on the picture that refuses here, not an overflow.
    EXPECT_EQ(picfile::PcxRunBufferSize(30000, 30000, 1), 0u);
}

TEST(PidHeader, ReadsWritesAndAdjustsCaps)
{
    ImageDataHdr_struc h = { 0, PID_FLAGS_RLE_WRITER | PID_FLAG_PALETTE, 64, 32, -5, 7, 0x1FE, 0 };
    BYTE raw[32];
    picfile::WritePidHeader(h, raw);
    // The flags sit at offset 4, low byte first. The hot spot's -5 at offset 16 fills all four
    // bytes, from 0xFB to 0xFF, so the sign survives the trip.
    EXPECT_EQ(raw[4], 0xBD);
    EXPECT_EQ(raw[16], 0xFB);
    EXPECT_EQ(raw[19], 0xFF);
    ImageDataHdr_struc back;
    ASSERT_TRUE(picfile::ReadPidHeader(raw, 32, &back));
    EXPECT_EQ(back.dwFlags, 0xBDu);
    EXPECT_EQ(back.dwWidth, 64u);
    EXPECT_EQ(back.nHotSpotX, -5);
    EXPECT_EQ(back.nHotSpotY, 7);
    // The key index is wider than a byte and must not be cut to 0xFE.
    EXPECT_EQ(back.dwKeyIndex, 0x1FEu);
    // One byte short of the 32-byte header is refused.
    EXPECT_FALSE(picfile::ReadPidHeader(raw, 31, &back));

    // In these cases bit 0x2 takes the system memory cap away, and bit 0x4 puts system memory in
    // place of video memory.
    const DWORD sys = DDSCAPS_SYSTEMMEMORY, vid = DDSCAPS_VIDEOMEMORY, off = DDSCAPS_OFFSCREENPLAIN;
    struct {
        DWORD caps, flags, want;
    } cases[] = {
        { off, 0x0, off }, { off | sys, 0x1, off | sys }, // the colour-key bit leaves the caps alone
        { off | sys, 0x2, off }, { off | vid, 0x4, off | sys },
        { off | vid, 0x6, off | sys }, // 0x4 wins over 0x2
        { off | vid, 0x7, off | sys }, // and over 0x1 and 0x2 together
    };
    for (auto& c : cases)
        EXPECT_EQ(picfile::PidAdjustCaps(c.caps, c.flags), c.want) << std::hex << c.flags;
}

TEST(PaletteTrailer, TakesTheLast768BytesOfLongerData)
{
    // Each byte holds its own index modulo 256, so a value read back tells where it came from: the
    // last one, at 799, is 31.
    Bytes data(800);
    for (size_t i = 0; i < data.size(); i++)
        data[i] = (BYTE)i;
    PALETTEENTRY pal[256];
    ASSERT_TRUE(picfile::ReadPaletteTrailer(data.data(), data.size(), pal));
    EXPECT_EQ(pal[0].peRed, 32); // 800 - 768
    EXPECT_EQ(pal[0].peGreen, 33);
    EXPECT_EQ(pal[0].peFlags, 0);
    EXPECT_EQ(pal[255].peBlue, (BYTE)799);
    // The palette alone is not enough: at least one byte must come before it. That byte's value is
    // not checked, as it is 31 in the first read and 0 in the last.
    EXPECT_FALSE(picfile::ReadPaletteTrailer(data.data(), 768, pal));
    EXPECT_TRUE(picfile::ReadPaletteTrailer(data.data(), 769, pal));
}

TEST(PcxHeader, SizeFromBoundsAndDepthFromPlanes)
{
    picfile::PcxInfo info;
    // The width is 12 - 10 + 1 = 3 and the height 5 - (-2) + 1 = 8, which comes out right only if
    // the bounds are read as signed 16-bit values.
    Bytes h = PcxHeader(10, -2, 12, 5, 1);
    ASSERT_TRUE(picfile::ReadPcxHeader(h.data(), h.size(), &info));
    EXPECT_EQ(info.nWidth, 3);
    EXPECT_EQ(info.nHeight, 8);
    EXPECT_EQ(info.nDepth, 8);
    h[65] = 3;
    ASSERT_TRUE(picfile::ReadPcxHeader(h.data(), h.size(), &info));
    EXPECT_EQ(info.nDepth, 24);
    for (int planes : { 0, 2, 4 }) {
        h[65] = (BYTE)planes;
        EXPECT_FALSE(picfile::ReadPcxHeader(h.data(), h.size(), &info)) << planes;
    }
    // With Xmax one below Xmin the width works out as 0.
    Bytes upside = PcxHeader(5, 0, 4, 0, 1); // Xmax < Xmin
    EXPECT_FALSE(picfile::ReadPcxHeader(upside.data(), upside.size(), &info));
    EXPECT_FALSE(picfile::ReadPcxHeader(h.data(), 127, &info));
    EXPECT_FALSE(picfile::ReadPcxHeader(nullptr, 128, &info));
}

TEST(BmpRead, RowsAndColourTable)
{
    // 24 bits, width 3: rows of 12 bytes (9 pixel bytes, 3 pad bytes).
    Bytes rows(24, 0);
    for (int i = 0; i < 9; i++)
        rows[i] = (BYTE)(i + 1);
    Bytes f = BmpFile(3, 2, 24, rows);
    picfile::BmpInfo info;
    ASSERT_TRUE(picfile::ReadBmp(f.data(), f.size(), &info));
    EXPECT_EQ(info.nWidth, 3);
    EXPECT_EQ(info.nHeight, 2);
    EXPECT_EQ(info.nBits, 24);
    EXPECT_EQ(info.dwStride, 12u);
    // The pixels are not copied: the pointer leads into the file's own bytes, so these must
    // outlive the info.
    EXPECT_EQ(info.pPixels, f.data() + 54);

    Bytes rows8(8, 3);
    Bytes g = BmpFile(4, 2, 8, rows8);
    ASSERT_TRUE(picfile::ReadBmp(g.data(), g.size(), &info));
    EXPECT_EQ(info.dwStride, 4u);
    EXPECT_EQ(info.pPixels, g.data() + 1078);
    EXPECT_EQ(info.palette[3].peRed, 252);
    EXPECT_EQ(info.palette[3].peGreen, 6);
    EXPECT_EQ(info.palette[3].peBlue, 3);
    EXPECT_EQ(info.palette[3].peFlags, 0);

    // A short colour table: the entries it does not hold are black.
    Bytes s = BmpFile(4, 2, 8, rows8, 2);
    // The same info is filled again, and its entry 2 held red 253 from the full table. The bytes
    // after the short table are pixels of value 3. A red of 0 therefore shows that the entry was
    // cleared and not read past the table.
    ASSERT_TRUE(picfile::ReadBmp(s.data(), s.size(), &info));
    EXPECT_EQ(info.palette[1].peRed, 254);
    EXPECT_EQ(info.palette[2].peRed, 0);
    EXPECT_EQ(info.pPixels, s.data() + 62);
}

TEST(BmpRead, RefusesWhatItCannotReadSafely)
{
    Bytes rows(24, 0);
    Bytes good = BmpFile(3, 2, 24, rows);
    picfile::BmpInfo info;
    // Each edit spoils one field of a 78-byte file. Moving the pixels to 60 makes their 24 bytes
    // end at 84. With the offset 0xFFFFFFF0 the end would wrap round to 8 in 32-bit arithmetic and
    // seem to fit.
    struct {
        const char* name;
        size_t at;
        DWORD value;
        int width; // 4 or 2 bytes
    } edits[] = {
        { "16 bits", 28, 16, 2 },
        { "compressed", 30, 1, 4 },
        { "top-down", 22, (DWORD)-2, 4 },
        { "no width", 18, 0, 4 },
        { "pixels past the end", 10, 60, 4 },
        { "pixel offset past the file", 10, 0xFFFFFFF0u, 4 },
        { "huge height", 22, 0x7FFFFFFF, 4 },
        { "small info header", 14, 12, 4 },
    };
    for (auto& e : edits) {
        // A fresh copy each time keeps the edits from adding up, so a refusal comes from the one
        // field named.
        Bytes b = good;
        if (e.width == 2)
            Put16(b, e.at, e.value);
        else
            Put32(b, e.at, e.value);
        EXPECT_FALSE(picfile::ReadBmp(b.data(), b.size(), &info)) << e.name;
    }
    // The last row must be there in full, its pad bytes included.
    EXPECT_FALSE(picfile::ReadBmp(good.data(), good.size() - 1, &info));
    // 53 bytes is one short of the two headers, 14 + 40.
    EXPECT_FALSE(picfile::ReadBmp(good.data(), 53, &info));
}

TEST(BmpWrite, PixelsAt58Or1078BottomRowFirstPadded)
{
    // 24 bits, 3 x 2, rows top first as stored, 9 bytes each with a pitch of 16.
    Bytes surface(32, 0xAA);
    // The surface's pitch of 16 differs from the file's row length of 12. The 0xAA bytes between
    // the rows are not picture data and must not reach the file.
    for (int i = 0; i < 9; i++) {
        surface[i] = (BYTE)(10 + i); // top row
        surface[16 + i] = (BYTE)(20 + i); // bottom row
    }
    Bytes file;
    ASSERT_TRUE(picfile::BuildBmpFile(&file, 3, 2, 24, surface.data(), 16, nullptr));
    // Nine pixel bytes are padded to 12 a row. The pixels start at 58, four bytes past the
    // headers, so a reader has to follow the offset stored at 10.
    ASSERT_EQ(file.size(), 58u + 2 * 12);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(file[2], 58 + 24);
    EXPECT_EQ(file[10], 58);
    EXPECT_EQ(file[14], 40);
    EXPECT_EQ(file[26], 1);
    EXPECT_EQ(file[28], 24);
    EXPECT_EQ(file[58], 20); // bottom row first
    EXPECT_EQ(file[58 + 9], 0); // padding is zero
    EXPECT_EQ(file[58 + 12], 10);
    picfile::BmpInfo info;
    ASSERT_TRUE(picfile::ReadBmp(file.data(), file.size(), &info));
    EXPECT_EQ(info.pPixels, file.data() + 58);

    PALETTEENTRY pal[256];
    // The flags value 77 must not be written: the fourth byte of a table entry is expected to be
    // 0.
    for (int i = 0; i < 256; i++)
        pal[i] = PALETTEENTRY { (BYTE)i, (BYTE)(i / 2), (BYTE)(255 - i), 77 };
    Bytes idx = { 1, 2, 3, 4, 5 };
    // The vector still holds the first picture. The exact size checked next, 1078 plus one row of
    // 5 padded to 8, shows that its contents are replaced and not added to.
    ASSERT_TRUE(picfile::BuildBmpFile(&file, 5, 1, 8, idx.data(), 5, pal));
    ASSERT_EQ(file.size(), 1078u + 8);
    // 1078 does not fit one byte, so both low bytes of the offset are joined.
    EXPECT_EQ(file[10] | file[11] << 8, 1078);
    EXPECT_EQ(file[28], 8);
    // Entry 4: blue, green, red, 0.
    EXPECT_EQ(file[54 + 16], 251);
    EXPECT_EQ(file[54 + 17], 2);
    EXPECT_EQ(file[54 + 18], 4);
    EXPECT_EQ(file[54 + 19], 0);
    EXPECT_EQ(file[1078 + 4], 5);
    EXPECT_EQ(file[1078 + 5], 0);
    ASSERT_TRUE(picfile::ReadBmp(file.data(), file.size(), &info));
    EXPECT_EQ(info.palette[4].peRed, 4);

    // An 8-bit picture cannot be written without a palette, and a depth of 32 is refused even with
    // one. For a depth it does not write, BmpHeaderSize gives 0.
    EXPECT_FALSE(picfile::BuildBmpFile(&file, 5, 1, 8, idx.data(), 5, nullptr));
    EXPECT_FALSE(picfile::BuildBmpFile(&file, 5, 1, 32, idx.data(), 5, pal));
    EXPECT_EQ(picfile::BmpHeaderSize(16), 0u);
}

TEST(PictureFile, ReadWholeFileFailsForMissingOrEmptyFiles)
{
    std::string dir = lextest::MakeTempDir("picfile");
    std::vector<BYTE> out;
    EXPECT_FALSE(picfile::ReadWholeFile((dir + "/missing.pcx").c_str(), &out));
    ASSERT_TRUE(lextest::WriteFile(dir + "/empty.pcx", "", 0));
    EXPECT_FALSE(picfile::ReadWholeFile((dir + "/empty.pcx").c_str(), &out));
    ASSERT_TRUE(lextest::WriteFile(dir + "/three.pcx", "abc", 3));
    ASSERT_TRUE(picfile::ReadWholeFile((dir + "/three.pcx").c_str(), &out));
    // Exactly the file's three bytes come back, with no terminator added.
    EXPECT_EQ(out, (std::vector<BYTE> { 'a', 'b', 'c' }));
    EXPECT_FALSE(picfile::ReadWholeFile(nullptr, &out));
    lextest::RemoveTree(dir);
}
