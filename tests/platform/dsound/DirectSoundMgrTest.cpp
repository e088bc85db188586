// The sound-buffer manager: the percent-to-decibel tables, WAV parsing and loading (with the 16-to-8
// conversion), play instances and their reuse, the primary buffer, and a clean Term.
#include <gtest/gtest.h>

#include <cstring>

#include "DSoundTestSupport.h"
#include "platform/dsound/DirectSoundMgr.h"
#include "support/TestEnv.h"

namespace {

using dstest::PcmFormat;
using dstest::Samples16;
using dstest::WavBuilder;

const DWORD kEngineFlags = 0x100EA;

// The mixer is declared before the manager and so outlives it, which lets the manager give its
// voices back on destruction. Buffers returned by Load belong to the manager; the tests never
// delete them.
class DirectSoundMgrTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(m_mgr.Init(nullptr, DSSCL_NORMAL, 0), 1); }

    // With convert set to 1, 16-bit samples are stored as 8-bit ones; a refused load gives a null
    // pointer.
    CDirectSoundBuffer* Load(const std::vector<uint8_t>& wav, DWORD convert = 0)
    {
        return m_mgr.CreateBufferFromWaveData(wav.data(), (DWORD)wav.size(), kEngineFlags, convert);
    }
    // The bytes in a sound's memory.
    std::vector<uint8_t> Memory(CDirectSoundBuffer* sound)
    {
        void *p1, *p2;
        DWORD n1, n2;
        // The lock starts at 0 and spans the whole buffer, so nothing wraps round into the second
        // range and the first one holds all the bytes.
        EXPECT_TRUE(sound->Lock(0, sound->GetBufferSize(), &p1, &n1, &p2, &n2, 0));
        std::vector<uint8_t> v((uint8_t*)p1, (uint8_t*)p1 + n1);
        sound->Unlock(p1, n1, p2, n2);
        return v;
    }

    dstest::ScopedMixer m_mixer;
    CDirectSoundMgr m_mgr;
};

TEST(DirectSoundVolumes, PercentAndDecibelTables)
{
    // No manager is opened in this test, so the table has to be filled by hand before it is read.
    InitVolumePercentToDB();
    // Values are in hundredths of a decibel and follow 1000 * log2(percent / 100), cut toward
    // zero: each halving costs 1000, so 50 gives -1000 and 25 gives -2000. Zero percent has no
    // logarithm and is pinned to -10000.
    const int rows[][2] = { { 0, -10000 }, { 1, -6643 }, { 2, -5643 }, { 5, -4321 }, { 10, -3321 },
        { 25, -2000 }, { 50, -1000 }, { 75, -415 }, { 90, -152 }, { 99, -14 }, { 100, 0 } };
    for (const auto& r : rows)
        EXPECT_EQ(VolumePercentToDBTable[r[0]], r[1]) << r[0] << "%";
    EXPECT_EQ(VolumeDBToPercent(0), 100);
    EXPECT_EQ(VolumeDBToPercent(-1000), 50);
    EXPECT_EQ(VolumeDBToPercent(-736), 61);
    EXPECT_EQ(VolumeDBToPercent(-10000), 0);
    // A positive value is looked up by its size and comes back with the sign turned round.
    EXPECT_EQ(VolumeDBToPercent(1000), -50);
}

TEST_F(DirectSoundMgrTest, PercentVolumesAndPansMapThroughTheTable)
{
    CDirectSoundBuffer* s
        = Load(WavBuilder().Format(PcmFormat(1, 16, 44100)).Data(Samples16({ 1, 2 })).Bytes());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetRecordedVolume(), 0); // a new buffer starts at full volume
    EXPECT_EQ(s->GetVolume(), 100);
    // Percentages outside 0 to 100 are pulled to the nearer end and still answer success: 150 acts
    // as 100, and -5 as 0.
    EXPECT_TRUE(s->SetVolume(150));
    EXPECT_EQ(s->GetVolumeDB(), 0);
    EXPECT_TRUE(s->SetVolume(-5));
    EXPECT_EQ(s->GetVolumeDB(), -10000);
    EXPECT_TRUE(s->SetVolume(60));
    // The buffer keeps decibels, not the percentage, and the way back is not exact: 60 is stored
    // as -736, which reads as 61.
    EXPECT_EQ(s->GetVolume(), 61);

    // The sign picks the side, and the size comes from the volume table at 100 minus the pan: 30
    // uses the entry for 70 percent, -514, turned positive for the right, and -70 uses the entry
    // for 30 percent, -1736. The last row shows that 250 is held to 100.
    const int pans[][2] = { { 0, 0 }, { -100, -10000 }, { 100, 10000 }, { 30, 514 }, { -70, -1736 },
        { -50, -1000 }, { 250, 10000 } };
    for (const auto& p : pans) {
        EXPECT_TRUE(s->SetPan(p[0]));
        // The channel keeps the pan on its own coarser scale; the decibels show in where it lands.
        int nLevel = p[1] == 0 ? 128 : (p[1] * 256 + 2560000) / 20000;
        // The scale runs from 0 for full left through 128 for the centre to 256 for full right;
        // 514 lands on (514 * 256 + 2560000) / 20000 = 134.
        EXPECT_EQ(s->GetDirectSoundBuffer()->GetPanLevel(), nLevel) << p[0] << "%";
    }
    EXPECT_TRUE(s->SetPanDB(0));
    EXPECT_EQ(s->GetPan(), 0);
}

