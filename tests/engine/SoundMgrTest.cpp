// The engine's sound registry: names from archive folders, decoders, the no-replay time, the sound
// switch, per-type volume, directional pans and the master-volume rounding.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>

#include "engine/SoundDecoderBase.h"
#include "engine/SoundTestSupport.h"
#include "engine/rez/RezDir.h"
#include "engine/rez/RezMgr.h"
#include "std/HostClock.h"
#include "platform/host/fake/FakeClock.h"
#include "engine/world/Plane.h"
#include "engine/world/WorldMgr.h"

using soundtest::PlayingInstances;
using soundtest::Put;
using soundtest::Wav;

namespace {

// A decoder for items of type OGG that hands out a fixed 8-bit mono sound.
class CFakeOggDecoder : public CSoundDecoderBase {
public:
    // The type code is the extension's letters packed with the first in the highest byte: 0x4F is
    // 'O' and 0x47 is 'G'. The lookups of THEME below pass the same value.
    CFakeOggDecoder() { m_dwType = 0x4F4747; }
    // The input is ignored, so a four-byte stub can stand for an OGG file. Format and samples are
    // fresh heap blocks to which the decoder keeps no pointer, so releasing them falls to the
    // caller.
    bool Decode(const BYTE*, DWORD, WAVEFORMATEX** format, BYTE** samples, DWORD* sampleBytes) override
    {
        ++m_nCalls;
        *format = new WAVEFORMATEX(dstest::PcmFormat(1, 8, 11025));
        *samples = new BYTE[100];
        memset(*samples, 150, 100);
        *sampleBytes = 100;
        return true;
    }
    // Lets a test check that one load decodes a matching item exactly once.
    int m_nCalls = 0;
};

// SOUNDS with CLICK.WAV, THEME.OGG and MENU/CLICK.WAV, opened as a folder archive.
class SoundFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_sRoot = lextest::MakeTempDir("sounds");
        // The folders are made from the outside in, because mkdir does not create missing parents.
        mkdir((m_sRoot + "/SOUNDS").c_str(), 0755);
        mkdir((m_sRoot + "/SOUNDS/MENU").c_str(), 0755);
        Put(m_sRoot + "/SOUNDS/CLICK.WAV", Wav(200));
        Put(m_sRoot + "/SOUNDS/MENU/CLICK.WAV", Wav(100));
        Put(m_sRoot + "/SOUNDS/THEME.OGG", { 'O', 'g', 'g', 'S' });
        // A fatal failure here or below keeps the test body from running, so the tests can use
        // m_pDir without checking it.
        ASSERT_EQ(m_rez.Open(m_sRoot.c_str(), 1, 0), 1);
        m_pDir = m_rez.GetDirFromPath("SOUNDS");
        ASSERT_NE(m_pDir, nullptr);
    }
    void TearDown() override
    {
        // The archive is closed before the folder it was opened on is deleted.
        m_rez.Close();
        lextest::RemoveTree(m_sRoot);
    }

    // Each test's engine is a local of the test body, so it is destroyed before this mixer, which
    // lives as long as the fixture.
    dstest::ScopedMixer m_mixer;
    std::string m_sRoot;
    CRezMgr m_rez;
    CRezDir* m_pDir = nullptr;
};

} // namespace

