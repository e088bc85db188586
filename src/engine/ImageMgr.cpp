// The image manager: the set registry, folder walks, prefix removal, rebuilding and the colour key.
#include "engine/ImageMgr.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "engine/Image.h"
#include "engine/ImageSet.h"
#include "engine/Kez.h"
#include "engine/ViewPage.h"
#include "engine/PageMgr.h"
#include "engine/Pal.h"
#include "engine/PalMgr.h"
#include "engine/rez/RezDir.h"
#include "engine/rez/RezItm.h"
#include "engine/rez/RezMgr.h"
#include "platform/ddraw/DirectPal.h"
#include "platform/ddraw/DirectSurf.h"
#include "platform/ddraw/DirectSurfCustomImageDecoderBase.h"
#include "platform/win/Array.h"

// Keeps a map from name to owned image set and turns requests by name into calls on the set found
// there. The folder walks go down an archive tree, compose a set name from prefix, separator and
// folder names, and hand each named folder to its set, which makes or rebuilds the frames.
// Rebuilding looks sets up by those composed names, so it needs the prefix and separator the sets
// were made with. The colour key and the blit effect record are static and thus shared between
// managers: Init prepares the record, Term deletes the sets and clears the key.
DWORD CImageMgr::s_dwSrcColorKey = 0;
int CImageMgr::s_bSysMemWanted = 0;
DDBLTFX CImageMgr::s_ddBltFx;

// The longest name a folder walk composes, terminator included.
static const int kNameBuffer = 256;

CImageMgr::CImageMgr(CKez* kez, DWORD id, DWORD flags)
    : CKezObj(kez, id, flags)
    , m_ImageSets(10)
{
}

CImageMgr::~CImageMgr()
{
    // Term may already have run by now; a second run finds an empty registry and only clears the
    // static state again. The map is still alive here, because members are destroyed after this
    // body.
    Term();
}

int CImageMgr::Init()
{
    memset(&s_ddBltFx, 0, sizeof(s_ddBltFx));
    // DirectDraw expects a structure to carry its size in dwSize, and the memset above would wipe
    // the field if it came after this line.
    s_ddBltFx.dwSize = 100;
    return 1;
}

void CImageMgr::Term()
{
    RemoveImageSets();
    SetSourceColorKey(0);
    s_bSysMemWanted = 0;
}

// Change the key through this method, not by writing the static: the surface importer holds its
// own setting, and the two must stay equal.
void CImageMgr::SetSourceColorKey(DWORD key)
{
    s_dwSrcColorKey = key;
    // Pictures imported onto 32-bit surfaces turn this key into transparency.
    CDirectSurf::SetImportColorKey(key);
}

CImageSet* CImageMgr::GetImageSet(const char* name) const
{
    CObject* set = nullptr;
    // A null name is answered with null here, so the callers that look up by name need no test of
    // their own.
    if (!name || !m_ImageSets.Lookup(name, set))
        return nullptr;
    return static_cast<CImageSet*>(set);
}

CImage* CImageMgr::GetImage(const char* setName, int frame) const
{
    CImageSet* set = GetImageSet(setName);
    // The set decodes a waiting frame before returning it, so this call can cost a decode, and a
    // frame that cannot be decoded comes back as null.
    return set ? set->GetImage(frame) : nullptr;
}

int CImageMgr::DecodeAhead(const char* setName, int first, int last) const
{
    CImageSet* set = GetImageSet(setName);
    return set ? set->DecodeAhead(first, last) : 0;
}

// Matches on prefix and separator joined: "GAME" and "_" give "GAME_", so GAME_BUTTONS is taken
// while GAME itself and GAMES_MAP are not. When both are null or empty, n is 0 and each registered
// name matches. Names are appended, so whatever the array already holds stays.
void CImageMgr::NamesUnder(const char* prefix, const char* separator, CArray<CString, const char*>* names) const
{
    CString start(prefix ? prefix : "");
    start += separator ? separator : "";
    const int n = start.GetLength();
    POSITION pos = m_ImageSets.GetStartPosition();
    while (pos) {
        CString name;
        CObject* set;
        m_ImageSets.GetNextAssoc(pos, name, set);
        if (strncmp(name, start, n) == 0)
            names->Add(name);
    }
}

