// Themes read from an archive packed here: which descriptions load and which are dropped, the
// locked theme, switching forward and back, the Party and creation-screen rules of the sprites, the
// background they are painted into, and music that stays silent for a muted profile.
#include "ShellSoundTestSupport.h"

#include <cstring>
#include <string>

#include "engine/DynamicMgr.h"
#include "engine/ImageMgr.h"
#include "engine/ImageSet.h"
#include "engine/Sprite.h"
#include "game/puzzle/PlayRound.h"
#include "game/shell/Logics.h"
#include "game/kit/SkinMgr.h"
#include "game/kit/User.h"
#include "platform/ddraw/PictureFiles.h"

namespace {

shelltest::Bytes Bmp(int w, int h, BYTE shade)
{
    std::vector<BYTE> rows((size_t)w * h * 3, shade);
    std::vector<BYTE> out;
    picfile::BuildBmpFile(&out, w, h, 24, rows.data(), w * 3, nullptr);
    return out;
}

std::string Theme(const std::string& name, const std::string& folder, const std::string& more = "")
{
    return "[Skin]\nName=" + name + "\nFolder=" + folder + "\nMusicFile=TRACK\n" + more;
}

class Themes : public shelltest::ShellSoundTest {
protected:
    void SetUp() override
    {
        shelltest::ShellSoundTest::SetUp();
        AddLogics(&g_Kez);
        // Two good themes; a description may ask for more sprite sections than it may have.
        std::string sprites = "NumSprites=40\n";
        for (int n = 1; n <= 40; n++)
            sprites += "[Sprite " + std::to_string(n) + "]\nImageSet=SPR\nImage=1\nxDraw=100\nyDraw=50\n";
        m_archive.Put("SKINS/A.QNF", Theme("Alpha", "ALPHA", sprites));
        m_archive.Put("SKINS/B.QNF",
            Theme("Beta", "BETA",
                "NumSprites=2\nNumTiles=1\n[Sprite 1]\nImageSet=SPR\nImage=1\nxDraw=10\nyDraw=20\nxParty=300\n"
                "[Sprite 2]\nImageSet=SPR\nImage=1\nxDraw=30\nDisableForCreateScreen=true\n"
                "[Tile 1]\nImageSet=SPR\nImage=1\nxDraw=40\nyDraw=300\n"));
        m_archive.Put("SKINS/C.QNF", Theme("Gamma", "NOFOLDER")); // its folder is not there
        m_archive.Put("SKINS/D.QNF", // an image-set name longer than the theme may hold
            Theme("Delta", "ALPHA", "NumSprites=1\n[Sprite 1]\nImageSet=" + std::string(70, 'X') + "\n"));
        m_archive.Put("SKINS/E.QNF", "[Skin]\nName=Epsilon\nFolder=NOMUSIC\nMusicFile=TRACK\n");
        m_archive.Put("SKINS/F.QNF", Theme("alpha", "BETA")); // a second theme of the same name
        for (const char* folder : { "ALPHA", "BETA", "NOMUSIC" }) {
            std::string base = std::string("SKINS/") + folder;
            m_archive.Put(base + "/1.BMP", Bmp(1024, 156, 0x40));
            m_archive.Put(base + "/2.BMP", Bmp(64, 64, 0x80));
            m_archive.Put(base + "/SPR/1.BMP", Bmp(8, 8, 0xC0));
            if (std::string(folder) != "NOMUSIC")
                m_archive.Put(base + "/TRACK.WAV", shelltest::Wav8());
        }
        ASSERT_TRUE(m_archive.OpenAsGameArchive());
        ASSERT_NE(nullptr, g_Kez.GetImageMgr()->AddImage(1024, 768, "PLAY_SCREENS", 1, 0));
        ASSERT_NE(nullptr, g_Kez.GetImageMgr()->AddImage(1024, 768, "CREATE_SCREENS", 1, 0));
        g_User.Clear();
        g_User.Init("Ann");
        g_sLockTheme[0] = 0;
        Play_SetMode(PLAYMODE_CLASSIC);
        g_bInCreateState = false;
        ASSERT_TRUE(g_SkinMgr.Init());
    }
    void TearDown() override
    {
        g_SkinMgr.Term();
        g_sLockTheme[0] = 0;
        Play_SetMode(PLAYMODE_CLASSIC);
        g_bInCreateState = false;
        shelltest::ShellSoundTest::TearDown();
    }
    std::vector<CSprite*> ThemeSprites()
    {
        std::vector<CSprite*> out;
        CDynamicMgr* mgr = g_Kez.GetDynamicMgr();
        for (CSprite* s = mgr->GetFirstSprite(); s; s = mgr->GetNextSprite())
            if (s->GetID() == CSkinMgr::THEME_SPRITE_ID && !s->IsFlagSet(DYNFLAG_REMOVE))
                out.push_back(s);
        return out;
    }
    // The theme of that exact name (the archive decides the order they load in).
    CSkinItem* Find(const char* name)
    {
        for (int i = 0; i < g_SkinMgr.GetNumItems(); i++)
            if (!strcmp(g_SkinMgr.GetItem(i)->GetName(), name))
                return g_SkinMgr.GetItem(i);
        return nullptr;
    }
    std::string Cur()
    {
        char name[64] = "";
        g_SkinMgr.GetCurItemName(name, sizeof name);
        return name;
    }
    shelltest::CTestArchive m_archive;
};

TEST_F(Themes, OnlyCompleteDescriptionsLoad)
{
    // One of Alpha and "alpha" (the first read), Beta.
    ASSERT_EQ(2, g_SkinMgr.GetNumItems());
    ASSERT_NE(nullptr, Find("Beta"));
    EXPECT_TRUE(Find("Alpha") || Find("alpha"));
    m_archive.Put("SKINS/F.QNF", "[Other]\nX=1\n");
    g_SkinMgr.Term();
    g_RezMgr.Close();
    ASSERT_TRUE(m_archive.OpenAsGameArchive());
    ASSERT_TRUE(g_SkinMgr.Init());
    ASSERT_NE(nullptr, Find("Alpha"));
    EXPECT_EQ(32, Find("Alpha")->GetNumSprites());
    EXPECT_STREQ("SKINS_ALPHA_SPR", Find("Alpha")->GetSprite(31)->GetImageSetName());
    EXPECT_TRUE(g_SkinMgr.ExistSkinName("BETA"));
    EXPECT_FALSE(g_SkinMgr.ExistSkinName(""));
    EXPECT_FALSE(g_SkinMgr.ExistSkinName("Gamma"));
}

TEST_F(Themes, LockedThemeWinsAndSwitchingWraps)
{
    EXPECT_TRUE(g_SkinMgr.ActivateItemByName("beta"));
    EXPECT_EQ("Beta", Cur());
    EXPECT_FALSE(g_SkinMgr.ActivateItemByName("nothing"));
    snprintf(g_sLockTheme, sizeof g_sLockTheme, "No Such Theme");
    EXPECT_TRUE(g_SkinMgr.ActivateItemByName("Alpha"));
    EXPECT_FALSE(g_SkinMgr.IsLocked());
    snprintf(g_sLockTheme, sizeof g_sLockTheme, "alpha");
    EXPECT_TRUE(g_SkinMgr.ActivateItemByName("Beta"));
    EXPECT_TRUE(g_SkinMgr.IsLocked());
    std::string locked = Cur();
    EXPECT_TRUE(locked == "Alpha" || locked == "alpha");

    // Previous from the first shows the last; next from the last shows the first. The profile
    // remembers what was shown.
    EXPECT_TRUE(g_SkinMgr.ActivatePrevItem(500));
    EXPECT_EQ("Beta", Cur());
    EXPECT_STREQ("Beta", g_User.GetSkinName());
    EXPECT_TRUE(g_SkinMgr.ActivateNextItem(500));
    EXPECT_EQ(locked, Cur());
    EXPECT_TRUE(g_SkinMgr.GetCurItem()->IsActive());
    EXPECT_FALSE(Find("Beta")->IsActive());

    // The top picture is painted into the play screen's background.
    CImage* dest = CSkinItem::GetDestScreenImage();
    ASSERT_NE(nullptr, dest);
    EXPECT_EQ(dest, g_Kez.GetImageMgr()->GetImage("PLAY_SCREENS", 1));
}

TEST_F(Themes, PartyPositionsAndTheCreationScreen)
{
    g_SkinMgr.ActivateItemByName("Beta");
    Play_SetMode(PLAYMODE_PARTY);
    g_SkinMgr.ActivateCurItem();
    std::vector<CSprite*> sprites = ThemeSprites();
    ASSERT_EQ(2u, sprites.size());
    EXPECT_EQ(300, sprites[0]->GetX()); // its Party x
    EXPECT_EQ(20, sprites[0]->GetY()); // no Party y: the normal one
    EXPECT_EQ(30, sprites[1]->GetX()); // no Party x at all

    Play_SetMode(PLAYMODE_CLASSIC);
    g_bInCreateState = true;
    g_SkinMgr.ActivateCurItem();
    sprites = ThemeSprites();
    ASSERT_EQ(1u, sprites.size());
    EXPECT_EQ(10, sprites[0]->GetX());
    EXPECT_EQ(g_Kez.GetImageMgr()->GetImage("CREATE_SCREENS", 1), CSkinItem::GetDestScreenImage());

    g_SkinMgr.DeactivateItems();
    EXPECT_TRUE(ThemeSprites().empty());
}

TEST_F(Themes, MusicPlaysUnlessTheProfileMutesIt)
{
    CSoundMgr* sounds = Sounds();
    g_SkinMgr.ActivateItemByName("Beta");
    g_User.SetMusicMuted(true);
    g_SkinMgr.ActivateCurItem();
    EXPECT_EQ(nullptr, sounds->GetSound("SKINS_BETA_TRACK"));
    EXPECT_FALSE(g_SkinMgr.GetCurItem()->GetMusicItem()->IsPlaying());

    g_User.SetMusicMuted(false);
    EXPECT_TRUE(g_SkinMgr.PlayCurMusicItem(250));
    char track[128];
    g_SkinMgr.GetCurItem()->GetMusicItem()->FormatTrackName(track);
    ASSERT_NE(nullptr, sounds->GetSound(track));
    EXPECT_TRUE(g_SkinMgr.GetCurItem()->GetMusicItem()->IsPlaying());
    EXPECT_TRUE(g_SkinMgr.StopMusicItems(0));
    EXPECT_FALSE(g_SkinMgr.GetCurItem()->GetMusicItem()->IsPlaying());
}

TEST(ThemeDelays, RandomSpreadStaysInItsRange)
{
    EXPECT_EQ(400u, GetDelayTime(400, 0));
    for (int i = 0; i < 50; i++) {
        DWORD d = GetDelayTime(100, 300);
        EXPECT_LE(d, 400u);
    }
    // Whatever a theme writes, the ends are taken without overflow and held within 0 and an hour (a
    // missing range defaults to the delay itself, so a large delay alone doubles).
    const DWORD hour = 3600000;
    struct {
        int base, range;
        DWORD low, high;
    } cases[] = {
        { 2147483647, 1, hour, hour },
        { 1073741824, 1073741824, 0, hour },
        { -2147483647 - 1, 2147483647, 0, 0 },
        { -50, 0, 0, 0 },
        { 3000, 2147483647, 0, hour },
    };
    for (const auto& c : cases)
        for (int i = 0; i < 20; i++) {
            DWORD d = GetDelayTime(c.base, c.range);
            EXPECT_GE(d, c.low) << c.base << " " << c.range;
            EXPECT_LE(d, c.high) << c.base << " " << c.range;
        }
}

} // namespace
