// The toolbox's drawing onto images and both engine pages.
#include "game/kit/UtilsDraw.h"

#include <algorithm>
#include <initializer_list>

#include "engine/FixedMgr.h"
#include "engine/Image.h"
#include "engine/ImageMgr.h"
#include "engine/Kez.h"
#include "engine/PageMgr.h"
#include "engine/VirtPage.h"
#include "game/kit/ShellGlobals.h"
#include "game/kit/QorComputeMaskFromColor.h"
#include "game/kit/QorDrawTextQorFontDirSurf.h"
#include "lib/font/QorText.h"
#include "platform/ddraw/DDrawTypes.h"
#include "platform/ddraw/DirectDrawMgr.h"
#include "platform/ddraw/DirectSurf.h"
#include "platform/ddraw/SurfaceKinds.h"
#include "platform/host/ImageKit.h"

namespace {

// Draws pictures and text onto images and onto the engine's work and back pages, and builds text
// images with their own alpha mask. The blit functions check that both surfaces exist, then pass a
// rectangle, centred or given, to the target surface. System-style text goes through a drawer set
// up for each call, while Qor text goes straight to QorDrawText with its font settings unpacked.
// Transparent text is composed in a memory bitmap first and then copied with its mask. The
// functions at the end measure text without drawing it, to shrink or cut a line to a width.
const int kScreenWidth = 1024;
const int kScreenHeight = 768;

bool BothSurfaces(CImage* dst, CImage* src)
{
    return dst && src && dst->GetSurface() && src->GetSurface();
}

// The rectangle src covers when its centre sits on (x, y).
tagRECT CentredOn(CImage* src, int x, int y)
{
    // The halves round down, so an odd size has its extra pixel on the right and bottom: a width
    // of 101 at x 200 covers 150 up to, but not including, 251.
    tagRECT r;
    r.left = x - src->GetWidth() / 2;
    r.top = y - src->GetHeight() / 2;
    r.right = r.left + src->GetWidth();
    r.bottom = r.top + src->GetHeight();
    return r;
}

// A null rectangle stands for the whole surface, as in DirectDraw. The result 1 says that both
// surfaces were there, not that Blt succeeded.
int Blit(CImage* dst, tagRECT* dstRect, CImage* src, tagRECT* srcRect, DWORD flags)
{
    if (!BothSurfaces(dst, src))
        return 0;
    dst->GetSurface()->Blt(dstRect, src->GetSurface(), srcRect, flags, nullptr);
    return 1;
}

// Both pages' surfaces; false when the engine is not running or a page has none.
bool PageSurfaces(CDirectSurf** work, CDirectSurf** back)
{
    // Returning here leaves both outputs unset, so callers may use them only after a true result.
    if (!g_Kez.IsValid())
        return false;
    CPageMgr* pages = g_Kez.GetPageMgr();
    *work = pages->GetWorkPage() ? pages->GetWorkPage()->GetSurface() : nullptr;
    *back = pages->GetBackPage() ? pages->GetBackPage()->GetSurface() : nullptr;
    return *work && *back;
}

} // namespace

int Utils_ImageToImageBlit(CImage* dst, CImage* src, int x, int y)
{
    if (!BothSurfaces(dst, src))
        return 0;
    tagRECT r = CentredOn(src, x, y);
    return Blit(dst, &r, src, nullptr, DDBLT_WAIT);
}

int Utils_ImageToImageBlitTrans(CImage* dst, CImage* src, int x, int y)
{
    if (!BothSurfaces(dst, src))
        return 0;
    tagRECT r = CentredOn(src, x, y);
    return Blit(dst, &r, src, nullptr, DDBLT_WAIT | DDBLT_KEYSRC);
}

int Utils_ImageToImageBlitTrans(CImage* dst, CImage* src)
{
    if (!BothSurfaces(dst, src))
        return 0;
    dst->GetSurface()->Blt(src->GetSurface());
    return 1;
}

int Utils_ImageToImageBlitTransWithAlpha(CImage* dst, CImage* src, int x, int y, int level)
{
    if (!BothSurfaces(dst, src))
        return 0;
    tagRECT r = CentredOn(src, x, y);
    // Clamped before the narrowing to a byte, which would otherwise wrap: 300 would turn into 44.
    dst->GetSurface()->BltAlpha(&r, src->GetSurface(), nullptr, (BYTE)std::clamp(level, 0, 255));
    return 1;
}