TEST_F(DirectSoundMgrTest, WaveDataParsing)
{
    const WAVEFORMATEX f16 = PcmFormat(2, 16, 22050);
    const std::vector<uint8_t> samples = { 1, 2, 3, 4, 5, 6, 7, 8 };
    std::vector<uint8_t> truncated = WavBuilder().Format(f16).Data(samples).Bytes();
    // Cuts into the samples while the data chunk still claims 8 bytes, so 5 are really there.
    truncated.resize(truncated.size() - 3);
    std::vector<uint8_t> bigRiff = WavBuilder().Format(f16).Data(samples).Bytes();
    // A little-endian RIFF size of 0x7FFFFFFF, far beyond the bytes passed in; the parser has to
    // stop at the real end instead.
    bigRiff[4] = 0xFF, bigRiff[5] = 0xFF, bigRiff[6] = 0xFF, bigRiff[7] = 0x7F;
    std::vector<uint8_t> badForm = WavBuilder().Format(f16).Data(samples).Bytes();
    badForm[8] = 'X';
    struct Case {
        const char* pszName;
        std::vector<uint8_t> wav;
        int nResult;
        DWORD dwSize; // samples found
    };
    // The format must come before the data for this parser, and a fmt chunk needs at least the 16
    // bytes of the PCM fields: 14 is refused, 18 is accepted. Unknown chunks are stepped over,
    // with the pad byte that follows an odd length; missing that byte would put the parser one off
    // for all later tags.
    const Case cases[] = {
        { "plain", WavBuilder().Format(f16).Data(samples).Bytes(), 1, 8 },
        { "reversed tags", WavBuilder(true).Format(f16).Data(samples).Bytes(), 1, 8 },
        { "LIST between",
            WavBuilder().Format(f16).Chunk("LIST", { 'I', 'N', 'F', 'O' }).Data(samples).Bytes(), 1, 8 },
        { "odd chunk padded", WavBuilder().Chunk("junk", { 9, 9, 9 }).Format(f16).Data(samples).Bytes(), 1,
            8 },
        { "18-byte fmt", WavBuilder().Format(f16, 18).Data(samples).Bytes(), 1, 8 },
        { "data before fmt", WavBuilder().Data(samples).Format(f16).Bytes(), 0, 0 },
        { "no data", WavBuilder().Format(f16).Bytes(), 0, 0 },
        { "short fmt", WavBuilder().Format(f16, 14).Data(samples).Bytes(), 0, 0 },
        { "truncated samples", truncated, 1, 5 },
        { "RIFF size past the end", bigRiff, 1, 8 },
        { "not WAVE", badForm, 0, 0 },
        { "too short for a header", { 'R', 'I', 'F', 'F', 4, 0 }, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        WAVEFORMATEX f;
        memset(&f, 0, sizeof(f));
        const BYTE* p = nullptr;
        DWORD dwSize = 0;
        ASSERT_EQ(
            CDirectSoundMgr::GetWaveData(c.wav.data(), (DWORD)c.wav.size(), &f, &p, &dwSize), c.nResult);
        // The outputs are checked only after a success; nothing is asked of them when parsing
        // fails.
        if (!c.nResult)
            continue;
        EXPECT_EQ(dwSize, c.dwSize);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(memcmp(p, samples.data(), dwSize), 0);
        EXPECT_LE(p + dwSize, c.wav.data() + c.wav.size());
        EXPECT_EQ(f.nChannels, 2);
        EXPECT_EQ(f.nSamplesPerSec, 22050u);
        EXPECT_EQ(f.nAvgBytesPerSec, 88200u);
        EXPECT_EQ(f.wBitsPerSample, 16);
        // Whatever parses also loads, as a buffer of the samples found.
        CDirectSoundBuffer* s = Load(c.wav);
        ASSERT_NE(s, nullptr);
        // The size is not rounded to whole frames: the truncated case keeps 5 bytes although a
        // stereo 16-bit frame takes 4.
        EXPECT_EQ(s->GetBufferSize(), dwSize);
        EXPECT_EQ(Memory(s), std::vector<uint8_t>(samples.begin(), samples.begin() + dwSize));
    }
}

TEST_F(DirectSoundMgrTest, LoadsRefuseWhatCannotBePlayed)
{
    WAVEFORMATEX adpcm = PcmFormat(1, 4, 22050);
    // Any tag other than 1, plain PCM, is to be refused, whatever the rest of the format says.
    adpcm.wFormatTag = 2;
    EXPECT_EQ(Load(WavBuilder().Format(adpcm).Data({ 1, 2 }).Bytes()), nullptr);
    EXPECT_EQ(Load(WavBuilder().Format(PcmFormat(1, 16, 8000)).Data({}).Bytes()), nullptr);
    EXPECT_EQ(Load(WavBuilder().Format(PcmFormat(1, 24, 8000)).Data({ 1, 2, 3 }).Bytes()), nullptr);
    EXPECT_EQ(m_mgr.CreateBufferFromWaveData(nullptr, 100, kEngineFlags, 0), nullptr);
    WAVEFORMATEX f = PcmFormat(1, 16, 8000);
    EXPECT_EQ(m_mgr.CreateBufferFromSplitWaveData(&f, nullptr, 10, kEngineFlags, 0), nullptr);
    EXPECT_EQ(m_mgr.CreateBufferFromWaveFile("/no/such/file.wav", kEngineFlags, 0), nullptr);
    EXPECT_EQ(m_mgr.CreateBufferFromWinRes("CLICK", kEngineFlags, 0), nullptr);
    // None of the refused loads above may leave a half-made buffer in the list.
    EXPECT_EQ(m_mgr.GetFirstBuffer(), nullptr);
}

TEST_F(DirectSoundMgrTest, SixteenBitSamplesConvertToEightBit)
{
    const std::vector<int16_t> in = { -32768, 0, 32767, 256, -1, 255 };
    // Each result is the sample's high byte, rounded down, plus 128: 32767 gives 127 + 128 = 255,
    // 255 gives 0 + 128 = 128, and -1 gives -1 + 128 = 127.
    const std::vector<uint8_t> out = { 0, 128, 255, 129, 127, 128 };
    CDirectSoundBuffer* s = Load(WavBuilder().Format(PcmFormat(1, 16, 44100)).Data(Samples16(in)).Bytes(), 1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetBufferSize(), 6u);
    EXPECT_EQ(Memory(s), out);
    WAVEFORMATEX f;
    ASSERT_TRUE(s->GetFormat(&f, sizeof(f), nullptr));
    EXPECT_EQ(f.wBitsPerSample, 8);
    EXPECT_EQ(f.nBlockAlign, 1);
    EXPECT_EQ(f.nAvgBytesPerSec, 44100u);
    // And it plays as 8-bit: the converted samples, not twice as many 16-bit ones.
    ASSERT_TRUE(s->PlayInst(100, 0, 0, false) || s->IsPlaying());
    std::vector<int16_t> rendered = m_mixer.Render(7);
    // The mixer widens a byte with (value - 128) * 256, so 255 comes out as 32512 and not as the
    // 32767 it was made from. The seventh frame lies past the end of the one-shot sound and is
    // silent.
    const int16_t expect[] = { -32768, 0, 32512, 256, -256, 0, 0 };
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(rendered[2 * i], expect[i]) << i;

    // The split form rewrites the caller's format record.
    WAVEFORMATEX split = PcmFormat(2, 16, 22050);
    std::vector<uint8_t> bytes = Samples16({ 1000, -1000, 2000, -2000 });
    CDirectSoundBuffer* t = m_mgr.CreateBufferFromSplitWaveData(&split, bytes.data(), 8, kEngineFlags, 1);
    ASSERT_NE(t, nullptr);
    // The record has to describe the converted data, since the buffer is built from it: two
    // channels of one byte make a block of 2, and 22050 * 2 = 44100 bytes a second. The 8 source
    // bytes become 4.
    EXPECT_EQ(split.wBitsPerSample, 8);
    EXPECT_EQ(split.nBlockAlign, 2);
    EXPECT_EQ(split.nAvgBytesPerSec, 44100u);
    EXPECT_EQ(t->GetBufferSize(), 4u);
    // Durations are whole milliseconds, cut down, so a tenth of a millisecond counts as 0.
    EXPECT_EQ(t->GetDuration(), 0); // 4 bytes at 44100 a second
    // Eight-bit data is never converted again.
    WAVEFORMATEX eight = PcmFormat(1, 8, 11025);
    CDirectSoundBuffer* u = m_mgr.CreateBufferFromSplitWaveData(&eight, out.data(), 6, kEngineFlags, 1);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(Memory(u), out);
}

TEST_F(DirectSoundMgrTest, OverlappingPlaysMakeInstancesAndReuseTheOldestFinished)
{
    std::vector<int16_t> tone(100, 1000);
    CDirectSoundBuffer* s = Load(WavBuilder().Format(PcmFormat(1, 16, 44100)).Data(Samples16(tone)).Bytes());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetNumInst(), 1);
    // No frequency control here, so the play answers 0 though the sound plays.
    EXPECT_EQ(s->PlayInst(100, 0, 0, false), 0);
    m_mixer.Render(10);
    // The sound is still busy with its first play, so PlayInst makes a duplicate to play beside it
    // instead of cutting it short; the third play does the same.
    s->PlayInst(100, 0, 0, false);
    m_mixer.Render(10);
    s->PlayInst(50, 0, 0, false);
    EXPECT_EQ(s->GetNumInst(), 3);
    std::vector<int16_t> out = m_mixer.Render(1);
    // 50% is -10 dB, channel level 230.
    EXPECT_EQ(out[0], 1000 + 1000 + 1000 * 230 / 256);

    // Least recently started first: the sound itself, then the two duplicates.
    std::vector<CDirectSoundBufferInst*> order;
    for (CInstBufItem* item = s->GetInstList()->GetFirst(); item; item = item->Next())
        order.push_back(item->GetInst());
    // The list holds the sound itself as well as its duplicates, which is why GetNumInst was 1
    // before anything had played.
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], s);

    // Longer than the 100 frames of the sound, so all three instances have finished and can be
    // used again.
    m_mixer.Render(200);
    EXPECT_FALSE(s->IsPlaying());
    s->PlayInst(100, 0, 0, false);
    EXPECT_EQ(s->GetNumInst(), 3);
    EXPECT_TRUE(s->IsPlaying());
    // The play took the instance at the front, the sound itself, instead of making a fourth, and
    // moved it to the back. That keeps the list in order of starting, with the next one to reuse
    // in front.
    EXPECT_EQ(s->GetInstList()->GetFirst()->GetInst(), order[1]);
    EXPECT_EQ(s->GetInstList()->GetLast(), s->GetItemInst());

    s->StopAllInst();
    EXPECT_EQ(m_mixer.Render(1)[0], 0);
}

