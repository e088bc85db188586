// The music loader over the game's archive: tracks loaded once as music sounds, WAV before Ogg, the
// unloading queue and its limits, and a fading track let go in the first frame after it stopped.
#include "shell/ShellSoundTestSupport.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "lib/oggvorbis/QorOggVorbis.h"

using shelltest::Bytes;

namespace {

class MusicLoaderTest : public shelltest::ShellSoundTest {
protected:
    void SetUp() override
    {
        shelltest::ShellSoundTest::SetUp();
        m_archive.Put("MUSIC/PLAY1.OGG", shelltest::EncodeOggTone(1, 22050, 0.3));
        // The same path as WAV and as Ogg: the WAV is an 8-bit sound, the Ogg decodes to 16 bits.
        m_archive.Put("MUSIC/PLAY2.WAV", shelltest::Wav8());
        m_archive.Put("MUSIC/PLAY2.OGG", shelltest::EncodeOggTone(2, 22050, 0.2));
        m_archive.Put("MUSIC/BROKEN.OGG", std::string("OggS but not a stream"));
        ASSERT_TRUE(m_archive.OpenAsGameArchive());
    }
    static int BitsOf(CSound* sound)
    {
        WAVEFORMATEX f;
        DWORD written = 0;
        EXPECT_EQ(1, sound->GetBuffer()->GetFormat(&f, sizeof(f), &written));
        return f.wBitsPerSample;
    }
};

} // namespace

TEST_F(MusicLoaderTest, ATrackLoadsOnceAsMusicAndWavIsPreferred)
{
    CSound* play1 = g_MusicLoader.LoadMusicFromRez("MUSIC_PLAY1", "MUSIC_PLAY1");
    ASSERT_NE(nullptr, play1) << "the Ogg track decodes through the plug-in";
    EXPECT_EQ(SOUNDTYPE_MUSIC, play1->GetTypeFlags());
    EXPECT_EQ(16, BitsOf(play1));
    EXPECT_EQ(22050u * 3 / 10 * 2, play1->GetBufferSize());
    EXPECT_EQ(play1, g_MusicLoader.LoadMusicFromRez("MUSIC_PLAY1", "MUSIC_PLAY1"));
    EXPECT_EQ(1, Sounds()->GetNumSounds());

    CSound* play2 = g_MusicLoader.LoadMusicFromRez("MUSIC\\PLAY2", "MUSIC_PLAY2");
    ASSERT_NE(nullptr, play2);
    EXPECT_EQ(8, BitsOf(play2)) << "the WAV of the path, not the Ogg";
    EXPECT_EQ(SOUNDTYPE_MUSIC, play2->GetTypeFlags());

    // A sound of the name is returned as it is, without looking at the archive.
    Sounds()->AddSound(new CSound(&g_Kez, 99, 0), "MUSIC_NOTINTHEARCHIVE");
    EXPECT_NE(nullptr, g_MusicLoader.LoadMusicFromRez("MUSIC_NOTINTHEARCHIVE", "MUSIC_NOTINTHEARCHIVE"));
}

TEST_F(MusicLoaderTest, MissingOrUndecodableTracksLoadNothing)
{
    EXPECT_EQ(nullptr, g_MusicLoader.LoadMusicFromRez(nullptr, "MUSIC_PLAY1"));
    EXPECT_EQ(nullptr, g_MusicLoader.LoadMusicFromRez("MUSIC_PLAY1", nullptr));
    EXPECT_EQ(nullptr, g_MusicLoader.LoadMusicFromRez("MUSIC_PLAY9", "MUSIC_PLAY9"));
    EXPECT_EQ(nullptr, g_MusicLoader.LoadMusicFromRez("MUSIC_BROKEN", "MUSIC_BROKEN"));
    EXPECT_EQ(0, Sounds()->GetNumSounds());

    // Without the plug-in an Ogg track is no sound at all.
    StopEngine();
    ASSERT_EQ(1, g_Kez.Init(&shelltest::SharedWindow(), 64, 48, 32, 0x1680));
    EXPECT_EQ(nullptr, g_MusicLoader.LoadMusicFromRez("MUSIC_PLAY1", "MUSIC_PLAY1"));
    EXPECT_NE(nullptr, g_MusicLoader.LoadMusicFromRez("MUSIC_PLAY2", "MUSIC_PLAY2"));
}

