// The engine-drawn controls on a running engine: rectangles from the pictures, the frame each look
// shows (painted as tiles, or switched on a sprite), the sprites they own and lose, the tab that a
// click cannot switch off, and the slider's track, thumb tiles and thumb sprite.
#include "engine/PictureTestEnv.h"

#include "GuiTestSupport.h"
#include "engine/DynamicMgr.h"
#include "engine/FixedMgr.h"
#include "engine/LogicMgr.h"
#include "engine/Sprite.h"
#include "lib/gui/QorGuiKez32.h"
#include "lib/gui/QorGuiKez32ButtonCtrl.h"
#include "lib/gui/QorGuiKez32RadioCtrl.h"
#include "lib/gui/QorGuiKez32SliderCtrl.h"
#include "lib/gui/QorGuiMgr.h"

using pictest::Rgb;

namespace {

// Slot 0 is a filler: frames are numbered from 1, so a frame number indexes its colour directly.
const DWORD kFrameColour[5] = { 0, Rgb(255, 0, 0), Rgb(0, 255, 0), Rgb(0, 0, 255), Rgb(255, 255, 0) };

int DoNothing(CDynamic*)
{
    return 1;
}

// This counter outlives a single test, so it has to be reset just before the runs to be counted.
int s_nCustomRuns = 0;
int Custom(CDynamic*)
{
    s_nCustomRuns++;
    return 1;
}

// Counts the clicks but still calls the base class, so the tab keeps its real sound behaviour and
// return value.
class CCountingTab : public CQorGuiKez32RadioCtrlNoUp {
public:
    bool PlayGuiSound() override
    {
        m_nClicks++;
        return CQorGuiKez32RadioCtrlNoUp::PlayGuiSound();
    }
    int m_nClicks = 0;
};

class QorGuiKez32 : public pictest::PictureTest {
protected:
    void SetUp() override
    {
        // The base set-up must come first, because the lines after it already use the engine and
        // its surfaces.
        pictest::PictureTest::SetUp();
        m_kez.GetLogicMgr()->AddLogic(DoNothing, "DoNothing", 0);
        // Both surfaces start in the background colour, so a frame colour read later comes from
        // something the test drew.
        Back()->Fill(kBackground);
        Work()->Fill(kBackground);
    }
    // A set of four w x h frames in the frame colours.
    CImageSet* Frames(const char* name, int w, int h)
    {
        // Each frame is one solid colour, so reading a single pixel tells which frame is on show.
        for (int f = 1; f <= 4; f++) {
            CImage* image = Images()->AddImage(w, h, name, f, 0);
            // A null return reaches the caller's ASSERT_NE, which stops the test before it uses a
            // half-built set.
            if (!image)
                return nullptr;
            image->GetSurface()->Fill(kFrameColour[f]);
        }
        return Images()->GetImageSet(name);
    }
    // The fixed objects painted and the frame shown; the colour at (x, y).
    DWORD Shown(int x, int y)
    {
        // Tiles are drawn before sprites, and At reads the result only after Present. Drawing also
        // uses up the queued tiles, so a later count of fixed objects starts from zero.
        m_kez.DrawFixedObjects();
        m_kez.DrawDynamicObjects();
        Present();
        return At(x, y);
    }
    // Sprite controls give their sprite the control's own id, which is why a control id works for
    // this lookup.
    CSprite* SpriteWithID(DWORD id) { return m_kez.GetDynamicMgr()->GetSpriteFromID(id); }
};

} // namespace