TEST_F(DirectSoundMgrTest, ALoopingInstanceLoops)
{
    std::vector<int16_t> tone(20, 300);
    CDirectSoundBuffer* s = Load(WavBuilder().Format(PcmFormat(1, 16, 44100)).Data(Samples16(tone)).Bytes());
    ASSERT_NE(s, nullptr);
    s->PlayInst(100, 0, 0, true);
    s->PlayInst(100, 0, 0, true);
    ASSERT_EQ(s->GetNumInst(), 2);
    // 100 frames are five rounds of the 20-frame sound. Two instances of 300 add up to 600, so a
    // gap at any loop point of either would show as a lower sum.
    std::vector<int16_t> out = m_mixer.Render(100);
    for (int f = 0; f < 100; ++f)
        ASSERT_EQ(out[2 * f], 600) << f;
    for (CInstBufItem* item = s->GetInstList()->GetFirst(); item; item = item->Next())
        EXPECT_TRUE(item->GetInst()->IsPlaying());
    m_mgr.StopAll();
    EXPECT_EQ(m_mixer.Render(1)[0], 0);
}

TEST_F(DirectSoundMgrTest, TermLeavesNoSoundsNoEffectsAndNoVoices)
{
    std::vector<uint8_t> wav
        = WavBuilder().Format(PcmFormat(1, 16, 44100)).Data(Samples16(std::vector<int16_t>(50, 7))).Bytes();
    for (int i = 0; i < 3; ++i) {
        CDirectSoundBuffer* s = Load(wav);
        ASSERT_NE(s, nullptr);
        s->PlayInst(100, 0, 0, true);
        s->PlayInst(100, 0, 0, true);
        s->FadeVolume(0, 1000, 0);
        s->SlidePan(0, 100, 1000, 0);
    }
    // One fade and one slide for each of the three sounds; the second PlayInst made a duplicate
    // but gave it no effects.
    EXPECT_EQ(m_mgr.GetEffectList()->Count(), 6);
    m_mgr.Term();
    EXPECT_FALSE(m_mgr.IsInitialized());
    EXPECT_EQ(m_mgr.GetFirstBuffer(), nullptr);
    EXPECT_EQ(m_mgr.GetEffectList()->GetFirst(), nullptr);
    // Voice numbers start at 1, so getting 1 means that no voice of the sounds or their duplicates
    // is still taken.
    EXPECT_EQ(m_mixer.Get().CreateVoice(), 1); // every voice was given back
    EXPECT_EQ(m_mixer.Render(1)[0], 0);
    // It can be opened again.
    EXPECT_EQ(m_mgr.Init(nullptr, DSSCL_NORMAL, 0), 1);
    EXPECT_NE(Load(wav), nullptr);
}

