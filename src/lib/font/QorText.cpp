// The text renderer: the font registry and the layout of a text block, which splits it into lines,
// wraps them to the rectangle, places the block and hands each line to its font.
#include "lib/font/QorText.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <strings.h>

#include "lib/font/QorFont.h"
#include "lib/info/QorInfo.h"
#include "core/rez/QorRez.h"

// Turns UTF-8 strings into placed lines of glyphs, using fonts registered by name. Init loads the
// fonts into m_lstFonts and picks m_pDefaultFont, and Term frees them. The long Draw does the
// layout, and the other Draw and DrawByID overloads forward to it: the text becomes UTF-32,
// SplitLines cuts it at breaks, WrapLine cuts lines that are too wide, and the lines are then
// positioned and passed to CQorFont::Draw one by one. A font must be registered before a Draw can
// succeed. Each layout leaves its line count and overflow flag in members, so they describe the
// latest one.
CQorText g_QorText;

namespace {

// Holds a 64-bit coordinate to the int range instead of letting the cast wrap: 3,000,000,000
// becomes 2,147,483,647, which stays far to the right rather than turning negative.
int ToInt(long long v)
{
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : (int)v;
}

// A font's coverage gamma x 1000: the default, and the range an information file may set.
const int kDefaultGamma = 3000;
// As gamma 0.1 this is an exponent of 10 in the coverage table, so a half-covered value of 128
// falls to almost nothing.
const int kMinGamma = 100;
// As gamma 10 this is an exponent of 0.1, which lifts a coverage of 128 to about 238.
const int kMaxGamma = 10000;

// Null comes back for a null string and also when memory runs out; otherwise the caller owns the
// copy and frees it with delete[].
char* CopyString(const char* s)
{
    if (!s)
        return nullptr;
    size_t n = strlen(s);
    char* copy = new (std::nothrow) char[n + 1];
    if (copy)
        memcpy(copy, s, n + 1);
    return copy;
}

// Code points below 32, such as the break that starts a line, do not count, but a space does. A
// null text has nothing drawable.
bool HasDrawable(const unsigned long* text)
{
    for (; text && *text; text++)
        if (*text >= 32)
            return true;
    return false;
}

// Measures text, a line without a drawable character counting as (0, 0, 1, 0).
bool Measure(CQorFont* font, const unsigned long* text, int sizeX, int sizeY, unsigned int flags,
    int extraAdvance, int box[4])
{
    if (!HasDrawable(text)) {
        // The font would leave an inverted box here (INT_MAX to INT_MIN), and subtracting its
        // edges would overflow. This fixed box gives a blank line a width of 1 and a height of 0.
        box[0] = box[1] = box[3] = 0;
        box[2] = 1;
        return true;
    }
    return font->GetBoundingRect(
        text, box[0], box[1], box[2], box[3], sizeX, sizeY, 0, 0, flags, extraAdvance, nullptr, nullptr);
}

typedef CQorText::CLine CLine;

// Lines: a break character ends a line and starts the next one, where it draws nothing. False when
// memory runs out (the lines made so far stay in the list).
bool SplitLines(const unsigned long* text32, CQorBaseList* lines)
{
    const unsigned long* p = text32;
    while (*p) {
        const unsigned long* start = p;
        // The first step is unconditional, so a break at the start is taken into the line it
        // begins and the scan always advances. "a\n\nb" gives three lines, "a", "\n" and "\nb",
        // while "\nab" gives only one.
        do
            p++;
        while (*p && *p != 13 && *p != 10);
        CLine* line = new (std::nothrow) CLine(start, (int)(p - start));
        if (!line || !line->m_pText) {
            delete line;
            return false;
        }
        lines->InsertLast(line);
        // A CR LF or LF CR pair counts as one break: the first character is skipped and the second
        // opens the next line. Reading p[1] is within the text because p[0] is then not the
        // terminator.
        if ((p[0] == 13 && p[1] == 10) || (p[0] == 10 && p[1] == 13))
            p++;
    }
    return true;
}

void FreeLines(CQorBaseList* lines)
{
    // Each line is unlinked before it is freed, so GetFirst never returns a deleted one.
    while (CLine* line = static_cast<CLine*>(lines->GetFirst())) {
        lines->Delete(line);
        delete line;
    }
}

// How a block's lines are measured and wrapped to its width.
struct TextWrap {
    CQorFont* font;
    // In 1/64 pixel, whereas width below is in whole pixels like the measured boxes.
    int sizeX, sizeY;
    unsigned int measureFlags;
    int extraAdvance;
    long width;
    // True lets a line be cut before any character but its first; false allows cuts only at
    // spaces.
    bool charMode;
};

void SetBox(CLine* line, const int box[4])
{
    line->m_nLeft = box[0];
    line->m_nTop = box[1];
    line->m_nRight = box[2];
    line->m_nBottom = box[3];
}

// The line's whole box; false (the box left as it was) when the font cannot measure it.
bool MeasureLine(const TextWrap& w, CLine* line)
{
    int whole[4];
    if (!Measure(w.font, line->m_pText, w.sizeX, w.sizeY, w.measureFlags, w.extraAdvance, whole))
        return false;
    SetBox(line, whole);
    return true;
}

// A line wider than the block: cut back until the text before the cut fits (the cut never reaches
// the line's start) and move the rest to a new line after it. A line that cannot be cut stays
// whole. False only when memory runs out.
bool WrapLine(const TextWrap& w, CQorBaseList* lines, CLine* line)
{
    // Starting at the length makes the first candidate the last character. With "one two three" in
    // word mode the cuts tried are 7 ("one two") and then 3 ("one"); after that the scan reaches 0
    // and the line stays whole.
    int cut = line->m_nLength;
    int box[4];
    bool fits = false;
    for (;;) {
        int next = cut - 1;
        if (!w.charMode)
            while (next > 0 && line->m_pText[next] != 32)
                next--;
        // A cut at 0 would leave an empty line and a tail with the same text, and the caller would
        // then wrap that tail forever.
        if (next <= 0)
            break;
        cut = next;
        // The text is ended at the cut just for the measurement. The character goes back at once,
        // because the backward scan and the copy of the tail still need it.
        unsigned long saved = line->m_pText[cut];
        line->m_pText[cut] = 0;
        bool measured = Measure(w.font, line->m_pText, w.sizeX, w.sizeY, w.measureFlags, w.extraAdvance, box);
        line->m_pText[cut] = saved;
        // A failed measurement counts as no fit, so the line is kept whole and wrapping still
        // reports success.
        if (!measured)
            break;
        if ((long)box[2] - box[0] <= w.width) {
            fits = true;
            break;
        }
    }
    if (!fits)
        return true;
    // In word mode the spaces at the cut are dropped, so the next line does not begin with them:
    // "one  two" cut at 3 resumes at 5. In character mode nothing is dropped and rest equals cut.
    int rest = cut;
    if (!w.charMode)
        while (line->m_pText[rest] == 32)
            rest++;
    // If only spaces followed the cut there is no tail, which avoids a blank extra line.
    if (line->m_pText[rest]) {
        CLine* tail = new (std::nothrow) CLine(line->m_pText + rest, line->m_nLength - rest);
        if (!tail || !tail->m_pText) {
            delete tail;
            return false;
        }
        // Placed directly after this line, the tail is the next one the loop in Draw visits, so it
        // is measured and cut again if it is still too wide.
        lines->InsertAfter(line, tail);
    }
    // This must follow the copying of the tail: in character mode the terminator overwrites the
    // tail's first character.
    line->m_pText[cut] = 0;
    line->m_nLength = cut;
    // The last measurement was of exactly this shortened text, so its box is reused.
    SetBox(line, box);
    return true;
}

} // namespace

