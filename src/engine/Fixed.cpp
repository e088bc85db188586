// Tiles and pixels painted once into the work and back pages.
#include "engine/Fixed.h"

#include "engine/Image.h"
#include "engine/ImageMgr.h"
#include "engine/ImageSet.h"
#include "engine/Kez.h"
#include "engine/VirtPage.h"

// Gives a picture or a single pixel a position and paints it into whichever pages the caller
// passes. Init must succeed before the object is of use, since it supplies the content and sets
// the number of passes. Draw never touches that count: the caller lowers it after each Draw and
// decides when the object is finished.
CFixed::CFixed(CKez* kez, DWORD id, DWORD flags)
    : CVisual(kez, id, flags)
    , m_nDrawCount(0)
{
}

int CFixed::Init(int x, int y)
{
    // Set here rather than in the constructor, so calling Init again grants both passes again.
    m_nDrawCount = 2;
    return CVisual::Init(x, y);
}

CTile::CTile(CKez* kez, DWORD id, DWORD flags)
    : CFixed(kez, id, flags)
    , m_pImage(nullptr)
{
}

CTile::~CTile()
{
    Term();
}

void CTile::Term()
{
    m_pImage = nullptr;
    CFixed::Term();
}

int CTile::Init(int x, int y, const char* setName, DWORD frame)
{
    CImageMgr* images = m_pKez ? m_pKez->GetImageMgr() : nullptr;
    m_pImage = images ? images->GetImage(setName, (int)frame) : nullptr;
    // A missing engine object, image manager or picture ends here, before position and draw count
    // are set.
    if (!m_pImage)
        return 0;
    return CFixed::Init(x, y);
}

int CTile::Init(int x, int y, CImageSet* set, DWORD frame)
{
    if (!set)
        return 0;
    m_pImage = set->GetImage((int)frame);
    return CFixed::Init(x, y);
}

int CTile::Init(int x, int y, CImage* image)
{
    if (!image)
        return 0;
    m_pImage = image;
    return CFixed::Init(x, y);
}

int CTile::SetImage(CImageSet* set, DWORD frame)
{
    // A failed lookup also drops the old picture, so Draw then paints nothing; position and draw
    // count stay as they were.
    m_pImage = set ? set->GetImage((int)frame) : nullptr;
    return m_pImage != nullptr;
}

int CTile::SetImage(const char* setName, DWORD frame)
{
    CImageMgr* images = m_pKez ? m_pKez->GetImageMgr() : nullptr;
    m_pImage = images ? images->GetImage(setName, (int)frame) : nullptr;
    return m_pImage != nullptr;
}

void CTile::Draw(CVirtPage* work, CVirtPage* back)
{
    if (!m_pImage)
        return;
    if (work)
        m_pImage->Draw(this, work);
    // CFixedMgr::Draw asks the same question to decide whether one pass is enough, so the two
    // tests must agree.
    if (back && back->CanDrawFixedObjects())
        m_pImage->Draw(this, back);
}

CPixel::CPixel(CKez* kez, DWORD id, DWORD flags)
    : CFixed(kez, id, flags)
    , m_byPixel(0)
{
}

CPixel::~CPixel()
{
    Term();
}

void CPixel::Term()
{
    m_byPixel = 0;
    CFixed::Term();
}

int CPixel::Init(int x, int y, BYTE pixel)
{
    m_byPixel = pixel;
    return CFixed::Init(x, y);
}

void CPixel::Draw(CVirtPage* work, CVirtPage* back)
{
    if (back)
        back->SetPixel(GetX(), GetY(), m_byPixel);
    if (work)
        work->SetPixel(GetX(), GetY(), m_byPixel);
}
