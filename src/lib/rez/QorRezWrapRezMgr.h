// The resource interface over the engine's merged archive: the one resource source the game hands to
// its library, so that fonts, information files, word trees and image scripts come out of the same
// archives, themes and folders as every picture and sound.
#pragma once
#include "core/rez/QorRez.h"

class CRezMgr;
class CRezItm;

class CQorRezWrapRezMgr : public CQorRez {
public:
    CQorRezWrapRezMgr()
        : m_pRezMgr(nullptr)
    {
    }
    explicit CQorRezWrapRezMgr(CRezMgr* rezMgr)
        : m_pRezMgr(rezMgr)
    {
    }

    // Binds the interface to an archive manager (not owned); always true.
    bool Init(CRezMgr* rezMgr)
    {
        m_pRezMgr = rezMgr;
        return true;
    }
    CRezMgr* GetRezMgr() const { return m_pRezMgr; }

    // A plain path ("Data\wordtree.qwt") names an item by folder, name and type. A path whose last
    // part holds "*" or "?" ("FOLDER\LOGO.*") is matched, without regard to case, against the items of
    // that folder in the folder's own order; the first match is taken and reported as the folder part,
    // "/" and the item's upper-case name and type.
    bool Get(const char* path, void** data, long* size, char** foundName, int* foundNameSize) override;
    // An item of the main or an optional archive (mapped or read whole) is viewed in place; one of
    // a theme archive or a folder, or a wildcard path, is not.
    const void* View(const char* path, long* size) override;

private:
    // The item a wildcard path names, with its found name; null when the path is no valid request or
    // nothing matches.
    CRezItm* FindWild(const char* path, const char* separator, char** found) const;

    CRezMgr* m_pRezMgr;
};

// The game's resource source over g_RezMgr, and the pointer the game hands around.
extern CQorRezWrapRezMgr g_QorRezWrapRezMgr;
extern CQorRez* g_pQorRez;
