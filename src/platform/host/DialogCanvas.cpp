// Deliberately plain: flat grey controls with dark outlines and black text, so every dialog reads
// the same on any desktop and the pixels are easy to check.
#include "platform/host/DialogCanvas.h"

#include <cstdio>
#include <ft2build.h>
#include FT_FREETYPE_H

#include "platform/host/DialogHost.h"

namespace host {

// The header's extern declaration gives these two constants external linkage; a namespace-scope
// const would otherwise be visible in this file only.
const char* const kDialogFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kDialogBoldFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

namespace {

    const int kFontPixels = 13;

    // Words are 0xAARRGGBB with full alpha, because Fill stores them unchanged and nothing later
    // makes a pixel opaque.
    const uint32_t kBackground = 0xFFECECEC;
    const uint32_t kFace = 0xFFF8F8F8;
    const uint32_t kFacePressed = 0xFFC8C8C8;
    const uint32_t kOutline = 0xFF707070;
    const uint32_t kDefaultOutline = 0xFF2060C0;
    const uint32_t kInk = 0xFF101010;
    const uint32_t kDimInk = 0xFF909090;
    const uint32_t kFieldFace = 0xFFFFFFFF;
    const uint32_t kFocusOutline = 0xFF2060C0;

    // The next character of s from i: UTF-8 when it is well formed, else the byte as Latin-1.
    uint32_t NextChar(const std::string& s, size_t* i)
    {
        unsigned char c = (unsigned char)s[*i];
        // n is the number of continuation bytes the lead byte announces, 0 for ASCII and for bytes
        // that cannot lead a sequence.
        int n = c >= 0xF0 && c < 0xF8 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : 0;
        // The last continuation byte must lie inside the string; a sequence cut off at the end
        // falls through to the Latin-1 case.
        if (n && *i + n < s.size() + 0) {
            // The mask keeps the lead byte's payload bits. For C3 A9, n is 1, C3 & 1F gives 3, and
            // (3 << 6) | 29 gives E9, the letter é.
            uint32_t cp = c & (0x3F >> n);
            bool ok = true;
            for (int k = 1; k <= n; k++) {
                unsigned char d = (unsigned char)s[*i + k];
                if ((d & 0xC0) != 0x80) {
                    ok = false;
                    break;
                }
                cp = (cp << 6) | (d & 0x3F);
            }
            if (ok) {
                *i += n + 1;
                return cp;
            }
        }
        *i += 1;
        // Only one byte is consumed here, so the bytes after a broken lead are tried again on
        // their own and a caller's loop always moves on.
        return c;
    }

} // namespace

// The starting metrics, 13 and 16, serve layout until a font has been loaded, so a canvas without
// fonts still has a usable line height.
CDialogCanvas::CDialogCanvas()
    : m_nWidth(0)
    , m_nHeight(0)
    , m_pLibrary(nullptr)
    , m_pFaces { nullptr, nullptr }
    , m_nAscent(kFontPixels)
    , m_nLineHeight(kFontPixels + 3)
{
}

CDialogCanvas::~CDialogCanvas()
{
    // Faces go before the library, since FT_Done_FreeType destroys the faces it still owns and
    // their handles would then dangle.
    for (void*& face : m_pFaces) {
        if (face)
            FT_Done_Face((FT_Face)face);
        face = nullptr;
    }
    if (m_pLibrary)
        FT_Done_FreeType((FT_Library)m_pLibrary);
}

bool CDialogCanvas::Init(int w, int h)
{
    // A refused size returns before anything changes, so an earlier picture and its dimensions
    // survive.
    if (w <= 0 || h <= 0) {
        fprintf(stderr, "dialog: cannot draw a dialog of %d x %d\n", w, h);
        return false;
    }
    m_nWidth = w;
    m_nHeight = h;
    m_pixels.assign((size_t)w * h, kBackground);
    // The fonts do not depend on the canvas size, so a later Init only resizes and clears the
    // pixels.
    if (m_pFaces[0])
        return true;
    FT_Library lib = nullptr;
    // The library may remain from an Init that failed at its first font; it is reused rather than
    // created twice.
    if (!m_pLibrary) {
        int err = FT_Init_FreeType(&lib);
        if (err) {
            fprintf(stderr, "dialog: FT_Init_FreeType failed (%d)\n", err);
            return false;
        }
        m_pLibrary = lib;
    }
    lib = (FT_Library)m_pLibrary;
    const char* paths[2] = { kDialogFontPath, kDialogBoldFontPath };
    for (int i = 0; i < 2; i++) {
        FT_Face face = nullptr;
        int err = FT_New_Face(lib, paths[i], 0, &face);
        if (err) {
            fprintf(stderr, "dialog: cannot load the font %s (FreeType error %d)\n", paths[i], err);
            return false;
        }
        // A width of 0 tells FreeType to use the height for both directions.
        FT_Set_Pixel_Sizes(face, 0, kFontPixels);
        m_pFaces[i] = face;
    }
    FT_Face regular = (FT_Face)m_pFaces[0];
    // FreeType's metrics are in 1/64 pixel, so the shift by 6 gives whole pixels; the line height
    // gets one more pixel of spacing.
    m_nAscent = (int)(regular->size->metrics.ascender >> 6);
    m_nLineHeight = (int)(regular->size->metrics.height >> 6) + 1;
    return true;
}

uint32_t CDialogCanvas::GetPixel(int x, int y) const
{
    // Outside the canvas the answer is 0, whose zero alpha sets it apart from this file's opaque
    // colours.
    if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight)
        return 0;
    return m_pixels[(size_t)y * m_nWidth + x];
}

