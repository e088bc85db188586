// The glyph renderer: measuring and drawing lines of text with FreeType, and FTGL's buffer font for
// surfaces that are GL render targets. The buffer font lays a line out into one texture and draws
// it as a quad, as every picture is drawn; the pixmap font's glDrawPixels costs the software
// renderer a shader compiled anew in every run (80 to 100 ms on the first text shown).
#include "lib/font/QorFont.h"

#include <FTGL/ftgl.h>
#include FT_GLYPH_H
#include FT_OUTLINE_H
#include FT_BITMAP_H
#include <GL/gl.h>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "lib/font/QorConvertUTF.h"
#include "platform/ddraw/DirectSurf.h"
#include "platform/host/ImageKit.h"

FT_Library CQorFont::s_ftLibrary = nullptr;
bool CQorFont::s_bFTInitialised = false;
// Goes up with each successful start of the library. A font notes the number when it opens its
// face, so it can later tell whether that face belongs to the library now running.
int CQorFont::s_nLibraryGeneration = 0;

namespace {

// The most frequent value of v[0..n), the earliest on a tie.
int MostCommon(const int* v, int n)
{
    // Reads v[0] first, so n must be at least 1; GetBoundingRect calls this only when it has noted
    // a glyph. The strict comparison below keeps the earliest on a tie: 3, 5, 5, 3 gives 3.
    int best = v[0], bestCount = 0;
    for (int i = 0; i < n; i++) {
        int count = 0;
        for (int j = 0; j < n; j++)
            if (v[j] == v[i])
                count++;
        if (count > bestCount) {
            best = v[i];
            bestCount = count;
        }
    }
    return best;
}

// The fraction of a 1/64-pixel value within its pixel, 0..63, as the pen snapping counts it.
int Fraction64(int v)
{
    // 70 gives 6, -10 gives 53 and -64 gives 63.
    return v >= 0 ? v % 64 : 63 - ((-v) % 64);
}

unsigned char Blend(unsigned int dst, unsigned int src, unsigned int a)
{
    // Each product is shifted down by itself, so even a = 255 does not reproduce src: 255 over 0
    // gives 254. Callers that can meet a coverage of 255 therefore store the colour directly
    // instead of blending.
    return (unsigned char)(((dst * (255 - a)) >> 8) + ((src * a) >> 8));
}

} // namespace

CQorFont::CQorFont()
    : m_bLoaded(false)
    , m_pFace(nullptr)
    , m_dGamma(0.0)
    , m_pFTFont(nullptr)
    , m_pFTBytes(nullptr)
    , m_nFTBytes(0)
    , m_bFTFailed(false)
    , m_nFTFaceSize(0)
    , m_nLibraryGeneration(0)
{
    memset(m_gammaTable, 0, sizeof(m_gammaTable));
}

CQorFont::~CQorFont()
{
    UnLoad();
}

bool CQorFont::InitFreeTypeLibrary()
{
    // A repeated call succeeds without a new library or a new generation, so faces already open
    // stay valid.
    if (s_bFTInitialised)
        return true;
    FT_Error err = FT_Init_FreeType(&s_ftLibrary);
    if (err) {
        fprintf(stderr, "CQorFont: FreeType did not start (error %d)\n", err);
        s_ftLibrary = nullptr;
        return false;
    }
    s_bFTInitialised = true;
    s_nLibraryGeneration++;
    return true;
}

bool CQorFont::TermFreeTypeLibrary()
{
    if (!s_bFTInitialised)
        return false;
    // FreeType destroys the faces still open along with the library. Fonts loaded before this must
    // not release theirs again, which UnLoad works out from the flag and the generation.
    FT_Done_FreeType(s_ftLibrary);
    s_ftLibrary = nullptr;
    s_bFTInitialised = false;
    return true;
}

bool CQorFont::Load(const char* path, int index, int gamma)
{
    (void)index; // the first face of the file is always the one used
    if (!path)
        return false;
    return Open(path, nullptr, 0, gamma);
}

bool CQorFont::Load(const unsigned char* bytes, long size, int index, int gamma)
{
    (void)index;
    if (!bytes || size <= 0)
        return false;
    return Open(nullptr, bytes, size, gamma);
}

// Both Load forms end here, with either path or bytes set. A gamma of 0 is refused because
// SetGamma divides by it. That check and the library check come before UnLoad, so a call refused
// by them leaves the present face in place, while a face that fails to open leaves the font empty.
bool CQorFont::Open(const char* path, const unsigned char* bytes, long size, int gamma)
{
    if (gamma == 0 || !s_bFTInitialised)
        return false;
    UnLoad();
    FT_Face face = nullptr;
    FT_Error err = path ? FT_New_Face(s_ftLibrary, path, 0, &face)
                        : FT_New_Memory_Face(s_ftLibrary, bytes, (FT_Long)size, 0, &face);
    if (err) {
        fprintf(stderr, "CQorFont: cannot open the face %s (error %d)\n", path ? path : "from memory", err);
        return false;
    }
    m_pFace = face;
    m_nLibraryGeneration = s_nLibraryGeneration;
    // FTGL's font is made at the first drawing into a render target, when the OpenGL context it
    // makes its textures in is current; the bytes stay the caller's for the face's life.
    m_sFTPath = path ? path : "";
    m_pFTBytes = path ? nullptr : bytes;
    m_nFTBytes = path ? 0 : size;
    m_bFTFailed = false;
    m_nFTFaceSize = 0;
    SetGamma(gamma);
    m_bLoaded = true;
    return true;
}

