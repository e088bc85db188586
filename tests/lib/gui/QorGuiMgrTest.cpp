// The control manager and the base control: slots, focus, press and release routing, hover, the
// idle-focus rule, drawing of dirty controls and flashing on the tick count.
#include <gtest/gtest.h>

#include <memory>

#include "lib/gui/QorGuiButtonCtrl.h"
#include "lib/gui/QorGuiMgr.h"
#include "std/HostClock.h"
#include "platform/host/fake/FakeClock.h"
#include "GuiTestSupport.h"

using guitest::CPostedCommands;
using guitest::CRecCtrl;

namespace {

// The tests treat the right and bottom values as part of the control, so Rect(0, 0, 9, 9) covers
// ten pixels each way, and 0..49 and 50..99 are neighbours without a gap or overlap.
tagRECT Rect(int l, int t, int r, int b)
{
    return tagRECT { l, t, r, b };
}

} // namespace

TEST(QorGuiCtrl, InitCentresTruncatingAndClearResets)
{
    CQorGuiCtrl c;
    EXPECT_FALSE(c.IsValid());
    EXPECT_EQ(c.GetRectLeft(), -1);
    ASSERT_TRUE(c.Init(7, Rect(-5, 10, 0, 13), 3, 0x80));
    EXPECT_TRUE(c.IsValid());
    EXPECT_EQ(c.GetCenterX(), -3); // -5 + 5 / 2
    EXPECT_EQ(c.GetCenterY(), 11);
    EXPECT_TRUE(c.IsDirty());
    // Init keeps the flags it is given and adds the dirty bit, which is why a new control gets
    // drawn without being changed first.
    EXPECT_EQ(c.GetFlags(), 0x80 | QORGUI_DIRTY);
    // Width 5 and height 3 are kept and halved with truncation: left is 0 - 2 = -2 and top is 0 -
    // 1 = -1, which puts right at 3 and bottom at 2.
    c.SetCenter(0, 0, true);
    EXPECT_EQ(c.GetRectLeft(), -2);
    EXPECT_EQ(c.GetRectTop(), -1);
    // Only the right edge moves, from 3 to 13. The centre is not worked out again, so it stays at
    // 0 and no longer marks the middle of the rectangle.
    c.ExtendRectToRight(10);
    EXPECT_EQ(c.GetRect().right, 13);
    EXPECT_EQ(c.GetCenterX(), 0);
    EXPECT_TRUE(c.IsPointInRect(13, 2)); // right and bottom edges belong to the control
    EXPECT_FALSE(c.IsPointInRect(14, 2));
    EXPECT_FALSE(c.PostMessage(WM_COMMAND, 5, 0)); // no window
    c.Term();
    EXPECT_FALSE(c.IsValid());
    EXPECT_EQ(c.GetCenterX(), -1);
}

TEST(QorGuiMgr, AddsUpToSixtyFourAndIteratesEachOnce)
{
    std::vector<std::string> log;
    std::vector<std::unique_ptr<CRecCtrl>> ctrls;
    // One control more than the manager has slots for, so the last one can show the refusal.
    for (int i = 0; i < 65; i++)
        ctrls.emplace_back(new CRecCtrl(&log, i, Rect(i * 10, 0, i * 10 + 9, 9)));
    CQorGuiMgr mgr;
    mgr.Init(guitest::TestWnd(), nullptr);
    // Passing false leaves ownership with the unique_ptrs; passing true would make the manager
    // delete the same objects too.
    for (int i = 0; i < 64; i++)
        ASSERT_TRUE(mgr.AddControl(ctrls[i].get(), false));
    EXPECT_FALSE(mgr.AddControl(ctrls[64].get(), false));
    EXPECT_EQ(mgr.GetNumControls(), 64);
    EXPECT_EQ(ctrls[5]->GetWnd(), guitest::TestWnd());

    // Focus goes to the last control to show that the walk below still runs in the order of
    // adding, and to prepare for its removal.
    mgr.SetFocus(ctrls[63].get());
    int n = 0;
    for (CQorGuiCtrl* c = mgr.GetFirstControl(); c; c = mgr.GetNextControl())
        EXPECT_EQ(c->GetID(), n++);
    EXPECT_EQ(n, 64);
    EXPECT_EQ(mgr.GetNextControl(), nullptr);

    CQorGuiCtrl invalid;
    EXPECT_FALSE(mgr.AddControl(nullptr, false));
    // This frees a slot, so the refusal of the invalid control below cannot be put down to a full
    // table.
    mgr.RemoveControl(63);
    EXPECT_EQ(mgr.GetFocus(), nullptr); // the focus went with it
    EXPECT_FALSE(mgr.AddControl(&invalid, false));
    // Control 64 was turned away while the table was full, so neither its ID nor its pointer may
    // be found.
    EXPECT_EQ(mgr.GetControlFromID(64), nullptr);
    EXPECT_FALSE(mgr.RemoveControl(ctrls[64].get()));
    mgr.Term();
}