void CDialogCanvas::Fill(int x, int y, int w, int h, uint32_t argb)
{
    // The start is clamped but the end still counts from the unclamped origin, so the visible part
    // does not shift: x = -3 with w = 5 paints columns 0 and 1.
    for (int yy = y < 0 ? 0 : y; yy < y + h && yy < m_nHeight; yy++) {
        for (int xx = x < 0 ? 0 : x; xx < x + w && xx < m_nWidth; xx++)
            m_pixels[(size_t)yy * m_nWidth + xx] = argb;
    }
}

void CDialogCanvas::Frame(int x, int y, int w, int h, uint32_t argb)
{
    // The four edges lie inside the rectangle, hence the - 1 on the far sides; a frame drawn after
    // a Fill of the same rectangle covers its border.
    Fill(x, y, w, 1, argb);
    Fill(x, y + h - 1, w, 1, argb);
    Fill(x, y, 1, h, argb);
    Fill(x + w - 1, y, 1, h, argb);
}

void CDialogCanvas::Disc(int cx, int cy, int r, uint32_t argb)
{
    for (int dy = -r; dy <= r; dy++) {
        for (int dx = -r; dx <= r; dx++) {
            // Both ends are included, so a disc is 2r + 1 pixels across: r = 6 spans 13. Blend at
            // full coverage replaces the pixel and does the clipping.
            if (dx * dx + dy * dy <= r * r)
                Blend(cx + dx, cy + dy, argb, 255);
        }
    }
}

void CDialogCanvas::Blend(int x, int y, uint32_t argb, int coverage)
{
    if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight || coverage <= 0)
        return;
    uint32_t& d = m_pixels[(size_t)y * m_nWidth + x];
    uint32_t out = 0xFF000000;
    for (int shift = 0; shift < 24; shift += 8) {
        int s = (argb >> shift) & 0xFF, b = (d >> shift) & 0xFF;
        // Adding 127 rounds to the nearest value. Ink 16 over 255 at coverage 128 gives (2048 +
        // 32385 + 127) / 255 = 135. The weights sum to 255, so a result cannot spill into the next
        // channel.
        out |= (uint32_t)((s * coverage + b * (255 - coverage) + 127) / 255) << shift;
    }
    d = out;
}

