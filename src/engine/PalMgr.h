// The owner of the engine's palettes: named 256-colour tables for 8-bit screens, and the active one
// that the image manager's 8-bit colour keys and the tile planes' fill colour read. This game never
// adds a palette and this display makes none, so the manager stays empty and the active palette
// null.
#pragma once
#include "engine/KezObj.h"
#include "platform/win/Map.h"

class CPal;
class CRezItm;

class CPalMgr : public CKezObj {
public:
    CPalMgr(CKez* kez, DWORD id, DWORD flags);
    ~CPalMgr() override;

    void Term() override;
    int GetType() override { return KEZTYPE_PALMGR; }
    // A new palette bound under name, or null (nothing kept) when it cannot be made. A name that is
    // already bound is given to the new palette and the earlier one deleted.
    virtual CPal* AddPalette(const char* path, const char* name, DWORD flags);
    virtual CPal* AddPalette(BYTE* rgb, const char* name, DWORD flags);
    // From an archive item of 256 triplets, or the palette at the end of a PCX item; without a
    // name the item's own names it. The item's bytes are let go either way.
    virtual CPal* AddPalette(CRezItm* item, const char* name, DWORD flags);
    virtual CPal* AddPaletteFromPcx(CRezItm* item, const char* name, DWORD flags);

    CPal* GetPalette(const char* name) const;
    int GetNumPalettes() const { return m_Palettes.GetCount(); }
    // No operation sets it: always null in this game.
    CPal* GetActivePalette() const { return m_pActivePalette; }
    int RemovePalette(CPal* pal);
    int RemovePalette(const char* name);
    void RemovePalettes();

protected:
    // The palette object each Add makes, with the id and flags the manager gives.
    virtual CPal* NewPalette();

private:
    // Binds a made palette under at most 79 characters of name, or deletes it when it failed.
    CPal* Bind(CPal* pal, int ok, const char* name);

    CMapStringToOb m_Palettes; // name -> CPal*, owned
    CPal* m_pActivePalette;
};