int Utils_ImageToImageBlitTrans(CImage* dst, tagRECT* dstRect, CImage* src, tagRECT* srcRect)
{
    return Blit(dst, dstRect, src, srcRect, DDBLT_WAIT | DDBLT_KEYSRC);
}

int Utils_ImageToImageBlit(CImage* dst, tagRECT* dstRect, CImage* src, tagRECT* srcRect)
{
    return Blit(dst, dstRect, src, srcRect, DDBLT_WAIT);
}

int Utils_ImageToImageBlitCopyAlphaMask(CImage* dst, CImage* src, int x, int y)
{
    if (!BothSurfaces(dst, src))
        return 0;
    tagRECT r = CentredOn(src, x, y);
    return dst->GetSurface()->BltCopyAlphaMask(&r, src->GetSurface(), nullptr);
}

int Utils_ImageToImageBlitCopyAlphaMask(CImage* dst, tagRECT* dstRect, CImage* src, tagRECT* srcRect)
{
    if (!BothSurfaces(dst, src))
        return 0;
    return dst->GetSurface()->BltCopyAlphaMask(dstRect, src->GetSurface(), srcRect);
}

int Utils_ImageCopy(CImage* dst, CImage* src, bool withAlpha)
{
    if (!BothSurfaces(dst, src))
        return 0;
    if (!withAlpha)
        return dst->Copy(src) ? 1 : 0;
    // The mask is made before the copy so that BltCopyAlphaMask has one to write into. This path
    // does not call CImage::Copy; pixels and mask both depend on the blit.
    dst->GetSurface()->CreateAlphaMask(255);
    return dst->GetSurface()->BltCopyAlphaMask(nullptr, src->GetSurface(), nullptr);
}

// The picture is copied first in every case. createAlpha alone then adds a mask made with 255,
// copyAlpha alone copies into whatever mask the target has after Copy, and both together create
// the mask and then fill it from src.
int Utils_CopyImage(CImage* dst, CImage* src, bool copyAlpha, bool createAlpha)
{
    if (!BothSurfaces(dst, src) || !dst->Copy(src))
        return 0;
    if (!copyAlpha && !createAlpha)
        return 1;
    if (createAlpha)
        dst->GetSurface()->CreateAlphaMask(255);
    if (!copyAlpha)
        return 1;
    return dst->GetSurface()->BltCopyAlphaMask(nullptr, src->GetSurface(), nullptr);
}

int Utils_ScreenImageToPagesBlit(CImage* image, tagRECT* rect)
{
    CDirectSurf *work, *back;
    if (!image || !image->GetSurface() || !PageSurfaces(&work, &back))
        return 0;
    // The same rectangle serves as source and target, so the image has to be laid out in screen
    // coordinates. Drawing on both pages keeps them alike when they are swapped.
    work->Blt(rect, image->GetSurface(), rect, DDBLT_WAIT, nullptr);
    back->Blt(rect, image->GetSurface(), rect, DDBLT_WAIT, nullptr);
    return 1;
}

int Utils_ScreenPictureToPagesOnce(CImage* image, tagRECT* rect)
{
    CDirectSurf *work, *back;
    CDirectSurf* picture = image ? image->GetSurfaceToRead() : nullptr;
    if (!picture || !PageSurfaces(&work, &back))
        return 0;
    work->Blt(rect, picture, rect, DDBLT_WAIT, nullptr);
    back->Blt(rect, picture, rect, DDBLT_WAIT, nullptr);
    // Released only after the second blit, since both read from the surface that GetSurfaceToRead
    // returned.
    image->ReleaseDecoded();
    return 1;
}

int Utils_Darken(int percent)
{
    CDirectSurf *work, *back;
    if (!PageSurfaces(&work, &back))
        return 0;
    work->SetBrightness(percent, nullptr);
    back->SetBrightness(percent, nullptr);
    return 1;
}

int Utils_DarkenRect(tagRECT* rect, int percent)
{
    CDirectSurf *work, *back;
    if (!rect || !PageSurfaces(&work, &back))
        return 0;
    work->SetBrightness(percent, rect);
    back->SetBrightness(percent, rect);
    return 1;
}

