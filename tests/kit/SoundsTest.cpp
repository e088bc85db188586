// The game's sound cues and music tracks on the started engine: which sound each cue plays, at what
// volume and pan, the alternating firework launch, the chat volume by the pause before a message,
// the tick's clamping, the spinning whirr's fade, and the music tracks fading over one another,
// heard through the mixer and, once, through SDL's disk audio driver.
#include "shell/ShellSoundTestSupport.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "std/HostRandom.h"
#include "platform/dsound/DirectSoundStream.h"
#include "platform/dsound/MacDirectSound.h"

namespace {

const char* const kCueSounds[] = { "BUTTONCLICK", "TOKENSPENT", "BONUSSIGNUP", "BONUSSIGNDOWN",
    "LEVELENDSLIDEINSTOP", "LEVELENDSIGNDISMISS", "LEVELENDSIGNDISMISSWITHSTARS", "GAMEOVERFADEEOUT", "GUESS",
    "OUTOFTURNS", "SUBMITWORDGOOD", "GUESSPHRASEGOOD", "STARRATING3", "PARTYAWARDZOOMIN", "LETTERSSPINNING",
    "LETTERSSPINNINGSTOP", "TICTOC", "CHATMESSAGERECEIVED", "CHATMESSAGEFROMSYSTEM", "BIGWORDAWARD",
    "FIREWORKLAUNCH1", "FIREWORKLAUNCH2", "FIREWORKLAUNCH3", "FLYINPHRASELETTERLAND1",
    "FLYINPHRASELETTERLAND2", "FLYINPHRASELETTERLAND3", "FLYOUTPHRASELETTERLEAVE1",
    "FLYOUTPHRASELETTERLEAVE2", "FLYOUTPHRASELETTERLEAVE3" };

// Playing instances of the sound, and the volume and pan of the last one started.
struct Heard {
    int playing = 0;
    int volume = -1;
    int pan = -1000;
};

class SoundsTest : public shelltest::ShellSoundTest {
protected:
    void SetUp() override
    {
        shelltest::ShellSoundTest::SetUp();
        for (const char* name : kCueSounds)
            m_archive.Put(std::string("GAME/SOUNDS/") + name + ".WAV", shelltest::Wav8());
        m_archive.Put("MUSIC/TITLE.OGG", shelltest::EncodeOggTone(2, 22050, 0.25));
        m_archive.Put("MUSIC/PLAY1.OGG", shelltest::EncodeOggTone(1, 22050, 0.2));
        m_archive.Put("MUSIC/PLAY2.OGG", shelltest::EncodeOggTone(1, 11025, 0.2));
        ASSERT_TRUE(m_archive.OpenAsGameArchive());
        ASSERT_EQ((int)(sizeof(kCueSounds) / sizeof(kCueSounds[0])),
            Sounds()->AddSounds(g_RezMgr.GetDirFromPath("GAME_SOUNDS"), "GAME", "_"));
        Sounds()->SetMasterVolume(100);
    }
    Heard Of(const char* name)
    {
        Heard h;
        CSound* sound = Sounds()->GetSound(name);
        if (!sound)
            return h;
        for (CInstBufItem* it = sound->GetBuffer()->GetInstList()->GetFirst(); it; it = it->Next()) {
            if (it->GetInst()->IsPlaying()) {
                h.playing++;
                h.volume = shelltest::PercentOf(it->GetInst());
                h.pan = it->GetInst()->GetPan();
            }
        }
        return h;
    }
    // Every cue sound playing now, by name.
    std::vector<std::string> AllPlaying()
    {
        std::vector<std::string> names;
        for (const char* name : kCueSounds)
            for (int i = Of((std::string("GAME_") + name).c_str()).playing; i > 0; --i)
                names.push_back(name);
        return names;
    }
    void StopAll() { Sounds()->StopAll(); }
    CSound* Track(const char* name) { return Sounds()->GetSound(name); }
};

} // namespace

