// Where the picture sits in a window of any size, and how mouse positions map back into it: the
// rule both the real window and its test double follow.
#include <gtest/gtest.h>

#include "platform/host/fake/FakeWindow.h"

using namespace host;

TEST(WindowGeometry, PictureFitsCentredWithItsProportions)
{
    struct {
        int dw, dh, x, y, w, h;
    } cases[] = {
        { 1024, 768, 0, 0, 1024, 768 }, // windowed
        { 1920, 1080, 240, 0, 1440, 1080 }, // wide screen: bars left and right
        { 1280, 1024, 0, 32, 1280, 960 }, // 5:4: bars above and below
        { 800, 600, 0, 0, 800, 600 }, // smaller, same shape
        { 1023, 768, 0, 0, 1023, 767 },
    };
    for (auto& c : cases) {
        int x, y, w, h;
        FitPicture(c.dw, c.dh, 1024, 768, &x, &y, &w, &h);
        EXPECT_EQ(x, c.x) << c.dw << "x" << c.dh;
        EXPECT_EQ(y, c.y) << c.dw << "x" << c.dh;
        EXPECT_EQ(w, c.w) << c.dw << "x" << c.dh;
        EXPECT_EQ(h, c.h) << c.dw << "x" << c.dh;
    }
}

TEST(WindowGeometry, FakeWindowRecordsRequestsAndMapsTheMouseIntoThePicture)
{
    CFakeWindow window;
    window.SetFailOpen(true);
    WindowDesc desc = { "Lexitrope 2", 1024, 768, false, false, true };
    EXPECT_FALSE(window.Open(desc));
    window.SetFailOpen(false);
    ASSERT_TRUE(window.Open(desc));
    EXPECT_EQ(window.GetTitle(), "Lexitrope 2");
    EXPECT_TRUE(window.IsShown());
    int x, y;
    window.WindowToPicture(100, 200, &x, &y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 200);

    window.SetScreenSize(1920, 1080);
    ASSERT_TRUE(window.SetFullScreen(true));
    window.WindowToPicture(240 + 720, 540, &x, &y);
    EXPECT_EQ(x, 512);
    EXPECT_EQ(y, 384);
    window.WindowToPicture(240, 0, &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);

    // The back-buffer stand-in is what ReadPixels returns.
    window.BackBuffer()[(1080 * 1920 - 1) * 4] = 77;
    BYTE px[4];
    ASSERT_TRUE(window.ReadPixels(1919, 1079, 1, 1, px));
    EXPECT_EQ(px[0], 77);
    EXPECT_FALSE(window.ReadPixels(1919, 1079, 2, 1, px));
    window.Swap();
    window.Swap();
    EXPECT_EQ(window.GetSwapCount(), 2);
}
