// The image-script interpreter: header and return codes, lines, comments and words, the argument
// readers, picture loading through the archive and the dependency collector.
#include "JuxTestSupport.h"
#include "std/HostRandom.h"

using juxtest::At;
using juxtest::Rgba;

namespace {

// Fixture for the tests that run whole scripts. Each test gets its own temporary folder as the
// archive, which opens on the first Run or Rez call, so a test must add its files before that.
class JuxProcessorTest : public juxtest::JuxTest { };

// Passes the script through exactly as written, whereas Run puts a valid header in front, so bad
// headers can be tested here. It gives no archive, text renderer or collector, so a startimage
// here ends in -6.
int RunRaw(const std::string& script, CxImage& image)
{
    return CreateImageFromJuxData(
        nullptr, script.data(), (long)script.size(), image, 0, 24, nullptr, nullptr);
}

} // namespace

TEST_F(JuxProcessorTest, ReturnCodes)
{
    // A result of zero or more counts the commands that ran, and a negative one tells why the
    // script stopped. A script holding only a comment gives 0, but one with nothing except blanks
    // after the header gives -1. An unknown name is reported before a missing start: "nosuch" as
    // the first command gives -7, while "fill" there gives -4.
    struct Case {
        const char* script;
        int result;
    } cases[] = {
        { "JUX 1.0\nstartsize 64 32", 1 },
        { "JUX 1.0 made by hand\r\n\r\n  startsize 64 32\n\n", 1 },
        { "JUX 1.0\n# only a comment", 0 },
        { "JUX 1.0\n   \n\t# indented comment\n", 0 },
        { "JUX 1.0", -1 },
        { "JUX 1.0\n", -1 },
        { "JUX 1.0\n \r\n\t", -1 },
        { "JUX 1.", -1 },
        { "JUX_1.0\nstartsize 4 4", -1 },
        { "jux 1.0\nstartsize 4 4", -1 },
        { "JUX 2.0\nstartsize 4 4", -2 },
        { "JUX 1.0\nfill 1 2 3", -4 },
        { "JUX 1.0\nnosuch 1 2 3", -7 },
        { "JUX 1.0\nstartsize 4 4\nstartsize 8 8", -3 },
        { "JUX 1.0\nstartsize 4 4\nstartimage IMG/A.PNG", -3 },
        { "JUX 1.0\nstartsize 4 4\nfil 1 2 3\nfill 9 9 9", -7 },
        { "JUX 1.0\nstartsize 4", -5 },
        { "JUX 1.0\nstartsize -4 4", -5 },
        { "JUX 1.0\nstartimage IMG/NONE.PNG", -6 },
        { "JUX 1.0\nstartsize 4 4\nfill 1 2 3\nFiLl 4 5 6\n", 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // A fresh image for each case, so no canvas is left over from the one before.
        CxImage image;
        EXPECT_EQ(RunRaw(c.script, image), c.result);
    }
    CxImage image;
    ASSERT_EQ(RunRaw("JUX 1.0\nstartsize 64 32\n", image), 1);
    EXPECT_EQ(image.GetWidth(), 64u);
    EXPECT_EQ(image.GetHeight(), 32u);
    EXPECT_EQ(image.GetBpp(), 24u);
    EXPECT_FALSE(image.AlphaIsValid());
    // A zero side leaves no valid canvas, and the commands after it run on nothing.
    CxImage none;
    // The 4 is startsize plus the three commands after it, all counted although there is no canvas
    // to work on.
    EXPECT_EQ(
        RunRaw("JUX 1.0\nstartsize 0 10\nfill 1 2 3\ntranslate 1 1\nsetifcolorandonedge 0 0 0 1 1 1", none),
        4);
    EXPECT_FALSE(none.IsValid());
    // The length is given because a string built from the literal alone would end at the first
    // NUL. It adds up as 7 for the header, 2 NULs, 13 for the command and 1 last NUL.
    EXPECT_EQ(RunRaw(std::string("JUX 1.0\0\0startsize 2 2\0", 23), image), 1) << "NUL bytes are blanks";
}

TEST_F(JuxProcessorTest, AMisspeltCommandStopsTheScriptThere)
{
    // The error code does not undo earlier work: the first fill stays on the canvas, and the fill
    // after the bad name never runs.
    ASSERT_EQ(Run("startsize 2 2\nfill 10 10 10\nfilll 20 20 20\nfill 30 30 30"), -7);
    EXPECT_EQ(At(m_Image, 0, 0), (Rgba { 10, 10, 10, 255 }));
}

TEST_F(JuxProcessorTest, TheWorkAScriptMayAskForIsBounded)
{
    auto repeat = [](const std::string& line, int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += line;
        return s;
    };
    // One Lanczos resample of a large canvas once took most of a minute: past the side bound it
    // fails alone, at once, and the canvas stays.
    EXPECT_EQ(Run("startsize 4096 4096\nfill 1 2 3\nresample 8000 4000 LANCZOS REPEAT true\n"), 3);
    // The 3 above includes the refused resample, so only the unchanged width shows that it did
    // nothing.
    EXPECT_EQ(m_Image.GetWidth(), 4096u);
    // A filter whose taps over its new pixels pass the budget stops the script before it runs.
    EXPECT_EQ(Run("startsize 4096 4096\nrotate 1000 LANCZOS\nfill 1 2 3\n"), JUX_ERR_TOO_MUCH_WORK);
    // So does one resample or rotation more than a script may run, however small...
    std::string small = "startsize 8 8\n" + repeat("resample 9 9 NEAREST\nresample 8 8\n", 7)
        + "rotate 45000\nrotate 90000\nrotate 30000\n"; // sixteen filters: a quarter turn moves pixels
    // 18 is startsize, fourteen resamples and three rotations. Each resample in the repeated pair
    // changes the size, so all fourteen count as filters, and the 45000 and 30000 rotations bring
    // the total to sixteen.
    EXPECT_EQ(Run(small), 18);
    EXPECT_EQ(Run(small + "resample 9 9\n"), JUX_ERR_TOO_MUCH_WORK);
    EXPECT_EQ(Run(small + "resample 8 8\n"), 19) << "a resample to the size it has does nothing";
    // ...and a run of plain commands over a large canvas, each costing the canvas once.
    std::string big = "startsize 16384 2048\n" + repeat("gamma 1\n", 16);
    // The canvas has 16384 * 2048 = 2^25 pixels, so sixteen gammas touch 2^29 pixels and are still
    // accepted. One more pass goes over the budget.
    EXPECT_EQ(Run(big), 17);
    EXPECT_EQ(Run(big + "gamma 1\n"), JUX_ERR_TOO_MUCH_WORK);
}

TEST_F(JuxProcessorTest, AFailingCommandCountsAndTheScriptGoesOn)
{
    AddPicture("A.PNG", juxtest::Gradient(2, 2));
    // All five commands count, including the draw of a missing picture and the fill without
    // arguments.
    EXPECT_EQ(Run("startsize 4 4\ndraw IMG/MISSING.PNG 0 0\nfill 5 6 7\ndraw IMG/A.PNG 9 0\nfill\n"), 5);
    // The colour shows that the fill after the failed draw ran and that the last, empty fill
    // changed nothing.
    EXPECT_EQ(At(m_Image, 3, 3), (Rgba { 5, 6, 7, 255 }));
}

TEST_F(JuxProcessorTest, CommentsAndBackslashes)
{
    // "#" ends a line unless a backslash came first on that line.
    AddPicture("P#1.PNG", juxtest::Gradient(1, 1));
    // If the comment were read, "0 0 0 0" would be the fill's rectangle and only the corner pixel
    // would be painted. That is why the far corner is checked.
    EXPECT_EQ(Run("startsize 3 3 # the canvas\nfill 9 9 9 # 0 0 0 0\n"), 2);
    EXPECT_EQ(At(m_Image, 2, 2), (Rgba { 9, 9, 9, 255 }));
    // The script itself holds two backslashes, which the word reader turns into one. They also
    // keep both "#" signs on this line from starting a comment, so the name stays whole and the
    // words after the position are ignored.
    ASSERT_EQ(Run("startsize 3 3\nfill 1 1 1\ndraw IMG\\\\P#1.PNG 1 1 # never a comment\n"), 3);
    EXPECT_EQ(At(m_Image, 1, 1), (Rgba { 0, 0, 7, 255 }));
    CJuxDependancyInformation deps;
    // Without a backslash the line ends at "IMG/P". The draw still counts, so the empty collector
    // is what shows the failure.
    ASSERT_EQ(Run("startsize 3 3\ndraw IMG/P#1.PNG 1 1\n", &deps), 2);
    EXPECT_EQ(deps.GetFirstImage(), nullptr) << "the name was cut at the #, so nothing loaded";
}

TEST_F(JuxProcessorTest, LongLinesLoseTheirTailOnly)
{
    std::string longLine = "fill 1 2 3" + std::string(3000, ' ') + "0 0 0 0";
    // The result also shows that the tail was not taken for a line of its own: "0" is no command
    // and would have stopped the script with -7.
    ASSERT_EQ(Run("startsize 2 2\n" + longLine + "\nfill 4 5 6 1 1 1 1\n"), 3);
    EXPECT_EQ(At(m_Image, 0, 0), (Rgba { 1, 2, 3, 255 }))
        << "the rectangle past 1,023 characters was dropped";
    EXPECT_EQ(At(m_Image, 1, 1), (Rgba { 4, 5, 6, 255 }));
}

TEST(JuxReaders, Words)
{
    // A quote may open inside a word, and the closing one ends the word even when no blank
    // follows, so a" b "c gives "a b " and then "c".
    struct Case {
        const char* line;
        std::vector<std::string> words;
    } cases[] = {
        { "  draw  a\tb ", { "draw", "a", "b" } },
        { "\"two words\" x", { "two words", "x" } },
        { "a\" b \"c d", { "a b ", "c", "d" } },
        { "a\\ b c\\\\d \\\"q", { "a b", "c\\d", "\"q" } },
        { "\"open quote runs on", { "open quote runs on" } },
        { "trailing\\", { "trailing" } },
        { "", {} },
    };
    CJuxProcessor jux(nullptr);
    char word[CJuxProcessor::kWordSize];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // GetWord moves this position past each word it reads and returns false once none is left,
        // which ends the loop.
        int pos = 0;
        std::vector<std::string> got;
        while (jux.GetWord(c.line, pos, word))
            got.push_back(word);
        EXPECT_EQ(got, c.words);
    }
}

