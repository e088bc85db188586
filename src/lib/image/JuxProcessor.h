// Image scripts ("JUX" items): small text scripts that compose a picture at load time from other
// pictures of the archive. A script starts from a blank canvas or a base picture and then draws,
// recolours, masks, transforms and writes text onto it; the game's picture decoder for the type runs
// it and hands the finished canvas to the engine like any decoded picture.
//
//   JUX 1.0                          the first line; the rest of it is ignored
//   startsize 64 32                  or: startimage FOLDER\BASE.PNG
//   fill 255 0 255 0 0 63 31         # a comment runs to the end of the line
//   draw "FOLDER\A B.PNG" 4 4        words are split at blanks; quotes and "\" keep them together
//
// Scripts address the canvas with y growing downwards from the top-left pixel; the image kit keeps
// its rows bottom-up, so script row y is kit row H - 1 - y.
#pragma once
#include <cstdint>

#include "platform/host/ImageKit.h"

class CQorRez;
class CQorText;
class CJuxDependancyInformation;

// Results of CreateImageFromJuxData below 0.
enum {
    JUX_ERR_HEADER = -1, // no data, 7 bytes or less, no "JUX " header, or no line after it
    JUX_ERR_VERSION = -2, // a version other than "1.0"
    JUX_ERR_START_AGAIN = -3, // a start command after the first command
    JUX_ERR_NO_START = -4, // another command before a start command
    JUX_ERR_STARTSIZE = -5, // "startsize" failed
    JUX_ERR_STARTIMAGE = -6, // "startimage" failed
    JUX_ERR_UNKNOWN = -7, // an unknown command; the script stops there
    JUX_ERR_TOO_MUCH_WORK = -8, // the script asked for more work than a picture may cost (see
                                // CJuxProcessor::kMaxWork); it stops there
};

// Only while this is set do scripts look at a picture's alpha channel or keep one on the canvas.
// False at program start; start-up sets it.
extern bool g_bUsePNGAlphaMasksInJuxs;

// Runs the script data[0, length) onto image. Pictures load from rez (without it every command that
// loads one fails); a canvas made by the start command gets bitsPerPixel and imageType; text commands
// draw with text; deps, when given, collects every picture and text id used. The result is the number
// of commands run, start command and failed commands included, or one of the JUX_ERR_ codes.
int CreateImageFromJuxData(CQorRez* rez, const char* data, long length, CxImage& image,
    unsigned long imageType, unsigned long bitsPerPixel, CQorText* text, CJuxDependancyInformation* deps);

// The kit's format code from the last three letters of a name of four characters or more ("jpg",
// "png", "tga", "pcx", "jp2" or "2pj"), letter case ignored; CXIMAGE_FORMAT_UNKNOWN otherwise.
int GetCXImageFormatFromName(const char* name);

void SwapInt(int& a, int& b);
// Red, green and blue equal; the fourth byte takes no part.
bool RGBQUADEqual(const RGBQUAD& a, const RGBQUAD& b);

// The script interpreter: the argument readers every command shares, the picture loader and one
// operation per command. Made on the stack for one script run.
class CJuxProcessor {
public:
    // The longest command line, and the buffer a word is read into.
    static constexpr int kMaxLine = 1023;
    static constexpr int kWordSize = 1024;

    // A script is data from the archive or a download, so the work it may ask for is bounded, not
    // only the pixels it may hold: every command costs the canvas's pixels, and a resample or a free
    // rotation costs its new pixels times the source pixels its filter reads for each, plus
    // kPixelOverhead for placing and storing it (a filter tap weighs kTapCost plain pixel visits). Past kMaxWork, or past kMaxFilterCommands resamples
    // and rotations, the script fails. A resample to more than kMaxResampleSide on a side or
    // kMaxResamplePixels in all fails as a command.
    static constexpr uint64_t kMaxWork = 1ull << 29;
    static constexpr uint64_t kTapCost = 8;
    static constexpr uint64_t kPixelOverhead = 4;
    static constexpr long kMaxResampleSide = 4096;
    static constexpr long kMaxResamplePixels = 4096L * 4096;
    static constexpr int kMaxFilterCommands = 16;

    explicit CJuxProcessor(CJuxDependancyInformation* deps)
        : m_pDeps(deps)
        , m_nWork(0)
        , m_nFilterCommands(0)
        , m_bOverBudget(false)
    {
    }

    // Charges units of work; false, and the script over its budget from then on, once the total
    // passes kMaxWork.
    bool Spend(uint64_t units);
    // Charges a resample or rotation of image to a width x height canvas with the interpolation
    // method (averaging: the source's pixels are read instead). False when the command must not run:
    // a resample past its size bound fails alone; passing the work or command bound puts the script
    // over its budget.
    bool SpendFilter(const CxImage& image, long width, long height, int method, bool averaging, bool resample);
    bool IsOverBudget() const { return m_bOverBudget; }

