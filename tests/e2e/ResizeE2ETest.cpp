// The window sized from outside, with no window manager, as a tool or a tiling desktop does: at
// every size, in whatever order the sizes come, the window shows the whole picture fitted to it
// with its proportions (black bars beside it), as the fresh start's picture looks fitted to that
// size; never the last frame cut and shifted with only its moving parts drawn at the new scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/OnePhraseDatabase.h"
#include "platform/host/HostWindow.h"
#include "support/GameUnderX.h"
#include "support/TestEnv.h"
#include "support/XServer.h"

namespace {

using lextest::GameUnderX;

struct Size {
    int w, h;
};

// The picture (kWidth x kHeight RGB) as a window of w x h shows it: fitted with its proportions and
// centred, each pixel the average of the picture's pixels under it, black beside it.
std::vector<uint8_t> Fitted(const std::vector<uint8_t>& picture, int w, int h)
{
    const int pw = GameUnderX::kWidth, ph = GameUnderX::kHeight;
    int vx, vy, vw, vh;
    host::FitPicture(w, h, pw, ph, &vx, &vy, &vw, &vh);
    std::vector<uint8_t> out((size_t)w * h * 3, 0);
    for (int y = 0; y < vh; y++)
        for (int x = 0; x < vw; x++) {
            int x0 = x * pw / vw, x1 = std::max(x0 + 1, (x + 1) * pw / vw);
            int y0 = y * ph / vh, y1 = std::max(y0 + 1, (y + 1) * ph / vh);
            for (int c = 0; c < 3; c++) {
                int sum = 0;
                for (int sy = y0; sy < y1; sy++)
                    for (int sx = x0; sx < x1; sx++)
                        sum += picture[((size_t)sy * pw + sx) * 3 + c];
                out[((size_t)(vy + y) * w + vx + x) * 3 + c] = (uint8_t)(sum / ((x1 - x0) * (y1 - y0)));
            }
        }
    return out;
}

// The share (0 to 1) of the 8 x 8 blocks of two w x h RGB pictures whose average colours differ
// clearly: blind to how two scalings round a pixel or an edge, not to a part of the picture
// missing, shifted or shown twice.
double DifferingBlocks(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int w, int h)
{
    const int kBlock = 8;
    int blocks = 0, differ = 0;
    for (int by = 0; by + kBlock <= h; by += kBlock)
        for (int bx = 0; bx + kBlock <= w; bx += kBlock) {
            int delta = 0;
            for (int c = 0; c < 3; c++) {
                int sa = 0, sb = 0;
                for (int y = by; y < by + kBlock; y++)
                    for (int x = bx; x < bx + kBlock; x++) {
                        sa += a[((size_t)y * w + x) * 3 + c];
                        sb += b[((size_t)y * w + x) * 3 + c];
                    }
                delta += std::abs(sa - sb) / (kBlock * kBlock);
            }
            blocks++;
            differ += delta > 40;
        }
    return blocks ? (double)differ / blocks : 0;
}

class ResizeE2E : public lextest::GameWindowTest {
protected:
    ResizeE2E() : GameWindowTest("resize") {}
    void TearDown() override
    {
        GameWindowTest::TearDown();
        if (!m_sDir.empty())
            lextest::RemoveTree(m_sDir);
    }

    // The fresh start's settled picture at the screen's top left, as the reference of every size.
    std::vector<uint8_t> FreshPicture(const std::string& name)
    {
        EXPECT_TRUE(m_game.MoveTo(0, 0));
        m_game.MoveMouse(1020, 764); // the pointer lights no button
        return m_game.Photo(name);
    }

    // Sizes the window to each size in turn; at each, the picture on show matches the reference
    // fitted to it. Where the two scalings round an edge apart and a star twinkles, a few blocks in
    // a hundred differ; the garbled picture differs in most of them.
    void SizeThrough(const std::vector<Size>& sizes, const std::vector<uint8_t>& reference, const std::string& what)
    {
        for (const Size& s : sizes) {
            std::string name = what + "-" + std::to_string(s.w) + "x" + std::to_string(s.h);
            ASSERT_TRUE(m_game.SizeTo(s.w, s.h)) << name << ": the game never came to rest at the new size";
            std::vector<uint8_t> shot;
            ASSERT_TRUE(m_game.ShotOf(s.w, s.h, &shot)) << name;
            m_x.KeepPhotograph(m_game.PhotoPath(name), 0, 0, s.w, s.h);
            double differ = DifferingBlocks(shot, Fitted(reference, s.w, s.h), s.w, s.h);
            EXPECT_LT(differ, 0.10) << name << ": " << (int)(differ * 100 + 0.5)
                                    << "% of the picture differs from the fresh picture fitted to the size ("
                                    << m_game.PhotoPath(name) << ")";
        }
    }

    std::string m_sDir;
};

} // namespace

// Smaller, larger and back, then larger than the picture, a shape of other proportions and
// smaller again: each order starts from what the last left.
TEST_F(ResizeE2E, TheTitleIsShownWholeAtEverySizeInEveryOrder)
{
    ASSERT_TRUE(m_game.StartToTitle(LEX_GAME_EXE, LEX_DATA_DIR, { "Misc:DisableWorldRecords=1", "Content:NeverDownload=1" }));
    std::vector<uint8_t> fresh = FreshPicture("resize-title-fresh");
    SizeThrough({ { 700, 500 }, { 900, 700 }, { 1024, 768 } }, fresh, "resize-title");
    SizeThrough({ { 1200, 900 }, { 640, 480 }, { 1024, 600 }, { 800, 600 } }, fresh, "resize-title");
}

// The play screen, whose frames show only the parts that move, likewise.
TEST_F(ResizeE2E, ThePlayScreenIsShownWholeAtEverySize)
{
    m_sDir = lextest::MakeTempDir("lexresizee2e");
    std::string phrases = m_sDir + "/one-phrase.dat";
    ASSERT_TRUE(lextest::WriteOnePhraseDatabase(phrases, "ANIMALS", "the cat naps"));
    ASSERT_TRUE(m_game.StartToTitle(LEX_GAME_EXE, LEX_DATA_DIR, { "Misc:DisableWorldRecords=1", "Content:NeverDownload=1" },
        { "--phrases", phrases, "--seed", "5" }));
    m_game.Settle();
    m_game.ClickToChange(231, 602); // Play: the mode box
    ASSERT_TRUE(m_game.WaitForScreen("MODE"));
    m_game.Settle();
    m_game.Click(597, 318); // Classic
    ASSERT_TRUE(m_game.WaitForLog("CPlayState - the level stands"));
    m_game.Settle();
    m_game.Key("Return"); // past the first game's how-to-play page
    ASSERT_TRUE(m_game.WaitForScreen("PLAY"));
    std::vector<uint8_t> fresh = FreshPicture("resize-play-fresh");
    SizeThrough({ { 900, 700 }, { 700, 500 }, { 1024, 768 } }, fresh, "resize-play");
}