TEST(QorGuiMgr, OwnedControlsAreDeletedOthersAreNot)
{
    std::vector<std::string> log;
    int deleted = 0;
    CRecCtrl mine(&log, 1, Rect(0, 0, 9, 9));
    mine.m_pDeleted = &deleted;
    CRecCtrl* owned = new CRecCtrl(&log, 2, Rect(20, 0, 29, 9));
    owned->m_pDeleted = &deleted;
    CRecCtrl* owned2 = new CRecCtrl(&log, 3, Rect(40, 0, 49, 9));
    owned2->m_pDeleted = &deleted;
    {
        // The inner scope ends the manager's life before the last count is checked; its destructor
        // has to do the deleting, as Term is not called here.
        CQorGuiMgr mgr;
        mgr.Init(nullptr, nullptr);
        ASSERT_TRUE(mgr.AddControl(&mine, false));
        ASSERT_TRUE(mgr.AddControl(owned, true));
        ASSERT_TRUE(mgr.AddControl(owned2, true));
        ASSERT_TRUE(mgr.AddControl(owned2, true)); // held twice, deleted once
        EXPECT_TRUE(owned->IsFlagSet(QORGUI_OWNED));
        EXPECT_TRUE(mgr.RemoveControl(&mine));
        EXPECT_EQ(deleted, 0);
        // The owned control is deleted inside this call, so the pointer must not be used
        // afterwards.
        EXPECT_TRUE(mgr.RemoveControl(2));
        EXPECT_EQ(deleted, 1);
        // Four adds less two removals: both remaining slots hold owned2, since adding a control
        // again takes another slot.
        EXPECT_EQ(mgr.GetNumControls(), 2);
    }
    // One deletion came from the removal and one from the destructor, although owned2 sat in two
    // slots. The control on the stack is still alive and adds nothing.
    EXPECT_EQ(deleted, 2);
}

TEST(QorGuiMgr, PressFocusesAndRoutesRelativeCoordinates)
{
    std::vector<std::string> log;
    CRecCtrl a(&log, 1, Rect(100, 100, 199, 149));
    CRecCtrl b(&log, 2, Rect(150, 100, 249, 149)); // overlaps a: a was added first and wins
    CRecCtrl off(&log, 3, Rect(300, 100, 349, 149));
    off.SetDisabled();
    CQorGuiMgr mgr;
    mgr.Init(nullptr, nullptr);
    mgr.AddControl(&a, false);
    mgr.AddControl(&b, false);
    mgr.AddControl(&off, false);

    // The point lies in both a and b. The handler receives it relative to the control's top left
    // corner: 199 - 100 = 99 and 149 - 100 = 49.
    EXPECT_TRUE(mgr.OnLButtonDown(1, 199, 149)); // bottom-right corner
    EXPECT_EQ(mgr.GetFocus(), &a);
    EXPECT_TRUE(a.IsFlagSet(QORGUI_FOCUS));
    EXPECT_EQ(log, (std::vector<std::string> { "Gain 1", "LDown 1 99,49" }));

    log.clear();
    EXPECT_TRUE(mgr.OnLButtonDown(1, 320, 120)); // disabled: swallowed, focus only cleared
    EXPECT_EQ(mgr.GetFocus(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string> { "Lose 1" }));

    log.clear();
    EXPECT_FALSE(mgr.OnLButtonDown(1, 10, 10)); // empty space
    EXPECT_TRUE(log.empty());

    // Only b reaches x = 240, and it gets 240 - 150 = 90. Nothing had the focus, so no loss is
    // logged before the gain.
    EXPECT_TRUE(mgr.OnLButtonDblClick(1, 240, 100));
    // A press takes the focus away before giving it out, even when the same control gets it back,
    // hence the Lose 2 and Gain 2 pair.
    EXPECT_TRUE(mgr.OnRButtonDown(2, 240, 100));
    EXPECT_EQ(
        log, (std::vector<std::string> { "Gain 2", "LDbl 2 90,0", "Lose 2", "Gain 2", "RDown 2 90,0" }));
}