// ---- CQorTextFont ----

CQorTextFont::CQorTextFont()
    : m_sName(nullptr)
    , m_pFont(nullptr)
    , m_bWrapOnChars(false)
    , m_pFontBytes(nullptr)
{
}

CQorTextFont::~CQorTextFont()
{
    // The face reads the bytes, so it goes first.
    delete m_pFont;
    // Set only when LoadFont had to take its own copy from the archive; for disk files and
    // in-place views it is null and nothing is freed.
    delete[] m_pFontBytes;
    delete[] m_sName;
}

// ---- CQorText::CLine ----

CQorText::CLine::CLine(const char* text)
    : m_pText(nullptr)
    , m_nLength(0)
    , m_nLeft(0)
    , m_nTop(0)
    , m_nRight(0)
    , m_nBottom(0)
{
    int count = 0;
    m_pText = CQorFont::ConvertUTF8ToUTF32(text, &count);
    if (m_pText) {
        // The converter's count includes the terminator.
        m_nLength = count - 1;
    } else {
        // Invalid UTF-8 becomes an empty line, so m_pText is null only when memory runs out.
        m_pText = new (std::nothrow) unsigned long[1];
        if (m_pText)
            m_pText[0] = 0;
    }
}

// Copies length code points and adds the terminator, so the source may be a stretch in the middle
// of a longer text. On failure m_pText stays null, which SplitLines and WrapLine test for.
CQorText::CLine::CLine(const unsigned long* text, int length)
    : m_pText(nullptr)
    , m_nLength(0)
    , m_nLeft(0)
    , m_nTop(0)
    , m_nRight(0)
    , m_nBottom(0)
{
    m_pText = new (std::nothrow) unsigned long[length + 1];
    if (!m_pText)
        return;
    for (int i = 0; i < length; i++)
        m_pText[i] = text[i];
    m_pText[length] = 0;
    m_nLength = length;
}