void Utils_TileImage(CImage* image)
{
    // The size test also protects the loops below, which would never end with a step of 0.
    if (!image || !g_Kez.GetFixedMgr() || image->GetWidth() <= 0 || image->GetHeight() <= 0)
        return;
    // Tiles are drawn centred on their point, so each is placed by its centre to start the cover at
    // the screen's top-left corner.
    int w = image->GetWidth(), h = image->GetHeight();
    // The cover may run past the right and bottom edges: a 100-pixel-wide image gets 11 columns,
    // centred at 50, 150 and so on to 1050. A 256 by 256 image gets 4 columns and 3 rows.
    for (int y = 0; y < kScreenHeight; y += h)
        for (int x = 0; x < kScreenWidth; x += w)
            g_Kez.GetFixedMgr()->AddTile(x + w / 2, y + h / 2, image, 0);
}

void Utils_TileImage(const char* setName, int frame)
{
    if (g_Kez.GetImageMgr() && setName)
        Utils_TileImage(g_Kez.GetImageMgr()->GetImage(setName, frame));
}

int Utils_TileImageToImage(CImage* dst, tagRECT* rect, CImage* src)
{
    if (!BothSurfaces(dst, src) || !rect)
        return 0;
    int w = src->GetWidth(), h = src->GetHeight();
    // A rectangle of exactly one tile needs no loop and no clipping.
    if (rect->right - rect->left == w && rect->bottom - rect->top == h)
        return Blit(dst, rect, src, nullptr, DDBLT_WAIT);
    if (w <= 0 || h <= 0)
        return 0;
    // For a rectangle from 0 to 250 and a tile 100 wide, columns start at 0, 100 and 200. The last
    // one is clipped to 200..250 and takes only 0..50 of the source, so the tile is cut and not
    // squeezed.
    for (int y = rect->top; y < rect->bottom; y += h)
        for (int x = rect->left; x < rect->right; x += w) {
            // A tile reaching past an edge loses the overhang on both sides of the blit.
            tagRECT to = { x, y, std::min(x + w, (int)rect->right), std::min(y + h, (int)rect->bottom) };
            tagRECT from = { 0, 0, to.right - to.left, to.bottom - to.top };
            Blit(dst, &to, src, &from, DDBLT_WAIT);
        }
    return 1;
}

namespace {

// The system-style drawer bound to the target for one text.
int DrawSysText(CDirectSurf* surface, const char* text, const char* font, int size, RGBQUAD colour,
    unsigned int format, tagRECT* rect, int shadowOffset, bool noVCentre)
{
    CQorDrawTextQorFontDirSurf drawer;
    if (!drawer.Init(surface, &g_QorText))
        return 0;
    if (noVCentre)
        drawer.SetCenterVertically(false);
    drawer.SetFont(font);
    drawer.SetTextFormat(format);
    drawer.SetFontSize(size);
    drawer.SetTextColor(colour.rgbRed, colour.rgbGreen, colour.rgbBlue);
    drawer.SetTextBkMode(1);
    if (shadowOffset)
        drawer.SetShadowOffset(shadowOffset, shadowOffset);
    if (rect)
        drawer.SetRect(rect->left, rect->top, rect->right, rect->bottom);
    drawer.Draw(text);
    return 1;
}

CDirectSurf* PageSurface(CVirtPage* page)
{
    return page ? page->GetSurface() : nullptr;
}

int DrawQorText(CDirectSurf* surface, const char* text, tagRECT* rect, const char* font, int sizeX, int sizeY,
    unsigned long colour, unsigned char alpha, int shadowDx, int shadowDy, unsigned long shadowColour,
    unsigned char shadowAlpha, int lineSpacing, unsigned int flags, int extraAdvance)
{
    // Also catches a page or image without a surface, which PageSurface and GetSurface report as
    // null.
    if (!surface || !rect)
        return 0;
    QorDrawText(surface, text, *rect, font, sizeX, sizeY, colour, alpha, shadowDx, shadowDy, shadowColour,
        shadowAlpha, lineSpacing, flags, extraAdvance);
    return 1;
}

} // namespace

