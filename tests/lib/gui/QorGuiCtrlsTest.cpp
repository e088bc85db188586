// Push buttons, two-state controls and sliders: what a press, a release, a move and a lost focus
// do, and which commands reach the game window.
#include <gtest/gtest.h>

#include "lib/gui/QorGuiButtonCtrl.h"
#include "lib/gui/QorGuiMgr.h"
#include "lib/gui/QorGuiRadioCtrl.h"
#include "lib/gui/QorGuiSliderCtrl.h"
#include "GuiTestSupport.h"

using guitest::CPostedCommands;

namespace {

tagRECT Rect(int l, int t, int r, int b)
{
    return tagRECT { l, t, r, b };
}

class CSoundCountingButton : public CQorGuiButtonCtrl {
public:
    bool PlayGuiSound() override
    {
        m_nSounds++;
        return true;
    }
    int m_nSounds = 0;
};

class CSoundCountingRadio : public CQorGuiRadioCtrl {
public:
    bool PlayGuiSound() override
    {
        m_nSounds++;
        return true;
    }
    int m_nSounds = 0;
};

} // namespace

TEST(QorGuiButtonCtrl, ClickPostsItsCommandEvenZeroAndRightPressOnlyShowsPressed)
{
    CPostedCommands posted;
    CSoundCountingButton zero;
    ASSERT_TRUE(zero.Init(1, Rect(0, 0, 49, 49), 0, 0, 0x80));
    CQorGuiMgr mgr;
    mgr.Init(guitest::TestWnd(), nullptr);
    mgr.AddControl(&zero, false);
    mgr.OnLButtonDown(1, 10, 10);
    mgr.OnLButtonUp(0, 10, 10);
    EXPECT_EQ(posted.Take(), (std::vector<int> { 0 }));
    EXPECT_EQ(zero.m_nSounds, 1);
    EXPECT_FALSE(zero.IsPressed());

    EXPECT_FALSE(mgr.OnRButtonDown(2, 10, 10));
    EXPECT_TRUE(zero.IsPressed());
    EXPECT_FALSE(mgr.OnRButtonUp(0, 10, 10));
    EXPECT_TRUE(zero.IsPressed()); // until the focus goes
    mgr.ClearFocus();
    EXPECT_FALSE(zero.IsPressed());
    EXPECT_TRUE(posted.Take().empty());
}

TEST(QorGuiRadioCtrl, ClicksSwitchOnAndOffAndPostTheMatchingCommand)
{
    CPostedCommands posted;
    CSoundCountingRadio box, noUp, silentOff;
    box.Init(1, Rect(0, 0, 49, 49), 43001, 43002, 0, 0x80);
    noUp.Init(2, Rect(50, 0, 99, 49), 43011, 43012, 0, 0x80 | QORGUI_NOUP);
    silentOff.Init(3, Rect(100, 0, 149, 49), 0, 43022, 0, 0x80);
    CQorGuiMgr mgr;
    mgr.Init(guitest::TestWnd(), nullptr);
    mgr.AddControl(&box, false);
    mgr.AddControl(&noUp, false);
    mgr.AddControl(&silentOff, false);

    struct Step {
        int x;
        int expectState;
        std::vector<int> expectPosted;
    } steps[] = {
        { 10, 1, { 43002 } }, { 10, 0, { 43001 } }, { 60, 1, { 43012 } },
        { 60, 1, {} }, // on, cannot be switched off: nothing posted or played
        { 110, 1, { 43022 } }, { 110, 0, {} }, // off-command 0 posts nothing
    };
    for (const Step& s : steps) {
        mgr.OnLButtonDown(1, s.x, 10);
        mgr.OnLButtonUp(0, s.x, 10);
        CQorGuiRadioCtrl* c = static_cast<CQorGuiRadioCtrl*>(mgr.GetControlFromPoint(s.x, 10));
        EXPECT_EQ(c->GetState(), s.expectState) << s.x;
        EXPECT_EQ(posted.Take(), s.expectPosted) << s.x;
    }
    EXPECT_EQ(box.m_nSounds, 2);
    EXPECT_EQ(noUp.m_nSounds, 1);
    EXPECT_EQ(silentOff.m_nSounds, 1);
}

