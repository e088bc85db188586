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

TEST(WindowGeometry, AWindowThatDoesNotFitTheDesktopIsScaledDownWithItsProportions)
{
    // A window manager's frame of 1 pixel each side and a title bar of 20 above, as openbox draws.
    struct {
        ScreenRect area;
        int left, top, right, bottom;
        ScreenRect want;
    } cases[] = {
        { { 0, 0, 1280, 1024 }, 1, 20, 1, 1, { 128, 137, 1024, 768 } }, // room enough: as asked, centred
        { { 0, 0, 1366, 768 }, 1, 20, 1, 1, { 185, 20, 996, 747 } }, // the title bar takes the room
        { { 0, 0, 1366, 768 }, 0, 0, 0, 0, { 171, 0, 1024, 768 } }, // no frame: exactly fits
        { { 0, 0, 1280, 720 }, 1, 20, 1, 1, { 174, 20, 932, 699 } },
        { { 0, 0, 1024, 600 }, 0, 0, 0, 0, { 112, 0, 800, 600 } },
        { { 0, 0, 800, 600 }, 1, 20, 1, 1, { 14, 20, 772, 579 } }, // the frame's height counts too
        { { 0, 0, 800, 600 }, 0, 0, 0, 0, { 0, 0, 800, 600 } },
        { { 0, 32, 1366, 736 }, 1, 20, 1, 1, { 206, 52, 953, 715 } }, // a panel above: the free area only
        { { 1920, 0, 1024, 768 }, 0, 0, 0, 0, { 1920, 0, 1024, 768 } }, // a second screen's own place
        { { 0, 0, 1366, 768 }, -5, -5, -5, -5, { 171, 0, 1024, 768 } }, // a frame reported wrongly: none
        { { 0, 0, 10, 10 }, 20, 20, 20, 20, { 20, 20, 1, 1 } }, // no room at all: the least window
        { { 0, 0, 0, 0 }, 1, 20, 1, 1, { 0, 0, 1024, 768 } }, // the desktop not known: as asked
    };
    for (auto& c : cases) {
        ScreenRect r = FitWindow(c.area, c.left, c.top, c.right, c.bottom, 1024, 768);
        EXPECT_EQ(r.x, c.want.x) << c.area.w << "x" << c.area.h << " frame top " << c.top;
        EXPECT_EQ(r.y, c.want.y) << c.area.w << "x" << c.area.h << " frame top " << c.top;
        EXPECT_EQ(r.w, c.want.w) << c.area.w << "x" << c.area.h << " frame top " << c.top;
        EXPECT_EQ(r.h, c.want.h) << c.area.w << "x" << c.area.h << " frame top " << c.top;
    }
    // A size asked for that is already smaller (the last windowed spell's) keeps its own shape.
    ScreenRect r = FitWindow(ScreenRect { 0, 0, 1366, 768 }, 1, 20, 1, 1, 996, 747);
    EXPECT_EQ(r.w, 996);
    EXPECT_EQ(r.h, 747);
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
