// The owner of the fixed objects still to be painted: tiles and pixels stamped into the work and
// back pages, each deleted once it has been painted often enough. The game stamps layout
// pictures and edit-field backgrounds with it, and turns a finished sprite's picture into
// background.
#pragma once
#include "engine/KezObj.h"
#include "platform/win/List.h"

class CFixed;
class CImage;
class CImageSet;
class CPixel;
class CTile;
class CVirtPage;

// AddTile flag: paint before, and so under, the fixed objects already waiting.
const DWORD FIXEDMGR_ADD_FIRST = 0x1;

class CFixedMgr : public CKezObj {
public:
    CFixedMgr(CKez* kez, DWORD id, DWORD flags);
    ~CFixedMgr() override;

    int Init() override { return 1; }
    void Term() override;
    int GetType() override { return KEZTYPE_FIXEDMGR; }
    virtual CPixel* AddPixel(int x, int y, BYTE pixel);
    virtual CTile* AddTile(int x, int y, const char* setName, int frame, DWORD flags);
    virtual CTile* AddTile(int x, int y, CImageSet* set, int frame, DWORD flags);
    virtual CTile* AddTile(int x, int y, CImage* image, DWORD flags);
    // Paints every waiting object and lets go of those that are done.
    virtual void Draw(CVirtPage* work, CVirtPage* back);

    void RemoveAll();
    int GetCount() const { return m_Fixed.GetCount(); }

private:
    CTile* Keep(CTile* tile, int ok, DWORD flags);

    CObList m_Fixed; // owned CFixed*
};