void CQorFont::UnLoad()
{
    if (!m_bLoaded)
        return;
    delete m_pFTFont;
    m_pFTFont = nullptr;
    m_sFTPath.clear();
    m_pFTBytes = nullptr;
    m_nFTBytes = 0;
    // The face is released only while the library that made it is running. A cleared flag means
    // that library has ended, and a different generation means it ended and another was started;
    // in both cases the face is already gone.
    if (s_bFTInitialised && m_nLibraryGeneration == s_nLibraryGeneration)
        FT_Done_Face(m_pFace);
    m_pFace = nullptr;
    m_nFTFaceSize = 0;
    m_bLoaded = false;
}

// g is the gamma in thousandths, and the table holds 255 * (i / 255) ^ (1 / gamma), truncated.
// With g = 2000 the exponent is 0.5, so entry 64 is 127. Larger values brighten the partly covered
// edges of glyphs.
void CQorFont::SetGamma(int g)
{
    m_dGamma = g / 1000.0;
    // Held to the byte range, so a gamma at or below zero gives a table rather than infinities.
    for (int i = 0; i < 256; i++) {
        double v = 255.0 * pow(i / 255.0, 1.0 / m_dGamma);
        m_gammaTable[i] = (unsigned char)(v >= 0.0 && v <= 255.0 ? v : (v > 255.0 ? 255.0 : 0.0));
    }
}

const char* CQorFont::GetFamilyName() const
{
    return m_pFace ? m_pFace->family_name : nullptr;
}

const char* CQorFont::GetStyleName() const
{
    return m_pFace ? m_pFace->style_name : nullptr;
}

int CQorFont::GetLineSpacing() const
{
    if (!m_pFace || !m_pFace->size)
        return 0;
    // The face's line height plus a tenth, in 1/64 pixels at the size last set: 1280 (20 pixels)
    // gives 1408 (22 pixels).
    return (int)(m_pFace->size->metrics.height * 11 / 10);
}

int CQorFont::GetHeight() const
{
    if (!m_pFace || !m_pFace->size)
        return 0;
    // In 1/64 pixels. The descender is negative below the baseline, so subtracting it adds the
    // depth: 960 and -256 give 1216, which is 19 pixels.
    return (int)(m_pFace->size->metrics.ascender - m_pFace->size->metrics.descender);
}

int CQorFont::ConvertFontUnitsTo64thPixels(int v) const
{
    if (!m_pFace || !m_pFace->size || m_pFace->units_per_EM == 0)
        return 0;
    // With 2048 units to the em and 16 pixels to the em, 1024 units are 8 pixels, returned as 512.
    return (int)((double)v * m_pFace->size->metrics.x_ppem / m_pFace->units_per_EM * 64.0);
}

int CQorFont::BoundSize(int size)
{
    return size > QORFONT_MAX_SIZE ? QORFONT_MAX_SIZE : size < -QORFONT_MAX_SIZE ? -QORFONT_MAX_SIZE : size;
}

// Sizes are in 1/64 points, and at 72 dots per inch a point is a pixel, so 768 means 12 pixels. A
// sizeX of 0 follows sizeY. The size stays on the face, where the metric getters and the drawing
// loop read it.
bool CQorFont::SetSize(int sizeX, int sizeY)
{
    sizeX = BoundSize(sizeX);
    sizeY = BoundSize(sizeY);
    FT_Error err = FT_Set_Char_Size(m_pFace, sizeX ? sizeX : sizeY, sizeY, 72, 72);
    if (err) {
        fprintf(stderr, "CQorFont: cannot set the size %d x %d (error %d)\n", sizeX, sizeY, err);
        return false;
    }
    return true;
}

