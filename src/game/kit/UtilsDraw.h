// The toolbox's drawing outside the sprite engine: images copied into images, screen images put back
// on both pages (erasers of text and counters), the screen darkened behind a panel, pictures tiled
// over the screen or into an image. Whatever must stay on screen while sprites move over it is drawn
// on the work page and on the back page, which restores the work page after every frame.
#pragma once
#include <string>

#include "platform/win/Rect.h"
#include "platform/win/WinTypes.h"

class CImage;

// Image to image. Centred forms put the source's centre on (x, y), halves truncated. Each returns 0
// when an image or its surface is missing, else 1 (the alpha copies: whether the copy worked).
int Utils_ImageToImageBlit(CImage* dst, CImage* src, int x, int y);
int Utils_ImageToImageBlitTrans(CImage* dst, CImage* src, int x, int y);
// The whole source over the whole destination, opaque (no colour key).
int Utils_ImageToImageBlitTrans(CImage* dst, CImage* src);
// A constant-level blend: 0 copies the source, 255 leaves the destination.
int Utils_ImageToImageBlitTransWithAlpha(CImage* dst, CImage* src, int x, int y, int level);
int Utils_ImageToImageBlitTrans(CImage* dst, tagRECT* dstRect, CImage* src, tagRECT* srcRect);
int Utils_ImageToImageBlit(CImage* dst, tagRECT* dstRect, CImage* src, tagRECT* srcRect);
// Colour and alpha copied without blending.
int Utils_ImageToImageBlitCopyAlphaMask(CImage* dst, CImage* src, int x, int y);
int Utils_ImageToImageBlitCopyAlphaMask(CImage* dst, tagRECT* dstRect, CImage* src, tagRECT* srcRect);

// Without withAlpha a same-size CImage::Copy; with it the destination gains an opaque alpha channel
// and takes the source's colour and alpha.
int Utils_ImageCopy(CImage* dst, CImage* src, bool withAlpha);
// CImage::Copy, then optionally an opaque alpha channel (createAlpha) and the source's alpha
// (copyAlpha), whose copy decides the result.
int Utils_CopyImage(CImage* dst, CImage* src, bool copyAlpha, bool createAlpha);
// The rectangle of a screen-sized image onto the same rectangle of the work and back pages.
int Utils_ScreenImageToPagesBlit(CImage* image, tagRECT* rect);
// The same, for a picture only drawn when the screen is painted whole: its decoded surface then
// goes, since the pages hold the picture, and a repaint decodes it again from the archive (a
// picture made in memory stays).
int Utils_ScreenPictureToPagesOnce(CImage* image, tagRECT* rect);

// Brightness of the work page, then the back page: 100 unchanged, lower darker.
int Utils_Darken(int percent);
int Utils_DarkenRect(tagRECT* rect, int percent);

// The 1024 x 768 screen covered with fixed tiles of the picture, from the top-left corner.
void Utils_TileImage(CImage* image);
void Utils_TileImage(const char* setName, int frame);
// The rectangle of dst filled with copies of src from its top-left corner; edge tiles are cut.
int Utils_TileImageToImage(CImage* dst, tagRECT* rect, CImage* src);

struct QorFontInfo_struct;

// System-style text: font name and pixel size, colour (red in bits 16-23, blue in 0-7), DT-style
// format, shadow (2, 2 on pages, 1, 1 on images) and vertical centring unless noVCentre. 1 once
// drawn; 0 for a null or empty text, a null font name or (images) a null image. A page without a
// surface is skipped.
int Utils_DrawTextToPages(const char* text, const char* font, int size, RGBQUAD colour, unsigned int format,
    tagRECT* rect, bool shadow, bool noVCentre);
// The work page only.
int Utils_DrawTextToPagesIncludingSysMemCopy(const char* text, const char* font, int size, RGBQUAD colour,
    unsigned int format, tagRECT* rect, bool shadow, bool noVCentre);
int Utils_DrawTextToImage(CImage* image, const char* text, const char* font, int size, RGBQUAD colour,
    unsigned int format, tagRECT* rect, bool shadow, bool noVCentre);
int Utils_DrawTextToImageIncludingSysMemCopy(CImage* image, const char* text, const char* font, int size,
    RGBQUAD colour, unsigned int format, tagRECT* rect, bool shadow, bool noVCentre);

// The text renderer's own form: sizes and extra advance in 1/64 pixel, colours 0x00BBGGRR. 1 when
// drawn, 0 when a target surface is missing (pages: as soon as one has none).
int Utils_DrawQorTextToPages(const char* text, tagRECT* rect, const char* font, int sizeX, int sizeY,
    unsigned long colour, unsigned char alpha, int shadowDx, int shadowDy, unsigned long shadowColour,
    unsigned char shadowAlpha, int lineSpacing, unsigned int flags, int extraAdvance);
int Utils_DrawQorTextToPages(const char* text, tagRECT* rect, QorFontInfo_struct* info, int extraAdvance);
// While set, the font-record form above hands its text here instead of drawing it, which is how
// tests read what a screen wrote.
extern void (*g_tapDrawTextToPages)(
    const char* text, const tagRECT& rect, const QorFontInfo_struct& font, int extraAdvance);
int Utils_DrawQorTextToImage(CImage* image, const char* text, tagRECT* rect, const char* font, int sizeX,
    int sizeY, unsigned long colour, unsigned char alpha, int shadowDx, int shadowDy,
    unsigned long shadowColour, unsigned char shadowAlpha, int lineSpacing, unsigned int flags,
    int extraAdvance);
int Utils_DrawQorTextToImage(
    CImage* image, const char* text, tagRECT* rect, QorFontInfo_struct* info, int extraAdvance);

// Builds an image whose text carries its own transparency: the text's shape (and shadow) from a
// white coverage pass becomes the alpha, the second pass gives the colours. True when the image
// received the text. Meant for images built once and shown as sprites.
bool Utils_DrawQorTextToTransparentImage(const char* text, CImage* image, QorFontInfo_struct* info);
// The same for up to three texts (a null text is skipped), each in its rectangle with its format.
bool Utils_DrawQorLeftMidRightTextToTransparentImage(const char* left, const char* mid, const char* right,
    tagRECT* leftRect, tagRECT* midRect, tagRECT* rightRect, unsigned int leftFormat, unsigned int midFormat,
    unsigned int rightFormat, CImage* image, QorFontInfo_struct* info);

// Takes one whole UTF-8 character off the end of *text, then any blanks left before it: a text cut
// to fit never ends inside a letter or on a space.
void Utils_DropLastChar(std::string* text);

// A name or label for one line of width pixels in font: the first of the count sizes (largest
// first) that keeps it whole, else the last with the text cut to whole characters and "...". The
// size goes to *size. Measured as the text library lays a line out; whole at the first size when
// there is no font to measure with.
std::string Utils_FitOneLine(const char* text, const char* font, const int* sizes, int count, int width, int* size);
