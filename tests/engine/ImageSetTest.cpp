// Image sets made from an archive packed in the test: frame numbers from item names, duplicates,
// delay-load and no-key markers, the colour key, removal by prefix, and rebuilding the surfaces.
#include "PictureTestEnv.h"

#include <map>
#include <string>

#include "engine/DynamicMgr.h"
#include "engine/LogicMgr.h"
#include "engine/Sprite.h"
#include "engine/rez/RezDir.h"
#include "engine/rez/RezItm.h"
#include "engine/rez/RezMgr.h"
#include "rezpack/RezPack.h"
#include "support/TestEnv.h"

using pictest::Rgb;

namespace {

// A 24-bit BMP of one colour with a magenta (key) pixel in its top left corner.
std::vector<uint8_t> Bmp(int w, int h, DWORD colour)
{
    int row = (w * 3 + 3) & ~3;
    std::vector<uint8_t> v;
    auto u16 = [&](uint32_t x) {
        v.push_back((uint8_t)x);
        v.push_back((uint8_t)(x >> 8));
    };
    auto u32 = [&](uint32_t x) {
        u16(x & 0xFFFF);
        u16(x >> 16);
    };
    v.push_back('B');
    v.push_back('M');
    u32(54 + row * h);
    u32(0);
    u32(54);
    u32(40);
    u32((uint32_t)w);
    u32((uint32_t)h);
    u16(1);
    u16(24);
    u32(0);
    u32((uint32_t)(row * h));
    u32(2835);
    u32(2835);
    u32(0);
    u32(0);
    for (int y = h - 1; y >= 0; y--) {
        for (int x = 0; x < w; x++) {
            DWORD c = (x == 0 && y == 0) ? Rgb(255, 0, 255) : colour;
            v.push_back((uint8_t)(c >> 16));
            v.push_back((uint8_t)(c >> 8));
            v.push_back((uint8_t)c);
        }
        for (int k = w * 3; k < row; k++)
            v.push_back(0);
    }
    return v;
}

int g_nProgress;
void CountProgress(CKez*)
{
    g_nProgress++;
}

class ImageSetTest : public pictest::PictureTest {
protected:
    void SetUp() override
    {
        pictest::PictureTest::SetUp();
        m_sDir = lextest::MakeTempDir("imageset");
        // The colour of each picture tells the test which file a frame came from.
        Put("ANIM/FRAME1.BMP", Rgb(10, 0, 0));
        Put("ANIM/FRAME2.BMP", Rgb(20, 0, 0));
        Put("ANIM/OTHER2.BMP", Rgb(25, 0, 0));
        Put("ANIM/FRAME5.BMP", Rgb(50, 0, 0));
        Put("ANIM/NOTES.TXT", "not a picture");
        Put("MSG/MSG1-IL.BMP", Rgb(0, 10, 0));
        Put("MSG/MSG2-IL.BMP", Rgb(0, 20, 0));
        Put("ICONS/ICON3-IL-NT.BMP", Rgb(0, 0, 30));
        Put("ICONS/ICON4-IL.BMP", Rgb(0, 0, 40));
        Put("TITLE/T1.BMP", Rgb(1, 1, 1));
        Put("TITLE/BUTTONS/B1.BMP", Rgb(2, 2, 2));
        Put("TITLE/BUTTONS/OPTIONS/O1.BMP", Rgb(3, 3, 3));
        Put("TITLEBAR/X/X1.BMP", Rgb(4, 4, 4));
        Put("EMPTY/README.TXT", "nothing here");
        std::string error;
        ASSERT_TRUE(RezPackFolder(m_sDir, "SETS", &m_archiveBytes, &error)) << error;
        ASSERT_EQ(1, m_rez.OpenFromMemory(m_archiveBytes.data(), (DWORD)m_archiveBytes.size()));
        g_nProgress = 0;
        m_kez.SetLoadProgressFunc(CountProgress);
    }
    void TearDown() override
    {
        pictest::PictureTest::TearDown();
        m_rez.Close();
        lextest::RemoveTree(m_sDir);
    }
    void Put(const std::string& path, DWORD colour)
    {
        std::vector<uint8_t> bmp = Bmp(3, 2, colour);
        Put(path, std::string(bmp.begin(), bmp.end()));
    }
    void Put(const std::string& path, const std::string& bytes)
    {
        std::string full = m_sDir + "/" + path;
        std::string folder = full.substr(0, full.rfind('/'));
        std::string mk = "mkdir -p '" + folder + "'";
        ASSERT_EQ(0, system(mk.c_str()));
        ASSERT_TRUE(lextest::WriteFile(full, bytes));
    }
    // The colour of a picture's bottom right pixel, drawn and read back.
    DWORD ColourOf(CImage* image)
    {
        CVisual v(&m_kez, 0, 0);
        v.Init(10, 10);
        Work()->Fill(kBackground);
        image->Draw(&v, Work());
        Present();
        return At(10 - image->GetHalfWidth() + image->GetWidth() - 1,
            10 - image->GetHalfHeight() + image->GetHeight() - 1);
    }
    // The colour the first walked picture item numbered frame has in this test.
    std::string FirstItemOf(const char* folder, int frame)
    {
        CRezDir* dir = m_rez.GetRootDir()->GetDir(folder);
        for (CRezTyp* t = dir->GetFirstType(); t; t = dir->GetNextType(t))
            if (CImageSet::IsValidImageRezType(t->GetType()))
                for (CRezItm* i = dir->GetFirstItem(t); i; i = dir->GetNextItem(i))
                    if (CImageSet::atoi(i->GetName()) == frame)
                        return i->GetName();
        return "";
    }