int CImageMgr::DecodeAheadDecoded(const char* prefix, const char* separator) const
{
    CArray<CString, const char*> names;
    NamesUnder(prefix, separator, &names);
    int queued = 0;
    // The lookup needs no null test, because the names were collected just above and nothing in
    // between removes a set.
    for (int i = 0; i < names.GetSize(); i++)
        queued += GetImageSet(names[i])->DecodeAheadDecoded();
    return queued;
}

// Goes depth first, subfolders before the folder's own items, and asks CImage about each item
// directly. The registry is not consulted, which is why the method can be static and run before
// any set exists.
int CImageMgr::DecodeAheadFolder(CRezDir* folder)
{
    if (!folder)
        return 0;
    int queued = 0;
    for (CRezDir* sub = folder->GetFirstSubDir(); sub; sub = folder->GetNextSubDir(sub))
        queued += DecodeAheadFolder(sub);
    for (CRezTyp* typ = folder->GetFirstType(); typ; typ = folder->GetNextType(typ))
        for (CRezItm* item = folder->GetFirstItem(typ); item; item = folder->GetNextItem(item))
            queued += CImage::DecodeAhead(item) ? 1 : 0;
    return queued;
}

// Compares with the bare prefix and adds no separator, unlike NamesUnder: "GAME" is also found in
// GAMES_MAP. An empty prefix matches the first set met, so it tells whether there are any sets.
int CImageMgr::ExistPrefix(const char* prefix) const
{
    if (!prefix)
        return 0;
    size_t n = strlen(prefix);
    POSITION pos = m_ImageSets.GetStartPosition();
    while (pos) {
        CString name;
        CObject* set;
        m_ImageSets.GetNextAssoc(pos, name, set);
        if (strncmp(name, prefix, n) == 0)
            return 1;
    }
    return 0;
}

// Searches set by set for this very pointer, so the cost grows with the number of pictures held. A
// non-null nameOut needs room for IMAGESET_MAX_NAME characters and the terminator, since the set
// copies its name without knowing the buffer's size.
int CImageMgr::GetImageInfo(CImage* image, char* nameOut, int* frameOut) const
{
    if (!image)
        return 0;
    POSITION pos = m_ImageSets.GetStartPosition();
    while (pos) {
        CString name;
        CObject* set;
        m_ImageSets.GetNextAssoc(pos, name, set);
        if (static_cast<CImageSet*>(set)->GetImageInfo(image, nameOut, frameOut))
            return 1;
    }
    return 0;
}

DWORD CImageMgr::GetImageMemory(const char* prefix, int withoutObject) const
{
    size_t n = prefix ? strlen(prefix) : 0;
    DWORD sum = 0;
    POSITION pos = m_ImageSets.GetStartPosition();
    while (pos) {
        CString name;
        CObject* set;
        m_ImageSets.GetNextAssoc(pos, name, set);
        // The test for 0 comes first so that a null prefix never reaches strncmp; null and empty
        // both add up the whole registry.
        if (n == 0 || strncmp(name, prefix, n) == 0)
            sum += static_cast<CImageSet*>(set)->GetImageMemory(withoutObject);
    }
    return sum;
}

CImageSet* CImageMgr::FindOrMakeSet(const char* name)
{
    if (CImageSet* set = GetImageSet(name))
        return set;
    // The set's number is the registry's count at this moment, so the first set gets 0. Lookups go
    // by name and do not use it.
    CImageSet* set = new CImageSet(m_pKez, (DWORD)GetNumImageSets(), 0);
    // Registration waits until Init has accepted the name. A refused name, null included, leaves
    // the registry as it was.
    if (!set->Init(name)) {
        delete set;
        return nullptr;
    }
    m_ImageSets.SetAt(name, set);
    return set;
}

