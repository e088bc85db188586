// Page sizes.
#include "engine/Page.h"

// Stores a page's size, depth and rectangle; Init takes any depth, and SetResolution checks the
// depth before handing over to Init.
CPage::CPage(CKez* kez, DWORD id, DWORD flags)
    : CKezObj(kez, id, flags)
    , m_nWidth(0)
    , m_nHeight(0)
    , m_nDepth(0)
    , m_rcPage { 0, 0, 0, 0 }
{
}

int CPage::Init(int width, int height, int depth)
{
    if (width <= 0 || height <= 0)
        return 0;
    m_nWidth = width;
    m_nHeight = height;
    m_nDepth = depth;
    m_rcPage = tagRECT { 0, 0, width, height };
    return 1;
}

int CPage::SetResolution(int width, int height, int depth)
{
    if (depth != 8 && depth != 16 && depth != 24 && depth != 32)
        return 0;
    // Init is virtual, so a derived page's override runs here.
    return Init(width, height, depth);
}