TEST_F(QorGuiKez32, RectanglesComeFromTheFirstPicture)
{
    ASSERT_NE(Frames("BIG", 120, 41), nullptr);
    CQorGuiKez32ButtonCtrl button;
    // Right and bottom are inclusive: 500 - 120 / 2 = 440 and 440 + 120 - 1 = 559. The odd height
    // 41 centres exactly, 280 to 320.
    ASSERT_TRUE(button.Init(1, 500, 300, 42001, &m_kez, "BIG", 0, 0x80));
    EXPECT_EQ(button.GetRect().left, 440);
    EXPECT_EQ(button.GetRect().top, 280);
    EXPECT_EQ(button.GetRect().right, 559);
    EXPECT_EQ(button.GetRect().bottom, 320);
    EXPECT_EQ(button.GetCenterX(), 499); // even width: one pixel left of the given centre
    EXPECT_EQ(button.GetCenterY(), 300);

    CQorGuiKez32SliderCtrl slider;
    // The rectangle is the track widened by half a thumb on each side: 100 - 60 = 40 to 300 + 60 =
    // 360 across, and 50 - 20 to 50 + 20 down.
    ASSERT_TRUE(
        slider.Init(2, -1, -1, -1, &m_kez, "BIG", 100, 50, 300, 50, 0, 10, 0, 200, 50, true, nullptr, 0, 0));
    EXPECT_EQ(slider.GetRect().left, 40);
    EXPECT_EQ(slider.GetRect().top, 30);
    EXPECT_EQ(slider.GetRect().right, 360);
    EXPECT_EQ(slider.GetRect().bottom, 70);

    CQorGuiKez32ButtonCtrl bad;
    EXPECT_FALSE(bad.Init(3, 0, 0, 1, &m_kez, "NOSUCHSET", 0, 0));
    EXPECT_FALSE(bad.Init(3, 0, 0, 1, nullptr, "BIG", 0, 0));
    // The cast picks the overload that takes an image set; a bare null could also mean a name.
    EXPECT_FALSE(bad.Init(3, 0, 0, 1, &m_kez, (CImageSet*)nullptr, 0, 0));
    EXPECT_FALSE(bad.IsValid());
    CQorGuiKez32RadioCtrl badRadio;
    EXPECT_FALSE(badRadio.Init(3, 0, 0, 1, 2, &m_kez, "NOSUCHSET", 0, 0));
}

TEST_F(QorGuiKez32, TileButtonShowsTheFrameOfEachLook)
{
    ASSERT_NE(Frames("BTN", 21, 11), nullptr);
    CQorGuiKez32ButtonCtrl button;
    ASSERT_TRUE(button.Init(1, 40, 40, 42001, &m_kez, "BTN", 0, 0x80));
    CQorGuiMgr mgr;
    mgr.Init(nullptr, nullptr);
    mgr.AddControl(&button, false);

    // Draw returns how many controls it painted, and a painted tile button adds one fixed object
    // to the engine.
    EXPECT_EQ(mgr.Draw(false), 1);
    EXPECT_EQ(m_kez.GetFixedMgr()->GetCount(), 1);
    EXPECT_EQ(Shown(40, 40), kFrameColour[1]);
    EXPECT_EQ(mgr.Draw(false), 0); // nothing changed, nothing painted
    EXPECT_EQ(m_kez.GetFixedMgr()->GetCount(), 0);

    // Hovering gives frame 4 and pressing gives frame 2, although the pointer is still over the
    // button: pressed outranks highlighted.
    mgr.OnMouseMove(0, 40, 40);
    mgr.Draw(false);
    EXPECT_EQ(Shown(40, 40), kFrameColour[4]);
    mgr.OnLButtonDown(1, 40, 40);
    mgr.Draw(false);
    EXPECT_EQ(Shown(40, 40), kFrameColour[2]);

    // Each row is a mix of states with the frame it must show and whether the flash survives. The
    // last row ends its flash through the press, while disabled still decides the frame.
    struct {
        bool pressed, disabled, flashOn;
        int frame;
        bool stillFlashing;
    } looks[] = {
        { false, false, true, 4, true },
        { true, false, true, 2, false }, // pressing stops the flash
        { false, true, true, 3, true }, // disabled outranks the flash
        { true, true, false, 3, false },
    };
    for (const auto& l : looks) {
        CQorGuiKez32ButtonCtrl b;
        ASSERT_TRUE(b.Init(9, 40, 40, 1, &m_kez, "BTN", 0, 0));
        b.SetFlashing(1000, 100);
        // Setting the flag directly puts the flash in its lit phase without waiting for a timer.
        if (l.flashOn)
            b.SetFlag(QORGUI_FLASHHILITE);
        // The press goes straight to the control, so no manager checks whether (0, 0) lies inside
        // it.
        if (l.pressed)
            b.OnLButtonDown(1, 0, 0);
        if (l.disabled)
            b.SetDisabled();
        EXPECT_EQ(b.GetDrawFrame(), l.frame);
        EXPECT_EQ(b.IsFlashing(), l.stillFlashing);
    }
    EXPECT_TRUE(button.PlayGuiSound());
    // A control that was never set up has no engine: its sound fails, but Draw still reports
    // success.
    CQorGuiKez32ButtonCtrl noEngine;
    EXPECT_FALSE(noEngine.PlayGuiSound());
    EXPECT_TRUE(noEngine.Draw());
}