TEST(QorGuiRadioCtrl, PressShowsOnAndAReleaseOutsideRestoresIt)
{
    CPostedCommands posted;
    CQorGuiRadioCtrl box;
    box.Init(1, Rect(0, 0, 49, 49), 1, 2, 0, 0);
    CQorGuiMgr mgr;
    mgr.Init(guitest::TestWnd(), nullptr);
    mgr.AddControl(&box, false);
    mgr.OnLButtonDown(1, 10, 10);
    EXPECT_EQ(box.GetState(), 1);
    EXPECT_TRUE(box.IsPressed());
    mgr.OnLButtonUp(0, 200, 10);
    EXPECT_EQ(box.GetState(), 0);
    EXPECT_FALSE(box.IsPressed());
    EXPECT_TRUE(posted.Take().empty());

    EXPECT_TRUE(box.SetState(1));
    EXPECT_TRUE(box.SetState(1));
    EXPECT_FALSE(box.SetState(2));
    EXPECT_EQ(box.ToggleState(), 0);
    EXPECT_TRUE(posted.Take().empty());
}

TEST(QorGuiSliderCtrl, ValueAndThumbArithmetic)
{
    CQorGuiSliderCtrl s;
    ASSERT_TRUE(
        s.Init(1, Rect(90, 90, 310, 110), 1, 2, 3, 100, 100, 300, 100, 0, 100, 50, 20, 20, nullptr, 0, 0));
    EXPECT_EQ(s.GetThumbX(), 199); // 100 + 50 * 201 / 101
    EXPECT_EQ(s.GetThumbY(), 100);
    s.SetVal(-5);
    EXPECT_EQ(s.GetVal(), 0);
    EXPECT_EQ(s.GetThumbX(), 100);
    s.SetVal(500);
    EXPECT_EQ(s.GetVal(), 100);
    EXPECT_EQ(s.GetThumbX(), 299); // 100 + 100 * 201 / 101: the far end is one short of x2
    s.SetValFromPos(250, 7);
    EXPECT_EQ(s.GetVal(), 75); // 150 * 101 / 201
    EXPECT_EQ(s.GetThumbX(), 250);
    EXPECT_EQ(s.GetThumbY(), 100);

    CQorGuiSliderCtrl rev; // min at x1 = 300, max at x2 = 100
    ASSERT_TRUE(rev.Init(
        2, Rect(90, 90, 310, 110), -1, -1, -1, 300, 100, 100, 100, 0, 100, 0, 20, 20, nullptr, 0, 0));
    EXPECT_EQ(rev.GetThumbX(), 300);
    rev.SetVal(100);
    EXPECT_EQ(rev.GetThumbX(), 101); // 300 - 100 * 201 / 101
    rev.SetValFromPos(350, 0);
    EXPECT_EQ(rev.GetVal(), 0);
    rev.SetValFromPos(50, 0);
    EXPECT_EQ(rev.GetVal(), 100);
    rev.SetValFromPos(250, 0);
    EXPECT_EQ(rev.GetVal(), 25); // 50 * 101 / 201

    CQorGuiSliderCtrl vert; // a vertical track follows y only
    ASSERT_TRUE(
        vert.Init(3, Rect(0, 0, 40, 240), -1, -1, -1, 20, 20, 20, 220, 0, 10, 0, 10, 10, nullptr, 0, 0));
    vert.SetValFromPos(999, 120);
    EXPECT_EQ(vert.GetVal(), 5); // 100 * 11 / 201
    EXPECT_EQ(vert.GetThumbX(), 20);
    EXPECT_EQ(vert.GetThumbY(), 120);

    struct Bad {
        int x1, y1, x2, y2, min, max, w, h;
    } bad[] = { { 5, 5, 5, 5, 0, 10, 4, 4 }, { 0, 0, 10, 0, 10, 10, 4, 4 }, { 0, 0, 10, 0, 0, 10, 0, 4 },
        { 0, 0, 10, 0, 0, 10, 4, -1 } };
    for (const Bad& b : bad) {
        CQorGuiSliderCtrl f;
        EXPECT_FALSE(f.Init(4, Rect(0, 0, 10, 10), -1, -1, -1, b.x1, b.y1, b.x2, b.y2, b.min, b.max, 0, b.w,
            b.h, nullptr, 0, 0));
    }
}