CQorText::CLine::~CLine()
{
    delete[] m_pText;
}

// ---- CQorText ----

CQorText::CQorText()
{
    Clear();
}

CQorText::CQorText(CQorInfo* info, CQorRez* rez, const char* fontFolder, bool loadFonts)
{
    // Clear must come first because Init reads m_bInitialised, which has no value yet.
    Clear();
    Init(info, rez, fontFolder, loadFonts);
}

CQorText::~CQorText()
{
    Term();
}

// The folder pointer is overwritten without being freed, so Term deletes the string before calling
// this.
void CQorText::Clear()
{
    m_lstFonts.FastDeleteAll();
    m_pInfo = nullptr;
    m_pRez = nullptr;
    m_pDefaultFont = nullptr;
    m_sFontFolder = nullptr;
    m_bInitialised = false;
    m_nLastNumLines = 0;
    m_bLastExceededMaxX = false;
}

bool CQorText::Init(CQorInfo* info, CQorRez* rez, const char* fontFolder, bool loadFonts)
{
    // A second Init changes nothing and returns false until Term has run.
    if (m_bInitialised)
        return false;
    // Both objects are borrowed: Term drops the pointers without deleting them, and they are used
    // by later loads and text lookups.
    m_pInfo = info;
    m_pRez = rez;
    m_pDefaultFont = nullptr;
    // Without a folder m_sFontFolder stays null, and LoadFont then treats a system font like any
    // other file.
    if (fontFolder && fontFolder[0]) {
        size_t n = strlen(fontFolder);
        bool ends = fontFolder[n - 1] == '/' || fontFolder[n - 1] == '\\';
        // Room for the name, one added slash and the terminator: "fonts" is stored as "fonts/",
        // while "fonts/" is kept as it is.
        m_sFontFolder = new (std::nothrow) char[n + 2];
        if (m_sFontFolder)
            snprintf(m_sFontFolder, n + 2, "%s%s", fontFolder, ends ? "" : "/");
    }
    m_bInitialised = true;
    if (loadFonts) {
        // Entries marked default load first, so an ordinary font becomes the default only if none
        // of them loaded. Neither result is checked: Init succeeds even with no font.
        LoadFontsFromInfoFile(true);
        LoadFontsFromInfoFile(false);
    }
    m_nLastNumLines = 0;
    m_bLastExceededMaxX = false;
    return true;
}