// Walks a pen in 1/64 pixels along the text and joins the boxes of the glyphs into one rectangle
// in whole pixels. The common top and bottom are returned in 1/64 pixels. Fails on empty text, and
// leaves the face at the given size.
bool CQorFont::GetBoundingRect(const unsigned long* text, int& left, int& top, int& right, int& bottom,
    int sizeX, int sizeY, int startX, int startY, unsigned int flags, int extraAdvance, int* commonTop,
    int* commonBottom)
{
    if (!text || !text[0] || !m_bLoaded)
        return false;
    if (!SetSize(sizeX, sizeY))
        return false;
    // Inverted limits, so that the first glyph replaces all four. Text of control characters alone
    // succeeds with them unchanged, which Draw recognises by a top greater than its bottom.
    left = top = INT_MAX;
    right = bottom = INT_MIN;
    int n = strlenUTF32(text);
    int lastDrawable = -1;
    // Found beforehand so that control characters at the end do not hide which glyph is the last
    // to be drawn.
    for (int i = 0; i < n; i++)
        if (text[i] >= 32)
            lastDrawable = i;
    int* tops = nullptr;
    int* bottoms = nullptr;
    if (commonTop || commonBottom) {
        tops = new (std::nothrow) int[n];
        bottoms = new (std::nothrow) int[n];
        if (!tops || !bottoms) {
            delete[] tops;
            delete[] bottoms;
            return false;
        }
    }
    const FT_Size_Metrics& m = m_pFace->size->metrics;
    long asc = m.ascender, desc = m.descender;
    bool kerning = FT_HAS_KERNING(m_pFace);
    long penX = (long)startX * 64, penY = (long)startY * 64;
    // Zero stands for no glyph before this one, so no kerning is looked up for the first. Skipped
    // control characters leave it alone, and the glyphs on either side of them are kerned as
    // neighbours.
    FT_UInt previous = 0;
    int noted = 0;
    FT_Int32 load = (flags & QORFONT_HINTED) ? FT_LOAD_DEFAULT : FT_LOAD_NO_HINTING;
    bool ok = true;
    for (int i = 0; i < n && ok; i++) {
        if (text[i] < 32)
            continue;
        FT_UInt glyph = FT_Get_Char_Index(m_pFace, (FT_ULong)text[i]);
        if (kerning && previous) {
            FT_Vector delta;
            if (!FT_Get_Kerning(m_pFace, previous, glyph, FT_KERNING_DEFAULT, &delta)) {
                penX += delta.x;
                penY += delta.y;
            }
        }
        if (FT_Load_Glyph(m_pFace, glyph, load)) {
            ok = false;
            break;
        }
        const FT_Glyph_Metrics& g = m_pFace->glyph->metrics;
        // With the pen at 640, a bearing of 70 and a width of 400, the glyph spans 710 / 64 = 11
        // to 1110 / 64 = 17.
        int l = (int)((g.horiBearingX + penX) / 64);
        int r = (int)((g.horiBearingX + penX + g.width) / 64);
        // Unless true positions are asked for, the last glyph is given the face's rightmost
        // possible ink instead of its own, so the right edge does not depend on that glyph's
        // width. The face's box is in font units and has to be converted.
        if (!(flags & QORFONT_TRUE_POSITION) && i == lastDrawable)
            r = (int)((ConvertFontUnitsTo64thPixels((int)m_pFace->bbox.xMax) + penX) / 64);
        int t, b;
        if (flags & QORFONT_INK_EXTENTS) {
            // The ascender less the bearing is the distance from the top of the line down to the
            // ink. An ascender of 960 with a bearing and height of 704 gives 256 / 64 = 4 for the
            // top and 960 / 64 = 15 for the bottom.
            t = (int)((asc + penY - g.horiBearingY) / 64);
            b = (int)((asc + penY + g.height - g.horiBearingY) / 64);
        } else {
            // Without ink extents each glyph counts with the full line height, so the rectangle is
            // equally tall for short and tall letters.
            t = (int)(penY / 64);
            b = (int)((asc + penY - desc) / 64);
        }
        if (l < left)
            left = l;
        if (r > right)
            right = r;
        if (t < top)
            top = t;
        if (b > bottom)
            bottom = b;
        if (tops) {
            tops[noted] = (int)(asc + penY - g.horiBearingY);
            bottoms[noted] = tops[noted] + (int)g.height;
            noted++;
        }
        penX += extraAdvance + m_pFace->glyph->advance.x;
        previous = glyph;
    }
    // With no glyph noted the two results are not written, so a caller that needs a value must set
    // one first, as Draw does.
    if (ok && noted > 0) {
        if (commonTop)
            *commonTop = MostCommon(tops, noted);
        if (commonBottom)
            *commonBottom = MostCommon(bottoms, noted);
    }
    delete[] tops;
    delete[] bottoms;
    return ok;
}

bool CQorFont::GetBoundingRect(const char* text, int& left, int& top, int& right, int& bottom, int sizeX,
    int sizeY, int startX, int startY, unsigned int flags, int extraAdvance)
{
    // The conversion is strict: null or malformed UTF-8 gives null, and the measurement fails
    // without touching the results.
    unsigned long* text32 = ConvertUTF8ToUTF32(text, nullptr);
    if (!text32)
        return false;
    bool ok = GetBoundingRect(text32, left, top, right, bottom, sizeX, sizeY, startX, startY, flags,
        extraAdvance, nullptr, nullptr);
    delete[] text32;
    return ok;
}

