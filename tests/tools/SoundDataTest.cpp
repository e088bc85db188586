// The game's sound effects and music as the data build makes them: every effect is a 16-bit mono
// 22,050 Hz WAV of its length, audible (a real peak), not clipping, and unlike every other effect;
// the title music decodes through the game's own Ogg path at its length; every looping track runs
// across its loop point with no larger a step than it takes anywhere inside.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/rez/RezDir.h"
#include "engine/rez/RezItm.h"
#include "engine/rez/RezMgr.h"
#include "lib/oggvorbis/QorOggVorbis.h"
#include "support/TestEnv.h"

namespace {

// Checks the sounds packed in MAIN.REZ, fetched through the game's archive reader. The fixture
// opens the archive once for all its tests, and each test asserts s_bOpen before using it. Bytes
// copies an item out by path and type; effects are then read as WAV bytes directly, while music
// goes on through DecodeOgg and is checked as samples. TypeCode packs a type's first three letters
// with the first one highest, so "WAV" becomes 0x574156, the number the archive is searched by.
constexpr DWORD TypeCode(const char* t)
{
    return ((DWORD)t[0] << 16) | ((DWORD)t[1] << 8) | (DWORD)t[2];
}

// Every effect with the length its recipe gives (seconds).
const struct {
    // The part before the first underscore is the archive folder and the rest is the item in its
    // SOUNDS folder.
    const char* name;
    double seconds;
} kEffects[] = {
    { "GAME_BUTTONCLICK", 0.08 },
    { "GAME_BADCLICK", 0.22 },
    { "GAME_DIALOGPOPUP", 0.32 },
    { "GAME_TICK", 0.04 },
    { "GAME_CHEAT", 0.55 },
    { "GAME_PLAYCONTINUE", 0.65 },
    { "GAME_PLAYCLASSIC", 0.65 },
    { "GAME_PLAYSTRATEGY", 0.65 },
    { "GAME_PLAYPARTY", 0.65 },
    { "GAME_SUBMITWORDSPECIAL", 0.62 },
    { "GAME_WORKINGDIALOG", 0.42 },
    { "GAME_GAMEPLAYTIP", 0.42 },
    { "GAME_POPUPTIP", 0.32 },
    { "GAME_POPUPTIPSIGNSLIDEIN", 0.42 },
    { "GAME_POPUPTIPSIGNSLIDESTOP", 0.16 },
    { "GAME_POPUPTIPSIGNFADEOUT", 0.32 },
    { "GAME_BAD", 0.32 },
    { "GAME_GOOD", 0.32 },
    { "LOGO_DRUMS", 1.35 },
    { "LOGO_SYMBAL", 2.0 },
    { "GAME_SELECTLETTER", 0.08 },
    { "GAME_TRUNCATEWORD", 0.16 },
    { "GAME_SUBMITWORDGOOD", 0.52 },
    { "GAME_SUBMITWORDFAIL", 0.36 },
    { "GAME_LETTERSSPINNING", 3.0 },
    { "GAME_LETTERSSPINNINGSTOP", 0.08 },
    { "GAME_SHUFFLELETTERS", 0.62 },
    { "GAME_BIGWORDAWARD", 0.92 },
    { "GAME_BONUSPOINTSAWARDED", 0.52 },
    { "GAME_MATCHZOOMIN", 0.3 },
    { "GAME_MATCHFLYOUT", 0.42 },
    { "GAME_MATCHFADEOUT", 0.42 },
    { "GAME_NUMBERCOUNTERTICK", 0.03 },
    { "GAME_REVEALPHRASELETTER", 0.26 },
    { "GAME_STARLANDONPHRASELETTER", 0.2 },
    { "GAME_FLYOUTPHRASELETTERLEAVE1", 0.2 },
    { "GAME_FLYOUTPHRASELETTERLEAVE2", 0.2 },
    { "GAME_FLYOUTPHRASELETTERLEAVE3", 0.2 },
    { "GAME_FLYINPHRASELETTERLAND1", 0.26 },
    { "GAME_FLYINPHRASELETTERLAND2", 0.26 },
    { "GAME_FLYINPHRASELETTERLAND3", 0.26 },
    { "GAME_LETTERTRACKERGLOW", 0.2 },
    { "GAME_LETTERTRACKERGLOWNONE", 0.1 },
    { "GAME_TOKENADD", 0.16 },
    { "GAME_TOKENADDFROMPOWERUP", 0.32 },
    { "GAME_TOKENSPENT", 0.22 },
    { "GAME_GIVEPHRASEHINT", 0.52 },
    { "GAME_VOWELYES", 0.52 },
    { "GAME_VOWELNO", 0.52 },
    { "GAME_GUESS", 0.42 },
    { "GAME_GUESSPHRASEGOOD", 1.25 },
    { "GAME_GUESSPHRASEFAIL", 0.85 },
    { "GAME_FINALGUESSPHRASE", 0.82 },
    { "GAME_TICTOC", 0.16 },
    { "GAME_OUTOFTURNS", 0.82 },
    { "GAME_GUESSMETERRISE", 0.52 },
    { "GAME_GUESSMETERFLASH", 0.32 },
    { "GAME_GUESSMETERFLASHTOP", 0.42 },
    { "GAME_GUESSMETERFLASHFULL", 0.72 },
    { "GAME_EXTRATURNAWARDED", 0.62 },
    { "GAME_NEWROUNDGO", 0.62 },
    { "GAME_BONUSSIGNUP", 0.52 },
    { "GAME_BONUSSIGNDOWN", 0.52 },
    { "GAME_LEVELENDSLIDEINSTOP", 0.22 },
    { "GAME_LEVELENDSIGNFADEOUT", 0.42 },
    { "GAME_LEVELENDSIGNDISMISS", 0.42 },
    { "GAME_LEVELENDSIGNDISMISSWITHSTARS", 0.62 },
    { "GAME_LEVELENDBONUSSIGNZOOMIN", 0.52 },
    { "GAME_LEVELENDBONUSSIGNAWARD", 0.82 },
    { "GAME_LEVELENDFANFARE", 1.5 },
    { "GAME_STARRATING0", 0.15 },
    { "GAME_STARRATING1", 0.15 },
    { "GAME_STARRATING2", 0.15 },
    { "GAME_STARRATING3", 0.15 },
    { "GAME_STARRATING4", 0.15 },
    { "GAME_STARRATING5", 0.15 },
    { "GAME_GAMEOVER", 1.5 },
    { "GAME_GAMEOVERSIGNUP", 0.42 },
    { "GAME_GAMEOVERSIGNDOWN", 0.42 },
    { "GAME_GAMEOVERSLIDEIN", 0.52 },
    { "GAME_GAMEOVERSLIDEINSTOP", 0.22 },
    { "GAME_GAMEOVERSLIDEOUT", 0.52 },
    { "GAME_GAMEOVERFADEEOUT", 0.42 },
    { "GAME_FIREWORKLAUNCH1", 0.62 },
    { "GAME_FIREWORKLAUNCH2", 0.62 },
    { "GAME_FIREWORKLAUNCH3", 0.62 },
    { "GAME_FIREWORKEXPLODE1", 0.82 },
    { "GAME_FIREWORKEXPLODE2", 0.82 },
    { "GAME_FIREWORKEXPLODE3", 0.82 },
    { "GAME_CHATMESSAGESENT", 0.15 },
    { "GAME_CHATMESSAGERECEIVED", 0.2 },
    { "GAME_CHATMESSAGEFROMSYSTEM", 0.22 },
    { "GAME_PARTYPLAYERJOINED", 0.42 },
    { "GAME_PARTYCLICKTOCONTINUE", 0.2 },
    { "GAME_PARTYAUTOCONTINUEWARNING", 0.52 },
    { "GAME_PARTYAWARDZOOMIN", 0.42 },
    { "GAME_PARTYAWARDZOOMOUT", 0.42 },
};

class SoundData : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_pRez = new CRezMgr;
        // The result is kept rather than asserted here, so that each test reports a failed open
        // itself.
        s_bOpen = s_pRez->Open((std::string(LEX_DATA_DIR) + "/MAIN.REZ").c_str(), 1, 0) != 0;
    }
    static void TearDownTestSuite()
    {
        s_pRez->Close();
        delete s_pRez;
        s_pRez = nullptr;
    }
    // A missing item gives an empty vector, which the callers' size checks turn into a failure
    // naming the sound.
    static std::vector<uint8_t> Bytes(const std::string& path, const char* type)
    {
        CRezItm* item = s_pRez->GetRootDir()->GetRezFromPath(path.c_str(), TypeCode(type));
        if (!item)
            return {};
        BYTE* d = item->Load();
        // Copied before UnLoad, since d points at the item's loaded data and the result must
        // outlive it.
        std::vector<uint8_t> out(d, d + item->GetSize());
        item->UnLoad();
        return out;
    }
    // 16-bit mono samples of an Ogg item decoded by the game's own decoder; empty when it fails.
    static std::vector<int16_t> DecodeOgg(const std::string& path)
    {
        std::vector<uint8_t> ogg = Bytes(path, "OGG");
        WAVEFORMATEX* format = nullptr;
        unsigned char* pcm = nullptr;
        unsigned long size = 0;
        if (ogg.empty()
            || QorDecodeOggFromMemToMem(ogg.data(), ogg.size(), &format, &pcm, &size, kQorOggNoRateLimit, 0) != QOROGG_OK)
            return {};
        // size counts bytes and a sample takes two, hence the half.
        std::vector<int16_t> out((int16_t*)pcm, (int16_t*)pcm + size / 2);
        EXPECT_EQ(format->nChannels, 1) << path;
        EXPECT_EQ(format->nSamplesPerSec, 22050u) << path;
        // The decoder's two results belong to the caller: format is a single object and pcm an
        // array, so each needs its own form of delete. Both are still read above, so this comes
        // last.
        delete format;
        delete[] pcm;
        return out;
    }
    static CRezMgr* s_pRez;
    static bool s_bOpen;
};