    std::string m_sDir;
    std::vector<uint8_t> m_archiveBytes;
    CRezMgr m_rez;
};

TEST_F(ImageSetTest, FoldersBecomeNamedSetsOfNumberedFrames)
{
    EXPECT_EQ(7, Images()->AddImageSets(m_rez.GetRootDir(), "", "_"));
    EXPECT_EQ(7, Images()->GetNumImageSets());
    // One progress call per folder that could name a set, kept or not.
    EXPECT_EQ(9, g_nProgress);
    EXPECT_EQ(nullptr, Images()->GetImageSet("EMPTY"));
    EXPECT_EQ(nullptr, Images()->GetImageSet("TITLEBAR"));
    ASSERT_NE(nullptr, Images()->GetImageSet("TITLEBAR_X"));
    ASSERT_NE(nullptr, Images()->GetImageSet("TITLE_BUTTONS_OPTIONS"));

    CImageSet* anim = Images()->GetImageSet("ANIM");
    ASSERT_NE(nullptr, anim);
    EXPECT_EQ(1, anim->GetFirstImageIndex());
    EXPECT_EQ(5, anim->GetLastImageIndex());
    EXPECT_EQ(6, anim->GetNumImages());
    EXPECT_EQ(3, anim->GetNumValidImages());
    EXPECT_EQ(nullptr, anim->GetImage(3));
    EXPECT_EQ(nullptr, anim->GetImage(6));
    EXPECT_EQ(Rgb(10, 0, 0), ColourOf(anim->GetImage(1)));
    EXPECT_EQ(Rgb(50, 0, 0), ColourOf(anim->GetImage(5)));
    // Two items numbered 2: the first walked made the frame.
    std::string first = FirstItemOf("ANIM", 2);
    EXPECT_EQ(first == "FRAME2" ? Rgb(20, 0, 0) : Rgb(25, 0, 0), ColourOf(anim->GetImage(2))) << first;
    char name[64];
    int frame = -1;
    EXPECT_EQ(1, Images()->GetImageInfo(anim->GetImage(5), name, &frame));
    EXPECT_STREQ("ANIM", name);
    EXPECT_EQ(5, frame);

    // A second walk finds the sets and adds nothing.
    EXPECT_EQ(7, Images()->AddImageSets(m_rez.GetRootDir(), "", "_"));
    EXPECT_EQ(3, anim->GetNumValidImages());
}

TEST_F(ImageSetTest, DelayLoadFramesWaitForLoadImage)
{
    ASSERT_EQ(7, Images()->AddImageSets(m_rez.GetRootDir(), "", "_"));
    CImageSet* msg = Images()->GetImageSet("MSG");
    ASSERT_NE(nullptr, msg);
    EXPECT_EQ(1, msg->HasDelayLoadImages());
    EXPECT_EQ(0, msg->GetNumImages());
    EXPECT_EQ(nullptr, Images()->GetImage("MSG", 1));

    CImage* loaded = Images()->LoadImage("MSG", 1, &m_rez, "MSG");
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(loaded, Images()->GetImage("MSG", 1));
    EXPECT_EQ(loaded, Images()->LoadImage("MSG", 1, &m_rez, "MSG"));
    EXPECT_EQ(nullptr, Images()->GetImage("MSG", 2));
    EXPECT_EQ(nullptr, Images()->LoadImage("MSG", 7, &m_rez, "MSG"));
    EXPECT_EQ(nullptr, Images()->LoadImage("NOSUCHSET", 1, &m_rez, "MSG"));

    // The no-key marker counts only for frames loaded on demand.
    CImage* noKey = Images()->LoadImage("ICONS", 3, &m_rez, "ICONS");
    CImage* keyed = Images()->LoadImage("ICONS", 4, &m_rez, "ICONS");
    ASSERT_TRUE(noKey && keyed);
    EXPECT_EQ(16u, noKey->GetBltFastTrans());
    EXPECT_EQ(17u, keyed->GetBltFastTrans());
    // The keyed picture's magenta corner lets the background through; the other one shows it.
    CVisual v(&m_kez, 0, 0);
    v.Init(20, 20);
    Work()->Fill(kBackground);
    keyed->Draw(&v, Work());
    v.Init(40, 20);
    noKey->Draw(&v, Work());
    Present();
    EXPECT_EQ(kBackground, At(20 - 1, 20 - 1));
    EXPECT_EQ(Rgb(255, 0, 255), At(40 - 1, 20 - 1));
}

TEST_F(ImageSetTest, EngineFlagLoadsDelayedFramesAtOnceWithTheKey)
{
    m_kez.Term();
    ASSERT_EQ(1, m_kez.Init(&m_window, kWidth, kHeight, 32, 0x1680 | KEZFLAG_LOADDELAYED));
    Images()->SetSourceColorKeyForBitDepth(255, 0, 255);
    ASSERT_EQ(7, Images()->AddImageSets(m_rez.GetRootDir(), "", "_"));
    CImageSet* msg = Images()->GetImageSet("MSG");
    ASSERT_NE(nullptr, msg);
    EXPECT_EQ(0, msg->HasDelayLoadImages());
    EXPECT_EQ(2, msg->GetNumValidImages());
    CImage* icon = Images()->GetImage("ICONS", 3);
    ASSERT_NE(nullptr, icon);
    EXPECT_EQ(17u, icon->GetBltFastTrans());
}

TEST_F(ImageSetTest, RemovingByPrefixKeepsThePrefixSetAndLongerNames)
{
    ASSERT_EQ(7, Images()->AddImageSets(m_rez.GetRootDir(), "", "_"));
    EXPECT_EQ(1, Images()->ExistPrefix("TITLE_B"));
    EXPECT_EQ(2, Images()->RemoveImageSets("TITLE", "_"));
    EXPECT_EQ(nullptr, Images()->GetImageSet("TITLE_BUTTONS"));
    EXPECT_EQ(nullptr, Images()->GetImageSet("TITLE_BUTTONS_OPTIONS"));
    EXPECT_NE(nullptr, Images()->GetImageSet("TITLE"));
    EXPECT_NE(nullptr, Images()->GetImageSet("TITLEBAR_X"));
    EXPECT_EQ(0, Images()->ExistPrefix("TITLE_B"));
    EXPECT_EQ(5, Images()->GetNumImageSets());
}

TEST_F(ImageSetTest, ReCreatingRebuildsEverySurfaceFromItsItem)
{
    ASSERT_EQ(7, Images()->AddImageSets(m_rez.GetRootDir(), "", "_"));
    ASSERT_NE(nullptr, Images()->LoadImage("MSG", 2, &m_rez, "MSG"));
    CImageSet* anim = Images()->GetImageSet("ANIM");
    std::map<int, CDirectSurf*> before;
    for (int f = 1; f <= 5; f++)
        if (anim->GetImage(f))
            before[f] = anim->GetImage(f)->GetSurface();
    DWORD frame2 = ColourOf(anim->GetImage(2));

    // Sets with frames: ANIM, MSG (one loaded), TITLE, TITLE_BUTTONS, TITLE_BUTTONS_OPTIONS, TITLEBAR_X.
    EXPECT_EQ(6, Images()->ReCreateImageSets(m_rez.GetRootDir(), "", "_"));
    for (auto& b : before) {
        CImage* image = anim->GetImage(b.first);
        ASSERT_NE(nullptr, image);
        EXPECT_TRUE(image->IsValid());
        EXPECT_NE(b.second, image->GetSurface());
    }
    // A frame with two items is rebuilt from the one that made it.
    EXPECT_EQ(frame2, ColourOf(anim->GetImage(2)));
    EXPECT_EQ(3, anim->GetNumValidImages());
    EXPECT_EQ(nullptr, Images()->GetImage("MSG", 1));
    EXPECT_EQ(6, Images()->RestoreImageSets(m_rez.GetRootDir(), "", "_"));
    EXPECT_EQ(-1, Images()->ReCreateImageSets(nullptr, "", "_"));
}

TEST_F(ImageSetTest, NamesLongerThanASetHoldsAreRefusedWhole)
{
    std::string longName(64, 'A');
    EXPECT_EQ(nullptr, Images()->AddImage(4, 4, longName.c_str(), 1, 0));
    EXPECT_EQ(0, Images()->GetNumImageSets());
    std::string fits(63, 'A');
    CImage* image = Images()->AddImage(4, 4, fits.c_str(), 1, 0);
    ASSERT_NE(nullptr, image);
    CImageSet* set = Images()->GetImageSet(fits.c_str());
    ASSERT_NE(nullptr, set);
    EXPECT_STREQ(fits.c_str(), set->GetName());
    // Removing by the set's own name leaves no registration behind.
    Images()->Remove(set);
    EXPECT_EQ(0, Images()->GetNumImageSets());
    // A prefix that makes every folder name too long makes no set, and nothing is cut.
    EXPECT_EQ(0, Images()->AddImageSets(m_rez.GetRootDir(), std::string(60, 'P').c_str(), "_"));
    EXPECT_EQ(0, Images()->GetNumImageSets());
}

TEST_F(ImageSetTest, TheColourKeyFollowsTheViewPageDepth)
{
    EXPECT_EQ(0xFF00FF00u, CImageMgr::GetSourceColorKey());
    CViewPage* view = m_kez.GetPageMgr()->GetViewPage();
    // Only the recorded depth changes; the screen surface stays as it is.
    view->CPage::Init(kWidth, kHeight, 16);
    Images()->SetSourceColorKeyForBitDepth(255, 0, 255);
    EXPECT_EQ((DWORD)CDirectSurf::RgbToWord(255, 0, 255), CImageMgr::GetSourceColorKey());
    // At 8 bits the key is a palette index; without an active palette nothing changes.
    view->CPage::Init(kWidth, kHeight, 8);
    Images()->SetSourceColorKeyForBitDepth(1, 2, 3);
    EXPECT_EQ((DWORD)CDirectSurf::RgbToWord(255, 0, 255), CImageMgr::GetSourceColorKey());
    view->CPage::Init(kWidth, kHeight, 24);
    Images()->SetSourceColorKeyForBitDepth(1, 2, 3);
    EXPECT_EQ(0x01020300u, CImageMgr::GetSourceColorKey());
    view->CPage::Init(kWidth, kHeight, 32);
}

TEST_F(ImageSetTest, RemovingFramesMovesFirstAndLast)
{
    CImageSet set(&m_kez, 0, 0);
    ASSERT_EQ(1, set.Init("FRAMES"));
    ASSERT_NE(nullptr, set.AddImage(4, 4, 3, 0));
    EXPECT_EQ(nullptr, set.AddImage(4, 4, 3, 0)); // taken: nothing replaced
    EXPECT_EQ(1, set.RemoveImage(3));
    EXPECT_EQ(99999, set.GetFirstImageIndex());
    EXPECT_EQ(0, set.GetLastImageIndex());
    EXPECT_EQ(0, set.RemoveImage(3));
    EXPECT_EQ(0, set.RemoveImage(-1));
    ASSERT_NE(nullptr, set.AddImage(4, 4, 2, 0));
    ASSERT_NE(nullptr, set.AddImage(4, 4, 4, 0));
    EXPECT_EQ(1, set.RemoveImage(2));
    EXPECT_EQ(3, set.GetFirstImageIndex()); // may name an empty entry
    EXPECT_EQ(CImageSet::atoi("BUTTON12"), 12);
    EXPECT_EQ(CImageSet::atoi("A1B2"), 1);
    EXPECT_EQ(CImageSet::atoi("NONE"), 0);
    // A frame number past the set's range is refused rather than grown to.
    EXPECT_EQ(nullptr, set.AddImage(4, 4, CImageSet::atoi("F99999999999"), 0));
}

} // namespace

