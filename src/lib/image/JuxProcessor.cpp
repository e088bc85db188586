// The image-script interpreter: the header and line reading, the words and argument readers every
// command shares, the loading of pictures from the archive and the dispatch to the commands.
#include "lib/image/JuxProcessor.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <strings.h>

#include "lib/image/JuxDependancyInformation.h"
#include "core/rez/QorRez.h"
#include "std/LogHook.h"

// Turns a script's text into drawing operations on one canvas and reports a command count or an
// error code. CreateImageFromJuxData checks the header, then has ReadLine cut out a line and
// GetWord take its first word; that word selects a member through the command tables, and the
// member reads its arguments from where the word ended. A start command has to come first, because
// the later ones work on the canvas it made. One CJuxProcessor lives for the whole run and carries
// the work total and the dependency collector from line to line. LoadImage shares a static buffer
// between pictures.
bool g_bUsePNGAlphaMasksInJuxs = false;

namespace {

// Pictures of up to this size are read into one shared buffer; scripts run on the main thread only.
constexpr long kImageLoadBufSize = 65536;
// Holds one file's bytes only until the next LoadImage, so a picture must be decoded before
// another is read.
unsigned char s_ImageLoadBuf[kImageLoadBufSize];

// Zero bytes count as blank here and as a line end in IsLineEnd, so stray ones between lines are
// skipped and one inside a line ends it.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0';
}

bool IsLineEnd(char c)
{
    return c == '\n' || c == '\r' || c == '\0';
}

// The next command line from pos into line[kMaxLine + 1]: blanks and empty lines before it are skipped,
// a comment is cut off, and a line longer than kMaxLine loses its tail. False at the end of the script.
bool ReadLine(const char* data, long length, long& pos, char* line)
{
    // This also steps over the line end the previous call stopped at; without it the next call
    // would return an empty line.
    while (pos < length && IsBlank(data[pos]))
        ++pos;
    if (pos >= length)
        return false;
    int n = 0;
    bool escaped = false;
    bool comment = false;
    // The loop runs on to the line end even when nothing more is stored. Otherwise the tail of a
    // comment or of an overlong line would come back as the next command.
    for (; pos < length && !IsLineEnd(data[pos]); ++pos) {
        char c = data[pos];
        if (comment)
            continue;
        // From the first backslash on, "#" is an ordinary character for the rest of the line.
        if (c == '\\')
            escaped = true;
        else if (c == '#' && !escaped) {
            comment = true;
            continue;
        }
        // The buffer has kMaxLine + 1 bytes, so with 1023 characters stored there is still room
        // for the terminator.
        if (n < CJuxProcessor::kMaxLine)
            line[n++] = c;
    }
    // A line holding only a comment ends up empty but still returns true; the caller finds no word
    // in it and moves on.
    line[n] = '\0';
    return true;
}

struct Keyword {
    const char* name;
    int code;
};

// The codes are handed to the image kit as method numbers, so they have to match its numbering;
// the order of the rows does not matter.
const Keyword kInterpolations[] = {
    { "NEAREST_NEIGHBOUR", 1 },
    { "BILINEAR", 2 },
    { "BSPLINE", 3 },
    { "BICUBIC", 4 },
    { "BICUBIC2", 5 },
    { "LANCZOS", 6 },
    { "BOX", 7 },
    { "HERMITE", 8 },
    { "HAMMING", 9 },
    { "SINC", 10 },
    { "BLACKMAN", 11 },
    { "BESSEL", 12 },
    { "GAUSSIAN", 13 },
    { "QUADRATIC", 14 },
    { "MITCHELL", 15 },
    { "CATROM", 16 },
};

const Keyword kOverflows[] = {
    { "COLOR", 1 },
    { "BACKGROUND", 2 },
    { "TRANSPARENT", 3 },
    { "WRAP", 4 },
    { "REPEAT", 5 },
    { "MIRROR", 6 },
};

// N is deduced from the array, so a new row needs no count changed. Without a match code keeps its
// value, which lets a caller set a default beforehand.
template <size_t N> bool LookUp(const Keyword (&table)[N], const char* word, int& code)
{
    for (const Keyword& k : table)
        if (strcasecmp(k.name, word) == 0) {
            code = k.code;
            return true;
        }
    return false;
}

int ClampByte(int v)
{
    return v < 0 ? 0 : v > 255 ? 255 : v;
}

} // namespace

void SwapInt(int& a, int& b)
{
    int t = a;
    a = b;
    b = t;
}