void CDialogCanvas::Text(int x, int baseline, const std::string& s, uint32_t argb, bool bBold, int clipRight)
{
    FT_Face face = (FT_Face)m_pFaces[bBold ? 1 : 0];
    if (!face)
        return;
    int penX = x;
    FT_UInt prev = 0;
    for (size_t i = 0; i < s.size();) {
        FT_UInt glyph = FT_Get_Char_Index(face, NextChar(s, &i));
        // Index 0 means no previous character or a glyph the font lacks, and neither takes part in
        // kerning.
        if (prev && glyph && FT_HAS_KERNING(face)) {
            FT_Vector k;
            if (!FT_Get_Kerning(face, prev, glyph, FT_KERNING_DEFAULT, &k))
                penX += (int)(k.x >> 6);
        }
        prev = glyph;
        // A glyph that fails to load is skipped without moving the pen. TextWidth does the same,
        // so measured and drawn widths agree.
        if (FT_Load_Glyph(face, glyph, FT_LOAD_RENDER))
            continue;
        FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        // bitmap_top counts upwards from the baseline while rows count downwards, hence the
        // subtraction.
        int left = penX + slot->bitmap_left, top = baseline - slot->bitmap_top;
        for (unsigned int row = 0; row < bm.rows; row++) {
            for (unsigned int col = 0; col < bm.width; col++) {
                int px = left + (int)col;
                if (px >= clipRight)
                    break;
                // Each bitmap byte is the glyph's coverage at that pixel, which gives the smooth
                // edges; rows are pitch bytes apart, which need not equal the width.
                Blend(px, top + (int)row, argb, bm.buffer[row * bm.pitch + col]);
            }
        }
        penX += (int)(slot->advance.x >> 6);
        if (penX >= clipRight)
            return;
    }
}

int CDialogCanvas::TextWidth(const std::string& s, bool bBold)
{
    FT_Face face = (FT_Face)m_pFaces[bBold ? 1 : 0];
    if (!face)
        return 0;
    int w = 0;
    FT_UInt prev = 0;
    // Repeats Text's pen movement without rendering. The two loops must change together, or
    // centring, wrapping and the caret would no longer match the drawn text.
    for (size_t i = 0; i < s.size();) {
        FT_UInt glyph = FT_Get_Char_Index(face, NextChar(s, &i));
        if (prev && glyph && FT_HAS_KERNING(face)) {
            FT_Vector k;
            if (!FT_Get_Kerning(face, prev, glyph, FT_KERNING_DEFAULT, &k))
                w += (int)(k.x >> 6);
        }
        prev = glyph;
        if (!FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT))
            w += (int)(face->glyph->advance.x >> 6);
    }
    return w;
}

namespace {

    // Splits a text into the lines that fit width, breaking at spaces (and at line feeds).
    std::vector<std::string> WrapText(CDialogCanvas* c, const std::string& s, int width, bool bBold)
    {
        std::vector<std::string> lines;
        std::string line, word;
        auto flushWord = [&]() {
            if (word.empty())
                return;
            std::string tryLine = line.empty() ? word : line + " " + word;
            // A word that is too wide by itself still gets a line of its own, because an empty
            // line accepts any word; the drawing then cuts it at the control's edge.
            if (!line.empty() && c->TextWidth(tryLine, bBold) > width) {
                lines.push_back(line);
                line = word;
            } else {
                line = tryLine;
            }
            word.clear();
        };
        for (char ch : s) {
            if (ch == ' ') {
                // Flushing an empty word does nothing, so a run of spaces counts as one.
                flushWord();
            } else if (ch == '\n' || ch == '\r') {
                flushWord();
                // The line is stored even when empty, which keeps blank lines: "a\n\nb" becomes
                // "a", "" and "b".
                lines.push_back(line);
                line.clear();
            } else {
                word.push_back(ch);
            }
        }
        flushWord();
        if (!line.empty())
            lines.push_back(line);
        return lines;
    }

} // namespace

