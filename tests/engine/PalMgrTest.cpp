// The engine's palettes: on this display every palette the manager is asked for fails, from files,
// memory and archive items alike, and leaves nothing behind; the registry's own rules (names,
// rebinding, removal) hold for palettes that could be made.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

#include "engine/Kez.h"
#include "engine/Pal.h"
#include "engine/PalMgr.h"
#include "engine/rez/RezItm.h"
#include "engine/rez/RezMgr.h"
#include "platform/ddraw/DirectDrawMgr.h"
#include "platform/ddraw/DirectPal.h"
#include "platform/host/fake/FakeWindow.h"
#include "support/TestEnv.h"

namespace {

// An engine with only its display manager (windowed on the window double) and its palettes.
class CPalTestKez : public CKez {
public:
    explicit CPalTestKez(host::CHostWindow* window)
    {
        m_pDirectDrawMgr = new CDirectDrawMgr();
        m_pDirectDrawMgr->Init(window, nullptr, 0, 0, 0, DDSCL_NORMAL);
        m_pPalMgr = new CPalMgr(this, 0, 0);
        m_pPalMgr->Init();
    }
};

// A palette that is made whatever it is given, standing in for a display with palettes.
int g_nLivePalettes = 0;
class CMadePal : public CPal {
public:
    CMadePal(CKez* kez, DWORD id, DWORD flags)
        : CPal(kez, id, flags)
    {
        g_nLivePalettes++;
    }
    ~CMadePal() override { g_nLivePalettes--; }
    using CPal::Init;
    bool IsValid() override { return true; }
    int Init(const char*, DWORD) override { return 1; }
    int Init(BYTE*, DWORD) override { return 1; }
};

class CMadePalMgr : public CPalMgr {
public:
    explicit CMadePalMgr(CKez* kez)
        : CPalMgr(kez, 0, 0)
    {
    }

protected:
    CPal* NewPalette() override { return new CMadePal(m_pKez, (DWORD)GetNumPalettes(), 0); }
};

std::vector<BYTE> Triplets(size_t n)
{
    std::vector<BYTE> bytes(n);
    for (size_t i = 0; i < n; i++)
        bytes[i] = (BYTE)i;
    return bytes;
}

class PalMgrTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_window.Open(host::WindowDesc { "palettes", 64, 48, false, true, false }));
        m_sRoot = lextest::MakeTempDir("pals");
        mkdir((m_sRoot + "/PALS").c_str(), 0755);
        std::vector<BYTE> rgb = Triplets(768);
        std::vector<BYTE> pcx = Triplets(1200);
        lextest::WriteFile(m_sRoot + "/PALS/RAMP.PAL", rgb.data(), rgb.size());
        lextest::WriteFile(m_sRoot + "/PALS/PICTURE.PCX", pcx.data(), pcx.size());
        lextest::WriteFile(m_sRoot + "/PALS/SHORT.PAL", rgb.data(), 100);
        ASSERT_EQ(1, m_rez.Open(m_sRoot.c_str(), 1, 0));
    }
    void TearDown() override
    {
        m_rez.Close();
        lextest::RemoveTree(m_sRoot);
    }
    CRezItm* Item(const char* path)
    {
        CRezItm* item = m_rez.GetRezFromDosPath(path);
        EXPECT_NE(nullptr, item) << path;
        return item;
    }

    host::CFakeWindow m_window;
    std::string m_sRoot;
    CRezMgr m_rez;
};

} // namespace