    // Argument readers. Each reads from pos in line and moves pos past what it read.
    // The next word, unescaped, into word[kWordSize]; false at the end of the line.
    bool GetWord(const char* line, int& pos, char* word);
    // The next word as atoi reads it (a word without a number is 0); false at the end of the line.
    bool GetInt(const char* line, int& pos, int& value);
    // An int clamped to 0..255.
    bool GetUnsignedChar(const char* line, int& pos, unsigned char& value);
    // "true" or "false" in any case; any other word is consumed and reported as not read.
    bool GetBool(const char* line, int& pos, bool& value);
    // Three ints clamped to 0..255; false (outputs untouched) unless all three are there.
    bool GetRGB(const char* line, int& pos, int& r, int& g, int& b);
    bool GetRGB(const char* line, int& pos, unsigned char& r, unsigned char& g, unsigned char& b);
    // Four ints put in order (x1 <= x2, y1 <= y2) and clamped to the minimums and maximums; false with
    // the outputs untouched when fewer than four are there.
    bool GetXYMinMax(const char* line, int& pos, int& x1, int& y1, int& x2, int& y2, int minX, int minY,
        int maxX, int maxY);
    // A keyword of the kit's interpolation (1..16) or overflow (1..6) methods, letter case ignored;
    // any other word is consumed and method keeps its value.
    bool GetCxImageInterpolationMethod(const char* line, int& pos, int& method);
    bool GetCxImageOverflowMethod(const char* line, int& pos, int& method);

    // Loads a picture named as in the script (a wildcard extension is allowed: the found name picks
    // the decoder). False when there is no archive, no such item, an empty one or no known format;
    // bytes the kit cannot decode leave picture not valid and still count as loaded.
    bool LoadImage(CQorRez* rez, const char* name, CxImage& picture);

    // With a collector attached, records a picture name or a text id once.
    void AddImageDependancy(const char* name);
    void AddTextIDDependancy(const char* id);

    // The commands. Each reads its arguments from pos in line and returns true on success; a failing
    // command leaves the canvas as it was (the checks come before the first pixel is written).
    bool CmdStartSize(const char* line, int pos, CxImage& image, unsigned long imageType, unsigned long bpp);
    bool CmdStartImage(
        const char* line, int pos, CxImage& image, CQorRez* rez, unsigned long imageType, unsigned long bpp);
    bool CmdDraw(const char* line, int pos, CxImage& image, CQorRez* rez);
    bool CmdDrawTrans(const char* line, int pos, CxImage& image, CQorRez* rez);
    bool CmdDrawAltMask(const char* line, int pos, CxImage& image, CQorRez* rez);
    bool CmdFill(const char* line, int pos, CxImage& image);
    bool CmdSetIfColorAndOnEdge(const char* line, int pos, CxImage& image);
    bool CmdSetIfColorAndNearColor(const char* line, int pos, CxImage& image);
    bool CmdRotateLeft(const char* line, int pos, CxImage& image);
    bool CmdRotateRight(const char* line, int pos, CxImage& image);
    bool CmdRotate180(const char* line, int pos, CxImage& image);
    bool CmdFlip(const char* line, int pos, CxImage& image);
    bool CmdMirror(const char* line, int pos, CxImage& image);
    bool CmdFlipInRegion(const char* line, int pos, CxImage& image);
    bool CmdMirrorInRegion(const char* line, int pos, CxImage& image);
    bool CmdSetIfColor(const char* line, int pos, CxImage& image);
    bool CmdSetIfNotColor(const char* line, int pos, CxImage& image);
    bool CmdRecolorRange(const char* line, int pos, CxImage& image);
    bool CmdResample(const char* line, int pos, CxImage& image);
    bool CmdResamplePercent(const char* line, int pos, CxImage& image);
    bool CmdTranslate(const char* line, int pos, CxImage& image);
    bool CmdRotate(const char* line, int pos, CxImage& image);
    bool CmdCreateMask(const char* line, int pos, CxImage& image);
    bool CmdFillMask(const char* line, int pos, CxImage& image);
    bool CmdSetMaskIfColor(const char* line, int pos, CxImage& image);
    bool CmdLight(const char* line, int pos, CxImage& image);
    bool CmdGamma(const char* line, int pos, CxImage& image);
    bool CmdComputeMaskFromColor(const char* line, int pos, CxImage& image);

    // Text into a rectangle of the canvas. With x1..y2 null the rectangle is read from the script;
    // with all four given it is that rectangle shifted by DX DY read from the script.
    bool CmdText(const char* line, int pos, CxImage& image, CQorText* text, CQorRez* rez, int* x1 = nullptr,
        int* y1 = nullptr, int* x2 = nullptr, int* y2 = nullptr);
    // Text into the whole canvas shifted by DX DY.
    bool CmdTextAllImg(const char* line, int pos, CxImage& image, CQorText* text, CQorRez* rez);
    // Draws a picture in place of a text, placed in the rectangle by the text's alignment flags and
    // moved by adjX, adjY; colours only.
    bool DrawImageInsteadOfText(CxImage& image, const char* name, int x1, int y1, int x2, int y2,
        unsigned int flags, CQorRez* rez, int adjX, int adjY);

private:
    // The shared body of draw, drawtrans and drawaltmask.
    bool DrawCommon(const char* line, int pos, CxImage& image, CQorRez* rez, bool trans, bool altMask);
    // Copies the picture's colours into the canvas rectangle (x, y) .. (x2, y2) of script coordinates,
    // the rectangle's bottom row taking the picture's bottom row.
    static void CopyColoursBottomAligned(
        CxImage& image, CxImage& picture, long long x, long long y, int x2, int y2);

    CJuxDependancyInformation* m_pDeps;
    uint64_t m_nWork; // charged so far
    int m_nFilterCommands;
    bool m_bOverBudget;
};
