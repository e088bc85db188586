// Numbers painted from digit glyphs into the screen pages.
#include "game/puzzle/PatNum.h"

#include <cstdio>
#include <cstring>

#include "core/kit/LittleEndian.h"
#include "engine/FixedMgr.h"
#include "engine/Image.h"
#include "engine/ImageMgr.h"
#include "engine/ImageSet.h"
#include "engine/Kez.h"
#include "game/puzzle/SaveBytes.h"
#include "game/kit/Sounds.h"
#include "game/kit/UtilsSprites.h"
#include "game/kit/ShellGlobals.h"
#include "core/kit/UtilsNumbers.h"

namespace {

// Shown before the first SetNumber, so that the first call always draws.
const int kUnsetValue = 898989;
// Room for 127 characters and a closing zero. It is part of the saved layout, so changing it
// changes the size of every saved display.
const int kNameSize = 128;
// The most pad places a saved display may ask for: an int has at most 11 characters.
const int kMaxSavedPad = 32;

unsigned char* Put32(unsigned char* p, int v)
{
    return PutInt32(p, v);
}

// Returns the position just past the value, so reads can be chained in the order Put32 wrote them.
unsigned char* Get32(unsigned char* p, int* v)
{
    *v = GetInt32(p);
    return p + 4;
}

CImageSet* FindSet(const char* name)
{
    if (!name || !name[0] || !g_Kez.GetImageMgr())
        return nullptr;
    return g_Kez.GetImageMgr()->GetImageSet(name);
}

} // namespace

// Clear does not touch m_nValue, so it is set here. The display stays hidden until Init or Load
// gives it other flags.
CPatNum::CPatNum()
{
    m_nValue = 0;
    Clear();
}

CPatNum::~CPatNum()
{
    Term();
}

void CPatNum::Clear()
{
    // The set belongs to the engine, which may have dropped it by the time this display is saved
    // again: a cleared display names no set.
    m_pImageSet = nullptr;
    m_nDigitWidth = 0;
    m_nFlags = PATNUM_HIDDEN;
    m_nX = 0;
    m_nY = 0;
    m_nPadWidth = 0;
    m_nSpacing = 0;
    m_nEraseX = 0;
    m_nEraseY = 0;
    m_pEraseImage = nullptr;
    // Frames 0 to 9 are the digits; these three follow them in the set.
    m_nSeparatorFrame = 11;
    m_nSuffixFrame = 10;
    m_nPrefixFrame = 12;
}

void CPatNum::Term()
{
    Clear();
}

// On failure the position and flags are already stored. Without a set, Draw returns false and
// PaintFrame paints nothing.
bool CPatNum::Init(const char* setName, int x, int y, int padWidth, int flags)
{
    Term();
    m_nValue = kUnsetValue;
    m_nX = x;
    m_nY = y;
    m_nPadWidth = padWidth;
    m_nSpacing = 0;
    m_nFlags = flags;
    m_pImageSet = FindSet(setName);
    if (!m_pImageSet) {
        fprintf(stderr, "number display: no image set \"%s\"\n", setName ? setName : "(null)");
        return false;
    }
    CImage* zero = m_pImageSet->GetImage(0);
    if (!zero) {
        fprintf(stderr, "number display: image set \"%s\" has no frame 0\n", setName);
        return false;
    }
    // DrawOld uses this width for pad cells that have no picture of their own.
    m_nDigitWidth = zero->GetWidth();
    return true;
}

// An unchanged value is not redrawn, so pass force after the page beneath the number has been
// repainted.
bool CPatNum::SetNumber(int value, bool force)
{
    if (value == m_nValue && !force)
        return true;
    m_nValue = value;
    return Draw();
}

// m_nDigitWidth stays as Init measured it. An unknown name leaves the display without a set, not
// with the old one.
bool CPatNum::SetImageSet(const char* name)
{
    m_pImageSet = FindSet(name);
    return m_pImageSet != nullptr;
}

// A missing picture leaves the earlier erase settings in place.
bool CPatNum::SetEraseInfo(int x, int y, const char* setName, int frame)
{
    CImageSet* set = FindSet(setName);
    CImage* image = set ? set->GetImage(frame) : nullptr;
    if (!image)
        return false;
    m_pEraseImage = image;
    m_nEraseX = x;
    m_nEraseY = y;
    return true;
}

// Tiles are centred on (x, y), which is why Draw steps from glyph to glyph by half widths.
void CPatNum::PaintFrame(int x, int y, int frame) const
{
    if (m_pImageSet && g_Kez.GetFixedMgr())
        g_Kez.GetFixedMgr()->AddTile(x, y, m_pImageSet, frame, 0);
}