TEST_F(MusicLoaderTest, TheQueueTakesTwentyNamesOfExistingSounds)
{
    ASSERT_NE(nullptr, g_MusicLoader.LoadMusicFromRez("MUSIC_PLAY1", "MUSIC_PLAY1"));
    EXPECT_FALSE(g_MusicLoader.QueueMusicForUnloading(nullptr));
    EXPECT_FALSE(g_MusicLoader.QueueMusicForUnloading(""));
    EXPECT_FALSE(g_MusicLoader.QueueMusicForUnloading("MUSIC_PLAY2")) << "not loaded";
    for (int i = 0; i < CMusicLoader::MAX_QUEUED; ++i)
        EXPECT_TRUE(g_MusicLoader.QueueMusicForUnloading("MUSIC_PLAY1")) << "the same name again, " << i;
    EXPECT_FALSE(g_MusicLoader.QueueMusicForUnloading("MUSIC_PLAY1")) << "a 21st name";
    EXPECT_EQ(CMusicLoader::MAX_QUEUED, g_MusicLoader.GetNumQueued());

    // A name longer than a slot is refused rather than cut to another sound's name.
    std::string longName(CMusicLoader::MAX_NAME, 'A');
    Sounds()->AddSound(new CSound(&g_Kez, 98, 0), longName.c_str());
    g_MusicLoader.Init();
    EXPECT_FALSE(g_MusicLoader.QueueMusicForUnloading(longName.c_str()));
    EXPECT_EQ(0, g_MusicLoader.GetNumQueued());
}

TEST_F(MusicLoaderTest, AFadingTrackIsUnloadedInTheFirstFrameAfterItStopped)
{
    CSound* track = g_MusicLoader.LoadMusicFromRez("MUSIC_PLAY1", "MUSIC_PLAY1");
    ASSERT_NE(nullptr, track);
    // The buffers have no frequency control, so a play with a pitch argument answers 0 but plays.
    track->PlayBuf(100, 0, 0, 1);
    ASSERT_TRUE(track->IsBufPlaying());
    ASSERT_EQ(1, track->FadeBufVolume(0, 1000, 1));
    // Queued twice, as a track started again while it fades out is.
    ASSERT_TRUE(g_MusicLoader.QueueMusicForUnloading("MUSIC_PLAY1"));
    ASSERT_TRUE(g_MusicLoader.QueueMusicForUnloading("MUSIC_PLAY1"));
    EXPECT_FALSE(g_MusicLoader.UnloadMusicIfNotPlaying("MUSIC_PLAY1"));

    Frame(600);
    g_MusicLoader.Update();
    EXPECT_EQ(track, Sounds()->GetSound("MUSIC_PLAY1")) << "still fading";
    EXPECT_EQ(2, g_MusicLoader.GetNumQueued());

    Frame(400);
    EXPECT_FALSE(track->IsBufPlaying()) << "the fade stopped it";
    g_MusicLoader.Update();
    EXPECT_EQ(nullptr, Sounds()->GetSound("MUSIC_PLAY1"));
    EXPECT_EQ(0, g_MusicLoader.GetNumQueued()) << "the second slot's sound is gone too, so it is freed";
    EXPECT_FALSE(g_MusicLoader.UnloadMusicIfNotPlaying("MUSIC_PLAY1"));

    // Loaded again, the track is a new sound.
    EXPECT_NE(nullptr, g_MusicLoader.LoadMusicFromRez("MUSIC_PLAY1", "MUSIC_PLAY1"));
}

