// The engine's palette registry; see PalMgr.h.
#include "engine/PalMgr.h"

#include <cstdio>
#include <new>

#include "engine/Pal.h"
#include "engine/rez/RezItm.h"

namespace {
// The archive type of PCX pictures.
const DWORD kPcxType = 0x504358;
// Names are kept to what the palette's name buffer held.
const size_t kNameBuffer = 80;
} // namespace

CPalMgr::CPalMgr(CKez* kez, DWORD id, DWORD flags)
    : CKezObj(kez, id, flags)
    , m_Palettes(10)
    , m_pActivePalette(nullptr)
{
}

CPalMgr::~CPalMgr()
{
    Term();
}

void CPalMgr::Term()
{
    // Each palette deleted here goes back to the display manager through its own Term, so the
    // engine must still have that manager at this point.
    RemovePalettes();
    CKezObj::Term();
}

CPal* CPalMgr::NewPalette()
{
    // The id is just the number of palettes held at this moment; lookups go by name and do not use
    // it.
    return new (std::nothrow) CPal(m_pKez, (DWORD)m_Palettes.GetCount(), 0);
}

// Takes over pal in every case: it ends up either in the map or deleted, so the Add methods need
// no cleanup of their own. A null pal means the allocation failed.
CPal* CPalMgr::Bind(CPal* pal, int ok, const char* name)
{
    if (!pal)
        return nullptr;
    if (!ok || !name) {
        delete pal;
        return nullptr;
    }
    char key[kNameBuffer];
    // A longer name is cut to its first 79 characters, so two names that agree in those share one
    // entry, and the later palette replaces the earlier.
    snprintf(key, sizeof(key), "%s", name);
    // The map owns its palettes, so the one a name already stands for goes.
    CPal* earlier = GetPalette(key);
    if (earlier) {
        // The active pointer does not own its palette, so it is cleared before the delete and
        // cannot be left pointing at freed memory.
        if (m_pActivePalette == earlier)
            m_pActivePalette = nullptr;
        delete earlier;
    }
    m_Palettes.SetAt(key, pal);
    return pal;
}

CPal* CPalMgr::AddPalette(const char* path, const char* name, DWORD flags)
{
    if (!name)
        return nullptr;
    CPal* pal = NewPalette();
    return Bind(pal, pal && pal->Init(path, flags), name);
}

CPal* CPalMgr::AddPalette(BYTE* rgb, const char* name, DWORD flags)
{
    if (!name)
        return nullptr;
    CPal* pal = NewPalette();
    return Bind(pal, pal && pal->Init(rgb, flags), name);
}

CPal* CPalMgr::AddPalette(CRezItm* item, const char* name, DWORD flags)
{
    if (!item)
        return nullptr;
    BYTE* bytes = item->Load();
    if (!bytes)
        return nullptr;
    CPal* pal = NewPalette();
    // 256 triplets are read: a shorter item has no palette.
    int ok = pal && item->GetSize() >= 768 && pal->Init(bytes, flags);
    item->UnLoad();
    // The item's own name is read after UnLoad, which concerns the item's bytes; the item itself
    // stays with the caller.
    return Bind(pal, ok, name ? name : item->GetName());
}

CPal* CPalMgr::AddPaletteFromPcx(CRezItm* item, const char* name, DWORD flags)
{
    if (!item || item->GetType() != kPcxType)
        return nullptr;
    BYTE* bytes = item->Load();
    if (!bytes)
        return nullptr;
    CPal* pal = NewPalette();
    int ok = pal && pal->InitPcx(bytes, item->GetSize(), flags);
    item->UnLoad();
    return Bind(pal, ok, name ? name : item->GetName());
}

CPal* CPalMgr::GetPalette(const char* name) const
{
    CObject* value = nullptr;
    if (!name || !m_Palettes.Lookup(name, value))
        return nullptr;
    return static_cast<CPal*>(value);
}

// Searches by pointer because a palette does not know its name. One that is not in the map is not
// deleted, and the result is 0.
int CPalMgr::RemovePalette(CPal* pal)
{
    if (pal && m_pActivePalette == pal)
        m_pActivePalette = nullptr;
    if (!pal)
        return 0;
    POSITION pos = m_Palettes.GetStartPosition();
    while (pos) {
        CString key;
        CObject* value = nullptr;
        m_Palettes.GetNextAssoc(pos, key, value);
        if (value == pal) {
            // The key is a copy held by this loop, so it stays usable during the removal;
            // returning at once means the walk never continues over a changed map.
            m_Palettes.RemoveKey(key);
            delete pal;
            return 1;
        }
    }
    return 0;
}

int CPalMgr::RemovePalette(const char* name)
{
    CPal* pal = GetPalette(name);
    if (!pal)
        return 0;
    if (m_pActivePalette == pal)
        m_pActivePalette = nullptr;
    m_Palettes.RemoveKey(name);
    delete pal;
    return 1;
}

void CPalMgr::RemovePalettes()
{
    POSITION pos = m_Palettes.GetStartPosition();
    while (pos) {
        CString key;
        CObject* value = nullptr;
        m_Palettes.GetNextAssoc(pos, key, value);
        // The map holds bare pointers and does not delete them, so the palettes go first and
        // RemoveAll then drops the entries that pointed to them.
        delete static_cast<CPal*>(value);
    }
    m_Palettes.RemoveAll();
    m_pActivePalette = nullptr;
}