// The erase picture comes first. Without one, the old renderer covers its pad cells with the
// suffix frame, going right from the anchor, and the newer one has nothing to erase.
bool CPatNum::Erase()
{
    if (IsFlagSet(PATNUM_NOERASE))
        return true;
    if (m_pEraseImage) {
        if (g_Kez.GetFixedMgr())
            g_Kez.GetFixedMgr()->AddTile(m_nEraseX, m_nEraseY, m_pEraseImage, 0);
    } else if (IsFlagSet(PATNUM_OLDRENDER)) {
        int x = m_nX;
        for (int i = 0; i < m_nPadWidth; i++) {
            PaintFrame(x, m_nY, m_nSuffixFrame);
            x += FrameWidth(m_nSuffixFrame) + m_nSpacing;
        }
    }
    return true;
}

// Spaces come from padded printing and are shown as zeros. S and P are the marks Draw adds for the
// suffix and prefix glyphs. Anything else, such as a minus sign, gives -1 and is not painted.
int CPatNum::FrameForChar(char c) const
{
    if (c == ' ')
        c = '0';
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c == ',')
        return m_nSeparatorFrame;
    if (c == 'S')
        return m_nSuffixFrame;
    if (c == 'P')
        return m_nPrefixFrame;
    return -1;
}

int CPatNum::FrameWidth(int frame) const
{
    CImage* image = m_pImageSet ? m_pImageSet->GetImage(frame) : nullptr;
    return image ? image->GetWidth() : 0;
}

int CPatNum::CalcImageWidthForChar(char c) const
{
    if (!m_pImageSet || !m_pImageSet->GetImage(0))
        return 0;
    int frame = FrameForChar(c);
    // A character without a glyph takes the width of frame 0, so a minus sign leaves a gap as wide
    // as a zero.
    return FrameWidth(frame < 0 ? 0 : frame) + m_nSpacing;
}

int CPatNum::CalcImageWidthForString(const char* s) const
{
    if (!s || !m_pImageSet || !m_pImageSet->GetImage(0))
        return 0;
    int total = 0;
    for (; *s; s++)
        total += CalcImageWidthForChar(*s);
    return total;
}

bool CPatNum::Draw()
{
    if (IsFlagSet(PATNUM_OLDRENDER))
        return DrawOld();
    if (!m_pImageSet)
        return false;
    // Reports success although nothing is painted; SetNumber has stored the value by then.
    if (IsFlagSet(PATNUM_HIDDEN))
        return true;
    if (m_pEraseImage)
        Erase();

    char number[40];
    // Commas win over padding. With a pad width of 5, 42 is printed as three spaces and 42, and
    // the spaces are later painted as zeros: 00042.
    if (IsFlagSet(PATNUM_COMMAS))
        Utils_FormatNumberStringWithCommas(number, m_nValue, nullptr);
    else if (IsFlagSet(PATNUM_ZEROPAD) && m_nPadWidth > 0)
        snprintf(number, sizeof(number), "%*i", m_nPadWidth, m_nValue);
    else
        snprintf(number, sizeof(number), "%i", m_nValue);
    if (IsFlagSet(PATNUM_SUFFIX))
        strncat(number, "S", sizeof(number) - strlen(number) - 1);
    char text[48];
    snprintf(text, sizeof(text), IsFlagSet(PATNUM_PREFIX) ? "P%s" : "%s", number);

    int len = (int)strlen(text);
    if (len == 0)
        return true;
    int total = CalcImageWidthForString(text);
    int x = m_nX;
    // For three glyphs 20 wide with no spacing and an anchor of 100, the total is 60. Centred,
    // they stand at 80, 100 and 120; right-aligned, at 60, 80 and 100, so the last glyph's centre
    // is on the anchor.
    if (IsFlagSet(PATNUM_CENTER))
        x = m_nX - total / 2 + CalcImageWidthForChar(text[0]) / 2;
    else if (IsFlagSet(PATNUM_RIGHT))
        x = m_nX - total + CalcImageWidthForChar(text[len - 1]);

    // Leading zeros of a non-zero value are skipped unless the number is zero-padded.
    bool onlyZeros = true;
    for (int i = 0; i < len; i++) {
        char c = text[i] == ' ' ? '0' : text[i];
        if (c != '0')
            onlyZeros = false;
        if (onlyZeros && m_nValue != 0 && !IsFlagSet(PATNUM_ZEROPAD))
            continue;
        int frame = FrameForChar(c);
        if (frame >= 0)
            PaintFrame(x, m_nY, frame);
        // From one centre to the next is half of each neighbour: widths of 20 and 10 give a step
        // of 15. The last character has no neighbour to measure.
        if (i < len - 1)
            x += CalcImageWidthForChar(c) / 2 + CalcImageWidthForChar(text[i + 1]) / 2;
    }
    return true;
}