TEST_F(DirectSoundMgrTest, DestroyBufferTakesItsInstancesAndEffects)
{
    std::vector<uint8_t> wav
        = WavBuilder().Format(PcmFormat(1, 16, 44100)).Data(Samples16(std::vector<int16_t>(50, 7))).Bytes();
    CDirectSoundBuffer* keep = Load(wav);
    CDirectSoundBuffer* s = Load(wav);
    ASSERT_TRUE(keep && s);
    s->PlayInst(100, 0, 0, true);
    s->PlayInst(100, 0, 0, true);
    // The fade is put on an instance taken from the list, not on s by name: destroying the sound
    // has to drop the effects of each of its instances, or the effect list would keep pointing at
    // a deleted buffer.
    s->GetInstList()->GetFirst()->GetInst()->FadeVolume(0, 500, 0);
    keep->FadeVolume(10, 500, 0);
    m_mgr.DestroyBuffer(s);
    EXPECT_EQ(m_mgr.GetFirstBuffer(), keep);
    EXPECT_EQ(keep->Next(), nullptr);
    ASSERT_EQ(m_mgr.GetEffectList()->Count(), 1);
    EXPECT_EQ(m_mgr.GetEffectList()->GetFirst()->GetBuf(), keep);
}

TEST_F(DirectSoundMgrTest, WaveFilesLoadWhole)
{
    std::string sDir = lextest::MakeTempDir("dsound");
    std::string sPath = sDir + "/click.wav";
    std::vector<uint8_t> wav = WavBuilder().Format(PcmFormat(1, 8, 11025)).Data({ 1, 2, 3 }).Bytes();
    ASSERT_TRUE(lextest::WriteFile(sPath, wav.data(), wav.size()));
    CDirectSoundBuffer* s = m_mgr.CreateBufferFromWaveFile(sPath.c_str(), kEngineFlags, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Memory(s), (std::vector<uint8_t> { 1, 2, 3 }));
    // The rate comes from the file's header, not from the output, which the mixer runs at its own
    // rate.
    EXPECT_EQ(s->GetOrigFrequency(), 11025u);
    EXPECT_EQ(m_mgr.RestoreBufferFromWaveFile(s, sPath.c_str(), 0), 1); // never lost here
    lextest::RemoveTree(sDir);
}