TEST(JuxReaders, NumbersColoursAndRectangles)
{
    CJuxProcessor jux(nullptr);
    int pos = 0, v = -1;
    const char* ints = "12 x -7 3.9";
    int want[] = { 12, 0, -7, 3 };
    for (int w : want) {
        // True means that a word was there, not that it was a number: "x" reads as 0, and 3.9
        // loses its fraction.
        ASSERT_TRUE(jux.GetInt(ints, pos, v));
        EXPECT_EQ(v, w);
    }
    EXPECT_FALSE(jux.GetInt(ints, pos, v));

    pos = 0;
    unsigned char r, g, b;
    // The byte version clamps each part to 0..255, so 300 becomes 255 and -5 becomes 0.
    ASSERT_TRUE(jux.GetRGB("300 -5 20", pos, r, g, b));
    EXPECT_EQ(r, 255);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(b, 20);
    // Distinct starting values would reveal a partial write: only two of the three numbers are
    // present, and neither may be stored.
    int ri = 1, gi = 2, bi = 3;
    pos = 0;
    EXPECT_FALSE(jux.GetRGB("4 5", pos, ri, gi, bi));
    EXPECT_EQ(ri, 1) << "outputs untouched";

    bool flag = false;
    pos = 0;
    EXPECT_TRUE(jux.GetBool("TRUE maybe False", pos, flag));
    EXPECT_TRUE(flag);
    // The bad word is consumed even though the read fails, so the next call finds "False" instead
    // of stopping here again.
    EXPECT_FALSE(jux.GetBool("TRUE maybe False", pos, flag));
    EXPECT_TRUE(jux.GetBool("TRUE maybe False", pos, flag));
    EXPECT_FALSE(flag);

    // Corners are put in order and then clipped to the limits: "30 40 10 20" becomes 10 20 30 40,
    // and the 40 is cut to 31. With fewer than four numbers the rectangle passed in is kept.
    struct Rect {
        const char* text;
        bool read;
        int x1, y1, x2, y2;
    } rects[] = {
        { "1 2 3 4", true, 1, 2, 3, 4 },
        { "30 40 10 20", true, 10, 20, 30, 31 },
        { "-5 -5 500 9", true, 0, 0, 63, 9 },
        { "1 2 3", false, 0, 0, 63, 31 },
    };
    for (const Rect& c : rects) {
        SCOPED_TRACE(c.text);
        int x1 = 0, y1 = 0, x2 = 63, y2 = 31;
        pos = 0;
        EXPECT_EQ(jux.GetXYMinMax(c.text, pos, x1, y1, x2, y2, 0, 0, 63, 31), c.read);
        EXPECT_EQ(x1, c.x1);
        EXPECT_EQ(y1, c.y1);
        EXPECT_EQ(x2, c.x2);
        EXPECT_EQ(y2, c.y2);
    }

    // Starts at a value that none of these words gives, so a read that stored nothing would be
    // noticed.
    int method = 2;
    pos = 0;
    const char* methods = "catrom nearest_neighbour sharp Bicubic2";
    EXPECT_TRUE(jux.GetCxImageInterpolationMethod(methods, pos, method));
    EXPECT_EQ(method, 16);
    EXPECT_TRUE(jux.GetCxImageInterpolationMethod(methods, pos, method));
    EXPECT_EQ(method, 1);
    EXPECT_FALSE(jux.GetCxImageInterpolationMethod(methods, pos, method));
    EXPECT_EQ(method, 1) << "an unknown word is consumed and the value stays";
    EXPECT_TRUE(jux.GetCxImageInterpolationMethod(methods, pos, method));
    EXPECT_EQ(method, 5);
    pos = 0;
    method = 3;
    EXPECT_TRUE(jux.GetCxImageOverflowMethod("mirror", pos, method));
    EXPECT_EQ(method, 6);
}