// The sounds of an archive held in memory are listed at start-up but get their buffers only when
// first played: none is made for the cues a screen never plays, the first play is heard at once with
// the item's samples, and the rest stay without one.
TEST_F(SoundsTest, ASoundGetsItsBufferWhenFirstPlayed)
{
    CDirectSoundMgrStreamRez* layer = g_Kez.GetDirectSoundMgr();
    ASSERT_NE(nullptr, layer);
    for (const char* name : kCueSounds) {
        CSound* sound = Sounds()->GetSound((std::string("GAME_") + name).c_str());
        ASSERT_NE(nullptr, sound) << name;
        EXPECT_EQ(nullptr, sound->GetMadeBuffer()) << name;
        EXPECT_EQ(400u, sound->GetBufferSize()) << name;
    }
    EXPECT_EQ(nullptr, layer->GetFirstBuffer());
    // Stopping or setting the volume of sounds by type makes no buffer.
    Sounds()->StopSoundsExceptType(SOUNDTYPE_MUSIC);
    Sounds()->SetVolumeForType(SOUNDTYPE_MUSIC, 50);
    EXPECT_EQ(nullptr, layer->GetFirstBuffer());

    Sounds_ButtonClick(); // answers 0 without frequency control, though the sound plays
    CSound* click = Sounds()->GetSound("GAME_BUTTONCLICK");
    ASSERT_NE(nullptr, click->GetMadeBuffer());
    EXPECT_TRUE(click->IsBufPlaying());
    std::vector<int16_t> out = Render(100);
    // Wav8's samples are all 200: (200 - 128) * 256 at full volume, resampled from 11,025 Hz.
    for (int f = 0; f < 100; ++f)
        ASSERT_EQ((200 - 128) * 256, out[2 * (size_t)f]) << f;
    EXPECT_EQ(nullptr, Sounds()->GetSound("GAME_TOKENSPENT")->GetMadeBuffer());
}

TEST_F(SoundsTest, EachCuePlaysItsOwnSound)
{
    struct Row {
        std::function<int()> cue;
        const char* sound;
    };
    const Row rows[] = {
        { Sounds_ButtonClick, "BUTTONCLICK" },
        { Sounds_TokenSpent, "TOKENSPENT" },
        { Sounds_LevelEndSignSlideIn, "BONUSSIGNUP" },
        { Sounds_LevelEndSignSlideOut, "BONUSSIGNDOWN" },
        { Sounds_LevelEndSignSlideInStop, "LEVELENDSLIDEINSTOP" },
        { [] { return Sounds_LevelEndSignDismiss(0); }, "LEVELENDSIGNDISMISS" },
        { [] { return Sounds_LevelEndSignDismiss(3); }, "LEVELENDSIGNDISMISSWITHSTARS" },
        { Sounds_GameOverSignFadeOut, "GAMEOVERFADEEOUT" },
        { Sounds_ActivateGuessPhraseButton, "GUESS" },
        { Sounds_GuessTimerDone, "OUTOFTURNS" },
        { Sounds_CreatePhraseFail, "OUTOFTURNS" },
        { Sounds_CreatePhraseGood, "SUBMITWORDGOOD" },
        { Sounds_PartyPhraseRevealed, "GUESSPHRASEGOOD" },
        { [] { return Sounds_StarRating(3); }, "STARRATING3" },
        { [] { return Sounds_PartyAwardZoomIn(7); }, "PARTYAWARDZOOMIN" },
        { Sounds_LetterSpinningStop, "LETTERSSPINNINGSTOP" },
        { [] { return Sounds_BigWordAward(10); }, "BIGWORDAWARD" },
    };
    for (const Row& row : rows) {
        StopAll();
        row.cue();
        EXPECT_EQ(std::vector<std::string> { row.sound }, AllPlaying()) << row.sound;
    }
    // Silent events and unknown sounds play nothing.
    StopAll();
    EXPECT_EQ(0,
        Sounds_FlyInPhraseLetterLaunch() + Sounds_FlyInPhraseLettersLaunch() + Sounds_LetterNotInPhrase()
            + Sounds_LetterAlreadyRevealed());
    EXPECT_EQ(0, Sounds_Cheat()) << "no GAME_CHEAT in this archive";
    EXPECT_EQ(0, Sounds_StarRating(4));
    EXPECT_TRUE(AllPlaying().empty());

    // With the sound switched off nothing plays.
    Sounds()->SetSoundOff();
    EXPECT_EQ(0, Sounds_ButtonClick());
    EXPECT_TRUE(AllPlaying().empty());
}