TEST_F(QorGuiKez32, TileRadioAndTabFrames)
{
    // Declared before the controls and the manager, so it is destroyed after them and is still
    // receiving while they go away.
    guitest::CPostedCommands posted;
    ASSERT_NE(Frames("BOX", 11, 11), nullptr);
    CQorGuiKez32RadioCtrl box;
    CCountingTab tab;
    ASSERT_TRUE(box.Init(1, 20, 20, 43001, 43002, &m_kez, "BOX", 0, 0x80));
    ASSERT_TRUE(tab.Init(2, 60, 20, 43011, 43012, &m_kez, "BOX", 0, 0x80));
    CQorGuiMgr mgr;
    mgr.Init(guitest::TestWnd(), nullptr);
    mgr.AddControl(&box, false);
    mgr.AddControl(&tab, false);
    // Passing true paints every control, changed or not, giving a known first picture.
    mgr.Draw(true);
    EXPECT_EQ(Shown(20, 20), kFrameColour[1]);

    mgr.OnLButtonDown(1, 20, 20);
    mgr.OnLButtonUp(0, 20, 20);
    mgr.Draw(false);
    EXPECT_EQ(Shown(20, 20), kFrameColour[2]);
    // Disabled outranks the on state: frame 3 replaces frame 2 although the box is still switched
    // on.
    box.SetDisabled();
    EXPECT_EQ(box.GetDrawFrame(), 3);

    // A tab clicked twice stays on and posts its on-command both times.
    for (int i = 0; i < 2; i++) {
        mgr.OnLButtonDown(1, 60, 20);
        mgr.OnLButtonUp(0, 60, 20);
        EXPECT_EQ(tab.GetState(), 1);
    }
    EXPECT_EQ(tab.m_nClicks, 2);
    // Commands arrive in click order. An ordinary box would have answered the second click with
    // its off-command 43011.
    EXPECT_EQ(posted.Take(), (std::vector<int> { 43002, 43012, 43012 }));
}

TEST_F(QorGuiKez32, SpriteButtonOwnsItsSpriteAndSurvivesItsRemoval)
{
    ASSERT_NE(Frames("SBTN", 9, 9), nullptr);
    CLogicMgr* logics = m_kez.GetLogicMgr();
    {
        CQorGuiKez32SpriteButtonCtrl button;
        ASSERT_TRUE(button.Init(77, 30, 30, 5, 42001, &m_kez, "SBTN", 0x80));
        // The first Init registers the shared logic under this name, and later buttons find it
        // there. The unchanged pointer and count below prove that.
        CLogic* registered = logics->GetLogic("QorGuiSpriteButtonLogic");
        ASSERT_NE(registered, nullptr);
        int nLogics = logics->GetNumLogics();
        CQorGuiKez32SpriteButtonCtrl second; // the logic is not registered again
        ASSERT_TRUE(second.Init(78, 60, 30, 5, 42002, &m_kez, "SBTN", 0x80));
        EXPECT_EQ(logics->GetLogic("QorGuiSpriteButtonLogic"), registered);
        EXPECT_EQ(logics->GetNumLogics(), nLogics);

        CSprite* sprite = button.GetSprite();
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite, SpriteWithID(77));
        EXPECT_EQ(sprite->GetX(), 30);
        EXPECT_EQ(sprite->GetZ(), 5);
        EXPECT_EQ(sprite->GetImageIndex(), 1);
        // The press alone changes only the button's state; the sprite gets its new frame when Draw
        // runs.
        button.OnLButtonDown(1, 0, 0);
        EXPECT_TRUE(button.Draw());
        EXPECT_EQ(sprite->GetImageIndex(), 2);
        EXPECT_EQ(Shown(30, 30), kFrameColour[2]);

        // The engine deletes the sprite: the button draws nothing and does not fail.
        sprite->Remove();
        // Remove only flags the sprite, and this call deletes it. From here the local sprite
        // pointer is dead, so the test asks the button instead.
        m_kez.GetDynamicMgr()->RemoveAllFlagged();
        EXPECT_EQ(button.GetSprite(), nullptr);
        EXPECT_TRUE(button.Draw());

        second.Term(); // marks its sprite for removal
        m_kez.GetDynamicMgr()->RemoveAllFlagged();
        EXPECT_EQ(SpriteWithID(78), nullptr);
    }

    CQorGuiKez32SpriteButtonCtrl custom;
    char logic[] = "Custom";
    // A failed Init leaves the control invalid but reusable: the same object succeeds below once
    // its logic is registered.
    EXPECT_FALSE(custom.Init(79, 0, 0, 0, 1, &m_kez, "SBTN", logic, 0)); // not registered yet
    EXPECT_FALSE(custom.IsValid());
    logics->AddLogic(Custom, "Custom", 0);
    ASSERT_TRUE(custom.Init(79, 0, 0, 0, 1, &m_kez, "SBTN", logic, 0));
    s_nCustomRuns = 0;
    // One update runs the logic once for the one sprite that uses it, so the earlier buttons'
    // sprites do not add to the count.
    m_kez.UpdateObjects(1);
    EXPECT_EQ(s_nCustomRuns, 1);
}