TEST_F(SoundFolder, FolderNamesAndASecondLoadAddsNothing)
{
    CSoundTestKez kez;
    CSoundMgr* mgr = kez.GetSoundMgr();
    // Names are built as prefix, separator, item, and a sub-folder's name joins the prefix for its
    // own items. The two WAVs count; THEME is left out.
    EXPECT_EQ(mgr->AddSounds(m_pDir, "GAME", "_"), 2);
    EXPECT_NE(mgr->GetSound("GAME_CLICK"), nullptr);
    EXPECT_NE(mgr->GetSound("GAME_MENU_CLICK"), nullptr);
    EXPECT_EQ(mgr->GetSound("GAME_THEME"), nullptr) << "no decoder, no OGG";
    // The result counts sounds newly added, not items seen: both names are already registered, so
    // a repeat load gives 0 and the total stays at 2.
    EXPECT_EQ(mgr->AddSounds(m_pDir, "GAME", "_"), 0);
    EXPECT_EQ(mgr->GetNumSounds(), 2);

    // An empty prefix names items bare and sub-folders by their own name.
    CSoundTestKez bare;
    EXPECT_EQ(bare.GetSoundMgr()->AddSounds(m_pDir, "", "_"), 2);
    EXPECT_NE(bare.GetSoundMgr()->GetSound("CLICK"), nullptr);
    EXPECT_NE(bare.GetSoundMgr()->GetSound("MENU_CLICK"), nullptr);
}

TEST_F(SoundFolder, ADecoderClaimsItsTypeAndEachSoundKeepsItsOwnSamples)
{
    CSoundTestKez kez;
    CSoundMgr* mgr = kez.GetSoundMgr();
    CFakeOggDecoder ogg;
    ASSERT_EQ(mgr->AddSoundFormat(&ogg), 1);
    EXPECT_EQ(mgr->AddSounds(m_pDir, "GAME", "_"), 3);
    EXPECT_EQ(ogg.m_nCalls, 1);
    CSound* theme = mgr->GetSound("GAME_THEME");
    ASSERT_NE(theme, nullptr);
    // The size is that of the decoded samples, not of the four bytes stored in the file.
    EXPECT_EQ(theme->GetBufferSize(), 100u);

    // The two CLICKs are different sounds: the shared one holds 200, the menu one 100.
    mgr->PlaySound("GAME_MENU_CLICK");
    mgr->PlaySound("GAME_MENU_CLICK");
    std::vector<int16_t> out = m_mixer.Render(4);
    // Unsigned 8-bit samples are centred on 128, so 100 becomes -28 * 256 = -7168, and two
    // instances add up to -14336. Had the name led to the other CLICK, its samples of 200 would
    // give a positive sum.
    EXPECT_EQ(out[0], 2 * (100 - 128) * 256) << "two instances of the menu click";

    // The menu click has 400 one-byte samples. With a null prefix every sound counts: 400 + 400
    // for the clicks and 100 for the decoded theme make 900.
    EXPECT_EQ(mgr->GetSoundMemory("GAME_MENU"), 400u);
    EXPECT_EQ(mgr->GetSoundMemory(nullptr), 900u);
}

TEST_F(SoundFolder, TryDecodersReplacesByNameAndRefusesUnknownTypes)
{
    CSoundTestKez kez;
    CSoundMgr* mgr = kez.GetSoundMgr();
    CRezItm* theme = m_pDir->GetRez("THEME", 0x4F4747);
    CRezItm* click = m_pDir->GetRez("CLICK", 0x574156);
    ASSERT_NE(theme, nullptr);
    ASSERT_NE(click, nullptr);
    // The item exists, but no decoder for its type is registered yet, so nothing is added under
    // the name. The same call succeeds once the decoder is in.
    EXPECT_EQ(mgr->AddSoundTryDecoders("MUSIC", theme), nullptr);
    CFakeOggDecoder ogg;
    mgr->AddSoundFormat(&ogg);
    CSound* first = mgr->AddSoundTryDecoders("MUSIC", theme);
    ASSERT_NE(first, nullptr);
    // The name is taken, and the new sound takes its place even though its type differs. The count
    // of 1 below shows that the first one left the registry, so its pointer should not be used
    // from here on.
    CSound* second = mgr->AddSoundTryDecoders("MUSIC", click);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(mgr->GetSound("MUSIC"), second);
    EXPECT_EQ(mgr->GetNumSounds(), 1);
}