// The first renderer: whole glyph widths from the anchor, the pad cells before the digits when
// right-aligned and after them otherwise.
bool CPatNum::DrawOld()
{
    if (!m_pImageSet)
        return false;
    if (IsFlagSet(PATNUM_HIDDEN))
        return true;
    if (m_pEraseImage)
        Erase();
    char text[24];
    snprintf(text, sizeof(text), "%i", m_nValue);
    int digits = (int)strlen(text);
    // Pad cells show zeros when zero-padded, or the suffix frame when there is an erase picture;
    // otherwise -1 leaves them empty.
    int padFrame = IsFlagSet(PATNUM_ZEROPAD) ? 0 : (m_pEraseImage ? m_nSuffixFrame : -1);
    // With a pad width of 5, 42 gets 3 pad cells. With a pad width of 3, 1234 does not fit, so 3
    // pad cells are drawn and no digits. A minus sign counts as a digit here.
    bool tooLong = m_nPadWidth > 0 && digits > m_nPadWidth;
    int pads = tooLong ? m_nPadWidth : (m_nPadWidth > digits ? m_nPadWidth - digits : 0);
    int x = m_nX;
    // Shares x by reference with the digit loop, so whichever runs second continues where the
    // first stopped.
    auto paintPads = [&]() {
        for (int i = 0; i < pads; i++) {
            if (padFrame >= 0)
                PaintFrame(x, m_nY, padFrame);
            x += (padFrame >= 0 ? FrameWidth(padFrame) : m_nDigitWidth) + m_nSpacing;
        }
    };
    if (IsFlagSet(PATNUM_RIGHT))
        paintPads();
    if (!tooLong)
        for (int i = 0; i < digits; i++) {
            int frame = FrameForChar(text[i]);
            if (frame >= 0)
                PaintFrame(x, m_nY, frame);
            x += FrameWidth(frame < 0 ? 0 : frame) + m_nSpacing;
        }
    if (!IsFlagSet(PATNUM_RIGHT))
        paintPads();
    return true;
}

// The set is stored by name because its pointer means nothing in a later run. The erase picture is
// not stored, and Load leaves m_pEraseImage as it finds it.
unsigned char* CPatNum::Save(unsigned char* out) const
{
    if (!out)
        return nullptr;
    unsigned char* p = out;
    int fields[12] = { m_nFlags, m_nValue, m_nDigitWidth, m_nX, m_nY, m_nPadWidth, m_nSpacing, m_nEraseX,
        m_nEraseY, m_nSeparatorFrame, m_nSuffixFrame, m_nPrefixFrame };
    for (int v : fields)
        p = Put32(p, v);
    // Zeroing the whole field first keeps stray bytes out of the save and guarantees the closing
    // zero after at most 127 characters.
    memset(p, 0, kNameSize);
    if (m_pImageSet && m_pImageSet->GetName())
        strncpy((char*)p, m_pImageSet->GetName(), kNameSize - 1);
    return p + kNameSize;
}

// No length is passed, so the caller must have PATNUM_SAVE_SIZE bytes ready at in. Nothing is
// drawn, and since the value comes back too, SetNumber with that same value needs force to paint
// it.
unsigned char* CPatNum::Load(unsigned char* in)
{
    if (!in)
        return nullptr;
    unsigned char* p = in;
    int* fields[12] = { &m_nFlags, &m_nValue, &m_nDigitWidth, &m_nX, &m_nY, &m_nPadWidth, &m_nSpacing,
        &m_nEraseX, &m_nEraseY, &m_nSeparatorFrame, &m_nSuffixFrame, &m_nPrefixFrame };
    for (int* v : fields)
        p = Get32(p, v);
    // Positions, widths and the pad count feed the drawing sums and loops: held to the page.
    m_nX = SavedClamp(m_nX, -kSavedPageMargin, kSavedPageWidth + kSavedPageMargin);
    m_nEraseX = SavedClamp(m_nEraseX, -kSavedPageMargin, kSavedPageWidth + kSavedPageMargin);
    m_nY = SavedClamp(m_nY, -kSavedPageMargin, kSavedPageHeight + kSavedPageMargin);
    m_nEraseY = SavedClamp(m_nEraseY, -kSavedPageMargin, kSavedPageHeight + kSavedPageMargin);
    m_nDigitWidth = SavedClamp(m_nDigitWidth, 0, kSavedPageWidth);
    m_nSpacing = SavedClamp(m_nSpacing, -kSavedPageWidth, kSavedPageWidth);
    // The limit of 32 also keeps a padded number and its suffix within Draw's 40-character buffer.
    m_nPadWidth = SavedClamp(m_nPadWidth, 0, kMaxSavedPad);
    char name[kNameSize];
    memcpy(name, p, kNameSize);
    // The saved bytes may lack a closing zero, and FindSet needs a proper string.
    name[kNameSize - 1] = 0;
    // With the engine not running, or no set of that name, the display is left without one and
    // Draw returns false.
    m_pImageSet = (name[0] && g_Kez.IsValid()) ? FindSet(name) : nullptr;
    return p + kNameSize;
}
// 12 fields of 4 bytes and 128 for the name make 176. A new field must go into the arrays of both
// Save and Load, at the same place.
static_assert(12 * 4 + 128 == PATNUM_SAVE_SIZE, "the number display's saved block");
