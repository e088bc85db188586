// Engine-drawn two-state controls: the frame for each look, the tile or sprite that shows it, the
// click, and the tab's press.
#include "lib/gui/QorGuiKez32RadioCtrl.h"

#include "engine/DynamicMgr.h"
#include "engine/FixedMgr.h"
#include "engine/Kez.h"
#include "engine/Sprite.h"
#include "lib/gui/QorGuiKez32.h"

namespace {

const char kSpriteRadioLogic[] = "QorGuiSpriteRadioLogic";

// On outranks the highlight and stops a flash; disabled outranks everything.
int RadioFrame(CQorGuiRadioCtrl* c)
{
    int frame;
    if (c->GetState()) {
        c->ClearFlashing();
        frame = QORGUI_FRAME_PRESSED;
    } else if (c->IsHilited() || c->IsFlashingHilite())
        frame = QORGUI_FRAME_HILITE;
    else
        frame = QORGUI_FRAME_NORMAL;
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
    return CQorGuiKez32RadioCtrl::OnLButtonDown(keys, x, y);
}

CQorGuiKez32SpriteRadioCtrl::CQorGuiKez32SpriteRadioCtrl()
{
    CQorGuiKez32SpriteRadioCtrl::Clear();
}

CQorGuiKez32SpriteRadioCtrl::~CQorGuiKez32SpriteRadioCtrl()
{
    CQorGuiKez32SpriteRadioCtrl::Term();
}

void CQorGuiKez32SpriteRadioCtrl::Term()
{
    if (CSprite* sprite = GetSprite())
        sprite->Remove();
    Clear();
}

void CQorGuiKez32SpriteRadioCtrl::Clear()
{
    CQorGuiRadioCtrl::Clear();
    m_pKez = nullptr;
    m_pImageSet = nullptr;
    m_nSpriteBrand = 0;
}

bool CQorGuiKez32SpriteRadioCtrl::InitSprite(int id, int x, int y, int z, int offCommand, int onCommand,
    CKez* kez, CImageSet* set, const char* logic, int flags)
{
    int w, h;
    if (!kez || !qorgui::FirstImageSize(set, &w, &h))
        return false;
    if (!CQorGuiRadioCtrl::Init(id, qorgui::RectAround(x, y, w, h), offCommand, onCommand, 0, flags))
        return false;
    CSprite* sprite
        = kez->GetDynamicMgr() ? kez->GetDynamicMgr()->AddSprite((DWORD)id, x, y, z, logic, 0) : nullptr;
    if (!sprite) {
        // Without its sprite the control could never be seen: it stays out of any manager.
        Clear();
        return false;
    }
    sprite->SetImage(set);
    m_pKez = kez;
    m_pImageSet = set;
    m_nSpriteBrand = (int)sprite->GetBrand();
    return true;
}

bool CQorGuiKez32SpriteRadioCtrl::Init(
    int id, int x, int y, int z, int offCommand, int onCommand, CKez* kez, CImageSet* set, int flags)
{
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
    if (!set || !logicName)
        return false;
    return InitSprite(id, x, y, z, offCommand, onCommand, kez, set, logicName, flags);
}

CSprite* CQorGuiKez32SpriteRadioCtrl::GetSprite()
{
    return qorgui::SpriteFromBrand(m_pKez, m_nSpriteBrand);
}

bool CQorGuiKez32SpriteRadioCtrl::Draw()
{
    if (!m_pKez || !m_pImageSet)
        return true;
    int frame = RadioFrame(this);
    if (CSprite* sprite = GetSprite())
        sprite->SetImage(m_pImageSet, frame);
    return true;
}

bool CQorGuiKez32SpriteRadioCtrl::PlayGuiSound()
{
    return qorgui::PlayClick(m_pKez);
}