TEST_F(SoundFolder, OverLongNamesAreRefused)
{
    CSoundTestKez kez;
    CSoundMgr* mgr = kez.GetSoundMgr();
    std::string prefix250(250, 'P');
    // "P..._CLICK" is 256 characters: refused; "P..._MENU_CLICK" too.
    EXPECT_EQ(mgr->AddSounds(m_pDir, prefix250.c_str(), "_"), 0);
    std::string prefix249(249, 'P');
    // Only the top-level click fits. The menu one needs 249 + 1 + 4 + 1 + 5 = 260 characters and
    // is refused without stopping the rest of the load.
    EXPECT_EQ(mgr->AddSounds(m_pDir, prefix249.c_str(), "_"), 1) << "249 + 1 + 5 = 255 characters";
    CRezItm* click = m_pDir->GetRez("CLICK", 0x574156);
    // Adding a single item by name keeps the same limit: 255 characters pass, 256 do not.
    EXPECT_EQ(mgr->AddSound(std::string(256, 'N').c_str(), click), nullptr);
    EXPECT_NE(mgr->AddSound(std::string(255, 'N').c_str(), click), nullptr);
}

TEST(SoundMgr, RemoveByPrefixNeedsTheSeparator)
{
    dstest::ScopedMixer mixer;
    CSoundTestKez kez;
    CSoundMgr* mgr = kez.GetSoundMgr();
    std::vector<uint8_t> wav = Wav();
    for (const char* name : { "GAME_CLICK", "GAMEX_CLICK", "GAME_MENU_CLICK" }) {
        CSound* s = new CSound(&kez, 0, 0);
        ASSERT_EQ(s->Init(wav.data(), (DWORD)wav.size(), nullptr), 1) << "no decoder reads WAV";
        mgr->AddSound(s, name);
    }
    EXPECT_TRUE(mgr->ExistPrefix("GAMEX"));
    // The match is on prefix and separator together, "GAME_", so GAME_CLICK and GAME_MENU_CLICK go
    // while GAMEX_CLICK stays.
    EXPECT_EQ(mgr->RemoveSounds("GAME", "_"), 2);
    EXPECT_EQ(mgr->GetNumSounds(), 1);
    EXPECT_NE(mgr->GetSound("GAMEX_CLICK"), nullptr);
    EXPECT_EQ(mgr->GetSoundName(mgr->GetSound("GAMEX_CLICK")), CString("GAMEX_CLICK"));
    EXPECT_EQ(mgr->GetFirstSound(), mgr->GetSound("GAMEX_CLICK"));
    EXPECT_EQ(mgr->GetNextSound(mgr->GetFirstSound()), nullptr);
}

// Plays are held back until the limit has fully passed since the last play that started. For 33
// the attempts come 20, 32 and 33 ms after it, for 35 at 20, 34 and 35; only the last starts a
// second instance. That also shows that a refused play does not restart the wait, or the last
// attempt would come just 1 ms after a refusal.
TEST(SoundMgr, NoReplayTimeUnderTheInjectedClock)
{
    host::FakeClock clock(5000);
    dstest::ScopedMixer mixer;
    CSoundTestKez kez;
    CSoundMgr* mgr = kez.GetSoundMgr();
    // 20000 samples at 22050 Hz last about 0.9 seconds, far longer than the time stepped through,
    // so a rise in the playing count means a new start.
    std::vector<uint8_t> wav = Wav(200, 20000);
    for (DWORD limit : { 33u, 35u }) {
        CSound* s = new CSound(&kez, 0, 0);
        ASSERT_EQ(s->Init(wav.data(), (DWORD)wav.size()), 1);
        mgr->AddSound(s, limit == 33 ? "A" : "B");
        s->SetNoReplayTime(limit);

        // Moving the fake clock is not enough by itself: each step is followed by an object
        // update, which carries the new time into the engine's frame clock.
        kez.UpdateObjects(1);
        s->Play();
        EXPECT_EQ(PlayingInstances(s), 1) << "the first play is never held back";
        clock.Advance(20);
        kez.UpdateObjects(1);
        EXPECT_EQ(s->Play(), 0);
        EXPECT_EQ(PlayingInstances(s), 1) << "20 ms after, within " << limit;
        // 20 ms have passed already, so this brings the total to limit - 1, the last moment at
        // which a play is still refused.
        clock.Advance(limit - 21);
        kez.UpdateObjects(1);
        s->Play();
        EXPECT_EQ(PlayingInstances(s), 1) << limit - 1 << " ms after the start";
        clock.Advance(1);
        kez.UpdateObjects(1);
        s->Play();
        EXPECT_EQ(PlayingInstances(s), 2) << limit << " ms after the start";
        // Directional plays ignore the limit.
        s->PlayDirectional(600, 500, 4096, 341);
        EXPECT_EQ(PlayingInstances(s), 3);
        // One stop ends all three instances, the directional one included, so the next limit
        // starts with nothing playing.
        s->Stop();
        EXPECT_EQ(PlayingInstances(s), 0);
    }
}

