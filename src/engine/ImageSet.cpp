// Image sets: frames at their numbers, made from archive folders, loaded on demand and rebuilt.
#include "engine/ImageSet.h"

#include <cstdio>
#include <cstring>

#include "engine/Image.h"
#include "engine/Kez.h"
#include "engine/rez/RezDir.h"
#include "engine/rez/RezItm.h"
#include "engine/rez/RezMgr.h"
#include "platform/ddraw/DirectSurfCustomImageDecoderBase.h"

// Frame numbers above this are refused: a stray long run of digits in a name would otherwise
// grow the frame array without bound.
static const int kMaxFrame = IMAGESET_NO_FIRST - 1;

// The range starts out empty by having its first frame above its last. Lookups then reject each
// frame number and loops from m_nFirst to m_nLast do not run, with no separate flag for emptiness.
// Adding frame 3 as the first picture makes both ends 3.
CImageSet::CImageSet(CKez* kez, DWORD id, DWORD flags)
    : CKezObj(kez, id, flags)
    , m_nFirst(IMAGESET_NO_FIRST)
    , m_nLast(0)
    , m_bDelayLoad(0)
    , m_pFolder(nullptr)
{
    m_szName[0] = 0;
}

CImageSet::~CImageSet()
{
    Term();
}

int CImageSet::Init(const char* name)
{
    // A name of exactly IMAGESET_MAX_NAME characters is accepted. This test is what bounds the
    // strcpy below; null is refused with the same message.
    if (!name || strlen(name) > (size_t)IMAGESET_MAX_NAME) {
        fprintf(stderr, "CImageSet::Init: set name \"%.80s\" is longer than %d characters\n",
            name ? name : "", IMAGESET_MAX_NAME);
        return 0;
    }
    strcpy(m_szName, name);
    m_bDelayLoad = 0;
    return 1;
}

// Deletes the pictures, which the set owns, but merely lets go of the folder, which it does not.
// The name stays, and the set is back in its empty state, so running this again from the
// destructor does no harm.
void CImageSet::Term()
{
    for (int i = 0; i < m_Images.GetSize(); i++)
        delete static_cast<CImage*>(m_Images[i]);
    m_Images.RemoveAll();
    m_nFirst = IMAGESET_NO_FIRST;
    m_nLast = 0;
    m_pFolder = nullptr;
}

void CImageSet::ForgetSurfaces()
{
    for (int i = 0; i < m_Images.GetSize(); i++)
        if (CImage* image = static_cast<CImage*>(m_Images[i]))
            image->SpecialClearSurface();
}

// Reads the first run of digits wherever it stands: "BTN012A" gives 12 and "A3_07" gives 3. A name
// without digits gives 0, the same as an explicit 0, and a minus sign is skipped like any other
// character.
int CImageSet::atoi(const char* name)
{
    if (!name)
        return 0;
    const char* p = name;
    while (*p && (*p < '0' || *p > '9'))
        p++;
    int n = 0;
    // Once past IMAGESET_NO_FIRST the value stops growing while the remaining digits are consumed.
    // It is then above kMaxFrame, so IsFrameFree refuses it.
    for (; *p >= '0' && *p <= '9'; p++)
        n = n > IMAGESET_NO_FIRST ? n : n * 10 + (*p - '0');
    return n;
}

int CImageSet::IsValidImageRezType(DWORD type)
{
    static const char* kTypes[] = { "BMP", "JP2", "JPG", "PCX", "PID", "PNG", "RID", "TGA" };
    for (const char* t : kTypes)
        if (type == CRezMgr::StrToType(t))
            return 1;
    // The test against 0 keeps an item of type 0 from passing while no custom format is
    // registered.
    return (g_nCustomImageType != 0 && type == g_nCustomImageType) ? 1 : 0;
}

CImage* CImageSet::GetImage(int frame) const
{
    // The range test rejects frames outside the set before the array is indexed. A frame inside
    // the range may still be a hole, which is a null entry.
    if (frame < m_nFirst || frame > m_nLast || frame >= m_Images.GetSize())
        return nullptr;
    CImage* image = static_cast<CImage*>(m_Images[frame]);
    // A frame asked for is decoded now; one that cannot be is no frame.
    return image && image->Ready() ? image : nullptr;
}