void CQorText::Term()
{
    if (!m_bInitialised)
        return;
    // Pointers handed out by LoadFont and GetFont end here with their fonts.
    while (CQorTextFont* f = static_cast<CQorTextFont*>(m_lstFonts.GetFirst())) {
        m_lstFonts.Delete(f);
        delete f;
    }
    delete[] m_sFontFolder;
    Clear();
}

// Loads the entries whose default mark equals defaultsOnly. No information file counts as success,
// but a file without font entries gives false. A font that fails to load is reported and skipped,
// and the result is still true.
bool CQorText::LoadFontsFromInfoFile(bool defaultsOnly)
{
    if (!m_pInfo)
        return true;
    CQorInfoType* type = m_pInfo->GetType("font");
    if (!type || !type->GetFirstElem())
        return false;
    for (CQorInfoElem* e = type->GetFirstElem(); e; e = e->Next()) {
        const char* file = e->GetVal("file", nullptr);
        bool isDefault = e->GetValBool("default", false);
        if (!file || isDefault != defaultsOnly)
            continue;
        const char* name = e->GetVal("name", nullptr);
        int index = e->GetValInt("index", 0);
        int gamma = e->GetValInt("gamma", kDefaultGamma);
        // 0 keeps its meaning (the font is not loaded); any other gamma outside 0.1 to 10 would turn
        // the coverage curve into infinities or a flat line, so the default stands in for it.
        if (gamma != 0 && (gamma < kMinGamma || gamma > kMaxGamma)) {
            fprintf(stderr, "CQorText: the font \"%s\" has gamma %d, outside %d to %d; %d is used\n",
                name ? name : file, gamma, kMinGamma, kMaxGamma, kDefaultGamma);
            gamma = kDefaultGamma;
        }
        bool system = e->GetValBool("system", false);
        bool wrap = e->GetValBool("wrap_on_chars", false);
        CQorTextFont* font = LoadFont(file, name, system, index, false, wrap, gamma);
        if (font) {
            // Among entries marked default the last one that loads wins; among the others only the
            // first can take the place, and only while it is empty.
            if (isDefault || !m_pDefaultFont)
                m_pDefaultFont = font;
            continue;
        }
        fprintf(stderr, "CQorText: the font \"%s\" (%s) did not load\n", name ? name : "", file);
        const char* altFile = e->GetVal("altfile", nullptr);
        // Alternates are tried only in the pass for ordinary fonts.
        if (defaultsOnly || !altFile)
            continue;
        // Without its own altname the substitute is registered under the name of the font it
        // replaces, so lookups by that name still find it.
        const char* altName = e->GetVal("altname", name);
        font = LoadFont(altFile, altName, e->GetValBool("altsystem", false), index, false, wrap, kDefaultGamma);
        if (font && !m_pDefaultFont)
            m_pDefaultFont = font;
        if (!font)
            fprintf(stderr, "CQorText: the alternate font %s did not load either\n", altFile);
    }
    return true;
}