TEST_F(ImageSetTest, PicturesAreDecodedWhenAskedForAndGiveTheirSurfacesBack)
{
    ASSERT_EQ(7, Images()->AddImageSets(m_rez.GetRootDir(), "", "_"));
    EXPECT_EQ(0u, Images()->GetImageMemory("", 1)) << "walking the folders decodes nothing";
    // A key changed after the walk does not change how the pictures look.
    CImageMgr::SetSourceColorKey(0);
    CImageSet* anim = Images()->GetImageSet("ANIM");
    ASSERT_NE(nullptr, anim->GetImage(5));
    EXPECT_EQ(3, anim->GetImage(5)->GetWidth());
    EXPECT_EQ(Rgb(50, 0, 0), ColourOf(anim->GetImage(5)));
    Work()->Fill(kBackground);
    CVisual v(&m_kez, 0, 0);
    v.Init(10, 10);
    anim->GetImage(5)->Draw(&v, Work());
    Present();
    EXPECT_EQ(kBackground, At(9, 9)) << "the key pixel is transparent";
    CImageMgr::SetSourceColorKey(0xFF00FF00u);
    EXPECT_EQ(anim->GetImageMemory(1), Images()->GetImageMemory("", 1)) << "only frame 5 was decoded";

    // Given back, a picture is decoded again, the same, when next drawn.
    CImage* frame5 = anim->GetImage(5);
    EXPECT_EQ(1, anim->ReleaseDecoded());
    EXPECT_TRUE(frame5->IsDecodePending());
    EXPECT_EQ(0u, anim->GetImageMemory(1));
    EXPECT_EQ(Rgb(50, 0, 0), ColourOf(anim->GetImage(5)));
    EXPECT_FALSE(frame5->IsDecodePending());

    // By prefix: TITLE_BUTTONS and TITLE_BUTTONS_OPTIONS give back, TITLE keeps its own; a surface
    // that was handed out stays with its picture.
    CImage* title = Images()->GetImage("TITLE", 1);
    CImage* button = Images()->GetImage("TITLE_BUTTONS", 1);
    CImage* option = Images()->GetImage("TITLE_BUTTONS_OPTIONS", 1);
    ASSERT_TRUE(title && button && option);
    CDirectSurf* kept = option->GetSurface();
    EXPECT_EQ(1, Images()->ReleaseDecodedImageSets("TITLE", "_"));
    EXPECT_TRUE(button->IsDecodePending());
    EXPECT_FALSE(title->IsDecodePending());
    EXPECT_EQ(kept, option->GetSurface());
    EXPECT_EQ(Rgb(2, 2, 2), ColourOf(button));
}

