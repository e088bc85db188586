// The fixed-object list: adding tiles and pixels, painting them and letting them go.
#include "engine/FixedMgr.h"

#include "engine/Fixed.h"
#include "engine/VirtPage.h"

// Keeps a list of heap-allocated tiles and pixels that wait to be painted, in painting order from
// head to tail. The add methods create and initialise an object and queue it only on success; Draw
// then paints the queue and deletes what is finished, so a returned pointer may dangle after the
// next Draw.
CFixedMgr::CFixedMgr(CKez* kez, DWORD id, DWORD flags)
    : CKezObj(kez, id, flags)
    , m_Fixed(10)
{
}

CFixedMgr::~CFixedMgr()
{
    Term();
}

void CFixedMgr::Term()
{
    RemoveAll();
    CKezObj::Term();
}

void CFixedMgr::RemoveAll()
{
    POSITION pos = m_Fixed.GetHeadPosition();
    // GetNext moves pos on before the object is deleted; the list holds dead pointers until it is
    // emptied below.
    while (pos)
        delete static_cast<CFixed*>(m_Fixed.GetNext(pos));
    m_Fixed.RemoveAll();
}

// Takes ownership of the tile: a failed Init, passed in as ok, deletes it.
CTile* CFixedMgr::Keep(CTile* tile, int ok, DWORD flags)
{
    if (!ok) {
        delete tile;
        return nullptr;
    }
    if (flags & FIXEDMGR_ADD_FIRST)
        m_Fixed.AddHead(tile);
    else
        m_Fixed.AddTail(tile);
    return tile;
}

CTile* CFixedMgr::AddTile(int x, int y, const char* setName, int frame, DWORD flags)
{
    CTile* tile = new CTile(m_pKez, 0, 0);
    return Keep(tile, tile->Init(x, y, setName, (DWORD)frame), flags);
}

CTile* CFixedMgr::AddTile(int x, int y, CImageSet* set, int frame, DWORD flags)
{
    CTile* tile = new CTile(m_pKez, 0, 0);
    return Keep(tile, tile->Init(x, y, set, (DWORD)frame), flags);
}

CTile* CFixedMgr::AddTile(int x, int y, CImage* image, DWORD flags)
{
    CTile* tile = new CTile(m_pKez, 0, 0);
    return Keep(tile, tile->Init(x, y, image), flags);
}

CPixel* CFixedMgr::AddPixel(int x, int y, BYTE pixel)
{
    CPixel* p = new CPixel(m_pKez, 0, 0);
    if (!p->Init(x, y, pixel)) {
        delete p;
        return nullptr;
    }
    m_Fixed.AddTail(p);
    return p;
}

void CFixedMgr::Draw(CVirtPage* work, CVirtPage* back)
{
    bool backTakesThem = back && back->CanDrawFixedObjects();
    POSITION pos = m_Fixed.GetHeadPosition();
    while (pos) {
        POSITION at = pos;
        CFixed* f = static_cast<CFixed*>(m_Fixed.GetNext(pos));
        f->Draw(work, back);
        f->DecDrawCount();
        // With a count of 2 and a back page that refuses, the first pass leaves 1 and keeps the
        // object, the second leaves 0 and deletes it.
        if (backTakesThem || f->GetDrawCount() <= 0) {
            m_Fixed.RemoveAt(at);
            delete f;
        }
    }
}