int CImageSet::DecodeAhead(int first, int last) const
{
    int queued = 0;
    for (int frame = first; frame <= last; frame++)
        if (CImage* image = ImageAt(frame))
            queued += image->DecodeAhead() ? 1 : 0;
    return queued;
}

int CImageSet::DecodeAheadDecoded() const
{
    int queued = 0;
    for (int frame = 0; frame < m_Images.GetSize(); frame++)
        if (CImage* image = ImageAt(frame))
            queued += !image->IsDecodePending() && image->DecodeAhead() ? 1 : 0;
    return queued;
}

// The same lookup as GetImage without the decode, for callers that want the object whatever its
// state.
CImage* CImageSet::ImageAt(int frame) const
{
    if (frame < m_nFirst || frame > m_nLast || frame >= m_Images.GetSize())
        return nullptr;
    return static_cast<CImage*>(m_Images[frame]);
}

CImage* CImageSet::GetFirstImage() const
{
    // In an empty set m_nFirst lies above m_nLast, so GetImage answers null; GetLastImage comes
    // out the same way.
    return GetImage(m_nFirst);
}

CImage* CImageSet::GetLastImage() const
{
    return GetImage(m_nLast);
}

// Counts filled slots, not the array's length: frames 1 and 5 alone give 2. Pictures waiting to be
// decoded count too, and RebuildImages uses the result as the number of frames it has to find.
int CImageSet::GetNumValidImages() const
{
    int n = 0;
    for (int i = 0; i < m_Images.GetSize(); i++)
        if (m_Images[i])
            n++;
    return n;
}

int CImageSet::GetImageInfo(CImage* image, char* nameOut, int* frameOut) const
{
    // Without this test a null image would match the first hole in the array.
    if (!image)
        return 0;
    for (int i = 0; i < m_Images.GetSize(); i++)
        if (m_Images[i] == image) {
            if (nameOut)
                strcpy(nameOut, m_szName);
            if (frameOut)
                *frameOut = i;
            return 1;
        }
    return 0;
}

// Takes ownership and widens the range; slots the array gains on the way are holes. A picture
// already at this frame is overwritten without being deleted, so callers check IsFrameFree first.
// The result is the last frame number.
int CImageSet::AddImage(CImage* image, int frame)
{
    m_Images.SetAtGrow(frame, image);
    if (frame < m_nFirst)
        m_nFirst = frame;
    if (frame > m_nLast)
        m_nLast = frame;
    return m_nLast;
}

// The common end of the creating forms. The image's Init has already run, as its result is the
// argument ok; a failed image is deleted here and never gets a slot.
CImage* CImageSet::Keep(CImage* image, int frame, int ok)
{
    if (!ok) {
        delete image;
        return nullptr;
    }
    AddImage(image, frame);
    return image;
}

// The creating forms refuse a frame that is taken or out of range before making anything.
bool CImageSet::IsFrameFree(int frame) const
{
    // A number beyond the array's end is free, because AddImage grows the array. The size is
    // tested before the slot is read.
    return frame >= 0 && frame <= kMaxFrame && (frame >= m_Images.GetSize() || !m_Images[frame]);
}

CImage* CImageSet::AddImage(CRezItm* item, int frame, int colourKey)
{
    if (!item || !IsFrameFree(frame))
        return nullptr;
    CImage* image = new CImage(m_pKez, (DWORD)frame, 0);
    return Keep(image, frame, image->Init(item, colourKey));
}

// Differs from AddImage in calling InitDeferred: the picture takes its slot now and is decoded
// when GetImage first asks for it.
CImage* CImageSet::AddDeferredImage(CRezItm* item, int frame, int colourKey)
{
    if (!item || !IsFrameFree(frame))
        return nullptr;
    CImage* image = new CImage(m_pKez, (DWORD)frame, 0);
    return Keep(image, frame, image->InitDeferred(item, colourKey));
}

int CImageSet::ReleaseDecoded()
{
    int n = 0;
    for (int i = 0; i < m_Images.GetSize(); i++)
        if (CImage* image = static_cast<CImage*>(m_Images[i]))
            n += image->ReleaseDecoded();
    return n;
}