bool RGBQUADEqual(const RGBQUAD& a, const RGBQUAD& b)
{
    return a.rgbRed == b.rgbRed && a.rgbGreen == b.rgbGreen && a.rgbBlue == b.rgbBlue;
}

int GetCXImageFormatFromName(const char* name)
{
    size_t n = name ? strlen(name) : 0;
    // Three letters would be enough for the pointer below; four are asked for so that something
    // precedes the extension. No dot is checked: "BASE.PNG" has 8 characters and compares from
    // index 5.
    if (n < 4)
        return CXIMAGE_FORMAT_UNKNOWN;
    const char* ext = name + n - 3;
    if (strcasecmp(ext, "jpg") == 0)
        return CXIMAGE_FORMAT_JPG;
    if (strcasecmp(ext, "png") == 0)
        return CXIMAGE_FORMAT_PNG;
    if (strcasecmp(ext, "tga") == 0)
        return CXIMAGE_FORMAT_TGA;
    if (strcasecmp(ext, "jp2") == 0 || strcasecmp(ext, "2pj") == 0)
        return CXIMAGE_FORMAT_JP2;
    if (strcasecmp(ext, "pcx") == 0)
        return CXIMAGE_FORMAT_PCX;
    return CXIMAGE_FORMAT_UNKNOWN;
}

// Splits at blanks outside quotes. The line "A B.PNG" 4 4 gives A B.PNG and leaves pos just behind
// the closing quote. Quotes may open inside a word, so ab"c d" gives abc d, and a pair with
// nothing between gives an empty word that still counts as read.
bool CJuxProcessor::GetWord(const char* line, int& pos, char* word)
{
    while (line[pos] == ' ' || line[pos] == '\t')
        ++pos;
    if (!line[pos])
        return false;
    int n = 0;
    bool quoted = false;
    while (line[pos]) {
        char c = line[pos];
        if (!quoted && (c == ' ' || c == '\t'))
            break;
        ++pos;
        if (c == '\\') {
            if (!line[pos])
                break;
            c = line[pos++];
        } else if (c == '"') {
            // A closing quote ends the word even when more characters follow directly; those begin
            // the next word.
            if (quoted)
                break;
            quoted = true;
            continue;
        }
        // Characters beyond the buffer are consumed but not stored, so pos still lands behind the
        // whole word.
        if (n < kWordSize - 1)
            word[n++] = c;
    }
    word[n] = '\0';
    return true;
}

bool CJuxProcessor::GetInt(const char* line, int& pos, int& value)
{
    char word[kWordSize];
    if (!GetWord(line, pos, word))
        return false;
    // atoi stops at the first character that is no digit, so "12px" reads as 12.
    value = atoi(word);
    return true;
}

bool CJuxProcessor::GetUnsignedChar(const char* line, int& pos, unsigned char& value)
{
    int v;
    if (!GetInt(line, pos, v))
        return false;
    // Clamping comes before the cast, which alone would wrap 300 to 44 instead of giving 255.
    value = (unsigned char)ClampByte(v);
    return true;
}

bool CJuxProcessor::GetBool(const char* line, int& pos, bool& value)
{
    char word[kWordSize];
    if (!GetWord(line, pos, word))
        return false;
    if (strcasecmp(word, "true") == 0)
        value = true;
    else if (strcasecmp(word, "false") == 0)
        value = false;
    else
        return false;
    return true;
}

bool CJuxProcessor::GetRGB(const char* line, int& pos, int& r, int& g, int& b)
{
    // Values are gathered locally first so that a short line changes no output; pos has moved past
    // the words that were read all the same.
    int v[3];
    for (int& c : v)
        if (!GetInt(line, pos, c))
            return false;
    r = ClampByte(v[0]);
    g = ClampByte(v[1]);
    b = ClampByte(v[2]);
    return true;
}

bool CJuxProcessor::GetRGB(const char* line, int& pos, unsigned char& r, unsigned char& g, unsigned char& b)
{
    // The int array selects the int overload, which does the reading and clamping; the casts below
    // therefore lose nothing.
    int v[3];
    if (!GetRGB(line, pos, v[0], v[1], v[2]))
        return false;
    r = (unsigned char)v[0];
    g = (unsigned char)v[1];
    b = (unsigned char)v[2];
    return true;
}