// Static members need one definition outside the class; SetUpTestSuite gives them their real
// values.
CRezMgr* SoundData::s_pRez = nullptr;
bool SoundData::s_bOpen = false;

// The largest step between neighbouring samples in [from, to). Samples 0, 5, -3 step by 5 and 8
// and give 8; fewer than two samples give 0. The subtraction is done in int, so even a step from
// -32768 to 32767 doesn't overflow.
int Largest(const std::vector<int16_t>& s, size_t from, size_t to)
{
    int top = 0;
    for (size_t i = from + 1; i < to; ++i)
        top = std::max(top, std::abs(s[i] - s[i - 1]));
    return top;
}

} // namespace

TEST_F(SoundData, EveryEffectIsAudibleUnclippedAndAsLongAsItsRecipe)
{
    ASSERT_TRUE(s_bOpen);
    // Maps the sample data of each effect already checked to its name, so that a duplicate can be
    // reported with the one it repeats.
    std::map<std::string, std::string> seen;
    for (const auto& e : kEffects) {
        std::string name = e.name;
        size_t u = name.find('_');
        // GAME_TICK becomes GAME\SOUNDS\TICK.
        std::string path = name.substr(0, u) + "\\SOUNDS\\" + name.substr(u + 1);
        std::vector<uint8_t> wav = Bytes(path, "WAV");
        // The header is taken as 44 bytes with the samples right after it; this must stop the test
        // before the fixed offsets below are read.
        ASSERT_GE(wav.size(), 44u) << name;
        ASSERT_EQ(memcmp(wav.data(), "RIFF", 4), 0) << name;
        EXPECT_EQ(wav[22] | (wav[23] << 8), 1) << name << " channels";
        // The bytes are little-endian: 22050 is stored as 34, 86, 0, and 34 + 86 * 256 = 22050.
        EXPECT_EQ(wav[24] | (wav[25] << 8) | (wav[26] << 16), 22050) << name << " rate";
        EXPECT_EQ(wav[34], 16) << name << " bits";
        const int16_t* s = (const int16_t*)(wav.data() + 44);
        size_t n = (wav.size() - 44) / 2;
        // The tolerance is about 44 samples either way: an effect of 0.08 s should have 1764 and
        // may have 1720 to 1808.
        EXPECT_NEAR(n / 22050.0, e.seconds, 0.002) << name << " length";
        int peak = 0, atRail = 0;
        for (size_t i = 0; i < n; ++i) {
            peak = std::max(peak, std::abs((int)s[i]));
            // Adds one for each sample at full scale, on either side of zero.
            atRail += std::abs((int)s[i]) >= 32767;
        }
        // The loudest sample must lie between about 24% and 98% of full scale.
        EXPECT_GT(peak, 8000) << name << " is nearly silent";
        EXPECT_LT(peak, 32000) << name << " clips";
        EXPECT_EQ(atRail, 0) << name;
        // Short fades at both ends: no click where the sound starts or stops.
        EXPECT_LT(std::abs((int)s[0]), 200) << name;
        EXPECT_LT(std::abs((int)s[n - 1]), 200) << name;
        // Only the samples are compared, without the header.
        std::string pcm(wav.begin() + 44, wav.end());
        auto it = seen.find(pcm);
        EXPECT_TRUE(it == seen.end()) << name << " sounds exactly like " << (it == seen.end() ? "" : it->second);
        seen[pcm] = name;
    }
}