TEST_F(PalMgrTest, NoPaletteIsMadeOnThisDisplay)
{
    CPalTestKez kez(&m_window);
    CPalMgr* pals = kez.GetPalMgr();
    std::vector<BYTE> rgb = Triplets(768);
    std::string file = m_sRoot + "/PALS/RAMP.PAL";
    CRezItm* ramp = Item("PALS\\RAMP.PAL");
    CRezItm* picture = Item("PALS\\PICTURE.PCX");
    ASSERT_TRUE(ramp && picture);

    EXPECT_EQ(nullptr, pals->AddPalette(file.c_str(), "FILE", 0));
    EXPECT_EQ(nullptr, pals->AddPalette(rgb.data(), "MEMORY", KEZPAL_FORCEIDENTITY));
    EXPECT_EQ(nullptr, pals->AddPalette(ramp, "ITEM", 0));
    EXPECT_EQ(nullptr, pals->AddPaletteFromPcx(picture, nullptr, 0));
    // A PCX palette asked of an item of another type is refused at once.
    EXPECT_EQ(nullptr, pals->AddPaletteFromPcx(ramp, "NOT_PCX", 0));
    EXPECT_EQ(0, ramp->IsLoaded()) << "the item's bytes are let go";
    EXPECT_EQ(0, picture->IsLoaded());

    EXPECT_EQ(0, pals->GetNumPalettes());
    EXPECT_EQ(nullptr, pals->GetPalette("FILE"));
    EXPECT_EQ(nullptr, pals->GetActivePalette());
    EXPECT_EQ(nullptr, kez.GetActivePalette());
    EXPECT_EQ(0, kez.GetDirectDrawMgr()->GetPaletteCount()) << "the display manager keeps none either";

    // A palette of the engine's own fails the same way and stays empty.
    CPal pal(&kez, 0, 0);
    PALETTEENTRY entries[256] = {};
    EXPECT_EQ(0, pal.Init(entries, 0));
    EXPECT_EQ(0, pal.InitPcx(rgb.data(), (DWORD)rgb.size(), 0));
    EXPECT_FALSE(pal.IsValid());
    EXPECT_EQ(21, pal.GetType());
    EXPECT_EQ(1, pal.Select()) << "no 8-bit screen: nothing to select";
}

TEST_F(PalMgrTest, AShortItemOrNoDisplayMakesNothing)
{
    CMadePalMgr pals(nullptr);
    CRezItm* shortItem = Item("PALS\\SHORT.PAL");
    ASSERT_NE(nullptr, shortItem);
    EXPECT_EQ(nullptr, pals.AddPalette(shortItem, "SHORT", 0)) << "fewer than 256 triplets";
    EXPECT_EQ(0, shortItem->IsLoaded());
    EXPECT_EQ(nullptr, pals.AddPalette((CRezItm*)nullptr, "NONE", 0));
    EXPECT_EQ(0, g_nLivePalettes);

    // Without a display manager the engine's palette has nowhere to come from.
    CKez bare;
    CPal pal(&bare, 0, 0);
    std::vector<BYTE> rgb = Triplets(768);
    EXPECT_EQ(0, pal.Init(rgb.data(), 0));
}

TEST_F(PalMgrTest, TheRegistryBindsRebindsAndRemoves)
{
    CMadePalMgr pals(nullptr);
    std::vector<BYTE> rgb = Triplets(768);
    CPal* first = pals.AddPalette(rgb.data(), "DAY", 0);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(0u, first->GetID());
    CPal* second = pals.AddPalette("night.pal", "NIGHT", 0);
    EXPECT_EQ(1u, second->GetID()) << "ids count the palettes";
    EXPECT_EQ(first, pals.GetPalette("DAY"));

    // A name bound again gives the new palette and lets the old one go.
    CPal* again = pals.AddPalette(rgb.data(), "DAY", 0);
    EXPECT_EQ(again, pals.GetPalette("DAY"));
    EXPECT_EQ(2, pals.GetNumPalettes());
    EXPECT_EQ(2, g_nLivePalettes);

    // Items name their palette when no name is given; names keep 79 characters.
    CPal* named = pals.AddPalette(Item("PALS\\RAMP.PAL"), nullptr, 0);
    ASSERT_NE(nullptr, named);
    EXPECT_EQ(named, pals.GetPalette("RAMP"));
    std::string longName(100, 'L');
    CPal* cut = pals.AddPalette(rgb.data(), longName.c_str(), 0);
    EXPECT_EQ(cut, pals.GetPalette(std::string(79, 'L').c_str()));
    EXPECT_EQ(nullptr, pals.GetPalette(longName.c_str()));
    EXPECT_EQ(nullptr, pals.AddPalette(rgb.data(), nullptr, 0)) << "memory needs a name";

    CMadePal stray(nullptr, 9, 0);
    EXPECT_EQ(0, pals.RemovePalette(&stray)) << "not bound";
    EXPECT_EQ(0, pals.RemovePalette("DUSK"));
    EXPECT_EQ(1, pals.RemovePalette(second));
    EXPECT_EQ(nullptr, pals.GetPalette("NIGHT"));
    EXPECT_EQ(1, pals.RemovePalette("DAY"));
    EXPECT_EQ(2, pals.GetNumPalettes());
    pals.RemovePalettes();
    EXPECT_EQ(0, pals.GetNumPalettes());
    EXPECT_EQ(1, g_nLivePalettes) << "only the stray one lives";
}