bool CJuxProcessor::GetXYMinMax(
    const char* line, int& pos, int& x1, int& y1, int& x2, int& y2, int minX, int minY, int maxX, int maxY)
{
    int v[4];
    for (int& c : v)
        if (!GetInt(line, pos, c))
            return false;
    // Ordering has to precede clamping, since each corner is held to one bound only. With bounds 0
    // 0 63 31 the words 50 40 10 -5 become 10 -5 50 40 and then 10 0 50 31.
    if (v[0] > v[2])
        SwapInt(v[0], v[2]);
    if (v[1] > v[3])
        SwapInt(v[1], v[3]);
    // The low corner is tested against the minimum and the high corner against the maximum. A span
    // wholly past the maximum therefore comes out reversed: 70 to 80 with maximum 63 gives x1 = 70
    // and x2 = 63.
    x1 = v[0] < minX ? minX : v[0];
    y1 = v[1] < minY ? minY : v[1];
    x2 = v[2] > maxX ? maxX : v[2];
    y2 = v[3] > maxY ? maxY : v[3];
    return true;
}

bool CJuxProcessor::GetCxImageInterpolationMethod(const char* line, int& pos, int& method)
{
    char word[kWordSize];
    return GetWord(line, pos, word) && LookUp(kInterpolations, word, method);
}

bool CJuxProcessor::GetCxImageOverflowMethod(const char* line, int& pos, int& method)
{
    char word[kWordSize];
    return GetWord(line, pos, word) && LookUp(kOverflows, word, method);
}

bool CJuxProcessor::LoadImage(CQorRez* rez, const char* name, CxImage& picture)
{
    if (!rez || !name)
        return false;
    long size = -1;
    // The first Get passes no buffer and asks for the size alone, which decides where the bytes
    // will go.
    if (!rez->Get(name, nullptr, &size, nullptr, nullptr) || size <= 0) {
        QorLog_Trace("CJuxProcessor::LoadImage - no picture %s\n", name);
        return false;
    }
    unsigned char* own = nullptr;
    void* buffer = s_ImageLoadBuf;
    if (size > kImageLoadBufSize) {
        // Stays null for a picture that fits the shared buffer, so the delete[] at the end has
        // nothing to free then.
        own = new (std::nothrow) unsigned char[size];
        if (!own) {
            QorLog_Trace("CJuxProcessor::LoadImage - out of memory for %s (%ld bytes)\n", name, size);
            return false;
        }
        buffer = own;
    }
    char found[1024];
    memset(found, 0, sizeof(found));
    char* foundPtr = found;
    int foundSize = (int)sizeof(found);
    long read = size;
    // The second Get fetches the bytes and also the name the item was found under. That name, not
    // the script's, picks the decoder, because the script may have written a wildcard extension.
    bool ok = rez->Get(name, &buffer, &read, &foundPtr, &foundSize);
    int format = ok ? GetCXImageFormatFromName(found) : CXIMAGE_FORMAT_UNKNOWN;
    if (!ok)
        QorLog_Trace("CJuxProcessor::LoadImage - reading %s failed\n", name);
    else if (format == CXIMAGE_FORMAT_UNKNOWN)
        QorLog_Trace(
            "CJuxProcessor::LoadImage - %s (found as %s) is no picture format the kit reads\n", name, found);
    else if (!picture.Decode((const unsigned char*)buffer, (unsigned long)read, (unsigned long)format))
        QorLog_Trace("CJuxProcessor::LoadImage - %s does not decode: %s\n", name, picture.GetLastError());
    delete[] own;
    // The decoder's result takes no part in this value; a caller that needs pixels has to ask the
    // picture whether it is valid.
    return ok && format != CXIMAGE_FORMAT_UNKNOWN;
}

void CJuxProcessor::AddImageDependancy(const char* name)
{
    // The collector's result is dropped, so a name it could not store does not make the drawing
    // command fail.
    if (m_pDeps)
        m_pDeps->AddImage(name);
}

void CJuxProcessor::AddTextIDDependancy(const char* id)
{
    if (m_pDeps)
        m_pDeps->AddTextID(id);
}