TEST_F(SoundData, TheTitleMusicDecodesThroughTheGameAtItsLength)
{
    ASSERT_TRUE(s_bOpen);
    std::vector<int16_t> title = DecodeOgg("MUSIC\\TITLE");
    ASSERT_FALSE(title.empty());
    // The track is mono, so one sample is one step of time and the count over the rate gives
    // seconds.
    double seconds = title.size() / 22050.0;
    // Played once and restarted every 31 s: it must end before that.
    EXPECT_GT(seconds, 25.0);
    // That is fewer than 683,550 samples.
    EXPECT_LT(seconds, 31.0);
    int peak = 0;
    for (int16_t v : title)
        peak = std::max(peak, std::abs((int)v));
    EXPECT_GT(peak, 10000);
}

TEST_F(SoundData, LoopingTracksHaveNoClickAtTheirSeam)
{
    ASSERT_TRUE(s_bOpen);
    // The screen loop and the music of each of the four skins.
    std::vector<std::string> loops = { "MUSIC\\SCREENLOOP" };
    for (const char* theme : { "CLASSIC", "GARDEN", "NIGHT", "SEASIDE" })
        loops.push_back(std::string("SKINS\\") + theme + "\\MUSIC");
    for (const std::string& path : loops) {
        std::vector<int16_t> s = DecodeOgg(path);
        // More than 30 seconds, or 661,500 samples. Stopping here on a failed decode also keeps
        // front and back from being called on an empty vector.
        ASSERT_GT(s.size(), 22050u * 30) << path;
        int inside = Largest(s, 0, s.size());
        // When the track repeats, its last sample is followed by its first, so this is the step
        // heard at the loop point.
        int seam = std::abs(s.front() - s.back());
        // The track sets its own limit: if its largest inner step is 1200, a seam of 1200 passes
        // and one of 1201 fails.
        EXPECT_LE(seam, inside) << path << ": the loop point steps " << seam << ", the track at most " << inside;
    }
}