// Opens a face from disk or from the archive and registers it. With a null name it goes by the
// face's family and style. Nothing is registered on failure, and null is returned; otherwise the
// list owns the entry.
CQorTextFont* CQorText::LoadFont(
    const char* file, const char* name, bool system, int index, bool fromDisk, bool wrapOnChars, int gamma)
{
    if (!file)
        return nullptr;
    char* path = nullptr;
    // A system font is looked up in the font folder on disk, whatever fromDisk says.
    if (system && m_sFontFolder) {
        size_t n = strlen(m_sFontFolder) + strlen(file) + 1;
        path = new (std::nothrow) char[n];
        if (!path)
            return nullptr;
        snprintf(path, n, "%s%s", m_sFontFolder, file);
        fromDisk = true;
    }
    const char* where = path ? path : file;
    CQorTextFont* entry = new (std::nothrow) CQorTextFont();
    CQorFont* font = new (std::nothrow) CQorFont();
    bool ok = entry && font;
    // Without an archive the disk is the only source.
    if (ok && (fromDisk || !m_pRez)) {
        ok = font->Load(where, index, gamma);
    } else if (ok) {
        // A face read in place from the archive costs no copy, and only the glyphs drawn come into
        // memory; the archive stays open until the text library ends.
        long size = -1;
        const void* view = m_pRez->View(where, &size);
        void* bytes = nullptr;
        if (view && size > 0)
            ok = font->Load((const unsigned char*)view, size, index, gamma);
        else if ((ok = m_pRez->Get(where, &bytes, &size, nullptr, nullptr)) && size > 0) {
            // Given to the entry before the face is opened, so that deleting the entry also frees
            // the bytes if opening fails.
            entry->m_pFontBytes = (unsigned char*)bytes;
            ok = font->Load(entry->m_pFontBytes, size, index, gamma);
        } else {
            // Reached when Get fails, or when it succeeds with no bytes.
            delete[](char*) bytes;
            ok = false;
        }
    }
    delete[] path;
    if (ok) {
        if (name) {
            entry->m_sName = CopyString(name);
        } else {
            const char* family = font->GetFamilyName() ? font->GetFamilyName() : "";
            const char* style = font->GetStyleName();
            // Family, a space and the style when there is one, and the terminator. With a null
            // style the "%s" format ignores the extra argument.
            size_t n = strlen(family) + (style ? strlen(style) + 1 : 0) + 1;
            entry->m_sName = new (std::nothrow) char[n];
            if (entry->m_sName)
                snprintf(entry->m_sName, n, style ? "%s %s" : "%s", family, style);
        }
        ok = entry->m_sName != nullptr;
    }
    if (!ok) {
        // The font goes before the entry because its face may be reading the entry's bytes. The
        // entry's m_pFont is still null here, so the font is not deleted twice.
        delete font;
        delete entry;
        return nullptr;
    }
    entry->m_pFont = font;
    entry->m_bWrapOnChars = wrapOnChars;
    m_lstFonts.InsertLast(entry);
    return entry;
}

// The match ignores case and follows registration order, so of two fonts with the same name the
// earlier one is found.
CQorTextFont* CQorText::GetFont(const char* name) const
{
    if (!name)
        return nullptr;
    for (CQorTextFont* f = static_cast<CQorTextFont*>(m_lstFonts.GetFirst()); f; f = f->Next())
        if (f->m_sName && strcasecmp(f->m_sName, name) == 0)
            return f;
    return nullptr;
}