namespace {

// Commands are kept in two tables because those that load pictures take the archive as an extra
// argument and so have a different member pointer type.
typedef bool (CJuxProcessor::*PlainCommand)(const char* line, int pos, CxImage& image);
typedef bool (CJuxProcessor::*LoadingCommand)(const char* line, int pos, CxImage& image, CQorRez* rez);

struct PlainEntry {
    const char* name;
    PlainCommand cmd;
};
struct LoadingEntry {
    const char* name;
    LoadingCommand cmd;
};

const LoadingEntry kLoadingCommands[] = {
    { "draw", &CJuxProcessor::CmdDraw },
    { "drawtrans", &CJuxProcessor::CmdDrawTrans },
    { "drawaltmask", &CJuxProcessor::CmdDrawAltMask },
};

// IsKnownCommand and RunCommand both search this table, so a new row is all a command of this
// shape needs to be recognised and run. Several names may share a member, as flip and flipy do.
const PlainEntry kPlainCommands[] = {
    { "fill", &CJuxProcessor::CmdFill },
    { "setifcolorandonedge", &CJuxProcessor::CmdSetIfColorAndOnEdge },
    { "setifcolorandnearcolor", &CJuxProcessor::CmdSetIfColorAndNearColor },
    { "rotateleft", &CJuxProcessor::CmdRotateLeft },
    { "rotateright", &CJuxProcessor::CmdRotateRight },
    { "rotate180", &CJuxProcessor::CmdRotate180 },
    { "flip", &CJuxProcessor::CmdFlip },
    { "mirror", &CJuxProcessor::CmdMirror },
    { "flipy", &CJuxProcessor::CmdFlip },
    { "flipx", &CJuxProcessor::CmdMirror },
    { "flipinregion", &CJuxProcessor::CmdFlipInRegion },
    { "mirrorinregion", &CJuxProcessor::CmdMirrorInRegion },
    { "flipyinregion", &CJuxProcessor::CmdFlipInRegion },
    { "flipxinregion", &CJuxProcessor::CmdMirrorInRegion },
    { "setifcolor", &CJuxProcessor::CmdSetIfColor },
    { "setifnotcolor", &CJuxProcessor::CmdSetIfNotColor },
    { "recolorrange", &CJuxProcessor::CmdRecolorRange },
    { "resample", &CJuxProcessor::CmdResample },
    { "resamplepercent", &CJuxProcessor::CmdResamplePercent },
    { "translate", &CJuxProcessor::CmdTranslate },
    { "rotate", &CJuxProcessor::CmdRotate },
    { "createmask", &CJuxProcessor::CmdCreateMask },
    { "fillmask", &CJuxProcessor::CmdFillMask },
    { "setmaskifcolor", &CJuxProcessor::CmdSetMaskIfColor },
    { "light", &CJuxProcessor::CmdLight },
    { "gamma", &CJuxProcessor::CmdGamma },
    { "computemaskfromcolor", &CJuxProcessor::CmdComputeMaskFromColor },
};

// Text commands take a CQorText as well and fit neither table, so a new one has to be added both
// here and in RunCommand.
bool IsTextCommand(const char* word)
{
    return strcasecmp(word, "text") == 0 || strcasecmp(word, "textallimg") == 0;
}

bool IsKnownCommand(const char* word)
{
    for (const LoadingEntry& e : kLoadingCommands)
        if (strcasecmp(word, e.name) == 0)
            return true;
    for (const PlainEntry& e : kPlainCommands)
        if (strcasecmp(word, e.name) == 0)
            return true;
    return IsTextCommand(word);
}

// Runs one known command that is not a start command.
bool RunCommand(CJuxProcessor& jux, const char* word, const char* line, int pos, CxImage& image, CQorRez* rez,
    CQorText* text)
{
    for (const LoadingEntry& e : kLoadingCommands)
        if (strcasecmp(word, e.name) == 0)
            return (jux.*e.cmd)(line, pos, image, rez);
    for (const PlainEntry& e : kPlainCommands)
        if (strcasecmp(word, e.name) == 0)
            return (jux.*e.cmd)(line, pos, image);
    if (strcasecmp(word, "text") == 0)
        return jux.CmdText(line, pos, image, text, rez);
    // Whatever matched nothing above is run as textallimg, so the caller must have passed the word
    // through IsKnownCommand first.
    return jux.CmdTextAllImg(line, pos, image, text, rez);
}

} // namespace

bool CJuxProcessor::Spend(uint64_t units)
{
    // The total only grows and the flag is not cleared again. Reaching kMaxWork exactly is still
    // allowed: on a 1024 x 1024 canvas, 512 plain commands add up to 2^29 and the next one fails.
    m_nWork += units;
    if (m_nWork > kMaxWork)
        m_bOverBudget = true;
    return !m_bOverBudget;
}