int Utils_DrawTextToPages(const char* text, const char* font, int size, RGBQUAD colour, unsigned int format,
    tagRECT* rect, bool shadow, bool noVCentre)
{
    if (!text || !*text || !font)
        return 0;
    // A missing page manager is not an error here: nothing is drawn and the result is still 1. The
    // results of DrawSysText are dropped as well.
    if (g_Kez.GetPageMgr()) {
        DrawSysText(PageSurface(g_Kez.GetPageMgr()->GetWorkPage()), text, font, size, colour, format, rect,
            shadow ? 2 : 0, noVCentre);
        DrawSysText(PageSurface(g_Kez.GetPageMgr()->GetBackPage()), text, font, size, colour, format, rect,
            shadow ? 2 : 0, noVCentre);
    }
    return 1;
}

int Utils_DrawTextToPagesIncludingSysMemCopy(const char* text, const char* font, int size, RGBQUAD colour,
    unsigned int format, tagRECT* rect, bool shadow, bool noVCentre)
{
    if (!text || !*text || !font)
        return 0;
    if (g_Kez.GetPageMgr())
        DrawSysText(PageSurface(g_Kez.GetPageMgr()->GetWorkPage()), text, font, size, colour, format, rect,
            shadow ? 2 : 0, noVCentre);
    return 1;
}

int Utils_DrawTextToImage(CImage* image, const char* text, const char* font, int size, RGBQUAD colour,
    unsigned int format, tagRECT* rect, bool shadow, bool noVCentre)
{
    if (!image || !text || !*text || !font)
        return 0;
    // The shadow offset is 1 on images, where the page functions use 2.
    DrawSysText(image->GetSurface(), text, font, size, colour, format, rect, shadow ? 1 : 0, noVCentre);
    return 1;
}

int Utils_DrawTextToImageIncludingSysMemCopy(CImage* image, const char* text, const char* font, int size,
    RGBQUAD colour, unsigned int format, tagRECT* rect, bool shadow, bool noVCentre)
{
    return Utils_DrawTextToImage(image, text, font, size, colour, format, rect, shadow, noVCentre);
}

int Utils_DrawQorTextToPages(const char* text, tagRECT* rect, const char* font, int sizeX, int sizeY,
    unsigned long colour, unsigned char alpha, int shadowDx, int shadowDy, unsigned long shadowColour,
    unsigned char shadowAlpha, int lineSpacing, unsigned int flags, int extraAdvance)
{
    CPageMgr* pages = g_Kez.GetPageMgr();
    if (!pages)
        return 0;
    // The work page comes first and the loop stops at the first failure, so a result of 0 can
    // still leave text on the work page.
    for (CVirtPage* page : { pages->GetWorkPage(), pages->GetBackPage() })
        if (!DrawQorText(PageSurface(page), text, rect, font, sizeX, sizeY, colour, alpha, shadowDx, shadowDy,
                shadowColour, shadowAlpha, lineSpacing, flags, extraAdvance))
            return 0;
    return 1;
}

// While set, the overload taking a QorFontInfo_struct hands its text here and draws nothing. The
// overload with separate font arguments does not look at it.
void (*g_tapDrawTextToPages)(
    const char* text, const tagRECT& rect, const QorFontInfo_struct& font, int extraAdvance)
    = nullptr;

int Utils_DrawQorTextToPages(const char* text, tagRECT* rect, QorFontInfo_struct* info, int extraAdvance)
{
    if (!info || !text || !rect)
        return 0;
    // Tested before anything touches the engine, so the hook works without pages.
    if (g_tapDrawTextToPages) {
        g_tapDrawTextToPages(text, *rect, *info, extraAdvance);
        return 1;
    }
    return Utils_DrawQorTextToPages(text, rect, info->m_szName, info->m_nSizeX, info->m_nSizeY,
        info->m_dwColour, (unsigned char)info->m_nAlpha, info->m_nShadowDx, info->m_nShadowDy,
        info->m_dwShadowColour, (unsigned char)info->m_nShadowAlpha, 0, info->m_uFlags, extraAdvance);
}

int Utils_DrawQorTextToImage(CImage* image, const char* text, tagRECT* rect, const char* font, int sizeX,
    int sizeY, unsigned long colour, unsigned char alpha, int shadowDx, int shadowDy,
    unsigned long shadowColour, unsigned char shadowAlpha, int lineSpacing, unsigned int flags,
    int extraAdvance)
{
    if (!image)
        return 0;
    return DrawQorText(image->GetSurface(), text, rect, font, sizeX, sizeY, colour, alpha, shadowDx, shadowDy,
        shadowColour, shadowAlpha, lineSpacing, flags, extraAdvance);
}