TEST(QorGuiSliderCtrl, DragPostsPressChangeAndReleaseAndALostFocusEndsItQuietly)
{
    CPostedCommands posted;
    CQorGuiSliderCtrl s;
    ASSERT_TRUE(s.Init(1, Rect(90, 90, 310, 110), 44001, 44002, 44003, 100, 100, 300, 100, 0, 100, 50, 20, 20,
        nullptr, 0, 0x80));
    CQorGuiMgr mgr;
    mgr.Init(guitest::TestWnd(), nullptr);
    mgr.AddControl(&s, false);

    EXPECT_FALSE(mgr.OnMouseMove(0, 150, 100) && s.IsHilited()); // never highlighted
    EXPECT_TRUE(mgr.OnLButtonDown(1, 250, 100)); // outside the thumb: jumps there silently
    EXPECT_EQ(s.GetVal(), 75);
    EXPECT_TRUE(s.IsDragging());
    EXPECT_EQ(posted.Take(), (std::vector<int> { 44001 }));
    mgr.OnMouseMove(1, 260, 104); // the grab offset is 0: the thumb follows x
    EXPECT_EQ(s.GetThumbX(), 260);
    mgr.OnMouseMove(1, 260, 108); // no thumb move, no change posted
    EXPECT_EQ(posted.Take(), (std::vector<int> { 44002 }));
    EXPECT_TRUE(mgr.OnLButtonUp(0, 260, 100));
    EXPECT_FALSE(s.IsDragging());
    EXPECT_EQ(posted.Take(), (std::vector<int> { 44003 }));

    mgr.OnLButtonDown(1, 265, 100); // inside the thumb at 260: grabbed 5 px right of its centre
    mgr.OnMouseMove(1, 205, 100);
    EXPECT_EQ(s.GetThumbX(), 200);
    mgr.OnLButtonUp(0, 500, 100); // released outside: the focus goes, no release posted
    EXPECT_FALSE(s.IsDragging());
    EXPECT_EQ(posted.Take(), (std::vector<int> { 44001, 44002 }));
}

TEST(QorGuiSliderCtrl, ADraggedThumbFollowsThePointerOffItsStripToTheTracksEnds)
{
    CPostedCommands posted;
    CQorGuiSliderCtrl s;
    ASSERT_TRUE(s.Init(1, Rect(90, 90, 310, 110), 44001, 44002, 44003, 100, 100, 300, 100, 0, 100, 50, 20, 20,
        nullptr, 0, 0x80));
    CQorGuiButtonCtrl below;
    ASSERT_TRUE(below.Init(2, Rect(90, 120, 310, 160), 42001, 0, 0x80));
    CQorGuiMgr mgr;
    mgr.Init(guitest::TestWnd(), nullptr);
    mgr.AddControl(&s, false);
    mgr.AddControl(&below, false);

    ASSERT_TRUE(mgr.OnLButtonDown(1, 250, 100)); // the thumb jumps there, grabbed at its centre
    ASSERT_EQ(s.GetVal(), 75);
    posted.Take();
    // Pointer | value: past the left end and above the strip, out of the window to the right, over
    // another control, back inside the strip.
    const struct {
        int x, y, value;
    } moves[] = { { 20, 40, 0 }, { 2000, -50, 100 }, { 150, 140, 25 }, { 250, 100, 75 } };
    for (const auto& m : moves) {
        mgr.OnMouseMove(1, m.x, m.y);
        EXPECT_EQ(s.GetVal(), m.value) << m.x << "," << m.y;
    }
    EXPECT_FALSE(below.IsHilited());
    EXPECT_EQ(posted.Take(), (std::vector<int> { 44002, 44002, 44002, 44002 }));
    // Let go off the strip: the drag ends there, and later moves over the track change nothing.
    mgr.OnLButtonUp(0, 20, 40);
    EXPECT_FALSE(s.IsDragging());
    mgr.OnMouseMove(0, 120, 100);
    EXPECT_EQ(s.GetVal(), 75);
    EXPECT_TRUE(posted.Take().empty());
}