TEST_F(DirectSoundMgrTest, PrimaryBufferOnlyAbovetheNormalLevel)
{
    EXPECT_EQ(m_mgr.GetPrimaryBuffer(), nullptr);
    EXPECT_EQ(m_mgr.LoopPrimaryBuffer(), 0);
    EXPECT_EQ(m_mgr.SetPrimaryBufferVolume(50), 0);
    // 0 is also full volume in decibels, so this answer alone does not tell whether there is a
    // primary buffer.
    EXPECT_EQ(m_mgr.GetPrimaryBufferVolumeDB(), 0);
    ASSERT_EQ(m_mgr.SetCooperativeLevel(nullptr, DSSCL_PRIORITY), 1);
    ASSERT_NE(m_mgr.GetPrimaryBuffer(), nullptr);
    // Asking twice gives the same object, so the pointer may be fetched anew for each use without
    // making another buffer.
    EXPECT_EQ(m_mgr.GetPrimaryBuffer(), m_mgr.GetPrimaryBuffer());
    EXPECT_EQ(m_mgr.SetPrimaryBufferVolume(50), 1);
    EXPECT_EQ(m_mgr.GetPrimaryBufferVolumeDB(), -1000);
    EXPECT_EQ(m_mgr.GetPrimaryBufferVolume(), 50);
    WAVEFORMATEX f = PcmFormat(2, 16, 44100);
    EXPECT_EQ(m_mgr.SetPrimaryBufferFormat(&f), 1);
    EXPECT_EQ(m_mgr.LoopPrimaryBuffer(), 1);
}