// Paints everything anew in control order, so a later control covers an earlier one where they
// overlap. Geometry comes from the definition, while text, value and enabled state come from the
// live control.
void DrawDialog(CDialogWindow* pDialog, CDialogCanvas* c, int nPressedID)
{
    c->Fill(0, 0, c->GetWidth(), c->GetHeight(), kBackground);
    DialogControl* pFocus = pDialog->GetFocus();
    for (int i = 0; i < pDialog->GetControlCount(); i++) {
        DialogControl* ctl = pDialog->GetControl(i);
        const DialogControlDef& d = *ctl->pDef;
        uint32_t ink = ctl->bEnabled ? kInk : kDimInk;
        // Centres the line in the control's height, then goes down to the baseline. With height
        // 24, line height 16 and ascent 13, the baseline is 4 + 13 = 17 below the top.
        int textY = d.nY + (d.nH - c->LineHeight()) / 2 + c->Ascent();
        switch (d.nKind) {
        case kCtlText: {
            bool bBold = d.nID == 0; // the section headings
            int y = d.nY + c->Ascent();
            for (const std::string& line : WrapText(c, ctl->sText, d.nW, bBold)) {
                // y is a baseline, so a line is dropped once its baseline falls below the control.
                // With nY 10, nH 32 and metrics 13 and 16, baselines 23 and 39 are drawn and 55 is
                // not.
                if (y > d.nY + d.nH)
                    break;
                c->Text(d.nX, y, line, ink, bBold, d.nX + d.nW);
                y += c->LineHeight();
            }
            break;
        }
        case kCtlEdit: {
            bool bFocus = ctl == pFocus;
            c->Fill(d.nX, d.nY, d.nW, d.nH, kFieldFace);
            c->Frame(d.nX, d.nY, d.nW, d.nH, bFocus ? kFocusOutline : kOutline);
            if (bFocus)
                c->Frame(d.nX + 1, d.nY + 1, d.nW - 2, d.nH - 2, kFocusOutline);
            // A text wider than the field shows its end, where the caret is.
            std::string shown = ctl->sText;
            // The 12 pixels cover the left inset of 5, the caret and the right border. In a field
            // 100 wide the text ends by 93 and the caret stands at 94. Testing for empty ends the
            // loop in a very narrow field.
            while (!shown.empty() && c->TextWidth(shown, false) > d.nW - 12)
                shown.erase(0, 1);
            c->Text(d.nX + 5, textY, shown, ink, false, d.nX + d.nW - 4);
            if (bFocus) {
                int caretX = d.nX + 5 + c->TextWidth(shown, false) + 1;
                c->Fill(caretX, d.nY + 4, 1, d.nH - 8, kInk);
            }
            break;
        }
        case kCtlButton: {
            // Without the test for 0, a button whose ID is 0 would look pressed whenever no button
            // is held.
            bool bPressed = nPressedID && d.nID == nPressedID;
            c->Fill(d.nX, d.nY, d.nW, d.nH, bPressed ? kFacePressed : kFace);
            c->Frame(d.nX, d.nY, d.nW, d.nH, d.bDefault ? kDefaultOutline : kOutline);
            if (d.bDefault)
                c->Frame(d.nX + 1, d.nY + 1, d.nW - 2, d.nH - 2, kDefaultOutline);
            int tw = c->TextWidth(ctl->sText, false);
            c->Text(d.nX + (d.nW - tw) / 2, textY, ctl->sText, ink, false, d.nX + d.nW - 2);
            break;
        }
        case kCtlCheckBox:
        case kCtlRadio: {
            int box = 13, bx = d.nX, by = d.nY + (d.nH - box) / 2;
            if (d.nKind == kCtlCheckBox) {
                c->Fill(bx, by, box, box, kFieldFace);
                c->Frame(bx, by, box, box, kOutline);
                // Value 1 fills a 7 x 7 square inside the 13-pixel box; a greater value draws a
                // bar two pixels high instead, as a third state.
                if (ctl->nValue == 1)
                    c->Fill(bx + 3, by + 3, box - 6, box - 6, ink);
                else if (ctl->nValue > 1)
                    c->Fill(bx + 3, by + box / 2 - 1, box - 6, 2, ink);
            } else {
                // The ring is made by laying a disc of radius 5 over one of radius 6, so the order
                // of these two matters; the dot goes on top.
                c->Disc(bx + box / 2, by + box / 2, box / 2, kOutline);
                c->Disc(bx + box / 2, by + box / 2, box / 2 - 1, kFieldFace);
                if (ctl->nValue)
                    c->Disc(bx + box / 2, by + box / 2, 3, ink);
            }
            c->Text(bx + box + 6, textY, ctl->sText, ink, false, d.nX + d.nW);
            break;
        }
        }
    }
    // Cleared only after every control has been painted, as the picture now shows the dialog's
    // current state.
    pDialog->m_bDirty = false;
}

} // namespace host