int Utils_DrawQorTextToImage(
    CImage* image, const char* text, tagRECT* rect, QorFontInfo_struct* info, int extraAdvance)
{
    if (!image || !info)
        return 0;
    return Utils_DrawQorTextToImage(image, text, rect, info->m_szName, info->m_nSizeX, info->m_nSizeY,
        info->m_dwColour, (unsigned char)info->m_nAlpha, info->m_nShadowDx, info->m_nShadowDy,
        info->m_dwShadowColour, (unsigned char)info->m_nShadowAlpha, 0, info->m_uFlags, extraAdvance);
}

namespace {

// One piece of text with its own place and format flags, so that several pieces can share one
// bitmap and one font. A null sText marks a piece to skip.
struct TextPart {
    const char* sText;
    tagRECT rect;
    unsigned int uFlags;
};

// With keepAlpha only the colours turn black and the bitmap's alpha stays. Otherwise the alpha is
// set to 255 along with them.
void PaintBlack(CxImage& work, bool keepAlpha)
{
    RGBQUAD black = { 0, 0, 0, 255 };
    for (long y = 0; y < (long)work.GetHeight(); y++)
        for (long x = 0; x < (long)work.GetWidth(); x++)
            work.SetPixelColor(x, y, black, !keepAlpha);
}

// Coverage mode draws text and shadow in solid white, so the result shows only where ink falls,
// whatever the real colours are. Place, font, sizes and shadow offsets have to match in both
// modes, or the mask would not fit the coloured text.
void DrawParts(CxImage& work, const TextPart* parts, int count, const QorFontInfo_struct& info, bool coverage)
{
    for (int i = 0; i < count; i++) {
        if (!parts[i].sText)
            continue;
        const tagRECT& r = parts[i].rect;
        if (coverage)
            QorDrawText(&work, parts[i].sText, r.left, r.top, r.right, r.bottom, info.m_szName, info.m_nSizeX,
                info.m_nSizeY, 0xFFFFFF, 255, info.m_nShadowDx, info.m_nShadowDy, 0xFFFFFF, 255, 0,
                parts[i].uFlags, 0);
        else
            QorDrawText(&work, parts[i].sText, r.left, r.top, r.right, r.bottom, info.m_szName, info.m_nSizeX,
                info.m_nSizeY, info.m_dwColour, (unsigned char)info.m_nAlpha, info.m_nShadowDx,
                info.m_nShadowDy, info.m_dwShadowColour, (unsigned char)info.m_nShadowAlpha, 0,
                parts[i].uFlags, 0);
    }
}

// Works in two passes over one bitmap: white text on black supplies the alpha, then the text is
// drawn again in its real colours over black with that alpha kept. A single pass could not tell
// dark text from the black background.
bool DrawTransparent(CImage* image, const TextPart* parts, int count, const QorFontInfo_struct& info)
{
    CDirectSurf* target = image->GetSurface();
    CDirectDrawMgr* draw = g_Kez.GetDirectDrawMgr();
    if (!target || !draw)
        return false;
    target->CreateAlphaMask(255);
    int w = image->GetWidth(), h = image->GetHeight();
    CxImage work;
    if (!work.Create((unsigned long)w, (unsigned long)h, 24) || !work.AlphaCreate())
        return false;
    PaintBlack(work, false);
    DrawParts(work, parts, count, info, true);
    // Has to run between the passes, while the bitmap still holds white on black; the next
    // PaintBlack wipes those colours. The last four arguments cover the bitmap with inclusive
    // corners, 0 to w - 1 and 0 to h - 1.
    QorComputeMaskFromColor(work, 1, 1, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0, 255, 255, 255, 0, 0, w - 1, h - 1);
    PaintBlack(work, true);
    DrawParts(work, parts, count, info, false);
    // The surface is made from the CxImage object itself: the pointer is to the object and the
    // length is the object's size, not that of its pixels.
    CDirectSurf* temp = draw->AddOffscreenSurface((BYTE*)&work, 10, (DWORD)sizeof(work), 0, SURF_NO_COLORKEY);
    if (!temp)
        return false;
    target->BltCopyAlphaMask(nullptr, temp, nullptr);
    // The surface only carries the bitmap over to the target, so it is removed as soon as the copy
    // is done.
    draw->RemoveSurface(temp);
    return true;
}

} // namespace

