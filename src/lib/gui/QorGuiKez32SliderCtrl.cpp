// The engine-drawn slider: the track and thumb tiles, or the thumb sprite.
#include "lib/gui/QorGuiKez32SliderCtrl.h"

#include "engine/DynamicMgr.h"
#include "engine/FixedMgr.h"
#include "engine/Kez.h"
#include "engine/Sprite.h"
#include "lib/gui/QorGuiKez32.h"

// Shows the slider in one of two ways, fixed at Init by the track flag: two tiles added at each
// draw, or a single thumb sprite made by the first draw and moved by later ones. The thumb's
// position comes from the base slider. The sprite is looked up by brand before each use because
// the engine may have deleted it. Term also makes that lookup, so the engine object must still
// exist when the slider is ended or destroyed.
CQorGuiKez32SliderCtrl::CQorGuiKez32SliderCtrl()
{
    CQorGuiKez32SliderCtrl::Clear();
}

CQorGuiKez32SliderCtrl::~CQorGuiKez32SliderCtrl()
{
    CQorGuiKez32SliderCtrl::Term();
}

void CQorGuiKez32SliderCtrl::Term()
{
    // The sprite goes before Clear, which forgets the engine and brand needed to find it.
    if (CSprite* thumb = GetThumbSprite())
        thumb->Remove();
    Clear();
}

void CQorGuiKez32SliderCtrl::Clear()
{
    CQorGuiSliderCtrl::Clear();
    m_pKez = nullptr;
    m_pImageSet = nullptr;
    m_pThumbSprite = nullptr;
    m_nThumbSpriteBrand = 0;
    m_nTrackX = m_nTrackY = 0;
    m_bDrawTrack = false;
}

bool CQorGuiKez32SliderCtrl::Init(int id, int pressCommand, int changeCommand, int releaseCommand, CKez* kez,
    CImageSet* set, int x1, int y1, int x2, int y2, int min, int max, int value, int trackX, int trackY,
    bool drawTrack, HWND wnd, int sound, int flags)
{
    int w, h;
    if (!kez || !qorgui::FirstImageSize(set, &w, &h))
        return false;
    // A thumb 10 by 20 on a track from (100, 50) to (200, 50) gives 95, 40, 205, 60. This grows
    // outward only if the first end is the left or upper one.
    tagRECT rect = { x1 - w / 2, y1 - h / 2, x2 + w / 2, y2 + h / 2 };
    if (!CQorGuiSliderCtrl::Init(id, rect, pressCommand, changeCommand, releaseCommand, x1, y1, x2, y2, min,
            max, value, w, h, wnd, sound, flags))
        return false;
    m_pKez = kez;
    m_pImageSet = set;
    m_nTrackX = trackX;
    m_nTrackY = trackY;
    m_bDrawTrack = drawTrack;
    return true;
}

bool CQorGuiKez32SliderCtrl::Init(int id, int pressCommand, int changeCommand, int releaseCommand, CKez* kez,
    const char* setName, int x1, int y1, int x2, int y2, int min, int max, int value, int trackX, int trackY,
    bool drawTrack, HWND wnd, int sound, int flags)
{
    CImageSet* set = qorgui::FindSet(kez, setName);
    if (!set)
        return false;
    return Init(id, pressCommand, changeCommand, releaseCommand, kez, set, x1, y1, x2, y2, min, max, value,
        trackX, trackY, drawTrack, wnd, sound, flags);
}

CSprite* CQorGuiKez32SliderCtrl::GetThumbSprite()
{
    if (!m_pThumbSprite)
        return nullptr;
    CSprite* thumb = qorgui::SpriteFromBrand(m_pKez, m_nThumbSpriteBrand);
    // Forgetting the dead sprite lets later calls return at once, and the next Draw makes a new
    // one.
    if (!thumb)
        m_pThumbSprite = nullptr;
    return thumb;
}

bool CQorGuiKez32SliderCtrl::Draw()
{
    if (!m_pKez || !m_pImageSet)
        return true;
    if (m_bDrawTrack) {
        if (CFixedMgr* fixed = m_pKez->GetFixedMgr()) {
            fixed->AddTile(m_nTrackX, m_nTrackY, m_pImageSet, QORGUI_FRAME_PRESSED, 0);
            fixed->AddTile(m_nThumbX, m_nThumbY, m_pImageSet, QORGUI_FRAME_NORMAL, 0);
        }
        return true;
    }
    if (CSprite* thumb = GetThumbSprite()) {
        // Moving it is enough, since its picture was set when it was made.
        thumb->SetX(m_nThumbX);
        thumb->SetY(m_nThumbY);
        return true;
    }
    // The sprite gets id 0, not the control's own, and its logic name is not registered here, so
    // the engine must already know it. If the sprite cannot be made, the pointer stays null and
    // the next Draw tries again.
    CSprite* thumb = m_pKez->GetDynamicMgr()
        ? m_pKez->GetDynamicMgr()->AddSprite(0, m_nThumbX, m_nThumbY, 0, "DoNothing", 0)
        : nullptr;
    if (thumb) {
        thumb->SetImage(m_pImageSet, QORGUI_FRAME_NORMAL);
        m_pThumbSprite = thumb;
        m_nThumbSpriteBrand = (int)thumb->GetBrand();
    }
    return true;
}

bool CQorGuiKez32SliderCtrl::PlayGuiSound()
{
    // A slider makes no click, whatever sound number Init was given.
    return false;
}