// Lays out the block in the pixel rectangle and draws it on the target given; with no target it
// only measures. With QORTEXT_REPORT the rectangle is replaced by the area the block covers, or
// left inverted when the call stops early.
bool CQorText::Draw(CxImage* image, OpaqueGrafPtr* world, CDirectSurf* surface, const char* text, int& left,
    int& top, int& right, int& bottom, const char* fontName, int sizeX, int sizeY, unsigned long colour,
    unsigned char alpha, int shadowDx, int shadowDy, unsigned long shadowColour, unsigned char shadowAlpha,
    int lineSpacing, unsigned int flags, int extraAdvance)
{
    // The edges are references that a report overwrites below, so the layout works from these
    // copies.
    int rl = left, rt = top, rr = right, rb = bottom;
    bool report = (flags & QORTEXT_REPORT) != 0;
    if (report) {
        left = top = INT_MAX;
        right = bottom = INT_MIN;
    }
    m_bLastExceededMaxX = false;
    if (!text || !text[0] || (sizeX == 0 && sizeY == 0))
        return false;
    // Offsets and sizes can come from an image script: held where no sum below can overflow.
    auto bound = [](int v, int limit) { return v > limit ? limit : v < -limit ? -limit : v; };
    shadowDx = bound(shadowDx, QORTEXT_MAX_OFFSET);
    shadowDy = bound(shadowDy, QORTEXT_MAX_OFFSET);
    lineSpacing = bound(lineSpacing, QORTEXT_MAX_OFFSET);
    // This limit is 64 times the others because the advance is in 1/64 pixel, not whole pixels.
    extraAdvance = bound(extraAdvance, QORTEXT_MAX_OFFSET * 64);
    sizeX = CQorFont::BoundSize(sizeX);
    sizeY = CQorFont::BoundSize(sizeY);
    CQorTextFont* entry = GetFont(fontName);
    // An unknown or null name falls back to the default font.
    if (!entry)
        entry = m_pDefaultFont;
    if (!entry || !entry->m_pFont)
        return false;
    CQorFont* font = entry->m_pFont;
    m_nLastNumLines = 0;
    // Edges given in reverse are exchanged, so the width used for wrapping is not negative.
    if (rl > rr) {
        int t = rl;
        rl = rr;
        rr = t;
    }
    if (rt > rb) {
        int t = rt;
        rt = rb;
        rb = t;
    }
    long width = (long)rr - rl;

    int count = 0;
    unsigned long* text32 = CQorFont::ConvertUTF8ToUTF32(text, &count);
    if (!text32)
        return false;

    CQorBaseList lines;
    bool ok = SplitLines(text32, &lines);

    // The same choice goes into wrapping, vertical measuring and drawing, so that the widths
    // measured match what is drawn.
    unsigned int measureFlags = (flags & QORTEXT_FACE_BOX) ? 0 : QORFONT_TRUE_POSITION;
    TextWrap wrap = { font, sizeX, sizeY, measureFlags, extraAdvance, width,
        entry->m_bWrapOnChars || (flags & QORTEXT_WRAP_ON_CHARS) };
    // Tails inserted by WrapLine are reached through Next, so a long paragraph is cut piece by
    // piece in this one pass. A line that cannot be measured is passed over and keeps its zero
    // box.
    for (CLine* line = static_cast<CLine*>(lines.GetFirst()); line && ok; line = line->Next()) {
        if (!MeasureLine(wrap, line) || (flags & QORTEXT_NO_WRAP)
            || (long)line->m_nRight - line->m_nLeft <= width)
            continue;
        ok = WrapLine(wrap, &lines, line);
    }
    // Spacing and height below are the current size's; a text of nothing but breaks measured nothing.
    unsigned long blank[2] = { 32, 0 };
    int ignored[4];
    if (ok
        && !font->GetBoundingRect(blank, ignored[0], ignored[1], ignored[2], ignored[3], sizeX, sizeY, 0, 0,
            measureFlags, 0, nullptr, nullptr))
        ok = false;
    // Counted after wrapping, so the tails are included.
    int numLines = 0;
    for (CLine* line = static_cast<CLine*>(lines.GetFirst()); line; line = line->Next())
        numLines++;
    m_nLastNumLines = numLines;

    CLine* first = static_cast<CLine*>(lines.GetFirst());
    CLine* last = static_cast<CLine*>(lines.GetLast());
    int b1[4] = { 0, 0, 0, 0 }, bN[4] = { 0, 0, 0, 0 };
    if (ok && first) {
        // Only the top of the first line and the bottom of the last are used from these boxes. By
        // default they follow the ink, so the visible glyphs are what gets aligned.
        unsigned int vFlags = ((flags & QORTEXT_LINE_BOXES) ? 0 : QORFONT_INK_EXTENTS) | measureFlags;
        ok = Measure(font, first->m_pText, sizeX, sizeY, vFlags, extraAdvance, b1);
        if (ok) {
            if (last == first)
                memcpy(bN, b1, sizeof(bN));
            else
                ok = Measure(font, last->m_pText, sizeX, sizeY, vFlags, extraAdvance, bN);
        }
    }
    if (ok && first) {
        // A spacing of 0 means the font's own, brought from 1/64 pixel to whole pixels: 1408 gives
        // 22.
        int g = lineSpacing ? lineSpacing : font->GetLineSpacing() / 64;
        int H = font->GetHeight() / 64;
        // A blank last line measures a bottom of 0, so the font's height stands in to keep its
        // room in the block.
        int lastBottom = HasDrawable(last->m_pText) ? bN[3] : H;
        // Placed in 64 bits and held to int: a rectangle, line count or ink far out draws nothing.
        long long o = (long long)(numLines - 1) * g + lastBottom + shadowDy;
        long long t1 = b1[1];
        long long y;
        // Top wins over bottom, and neither means centred. With o = 57, t1 = 3 and a rectangle
        // from 0 to 100, y is -3 at the top, 43 at the bottom and (100 - 57 - 3) / 2 = 20 in the
        // centre, where the block covers 23 to 77.
        if (flags & QORTEXT_TOP)
            y = rt - t1;
        else if (flags & QORTEXT_BOTTOM)
            y = rb - o;
        else
            y = ((long long)rb - rt - o - t1) / 2 + rt;
        y = ToInt(y);
        // Must come before the loop below, which moves y from line to line.
        if (report) {
            top = ToInt(y + t1);
            bottom = ToInt(y + o);
        }
        // QORFONT_INK_EXTENTS is left out on purpose of the sum above: y is the top of the line
        // box, and the ink starts t1 below it.
        unsigned int drawFlags = ((flags & QORTEXT_HINTED) ? QORFONT_HINTED : 0)
            | ((flags & QORTEXT_SNAP_BOTTOM) ? QORFONT_SNAP_BOTTOM : 0)
            | ((flags & QORTEXT_SNAP_TOP) ? QORFONT_SNAP_TOP : 0) | measureFlags
            | ((flags & QORTEXT_NO_ANTIALIAS) ? QORFONT_NO_ANTIALIAS : 0);
        // Without QORTEXT_CLIP the limits span the whole int range and cut nothing off.
        int cl = INT_MIN, ct = INT_MIN, cr = INT_MAX, cb = INT_MAX;
        if (flags & QORTEXT_CLIP) {
            cl = rl;
            ct = rt;
            cr = rr;
            cb = rb;
        }
        bool target = image || world || surface;
        for (CLine* line = first; line; line = line->Next()) {
            // The shadow's offset is part of the width: a 50-pixel line with a shadow of 2 takes
            // 52, so in a rectangle from 0 to 100 it starts at 48 when set right and at 24 when
            // centred.
            long long w = (long long)line->m_nRight + shadowDx - line->m_nLeft;
            long long x;
            if (flags & QORTEXT_LEFT)
                x = rl;
            else if (flags & QORTEXT_RIGHT)
                x = rr - w;
            else
                x = ((long long)rr - rl - w) / 2 + rl;
            x = ToInt(x);
            // The reported sides grow to hold the widest reach of all the lines.
            if (report) {
                if (x < left)
                    left = (int)x;
                if (x + w > right)
                    right = ToInt(x + w);
            }
            // Happens, for example, with a word too long to cut or with wrapping turned off; it is
            // noted even when only measuring.
            if (x + w > rr)
                m_bLastExceededMaxX = true;
            if (target && HasDrawable(line->m_pText)) {
                // The shadow is drawn first so that the text lies over it.
                if (shadowDx || shadowDy)
                    font->Draw(image, world, surface, line->m_pText, ToInt(x + shadowDx), ToInt(y + shadowDy), sizeX,
                        sizeY, shadowColour, shadowAlpha, drawFlags, extraAdvance, cl, ct, cr, cb);
                font->Draw(image, world, surface, line->m_pText, (int)x, (int)y, sizeX, sizeY, colour, alpha,
                    drawFlags, extraAdvance, cl, ct, cr, cb);
            }
            // Blank lines skip the drawing but still move the next line down.
            y = ToInt(y + g);
        }
    }

    // Failures after the conversion only clear ok, so every such path comes through here and frees
    // the lines and the text.
    FreeLines(&lines);
    delete[] text32;
    // True means the text was laid out; the results of the font's own Draw calls are not part of
    // it.
    return ok && first;
}