TEST_F(SoundsTest, AListeningHookHearsTheCuesInPlaceOfTheSounds)
{
    static std::vector<std::string> s_heard;
    s_heard.clear();
    g_tapSoundCue = [](const char* cue) { s_heard.push_back(cue); };
    Sounds_ButtonClick();
    Sounds_LevelEndSignSlideIn();
    Sounds_StarRating(3);
    Sounds_FireworkLaunch();
    Sounds_LetterNotInPhrase();
    Sounds_MusicTrack(1, 0);
    g_tapSoundCue = nullptr;
    EXPECT_EQ((std::vector<std::string> { "ButtonClick", "LevelEndSignSlideIn", "StarRating",
                  "FireworkLaunch", "LetterNotInPhrase" }),
        s_heard);
    EXPECT_TRUE(AllPlaying().empty());
    ASSERT_NE(nullptr, Track("MUSIC_PLAY1")) << "the music is no cue";
    EXPECT_TRUE(Track("MUSIC_PLAY1")->IsBufPlaying());
}

TEST_F(SoundsTest, VariantsAreDrawnFromOneToThreeAndTheFlyingLettersCrossOver)
{
    host::RandomSeed(5);
    std::vector<std::string> seen;
    for (int i = 0; i < 30; ++i) {
        StopAll();
        Sounds_FlyInPhraseLetterLand();
        std::vector<std::string> now = AllPlaying();
        ASSERT_EQ(1u, now.size());
        EXPECT_EQ(0u, now[0].find("FLYOUTPHRASELETTERLEAVE")) << "a landing letter plays a leave sound";
        seen.push_back(now[0]);
        StopAll();
        Sounds_FlyOutPhraseLetterLeave();
        now = AllPlaying();
        ASSERT_EQ(1u, now.size());
        EXPECT_EQ(0u, now[0].find("FLYINPHRASELETTERLAND"));
    }
    std::sort(seen.begin(), seen.end());
    seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
    EXPECT_EQ(3u, seen.size()) << "all three variants come up in 30 draws";
}

TEST_F(SoundsTest, OnlyEverySecondFireworkLaunchIsHeard)
{
    std::vector<int> heardAfter;
    for (int i = 0; i < 4; ++i) {
        Sounds_FireworkLaunch();
        heardAfter.push_back((int)AllPlaying().size());
    }
    EXPECT_EQ((std::vector<int> { 0, 1, 1, 2 }), heardAfter);
}

TEST_F(SoundsTest, VolumesFollowTheMasterVolume)
{
    Sounds()->SetMasterVolume(50);
    EXPECT_EQ(12, Sounds_ScaleVolumeToMaster(25));
    EXPECT_EQ(50, Sounds_ScaleVolumeToMaster(100));
    EXPECT_EQ(1, Sounds_ScaleVolumeToMaster(-3));
    g_nMusicVolume = 60;
    EXPECT_EQ(60, Sounds_ScaleMusicVolumeToMaster(100));
    EXPECT_EQ(1, Sounds_ScaleMusicVolumeToMaster(1));

    Sounds()->SetMasterVolume(80);
    Sounds_TickTock(150);
    EXPECT_EQ(80, Of("GAME_TICTOC").volume);
    // Ticks follow each other at once even when the sound had a no-replay time.
    Sounds()->GetSound("GAME_TICTOC")->SetNoReplayTime(500);
    Sounds_TickTock(-5);
    EXPECT_EQ(2, Of("GAME_TICTOC").playing);
    EXPECT_EQ(0, Of("GAME_TICTOC").volume);

    Sounds_ChatMessageFromSystem();
    EXPECT_EQ(80, Of("GAME_CHATMESSAGEFROMSYSTEM").volume);
    EXPECT_EQ(-80, Of("GAME_CHATMESSAGEFROMSYSTEM").pan);
}

TEST_F(SoundsTest, ChatMessagesComeQuieterWhenTheyComeQuickly)
{
    Sounds()->SetMasterVolume(80);
    const char* chat = "GAME_CHATMESSAGERECEIVED";
    struct Step {
        DWORD after;
        int volume;
    };
    // A long pause first (the previous message was at time 0); then 1 s (25, which is 20 of 80), 10 s
    // (44 on the way from 25 to 100, 35 of 80) and 60 s between them.
    const Step steps[] = { { 0, 80 }, { 1000, 20 }, { 10000, 35 }, { 60000, 80 } };
    for (const Step& s : steps) {
        m_clock.Advance(s.after);
        StopAll();
        Sounds_ChatMessageReceived();
        EXPECT_EQ(s.volume, Of(chat).volume) << "after " << s.after << " ms";
        EXPECT_EQ(-80, Of(chat).pan);
    }
}