TEST(QorGuiMgr, ReleaseOutsideTheFocusedControlCancelsIt)
{
    CPostedCommands posted;
    CQorGuiButtonCtrl button;
    ASSERT_TRUE(button.Init(1, Rect(100, 100, 199, 149), 42001, 0, 0x80));
    CQorGuiMgr mgr;
    mgr.Init(guitest::TestWnd(), nullptr);
    mgr.AddControl(&button, false);

    EXPECT_TRUE(mgr.OnLButtonDown(1, 150, 120));
    EXPECT_TRUE(button.IsPressed());
    mgr.OnMouseMove(1, 300, 300);
    EXPECT_FALSE(mgr.OnLButtonUp(0, 300, 300));
    EXPECT_EQ(mgr.GetFocus(), nullptr);
    EXPECT_FALSE(button.IsPressed());
    EXPECT_TRUE(posted.Take().empty());

    // The point is inside the button, but a release goes by the focus, which the cancelled press
    // has already cleared.
    EXPECT_FALSE(mgr.OnLButtonUp(0, 150, 120)); // no focus any more
    mgr.OnLButtonDown(1, 150, 120);
    EXPECT_TRUE(mgr.OnLButtonUp(0, 150, 120));
    EXPECT_EQ(posted.Take(), (std::vector<int> { 42001 }));
    EXPECT_EQ(mgr.GetFocus(), &button); // kept until the idle rule drops it
}

TEST(QorGuiMgr, HoverHighlightFollowsThePointerAndAClickEndsIt)
{
    CPostedCommands posted;
    CQorGuiButtonCtrl a, b, plain;
    a.Init(1, Rect(0, 0, 49, 49), 10, 0, QORGUI_HILITEONHOVER);
    b.Init(2, Rect(50, 0, 99, 49), 20, 0, QORGUI_HILITEONHOVER);
    plain.Init(3, Rect(100, 0, 149, 49), 30, 0, 0);
    CQorGuiMgr mgr;
    mgr.Init(guitest::TestWnd(), nullptr);
    mgr.AddControl(&a, false);
    mgr.AddControl(&b, false);
    mgr.AddControl(&plain, false);

    EXPECT_TRUE(mgr.OnMouseMove(0, 10, 10));
    EXPECT_TRUE(a.IsHilited());
    EXPECT_EQ(mgr.GetHovered(), &a);
    EXPECT_TRUE(mgr.OnMouseMove(0, 60, 10));
    EXPECT_FALSE(a.IsHilited());
    EXPECT_TRUE(b.IsHilited());
    EXPECT_TRUE(mgr.OnMouseMove(0, 120, 10)); // a control without hover highlight still takes it
    EXPECT_FALSE(b.IsHilited());
    EXPECT_EQ(mgr.GetHovered(), nullptr);
    EXPECT_FALSE(mgr.OnMouseMove(0, 500, 10));

    mgr.OnMouseMove(0, 60, 10);
    // The click removes the highlight while the pointer is still over b; it takes another mouse
    // move to bring it back.
    mgr.OnLButtonDown(1, 60, 10);
    mgr.OnLButtonUp(0, 60, 10);
    EXPECT_FALSE(b.IsHilited());
    EXPECT_EQ(mgr.GetHovered(), nullptr);
    EXPECT_EQ(posted.Take(), (std::vector<int> { 20 }));
    mgr.OnMouseMove(0, 61, 10);
    EXPECT_TRUE(b.IsHilited());

    b.SetDisabled();
    a.ClearHilited();
    EXPECT_TRUE(mgr.OnMouseMove(0, 10, 10));
    // Leaving a must clear its highlight even though the control being entered cannot take one.
    EXPECT_TRUE(mgr.OnMouseMove(0, 60, 10)); // disabled: taken, not highlighted
    EXPECT_FALSE(a.IsHilited());
}

