// Engine-drawn push buttons: the frame for each look, the tile or sprite that shows it, the click.
#include "lib/gui/QorGuiKez32ButtonCtrl.h"

#include "engine/DynamicMgr.h"
#include "engine/FixedMgr.h"
#include "engine/Kez.h"
#include "engine/Sprite.h"
#include "lib/gui/QorGuiKez32.h"

namespace {

// Both button kinds choose their frame through one function, so a tile and a sprite in the same
// state look alike. The tile button adds a tile to the engine at each draw, while the sprite
// button switches the frame of the one sprite made during Init. The Init overloads that take a set
// name look the set up first and fail if it is missing. The tile button only borrows its engine
// and image set: clearing it drops the pointers and deletes neither.
const char kSpriteButtonLogic[] = "QorGuiSpriteButtonLogic";

// Pressed outranks the highlight and stops a flash; disabled outranks everything.
int ButtonFrame(CQorGuiButtonCtrl* c)
{
    int frame = QORGUI_FRAME_NORMAL;
    if (c->IsPressed()) {
        // Choosing a frame has this lasting effect: a flash running at the press is over, and does
        // not resume when the button comes up.
        c->ClearFlashing();
        frame = QORGUI_FRAME_PRESSED;
    } else if (c->IsHilited() || c->IsFlashingHilite())
        frame = QORGUI_FRAME_HILITE;
    // Tested last so that it overrides the rest: a button both pressed and disabled shows frame 3,
    // though its flash has still been ended above.
    if (c->IsDisabled())
        frame = QORGUI_FRAME_DISABLED;
    return frame;
}

} // namespace

int QorGui_SpriteButtonLogic(CDynamic*)
{
    return 1;
}

CQorGuiKez32ButtonCtrl::CQorGuiKez32ButtonCtrl()
{
    // The engine and set pointers have no initialisers, so this gives them null before any Init.
    CQorGuiKez32ButtonCtrl::Clear();
}

CQorGuiKez32ButtonCtrl::~CQorGuiKez32ButtonCtrl()
{
    CQorGuiKez32ButtonCtrl::Term();
}

void CQorGuiKez32ButtonCtrl::Term()
{
    Clear();
}

void CQorGuiKez32ButtonCtrl::Clear()
{
    CQorGuiButtonCtrl::Clear();
    m_pKez = nullptr;
    m_pImageSet = nullptr;
}

bool CQorGuiKez32ButtonCtrl::Init(
    int id, int x, int y, int command, CKez* kez, CImageSet* set, int sound, int flags)
{
    int w, h;
    if (!kez || !qorgui::FirstImageSize(set, &w, &h))
        return false;
    if (!CQorGuiButtonCtrl::Init(id, qorgui::RectAround(x, y, w, h), command, sound, flags))
        return false;
    // Stored only once the base has accepted the values, so a new button whose Init failed keeps
    // null pointers and paints nothing.
    m_pKez = kez;
    m_pImageSet = set;
    return true;
}

bool CQorGuiKez32ButtonCtrl::Init(
    int id, int x, int y, int command, CKez* kez, const char* setName, int sound, int flags)
{
    CImageSet* set = qorgui::FindSet(kez, setName);
    if (!set)
        return false;
    return Init(id, x, y, command, kez, set, sound, flags);
}

int CQorGuiKez32ButtonCtrl::GetDrawFrame()
{
    return ButtonFrame(this);
}

bool CQorGuiKez32ButtonCtrl::Draw()
{
    if (m_pKez && m_pImageSet && m_pKez->GetFixedMgr())
        m_pKez->GetFixedMgr()->AddTile(m_nCenterX, m_nCenterY, m_pImageSet, GetDrawFrame(), 0);
    // True even when nothing could be painted, so the manager counts the button as drawn.
    return true;
}

bool CQorGuiKez32ButtonCtrl::PlayGuiSound()
{
    return qorgui::PlayClick(m_pKez);
}

bool CQorGuiKez32SpriteButtonCtrl::InitSprite(
    int id, int x, int y, int z, int command, CKez* kez, CImageSet* set, const char* logic, int flags)
{
    // The shared code calls this lambda once it knows the rectangle and before it makes the
    // sprite. The call ends before this method returns, so capturing the parameters by reference
    // is enough.
    return CQorGuiKez32SpriteCtrl::InitSprite(id, x, y, z, kez, set, logic,
        [&](const tagRECT& rect) { return CQorGuiButtonCtrl::Init(id, rect, command, 0, flags); });
}

bool CQorGuiKez32SpriteButtonCtrl::Init(
    int id, int x, int y, int z, int command, CKez* kez, CImageSet* set, int flags)
{
    // The logic has to be registered first, because InitSprite hands it to the engine by name
    // only.
    if (!kez || !set || !qorgui::EnsureLogic(kez, QorGui_SpriteButtonLogic, kSpriteButtonLogic))
        return false;
    return InitSprite(id, x, y, z, command, kez, set, kSpriteButtonLogic, flags);
}

bool CQorGuiKez32SpriteButtonCtrl::Init(
    int id, int x, int y, int z, int command, CKez* kez, const char* setName, int flags)
{
    CImageSet* set = qorgui::FindSet(kez, setName);
    if (!set)
        return false;
    return Init(id, x, y, z, command, kez, set, flags);
}

bool CQorGuiKez32SpriteButtonCtrl::Init(
    int id, int x, int y, int z, int command, CKez* kez, const char* setName, char* logicName, int flags)
{
    CImageSet* set = qorgui::FindSet(kez, setName);
    if (!set || !logicName)
        return false;
    return InitSprite(id, x, y, z, command, kez, set, logicName, flags);
}

bool CQorGuiKez32SpriteButtonCtrl::Draw()
{
    return ShowFrame(ButtonFrame(this));
}