// The forms that take a set accept null and answer null. The forms that take a name rely on this,
// passing on the result of FindOrMakeSet untested.
CImage* CImageMgr::AddImage(const char* path, CImageSet* set, int frame, int colourKey)
{
    return set ? set->AddImage(path, frame, colourKey) : nullptr;
}

// A set made here for a new name stays registered even when the picture then fails to load.
CImage* CImageMgr::AddImage(const char* path, const char* setName, int frame, int colourKey)
{
    return AddImage(path, FindOrMakeSet(setName), frame, colourKey);
}

CImage* CImageMgr::AddImage(CRezItm* item, CImageSet* set, int frame, int colourKey)
{
    return set ? set->AddImage(item, frame, colourKey) : nullptr;
}

CImage* CImageMgr::AddImage(CRezItm* item, const char* setName, int frame, int colourKey)
{
    return AddImage(item, FindOrMakeSet(setName), frame, colourKey);
}

// This form has no colour key parameter; the set supplies the key setting itself.
CImage* CImageMgr::AddImage(const BYTE* data, int type, CImageSet* set, int frame, int size)
{
    return set ? set->AddImage(data, type, frame, size) : nullptr;
}

CImage* CImageMgr::AddImage(const BYTE* data, int type, const char* setName, int frame, int size)
{
    return AddImage(data, type, FindOrMakeSet(setName), frame, size);
}

CImage* CImageMgr::AddImage(int width, int height, CImageSet* set, int frame, int colourKey)
{
    return set ? set->AddImage(width, height, frame, colourKey) : nullptr;
}

CImage* CImageMgr::AddImage(int width, int height, const char* setName, int frame, int colourKey)
{
    return AddImage(width, height, FindOrMakeSet(setName), frame, colourKey);
}

// prefix + separator + name into a buffer of kNameBuffer bytes, or the name alone without a
// prefix; false when it does not fit. A name is never cut.
static bool ComposeName(char* out, const char* prefix, const char* separator, const char* name)
{
    size_t p = prefix ? strlen(prefix) : 0;
    // The separator counts only behind a non-empty prefix, so "" + "_" + "BUTTONS" gives "BUTTONS"
    // without a leading underscore.
    size_t s = (p && separator) ? strlen(separator) : 0;
    size_t n = name ? strlen(name) : 0;
    // Reaching the buffer size is already too long, since the terminator needs a byte: 255
    // characters fit, 256 are refused.
    if (p + s + n >= (size_t)kNameBuffer) {
        fprintf(stderr, "CImageMgr: set name %.40s%.8s%.40s... is longer than %d characters\n",
            p ? prefix : "", s ? separator : "", name ? name : "", kNameBuffer - 1);
        return false;
    }
    out[0] = 0;
    if (p) {
        memcpy(out, prefix, p);
        memcpy(out + p, separator, s);
    }
    memcpy(out + p + s, name, n);
    out[p + s + n] = 0;
    return true;
}

// Subfolders come first, then the folder itself under the name in prefix. With IMAGES passed and
// prefix "GAME", its subfolder BUTTONS composes to GAME_BUTTONS, and the pictures lying directly
// in IMAGES go to the set GAME. A subfolder whose name does not fit is skipped with everything
// below it.
int CImageMgr::AddImageSets(CRezDir* folder, const char* prefix, const char* separator)
{
    if (!folder)
        return 0;
    // The name buffer lives on the heap because each level of the recursion holds one until its
    // subfolders are done.
    char* name = new (std::nothrow) char[kNameBuffer];
    if (!name)
        return 0;
    int count = 0;
    for (CRezDir* sub = folder->GetFirstSubDir(); sub; sub = folder->GetNextSubDir(sub))
        if (ComposeName(name, prefix, separator, sub->GetDirName()))
            count += AddImageSets(sub, name, separator);
    delete[] name;

    // A folder reached with an empty prefix has no name for a set, so pictures lying directly in
    // it are not registered.
    if (prefix && prefix[0]) {
        CImageSet* set = FindOrMakeSet(prefix);
        if (!set)
            return 0;
        set->AddImages(folder);
        // A folder without frames leaves no empty set behind, unless it has pictures marked for
        // loading later: LoadImage needs the registered set to put them in.
        if (set->GetNumImages() == 0 && !set->HasDelayLoadImages())
            RemoveImageSet(prefix);
        else
            count++;
        if (m_pKez)
            m_pKez->UpdateLoadProgressFunc();
    }
    return count;
}