TEST_F(SoundsTest, TheSpinningWhirrLoopsAndFadesAwayInThreeAndAHalfSeconds)
{
    Sounds()->SetMasterVolume(90);
    CSound* whirr = Sounds()->GetSound("GAME_LETTERSSPINNING");
    Sounds_LettersSpinning();
    EXPECT_TRUE(whirr->IsBufPlaying());
    EXPECT_TRUE(whirr->GetBuffer()->GetLooping());
    EXPECT_EQ(90, shelltest::PercentOf(whirr->GetBuffer()));
    Frame(1750);
    // The fade starts from the volume read back from the layer, which is a little above 90.
    EXPECT_NEAR(45, shelltest::PercentOf(whirr->GetBuffer()), 3);
    Frame(1750);
    EXPECT_FALSE(whirr->IsBufPlaying());
}

TEST_F(SoundsTest, MusicTracksFadeOverOneAnotherAndStoppedOnesAreUnloaded)
{
    g_nMusicVolume = 80;
    Sounds_MusicTrack(0, 1000);
    CSound* title = Track("MUSIC_TITLE");
    ASSERT_NE(nullptr, title);
    EXPECT_EQ(SOUNDTYPE_MUSIC, title->GetTypeFlags());
    EXPECT_TRUE(title->IsBufPlaying());
    EXPECT_TRUE(title->GetBuffer()->GetLooping());
    EXPECT_EQ(1, shelltest::PercentOf(title->GetBuffer())) << "it starts from silence";
    EXPECT_EQ(0, g_nMusicTrack);
    EXPECT_EQ(0, g_nLastMusicTrack);
    Frame(500);
    EXPECT_NEAR(40, shelltest::PercentOf(title->GetBuffer()), 1);
    Frame(500);
    EXPECT_EQ(80, shelltest::PercentOf(title->GetBuffer()));

    Sounds_MusicTrack(1, 1000);
    CSound* play = Track("MUSIC_PLAY1");
    ASSERT_NE(nullptr, play);
    EXPECT_EQ(1, g_nMusicTrack);
    EXPECT_EQ(1, g_nLastMusicTrack);
    Frame(500);
    g_MusicLoader.Update();
    EXPECT_NEAR(40, shelltest::PercentOf(title->GetBuffer()), 1)
        << "the title fades out as the play track fades in";
    EXPECT_NEAR(40, shelltest::PercentOf(play->GetBuffer()), 1);
    EXPECT_EQ(title, Track("MUSIC_TITLE")) << "kept while it fades";
    Frame(500);
    g_MusicLoader.Update();
    EXPECT_EQ(nullptr, Track("MUSIC_TITLE")) << "unloaded once stopped";
    EXPECT_TRUE(play->IsBufPlaying());

    // The bonus track, then back to the one play track.
    Sounds_BonusMusicTrack(0);
    EXPECT_EQ(2, Sounds_GetInternalMusicTrackIndex());
    ASSERT_NE(nullptr, Track("MUSIC_PLAY2"));
    EXPECT_EQ(80, shelltest::PercentOf(Track("MUSIC_PLAY2")->GetBuffer())) << "no fade with 0 ms";
    g_MusicLoader.Update();
    EXPECT_EQ(nullptr, Track("MUSIC_PLAY1")) << "stopped at once";
    Sounds_NextMusicTrack(0);
    EXPECT_EQ(1, g_nMusicTrack);
    EXPECT_EQ(1, g_nLastMusicTrack);
    ASSERT_NE(nullptr, Track("MUSIC_PLAY1"));
    EXPECT_TRUE(Track("MUSIC_PLAY1")->IsBufPlaying());

    // The same track again keeps playing: the new fade replaces the fade-out.
    Sounds_NextMusicTrack(400);
    Frame(400);
    g_MusicLoader.Update();
    ASSERT_NE(nullptr, Track("MUSIC_PLAY1"));
    EXPECT_TRUE(Track("MUSIC_PLAY1")->IsBufPlaying());
    EXPECT_EQ(80, shelltest::PercentOf(Track("MUSIC_PLAY1")->GetBuffer()));

    // A track that does not load changes nothing.
    Sounds_MusicTrack(7, 0);
    EXPECT_EQ(1, g_nMusicTrack);
    EXPECT_EQ(1, g_nLastMusicTrack);

    // Picking the next game's track plays nothing.
    g_nMusicTrack = 2;
    Sounds_SetRandomMusicTrack();
    EXPECT_EQ(1, g_nMusicTrack);
    EXPECT_EQ(nullptr, Track("MUSIC_PLAY2"));
}