TEST_F(QorGuiKez32, SpriteRadioSwitchesItsFrame)
{
    ASSERT_NE(Frames("SBOX", 9, 9), nullptr);
    CQorGuiKez32SpriteRadioCtrl box;
    ASSERT_TRUE(box.Init(81, 30, 30, 2, 43001, 43002, &m_kez, "SBOX", 0x80));
    ASSERT_NE(m_kez.GetLogicMgr()->GetLogic("QorGuiSpriteRadioLogic"), nullptr);
    // SetState does not touch the sprite; the frame follows at the next Draw.
    box.SetState(1);
    box.Draw();
    EXPECT_EQ(box.GetSprite()->GetImageIndex(), 2);
    box.SetState(0);
    // Highlighted while off shows frame 4, the same frame a hovered button uses.
    box.SetHilited();
    box.Draw();
    EXPECT_EQ(box.GetSprite()->GetImageIndex(), 4);
    EXPECT_TRUE(box.PlayGuiSound());
    // Term flags the sprite, so it can still be found until the flagged objects are removed.
    box.Term();
    m_kez.GetDynamicMgr()->RemoveAllFlagged();
    EXPECT_EQ(SpriteWithID(81), nullptr);
}

TEST_F(QorGuiKez32, SliderPaintsTrackAndThumbOrMovesAThumbSprite)
{
    ASSERT_NE(Frames("SLIDE", 11, 11), nullptr);
    CQorGuiKez32SliderCtrl painted;
    ASSERT_TRUE(painted.Init(
        1, -1, -1, -1, &m_kez, "SLIDE", 20, 60, 120, 60, 0, 100, 0, 70, 60, true, nullptr, 0, 0));
    EXPECT_TRUE(painted.Draw());
    // Two tiles are queued, the track first and the thumb after it.
    EXPECT_EQ(m_kez.GetFixedMgr()->GetCount(), 2);
    EXPECT_EQ(Shown(70, 60), kFrameColour[2]); // the track
    // Reads the frame Shown has already presented; drawing again would need newly queued tiles.
    EXPECT_EQ(At(20, 60), kFrameColour[1]); // the thumb at the start, painted over it
    // Unlike the buttons, a slider reports no sound even with a running engine.
    EXPECT_FALSE(painted.PlayGuiSound());

    CQorGuiKez32SliderCtrl sprite;
    ASSERT_TRUE(
        sprite.Init(2, -1, -1, -1, &m_kez, "SLIDE", 20, 90, 120, 90, 0, 100, 0, 0, 0, false, nullptr, 0, 0));
    // Init does not create the thumb sprite; the first Draw does, so callers must expect null
    // before that.
    EXPECT_EQ(sprite.GetThumbSprite(), nullptr);
    sprite.Draw();
    CSprite* thumb = sprite.GetThumbSprite();
    ASSERT_NE(thumb, nullptr);
    EXPECT_EQ(thumb->GetX(), 20);
    EXPECT_EQ(thumb->GetImageIndex(), 1);
    // Value 50 puts the thumb at 20 + 50 * 101 / 101 = 70, and the next Draw moves the existing
    // sprite there instead of making another.
    sprite.SetVal(50);
    sprite.Draw();
    EXPECT_EQ(sprite.GetThumbSprite(), thumb);
    EXPECT_EQ(thumb->GetX(), sprite.GetThumbX());
    // The brand is saved while the sprite is alive, because the thumb pointer must not be used
    // after the removal below.
    DWORD brand = thumb->GetBrand();
    sprite.Term();
    m_kez.GetDynamicMgr()->RemoveAllFlagged();
    EXPECT_EQ(m_kez.GetDynamicMgr()->GetSpriteFromBrand(brand), nullptr);
}
