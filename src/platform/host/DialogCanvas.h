// The picture of a native dialog: a plain pixel buffer with rectangles and anti-aliased text from
// the DejaVu fonts, and the drawing of a dialog's controls into it. The dialog window shows it; tests
// read its pixels.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace host {

class CDialogWindow;

class CDialogCanvas {
public:
    CDialogCanvas();
    ~CDialogCanvas();
    CDialogCanvas(const CDialogCanvas&) = delete;
    CDialogCanvas& operator=(const CDialogCanvas&) = delete;

    // A canvas of w x h pixels with the dialog fonts loaded. False when a font cannot be loaded (the
    // canvas still draws rectangles) or the size is not positive.
    bool Init(int w, int h);

    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    // Pixels as 0xAARRGGBB words, rows top first.
    const uint32_t* GetPixels() const { return m_pixels.data(); }
    uint32_t GetPixel(int x, int y) const;

    void Fill(int x, int y, int w, int h, uint32_t argb);
    void Frame(int x, int y, int w, int h, uint32_t argb);
    void Disc(int cx, int cy, int r, uint32_t argb);

    // Text on one line from (x, baseline), cut at the right edge clipRight. Bytes that are not UTF-8
    // are taken as Latin-1.
    void Text(int x, int baseline, const std::string& s, uint32_t argb, bool bBold, int clipRight);
    int TextWidth(const std::string& s, bool bBold);
    int Ascent() const { return m_nAscent; }
    int LineHeight() const { return m_nLineHeight; }

private:
    void Blend(int x, int y, uint32_t argb, int coverage);

    int m_nWidth, m_nHeight;
    std::vector<uint32_t> m_pixels;
    void* m_pLibrary; // FT_Library
    void* m_pFaces[2]; // FT_Face: regular, bold
    int m_nAscent;
    int m_nLineHeight;
};

// Where the dialog fonts are read from.
extern const char* const kDialogFontPath;
extern const char* const kDialogBoldFontPath;

// Draws the whole dialog: background, every control in its state, the focused field's caret.
// nPressedID is the button held down under the mouse (0 for none).
void DrawDialog(CDialogWindow* pDialog, CDialogCanvas* pCanvas, int nPressedID);

} // namespace host
