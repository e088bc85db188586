// Multi-sprites: a list of owned child sprites drawn, erased and swapped together.
#include "engine/MultiSprite.h"

#include "engine/Kez.h"
#include "engine/LogicMgr.h"

// Keeps an ordered list of child sprites and passes drawing, erasing, swapping and logic updates
// on to each of them. Every child stores its own list position, which lets RemoveSprite unlink it
// without a search. Children still in the list are deleted by Term, by a new Init and by the
// destructor. GetFirstSprite and GetNextSprite share one cursor, while the other walks use a local
// position.
CMultiSprite::CMultiSprite(CKez* kez, DWORD id, DWORD flags)
    : CSprite(kez, id, flags)
    , m_Sprites(10)
    , m_posCursor(nullptr)
{
}

CMultiSprite::~CMultiSprite()
{
    Term();
}

void CMultiSprite::Term()
{
    RemoveAllSprites();
    CSprite::Term();
}

int CMultiSprite::Init(int x, int y, int z, CLogic* logicTemplate)
{
    RemoveAllSprites();
    // Goes straight to CDynamic's Init, past CSprite's.
    return CDynamic::Init(x, y, z, logicTemplate);
}

CSprite* CMultiSprite::AddSprite(DWORD id, int x, int y, int z, CLogic* logicTemplate, DWORD flags)
{
    CSprite* child = new CSprite(m_pKez, id, flags);
    if (!child->Init(x, y, z, logicTemplate)) {
        delete child;
        return nullptr;
    }
    child->SetPos(m_Sprites.AddTail(child));
    // Runs before the caller receives the pointer, so nothing the caller sets on the child
    // afterwards is seen by this first run.
    if (child->IsFlagSet(DYNFLAG_RUNATONCE))
        child->UpdateLogic();
    return child;
}

CSprite* CMultiSprite::AddSprite(DWORD id, int x, int y, int z, const char* logicName, DWORD flags)
{
    CLogicMgr* logics = m_pKez ? m_pKez->GetLogicMgr() : nullptr;
    CLogic* logicTemplate = logics ? logics->GetLogic(logicName) : nullptr;
    return logicTemplate ? AddSprite(id, x, y, z, logicTemplate, flags) : nullptr;
}

int CMultiSprite::AddSprite(CSprite* sprite)
{
    if (!sprite)
        return 0;
    // The list owns the sprite from here on and will delete it unless RemoveSprite takes it out
    // first.
    sprite->SetPos(m_Sprites.AddTail(sprite));
    return 1;
}

int CMultiSprite::RemoveSprite(CSprite* sprite)
{
    if (!sprite || !sprite->GetPos())
        return 0;
    // The cursor stands on the child to be returned next. With A, B and C, after A was returned,
    // removing B moves it to C, so the walk goes on without touching a freed position.
    if (m_posCursor == sprite->GetPos())
        m_Sprites.GetNext(m_posCursor);
    m_Sprites.RemoveAt(sprite->GetPos());
    sprite->SetPos(nullptr);
    return 1;
}

void CMultiSprite::RemoveAllSprites()
{
    POSITION pos = m_Sprites.GetHeadPosition();
    while (pos)
        delete static_cast<CSprite*>(m_Sprites.GetNext(pos));
    m_Sprites.RemoveAll();
    m_posCursor = nullptr;
}

int CMultiSprite::UpdateSpriteLogics()
{
    POSITION pos = m_Sprites.GetHeadPosition();
    // The position moves on before the logic runs, so a child may unlink itself here, but not the
    // child after it.
    while (pos)
        static_cast<CSprite*>(m_Sprites.GetNext(pos))->UpdateLogic();
    return m_Sprites.GetCount();
}

CSprite* CMultiSprite::GetFirstSprite()
{
    m_posCursor = m_Sprites.GetHeadPosition();
    return GetNextSprite();
}

CSprite* CMultiSprite::GetNextSprite()
{
    if (!m_posCursor)
        return nullptr;
    return static_cast<CSprite*>(m_Sprites.GetNext(m_posCursor));
}

void CMultiSprite::Draw(CVirtPage* page)
{
    POSITION pos = m_Sprites.GetHeadPosition();
    while (pos)
        static_cast<CSprite*>(m_Sprites.GetNext(pos))->Draw(page);
}

void CMultiSprite::Erase(CVirtPage* work, CVirtPage* back)
{
    POSITION pos = m_Sprites.GetHeadPosition();
    while (pos)
        static_cast<CSprite*>(m_Sprites.GetNext(pos))->Erase(work, back);
}

void CMultiSprite::Swap(CViewPage* view, CVirtPage* work, CVirtPage* back)
{
    POSITION pos = m_Sprites.GetHeadPosition();
    while (pos)
        static_cast<CSprite*>(m_Sprites.GetNext(pos))->Swap(view, work, back);
}

void CMultiSprite::SwapSafe(CViewPage* view, CVirtPage* work, CVirtPage* back)
{
    POSITION pos = m_Sprites.GetHeadPosition();
    while (pos)
        static_cast<CSprite*>(m_Sprites.GetNext(pos))->SwapSafe(view, work, back);
}