TEST(JuxReaders, FormatFromName)
{
    // The letters after the dot decide, in either case. A bare "png" has no dot and stays unknown,
    // and a null name is accepted.
    struct Case {
        const char* name;
        int format;
    } cases[] = {
        { "A.JPG", CXIMAGE_FORMAT_JPG },
        { "img/x.png", CXIMAGE_FORMAT_PNG },
        { "x.Tga", CXIMAGE_FORMAT_TGA },
        { "x.jp2", CXIMAGE_FORMAT_JP2 },
        { "x.2pj", CXIMAGE_FORMAT_JP2 },
        { "x.pcx", CXIMAGE_FORMAT_PCX },
        { "png", CXIMAGE_FORMAT_UNKNOWN },
        { "x.bmp", CXIMAGE_FORMAT_UNKNOWN },
        { "", CXIMAGE_FORMAT_UNKNOWN },
        { nullptr, CXIMAGE_FORMAT_UNKNOWN },
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetCXImageFormatFromName(c.name), c.format) << (c.name ? c.name : "null");
}

TEST_F(JuxProcessorTest, PicturesLoadByWildcardAndPastTheSharedBuffer)
{
    // Noise does not compress, so this picture is well over the shared 65,536-byte buffer.
    juxtest::Picture big(200, 200, false);
    // A fixed seed gives the same picture on every run.
    unsigned seed = 7;
    for (auto& p : big.px) {
        seed = seed * 1103515245 + 12345;
        // Skips the lowest eight bits, which repeat after short periods in this kind of generator
        // and would make the noise easier to compress.
        p = Rgba { (int)(seed >> 8) & 255, (int)(seed >> 16) & 255, (int)(seed >> 24) & 255, 255 };
    }
    std::vector<unsigned char> png = juxtest::EncodePng(big);
    // Without this size the load below would not go past the shared buffer, and the test would
    // prove nothing about it.
    ASSERT_GT(png.size(), 65536u);
    AddFile("BIG.PNG", png);
    AddPicture("LOGO.PNG", juxtest::Gradient(3, 3));
    AddFile("BAD.PNG", std::vector<unsigned char>(100, 'x'));
    AddFile("NOTE.TXT", std::vector<unsigned char>(10, 'x'));

    ASSERT_EQ(Run("startimage IMG/BIG.PNG\n"), 1);
    ASSERT_EQ(m_Image.GetWidth(), 200u);
    EXPECT_EQ(At(m_Image, 123, 45), big.At(123, 45));
    ASSERT_EQ(Run("startsize 5 5\ndraw img/logo.* 1 1\n"), 2);
    // The picture starts at (1, 1), so canvas pixel (3, 3) is its pixel (2, 2), which the gradient
    // colours 20 20 7. The lower-case wildcard therefore found LOGO.PNG.
    EXPECT_EQ(At(m_Image, 3, 3), (Rgba { 20, 20, 7, 255 }));

    CJuxProcessor jux(nullptr);
    CxImage picture;
    EXPECT_FALSE(jux.LoadImage(Rez(), "IMG/NOTE.*", picture)) << "no picture format";
    EXPECT_FALSE(jux.LoadImage(nullptr, "IMG/LOGO.PNG", picture));
    EXPECT_TRUE(jux.LoadImage(Rez(), "IMG/BAD.PNG", picture)) << "undecodable bytes still count as loaded";
    // A true result from LoadImage does not promise a usable picture, so callers have to check
    // IsValid as well.
    EXPECT_FALSE(picture.IsValid());
    // ...so a draw of them draws nothing and succeeds, but a start from them has nothing to start from.
    EXPECT_EQ(Run("startimage IMG/BAD.PNG"), -6);
    EXPECT_EQ(Run("startsize 2 2\nfill 1 1 1\ndraw IMG/BAD.PNG 0 0"), 3);
    EXPECT_EQ(At(m_Image, 0, 0), (Rgba { 1, 1, 1, 255 }));
    EXPECT_EQ(CreateImageFromJuxData(
                  nullptr, "JUX 1.0\nstartimage IMG/LOGO.PNG", 30, m_Image, 0, 24, nullptr, nullptr),
        -6)
        << "no archive";
}