// A long track is decoded as it plays rather than held whole, and sounds the same: looping at full
// volume it gives the whole decode's samples exactly, through its first seconds, round the loop
// point twice, and again from the start after a stop; a second play at once gets its own decoding.
TEST_F(MusicLoaderTest, ALongTrackPlaysAsItIsDecodedWithTheWholeDecodesSamples)
{
    Bytes ogg = shelltest::EncodeOggTone(2, 44100, 3.2);
    m_archive.Put("MUSIC/LONG.OGG", ogg);
    g_RezMgr.Close();
    ASSERT_TRUE(m_archive.OpenAsGameArchive());
    WAVEFORMATEX* format = nullptr;
    unsigned char* pcm = nullptr;
    unsigned long size = 0;
    ASSERT_EQ(QOROGG_OK,
        QorDecodeOggFromMemToMem(ogg.data(), ogg.size(), &format, &pcm, &size, kQorOggNoRateLimit, 0));
    std::unique_ptr<WAVEFORMATEX> formatOwner(format);
    std::unique_ptr<unsigned char[]> pcmOwner(pcm);
    ASSERT_GE(size, 512u * 1024);

    CSound* track = g_MusicLoader.LoadMusicFromRez("MUSIC_LONG", "MUSIC_LONG");
    ASSERT_NE(nullptr, track);
    ASSERT_NE(nullptr, track->GetBuffer()->GetDirectSoundBuffer()->GetSource()) << "decoded as it plays";
    EXPECT_EQ(size, track->GetBufferSize());
    EXPECT_EQ(16, BitsOf(track));
    // The short tracks are still decoded whole.
    CSound* shortTrack = g_MusicLoader.LoadMusicFromRez("MUSIC_PLAY1", "MUSIC_PLAY1");
    ASSERT_NE(nullptr, shortTrack);
    EXPECT_EQ(nullptr, shortTrack->GetBuffer()->GetDirectSoundBuffer()->GetSource());

    const size_t frames = size / 4;
    auto expectWhole = [&](const std::vector<int16_t>& out, size_t startFrame, const char* what) {
        size_t bad = 0, first = out.size();
        for (size_t i = 0; i < out.size(); ++i) {
            size_t at = ((startFrame + i / 2) % frames) * 4 + (i % 2) * 2;
            int16_t want = (int16_t)(pcm[at] | (pcm[at + 1] << 8));
            if (out[i] != want && !bad++)
                first = i;
        }
        EXPECT_EQ(0u, bad) << what << ", first at value " << first;
    };
    track->PlayBuf(100, 0, 0, 1);
    std::vector<int16_t> out = Render((int)(frames * 2 + 30000));
    expectWhole(out, 0, "looping");
    track->Stop();
    track->PlayBuf(100, 0, 0, 1);
    expectWhole(Render(50000), 0, "after a stop");
    // Played again while it plays: a second instance from its own start, summed with the first.
    track->Play(100, 0, 0, 1);
    std::vector<int16_t> both = Render(10);
    for (int i = 0; i < 20; ++i) {
        size_t a = ((50000 + (size_t)i / 2) % frames) * 4 + (size_t)(i % 2) * 2, b = (size_t)(i / 2) * 4 + (size_t)(i % 2) * 2;
        int sum = (int16_t)(pcm[a] | (pcm[a + 1] << 8)) + (int16_t)(pcm[b] | (pcm[b + 1] << 8));
        EXPECT_EQ(std::max(-32768, std::min(32767, sum)), both[(size_t)i]) << i;
    }
    track->Stop();
    // Played as the title plays its music: a plain play, not looping.
    track->Play(100, 0, 0, 0);
    expectWhole(Render(30000), 0, "a plain play");
    track->Stop();
}

TEST(MusicItemTest, NamesTheTrackFromFolderAndFile)
{
    CMusicItem item;
    EXPECT_FALSE(item.Init(nullptr, "THEME"));
    EXPECT_FALSE(item.Init("SKINS_OCEAN", nullptr));
    ASSERT_TRUE(item.Init("SKINS_OCEAN", "THEME"));
    char name[2 * CMusicItem::MAX_PART];
    item.FormatTrackName(name);
    EXPECT_STREQ("SKINS_OCEAN_THEME", name);
    item.FormatTrackName(nullptr);
    EXPECT_FALSE(item.IsPlaying());
    item.SetPlaying(true);
    EXPECT_TRUE(item.IsPlaying());
    ASSERT_TRUE(item.Init(std::string(80, 'F').c_str(), std::string(80, 'N').c_str()));
    EXPECT_FALSE(item.IsPlaying()) << "Init clears the playing flag";
    item.FormatTrackName(name);
    EXPECT_EQ(std::string(63, 'F') + "_" + std::string(63, 'N'), name);
    item.Term();
    item.FormatTrackName(name);
    EXPECT_STREQ("_", name);
}
