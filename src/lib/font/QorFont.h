// The glyph renderer: one TrueType face that measures a line of text and draws it glyph by glyph,
// with kerning, sub-pixel pen positions, a per-font gamma curve on the anti-aliased coverage, an
// opacity and a clip rectangle, into a kit image, a drawing port or an engine surface. Every word,
// score and label of the game reaches the screen through it, laid out by CQorText. Sizes, pens,
// advances and kerning are in 1/64 pixel at 72 dpi; colours are 0x00BBGGRR.
#pragma once
#include <string>
#include <ft2build.h>
#include FT_FREETYPE_H

class CDirectSurf;
class CxImage;
class FTFont;
struct OpaqueGrafPtr;

// Renderer flags (CQorText builds them from its text flags).
enum {
    QORFONT_INK_EXTENTS = 1, // vertical extents from the glyphs' ink; drawing: y is the ink's top
    QORFONT_TRUE_POSITION = 2, // first glyph's own bearing and last glyph's own right edge
    QORFONT_HINTED = 4,
    QORFONT_SNAP_BOTTOM = 8, // pen start moved by the fraction of the most common glyph bottom
    QORFONT_SNAP_TOP = 16, // the same with the most common glyph top
    QORFONT_NO_ANTIALIAS = 32,
};

// The largest size a glyph is drawn or measured at: a 2,048-pixel em, more than any picture is tall.
// Larger sizes (a typing slip in an image script, or a hostile one) are taken as this one, so that a
// text costs at most a few glyphs of that size.
constexpr int QORFONT_MAX_SIZE = 2048 * 64;

class CQorFont {
public:
    CQorFont();
    ~CQorFont();
    CQorFont(const CQorFont&) = delete;
    CQorFont& operator=(const CQorFont&) = delete;

    // The FreeType library all fonts share; started once before any font loads.
    static bool InitFreeTypeLibrary();
    // False when it was not started.
    static bool TermFreeTypeLibrary();
    // A size in 1/64 pixel held within +-QORFONT_MAX_SIZE.
    static int BoundSize(int size);

    // Opens the first face of a font file, or of font bytes that must outlive the font. False, with
    // nothing kept, for a null path or bytes, a size <= 0, a gamma of 0, or a face that cannot open.
    bool Load(const char* path, int index, int gamma);
    bool Load(const unsigned char* bytes, long size, int index, int gamma);
    void UnLoad();
    bool IsLoaded() const { return m_bLoaded; }

    // gamma = g / 1000; the coverage table is 255 x (i / 255) ^ (1 / gamma).
    void SetGamma(int g);
    unsigned char Gamma(unsigned char c) const { return m_gammaTable[c]; }

    const char* GetFamilyName() const;
    // May be null.
    const char* GetStyleName() const;
    // The current size's line height x 11 / 10, and its ascender - descender; 1/64 pixel.
    int GetLineSpacing() const;
    int GetHeight() const;
    int ConvertFontUnitsTo64thPixels(int v) const;

    // The box a line of text covers with its pen starting at (startX, startY) pixels, y downwards
    // from the line's top. Also the most common glyph top and bottom (1/64 pixel) when asked. The
    // box stays empty (left and top INT_MAX, right and bottom INT_MIN) when nothing is drawable.
    bool GetBoundingRect(const unsigned long* text, int& left, int& top, int& right, int& bottom, int sizeX,
        int sizeY, int startX, int startY, unsigned int flags, int extraAdvance, int* commonTop,
        int* commonBottom);
    bool GetBoundingRect(const char* text, int& left, int& top, int& right, int& bottom, int sizeX, int sizeY,
        int startX, int startY, unsigned int flags, int extraAdvance);

    // Draws a line with its line box's (or, with flag 1, its ink's) top left at (x, y). Exactly one
    // target is normally given; pixels outside the clip rectangle (inclusive, top-down) are left.
    bool Draw(CxImage* image, OpaqueGrafPtr* world, CDirectSurf* surface, const unsigned long* text, int x,
        int y, int sizeX, int sizeY, unsigned long colour, unsigned char alpha, unsigned int flags,
        int extraAdvance, int clipLeft, int clipTop, int clipRight, int clipBottom);
    bool Draw(CxImage* image, OpaqueGrafPtr* world, CDirectSurf* surface, const char* text, int x, int y,
        int sizeX, int sizeY, unsigned long colour, unsigned char alpha, unsigned int flags, int extraAdvance,
        int clipLeft, int clipTop, int clipRight, int clipBottom);

    // One glyph of Draw, loaded in slot at its pen position. buffer is the locked surface memory.
    bool DrawGlyph(CxImage* image, OpaqueGrafPtr* world, CDirectSurf* surface, unsigned char* buffer,
        FT_GlyphSlot& slot, unsigned long colour, unsigned char alpha, unsigned int flags, int height,
        int baseY, int clipLeft, int clipTop, int clipRight, int clipBottom);
    // Writes one coverage bitmap into a locked surface buffer in the surface's pixel format.
    void DrawGlyphOnSurf(CDirectSurf* surface, unsigned char* buffer, int pitch, bool renderTarget,
        const FT_Bitmap& bitmap, int originX, int originY, unsigned long colour, unsigned char alpha,
        unsigned int flags, int clipLeft, int clipTop, int clipRight, int clipBottom);

    // A new copy (pitch x rows bytes, delete[] by the caller) of one glyph's 8-bit coverage.
    bool GetGlyphMask(unsigned long codePoint, int sizeX, int sizeY, int& width, int& rows, int& left,
        int& top, int& pitch, unsigned char*& bits, unsigned int flags);

    // A new zero-terminated array of code points (delete[] by the caller), and in count the number
    // of code points plus one; null when text is not valid UTF-8.
    static unsigned long* ConvertUTF8ToUTF32(const char* text, int* count);
    static void strcpyUTF32(unsigned long* dst, const unsigned long* src);
    // At most n - 1 code points, then the terminator.
    static void strcpyUTF32(unsigned long* dst, const unsigned long* src, int n);
    static int strlenUTF32(const unsigned long* s);

private:
    bool Open(const char* path, const unsigned char* bytes, long size, int gamma);
    bool SetSize(int sizeX, int sizeY);
    // The coverage a bitmap value c gives after opacity, hard edges and the gamma table.
    unsigned char Coverage(unsigned char c, unsigned char alpha, unsigned int flags) const;
    bool DrawWithGL(CDirectSurf* surface, const unsigned long* text, int x, int y, int sizeY,
        unsigned long colour, unsigned char alpha);

    bool m_bLoaded;
    FT_Face m_pFace; // ours, over the same file or bytes as the FTGL font
    double m_dGamma;
    unsigned char m_gammaTable[256];
    FTFont* m_pFTFont; // FTGL's buffer font for drawing straight into GL render targets; made when first used
    std::string m_sFTPath; // what it is made from: the file, or the caller's bytes
    const unsigned char* m_pFTBytes;
    long m_nFTBytes;
    bool m_bFTFailed; // FTGL could not open the face: the render targets are drawn through memory
    int m_nFTFaceSize; // pixels last given to FTGL; 0 before the first GL drawing
    int m_nLibraryGeneration; // the library start the face belongs to

    static FT_Library s_ftLibrary;
    static bool s_bFTInitialised;
    // Counts library starts: ending the library frees its faces, so a font whose face belongs to an
    // earlier start must not free it again.
    static int s_nLibraryGeneration;
};
