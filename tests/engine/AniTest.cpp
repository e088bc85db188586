// Parsing ANI items: a hand-written item read field by field, every truncation and bad count
// refused, the sound-name text rules, the random sound pick, and the animation registry's folders.
#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <set>

#include "engine/Ani.h"
#include "engine/SoundTestSupport.h"
#include "engine/rez/RezDir.h"
#include "engine/rez/RezMgr.h"
#include "std/HostRandom.h"

namespace {

// Three commands under the name "WAVE", written out byte by byte, little-endian.
const uint8_t kWaveAni[] = {
    // header
    0x11, 0x22, 0x33, 0x44, // not read
    0x55, 0x66, 0x77, 0x88, // not read
    0x05, 0x00, 0x00, 0x00, // animation flags 5
    0x03, 0x00, 0x00, 0x00, // three commands
    0x04, 0x00, 0x00, 0x00, // name length 4
    0xAA, 0xAA, 0xAA, 0xAA, 0xBB, 0xBB, 0xBB, 0xBB, 0xCC, 0xCC, 0xCC, 0xCC, // not read
    'W', 'A', 'V', 'E', // the name, no terminator
    // command 0: next frame, move by (5, -3), wait 100 ms, user value 7
    0x00, 0x00, // flags
    0x01, 0x00, // action 1
    0x00, 0x00, // control state 0
    0x02, 0x00, // coordinate mode 2
    0x00, 0x00, // image 0
    0x64, 0x00, // delay 100
    0x07, 0x00, // user 7
    0x05, 0x00, // x 5
    0xFD, 0xFF, // y -3
    0x34, 0x12, // reserved
    // command 1: show frame 2, offset by (-200, 300), wait 5 frames, two sounds
    0x03, 0x00, // flags: frame delay, sound names follow
    0x03, 0x00, // action 3
    0x01, 0x00, // control state 1
    0x01, 0x00, // coordinate mode 1
    0x02, 0x00, // image 2
    0x05, 0x00, // delay 5
    0xFF, 0xFF, // user -1
    0x38, 0xFF, // x -200
    0x2C, 0x01, // y 300
    0x00, 0x00, // reserved
    ' ', 'G', 'A', 'M', 'E', '_', 'C', 'L', 'I', 'C', 'K', ' ', ' ', 'G', 'A', 'M', 'E', '_', 'P', 'O', 'P',
    ',', 'X', 0x00, // "GAME_CLICK" and "GAME_POP,X": a comma is part of a name
    // command 2: stop
    0x00, 0x00, 0x00, 0x00, // flags, action 0
    0x09, 0x00, // control state 9
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // the rest 0
};

// Returns a fresh copy on each call, 120 bytes long: a 32-byte header, the 4-byte name, three
// 20-byte records and 24 bytes of sound text after the second record. Tests may cut or overwrite
// their copy without touching the array.
std::vector<uint8_t> WaveAni()
{
    return std::vector<uint8_t>(kWaveAni, kWaveAni + sizeof(kWaveAni));
}

// Overwrites four bytes in place, lowest byte first, so a test can patch one header field of a
// finished item. The vector is not grown, so it must already hold at least at + 4 bytes.
void PutU32(std::vector<uint8_t>* v, size_t at, uint32_t x)
{
    for (int i = 0; i < 4; ++i)
        (*v)[at + i] = (uint8_t)(x >> (8 * i));
}

// Parses a copy of bytes in a block of exactly their size, so a read past them is caught.
int Parse(CAni* ani, CSoundMgr* sounds, const std::vector<uint8_t>& bytes, DWORD flags = 0)
{
    // An empty input still gets a one-byte block, so Init is handed a real pointer together with
    // size 0. The block is freed on return, so whatever a test reads from ani afterwards must be
    // Init's own copy.
    std::unique_ptr<BYTE[]> exact(new BYTE[bytes.size() ? bytes.size() : 1]);
    if (!bytes.empty())
        memcpy(exact.get(), bytes.data(), bytes.size());
    return ani->Init(sounds, exact.get(), (DWORD)bytes.size(), flags);
}

// One command with the given sound text after its record.
std::vector<uint8_t> OneCommandWithSounds(const std::string& text)
{
    // 32 zero bytes of header and 20 of record. The name length stays 0, so the record begins
    // right at offset 32.
    std::vector<uint8_t> v(32 + 20, 0);
    // Offset 12 is the command count.
    PutU32(&v, 12, 1);
    // Low byte of the record's flags: bit 0x02 says that sound text follows. Bit 0x01 stays clear,
    // so the delay counts as time, not frames.
    v[32] = 0x02;
    // Grown, then filled (GCC 12 misreads the bounds of an insert at the end).
    size_t at = v.size();
    v.resize(at + text.size());
    std::copy(text.begin(), text.end(), v.begin() + (long)at);
    // The terminator goes last, so a test can drop it with a single pop_back.
    v.push_back(0);
    return v;
}

// Registers a small generated wave under the given name and returns the pointer, so tests can
// check by identity which sound a command resolved to. Returns null if the wave does not load. In
// that case the sound was never registered and has to be deleted here.
CSound* MakeSound(CSoundTestKez* kez, const char* name)
{
    std::vector<uint8_t> wav = soundtest::Wav();
    CSound* s = new CSound(kez, 0, 0);
    if (!s->Init(wav.data(), (DWORD)wav.size())) {
        delete s;
        return nullptr;
    }
    kez->GetSoundMgr()->AddSound(s, name);
    return s;
}

} // namespace

