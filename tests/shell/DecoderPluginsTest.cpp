// The two decoder plug-ins: Ogg Vorbis items decoded as the sound options ask (16 or 8 bits, halved
// or not), and image scripts run over the game's archive, directly and as pictures of an image set
// loaded by the started engine.
#include "ShellSoundTestSupport.h"

#include <cstring>

#include "engine/Image.h"
#include "engine/ImageMgr.h"
#include "engine/ImageSet.h"
#include "game/kit/GameMgrOptions.h"
#include "game/shell/QorJuxDirectSurfCustomImageDecoder.h"
#include "lib/image/JuxProcessor.h"
#include "lib/oggvorbis/QorOggVorbis.h"
#include "platform/host/ImageKit.h"
#include "lib/image/JuxTestSupport.h"

using shelltest::Bytes;

namespace {

// A decode result that owns its bytes: the helpers below copy the decoder's output in here and
// free the original, so two results can be compared later. When decoding fails, ok stays false,
// the format stays zeroed and pcm stays empty.
struct Decoded {
    bool ok = false;
    WAVEFORMATEX format {};
    Bytes pcm;
};

Decoded DecodeWithPlugin(const Bytes& ogg)
{
    CQorOggVorbisDecoderKez32 decoder;
    Decoded d;
    WAVEFORMATEX* format = nullptr;
    BYTE* samples = nullptr;
    DWORD size = 0;
    // On success the caller owns both outputs, the format as a single object and the samples as an
    // array, hence the two forms of delete below. On failure nothing is freed, which relies on the
    // decoder handing out no buffer; the refusal test checks that both pointers stay null.
    d.ok = decoder.Decode(ogg.data(), (DWORD)ogg.size(), &format, &samples, &size);
    if (d.ok) {
        d.format = *format;
        d.pcm.assign(samples, samples + size);
        delete format;
        delete[] samples;
    }
    return d;
}

// Calls the library without the plug-in to get the reference output. The rate limit and flags are
// passed explicitly, and a return of 0 means success.
Decoded DecodeDirectly(const Bytes& ogg, unsigned long rateLimit, unsigned long flags)
{
    // The library call takes a pointer to writable bytes, so it gets a copy of the const stream.
    Bytes copy = ogg;
    Decoded d;
    WAVEFORMATEX* format = nullptr;
    unsigned char* pcm = nullptr;
    unsigned long size = 0;
    d.ok = QorDecodeOggFromMemToMem(copy.data(), copy.size(), &format, &pcm, &size, rateLimit, flags) == 0;
    if (d.ok) {
        d.format = *format;
        d.pcm.assign(pcm, pcm + size);
        delete format;
        delete[] pcm;
    }
    return d;
}

// Holds the two global sound options for one scope, so a failed ASSERT that leaves the test early
// still resets them. The destructor sets both to false rather than to their earlier values, so two
// of these must not overlap.
class ConversionFlags {
public:
    ConversionFlags(bool to8Bit, bool halve)
    {
        g_bConvertSoundsTo8Bit = to8Bit;
        g_bConvertSounds44to22 = halve;
    }
    ~ConversionFlags()
    {
        g_bConvertSoundsTo8Bit = false;
        g_bConvertSounds44to22 = false;
    }
};

} // namespace

