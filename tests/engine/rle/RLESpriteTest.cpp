// RLE sprites over memory buffers: the encoder's runs, decoding, PID files, and the run walk with
// clipping, mirroring, inversion and the 8-bit lookup effects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/rle/ColorLookup.h"
#include "engine/rle/RLESprite.h"
#include "support/TestEnv.h"

namespace {

// Tests read this constant both as the key passed to Create and as the value Expected skips.
// Picture writes 7 only where it means a key pixel, so the two uses agree.
const BYTE kKey = 7;

// A picture whose rows test the run limits: long key stretches, long literal stretches, single
// pixels at the row end.
std::vector<BYTE> Picture(int w, int h)
{
    // Rows are packed with no padding, so pixel (x, y) sits at y * w + x. Callers that need a
    // wider pitch copy the rows into their own buffer.
    std::vector<BYTE> p((size_t)w * h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            // The sum runs from 10 to 209, so a literal can't collide with the key 7, and tests
            // can fill buffers with values above 209 to spot bytes that were wrongly written or
            // left alone.
            BYTE v = (BYTE)(10 + (x * 3 + y * 5) % 200);
            // Rows 0, 3, ... open with up to 200 key pixels, rows 1, 4, ... have a key pixel every
            // seventh column, and the remaining rows are literal except for the key at w - 2. At w
            // = 300 that leaves the last pixel of row 2 as a run of its own.
            bool keyed = (y % 3 == 0 && x < 200) || (y % 3 == 1 && x % 7 == 3) || (x == w - 2);
            p[(size_t)y * w + x] = keyed ? kKey : (v == kKey ? 8 : v);
        }
    return p;
}

// The runs of the encoded data, row by row, as (skip?, length).
std::vector<std::vector<std::pair<bool, int>>> Runs(const CRLESprite& s)
{
    // The data has no row markers, so a row ends when the lengths add up to the width. A run that
    // crossed a row's end would make the sum larger than the width, which the callers can check.
    std::vector<std::vector<std::pair<bool, int>>> rows;
    const BYTE* d = s.GetData();
    DWORD pos = 0;
    while (pos < s.GetMemSize()) {
        std::vector<std::pair<bool, int>> row;
        int x = 0;
        while (x < s.GetWidth() && pos < s.GetMemSize()) {
            // The top bit marks a skip run, and the low seven bits hold the length. 0xFE is a skip
            // of 126 with nothing after it, while 0x2E is 46 literals followed by 46 pixel bytes,
            // which pos has to jump over. An empty run moves pos but not x, so the loop still
            // ends.
            BYTE b = d[pos++];
            bool skip = b >= 0x80;
            int n = b & 0x7F;
            if (!skip)
                pos += n;
            row.push_back({ skip, n });
            x += n;
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(RLESprite, EncodesRunsOfAtMost126WithinRowsAndDecodesBack)
{
    const int w = 300, h = 6;
    std::vector<BYTE> pic = Picture(w, h);
    CRLESprite s;
    // The pitch of -1 goes with tightly packed rows here. The test below passes a real pitch for
    // padded ones.
    ASSERT_EQ(1, s.Create(pic.data(), w, h, -1, kKey, nullptr));
    EXPECT_EQ(kKey, s.GetKeyIndex());

    auto rows = Runs(s);
    // This has to stop the test on failure, because the loops below index rows by y.
    ASSERT_EQ((size_t)h, rows.size());
    for (int y = 0; y < h; y++) {
        int sum = 0;
        for (auto& r : rows[y]) {
            EXPECT_GE(r.second, 1);
            EXPECT_LE(r.second, 126);
            sum += r.second;
        }
        EXPECT_EQ(w, sum) << "row " << y;
    }
    // Row 0 starts with 200 key pixels: skip runs of 126 and 74.
    EXPECT_EQ(std::make_pair(true, 126), rows[0][0]);
    // 200 - 126 = 74, so a stretch over the limit is cut into a full run and a remainder, not into
    // even parts.
    EXPECT_EQ(std::make_pair(true, 74), rows[0][1]);
    // Row 2 starts with 298 literal pixels: 126, 126, 46, then the key pixel, then the last one.
    ASSERT_EQ(5u, rows[2].size());
    EXPECT_EQ(std::make_pair(false, 126), rows[2][0]);
    EXPECT_EQ(std::make_pair(false, 126), rows[2][1]);
    EXPECT_EQ(std::make_pair(false, 46), rows[2][2]);
    EXPECT_EQ(std::make_pair(true, 1), rows[2][3]);
    EXPECT_EQ(std::make_pair(false, 1), rows[2][4]);

    // 0xEE is 238, above every value in the picture, so a byte that Decode failed to write would
    // show up in the comparison. Decode has to write the key index into skipped places too, unlike
    // BltBytes, which leaves them alone.
    std::vector<BYTE> back((size_t)w * h, 0xEE);
    ASSERT_EQ(1, s.Decode(back.data()));
    EXPECT_EQ(pic, back);
}

TEST(RLESprite, EncodesWithPitchAndSavesAndLoadsPidFiles)
{
    const int w = 130, h = 4, pitch = 136;
    std::vector<BYTE> pic = Picture(w, h);
    // Each row carries 6 extra bytes. An encoder that ignored the pitch would start row 1 six
    // bytes early, and the decoded picture would no longer match.
    std::vector<BYTE> padded((size_t)pitch * h, 0x55);
    for (int y = 0; y < h; y++)
        std::copy(pic.begin() + y * w, pic.begin() + (y + 1) * w, padded.begin() + y * pitch);
    PALETTEENTRY pal[256];
    for (int i = 0; i < 256; i++)
        pal[i] = PALETTEENTRY { (BYTE)i, (BYTE)(255 - i), (BYTE)(i / 2), 0 };

    CRLESprite s;
    ASSERT_EQ(1, s.Create(padded.data(), w, h, pitch, kKey, pal));
    std::string dir = lextest::MakeTempDir("rle");
    std::string path = dir + "/S.PID";
    ASSERT_EQ(1, s.Save(path.c_str(), 3, -2));

    std::vector<uint8_t> file;
    ASSERT_TRUE(lextest::ReadFile(path, &file));
    // The layout is a header of eight 4-byte words, then the runs, then 256 palette entries of 3
    // bytes, which makes 768. The fourth byte of a PALETTEENTRY is not stored.
    ASSERT_EQ(32 + s.GetMemSize() + 768, file.size());
    // Joins the bytes lowest first, so the check does not depend on the byte order of the machine.
    // The cast on the top byte keeps the shift by 24 out of a signed int's sign bit.
    auto word = [&](int i) {
        return (uint32_t)file[4 * i] | file[4 * i + 1] << 8 | file[4 * i + 2] << 16
            | (uint32_t)file[4 * i + 3] << 24;
    };
    EXPECT_EQ(0x3Du | 0x80 | 0x100, word(1));
    EXPECT_EQ((uint32_t)w, word(2));
    EXPECT_EQ((uint32_t)h, word(3));
    EXPECT_EQ(3u, word(4));
    // The -2 given to Save comes back as its unsigned 32-bit pattern.
    EXPECT_EQ(0xFFFFFFFEu, word(5));
    EXPECT_EQ((uint32_t)kKey, word(6));
    // Entry 200 starts 600 bytes into the palette, and its first byte is the red value. Green
    // would be 55 and blue 100 there, so a different channel order would fail.
    EXPECT_EQ(200, file[32 + s.GetMemSize() + 3 * 200]);

    CRLESprite t;
    ASSERT_EQ(1, t.Load(path.c_str(), 8));
    EXPECT_EQ(w, t.GetWidth());
    EXPECT_EQ(h, t.GetHeight());
    EXPECT_EQ(kKey, t.GetKeyIndex());
    EXPECT_EQ(s.GetMemSize(), t.GetMemSize());
    // At 8 bits the palette stays with the display.
    EXPECT_EQ(nullptr, t.GetPalette());
    std::vector<BYTE> back((size_t)w * h);
    ASSERT_EQ(1, t.Decode(back.data()));
    EXPECT_EQ(pic, back);

    // Depths other than 8 and 16 take no sprite, and neither do truncated items.
    EXPECT_EQ(0, t.Load(file.data(), (DWORD)file.size(), 32));
    EXPECT_EQ(0, t.Load(file.data(), (DWORD)file.size(), 24));
    // One byte less than the header. The next call has a full header, but its 132 bytes cannot
    // hold the 768 bytes of palette that the flags announce.
    EXPECT_EQ(0, t.Load(file.data(), 31, 8));
    EXPECT_EQ(0, t.Load(file.data(), 32 + 100, 8)); // says it has a palette
    EXPECT_EQ(w, t.GetWidth()); // a refused load keeps the sprite
    lextest::RemoveTree(dir);
}

// Items written by hand: the reader takes runs of 0 and 127 and runs that cross a row's end.
std::vector<BYTE> Pid(DWORD flags, int w, int h, std::vector<BYTE> runs)
{
    // Words that are not set below stay 0. Flags, width and height go into words 1 to 3, the same
    // places the saved file is checked for above.
    std::vector<BYTE> v(32, 0);
    auto put = [&](int i, DWORD x) {
        for (int k = 0; k < 4; k++)
            v[4 * i + k] = (BYTE)(x >> (8 * k));
    };
    put(1, flags);
    put(2, (DWORD)w);
    put(3, (DWORD)h);
    v.insert(v.end(), runs.begin(), runs.end());
    return v;
}

TEST(RLESprite, ReaderTakesEmptyRunsAndStopsAtTheEndOfTheData)
{
    // 3 wide: row 0 = skip 0, literal 2 (1 2), literal 1 (3); row 1 = skip 3; row 2 cut short.
    std::vector<BYTE> pid = Pid(0x20, 3, 3, { 0x80, 2, 1, 2, 0x00, 1, 3, 0x83, 2, 9 });
    CRLESprite s;
    ASSERT_EQ(1, s.Load(pid.data(), (DWORD)pid.size(), 8));
    // Word 6 of the header is 0, but with these flags it is not taken as a key, so the sprite
    // reports -1. Decode then writes 0 for skipped pixels.
    EXPECT_EQ(-1, s.GetKeyIndex());
    std::vector<BYTE> out(9, 0xEE);
    ASSERT_EQ(1, s.Decode(out.data()));
    // The last run promises two literals and only the 9 follows. The run is dropped whole, its row
    // stays 0, and the call still returns 1.
    EXPECT_EQ((std::vector<BYTE> { 1, 2, 3, 0, 0, 0, 0, 0, 0 }), out);

    std::vector<BYTE> buf(9, 0x50);
    tagRECT all = { 0, 0, 2, 2 };
    EXPECT_EQ(1, s.BltBytes(&all, buf.data(), 3, 1, 3, 3, &all, 0, 0));
    // Same data as for Decode, but the blit leaves skipped and missing pixels at 0x50 instead of
    // writing 0.
    EXPECT_EQ((std::vector<BYTE> { 1, 2, 3, 0x50, 0x50, 0x50, 0x50, 0x50, 0x50 }), buf);
}

// What the walk must leave: every placed pixel of the source rectangle at its place, keyed
// pixels and everything outside the destination rectangle untouched.
std::vector<BYTE> Expected(const std::vector<BYTE>& pic, int w, std::vector<BYTE> buf, int pitch,
    const tagRECT& dst, const tagRECT& src, bool mirror, bool invert)
{
    for (int y = src.top; y <= src.bottom; y++)
        for (int p = src.left; p <= src.right; p++) {
            // The source columns are counted in the mirrored picture, so left = 10 of a 140-wide
            // sprite starts at stored column 129, not 10.
            int x = mirror ? w - 1 - p : p;
            BYTE v = pic[(size_t)y * w + x];
            if (v == kKey)
                continue;
            // Rows work differently from columns: the rectangle picks rows as they are stored, and
            // inversion only changes where they land. Row src.top goes to dst.bottom and later
            // rows go upwards.
            int dy = invert ? dst.bottom - (y - src.top) : dst.top + (y - src.top);
            buf[(size_t)dy * pitch + dst.left + (p - src.left)] = v;
        }
    return buf;
}

TEST(RLESprite, WalkClipsMirrorsAndInverts)
{
    const int w = 140, h = 9;
    std::vector<BYTE> pic = Picture(w, h);
    CRLESprite s;
    ASSERT_EQ(1, s.Create(pic.data(), w, h, -1, kKey, nullptr));
    const int bw = 160, bh = 12;

    // The source edges are inclusive, and x and y are the top left corner in the buffer. The walk
    // does not scale, so the destination size is derived from the source and each case must fit
    // 160 x 12. "clipped bottom" puts its 5 rows at 7 to 11, the last row there is.
    struct Case {
        const char* name;
        tagRECT src;
        int x, y;
        int mirror, invert;
    } cases[] = {
        { "whole", { 0, 0, w - 1, h - 1 }, 5, 1, 0, 0 },
        { "clipped left", { 10, 0, w - 1, h - 1 }, 0, 0, 0, 0 },
        { "clipped right", { 0, 0, 99, h - 1 }, 20, 2, 0, 0 },
        { "clipped both sides", { 7, 0, 130, h - 1 }, 3, 0, 0, 0 },
        { "clipped top", { 0, 3, w - 1, h - 1 }, 0, 0, 0, 0 },
        { "clipped bottom", { 0, 0, w - 1, 4 }, 0, 7, 0, 0 },
        { "mirrored", { 0, 0, w - 1, h - 1 }, 10, 0, 1, 0 },
        { "mirrored clipped left", { 10, 0, w - 1, h - 1 }, 0, 0, 1, 0 },
        { "mirrored clipped right and top", { 0, 2, 120, h - 1 }, 30, 0, 1, 0 },
        { "inverted", { 0, 0, w - 1, h - 1 }, 2, 3, 0, 1 },
        { "inverted clipped", { 5, 1, 133, 6 }, 0, 0, 0, 1 },
        { "mirverted clipped", { 3, 2, 127, 7 }, 1, 1, 1, 1 },
    };
    for (const Case& c : cases) {
        tagRECT dst = { c.x, c.y, c.x + c.src.right - c.src.left, c.y + c.src.bottom - c.src.top };
        std::vector<BYTE> buf((size_t)bw * bh);
        // The values 0xF0 to 0xF6 lie above the picture's highest, 209, so a stray write is
        // visible. Their period of 7 also makes a moved stretch of background show.
        for (size_t i = 0; i < buf.size(); i++)
            buf[i] = (BYTE)(0xF0 + i % 7);
        std::vector<BYTE> want = Expected(pic, w, buf, bw, dst, c.src, c.mirror, c.invert);
        tagRECT src = c.src;
        ASSERT_EQ(1, s.BltBytes(&dst, buf.data(), bw, 1, bw, bh, &src, c.mirror, c.invert)) << c.name;
        EXPECT_EQ(want, buf) << c.name;
    }
}

TEST(RLESprite, WalkPlacesTheCornersAndRefusesRectanglesOffTheSpriteOrBuffer)
{
    // 4 x 2: row 0 = 1 2 3 4, row 1 = 5 6 7 8.
    BYTE pic[] = { 1, 2, 3, 4, 5, 6, 7, 8 };
    CRLESprite s;
    ASSERT_EQ(1, s.Create(pic, 4, 2, -1, -1, nullptr));
    std::vector<BYTE> buf(8, 0);
    tagRECT all = { 0, 0, 3, 1 };
    ASSERT_EQ(1, s.BltBytes(&all, buf.data(), 4, 1, 4, 2, &all, 1, 0));
    EXPECT_EQ((std::vector<BYTE> { 4, 3, 2, 1, 8, 7, 6, 5 }), buf); // column 0 at the right
    ASSERT_EQ(1, s.BltBytes(&all, buf.data(), 4, 1, 4, 2, &all, 0, 1));
    EXPECT_EQ((std::vector<BYTE> { 5, 6, 7, 8, 1, 2, 3, 4 }), buf); // top row at the bottom

    // Source and destination have the same size and the buffer is described as 5 wide, so the only
    // reason to refuse is column 4, one past the sprite's last. Each rectangle below likewise
    // breaks a single rule.
    tagRECT wide = { 0, 0, 4, 1 };
    tagRECT dstWide = { 0, 0, 4, 1 };
    EXPECT_EQ(0, s.BltBytes(&dstWide, buf.data(), 5, 1, 5, 2, &wide, 0, 0));
    tagRECT neg = { -1, 0, 2, 1 };
    EXPECT_EQ(0, s.BltBytes(&all, buf.data(), 4, 1, 4, 2, &neg, 0, 0));
    tagRECT off = { 1, 0, 4, 1 };
    EXPECT_EQ(0, s.BltBytes(&off, buf.data(), 4, 1, 4, 2, &all, 0, 0));
    // Three columns for a source of four: sizes that differ are refused instead of being scaled or
    // cut.
    tagRECT smaller = { 0, 0, 2, 1 };
    EXPECT_EQ(0, s.BltBytes(&smaller, buf.data(), 4, 1, 4, 2, &all, 0, 0));
    // 8-bit pixels onto 2-byte pixels would make no picture.
    std::vector<BYTE> buf16(16, 0);
    EXPECT_EQ(0, s.BltBytes(&all, buf16.data(), 8, 2, 4, 2, &all, 0, 0));

    // A row of nothing but a skip run leaves the destination as it was.
    BYTE keyed[] = { 9, 9, 9, 9 };
    ASSERT_EQ(1, s.Create(keyed, 4, 1, -1, 9, nullptr));
    // Four key pixels become one skip byte with no pixel data. Create on a sprite already in use
    // replaces its contents.
    EXPECT_EQ(1u, s.GetMemSize());
    std::vector<BYTE> before(4, 0x33), after = before;
    tagRECT row = { 0, 0, 3, 0 };
    EXPECT_EQ(1, s.BltBytes(&row, after.data(), 4, 1, 4, 1, &row, 0, 0));
    EXPECT_EQ(before, after);
}

TEST(RLESprite, LookupEffectsOnEightBitRows)
{
    BYTE pic[] = { 1, 2, 0, 3 };
    CRLESprite s;
    ASSERT_EQ(1, s.Create(pic, 4, 1, -1, 0, nullptr));
    static BYTE composite[65536], ramp[512];
    // The entry is (o + 2 * v) mod 256, which is not symmetric, so swapped indices show: old 100
    // with source 1 gives 102, the other way round 201.
    for (int o = 0; o < 256; o++)
        for (int v = 0; v < 256; v++)
            composite[o * 256 + v] = (BYTE)(o + 2 * v);
    for (int i = 0; i < 256; i++) {
        // The two halves are not inverses of each other on purpose of the check: reading a colour
        // from the wrong half would give 51 instead of 204.
        ramp[i] = (BYTE)(255 - i); // the colour at each place
        ramp[256 + i] = (BYTE)i; // each colour's place
    }
    CColorLookup mix(composite), transporter(ramp);
    tagRECT r = { 0, 0, 3, 0 };
    // Each call starts from a fresh row of 100s, but type, lookup and value stay set on the sprite
    // afterwards. Column 2 is the key pixel and has to remain 100 under every effect.
    auto draw = [&](DWORD type, CColorLookup* lookup, int v) {
        std::vector<BYTE> buf = { 100, 100, 100, 100 };
        s.SetBlitType(type, lookup);
        s.SetSFXValue(v);
        EXPECT_EQ(1, s.BltBytes(&r, buf.data(), 4, 1, 4, 1, &r, 0, 0));
        return buf;
    };
    EXPECT_EQ((std::vector<BYTE> { 102, 104, 100, 106 }), draw(RLE_BLT_COMPOSITE, &mix, 0)); // T[old,src]
    EXPECT_EQ((std::vector<BYTE> { 120, 120, 100, 120 }), draw(RLE_BLT_DEST, &mix, 10)); // T[old,v]
    EXPECT_EQ((std::vector<BYTE> { 21, 22, 100, 23 }), draw(RLE_BLT_SOURCE, &mix, 10)); // T[src,v]
    EXPECT_EQ((std::vector<BYTE> { 42, 42, 100, 42 }), draw(RLE_BLT_FILL, nullptr, 42));
    // Places 100 and 1, v 128: 100 + (1 - 100) * 128 / 255 = 51 (toward 0), colour 255 - 51.
    EXPECT_EQ((std::vector<BYTE> { 204, 204, 100, 203 }), draw(RLE_BLT_TRANSPORTER, &transporter, 128));
    // The third pixel of the transporter row above differs because (3 - 100) * 128 / 255 is cut to
    // -48, giving place 52 and colour 203.
    EXPECT_EQ((std::vector<BYTE> { 100, 100, 100, 100 }), draw(RLE_BLT_NONE, nullptr, 0));

    // Mirrored, the effect reads the sprite backwards.
    std::vector<BYTE> buf = { 100, 100, 100, 100 };
    // The last draw left the type at RLE_BLT_NONE, so it must be set again before this blit.
    s.SetBlitType(RLE_BLT_COMPOSITE, &mix);
    ASSERT_EQ(1, s.BltBytes(&r, buf.data(), 4, 1, 4, 1, &r, 1, 0));
    EXPECT_EQ((std::vector<BYTE> { 106, 100, 104, 102 }), buf);
}

TEST(RLESprite, BlitTypesTakeStaticLookupsOnlyWhenGivenNone)
{
    static BYTE table[65536];
    CColorLookup staticComposite(table), own(table);
    // The static lookup is shared by all sprites and points to a local here. It has to be cleared
    // before the test ends, or later sprites could pick up a dead pointer.
    CRLESprite::SetStaticLookup(&staticComposite, RLE_BLT_COMPOSITE);
    CRLESprite s;
    EXPECT_EQ(RLE_BLT_NORMAL, s.GetBlitType());
    EXPECT_EQ(128, s.GetSFXValue());
    s.SetBlitType(RLE_BLT_COMPOSITE, nullptr);
    EXPECT_EQ(&staticComposite, s.GetColorLookup());
    s.SetBlitType(RLE_BLT_COMPOSITE, &own);
    EXPECT_EQ(&own, s.GetColorLookup());
    // No static lookup was set for this type, so passing null keeps the sprite's earlier one
    // instead of clearing it.
    s.SetBlitType(RLE_BLT_FILL, nullptr);
    EXPECT_EQ(&own, s.GetColorLookup());
    EXPECT_EQ(RLE_BLT_FILL, s.GetBlitType());
    CRLESprite::SetStaticLookup(nullptr, RLE_BLT_COMPOSITE);

    // An effect without a lookup draws nothing.
    BYTE pic[] = { 1, 2 };
    ASSERT_EQ(1, s.Create(pic, 2, 1, -1, -1, nullptr));
    s.SetBlitType(RLE_BLT_COMPOSITE, nullptr);
    // SetBlitType with null can leave an earlier lookup in place, as the fill case showed, so the
    // lookup is cleared explicitly. The blit still reports 1.
    s.SetColorLookup(nullptr);
    std::vector<BYTE> buf = { 50, 50 };
    tagRECT r = { 0, 0, 1, 0 };
    EXPECT_EQ(1, s.BltBytes(&r, buf.data(), 2, 1, 2, 1, &r, 0, 0));
    EXPECT_EQ((std::vector<BYTE> { 50, 50 }), buf);
}

} // namespace
