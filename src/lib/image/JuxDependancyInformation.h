// What an image script depends on: the pictures it loaded and the text ids it wrote, each once, so a
// tool or a theme check can tell which archive items and texts a scripted picture needs.
#pragma once
#include "std/QorStringList.h"

class CJuxDependancyInformation {
public:
    CJuxDependancyInformation();
    CJuxDependancyInformation(const CJuxDependancyInformation&) = delete;
    CJuxDependancyInformation& operator=(const CJuxDependancyInformation&) = delete;

    // Each adds a copy of the name unless the list holds it already (letter case ignored); false for
    // a null name or when memory runs out.
    bool AddTextID(const char* id);
    bool AddImage(const char* name);

    // The names in the order they were first added; null at the end. A "next" before any "first"
    // starts at the first.
    const char* GetFirstTextID();
    const char* GetNextTextID();
    const char* GetFirstImage();
    const char* GetNextImage();

private:
    // The lists link new names at the front, so the walk runs from the back.
    static const char* Step(CQorStringList& list, CQorStringListElem*& cursor, bool& started, bool first);

    CQorStringList m_TextIDs;
    CQorStringList m_Images;
    CQorStringListElem* m_pTextIDCursor;
    CQorStringListElem* m_pImageCursor;
    bool m_bTextIDStarted;
    bool m_bImageStarted;
};