// Sounds are registered before parsing so that the names in command 1 have something to resolve
// to. The mixer is declared before the engine object and is therefore destroyed after it.
TEST(Ani, TheHandWrittenItemParsesFieldByField)
{
    dstest::ScopedMixer mixer;
    CSoundTestKez kez;
    CSound* click = MakeSound(&kez, "GAME_CLICK");
    CSound* pop = MakeSound(&kez, "GAME_POP,X");
    // A decoy: if the comma split names, command 1 would hold three sounds and its second would be
    // this one instead of "GAME_POP,X".
    MakeSound(&kez, "GAME_POP");
    ASSERT_NE(pop, nullptr);

    CAni ani;
    ASSERT_EQ(Parse(&ani, kez.GetSoundMgr(), WaveAni(), 0x100), 1);
    // The caller's flags are combined with the item's own: 0x100 | 5 = 0x105.
    EXPECT_EQ(ani.GetFlags(), 0x105u);
    ASSERT_NE(ani.GetName(), nullptr);
    EXPECT_STREQ(ani.GetName(), "WAVE");
    ASSERT_EQ(ani.GetNumCommands(), 3);
    EXPECT_EQ(ani.GetCommand(3), nullptr);
    EXPECT_EQ(ani.GetCommand(-1), nullptr);
    EXPECT_EQ(ani.GetTimeDelayAdjust(), 1.0f);
    // A frame counts as 22 ms in the estimate. Command 0 gives 100, command 1 gives 5 * 22 = 110,
    // and command 2, whose delay is 0, still counts as one frame, for a total of 232.
    EXPECT_EQ(ani.GetEstimatedTime(), 100 + 5 * 22 + 22);

    // Plain ints, so a 16-bit field read without its sign shows up: 0xFF38 must come back as -200,
    // not 65336.
    struct Expected {
        int action, state, coord, image, delay, user, x, y;
        bool frameDelay;
        int sounds;
    };
    const Expected want[3] = {
        { 1, 0, 2, 0, 100, 7, 5, -3, false, 0 },
        { 3, 1, 1, 2, 5, -1, -200, 300, true, 2 },
        { 0, 9, 0, 0, 0, 0, 0, 0, false, 0 },
    };
    for (int i = 0; i < 3; ++i) {
        CAniCmd* c = ani.GetCommand(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(c->GetAction(), want[i].action);
        EXPECT_EQ(c->GetState(), want[i].state);
        EXPECT_EQ(c->GetCoord(), want[i].coord);
        EXPECT_EQ(c->GetImage(), want[i].image);
        EXPECT_EQ(c->GetDelay(), want[i].delay);
        EXPECT_EQ(c->GetUser(), want[i].user);
        EXPECT_EQ(c->GetX(), want[i].x);
        EXPECT_EQ(c->GetY(), want[i].y);
        EXPECT_EQ(c->IsFrameDelay(), want[i].frameDelay);
        EXPECT_EQ(c->IsTimeDelay(), !want[i].frameDelay);
        EXPECT_EQ(c->GetNumSounds(), want[i].sounds);
    }
    // A space separates names, a comma does not.
    EXPECT_EQ(ani.GetCommand(1)->GetSoundAt(0), click);
    EXPECT_EQ(ani.GetCommand(1)->GetSoundAt(1), pop);
    EXPECT_EQ(ani.GetCommand(1)->GetEstimatedTime(), 110);
    EXPECT_EQ(ani.GetCommand(2)->GetEstimatedTime(), 22);
}

TEST(Ani, EveryTruncationAndEveryImpossibleCountIsRefused)
{
    std::vector<uint8_t> full = WaveAni();
    // Covers lengths 0 to 119. The longest lacks only the last zero byte of the stop command, so
    // even a record whose missing part would be zero is refused.
    for (size_t n = 0; n < full.size(); ++n) {
        CAni ani;
        EXPECT_EQ(Parse(&ani, nullptr, std::vector<uint8_t>(full.begin(), full.begin() + n)), 0)
            << n << " bytes";
        // A failed parse must leave nothing half built, even when the cut comes after the name or
        // after whole commands.
        EXPECT_EQ(ani.GetNumCommands(), 0);
        EXPECT_EQ(ani.GetName(), nullptr);
    }
    struct Case {
        size_t at;
        uint32_t value;
        const char* what;
    };
    // Offset 12 holds the command count and 16 the name length. The values near 2^32 catch size
    // sums that wrap: 32 + 0xFFFFFFFF is 31 in 32 bits and would seem to fit. The last case puts a
    // 120-byte name at offset 32, ending at 152 in an item of 120 bytes.
    const Case cases[] = {
        { 12, 0, "no commands" },
        { 12, 4, "one command more than the bytes hold" },
        { 12, 0xFFFFFFFF, "a count near 2^32" },
        { 16, 0xFFFFFFFF, "a name length near 2^32" },
        { 16, (uint32_t)full.size(), "a name running past the data" },
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = full;
        PutU32(&bad, c.at, c.value);
        CAni ani;
        EXPECT_EQ(Parse(&ani, nullptr, bad), 0) << c.what;
    }
    // Sound names without their terminator.
    std::vector<uint8_t> open = OneCommandWithSounds("GAME_CLICK");
    // The text now runs up to the very end of the block, so the search for its terminator has to
    // stop at the item's size.
    open.pop_back();
    CAni ani;
    EXPECT_EQ(Parse(&ani, nullptr, open), 0);
}

TEST(Ani, SoundNamesAreSplitAtControlsBlanksAndHighBytesAndBoundedAt127)
{
    dstest::ScopedMixer mixer;
    CSoundTestKez kez;
    CSound* a = MakeSound(&kez, "A");
    CSound* b = MakeSound(&kez, "B");
    CSound* c = MakeSound(&kez, "C,D");
    CAni ani;
    // The literal is split after \xFF because the C that follows is a hex digit and would be taken
    // into the escape. The text yields A, B, "C,D" and NOPE: tab, space, '!' and both high bytes
    // separate names, and runs of separators make no empty ones.
    ASSERT_EQ(Parse(&ani, kez.GetSoundMgr(),
                  OneCommandWithSounds("\t A!B\x80\xFF"
                                       "C,D  NOPE ")),
        1);
    CAniCmd* cmd = ani.GetCommand(0);
    ASSERT_EQ(cmd->GetNumSounds(), 4);
    EXPECT_EQ(cmd->GetSoundAt(0), a);
    EXPECT_EQ(cmd->GetSoundAt(1), b);
    EXPECT_EQ(cmd->GetSoundAt(2), c);
    // An unknown name keeps its slot as null, so the count stays 4 and the later positions do not
    // shift.
    EXPECT_EQ(cmd->GetSoundAt(3), nullptr) << "a name that is not registered plays nothing";
    // The size is read through the class, not through cmd, so this check comes before the next
    // Parse. 17 is the text's length with its separators: 7 bytes up to \xFF, then 10.
    EXPECT_EQ(CAniCmd::GetSizeOf(), 20u + 17u + 1u) << "the record, the text and its terminator";

    CAni blank;
    ASSERT_EQ(Parse(&blank, kez.GetSoundMgr(), OneCommandWithSounds("   ")), 1);
    EXPECT_EQ(blank.GetCommand(0)->GetNumSounds(), 0);
    // With no names to choose from, the pick gives null and the item itself is still valid.
    EXPECT_EQ(blank.GetCommand(0)->GetSound(), nullptr);

    CAni longest, tooLong;
    EXPECT_EQ(Parse(&longest, kez.GetSoundMgr(), OneCommandWithSounds(std::string(127, 'N'))), 1);
    // One overlong name refuses the whole item, although the name "A" in front of it is fine.
    EXPECT_EQ(Parse(&tooLong, kez.GetSoundMgr(), OneCommandWithSounds("A " + std::string(128, 'N'))), 0);
}

TEST(Ani, TheSoundPickFollowsTheSeededSource)
{
    dstest::ScopedMixer mixer;
    CSoundTestKez kez;
    MakeSound(&kez, "A");
    MakeSound(&kez, "B");
    CAni ani;
    ASSERT_EQ(Parse(&ani, kez.GetSoundMgr(), OneCommandWithSounds("A B")), 1);
    CAniCmd* cmd = ani.GetCommand(0);
    // Forty picks in a row, enough for both sounds to turn up under the seed used below.
    auto draw = [cmd]() {
        std::vector<CSound*> picks;
        for (int i = 0; i < 40; ++i)
            picks.push_back(cmd->GetSound());
        return picks;
    };
    host::RandomSeed(1234);
    std::vector<CSound*> first = draw();
    // The same seed must replay the same picks, so the choice may depend on nothing but the shared
    // random source.
    host::RandomSeed(1234);
    EXPECT_EQ(draw(), first);
    EXPECT_EQ(std::set<CSound*>(first.begin(), first.end()).size(), 2u) << "both sounds come up";
    host::RandomSeed(99);
    // Repeats the pick by hand: bits 16 to 30 of the next random number, modulo the two sounds, so
    // an odd value means index 1, "B". Seeding again afterwards lets GetSound draw that same
    // number.
    uint32_t r = (host::RandomNext() >> 16) & 0x7FFF;
    host::RandomSeed(99);
    EXPECT_EQ(cmd->GetSound(), kez.GetSoundMgr()->GetSound(r % 2 ? "B" : "A"));
}

TEST(AniMgr, FoldersAreNamedLikeSoundsAndALaterItemReplacesAnEarlierOne)
{
    std::string root = lextest::MakeTempDir("anis");
    mkdir((root + "/ANIS").c_str(), 0755);
    mkdir((root + "/ANIS/SIGN").c_str(), 0755);
    soundtest::Put(root + "/ANIS/WAVE.ANI", WaveAni());
    soundtest::Put(root + "/ANIS/SIGN/WAVE.ANI", WaveAni());
    // 40 bytes hold the header, the name and only 4 bytes of command 0, so this item fails to
    // parse.
    soundtest::Put(root + "/ANIS/BROKEN.ANI", std::vector<uint8_t>(kWaveAni, kWaveAni + 40));
    soundtest::Put(root + "/ANIS/README.TXT", { 'x' });
    {
        // The inner block ends the animation manager and then the resource manager before the
        // folder is deleted.
        CRezMgr rez;
        ASSERT_EQ(rez.Open(root.c_str(), 1, 0), 1);
        CRezDir* dir = rez.GetDirFromPath("ANIS");
        ASSERT_NE(dir, nullptr);
        CSoundTestKez kez(false);
        CAniMgr* mgr = kez.GetAniMgr();
        // Two of the four files count: the broken item and the text file are passed over without
        // failing the call. Subfolder names are joined with the separator, so SIGN/WAVE becomes
        // GAME_SIGN_WAVE.
        EXPECT_EQ(mgr->AddAnis(dir, "GAME", "_"), 2);
        CAni* wave = mgr->GetAni("GAME_WAVE");
        ASSERT_NE(wave, nullptr);
        ASSERT_NE(mgr->GetAni("GAME_SIGN_WAVE"), nullptr);
        EXPECT_EQ(mgr->GetAni("GAME_BROKEN"), nullptr);
        EXPECT_EQ(mgr->GetAniName(wave), CString("GAME_WAVE"));

        EXPECT_EQ(mgr->AddAnis(dir, "GAME", "_"), 2) << "the same names again replace the earlier ones";
        EXPECT_EQ(mgr->GetNumAnis(), 2);
        EXPECT_EQ(mgr->GetAniName(wave), CString()) << "the earlier animation is gone";

        EXPECT_EQ(mgr->AddAnis(dir, std::string(251, 'P').c_str(), "_"), 0) << "names past 255 characters";
        // 250 characters plus "_WAVE" make exactly 255, which fits. "_SIGN_WAVE" would make 260,
        // so only one is added. With 251 even the shorter name reaches 256.
        EXPECT_EQ(mgr->AddAnis(dir, std::string(250, 'P').c_str(), "_"), 1);
        EXPECT_EQ(mgr->AddAni(dir->GetRez("README", 0x545854)), nullptr) << "not an ANI item";

        EXPECT_TRUE(mgr->ExistPrefix("GAME"));
        EXPECT_EQ(mgr->RemoveAnis("GAME", "_"), 2);
        EXPECT_FALSE(mgr->ExistPrefix("GAME"));
        // The one left is the animation under the 250-character prefix, which "GAME" does not
        // match.
        EXPECT_EQ(mgr->GetNumAnis(), 1);
        mgr->RemoveAni(mgr->GetAni((std::string(250, 'P') + "_WAVE").c_str()));
        EXPECT_EQ(mgr->GetNumAnis(), 0);
    }
    lextest::RemoveTree(root);
}

TEST(AniMgr, AFileLoadsLikeAnItem)
{
    std::string root = lextest::MakeTempDir("anifile");
    soundtest::Put(root + "/wave.ani", WaveAni());
    CSoundTestKez kez(false);
    CAni* ani = kez.GetAniMgr()->AddAni("FILE_WAVE", (root + "/wave.ani").c_str());
    ASSERT_NE(ani, nullptr);
    EXPECT_EQ(ani->GetNumCommands(), 3);
    // A file that cannot be opened gives null, as a broken item does.
    EXPECT_EQ(kez.GetAniMgr()->AddAni("MISSING", (root + "/none.ani").c_str()), nullptr);
    lextest::RemoveTree(root);
}