bool CJuxProcessor::SpendFilter(
    const CxImage& image, long width, long height, int method, bool averaging, bool resample)
{
    // Sizes the kit refuses anyway cost nothing.
    if (width < 1 || height < 1 || !image.IsValid())
        return true;
    // Too large a resample fails as the command, as the kit's own size refusal does.
    if (resample && (width > kMaxResampleSide || height > kMaxResampleSide
            || (uint64_t)width * (uint64_t)height > (uint64_t)kMaxResamplePixels)) {
        // Returns without touching the budget flag, so only this command fails and the script
        // carries on with its next line.
        QorLog_Trace("CreateImageFromJuxData - resample to %ld x %ld refused\n", width, height);
        return false;
    }
    // Sixteen are let through and the seventeenth ends the script. The flag is set by hand because
    // the work total may still be low at this point.
    if (++m_nFilterCommands > kMaxFilterCommands) {
        QorLog_Trace("CreateImageFromJuxData - more than %d resamples and rotations\n", kMaxFilterCommands);
        m_bOverBudget = true;
        return false;
    }
    // Widened before multiplying, as long has 32 bits on some platforms and the product could
    // overflow it.
    uint64_t pixels = (uint64_t)width * (uint64_t)height;
    uint64_t source = (uint64_t)image.GetWidth() * image.GetHeight();
    // Averaging reads each new pixel's box of source pixels: about the larger picture's pixels,
    // up to four times that where the boxes overlap.
    // Each new pixel costs its taps and about as much again for finding and storing it.
    uint64_t cost = averaging ? 4 * (pixels > source ? pixels : source)
                              : pixels * (host::FilterTaps(method) + kPixelOverhead);
    // Averaging 400 x 400 down to 100 x 100 charges 4 * 160000 * 8 = 5120000 units. A method with
    // 16 taps making the same 100 x 100 pixels would charge 10000 * (16 + 4) * 8 = 1600000.
    if (!Spend(cost * kTapCost)) {
        QorLog_Trace("CreateImageFromJuxData - a filter to %ld x %ld passes the work a script may ask for\n",
            width, height);
        return false;
    }
    return true;
}

int CreateImageFromJuxData(CQorRez* rez, const char* data, long length, CxImage& image,
    unsigned long imageType, unsigned long bitsPerPixel, CQorText* text, CJuxDependancyInformation* deps)
{
    // The length test guards both compares: the tag takes bytes 0 to 3 and the version bytes 4 to
    // 6.
    if (!data || length <= 7 || memcmp(data, "JUX ", 4) != 0)
        return JUX_ERR_HEADER;
    if (memcmp(data + 4, "1.0", 3) != 0)
        return JUX_ERR_VERSION;
    long pos = 7;
    // Whatever follows the version on the first line is passed over, so "1.0 beta" is accepted
    // too.
    while (pos < length && !IsLineEnd(data[pos]))
        ++pos;
    while (pos < length && IsBlank(data[pos]))
        ++pos;
    // Only blanks after the header is an error, whereas a script of nothing but comments gets past
    // here and returns 0.
    if (pos >= length)
        return JUX_ERR_HEADER;

    CJuxProcessor jux(deps);
    char line[CJuxProcessor::kMaxLine + 1];
    char word[CJuxProcessor::kWordSize];
    int count = 0;
    while (ReadLine(data, length, pos, line)) {
        // After GetWord this is the position behind the command word, where the command starts
        // reading its arguments.
        int at = 0;
        if (!jux.GetWord(line, at, word))
            continue;
        if (strcasecmp(word, "startsize") == 0 || strcasecmp(word, "startimage") == 0) {
            // count also tells whether a canvas exists: a failed start command returns at once, so
            // above 0 the canvas has been made.
            if (count > 0)
                return JUX_ERR_START_AGAIN;
            if (strcasecmp(word, "startsize") == 0) {
                if (!jux.CmdStartSize(line, at, image, imageType, bitsPerPixel))
                    return JUX_ERR_STARTSIZE;
            } else if (!jux.CmdStartImage(line, at, image, rez, imageType, bitsPerPixel)) {
                return JUX_ERR_STARTIMAGE;
            }
        } else if (!IsKnownCommand(word)) {
            // Tested before the missing start command, so an unknown word on the first line gives
            // JUX_ERR_UNKNOWN and not JUX_ERR_NO_START.
            QorLog_Trace("CreateImageFromJuxData - unknown command %s\n", word);
            return JUX_ERR_UNKNOWN;
        } else if (count == 0) {
            return JUX_ERR_NO_START;
        } else {
            // Charged at the canvas's current size before the command runs, so a command that
            // enlarges the canvas makes the later ones dearer, not itself.
            if (!jux.Spend((uint64_t)image.GetWidth() * image.GetHeight()))
                return JUX_ERR_TOO_MUCH_WORK;
            // The result is ignored on purpose: a failed command is skipped over and still
            // counted. Passing the budget inside a command looks like an ordinary failure, which
            // is why the flag is asked for right after.
            RunCommand(jux, word, line, at, image, rez, text);
            if (jux.IsOverBudget())
                return JUX_ERR_TOO_MUCH_WORK;
        }
        ++count;
    }
    return count;
}