TEST(OggDecoderPlugin, DecodesAsTheSoundOptionsAsk)
{
    const Bytes stereo44 = shelltest::EncodeOggTone(2, 44100, 0.1);
    const Bytes mono22 = shelltest::EncodeOggTone(1, 22050, 0.1);
    struct Row {
        const Bytes* ogg;
        bool to8Bit, halve;
        int channels, bits;
        DWORD rate;
        unsigned long rateLimit, flags; // what the library is asked for
    };
    // Halving is asked for as a rate limit of 44100, not as a target rate: the 44100 stream comes
    // out at 22050, while the 22050 stream keeps its rate under the same limit.
    const Row rows[] = {
        { &stereo44, false, false, 2, 16, 44100, kQorOggNoRateLimit, 0 },
        { &stereo44, true, false, 2, 8, 44100, kQorOggNoRateLimit, kQorOggFlag8Bit },
        { &stereo44, false, true, 2, 16, 22050, 44100, 0 },
        { &stereo44, true, true, 2, 8, 22050, 44100, kQorOggFlag8Bit },
        { &mono22, false, true, 1, 16, 22050, 44100, 0 },
        { &mono22, true, false, 1, 8, 22050, kQorOggNoRateLimit, kQorOggFlag8Bit },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message()
            << row.channels << " channels, 8-bit " << row.to8Bit << ", halve " << row.halve);
        ConversionFlags flags(row.to8Bit, row.halve);
        Decoded got = DecodeWithPlugin(*row.ogg);
        ASSERT_TRUE(got.ok);
        // The record is packed, so its fields are read by value.
        EXPECT_EQ(row.channels, (int)got.format.nChannels);
        EXPECT_EQ(row.bits, (int)got.format.wBitsPerSample);
        EXPECT_EQ(row.rate, (DWORD)got.format.nSamplesPerSec);
        Decoded want = DecodeDirectly(*row.ogg, row.rateLimit, row.flags);
        ASSERT_TRUE(want.ok);
        EXPECT_TRUE(got.pcm == want.pcm) << "the library's own output for the same request";
        // A tenth of a second holds rate / 10 sample frames. Stereo at 44100 with 16 bits gives
        // 4410 * 2 * 16 / 8 = 17640 bytes; halved and in 8 bits it gives 2205 * 2 * 8 / 8 = 4410.
        EXPECT_EQ(got.pcm.size(), (size_t)(row.rate / 10) * row.channels * row.bits / 8);
    }
}

TEST(OggDecoderPlugin, RefusesWhatIsNoOggVorbisStream)
{
    CQorOggVorbisDecoderKez32 decoder;
    EXPECT_EQ(REZTYPE_OGG, decoder.GetType());
    EXPECT_EQ(0x4F4747u, decoder.GetType()) << "'OGG'";
    // The text starts with the signature of an Ogg page, so a check of the first four bytes alone
    // would let it through.
    const std::string junk = "OggS, and then nothing that decodes";
    WAVEFORMATEX* format = nullptr;
    BYTE* samples = nullptr;
    // An arbitrary starting value, which shows that a refused decode leaves the size untouched.
    DWORD size = 12345;
    EXPECT_FALSE(decoder.Decode((const BYTE*)junk.data(), (DWORD)junk.size(), &format, &samples, &size));
    EXPECT_EQ(nullptr, format);
    EXPECT_EQ(nullptr, samples);
    EXPECT_EQ(12345u, size);
    EXPECT_FALSE(decoder.Decode(nullptr, 10, &format, &samples, &size));

    // A stream cut inside its headers.
    Bytes cut = shelltest::EncodeOggTone(1, 22050, 0.1);
    cut.resize(60);
    EXPECT_FALSE(DecodeWithPlugin(cut).ok);
}

namespace {

// The game's archive with a picture and scripts over it; the scripts reach the picture through the
// game's resource interface, as every script in the game does.
class JuxDecoderPlugin : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_archive.Put("ART/P.PNG", juxtest::EncodePng(juxtest::Gradient(4, 3)));
        ASSERT_TRUE(m_archive.OpenAsGameArchive());
    }
    // The archive manager is global and outlives the fixture, so it is closed here, before
    // m_archive is destroyed.
    void TearDown() override { g_RezMgr.Close(); }
    bool Decode(const std::string& script)
    {
        std::string bytes = script;
        // Emptying the image first keeps the picture of an earlier script from passing as the
        // result of a failed one.
        m_image.Destroy();
        return m_decoder.Decode(m_image, (unsigned char*)bytes.data(), (unsigned int)bytes.size());
    }

    shelltest::CTestArchive m_archive;
    CQorJuxDirectSurfCustomImageDecoder m_decoder;
    CxImage m_image;
};

} // namespace

TEST_F(JuxDecoderPlugin, RunsTheScriptOverTheGameArchive)
{
    EXPECT_EQ(REZTYPE_JUX, m_decoder.GetType());
    EXPECT_STREQ(".JUX", m_decoder.GetExtension());

    ASSERT_TRUE(Decode("JUX 1.0\nstartimage ART/P.PNG\n"));
    EXPECT_EQ(4u, m_image.GetWidth());
    EXPECT_EQ(3u, m_image.GetHeight());
    EXPECT_EQ(24, (int)m_image.GetBpp());
    EXPECT_EQ((juxtest::Rgba { 30, 20, 7, 255 }), juxtest::At(m_image, 3, 2));

    // A drawing command whose picture is missing only fails itself: the picture is still made.
    ASSERT_TRUE(Decode("JUX 1.0\nstartsize 6 5\nfill 9 8 7\ndraw ART/GONE.PNG 0 0\ndraw ART/P.PNG 2 2\n"));
    EXPECT_EQ(6u, m_image.GetWidth());
    EXPECT_EQ((juxtest::Rgba { 9, 8, 7, 255 }), juxtest::At(m_image, 0, 0));
    // The 4 by 3 picture drawn at (2, 2) exactly fills the rest of the 6 by 5 canvas, and its own
    // corner pixel lands here. This proves that the commands after the failed draw still ran.
    EXPECT_EQ((juxtest::Rgba { 0, 0, 7, 255 }), juxtest::At(m_image, 2, 2));
}