TEST(SoundMgr, SoundOffSilencesEveryPlay)
{
    dstest::ScopedMixer mixer;
    CSoundTestKez kez;
    CSoundMgr* mgr = kez.GetSoundMgr();
    std::vector<uint8_t> wav = Wav(200, 20000);
    CSound* s = new CSound(&kez, 0, 0);
    ASSERT_EQ(s->Init(wav.data(), (DWORD)wav.size()), 1);
    mgr->AddSound(s, "GAME_CLICK");
    // Also makes sure that no earlier test in this process left the switch off.
    ASSERT_EQ(mgr->IsSoundOn(), 1);
    mgr->SetSoundOff();
    EXPECT_EQ(mgr->PlaySound("GAME_CLICK"), 0);
    EXPECT_EQ(s->PlayBuf(100, 0, 0, 1), 0);
    EXPECT_EQ(s->PlayDirectional(600, 500, 4096, 341), 0);
    EXPECT_EQ(s->FadeBufVolume(10, 100, 0), 0);
    EXPECT_EQ(PlayingInstances(s), 0);
    // The instance count could miss a sound started some other way, so the mixed output is checked
    // for silence too.
    std::vector<int16_t> out = mixer.Render(64);
    for (int16_t v : out)
        ASSERT_EQ(v, 0);
    EXPECT_EQ(mgr->IsSoundOn(), 0);
    CSound::s_bSoundOn = 1; // the switch is process-wide; nothing in the game turns it back on
}

TEST(SoundMgr, VolumeForTypeReachesEveryInstanceOfTheMusicOnly)
{
    dstest::ScopedMixer mixer;
    CSoundTestKez kez;
    CSoundMgr* mgr = kez.GetSoundMgr();
    std::vector<uint8_t> wav = Wav(200, 20000);
    CSound* music = new CSound(&kez, 0, 0);
    CSound* effect = new CSound(&kez, 1, 0);
    ASSERT_EQ(music->Init(wav.data(), (DWORD)wav.size()), 1);
    ASSERT_EQ(effect->Init(wav.data(), (DWORD)wav.size()), 1);
    mgr->AddSound(music, "MUSIC");
    mgr->AddSound(effect, "GAME_CLICK");
    EXPECT_EQ(mgr->SetTypeFlags("MUSIC", SOUNDTYPE_MUSIC), 1);
    EXPECT_EQ(mgr->SetTypeFlags("NONE", SOUNDTYPE_MUSIC), 0);
    music->Play();
    music->Play();
    effect->Play();
    ASSERT_EQ(music->GetBuffer()->GetNumInst(), 2);

    // The mask is matched against each sound's type flags, so 0 matches none, not all.
    EXPECT_EQ(mgr->SetVolumeForType(0, 40), 0) << "mask 0 selects nothing";
    // The result is 1 although two instances change, so it does not count instances.
    EXPECT_EQ(mgr->SetVolumeForType(SOUNDTYPE_MUSIC, 40), 1);
    for (CInstBufItem* it = music->GetBuffer()->GetInstList()->GetFirst(); it; it = it->Next())
        EXPECT_EQ(it->GetInst()->GetVolume(), 40);
    for (CInstBufItem* it = effect->GetBuffer()->GetInstList()->GetFirst(); it; it = it->Next())
        EXPECT_EQ(it->GetInst()->GetVolume(), 100);

    // The complement of the call below: the untyped effect stops and both music instances play on.
    EXPECT_EQ(mgr->StopSoundsExceptType(SOUNDTYPE_MUSIC), 1);
    EXPECT_EQ(PlayingInstances(effect), 0);
    EXPECT_EQ(PlayingInstances(music), 2);
    EXPECT_EQ(mgr->StopSoundsForType(SOUNDTYPE_MUSIC), 1);
    EXPECT_EQ(PlayingInstances(music), 0);
}