// The mean absolute sample of each quarter-second window of stereo 16-bit output at 44.1 kHz.
static std::vector<long> WindowLevels(const int16_t* samples, size_t frames)
{
    const size_t window = 44100 / 4;
    std::vector<long> levels;
    for (size_t at = 0; at + window <= frames; at += window) {
        long sum = 0;
        for (size_t i = at * 2; i < (at + window) * 2; ++i)
            sum += std::abs((int)samples[i]);
        levels.push_back(sum / (long)(window * 2));
    }
    return levels;
}

TEST_F(SoundsTest, ALoopingTrackKeepsSoundingPastItsEnd)
{
    // The play track lasts 0.2 s; 1.5 s of output is seven and a half times round.
    Sounds_MusicTrack(1, 0);
    std::vector<int16_t> out = Render(44100 * 3 / 2);
    std::vector<long> levels = WindowLevels(out.data(), out.size() / 2);
    ASSERT_EQ(6u, levels.size());
    for (size_t i = 0; i < levels.size(); ++i)
        EXPECT_GT(levels[i], 2000) << "quarter second " << i;

    // Stopped, it falls silent.
    Sounds_StopMusicTrack(0);
    out = Render(4410);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](int16_t s) { return s == 0; }));
}

TEST_F(SoundsTest, ALoopingTrackReachesSdlsDiskAudioOutput)
{
    std::string dir = lextest::MakeTempDir("musicdisk");
    std::string audio = dir + "/audio.raw";
    std::vector<uint8_t> heard;
    {
        // The engine again, this time on the audio device, which is SDL's disk driver writing a file.
        StopEngine();
        MACDIRECTSOUND::SetOutputMixer(nullptr);
        dstest::ScopedEnv env;
        env.Set("SDL_AUDIODRIVER", "disk");
        env.Set("SDL_DISKAUDIOFILE", audio.c_str());
        // A little slower than the driver could go, so the file stays small.
        env.Set("SDL_DISKAUDIODELAY", "2");
        StartEngine();
        Sounds_MusicTrack(1, 0);
        // At least 1.5 s of output after the first sound: the 0.2 s track seven times round.
        const size_t want = 44100 * 4 * 3 / 2;
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        size_t first = std::string::npos;
        while (std::chrono::steady_clock::now() < until) {
            if (lextest::ReadFile(audio, &heard)) {
                auto it = std::find_if(heard.begin(), heard.end(), [](uint8_t b) { return b != 0; });
                if (it != heard.end()) {
                    first = (size_t)(it - heard.begin()) & ~(size_t)3;
                    if (heard.size() >= first + want)
                        break;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        StopEngine();
        ASSERT_NE(std::string::npos, first) << "nothing but silence in " << heard.size() << " bytes";
        ASSERT_GE(heard.size(), first + want) << "the driver wrote too little in time";
        heard.erase(heard.begin(), heard.begin() + (long)first);
        heard.resize(want);
    }
    // The device's format is stereo 16-bit at 44.1 kHz, little-endian, as the mixer renders it.
    std::vector<int16_t> samples(heard.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = (int16_t)(heard[2 * i] | heard[2 * i + 1] << 8);
    std::vector<long> levels = WindowLevels(samples.data(), samples.size() / 2);
    ASSERT_EQ(6u, levels.size());
    for (size_t i = 0; i < levels.size(); ++i)
        EXPECT_GT(levels[i], 2000) << "quarter second " << i << " of the disk output";
    lextest::RemoveTree(dir);
    // TearDown ends an engine of its own start.
    MACDIRECTSOUND::SetOutputMixer(&m_mixer);
    StartEngine();
}