// Unlike a missing picture in a draw command, a missing start picture, a wrong header or an
// unknown command fails the whole script, even when a valid startsize came before it.
TEST_F(JuxDecoderPlugin, AFailedScriptIsNoPicture)
{
    EXPECT_FALSE(Decode("JUX 1.0\nstartimage ART/GONE.PNG\n")) << "the start picture is missing";
    EXPECT_FALSE(Decode("JUX 2.0\nstartsize 4 4\n")) << "another version";
    EXPECT_FALSE(Decode("PNG or something\n"));
    EXPECT_FALSE(Decode("JUX 1.0\nstartsize 4 4\nnosuchcommand\n"));
    EXPECT_FALSE(m_decoder.Decode(m_image, nullptr, 0));
}

namespace {

class JuxImageSetTest : public shelltest::ShellSoundTest {
protected:
    void TearDown() override
    {
        // The image set goes while the engine is still up, before the base class's TearDown. The
        // decoder was a local of the test and is already destroyed, so the globals describing the
        // custom format are cleared lest a later load use a dangling pointer.
        g_Kez.GetImageMgr()->RemoveImageSets("TEST", "_");
        g_pCustomImageDecoder = nullptr;
        g_sCustomImageExtension[0] = 0;
        g_nCustomImageType = 0;
        shelltest::ShellSoundTest::TearDown();
    }
};

} // namespace

TEST_F(JuxImageSetTest, ScriptsLoadAsFramesOfAnImageSet)
{
    m_archive.Put("ART/P.PNG", juxtest::EncodePng(juxtest::Gradient(4, 3)));
    m_archive.Put("PICS/1.JUX", std::string("JUX 1.0\nstartsize 6 5\nfill 200 10 10\n"));
    m_archive.Put("PICS/2.JUX", std::string("JUX 1.0\nstartimage ART/P.PNG\n"));
    m_archive.Put("PICS/3.JUX", std::string("JUX 1.0\nstartimage ART/GONE.PNG\n"));
    ASSERT_TRUE(m_archive.OpenAsGameArchive());
    CImageMgr* images = g_Kez.GetImageMgr();
    EXPECT_EQ(0, images->AddImageSets(g_RezMgr.GetDirFromPath("PICS"), "TEST", "_"))
        << "without the plug-in a script is no picture";

    // The decoder must stay alive for as long as images are loaded through it, so it is declared
    // in the test's own scope ahead of the load.
    CQorJuxDirectSurfCustomImageDecoder decoder;
    ASSERT_EQ(1, images->AddCustomImageFormat(&decoder));
    // The same directory that gave 0 before now gives 1, although 3.JUX fails: one bad script does
    // not stop the set from loading.
    EXPECT_EQ(1, images->AddImageSets(g_RezMgr.GetDirFromPath("PICS"), "TEST", "_"));
    CImageSet* set = images->GetImageSet("TEST");
    ASSERT_NE(nullptr, set);
    // Frame numbers follow the file names, so 1.JUX is image 1 and has the 6 by 5 size of its
    // startsize.
    ASSERT_NE(nullptr, set->GetImage(1));
    EXPECT_EQ(6, set->GetImage(1)->GetWidth());
    EXPECT_EQ(5, set->GetImage(1)->GetHeight());
    ASSERT_NE(nullptr, set->GetImage(2));
    // The size comes from ART/P.PNG, which lies outside PICS: a script's paths start at the
    // archive's root, not at the script's directory.
    EXPECT_EQ(4, set->GetImage(2)->GetWidth());
    EXPECT_EQ(3, set->GetImage(2)->GetHeight());
    EXPECT_EQ(nullptr, set->GetImage(3)) << "the script that failed makes no frame";
}