TEST(SoundMgr, DirectionalPanAndVolume)
{
    // A 1024-pixel view page gives the defaults 4096 and 341.
    EXPECT_EQ(CSound::GetDirectionalPan(600, 500, 4096, 341), 29);
    // The pan is the distance from the centre times 100 over the last argument, cut toward zero
    // and held within -100 to 100. Here 400 * 100 / 341 = 117 becomes 100; a distance of -100
    // gives -29.
    EXPECT_EQ(CSound::GetDirectionalPan(900, 500, 4096, 341), 100);
    EXPECT_EQ(CSound::GetDirectionalPan(100, 500, 4096, 341), -100);
    EXPECT_EQ(CSound::GetDirectionalPan(400, 500, 200, 341), -29);
    // The distance of 300 is first cut to 200, the third argument, and 200 * 100 / 341 gives 58.
    EXPECT_EQ(CSound::GetDirectionalPan(800, 500, 200, 341), 58) << "capped at the shorter distance";
    EXPECT_EQ(CSound::GetDirectionalVolume(100), 100);
    EXPECT_EQ(CSound::GetDirectionalVolume(53), 52);
    EXPECT_EQ(CSound::GetDirectionalVolume(59), 58);
    // Of the whole range only 53 and 59 change, each coming back one lower; the loop pins the
    // other 99 values.
    for (int v = 0; v <= 100; ++v) {
        if (v != 53 && v != 59) {
            EXPECT_EQ(CSound::GetDirectionalVolume(v), v) << v;
        }
    }

    dstest::ScopedMixer mixer;
    CSoundTestKez kez;
    std::vector<uint8_t> wav = Wav(200, 20000);
    CSound* s = new CSound(&kez, 0, 0);
    ASSERT_EQ(s->Init(wav.data(), (DWORD)wav.size()), 1);
    kez.GetSoundMgr()->AddSound(s, "S");
    // 53 is one of the two values that change, so the instance must end up at 52, which a plain
    // copy of the master volume would miss.
    kez.GetSoundMgr()->SetMasterVolume(53);
    kez.GetSoundMgr()->PlayDirectionalSound("S", 600, 500, 4096, 341);
    CDirectSoundBufferInst* inst = s->GetBuffer()->GetInstList()->GetFirst()->GetInst();
    // The same settings made by hand on a second buffer read back alike.
    CSound ref(&kez, 1, 0);
    ASSERT_EQ(ref.Init(wav.data(), (DWORD)wav.size()), 1);
    ref.GetBuffer()->SetVolume(52);
    ref.GetBuffer()->SetPan(29);
    EXPECT_EQ(inst->GetVolumeDB(), ref.GetBuffer()->GetVolumeDB());
    EXPECT_EQ(inst->GetPanDB(), ref.GetBuffer()->GetPanDB());
    // A control: a pan of 25 must read back differently from 29, otherwise the match above would
    // prove nothing.
    ref.GetBuffer()->SetPan(25);
    EXPECT_NE(inst->GetPanDB(), ref.GetBuffer()->GetPanDB());
    kez.GetSoundMgr()->SetMasterVolume(100);
}