CImage* CImageSet::AddImage(const char* path, int frame, int colourKey)
{
    if (!path || !IsFrameFree(frame))
        return nullptr;
    CImage* image = new CImage(m_pKez, (DWORD)frame, 0);
    return Keep(image, frame, image->Init(path, colourKey));
}

CImage* CImageSet::AddImage(const BYTE* data, int type, int frame, int size)
{
    if (!data || !IsFrameFree(frame))
        return nullptr;
    CImage* image = new CImage(m_pKez, (DWORD)frame, 0);
    // The two constants are the colour key setting, on, and the system memory setting, off;
    // AddImageWithDataSize lets the caller choose both.
    return Keep(image, frame, image->Init(data, type, size, 1, 0));
}

// Here size comes before frame, while AddImage for data takes frame before size. All are ints, so
// the compiler does not notice a swap.
CImage* CImageSet::AddImageWithDataSize(
    const BYTE* data, int type, int size, int frame, int colourKey, int systemMemory)
{
    if (!data || !IsFrameFree(frame))
        return nullptr;
    CImage* image = new CImage(m_pKez, (DWORD)frame, 0);
    return Keep(image, frame, image->Init(data, type, size, colourKey, systemMemory));
}

CImage* CImageSet::AddImage(int width, int height, int frame, int colourKey)
{
    if (!IsFrameFree(frame))
        return nullptr;
    CImage* image = new CImage(m_pKez, (DWORD)frame, 0);
    return Keep(image, frame, image->Init(width, height, colourKey, 0));
}

int CImageSet::AddImages(CRezDir* folder)
{
    if (!folder)
        return 0;
    // The first folder walked is remembered, and CImageMgr::ReCreateAllImageSets makes the set
    // again from it. The set keeps a bare pointer, so the folder must remain alive as long as that
    // can happen.
    if (!m_pFolder)
        m_pFolder = folder;
    bool loadDelayed = m_pKez && m_pKez->IsFlagSet(KEZFLAG_LOADDELAYED);
    bool firstOnly = m_pKez && m_pKez->IsFlagSet(KEZFLAG_FIRSTIMAGEONLY);
    int added = 0;
    for (CRezTyp* typ = folder->GetFirstType(); typ; typ = folder->GetNextType(typ)) {
        for (CRezItm* item = folder->GetFirstItem(typ); item; item = folder->GetNextItem(item)) {
            int frame = atoi(item->GetName());
            // Items marked "il" are left for LoadImage to fetch, unless the engine flag asks for
            // them at once. The flag set here records that the folder has such pictures, even if
            // no frame gets added.
            if (!loadDelayed && CImage::HasMarker(item->GetName(), "il")) {
                m_bDelayLoad = 1;
                continue;
            }
            // Pictures are decoded when first needed: start-up and screens that never show most of
            // their folder's pictures do not pay for them.
            if (AddDeferredImage(item, frame, 1)) {
                added++;
                if (firstOnly)
                    return added;
            }
        }
    }
    return added;
}

CImage* CImageSet::LoadImage(int frame, CRezMgr* archive, const char* path)
{
    if (!archive || !path)
        return nullptr;
    // A frame that is already there is returned as it is, without searching the archive.
    if (CImage* present = GetImage(frame))
        return present;
    CRezDir* folder = archive->GetDirFromPath(path);
    if (!folder)
        return nullptr;
    for (CRezTyp* typ = folder->GetFirstType(); typ; typ = folder->GetNextType(typ)) {
        if (!IsValidImageRezType(typ->GetType()))
            continue;
        for (CRezItm* item = folder->GetFirstItem(typ); item; item = folder->GetNextItem(item))
            if (atoi(item->GetName()) == frame)
                return AddImage(item, frame, CImage::HasMarker(item->GetName(), "nt") ? 0 : 1);
    }
    return nullptr;
}

int CImageSet::RestoreImage(CRezItm* item, int frame, int colourKey)
{
    CImage* image = ImageAt(frame);
    return image ? image->Restore(item, colourKey) : 0;
}

int CImageSet::ReCreateImage(CRezItm* item, int frame, int colourKey)
{
    CImage* image = ImageAt(frame);
    if (!image)
        return 0;
    // The manager's ReCreateImageSets reaches this without a ForgetSurfaces pass, so the old
    // surface is dropped here before a new one is made.
    image->SpecialClearSurface();
    return image->ReCreate(item, colourKey);
}