// Returns false when nothing was drawn this way, and Draw then goes through the surface's memory.
// After a successful SetPBuffer each way out calls DonePBuffer.
bool CQorFont::DrawWithGL(CDirectSurf* surface, const unsigned long* text, int x, int y, int sizeY,
    unsigned long colour, unsigned char alpha)
{
    DIRECTDRAWSURFACE3* dd = surface->GetSurface();
    if (!dd || m_bFTFailed || !dd->SetPBuffer())
        return false;
    if (!m_pFTFont) {
        m_pFTFont = m_pFTBytes ? new (std::nothrow) FTBufferFont(m_pFTBytes, (size_t)m_nFTBytes)
                               : new (std::nothrow) FTBufferFont(m_sFTPath.c_str());
        if (!m_pFTFont || m_pFTFont->Error()) {
            // Drawn through the surface's memory from here on, as any other surface.
            fprintf(stderr, "CQorFont: FTGL cannot open the face %s\n",
                m_pFTBytes ? "from memory" : m_sFTPath.c_str());
            delete m_pFTFont;
            m_pFTFont = nullptr;
            // Remembered until the next Open, so that later draws do not try to open the face in
            // FTGL again.
            m_bFTFailed = true;
            dd->DonePBuffer();
            return false;
        }
        m_nFTFaceSize = 0;
    }
    // FTGL is given whole pixels, so 800 and 820 both become 12. The size is passed on only when
    // that number changes.
    int size = BoundSize(sizeY) / 64;
    if (size != m_nFTFaceSize) {
        m_pFTFont->FaceSize((unsigned int)(size > 0 ? size : 1), 72);
        m_nFTFaceSize = size;
    }
    // Room for 1024 characters and the terminator; longer text is cut there. Control characters
    // are dropped and do not count towards the limit.
    wchar_t wide[1025];
    int n = 0;
    for (const unsigned long* p = text; *p && n < 1024; p++)
        if (*p >= 32)
            wide[n++] = (wchar_t)*p;
    wide[n] = 0;
    // The display keeps rectangle texturing on for its blits; pixels drawn by FTGL must not be textured.
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glDisable(GL_TEXTURE_RECTANGLE);
    // The colour has red in its lowest byte, then green, then blue, the order used by the other
    // drawing paths too.
    glColor4f((colour & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f, ((colour >> 16) & 0xFF) / 255.0f,
        alpha / 255.0f);
    // The matrix is replaced for this one line of text and restored afterwards. The matrix mode is
    // not among the attributes saved above, so it remains GL_MODELVIEW on return.
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // The pen starts on the baseline; FTGL's y runs up, the page's down.
    glTranslatef((GLfloat)x, (GLfloat)(y + size - 3), 0);
    glScalef(1, -1, 1);
    m_pFTFont->Render(wide);
    glPopMatrix();
    glPopAttrib();
    dd->DonePBuffer();
    return true;
}

// Measures the text, turns the position into a pen in 1/64 pixels, then rasterises and blends
// glyph by glyph into each target given. The clip edges are inclusive.
bool CQorFont::Draw(CxImage* image, OpaqueGrafPtr* world, CDirectSurf* surface, const unsigned long* text,
    int x, int y, int sizeX, int sizeY, unsigned long colour, unsigned char alpha, unsigned int flags,
    int extraAdvance, int clipLeft, int clipTop, int clipRight, int clipBottom)
{
    if ((!image && !world && !surface) || !text || !text[0] || !m_bLoaded)
        return false;
    // Tried only when the surface is the sole target; it takes just the position, sizeY, colour
    // and opacity.
    if (surface && !image && !world && DrawWithGL(surface, text, x, y, sizeY, colour, alpha))
        return true;

    int l, t, r, b, commonTop = 0, commonBottom = 0;
    // Measured from the origin, so t and b are offsets from the top of the line. The call also
    // sets the face's size, on which the loop below depends.
    if (!GetBoundingRect(text, l, t, r, b, sizeX, sizeY, 0, 0, QORFONT_INK_EXTENTS | QORFONT_TRUE_POSITION, 0,
            &commonTop, &commonBottom))
        return false;
    if (t > b)
        return true; // nothing but control characters: nothing to draw
    // With ink extents y names the top of the ink, not of the line: for y = 100 and t = 4 the line
    // moves up to 96, and baseY comes back to 100.
    if (flags & QORFONT_INK_EXTENTS)
        y -= t;
    int height = b - t;
    int baseY = y + t;
    long penX = (long)x * 64, penY = (long)y * 64;
    if (flags & (QORFONT_SNAP_BOTTOM | QORFONT_SNAP_TOP)) {
        int f = Fraction64((flags & QORFONT_SNAP_BOTTOM) ? commonBottom : commonTop);
        if (f > 31)
            penY -= f;
        else
            penY += f;
    }

    unsigned char* buffer = nullptr;
    // Locked once for the whole text. From here on a failing glyph must leave the loop rather than
    // return, so that the unlock after it is reached.
    if (surface) {
        buffer = surface->LockBytes(nullptr);
        if (!buffer) {
            fprintf(stderr, "CQorFont: cannot lock the %d x %d surface\n", surface->GetWidth(),
                surface->GetHeight());
            return false;
        }
    }
    long asc = m_pFace->size->metrics.ascender;
    bool kerning = FT_HAS_KERNING(m_pFace);
    FT_Int32 load = (flags & QORFONT_HINTED) ? FT_LOAD_DEFAULT : FT_LOAD_NO_HINTING;
    FT_UInt previous = 0;
    bool ok = true;
    for (int i = 0; text[i] && ok; i++) {
        if (text[i] < 32)
            continue;
        FT_UInt glyph = FT_Get_Char_Index(m_pFace, (FT_ULong)text[i]);
        if (i == 0) {
            // The first glyph's ink (or the face's leftmost possible ink) starts at x.
            FT_Set_Transform(m_pFace, nullptr, nullptr);
            if (FT_Load_Glyph(m_pFace, glyph, load)) {
                ok = false;
                break;
            }
            // The ink is brought to x by taking off what lies left of it: for x = 10 the pen is
            // 640, and a bearing of 70 moves it to 570. The other case uses the face's leftmost
            // ink, so the start does not vary with the first letter.
            if (flags & QORFONT_TRUE_POSITION)
                penX -= m_pFace->glyph->metrics.horiBearingX;
            else
                penX -= ConvertFontUnitsTo64thPixels((int)m_pFace->bbox.xMin);
        }
        if (kerning && previous) {
            FT_Vector delta;
            if (!FT_Get_Kerning(m_pFace, previous, glyph, FT_KERNING_DEFAULT, &delta)) {
                penX += delta.x;
                penY += delta.y;
            }
        }
        // Rasterised at its sub-pixel pen position; FreeType's y grows upwards.
        FT_Vector shift = { (FT_Pos)penX, (FT_Pos)((long)(baseY + height) * 64 - asc - penY) };
        // The shift puts the pen position into the outline itself, so DrawGlyph finds columns
        // directly and counts rows upwards from baseY + height. For y = 100, t = 4, b = 15 and an
        // ascender of 960, that row is 115 and the vertical shift is 7360 - 960 - 6400 = 0.
        FT_Set_Transform(m_pFace, nullptr, &shift);
        if (FT_Load_Glyph(m_pFace, glyph, load)) {
            ok = false;
            break;
        }
        FT_GlyphSlot slot = m_pFace->glyph;
        if (!DrawGlyph(image, world, surface, buffer, slot, colour, alpha, flags, height, baseY, clipLeft,
                clipTop, clipRight, clipBottom))
            ok = false;
        penX += extraAdvance + slot->advance.x;
        previous = glyph;
    }
    // The transform stays on the face after the call, so the last glyph's shift is cleared for
    // whatever loads a glyph next.
    FT_Set_Transform(m_pFace, nullptr, nullptr);
    if (surface)
        surface->Unlock();
    return ok;
}

bool CQorFont::Draw(CxImage* image, OpaqueGrafPtr* world, CDirectSurf* surface, const char* text, int x,
    int y, int sizeX, int sizeY, unsigned long colour, unsigned char alpha, unsigned int flags,
    int extraAdvance, int clipLeft, int clipTop, int clipRight, int clipBottom)
{
    if ((!image && !world && !surface) || !text || !text[0] || !m_bLoaded)
        return false;
    unsigned long* text32 = ConvertUTF8ToUTF32(text, nullptr);
    if (!text32)
        return false;
    bool ok = Draw(image, world, surface, text32, x, y, sizeX, sizeY, colour, alpha, flags, extraAdvance,
        clipLeft, clipTop, clipRight, clipBottom);
    delete[] text32;
    return ok;
}

// Scales coverage by opacity and then applies the gamma table; 200 at an opacity of 128 becomes
// 100 before gamma. Without antialiasing the result is first forced to 255 or 0 at a threshold of
// 128, then scaled again, so opacity still applies to the solid pixels.
unsigned char CQorFont::Coverage(unsigned char c, unsigned char alpha, unsigned int flags) const
{
    if (flags & QORFONT_NO_ANTIALIAS)
        c = Gamma((unsigned char)((alpha * c) >> 8)) >= 128 ? 255 : 0;
    return Gamma((unsigned char)((alpha * c) >> 8));
}

// Finds which pixels of the glyph are in view, renders a coverage bitmap and blends it into each
// target. Glyphs that are not outlines count as drawn and leave no mark.
bool CQorFont::DrawGlyph(CxImage* image, OpaqueGrafPtr* world, CDirectSurf* surface, unsigned char* buffer,
    FT_GlyphSlot& slot, unsigned long colour, unsigned char alpha, unsigned int flags, int height, int baseY,
    int clipLeft, int clipTop, int clipRight, int clipBottom)
{
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE)
        return true;
    // The pixels the glyph may touch: the clip rectangle within the largest target.
    long targetW = 0, targetH = 0;
    if (image) {
        targetW = (long)image->GetWidth();
        targetH = (long)image->GetHeight();
    }
    // The largest target decides what is rendered; the loops below check each pixel against the
    // size of the target they write to.
    if (world && world->pBits) {
        targetW = world->nWidth > targetW ? world->nWidth : targetW;
        targetH = world->nHeight > targetH ? world->nHeight : targetH;
    }
    if (surface && buffer) {
        targetW = surface->GetWidth() > targetW ? surface->GetWidth() : targetW;
        targetH = surface->GetHeight() > targetH ? surface->GetHeight() : targetH;
    }
    long visLeft = clipLeft > 0 ? clipLeft : 0, visTop = clipTop > 0 ? clipTop : 0;
    long visRight = (long)clipRight < targetW - 1 ? (long)clipRight : targetW - 1;
    long visBottom = (long)clipBottom < targetH - 1 ? (long)clipBottom : targetH - 1;
    // The glyph's pixels as the renderer rounds them (FreeType's y grows upwards), in target rows.
    FT_BBox box;
    FT_Outline_Get_CBox(&slot->outline, &box);
    // Rounded outwards to whole pixels, with the last one inclusive: 70 to 640 covers columns 1 to
    // 9. An empty outline, as for a space, has a box of zeros and a last column of -1, so it
    // leaves at the test below.
    long inkLeft = (long)(box.xMin >> 6), inkRight = (long)((box.xMax + 63) >> 6) - 1;
    long inkTopUp = (long)((box.yMax + 63) >> 6), inkBottomUp = (long)(box.yMin >> 6);
    // Turns upward rows into target rows: with baseY + height at 115, ink from 0 to 704 covers
    // rows 104 to 114.
    long inkTop = (long)baseY + height - inkTopUp, inkBottom = (long)baseY + height - inkBottomUp - 1;
    long left = inkLeft > visLeft ? inkLeft : visLeft, right = inkRight < visRight ? inkRight : visRight;
    long top = inkTop > visTop ? inkTop : visTop, bottom = inkBottom < visBottom ? inkBottom : visBottom;
    if (left > right || top > bottom)
        return true; // wholly clipped: not rendered at all

    FT_Glyph glyph = nullptr;
    FT_Bitmap part;
    FT_Bitmap_Init(&part);
    const FT_Bitmap* pbm = nullptr;
    int originX = 0, originY = 0;
    long inkW = inkRight - inkLeft + 1, inkH = inkBottom - inkTop + 1;
    long partW = right - left + 1, partH = bottom - top + 1;
    // Up to 262144 pixels, or when nothing is cut off, the whole glyph is rendered. Beyond that
    // the bitmap is limited to the part in view, so a huge glyph does not need memory for its full
    // size.
    if (inkW * inkH <= 512L * 512 || (partW == inkW && partH == inkH)) {
        // A glyph of ordinary size is rendered whole, as it always was.
        if (FT_Get_Glyph(slot, &glyph))
            return false;
        // On success the outline copy is destroyed and glyph becomes the bitmap glyph, released at
        // the end. On failure the copy is still ours to release.
        if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1)) {
            FT_Done_Glyph(glyph);
            return false;
        }
        FT_BitmapGlyph bg = (FT_BitmapGlyph)glyph;
        pbm = &bg->bitmap;
        originX = bg->left;
        originY = baseY + height - bg->top;
    } else {
        // A large glyph partly in view: only the part in view is rendered, into a bitmap of its size
        // whose lower left corner the outline is moved to.
        part.rows = (unsigned int)partH;
        part.width = (unsigned int)partW;
        // A positive pitch stores the top row first, the order in which the loops below read the
        // bitmap.
        part.pitch = (int)partW;
        part.pixel_mode = FT_PIXEL_MODE_GRAY;
        part.num_grays = 256;
        // The parentheses zero the buffer, which matters because the renderer writes only where
        // the glyph has coverage.
        part.buffer = new (std::nothrow) unsigned char[(size_t)(partW * partH)]();
        if (!part.buffer)
            return false;
        long partBottomUp = (long)baseY + height - bottom - 1;
        // Moves the lower left visible pixel to the bitmap's origin, and back again after
        // rendering so the slot's outline is as it was loaded. With baseY + height at 500 and
        // bottom at 479, the outline goes down by 20 pixels, or 1280 units.
        FT_Outline_Translate(&slot->outline, -(FT_Pos)left * 64, -(FT_Pos)partBottomUp * 64);
        FT_Error err = FT_Outline_Get_Bitmap(slot->library, &slot->outline, &part);
        FT_Outline_Translate(&slot->outline, (FT_Pos)left * 64, (FT_Pos)partBottomUp * 64);
        if (err) {
            delete[] part.buffer;
            return false;
        }
        pbm = &part;
        originX = (int)left;
        originY = (int)top;
    }
    const FT_Bitmap& bm = *pbm;
    BYTE red = (BYTE)(colour & 0xFF), green = (BYTE)((colour >> 8) & 0xFF),
         blue = (BYTE)((colour >> 16) & 0xFF);

    if (image || world) {
        for (unsigned int j = 0; j < bm.rows; j++)
            for (unsigned int i = 0; i < bm.width; i++) {
                unsigned char a = Coverage(bm.buffer[(long)j * bm.pitch + i], alpha, flags);
                if (a == 0)
                    continue;
                int col = originX + (int)i, row = originY + (int)j;
                // A glyph rendered whole may reach beyond the clip rectangle or the target, so
                // each pixel is still tested.
                if (col < clipLeft || col > clipRight || row < clipTop || row > clipBottom || col < 0
                    || row < 0)
                    continue;
                if (image && col < (int)image->GetWidth() && row < (int)image->GetHeight()) {
                    // The image counts its rows from the bottom: in one 100 rows high, row 0 is
                    // 99.
                    long iy = (long)image->GetHeight() - row - 1;
                    RGBQUAD c = image->GetPixelColor(col, iy, false);
                    if (a == 255) {
                        c.rgbRed = red;
                        c.rgbGreen = green;
                        c.rgbBlue = blue;
                    } else {
                        c.rgbRed = Blend(c.rgbRed, red, a);
                        c.rgbGreen = Blend(c.rgbGreen, green, a);
                        c.rgbBlue = Blend(c.rgbBlue, blue, a);
                    }
                    image->SetPixelColor(col, iy, c, false);
                }
                if (world && world->pBits && col < world->nWidth && row < world->nHeight) {
                    // The port keeps alpha, red, green, blue bytes; alpha stays as it was.
                    BYTE* p = world->pBits + (long)row * world->nRowBytes + 4L * col;
                    p[1] = a == 255 ? red : Blend(p[1], red, a);
                    p[2] = a == 255 ? green : Blend(p[2], green, a);
                    p[3] = a == 255 ? blue : Blend(p[3], blue, a);
                }
            }
    }
    if (surface && buffer) {
        bool target = surface->GetSurface() && surface->GetSurface()->HasRenderTarget();
        DrawGlyphOnSurf(surface, buffer, surface->GetPitch(), target, bm, originX, originY, colour, alpha,
            flags, clipLeft, clipTop, clipRight, clipBottom);
        // A surface with a system memory copy gets the same glyph there, so the two stay alike.
        // The copy has its own pitch and is never treated as a render target.
        if (surface->SysMemCopy_GetSurface()) {
            unsigned char* copy = surface->SysMemCopy_LockBytes(nullptr);
            if (copy) {
                DrawGlyphOnSurf(surface, copy, (int)surface->GetDescription()->lPitch, false, bm, originX,
                    originY, colour, alpha, flags, clipLeft, clipTop, clipRight, clipBottom);
                surface->SysMemCopy_Unlock();
            }
        }
    }
    // Only one of the two ways of rendering was taken: glyph is null after a partial rendering,
    // and part.buffer is null after a whole one.
    if (glyph)
        FT_Done_Glyph(glyph);
    delete[] part.buffer;
    return true;
}