namespace {

// A sound engine with a world whose main plane can be placed.
class CWorldSoundKez : public CSoundTestKez {
public:
    // The world starts without a plane, so a test can try a play with no listener before adding
    // one.
    CWorldSoundKez()
    {
        m_pWorldMgr = new CWorldMgr(this, 0, 0);
        tagRECT view = { 0, 0, 1023, 767 };
        m_pWorldMgr->Init(&view);
    }
};

} // namespace

TEST(SoundMgr, WithoutACentreTheMainPlaneIsTheListener)
{
    dstest::ScopedMixer mixer;
    CWorldSoundKez kez;
    std::vector<uint8_t> wav = Wav(200, 20000);
    CSound* s = new CSound(&kez, 0, 0);
    ASSERT_EQ(s->Init(wav.data(), (DWORD)wav.size()), 1);
    kez.GetSoundMgr()->AddSound(s, "S");
    EXPECT_EQ(kez.GetSoundMgr()->PlayDirectionalSound("S", 600, 4096, 341), 0);
    EXPECT_EQ(PlayingInstances(s), 0) << "no main plane: not heard";

    ASSERT_NE(kez.GetWorldMgr()->AddPlane(100, 10, 32, 32, 100, 100, "MAIN"), nullptr);
    kez.GetWorldMgr()->SetMainPlane(0);
    // Puts the listener at 500, so a sound at 600 is 100 away and gets the same pan of 29 as with
    // an explicit centre of 500.
    kez.GetWorldMgr()->SetPosition(500, 0);
    ASSERT_EQ(kez.GetWorldMgr()->GetMainPlane()->GetPositionX(), 500);
    kez.GetSoundMgr()->PlayDirectionalSound("S", 600, 4096, 341);
    ASSERT_EQ(PlayingInstances(s), 1);
    CSound ref(&kez, 1, 0);
    ASSERT_EQ(ref.Init(wav.data(), (DWORD)wav.size()), 1);
    ref.GetBuffer()->SetPan(29);
    EXPECT_EQ(s->GetBuffer()->GetInstList()->GetFirst()->GetInst()->GetPanDB(), ref.GetBuffer()->GetPanDB());
}

TEST(SoundMgr, AnEleventhDecoderIsRefused)
{
    CSoundTestKez kez(false);
    CFakeOggDecoder decoders[11];
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(kez.GetSoundMgr()->AddSoundFormat(&decoders[i]), 1) << i;
    EXPECT_EQ(kez.GetSoundMgr()->AddSoundFormat(&decoders[10]), 0);
    // Slots count from 0, and the last one still holds the tenth decoder: the refused one did not
    // overwrite it.
    EXPECT_EQ(kez.GetSoundMgr()->GetDecoder(9), &decoders[9]);
}

TEST(SoundMgr, WithoutASoundLayerEveryLoadAndPlayIsRefused)
{
    CSoundTestKez kez(false);
    CSoundMgr* mgr = kez.GetSoundMgr();
    EXPECT_TRUE(mgr->IsValid());
    EXPECT_EQ(mgr->IsNoDevice(), 1);
    std::vector<uint8_t> wav = Wav();
    CSound s(&kez, 0, 0);
    EXPECT_EQ(s.Init(wav.data(), (DWORD)wav.size()), 0);
    EXPECT_EQ(mgr->PlaySound("X"), 0);
    EXPECT_EQ(mgr->UpdateEffects(), 0);

    // The engine's own manager was initialised with 1 and stays valid without a device. With 0 the
    // same lack makes Init fail.
    CSoundMgr strict(&kez, 0, 0);
    EXPECT_EQ(strict.Init(0), 0) << "sound required";
}
