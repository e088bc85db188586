// The pictures and text ids an image script used, each kept once.
#include "lib/image/JuxDependancyInformation.h"

CJuxDependancyInformation::CJuxDependancyInformation()
    : m_pTextIDCursor(nullptr)
    , m_pImageCursor(nullptr)
    , m_bTextIDStarted(false)
    , m_bImageStarted(false)
{
}

bool CJuxDependancyInformation::AddTextID(const char* id)
{
    if (!id)
        return false;
    return m_TextIDs.FindIgnoreCase(id) || m_TextIDs.AllocAndInsert(id);
}

bool CJuxDependancyInformation::AddImage(const char* name)
{
    if (!name)
        return false;
    return m_Images.FindIgnoreCase(name) || m_Images.AllocAndInsert(name);
}

const char* CJuxDependancyInformation::Step(
    CQorStringList& list, CQorStringListElem*& cursor, bool& started, bool first)
{
    if (first || !started) {
        cursor = static_cast<CQorStringListElem*>(list.GetLast());
        // A walk that found the list empty has not begun: a later "next" starts at the first.
        started = cursor != nullptr;
    } else if (cursor) {
        cursor = cursor->Prev();
    }
    return cursor ? cursor->GetString() : nullptr;
}

const char* CJuxDependancyInformation::GetFirstTextID()
{
    return Step(m_TextIDs, m_pTextIDCursor, m_bTextIDStarted, true);
}

const char* CJuxDependancyInformation::GetNextTextID()
{
    return Step(m_TextIDs, m_pTextIDCursor, m_bTextIDStarted, false);
}

const char* CJuxDependancyInformation::GetFirstImage()
{
    return Step(m_Images, m_pImageCursor, m_bImageStarted, true);
}

const char* CJuxDependancyInformation::GetNextImage()
{
    return Step(m_Images, m_pImageCursor, m_bImageStarted, false);
}