// Blends the coverage into locked memory of 16, 24 or 32 bits a pixel, placing the channels by the
// display's shifts. Other depths are left untouched.
void CQorFont::DrawGlyphOnSurf(CDirectSurf* surface, unsigned char* buffer, int pitch, bool renderTarget,
    const FT_Bitmap& bm, int originX, int originY, unsigned long colour, unsigned char alpha,
    unsigned int flags, int clipLeft, int clipTop, int clipRight, int clipBottom)
{
    int depth = surface->GetDepth();
    int width = surface->GetWidth(), height = surface->GetHeight();
    unsigned int red = colour & 0xFF, green = (colour >> 8) & 0xFF, blue = (colour >> 16) & 0xFF;
    int rs = CDirectSurf::s_dwRedLeftShift, gs = CDirectSurf::s_dwGreenLeftShift,
        bs = CDirectSurf::s_dwBlueLeftShift;
    // Green loses three bits when it has five left, which tells 5:5:5 from 5:6:5.
    bool is555 = CDirectSurf::s_dwGreenRightShift == 3;
    for (unsigned int j = 0; j < bm.rows; j++)
        for (unsigned int i = 0; i < bm.width; i++) {
            unsigned char c = bm.buffer[(long)j * bm.pitch + i];
            // 5:6:5 blends every pixel with the plain opacity-scaled coverage.
            unsigned char a
                = (depth == 16 && !is555) ? (unsigned char)((alpha * c) >> 8) : Coverage(c, alpha, flags);
            if (a == 0)
                continue;
            int col = originX + (int)i, row = originY + (int)j;
            if (col < clipLeft || col > clipRight || row < clipTop || row > clipBottom)
                continue;
            if (col < 0 || row < 0 || col >= width || row >= height)
                continue;
            if (depth == 24) {
                BYTE* p = buffer + (long)pitch * row + 3L * col;
                for (int k = 0; k < 3; k++) {
                    // Byte k holds the channel whose shift is 8 * k, so with a red shift of 16 red
                    // is written to p[2].
                    unsigned int v = 8 * k == rs ? red : (8 * k == gs ? green : blue);
                    p[k] = a == 255 ? (BYTE)v : Blend(p[k], v, a);
                }
            } else if (depth == 32) {
                DWORD* p = (DWORD*)buffer + (long)(pitch / 4) * row + col;
                DWORD d = *p;
                // The bits outside the three channels are kept as they were, apart from the alpha
                // set for render targets below.
                DWORD channels = (0xFFu << rs) | (0xFFu << gs) | (0xFFu << bs);
                DWORD rgb;
                if (a == 255)
                    rgb = red << rs | green << gs | blue << bs;
                else
                    rgb = (DWORD)Blend((d >> rs) & 0xFF, red, a) << rs
                        | (DWORD)Blend((d >> gs) & 0xFF, green, a) << gs
                        | (DWORD)Blend((d >> bs) & 0xFF, blue, a) << bs;
                d = (d & ~channels) | rgb;
                // A render target also needs its alpha raised where text lands. The bits are
                // combined with those present, so alpha never falls: 0x40 with a coverage of 0x80
                // gives 0xC0.
                if (renderTarget)
                    d |= (a == 255 ? 0xFFu : (DWORD)a) << 24;
                *p = d;
            } else if (depth == 16) {
                WORD* p = (WORD*)(buffer + (long)pitch * row) + col;
                WORD d = *p;
                if (is555) {
                    if (a == 255) {
                        *p = (WORD)((red / 8) << 10 | (green / 8) << 5 | blue / 8);
                    } else {
                        // Five-bit channels are widened to eight bits for blending, 31 becoming
                        // 248, and cut back when stored.
                        unsigned int r = ((d >> 10) & 31) * 8, g = ((d >> 5) & 31) * 8, b = (d & 31) * 8;
                        *p = (WORD)((Blend(r, red, a) / 8) << 10 | (Blend(g, green, a) / 8) << 5
                            | Blend(b, blue, a) / 8);
                    }
                } else {
                    // Green has six bits here, hence the factor of 4: 63 becomes 252.
                    unsigned int r = ((d >> 11) & 31) * 8, g = ((d >> 5) & 63) * 4, b = (d & 31) * 8;
                    *p = (WORD)((Blend(r, red, a) / 8) << 11 | (Blend(g, green, a) / 4) << 5
                        | Blend(b, blue, a) / 8);
                }
            }
        }
}

