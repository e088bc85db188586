// The text renderer all of the game's text goes through (g_QorText): a registry of named TrueType
// fonts read from the information file's "font" entries, and the layout of UTF-8 text inside a
// rectangle (line breaks, word or character wrapping, alignment, clipping and a drop shadow) drawn
// glyph by glyph by CQorFont onto a kit image, a drawing port or an engine surface.
#pragma once
#include "std/QorBaseList.h"

class CDirectSurf;
class CQorFont;
class CQorInfo;
class CQorRez;
class CxImage;
struct OpaqueGrafPtr;

// Text flags of CQorText::Draw.
enum {
    QORTEXT_TOP = 0x1, // neither top nor bottom: centred vertically
    QORTEXT_BOTTOM = 0x2,
    QORTEXT_LEFT = 0x4, // neither left nor right: centred horizontally
    QORTEXT_RIGHT = 0x8,
    QORTEXT_NO_WRAP = 0x10,
    QORTEXT_WRAP_ON_CHARS = 0x20,
    QORTEXT_REPORT = 0x40, // the rectangle arguments return the laid-out box
    QORTEXT_HINTED = 0x80,
    QORTEXT_SNAP_BOTTOM = 0x100,
    QORTEXT_SNAP_TOP = 0x200,
    QORTEXT_LINE_BOXES = 0x400, // vertical placement by line boxes instead of the ink
    QORTEXT_CLIP = 0x800,
    QORTEXT_FACE_BOX = 0x1000, // horizontal extents from the face's bounding box
    QORTEXT_NO_ANTIALIAS = 0x2000,
};

// The largest shadow offset and line spacing a text is laid out with, in pixels (more than any picture
// is wide or tall); larger ones, which only an image script gone wrong asks for, are taken as this.
constexpr int QORTEXT_MAX_OFFSET = 4096;

// The font, size, colour, shadow and alignment the game's drawing functions pass around.
struct QorFontInfo_struct {
    char m_szName[32];
    int m_nSizeX; // 1/64 pixel; 0 = the same as m_nSizeY
    int m_nSizeY; // 1/64 pixel (a 16-pixel font is 1024)
    unsigned long m_dwColour; // 0x00BBGGRR
    int m_nAlpha; // low byte used
    int m_nShadowDx;
    int m_nShadowDy;
    unsigned long m_dwShadowColour;
    int m_nShadowAlpha;
    unsigned int m_uFlags;
};

class CQorTextFont : public CQorBaseListElem {
public:
    CQorTextFont();
    ~CQorTextFont();
    CQorTextFont(const CQorTextFont&) = delete;
    CQorTextFont& operator=(const CQorTextFont&) = delete;

    CQorTextFont* Next() const { return static_cast<CQorTextFont*>(CQorBaseListElem::Next()); }

    char* m_sName; // owned
    CQorFont* m_pFont; // owned
    bool m_bWrapOnChars;
    unsigned char* m_pFontBytes; // owned when the font was copied out of the archive; the face reads them
};

class CQorText {
public:
    CQorText();
    CQorText(CQorInfo* info, CQorRez* rez, const char* fontFolder, bool loadFonts);
    ~CQorText();
    CQorText(const CQorText&) = delete;
    CQorText& operator=(const CQorText&) = delete;

    // False when already initialised. With loadFonts, loads the default fonts, then the others.
    bool Init(CQorInfo* info, CQorRez* rez, const char* fontFolder, bool loadFonts);
    void Term();

    bool LoadFontsFromInfoFile(bool defaultsOnly);
    // Appends a font from the archive (or from disk with fromDisk or system); null on failure.
    CQorTextFont* LoadFont(const char* file, const char* name, bool system, int index, bool fromDisk,
        bool wrapOnChars, int gamma);
    // The first entry of that name, ignoring case; null when none has it.
    CQorTextFont* GetFont(const char* name) const;
    CQorTextFont* GetDefaultFont() const { return m_pDefaultFont; }
    CQorInfo* GetQorInfo() const { return m_pInfo; }

