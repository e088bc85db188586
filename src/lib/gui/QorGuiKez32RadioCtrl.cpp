// Engine-drawn two-state controls: the frame for each look, the tile or sprite that shows it, the
// click, and the tab's press.
#include "lib/gui/QorGuiKez32RadioCtrl.h"

#include "engine/DynamicMgr.h"
#include "engine/FixedMgr.h"
#include "engine/Kez.h"
#include "engine/Sprite.h"
#include "lib/gui/QorGuiKez32.h"

namespace {

// Turns the on/off state kept by the base control into a frame number, through one function for
// tiles and sprites alike. The tile kind adds a tile at each draw; the sprite kind switches the
// frame of a sprite made during Init. Commands and state changes stay with the base class, apart
// from the tab, which filters presses before they get there.
const char kSpriteRadioLogic[] = "QorGuiSpriteRadioLogic";

// On outranks the highlight and stops a flash; disabled outranks everything.
int RadioFrame(CQorGuiRadioCtrl* c)
{
    int frame;
    if (c->GetState()) {
        // Being on is enough to end a flash, whether or not the mouse is involved: the next draw
        // of a control that is on stops it.
        c->ClearFlashing();
        frame = QORGUI_FRAME_PRESSED;
    } else if (c->IsHilited() || c->IsFlashingHilite())
        frame = QORGUI_FRAME_HILITE;
    else
        frame = QORGUI_FRAME_NORMAL;
    // Overrides the choice above, so a control that is on and disabled shows frame 3 and its on
    // state cannot be seen.
    if (c->IsDisabled())
        frame = QORGUI_FRAME_DISABLED;
    return frame;
}

} // namespace

int QorGui_SpriteRadioLogic(CDynamic*)
{
    return 1;
}

CQorGuiKez32RadioCtrl::CQorGuiKez32RadioCtrl()
{
    // Gives the engine and set pointers null before any Init, since they have no initialisers.
    CQorGuiKez32RadioCtrl::Clear();
}

CQorGuiKez32RadioCtrl::~CQorGuiKez32RadioCtrl()
{
    CQorGuiKez32RadioCtrl::Term();
}

void CQorGuiKez32RadioCtrl::Term()
{
    Clear();
}

void CQorGuiKez32RadioCtrl::Clear()
{
    // The base part is reset too, so the control needs a new Init before it is used again.
    CQorGuiRadioCtrl::Clear();
    m_pKez = nullptr;
    m_pImageSet = nullptr;
}

bool CQorGuiKez32RadioCtrl::Init(
    int id, int x, int y, int offCommand, int onCommand, CKez* kez, CImageSet* set, int sound, int flags)
{
    int w, h;
    if (!kez || !qorgui::FirstImageSize(set, &w, &h))
        return false;
    // A refusal here leaves the engine and set pointers as they were, which on a new control means
    // null and a Draw that paints nothing.
    if (!CQorGuiRadioCtrl::Init(id, qorgui::RectAround(x, y, w, h), offCommand, onCommand, sound, flags))
        return false;
    m_pKez = kez;
    m_pImageSet = set;
    return true;
}

bool CQorGuiKez32RadioCtrl::Init(
    int id, int x, int y, int offCommand, int onCommand, CKez* kez, const char* setName, int sound, int flags)
{
    CImageSet* set = qorgui::FindSet(kez, setName);
    if (!set)
        return false;
    return Init(id, x, y, offCommand, onCommand, kez, set, sound, flags);
}

int CQorGuiKez32RadioCtrl::GetDrawFrame()
{
    return RadioFrame(this);
}

bool CQorGuiKez32RadioCtrl::Draw()
{
    if (m_pKez && m_pImageSet && m_pKez->GetFixedMgr())
        m_pKez->GetFixedMgr()->AddTile(m_nCenterX, m_nCenterY, m_pImageSet, GetDrawFrame(), 0);
    // Reports success even without an engine or set; the manager clears the dirty flag after the
    // call in either case.
    return true;
}

bool CQorGuiKez32RadioCtrl::PlayGuiSound()
{
    return qorgui::PlayClick(m_pKez);
}

bool CQorGuiKez32RadioCtrlNoUp::OnLButtonDown(unsigned short keys, int x, int y)
{
    // The state at the press stays off from the press that switched it on, so the release plays and
    // posts the on-command again and leaves it on.
    if (GetState())
        return true;
    // Only a tab that is off gets the ordinary press. One that is on has already answered true, so
    // the manager treats the press as handled and the tab keeps the focus for the release.
    return CQorGuiKez32RadioCtrl::OnLButtonDown(keys, x, y);
}

bool CQorGuiKez32SpriteRadioCtrl::InitSprite(int id, int x, int y, int z, int offCommand, int onCommand,
    CKez* kez, CImageSet* set, const char* logic, int flags)
{
    // Runs inside the shared set-up, between measuring the picture and making the sprite. If it
    // returns false no sprite is made. The sound number is fixed at 0, as these overloads take
    // none.
    return CQorGuiKez32SpriteCtrl::InitSprite(id, x, y, z, kez, set, logic, [&](const tagRECT& rect) {
        return CQorGuiRadioCtrl::Init(id, rect, offCommand, onCommand, 0, flags);
    });
}

bool CQorGuiKez32SpriteRadioCtrl::Init(
    int id, int x, int y, int z, int offCommand, int onCommand, CKez* kez, CImageSet* set, int flags)
{
    // Registration comes before InitSprite because the new sprite refers to its logic by name.
    // Later controls find the name present and reuse it.
    if (!kez || !set || !qorgui::EnsureLogic(kez, QorGui_SpriteRadioLogic, kSpriteRadioLogic))
        return false;
    return InitSprite(id, x, y, z, offCommand, onCommand, kez, set, kSpriteRadioLogic, flags);
}

bool CQorGuiKez32SpriteRadioCtrl::Init(
    int id, int x, int y, int z, int offCommand, int onCommand, CKez* kez, const char* setName, int flags)
{
    CImageSet* set = qorgui::FindSet(kez, setName);
    if (!set)
        return false;
    return Init(id, x, y, z, offCommand, onCommand, kez, set, flags);
}

bool CQorGuiKez32SpriteRadioCtrl::Init(int id, int x, int y, int z, int offCommand, int onCommand, CKez* kez,
    const char* setName, char* logicName, int flags)
{
    CImageSet* set = qorgui::FindSet(kez, setName);
    // The caller's logic is not registered here; only a null name is refused.
    if (!set || !logicName)
        return false;
    return InitSprite(id, x, y, z, offCommand, onCommand, kez, set, logicName, flags);
}

bool CQorGuiKez32SpriteRadioCtrl::Draw()
{
    // The frame is worked out before ShowFrame checks for a sprite, so a control that is on stops
    // flashing even if its sprite is gone.
    return ShowFrame(RadioFrame(this));
}