int CImageMgr::AddImageSets(CRezMgr* archive, const char* path)
{
    if (!archive || !archive->GetRootDir() || !path)
        return 0;
    CRezDir* folder = archive->GetRootDir()->GetDir(path);
    // The starting folder's own name is left out: from a folder holding IMAGES with BUTTONS below
    // it, the names are IMAGES and IMAGES_BUTTONS.
    return folder ? AddImageSets(folder, "", "_") : 0;
}

CImage* CImageMgr::LoadImage(const char* setName, int frame, CRezMgr* archive, const char* path)
{
    if (!setName || !archive || !path)
        return nullptr;
    // Unlike AddImage, this does not make a missing set; an unknown name yields null.
    CImageSet* set = GetImageSet(setName);
    return set ? set->LoadImage(frame, archive, path) : nullptr;
}

// The folder must not be null; the two public callers test it. Folders without a registered set
// are passed over, and a -1 from any level ends the whole walk, leaving sets not yet reached
// untouched.
int CImageMgr::RebuildImageSets(CRezDir* folder, const char* prefix, const char* separator, bool recreate)
{
    char name[kNameBuffer];
    int count = 0;
    for (CRezDir* sub = folder->GetFirstSubDir(); sub; sub = folder->GetNextSubDir(sub)) {
        if (!ComposeName(name, prefix, separator, sub->GetDirName()))
            continue;
        int n = RebuildImageSets(sub, name, separator, recreate);
        if (n < 0)
            return -1;
        count += n;
    }
    if (prefix && prefix[0]) {
        if (CImageSet* set = GetImageSet(prefix)) {
            int n = recreate ? set->ReCreateImages(folder) : set->RestoreImages(folder);
            if (n < 0)
                return -1;
            if (set->GetNumImages() > 0)
                count++;
        }
    }
    return count;
}

int CImageMgr::RestoreImageSets(CRezDir* folder, const char* prefix, const char* separator)
{
    if (!folder)
        return -1;
    return RebuildImageSets(folder, prefix, separator, false);
}

int CImageMgr::ReCreateImageSets(CRezDir* folder, const char* prefix, const char* separator)
{
    if (!IsValid() || !folder)
        return -1;
    return RebuildImageSets(folder, prefix, separator, true);
}

void CImageMgr::ForgetSurfaces()
{
    POSITION pos = m_ImageSets.GetStartPosition();
    while (pos) {
        CString name;
        CObject* set;
        m_ImageSets.GetNextAssoc(pos, name, set);
        static_cast<CImageSet*>(set)->ForgetSurfaces();
    }
}

int CImageMgr::ReCreateAllImageSets()
{
    // Surfaces are dropped before the validity test, so that even the early -1 leaves no image
    // holding a surface from the old display mode.
    ForgetSurfaces();
    if (!IsValid())
        return -1;
    int count = 0;
    POSITION pos = m_ImageSets.GetStartPosition();
    while (pos) {
        CString name;
        CObject* object;
        m_ImageSets.GetNextAssoc(pos, name, object);
        CImageSet* set = static_cast<CImageSet*>(object);
        // A set filled picture by picture has no folder to be made from again and is skipped, not
        // counted as a failure.
        if (!set->GetFolder())
            continue;
        if (set->ReCreateImages(set->GetFolder()) < 0) {
            fprintf(stderr, "CImageMgr: the image set %s cannot be made again after the display switch\n",
                (const char*)name);
            return -1;
        }
        count++;
    }
    return count;
}

// Deletes the set whether or not it is registered, so the caller's pointer is dead afterwards.
void CImageMgr::Remove(CImageSet* set)
{
    if (!set)
        return;
    // Only this set's own registration goes; another set of the same name stays.
    if (GetImageSet(set->GetName()) == set)
        m_ImageSets.RemoveKey(set->GetName());
    delete set;
}