// A null surface turns this into a measuring call, which is useful with QORTEXT_REPORT.
bool CQorText::Draw(CDirectSurf* surface, const char* text, int& left, int& top, int& right, int& bottom,
    const char* fontName, int sizeX, int sizeY, unsigned long colour, unsigned char alpha, int shadowDx,
    int shadowDy, unsigned long shadowColour, unsigned char shadowAlpha, int lineSpacing, unsigned int flags,
    int extraAdvance)
{
    return Draw(nullptr, nullptr, surface, text, left, top, right, bottom, fontName, sizeX, sizeY, colour,
        alpha, shadowDx, shadowDy, shadowColour, shadowAlpha, lineSpacing, flags, extraAdvance);
}

bool CQorText::Draw(CxImage* image, const char* text, int& left, int& top, int& right, int& bottom,
    const char* fontName, int sizeX, int sizeY, unsigned long colour, unsigned char alpha, int shadowDx,
    int shadowDy, unsigned long shadowColour, unsigned char shadowAlpha, int lineSpacing, unsigned int flags,
    int extraAdvance)
{
    return Draw(image, nullptr, nullptr, text, left, top, right, bottom, fontName, sizeX, sizeY, colour,
        alpha, shadowDx, shadowDy, shadowColour, shadowAlpha, lineSpacing, flags, extraAdvance);
}