bool Utils_DrawQorTextToTransparentImage(const char* text, CImage* image, QorFontInfo_struct* info)
{
    if (!text || !image || !info)
        return false;
    // The corners are inclusive: a 200 by 50 image gives 0, 0, 199, 49.
    TextPart part = { text, { 0, 0, image->GetWidth() - 1, image->GetHeight() - 1 }, info->m_uFlags };
    return DrawTransparent(image, &part, 1, *info);
}

bool Utils_DrawQorLeftMidRightTextToTransparentImage(const char* left, const char* mid, const char* right,
    tagRECT* leftRect, tagRECT* midRect, tagRECT* rightRect, unsigned int leftFormat, unsigned int midFormat,
    unsigned int rightFormat, CImage* image, QorFontInfo_struct* info)
{
    if (!image || !info)
        return false;
    // A text without its rectangle cannot be placed and is skipped like a null one.
    TextPart parts[3] = {
        { leftRect ? left : nullptr, leftRect ? *leftRect : tagRECT { 0, 0, 0, 0 }, leftFormat },
        { midRect ? mid : nullptr, midRect ? *midRect : tagRECT { 0, 0, 0, 0 }, midFormat },
        { rightRect ? right : nullptr, rightRect ? *rightRect : tagRECT { 0, 0, 0, 0 }, rightFormat },
    };
    // Each piece uses its own format flags, and info->m_uFlags is not read on this path. Drawing
    // all three in one call matters, because separate calls would each copy a whole bitmap over
    // the previous text.
    return DrawTransparent(image, parts, 3, *info);
}

namespace {

// The width of text on one line at size; 0 when there is no font to measure with.
int LineWidth(const char* text, const char* font, int size)
{
    // These are both input and output: the box goes in far wider than a line of text should need,
    // and the report mode puts the text's real bounds back. With a null surface nothing is drawn.
    int l = 0, t = 0, r = 100000, b = 1000;
    if (!g_QorText.Draw((CDirectSurf*)nullptr, text, l, t, r, b, font, 0, size, 0, 255, 1, 1, 0, 0, 0,
            QORTEXT_LEFT | QORTEXT_TOP | QORTEXT_NO_WRAP | QORTEXT_REPORT, 0)
        || r < l)
        return 0;
    return r - l;
}

} // namespace

// Removes one whole UTF-8 character by stepping back over its continuation bytes: "é" is two
// bytes, and both go. Spaces left at the end go too, so "to b" becomes "to" and dots added later
// follow a word directly. An empty string stays empty.
void Utils_DropLastChar(std::string* text)
{
    size_t n = text->empty() ? 0 : text->size() - 1;
    while (n > 0 && ((unsigned char)(*text)[n] & 0xC0) == 0x80)
        n--;
    text->resize(n);
    while (!text->empty() && text->back() == ' ')
        text->pop_back();
}

// The sizes are tried in the order given and the last one is used for cutting, so they should run
// from largest to smallest. A null text counts as empty, and with no sizes the text comes back
// uncut with *size 0.
std::string Utils_FitOneLine(const char* text, const char* font, const int* sizes, int count, int width, int* size)
{
    std::string cut = text ? text : "";
    *size = count > 0 ? sizes[0] : 0;
    // With sizes 30, 24 and 18, a width of 200 and measured widths of 260, 220 and 180, size 18 is
    // chosen and the text stays whole. Without a font LineWidth gives 0, so the first size is
    // taken.
    for (int i = 0; i < count; i++)
        if (LineWidth(cut.c_str(), font, sizes[i]) <= width) {
            *size = sizes[i];
            return cut;
        }
    if (count <= 0)
        return cut;
    *size = sizes[count - 1];
    // The dots are measured together with the text, so the result fits as a whole. If even the
    // dots alone are too wide, the loop ends with an empty text and "..." is returned anyway.
    while (!cut.empty() && LineWidth((cut + "...").c_str(), font, *size) > width) {
        Utils_DropLastChar(&cut);
    }
    return cut + "...";
}