TEST(QorGuiMgr, FocusWithTheButtonUpIsDroppedOnTheFourthUpdate)
{
    CPostedCommands posted;
    std::vector<std::string> log;
    CRecCtrl a(&log, 1, Rect(0, 0, 9, 9));
    CQorGuiMgr mgr;
    mgr.Init(nullptr, nullptr);
    mgr.AddControl(&a, false);

    // No OnLButtonUp is sent in this test, so the drop depends on the simulated button state that
    // Update sees.
    posted.SetButton(true);
    mgr.OnLButtonDown(1, 5, 5);
    for (int i = 0; i < 10; i++)
        mgr.Update(); // held: never dropped
    EXPECT_EQ(mgr.GetFocus(), &a);
    posted.SetButton(false);
    // The ten updates with the button held do not count towards the limit; this is the first of
    // the four.
    EXPECT_EQ(mgr.Update(), 1);
    mgr.Update();
    mgr.Update();
    EXPECT_EQ(mgr.GetFocus(), &a);
    mgr.Update();
    EXPECT_EQ(mgr.GetFocus(), nullptr);
}

TEST(QorGuiMgr, DrawsOnlyDirtyControlsUnlessAskedForAll)
{
    std::vector<std::string> log;
    CRecCtrl a(&log, 1, Rect(0, 0, 9, 9)), b(&log, 2, Rect(10, 0, 19, 9));
    CQorGuiMgr mgr;
    mgr.Init(nullptr, nullptr);
    mgr.AddControl(&a, false);
    mgr.AddControl(&b, false);
    EXPECT_EQ(mgr.Draw(false), 2); // both new
    EXPECT_EQ(mgr.Draw(false), 0);
    EXPECT_FALSE(a.IsDirty());
    // Disabling changes the look, so it marks the control dirty again and the next Draw(false)
    // paints just this one.
    EXPECT_TRUE(mgr.DisableControl(2));
    EXPECT_EQ(mgr.Draw(false), 1);
    EXPECT_EQ(mgr.Draw(true), 2);
    EXPECT_FALSE(mgr.EnableControl(99));
    EXPECT_EQ(log, (std::vector<std::string> { "Draw 1", "Draw 2", "Draw 2", "Draw 1", "Draw 2" }));
}

TEST(QorGuiCtrl, FlashTogglesEachPeriodAndAStallAdvancesOnlyAHundredMs)
{
    host::FakeClock clock(5000);
    CQorGuiCtrl c;
    c.Init(1, Rect(0, 0, 9, 9), 0, 0);
    // The flash lasts 1000 ms and toggles every 250 ms. That makes four toggles, an even number,
    // so the highlight ends up off.
    c.SetFlashing(1000, 250);
    std::vector<int> toggles;
    bool phase = false;
    // Steps of 25 ms stay below the 100 ms cap, so no time is lost, and running on to 1100 would
    // reveal a toggle after the end.
    for (int t = 25; t <= 1100; t += 25) {
        clock.Advance(25);
        c.Update();
        if (c.IsFlashingHilite() != phase) {
            phase = !phase;
            toggles.push_back(t);
        }
    }
    EXPECT_EQ(toggles, (std::vector<int> { 250, 500, 750, 1000 })); // ends in the normal look
    EXPECT_FALSE(c.IsFlashing());
    EXPECT_FALSE(c.IsFlagSet(QORGUI_FLASHHILITE));

    c.SetFlashing(1000, 250);
    // Counted in full, 2000 ms would have ended the flash; the cap lets one update advance it by
    // 100 ms at most.
    clock.Advance(2000);
    c.Update();
    EXPECT_TRUE(c.IsFlashing()); // 100 ms of the 1000 went by
    EXPECT_FALSE(c.IsFlashingHilite());
    clock.Advance(100);
    c.Update();
    EXPECT_FALSE(c.IsFlashingHilite()); // 200 ms in
    clock.Advance(50);
    c.Update();
    EXPECT_TRUE(c.IsFlashingHilite()); // 250 ms in
}