void CImageMgr::RemoveImageSet(const char* name)
{
    CImageSet* set = GetImageSet(name);
    if (!set)
        return;
    // The key goes before the set is deleted, so a name that points into the set itself can still
    // be read here.
    m_ImageSets.RemoveKey(name);
    delete set;
}

void CImageMgr::RemoveImageSets()
{
    POSITION pos = m_ImageSets.GetStartPosition();
    while (pos) {
        CString name;
        CObject* set;
        m_ImageSets.GetNextAssoc(pos, name, set);
        // Deleting the sets leaves the map's structure alone, so the walk stays valid. The entries
        // dangle until RemoveAll below, and nothing may look up a name in between.
        delete static_cast<CImageSet*>(set);
    }
    m_ImageSets.RemoveAll();
}

int CImageMgr::RemoveImageSets(const char* prefix, const char* separator)
{
    // Collect first: the registry must not change under its own walk.
    CArray<CString, const char*> doomed;
    NamesUnder(prefix, separator, &doomed);
    for (int i = 0; i < doomed.GetSize(); i++)
        RemoveImageSet(doomed[i]);
    return doomed.GetSize();
}

int CImageMgr::ReleaseDecodedImageSets(const char* prefix, const char* separator)
{
    CArray<CString, const char*> names;
    NamesUnder(prefix, separator, &names);
    int count = 0;
    for (int i = 0; i < names.GetSize(); i++)
        count += GetImageSet(names[i])->ReleaseDecoded();
    return count;
}

void CImageMgr::SetSourceColorKeyForBitDepth(BYTE r, BYTE g, BYTE b)
{
    if (!IsValid())
        return;
    CPageMgr* pages = m_pKez->GetPageMgr();
    int depth = (pages && pages->GetViewPage()) ? pages->GetViewPage()->GetDepth() : 0;
    // Red goes into the top byte, then green, then blue, with the lowest byte zero: (255, 0, 255)
    // gives 0xFF00FF00. The casts come before the shifts because 255 << 24 would overflow a signed
    // int.
    if (depth == 24 || depth == 32)
        SetSourceColorKey((DWORD)r << 24 | (DWORD)g << 16 | (DWORD)b << 8);
    else if (depth == 16)
        SetSourceColorKey(CDirectSurf::RgbToWord(r, g, b));
    else if (depth == 8) {
        // The index of the first entry of the active palette with exactly these colours.
        CPal* active = m_pKez->GetPalMgr() ? m_pKez->GetPalMgr()->GetActivePalette() : nullptr;
        PALETTEENTRY* colours = active && active->GetPalette() ? active->GetPalette()->GetColors() : nullptr;
        if (!colours)
            return;
        for (int i = 0; i < 256; i++)
            if (colours[i].peRed == r && colours[i].peGreen == g && colours[i].peBlue == b) {
                // Without an exact match the loop ends and the previous key stays in force; the
                // same holds at depths not handled here, including 0 when there is no view page.
                SetSourceColorKey((DWORD)i);
                return;
            }
    }
}

// There is one slot for a custom decoder, so a second call replaces the first. Only the pointer is
// kept, and the decoder must outlive its use.
int CImageMgr::AddCustomImageFormat(CDirectSurfCustomImageDecoderBase* decoder)
{
    if (!decoder)
        return 0;
    g_pCustomImageDecoder = decoder;
    const char* ext = decoder->GetExtension();
    size_t n = ext ? strlen(ext) : 0;
    // Longer extensions are cut to four characters, so "ABCDE" is kept as "ABCD"; the terminator
    // goes into a fifth byte.
    if (n > 4)
        n = 4;
    memcpy(g_sCustomImageExtension, ext, n);
    g_sCustomImageExtension[n] = 0;
    // CImageSet::IsValidImageRezType accepts this type from now on; it reads 0 as no custom
    // format.
    g_nCustomImageType = decoder->GetType();
    return 1;
}