TEST_F(JuxProcessorTest, DependenciesAreCollectedOnceInOrder)
{
    AddPicture("A.PNG", juxtest::Gradient(2, 2));
    AddPicture("B.PNG", juxtest::Gradient(2, 2, true));
    CJuxDependancyInformation deps;
    EXPECT_EQ(deps.GetNextImage(), nullptr);
    // Five commands name pictures seven ways but leave two entries: a name differing only in case
    // counts as the same, and a picture that is not found is not recorded.
    ASSERT_EQ(Run("startimage IMG/A.PNG\ndraw IMG/B.PNG 0 0\ndraw img/a.png 0 0\ndraw IMG/NONE.PNG 0 0\n"
                  "drawaltmask IMG/A.PNG IMG/B.PNG 0 0\n",
                  &deps),
        5);
    std::vector<std::string> names;
    // Without a GetFirstImage call the walk begins at the first entry, even after the earlier call
    // on the empty list returned null.
    for (const char* n = deps.GetNextImage(); n; n = deps.GetNextImage())
        names.push_back(n);
    EXPECT_EQ(names, (std::vector<std::string> { "IMG/A.PNG", "IMG/B.PNG" }));
    EXPECT_STREQ(deps.GetFirstImage(), "IMG/A.PNG");
    EXPECT_EQ(deps.GetFirstTextID(), nullptr);

    CJuxProcessor jux(&deps);
    // Ids are also compared without case, and the first spelling is the one kept.
    jux.AddTextIDDependancy("TITLE");
    jux.AddTextIDDependancy("title");
    jux.AddTextIDDependancy("OTHER");
    EXPECT_STREQ(deps.GetFirstTextID(), "TITLE");
    EXPECT_STREQ(deps.GetNextTextID(), "OTHER");
    EXPECT_EQ(deps.GetNextTextID(), nullptr);
    // Asked again past the end, the walk stays there and does not begin anew.
    EXPECT_EQ(deps.GetNextTextID(), nullptr);
}

