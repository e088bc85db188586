// What the phrase board and number display tests share: an engine started windowed on SDL's
// offscreen driver, image sets of solid pictures packed into an archive with the packer, the
// presented frame read back.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/ImageMgr.h"
#include "engine/Kez.h"
#include "engine/LogicMgr.h"
#include "engine/PageMgr.h"
#include "engine/ViewPage.h"
#include "engine/VirtPage.h"
#include "engine/rez/RezMgr.h"
#include "game/kit/ShellGlobals.h"
#include "platform/host/SdlWindow.h"
#include "support/CaptureWindow.h"
#include "rezpack/RezPack.h"
#include "support/TestEnv.h"

namespace boardtest {

using lextest::CCaptureWindow;

constexpr DWORD Rgb(DWORD r, DWORD g, DWORD b)
{
    return r | g << 8 | b << 16 | 0xFF000000u;
}

// A 24-bit BMP of one colour.
inline std::string Bmp(int w, int h, DWORD colour)
{
    std::vector<uint8_t> f = lextest::SolidBmp(w, h, (uint8_t)colour, (uint8_t)(colour >> 8), (uint8_t)(colour >> 16));
    return std::string(f.begin(), f.end());
}

// The game's engine started at the given size whose image sets come from folders of solid pictures.
class ScreenTest : public ::testing::Test {
protected:
    static constexpr DWORD kBackground = Rgb(20, 30, 40);

    void Start(int width, int height)
    {
        setenv("GALLIUM_DRIVER", "softpipe", 0); // as in PuzzleTestEnv.h
        host::WindowDesc desc = { "board test", width, height, false, true, false };
        ASSERT_TRUE(m_window.Open(desc));
        ASSERT_EQ(1, g_Kez.Init(&m_window, width, height, 32, 0x1680));
        g_Kez.GetImageMgr()->SetSourceColorKeyForBitDepth(255, 0, 255);
        m_sDir = lextest::MakeTempDir("board");
        Pages(kBackground);
    }
    void TearDown() override
    {
        g_Kez.Term();
        m_window.Close();
        m_rez.Close();
        if (!m_sDir.empty())
            lextest::RemoveTree(m_sDir);
    }
    // One picture file of the archive: folder path with "/", frame number, size and colour.
    void Put(const std::string& folder, int frame, int w, int h, DWORD colour)
    {
        std::string dir = m_sDir + "/" + folder;
        std::string mk = "mkdir -p '" + dir + "'";
        ASSERT_EQ(0, system(mk.c_str()));
        ASSERT_TRUE(lextest::WriteFile(dir + "/F" + std::to_string(frame) + ".BMP", Bmp(w, h, colour)));
    }
    // Packs what was put and makes its folders image sets named by their paths joined with "_".
    void LoadSets()
    {
        std::string error;
        ASSERT_TRUE(RezPackFolder(m_sDir, "BOARD", &m_archive, &error)) << error;
        ASSERT_EQ(1, m_rez.OpenFromMemory(m_archive.data(), (DWORD)m_archive.size()));
        ASSERT_GT(g_Kez.GetImageMgr()->AddImageSets(m_rez.GetRootDir(), "", "_"), 0);
    }
    void Pages(DWORD colour)
    {
        g_Kez.GetPageMgr()->GetWorkPage()->Fill(colour);
        g_Kez.GetPageMgr()->GetBackPage()->Fill(colour);
    }
    // Paints the fixed objects and the sprites, and shows the frame.
    void Frame()
    {
        g_Kez.DrawFixedObjects();
        g_Kez.DrawDynamicObjects();
        ASSERT_EQ(1, g_Kez.FullSwap());
    }
    DWORD At(int x, int y) const { return m_window.FramePixel(x, y); }

    CCaptureWindow m_window;
    CRezMgr m_rez;
    std::string m_sDir;
    std::vector<uint8_t> m_archive;
};

} // namespace boardtest