    // Lays out and draws UTF-8 text in the rectangle. Sizes and extraAdvance in 1/64 pixel, colours
    // 0x00BBGGRR, lineSpacing in pixels (0 = the font's). Without a target it only measures.
    bool Draw(CxImage* image, OpaqueGrafPtr* world, CDirectSurf* surface, const char* text, int& left,
        int& top, int& right, int& bottom, const char* fontName, int sizeX, int sizeY, unsigned long colour,
        unsigned char alpha, int shadowDx, int shadowDy, unsigned long shadowColour,
        unsigned char shadowAlpha, int lineSpacing, unsigned int flags, int extraAdvance);
    bool Draw(CDirectSurf* surface, const char* text, int& left, int& top, int& right, int& bottom,
        const char* fontName, int sizeX, int sizeY, unsigned long colour, unsigned char alpha, int shadowDx,
        int shadowDy, unsigned long shadowColour, unsigned char shadowAlpha, int lineSpacing,
        unsigned int flags, int extraAdvance);
    bool Draw(CxImage* image, const char* text, int& left, int& top, int& right, int& bottom,
        const char* fontName, int sizeX, int sizeY, unsigned long colour, unsigned char alpha, int shadowDx,
        int shadowDy, unsigned long shadowColour, unsigned char shadowAlpha, int lineSpacing,
        unsigned int flags, int extraAdvance);
    bool Draw(OpaqueGrafPtr* world, const char* text, int& left, int& top, int& right, int& bottom,
        const char* fontName, int sizeX, int sizeY, unsigned long colour, unsigned char alpha, int shadowDx,
        int shadowDy, unsigned long shadowColour, unsigned char shadowAlpha, int lineSpacing,
        unsigned int flags, int extraAdvance);

    // The same with the text of the information file's "text" entry whose "id" is id.
    bool DrawByID(CDirectSurf* surface, const char* id, int& left, int& top, int& right, int& bottom,
        const char* fontName, int sizeX, int sizeY, unsigned long colour, unsigned char alpha, int shadowDx,
        int shadowDy, unsigned long shadowColour, unsigned char shadowAlpha, int lineSpacing,
        unsigned int flags, int extraAdvance);
    bool DrawByID(CxImage* image, const char* id, int& left, int& top, int& right, int& bottom,
        const char* fontName, int sizeX, int sizeY, unsigned long colour, unsigned char alpha, int shadowDx,
        int shadowDy, unsigned long shadowColour, unsigned char shadowAlpha, int lineSpacing,
        unsigned int flags, int extraAdvance);
    bool DrawByID(OpaqueGrafPtr* world, const char* id, int& left, int& top, int& right, int& bottom,
        const char* fontName, int sizeX, int sizeY, unsigned long colour, unsigned char alpha, int shadowDx,
        int shadowDy, unsigned long shadowColour, unsigned char shadowAlpha, int lineSpacing,
        unsigned int flags, int extraAdvance);

    // What the last Draw laid out: its number of lines, and whether a line passed the right edge.
    int GetLastNumLinesDrawn() const { return m_nLastNumLines; }
    bool DidLastDrawExceedMaxX() const { return m_bLastExceededMaxX; }

    // One line of a Draw: UTF-32 text and its measured box.
    class CLine : public CQorBaseListElem {
    public:
        // An empty line when the UTF-8 is not valid.
        explicit CLine(const char* text);
        CLine(const unsigned long* text, int length);
        ~CLine();
        CLine(const CLine&) = delete;
        CLine& operator=(const CLine&) = delete;
        CLine* Next() const { return static_cast<CLine*>(CQorBaseListElem::Next()); }

        unsigned long* m_pText; // owned, zero-terminated
        int m_nLength;
        int m_nLeft, m_nTop, m_nRight, m_nBottom;
    };

private:
    void Clear();
    const char* TextByID(const char* id) const;

    CQorBaseList m_lstFonts;
    CQorInfo* m_pInfo;
    CQorRez* m_pRez;
    CQorTextFont* m_pDefaultFont;
    char* m_sFontFolder; // owned; ends in "/" or "\"
    bool m_bInitialised;
    int m_nLastNumLines;
    bool m_bLastExceededMaxX;
};

extern CQorText g_QorText;