TEST_F(JuxProcessorTest, RandomScriptsNeverCrash)
{
    // Every command with words drawn from numbers at the ends of the int range, small numbers,
    // keywords and picture names, over canvases with and without a mask.
    AddPicture("A.PNG", juxtest::Gradient(5, 4, true));
    AddPicture("B.PNG", juxtest::Gradient(3, 3));
    // The start commands are left out because a second start would end the script with -3.
    const char* commands[] = { "draw", "drawtrans", "drawaltmask", "fill", "setifcolorandonedge",
        "setifcolorandnearcolor", "rotateleft", "rotateright", "rotate180", "flip", "mirror", "flipinregion",
        "mirrorinregion", "setifcolor", "setifnotcolor", "recolorrange", "resample", "resamplepercent",
        "translate", "rotate", "createmask", "fillmask", "setmaskifcolor", "light", "gamma",
        "computemaskfromcolor", "text", "textallimg" };
    const char* words[]
        = { "0", "1", "2", "-1", "3", "7", "255", "300", "-3", "2147483647", "-2147483648", "1000", "45000",
              "true", "false", "BILINEAR", "WRAP", "IMG/A.PNG", "IMG/B.PNG", "IMG/*", "\"\"", "x" };
    // The fixed seed makes every run try the same scripts, so a failure can be repeated.
    host::RandomSeed(99);
    for (int round = 0; round < 400; ++round) {
        // A.PNG is written with an alpha channel, so this choice covers canvases with and without
        // a mask.
        std::string script = host::RandomBelow(2) ? "startsize 6 5\n" : "startimage IMG/A.PNG\n";
        for (int n = 0; n < 6; ++n) {
            script += commands[host::RandomBelow(sizeof(commands) / sizeof(commands[0]))];
            // From none to fifteen words, so commands get too few arguments as well as too many.
            int count = (int)host::RandomBelow(16);
            for (int i = 0; i < count; ++i) {
                script += " ";
                script += words[host::RandomBelow(sizeof(words) / sizeof(words[0]))];
            }
            script += "\n";
        }
        int result = Run(script);
        // One start and six commands. Bad arguments make a command fail but still count, so any
        // other number means that the script was stopped early.
        ASSERT_EQ(result, 7) << script;
        // Only a valid canvas has a size to check; the limit of 64 * 1024 * 1024 pixels shows that
        // no chain of resizing commands grew it without bound.
        if (m_Image.IsValid()) {
            ASSERT_LE(m_Image.GetWidth() * m_Image.GetHeight(), 64u * 1024 * 1024) << script;
        }
    }
}