// Walks the folder in the same order as AddImages and rebuilds the frames that exist; items
// without a frame are passed over and no frames are added. It stops with -1 at the first failure,
// leaving the frames already done rebuilt.
int CImageSet::RebuildImages(CRezDir* folder, bool recreate)
{
    if (!folder)
        return -1;
    const int expected = GetNumValidImages();
    // Each frame is rebuilt from the first item walked for it, the one that made it; a later
    // item with the same number must not replace the picture.
    CArray<BYTE, BYTE> done;
    done.SetSize(m_Images.GetSize());
    int count = 0;
    for (CRezTyp* typ = folder->GetFirstType(); typ; typ = folder->GetNextType(typ)) {
        if (!IsValidImageRezType(typ->GetType()))
            continue;
        for (CRezItm* item = folder->GetFirstItem(typ); item; item = folder->GetNextItem(item)) {
            int frame = atoi(item->GetName());
            // ImageAt comes first: a non-null answer proves that frame lies inside the array, and
            // done has the same size.
            if (!ImageAt(frame) || done[frame])
                continue;
            int ok = recreate ? ReCreateImage(item, frame, 1) : RestoreImage(item, frame, 1);
            if (!ok) {
                fprintf(stderr, "CImageSet: cannot rebuild frame %d of %s from %s\n", frame, m_szName,
                    item->GetName());
                return -1;
            }
            done[frame] = 1;
            count++;
        }
    }
    // Frames the folder did not supply make this a failure: with 5 frames held and 4 rebuilt the
    // answer is -1. Pictures added from elsewhere count among those expected.
    return count < expected ? -1 : count;
}

int CImageSet::RestoreImages(CRezDir* folder)
{
    return RebuildImages(folder, false);
}

int CImageSet::ReCreateImages(CRezDir* folder)
{
    return RebuildImages(folder, true);
}

int CImageSet::RemoveImage(int frame)
{
    if (frame == -1 || !ImageAt(frame))
        return 0;
    CImage* image = static_cast<CImage*>(m_Images[frame]);
    // The slot is emptied but the array is not shortened, so the other frames keep their numbers.
    m_Images[frame] = nullptr;
    delete image;
    // Removing the sole frame puts the range back to the constructor's empty state.
    if (m_nFirst == frame && m_nLast == frame) {
        m_nFirst = IMAGESET_NO_FIRST;
        m_nLast = 0;
    } else if (frame == m_nFirst) {
        m_nFirst++;
    } else if (frame == m_nLast && m_nLast > 1) {
        m_nLast--;
    }
    return 1;
}

// Uses GetImage, so frames still waiting are decoded here, and those that cannot be are skipped.
// The result adds up what the images return.
int CImageSet::SetRleBlitType(DWORD type)
{
    int n = 0;
    for (int f = m_nFirst; f <= m_nLast; f++)
        if (CImage* image = GetImage(f))
            n += image->SetRleBlitType(type);
    return n;
}

int CImageSet::SetRleSfxValue(int value)
{
    int n = 0;
    for (int f = m_nFirst; f <= m_nLast; f++)
        if (CImage* image = GetImage(f))
            n += image->SetRleSfxValue(value);
    return n;
}

int CImageSet::SetRleClut(CColorLookup* lookup)
{
    if (!lookup)
        return 0;
    int n = 0;
    for (int f = m_nFirst; f <= m_nLast; f++)
        if (CImage* image = GetImage(f))
            n += image->SetRleClut(lookup);
    return n;
}

// The first frame speaks for the whole set and may be decoded for it; without a usable first frame
// the answer is 1.
DWORD CImageSet::GetRleBlitType() const
{
    CImage* first = GetFirstImage();
    return first ? first->GetRleBlitType() : 1;
}

int CImageSet::GetRleSfxValue() const
{
    CImage* first = GetFirstImage();
    return first ? first->GetRleSfxValue() : 1;
}

DWORD CImageSet::GetImageMemory(int withoutObject) const
{
    DWORD sum = 0;
    for (int f = m_nFirst; f <= m_nLast; f++)
        if (CImage* image = ImageAt(f))
            sum += image->GetImageMemory(withoutObject);
    return sum;
}