namespace {
int Still(CDynamic*)
{
    return 1;
}
} // namespace

// A picture decoded on its first use is drawn into a surface of its own, which no frame showed
// before: the frame that first draws it redraws only the object that changed, and the next one,
// with nothing changed, draws nothing, rather than the whole screen twice.
TEST_F(ImageSetTest, APictureDecodedOnFirstUseRedrawsOnlyItsObject)
{
    ASSERT_EQ(7, Images()->AddImageSets(m_rez.GetRootDir(), "", "_"));
    m_kez.GetLogicMgr()->AddLogic(Still, "Still", 0);
    Back()->Fill(kBackground);
    Work()->Fill(kBackground);
    CImageSet* anim = Images()->GetImageSet("ANIM");
    ASSERT_NE(nullptr, anim);
    // Asking the set for a picture decodes it: given back, it waits for its first drawing.
    CImage* five = anim->GetImage(5);
    ASSERT_NE(nullptr, five);
    anim->ReleaseDecoded();
    CSprite* sprite = m_kez.GetDynamicMgr()->AddSprite(1, 40, 40, 0, "Still", 0);
    ASSERT_NE(nullptr, sprite);
    sprite->SetImage("ANIM", 1);
    auto frame = [this] {
        m_kez.UpdateObjects(1);
        int change = m_kez.GetFrameChange();
        if (change == KEZFRAME_OBJECTS)
            EXPECT_EQ(1, m_kez.ObjectFrame());
        else if (change == KEZFRAME_ALL) {
            m_kez.DrawFixedObjects();
            m_kez.DrawDynamicObjects();
            EXPECT_EQ(1, m_kez.FullSwap());
        }
        return change;
    };
    frame();
    frame();
    ASSERT_EQ(KEZFRAME_SAME, frame()) << "the screen never came to rest";
    ASSERT_TRUE(five->IsDecodePending());

    DWORD whole = m_kez.GetWholeFrameCount();
    sprite->SetImage("ANIM", 5);
    EXPECT_EQ(KEZFRAME_OBJECTS, frame());
    EXPECT_FALSE(five->IsDecodePending());
    EXPECT_EQ(Rgb(50, 0, 0), At(40 - five->GetHalfWidth() + 2, 40 - five->GetHalfHeight() + 1)) << "the picture is not shown";
    EXPECT_EQ(KEZFRAME_SAME, frame()) << "the decode counted as a drawing on the screen";
    EXPECT_EQ(whole, m_kez.GetWholeFrameCount());
}
