// A sprite that shows no picture of its own but owns child sprites, which it draws, erases and
// swaps together in the order they were added; the game's number displays are built on it.
#pragma once
#include "engine/Sprite.h"
#include "platform/win/List.h"

class CMultiSprite : public CSprite {
public:
    CMultiSprite(CKez* kez, DWORD id, DWORD flags);
    ~CMultiSprite() override;

    bool IsValid() override { return m_pLogic != nullptr; }
    void Term() override;
    int GetType() override { return KEZTYPE_MULTISPRITE; }
    using CSprite::Init;
    int Init(int x, int y, int z, CLogic* logicTemplate) override;
    void Draw(CVirtPage* page) override;
    void Erase(CVirtPage* work, CVirtPage* back) override;
    void Swap(CViewPage* view, CVirtPage* work, CVirtPage* back) override;
    void SwapSafe(CViewPage* view, CVirtPage* work, CVirtPage* back) override;

    // Children are not entered into the dynamic-object manager, so its lookups miss them.
    CSprite* AddSprite(DWORD id, int x, int y, int z, CLogic* logicTemplate, DWORD flags);
    CSprite* AddSprite(DWORD id, int x, int y, int z, const char* logicName, DWORD flags);
    int AddSprite(CSprite* sprite);
    // Unlinks a child without deleting it.
    int RemoveSprite(CSprite* sprite);
    void RemoveAllSprites();
    // Each child's logic once, in list order; returns the number of children.
    int UpdateSpriteLogics();
    CSprite* GetFirstSprite();
    CSprite* GetNextSprite();
    int GetNumSprites() const { return m_Sprites.GetCount(); }
    // The children in order, for a walk that must not move the cursor above.
    const CObList& GetSprites() const { return m_Sprites; }

private:
    CObList m_Sprites; // owned CSprite*, in the order added
    POSITION m_posCursor;
};
