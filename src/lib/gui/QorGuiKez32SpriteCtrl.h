// What the controls shown as sprites share, whatever control they are (a push button, a check box or
// a tab): one long-lived engine sprite of the control's id whose frame the control switches, found
// again by its brand so that a sprite the engine has deleted is never touched, and the shared click.
#pragma once
#include "engine/DynamicMgr.h"
#include "engine/Kez.h"
#include "engine/Sprite.h"
#include "lib/gui/QorGuiKez32.h"

class CImageSet;

template <class Ctrl> class CQorGuiKez32SpriteCtrl : public Ctrl {
public:
    CQorGuiKez32SpriteCtrl() { CQorGuiKez32SpriteCtrl::Clear(); }
    ~CQorGuiKez32SpriteCtrl() override { CQorGuiKez32SpriteCtrl::Term(); }

    void Term() override
    {
        if (CSprite* sprite = GetSprite())
            sprite->Remove();
        Clear();
    }
    void Clear() override
    {
        Ctrl::Clear();
        m_pKez = nullptr;
        m_pImageSet = nullptr;
        m_nSpriteBrand = 0;
    }
    bool PlayGuiSound() override { return qorgui::PlayClick(m_pKez); }

    // Null once the engine has deleted the sprite.
    CSprite* GetSprite() { return qorgui::SpriteFromBrand(m_pKez, m_nSpriteBrand); }

protected:
    // Sets the control up over the rectangle the set's first picture covers around (x, y), through
    // initCtrl(rect), then makes its sprite of id at (x, y) and draw order z running logic.
    template <class InitCtrl>
    bool InitSprite(
        int id, int x, int y, int z, CKez* kez, CImageSet* set, const char* logic, InitCtrl initCtrl)
    {
        int w, h;
        if (!kez || !qorgui::FirstImageSize(set, &w, &h))
            return false;
        if (!initCtrl(qorgui::RectAround(x, y, w, h)))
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
    // The sprite shows that frame of the set.
    bool ShowFrame(int frame)
    {
        if (!m_pKez || !m_pImageSet)
            return true;
        if (CSprite* sprite = GetSprite())
            sprite->SetImage(m_pImageSet, frame);
        return true;
    }

    CKez* m_pKez;
    CImageSet* m_pImageSet;
    int m_nSpriteBrand;
};