// Renders one glyph and hands back a copy of its coverage, which the caller must release with
// delete[]. The results are written only on success; left and top are offsets from the pen on the
// baseline, with top counted upwards.
bool CQorFont::GetGlyphMask(unsigned long codePoint, int sizeX, int sizeY, int& width, int& rows, int& left,
    int& top, int& pitch, unsigned char*& bits, unsigned int flags)
{
    if (!m_bLoaded || !SetSize(sizeX, sizeY))
        return false;
    FT_Int32 load = (flags & QORFONT_HINTED) ? FT_LOAD_DEFAULT : FT_LOAD_NO_HINTING;
    // A shift left on the face would move the outline and with it left and top.
    FT_Set_Transform(m_pFace, nullptr, nullptr);
    if (FT_Load_Glyph(m_pFace, FT_Get_Char_Index(m_pFace, (FT_ULong)codePoint), load))
        return false;
    FT_GlyphSlot slot = m_pFace->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE || FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL))
        return false;
    const FT_Bitmap& bm = slot->bitmap;
    int p = bm.pitch < 0 ? -bm.pitch : bm.pitch;
    size_t bytes = (size_t)p * bm.rows;
    // At least one byte, so a glyph without pixels, such as a space, still yields a buffer and not
    // a failure.
    unsigned char* copy = new (std::nothrow) unsigned char[bytes ? bytes : 1];
    if (!copy)
        return false;
    if (bytes)
        memcpy(copy, bm.buffer, bytes);
    width = (int)bm.width;
    rows = (int)bm.rows;
    left = slot->bitmap_left;
    top = slot->bitmap_top;
    pitch = p;
    bits = copy;
    return true;
}