TEST(DirectSoundMgrLife, AnUninitialisedManagerDoesNothing)
{
    dstest::ScopedMixer mixer;
    CDirectSoundMgr mgr;
    // A manager counts as valid only between Init and Term; the calls below must answer 0 or null
    // and must not touch sound objects that do not exist yet.
    EXPECT_FALSE(CDirectSoundMgr::IsValid(nullptr));
    EXPECT_FALSE(CDirectSoundMgr::IsValid(&mgr));
    WAVEFORMATEX f = PcmFormat(1, 16, 44100);
    EXPECT_EQ(mgr.CreateBuffer(&f, 100, kEngineFlags), nullptr);
    EXPECT_EQ(mgr.UpdateEffects(0xFFFFFFFF), 0);
    EXPECT_EQ(mgr.EndEffects(), 0);
    EXPECT_EQ(mgr.Compact(), 0);
    EXPECT_EQ(mgr.SetCooperativeLevel(nullptr, 2), 0);
    mgr.StopAll();
    mgr.Term();

    ASSERT_EQ(mgr.Init(nullptr, DSSCL_NORMAL, 0), 1);
    EXPECT_TRUE(CDirectSoundMgr::IsValid(&mgr));
    CDirectSoundBuffer* s = mgr.CreateBuffer(&f, 100, kEngineFlags);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetDuration(), 1); // 100 bytes at 88200 a second
    EXPECT_EQ(s->GetOrigAvgBytesPerSec(), 88200u);
    EXPECT_EQ(s->AdjustFrequency(-150), 0);
    mgr.SetDisableControlFrequency(true);
    // With frequency control disabled the call is refused and the rate stays at the one the buffer
    // was made with.
    EXPECT_EQ(s->SetFrequency(22050), 0);
    EXPECT_EQ(s->GetFrequency(), 44100u);
    // Device names: the first non-empty module name stops the enumeration.
    EXPECT_EQ(CDirectSoundMgr::DSEnumProc(nullptr, "Primary", "", &mgr), 1);
    EXPECT_EQ(CDirectSoundMgr::DSEnumProc(nullptr, "Card", "card0", &mgr), 0);
    EXPECT_STREQ(mgr.GetDeviceName(), "card0");
    EXPECT_STREQ(CDirectSoundMgr::GetSoundDeviceName(), "");
    mgr.Term();
    // Term also forgets the device name and the frequency switch, so a manager opened again starts
    // from its defaults.
    EXPECT_EQ(mgr.GetDeviceName(), nullptr);
    EXPECT_FALSE(mgr.GetDisableControlFrequency());
}

TEST(DirectSoundMgrLife, WithoutAnAudioOutputInitFailsAndSaysWhy)
{
    dstest::ScopedEnv env;
    // No ScopedMixer stands in for the output here, so Init has to open one through SDL, which
    // knows no driver of this name.
    env.Set("SDL_AUDIODRIVER", "no-such-driver");
    CDirectSoundMgr::SetErrorReporting(1, 0, 0, 0);
    testing::internal::CaptureStderr();
    CDirectSoundMgr mgr;
    EXPECT_EQ(mgr.Init(nullptr, DSSCL_NORMAL, 0), 0);
    std::string sErr = testing::internal::GetCapturedStderr();
    // This test has no fixture to reset the static switches, so it turns them off itself.
    CDirectSoundMgr::SetErrorReporting(0, 0, 0, 0);
    EXPECT_FALSE(mgr.IsInitialized());
    EXPECT_EQ(mgr.GetDirectSound(), nullptr);
    EXPECT_NE(sErr.find("DSERR_NODRIVER (65416) - No message"), std::string::npos) << sErr;
}

} // namespace