bool CQorText::Draw(OpaqueGrafPtr* world, const char* text, int& left, int& top, int& right, int& bottom,
    const char* fontName, int sizeX, int sizeY, unsigned long colour, unsigned char alpha, int shadowDx,
    int shadowDy, unsigned long shadowColour, unsigned char shadowAlpha, int lineSpacing, unsigned int flags,
    int extraAdvance)
{
    return Draw(nullptr, world, nullptr, text, left, top, right, bottom, fontName, sizeX, sizeY, colour,
        alpha, shadowDx, shadowDy, shadowColour, shadowAlpha, lineSpacing, flags, extraAdvance);
}

// Finds the "text" entry with this id and returns its "val"; null without an information file, an
// id or a match.
const char* CQorText::TextByID(const char* id) const
{
    if (!m_pInfo || !id)
        return nullptr;
    return m_pInfo->GetVal("text", "id", id, "val", nullptr, true);
}

bool CQorText::DrawByID(CDirectSurf* surface, const char* id, int& left, int& top, int& right, int& bottom,
    const char* fontName, int sizeX, int sizeY, unsigned long colour, unsigned char alpha, int shadowDx,
    int shadowDy, unsigned long shadowColour, unsigned char shadowAlpha, int lineSpacing, unsigned int flags,
    int extraAdvance)
{
    const char* text = TextByID(id);
    // An unknown id returns false before any layout, so the rectangle and the results of the
    // previous Draw stay as they were.
    return text
        && Draw(nullptr, nullptr, surface, text, left, top, right, bottom, fontName, sizeX, sizeY, colour,
            alpha, shadowDx, shadowDy, shadowColour, shadowAlpha, lineSpacing, flags, extraAdvance);
}

bool CQorText::DrawByID(CxImage* image, const char* id, int& left, int& top, int& right, int& bottom,
    const char* fontName, int sizeX, int sizeY, unsigned long colour, unsigned char alpha, int shadowDx,
    int shadowDy, unsigned long shadowColour, unsigned char shadowAlpha, int lineSpacing, unsigned int flags,
    int extraAdvance)
{
    const char* text = TextByID(id);
    return text
        && Draw(image, nullptr, nullptr, text, left, top, right, bottom, fontName, sizeX, sizeY, colour,
            alpha, shadowDx, shadowDy, shadowColour, shadowAlpha, lineSpacing, flags, extraAdvance);
}

bool CQorText::DrawByID(OpaqueGrafPtr* world, const char* id, int& left, int& top, int& right, int& bottom,
    const char* fontName, int sizeX, int sizeY, unsigned long colour, unsigned char alpha, int shadowDx,
    int shadowDy, unsigned long shadowColour, unsigned char shadowAlpha, int lineSpacing, unsigned int flags,
    int extraAdvance)
{
    const char* text = TextByID(id);
    return text
        && Draw(nullptr, world, nullptr, text, left, top, right, bottom, fontName, sizeX, sizeY, colour,
            alpha, shadowDx, shadowDy, shadowColour, shadowAlpha, lineSpacing, flags, extraAdvance);
}
