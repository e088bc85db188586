// The engine-drawn controls' shared helpers.
#include "lib/gui/QorGuiKez32.h"

#include "engine/DynamicMgr.h"
#include "engine/Image.h"
#include "engine/ImageMgr.h"
#include "engine/ImageSet.h"
#include "engine/Kez.h"
#include "engine/LogicMgr.h"
#include "engine/SoundMgr.h"
#include "engine/Sprite.h"

namespace qorgui {

// Stateless helpers the controls call to size themselves, look up their pictures and reach the
// engine's managers; those that take an engine pointer accept null and answer with false or null.
bool FirstImageSize(CImageSet* set, int* w, int* h)
{
    CImage* image = set ? set->GetFirstImage() : nullptr;
    if (!image)
        return false;
    *w = image->GetWidth();
    *h = image->GetHeight();
    return true;
}

tagRECT RectAround(int x, int y, int w, int h)
{
    // Edges are inclusive, hence the minus one: around x = 10 a picture 5 wide spans 8 to 12, and
    // one 4 wide spans 8 to 11.
    int left = x - w / 2, top = y - h / 2;
    return tagRECT { left, top, left + w - 1, top + h - 1 };
}

CImageSet* FindSet(CKez* kez, const char* name)
{
    if (!kez || !name || !kez->GetImageMgr())
        return nullptr;
    return kez->GetImageMgr()->GetImageSet(name);
}

bool PlayClick(CKez* kez)
{
    if (!kez || !kez->GetSoundMgr())
        return false;
    kez->GetSoundMgr()->PlaySound("GAME_BUTTONCLICK");
    return true;
}

CSprite* SpriteFromBrand(CKez* kez, int brand)
{
    // Brand 0 is what a cleared control holds, so the engine is not asked for it.
    if (!kez || brand == 0 || !kez->IsValid())
        return nullptr;
    return kez->GetDynamicMgr()->GetSpriteFromBrand((DWORD)brand);
}

bool EnsureLogic(CKez* kez, int (*func)(CDynamic*), const char* name)
{
    CLogicMgr* logics = kez ? kez->GetLogicMgr() : nullptr;
    if (!logics)
        return false;
    return logics->GetLogic(name) || logics->AddLogic(func, name, 0);
}

} // namespace qorgui