unsigned long* CQorFont::ConvertUTF8ToUTF32(const char* text, int* count)
{
    if (!text)
        return nullptr;
    size_t bytes = strlen(text);
    // The converter takes its capacity as an int, and the terminator needs one unit more than the
    // text has bytes.
    if (bytes >= (size_t)INT_MAX)
        return nullptr;
    // A UTF-8 text never holds more code points than bytes.
    unsigned long* out = new (std::nothrow) unsigned long[bytes + 1];
    if (!out)
        return nullptr;
    // On malformed input the part already converted is thrown away, so callers get the whole text
    // or null.
    if (!QorConvertUTF8ToUTF32(text, out, (int)bytes + 1, strictConversion)) {
        delete[] out;
        return nullptr;
    }
    // The count includes the terminator: three letters give 4.
    if (count)
        *count = strlenUTF32(out) + 1;
    return out;
}

// Copies up to and including the terminator without a limit, so dst must have room for
// strlenUTF32(src) + 1 units.
void CQorFont::strcpyUTF32(unsigned long* dst, const unsigned long* src)
{
    if (!dst || !src)
        return;
    while ((*dst++ = *src++) != 0) { }
}

// n is the size of dst with the terminator: 4 copies at most three units, and 1 leaves an empty
// string. Longer text is cut and still terminated.
void CQorFont::strcpyUTF32(unsigned long* dst, const unsigned long* src, int n)
{
    if (!dst || !src || n <= 0)
        return;
    int i = 0;
    for (; i < n - 1 && src[i]; i++)
        dst[i] = src[i];
    dst[i] = 0;
}

int CQorFont::strlenUTF32(const unsigned long* s)
{
    if (!s)
        return 0;
    int n = 0;
    while (s[n])
        n++;
    return n;
}
