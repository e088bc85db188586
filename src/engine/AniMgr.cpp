// The animation registry: folder walks, lookups and removals by name and prefix.
#include "engine/AniMgr.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "engine/Ani.h"
#include "engine/Kez.h"
#include "engine/SoundMgr.h"
#include "engine/rez/RezDir.h"
#include "engine/rez/RezItm.h"

// Keeps a map from names to animations and owns what it holds: replacing or removing an entry
// deletes the animation, so pointers handed out earlier die with it. Folder walks build a full
// name for each item and use the same MakeAni helper as single items and files, which parses first
// and registers only on success. Reverse lookup and prefix removal walk the map, as it is keyed by
// name alone. An animation must stand under one name only, or it would be deleted twice.
CAniMgr::CAniMgr(CKez* kez, DWORD id, DWORD flags)
    : CKezObj(kez, id, flags)
    , m_mapAnis(10)
{
}

CAniMgr::~CAniMgr()
{
    RemoveAllAnis();
}

// Recurses with the name built for each sub-folder as the new prefix. Each level builds names in
// its own buffer, so the prefix it was given stays intact while deeper names are made.
int CAniMgr::AddAnis(CRezDir* dir, const char* prefix, const char* separator)
{
    if (!dir)
        return 0;
    int count = 0;
    char name[KEZ_MAX_ASSET_NAME + 1];
    for (CRezDir* sub = dir->GetFirstSubDir(); sub; sub = dir->GetNextSubDir(sub)) {
        if (!MakeAssetName(name, prefix, separator, sub->GetDirName())) {
            fprintf(stderr,
                "CAniMgr: skipped animation folder %s under %s, its names would pass %d characters\n",
                sub->GetDirName(), prefix ? prefix : "", KEZ_MAX_ASSET_NAME);
            // The whole subtree is skipped along with the folder.
            continue;
        }
        count += AddAnis(sub, name, separator);
    }
    CRezTyp* typ = dir->GetRezTyp(REZTYPE_ANI);
    if (!typ)
        return count;
    for (CRezItm* item = dir->GetFirstItem(typ); item; item = dir->GetNextItem(item)) {
        if (!MakeAssetName(name, prefix, separator, item->GetName())) {
            fprintf(stderr,
                "CAniMgr: skipped animation item %s under %s, its name would pass %d characters\n",
                item->GetName(), prefix ? prefix : "", KEZ_MAX_ASSET_NAME);
            continue;
        }
        // Counts successful loads, so two items of one name add 2 although the second replaces the
        // first.
        if (AddAni(name, item))
            ++count;
    }
    return count;
}

// Takes the loading step as a callable, so the item and file forms share the name check and the
// cleanup. An older animation of the same name stays registered until the new one has parsed, so a
// failed load does not lose it.
template <typename InitFn> CAni* CAniMgr::MakeAni(const char* name, InitFn init)
{
    if (!name || strlen(name) > (size_t)KEZ_MAX_ASSET_NAME) {
        fprintf(stderr, "CAniMgr: refused an animation name of %zu characters (at most %d)\n",
            name ? strlen(name) : 0, KEZ_MAX_ASSET_NAME);
        return nullptr;
    }
    CAni* ani = new (std::nothrow) CAni;
    if (!ani)
        return nullptr;
    if (!init(ani, m_pKez ? m_pKez->GetSoundMgr() : nullptr)) {
        delete ani;
        return nullptr;
    }
    // Cannot refuse here, as pointer and name were checked above; from now on the map owns ani.
    AddAni(ani, name);
    return ani;
}

CAni* CAniMgr::AddAni(const char* name, CRezItm* item)
{
    return MakeAni(name, [item](CAni* a, CSoundMgr* sounds) { return a->Init(sounds, item, 0); });
}

CAni* CAniMgr::AddAni(const char* name, const char* path)
{
    return MakeAni(name, [path](CAni* a, CSoundMgr* sounds) { return a->Init(sounds, path, 0); });
}

CAni* CAniMgr::AddAni(CRezItm* item)
{
    return item ? AddAni(item->GetName(), item) : nullptr;
}

int CAniMgr::AddAni(CAni* ani, const char* name)
{
    // On 0 the caller still owns ani.
    if (!ani || !name || strlen(name) > (size_t)KEZ_MAX_ASSET_NAME)
        return 0;
    void* old = nullptr;
    // Registering an animation again under its own name must not delete it, hence the comparison.
    if (m_mapAnis.Lookup(name, old) && old != ani)
        delete static_cast<CAni*>(old);
    m_mapAnis.SetAt(name, ani);
    return 1;
}

CAni* CAniMgr::GetAni(const char* name) const
{
    void* p = nullptr;
    if (!name || !m_mapAnis.Lookup(name, p))
        return nullptr;
    return static_cast<CAni*>(p);
}

int CAniMgr::RemoveAnis(const char* prefix, const char* separator)
{
    int removed = 0;
    POSITION pos = m_mapAnis.GetStartPosition();
    while (pos) {
        CString name;
        void* p = nullptr;
        m_mapAnis.GetNextAssoc(pos, name, p);
        if (AssetNameHasPrefix(name, prefix, separator)) {
            // pos has already moved past this entry, so the walk does not continue from a removed
            // one.
            m_mapAnis.RemoveKey(name);
            delete static_cast<CAni*>(p);
            ++removed;
        }
    }
    return removed;
}

void CAniMgr::RemoveAni(CAni* ani)
{
    // An animation that is not in the map gives an empty name and is left undeleted.
    CString name = GetAniName(ani);
    if (name.IsEmpty())
        return;
    m_mapAnis.RemoveKey(name);
    delete ani;
}

void CAniMgr::RemoveAllAnis()
{
    POSITION pos = m_mapAnis.GetStartPosition();
    while (pos) {
        CString name;
        void* p = nullptr;
        m_mapAnis.GetNextAssoc(pos, name, p);
        // The map holds plain void pointers, so the animations must be deleted here before it is
        // emptied.
        delete static_cast<CAni*>(p);
    }
    m_mapAnis.RemoveAll();
}

bool CAniMgr::ExistPrefix(const char* prefix) const
{
    POSITION pos = m_mapAnis.GetStartPosition();
    while (pos) {
        CString name;
        void* p = nullptr;
        m_mapAnis.GetNextAssoc(pos, name, p);
        if (AssetNameHasPrefix(name, prefix, nullptr))
            return true;
    }
    return false;
}

CString CAniMgr::GetAniName(CAni* ani) const
{
    POSITION pos = m_mapAnis.GetStartPosition();
    while (pos) {
        CString name;
        void* p = nullptr;
        m_mapAnis.GetNextAssoc(pos, name, p);
        // Only the address is compared; ani is never dereferenced.
        if (p == ani)
            return name;
    }
    return CString();
}
