// Sprites: the current frame of an image set, drawn through the picture, and the dirty-rectangle
// erase and swap.
#include "engine/Sprite.h"

#include <cstdio>
#include <cstring>

#include "engine/AniMgr.h"
#include "engine/Archiver.h"
#include "engine/Image.h"
#include "engine/ImageMgr.h"
#include "engine/ImageSet.h"
#include "engine/Kez.h"
#include "engine/ViewPage.h"
#include "engine/VirtPage.h"
#include "engine/PageMgr.h"
#include "engine/SoundMgr.h"
#include "engine/world/WorldView.h"

// Keeps a frame number, the set it comes from and the picture found for it in step, and carries
// that picture through drawing, dirty-rectangle display and saving. The SetImage forms and the
// stepping methods end in SetImage(int), which looks the frame up in the current set; Draw then
// shows whatever picture that left. For a partial redraw, Erase runs before the next Draw and the
// swap after it, because the swap compares the area saved by Erase with the area in m_locDraw.
// Sets, pictures and sounds belong to their managers, so a saved record holds names and loading
// looks them up again.
CSprite::CSprite(CKez* kez, DWORD id, DWORD flags)
    : CDynamic(kez, id, flags)
    , m_nImage(-1)
    , m_pImageSet(nullptr)
    , m_pImage(nullptr)
    , m_pSound(nullptr)
    , m_AniProg(kez, id, flags)
{
}

CSprite::~CSprite()
{
    // In a destructor the call resolves to this class's Term, so the sprite's own part is cleared
    // before the base destructors run.
    Term();
}

void CSprite::Term()
{
    // The set and picture are only forgotten here, not freed, since the sprite does not own them.
    m_nImage = -1;
    m_pImageSet = nullptr;
    m_pImage = nullptr;
    CDynamic::Term();
}

int CSprite::Init(int x, int y, int z, CLogic* logicTemplate)
{
    m_pSound = nullptr;
    // The animation program is tied to this sprite before the base Init runs. The set, frame and
    // picture are not reset at this step.
    m_AniProg.Init(this);
    return CDynamic::Init(x, y, z, logicTemplate);
}

int CSprite::SetAni(const char* aniName, int runNow)
{
    CAniMgr* anis = m_pKez ? m_pKez->GetAniMgr() : nullptr;
    CAni* ani = anis ? anis->GetAni(aniName) : nullptr;
    // An unknown name returns 0 before the animation program is touched, so an animation already
    // running goes on.
    return ani ? SetAni(ani, runNow) : 0;
}

int CSprite::SetAni(CAni* ani, int runNow)
{
    if (!ani)
        return 0;
    m_AniProg.SetAni(ani);
    // Success is judged by what the program holds after the call, not by the pointer passed in.
    if (!m_AniProg.HasAni())
        return 0;
    // Zero elapsed time lets the first command take effect now without using up any of its
    // duration.
    if (runNow)
        m_AniProg.Update(0);
    return 1;
}

void CSprite::SetImage(int frame)
{
    if (!m_pImageSet)
        return;
    // The number is stored even when the set has no such frame; the picture is then null and Draw
    // shows nothing. IncImage, AddImage and SubImage rely on that null to notice that they left
    // the range.
    m_nImage = frame;
    m_pImage = m_pImageSet->GetImage(frame);
}

void CSprite::SetImage(CImageSet* set, int frame)
{
    if (!set)
        return;
    m_pImageSet = set;
    SetImage(frame);
}

void CSprite::SetImage(CImageSet* set)
{
    if (set)
        SetImage(set, set->GetFirstImageIndex());
}

void CSprite::SetImage(const char* setName, int frame)
{
    CImageMgr* images = m_pKez ? m_pKez->GetImageMgr() : nullptr;
    // The old set is replaced before the frame is looked up, so the frame number is always read
    // against the new set.
    m_pImageSet = images ? images->GetImageSet(setName) : nullptr;
    SetImage(frame);
}

void CSprite::SetImage(const char* setName)
{
    CImageMgr* images = m_pKez ? m_pKez->GetImageMgr() : nullptr;
    m_pImageSet = images ? images->GetImageSet(setName) : nullptr;
    if (m_pImageSet)
        SetImage(m_pImageSet->GetFirstImageIndex());
}

void CSprite::SetFirstImage()
{
    if (m_pImageSet)
        SetImage(m_pImageSet->GetFirstImageIndex());
}

void CSprite::SetLastImage()
{
    if (m_pImageSet)
        SetImage(m_pImageSet->GetLastImageIndex());
}

void CSprite::IncImage()
{
    if (!m_pImageSet)
        return;
    // Steps first and looks at the result. With frames 1 to 4 and frame 4 showing, frame 5 has no
    // picture and the sprite returns to 1. A gap in the numbering also leads back to the first
    // frame.
    SetImage(m_nImage + 1);
    if (!m_pImage)
        SetFirstImage();
}

void CSprite::DecImage()
{
    if (!m_pImageSet)
        return;
    // The wrap is decided before the step, by comparing with the first index. With frames 1 to 4,
    // frame 1 goes to 4 and frame 3 goes to 2.
    if (m_nImage == m_pImageSet->GetFirstImageIndex())
        SetLastImage();
    else
        SetImage(m_nImage - 1);
}

void CSprite::AddImage(int n)
{
    if (!m_pImageSet)
        return;
    // Stops at the end instead of wrapping: with frames 1 to 10, adding 5 to frame 8 asks for 13,
    // finds no picture and settles on 10.
    SetImage(m_nImage + n);
    if (!m_pImage)
        SetLastImage();
}

void CSprite::SubImage(int n)
{
    if (!m_pImageSet)
        return;
    // Mirrors AddImage at the low end: with frames 1 to 10, frame 3 less 5 gives -2, which has no
    // picture, so frame 1 is set.
    SetImage(m_nImage - n);
    if (!m_pImage)
        SetFirstImage();
}

int CSprite::UnloadCurrentImage()
{
    if (!m_pImageSet || m_nImage == -1)
        return 0;
    int ok = m_pImageSet->RemoveImage(m_nImage);
    // The picture has to be dropped once the set has been told to remove it, or Draw would use a
    // stale pointer. The set and the frame number stay.
    m_pImage = nullptr;
    return ok;
}

int CSprite::SetSound(const char* soundName)
{
    CSoundMgr* sounds = m_pKez ? m_pKez->GetSoundMgr() : nullptr;
    CSound* sound = sounds ? sounds->GetSound(soundName) : nullptr;
    // An unknown name leaves the earlier sound in place.
    if (!sound)
        return 0;
    m_pSound = sound;
    return 1;
}

bool CSprite::IsImageRectVisible() const
{
    if (!m_pImage || !m_pKez)
        return false;
    // A world object is seen against the main plane's map, anything else against the screen.
    tagRECT area;
    CWorldView* world = IsFlagSet(DYNFLAG_WORLDCOORDS) ? m_pKez->GetWorldView() : nullptr;
    if (world) {
        if (!world->HasMainPlane())
            return false;
        area = world->GetMainPlaneMapRect();
    } else {
        CPageMgr* pages = m_pKez->GetPageMgr();
        CViewPage* view = pages ? pages->GetViewPage() : nullptr;
        if (!view)
            return false;
        // The right and bottom edges are the last visible pixels, to suit the inclusive comparison
        // below.
        area = tagRECT { 0, 0, view->GetWidth() - 1, view->GetHeight() - 1 };
    }
    // The rectangle is built from half sizes around the position. With a half width of 16 and a
    // screen starting at 0, x = -16 puts the right edge on 0 and counts as visible, while x = -17
    // does not.
    int left = m_nX - m_pImage->GetHalfWidth(), right = m_nX + m_pImage->GetHalfWidth();
    int top = m_nY - m_pImage->GetHalfHeight(), bottom = m_nY + m_pImage->GetHalfHeight();
    return right >= area.left && left <= area.right && bottom >= area.top && top <= area.bottom;
}

void CSprite::Draw(CVirtPage* page)
{
    if (m_pImage)
        m_pImage->Draw(this, page);
}

void CSprite::Erase(CVirtPage* work, CVirtPage* back)
{
    // The last drawn area is saved before anything can return, so the swap still knows where the
    // sprite was even if it is not drawn again this frame.
    m_locErase = m_locDraw;
    if (!m_locDraw.IsValid() || !work || !back)
        return;
    // The location's edges are inclusive; the page copy takes the area's right and bottom past it.
    tagRECT rect
        = { m_locDraw.m_rc.left, m_locDraw.m_rc.top, m_locDraw.m_rc.right + 1, m_locDraw.m_rc.bottom + 1 };
    work->CopyRect(back, &rect);
    // Clearing the draw location after the copy keeps a sprite that is not redrawn from being
    // presented or erased at its old place again.
    m_locDraw.Term();
}

void CSprite::ShowSwapAreas(CViewPage* view, CVirtPage* work, bool safe)
{
    if (!view || !work)
        return;
    auto show = [&](CPoint pt, CSize size) {
        // The display takes its point and size by reference.
        if (safe)
            view->DisplaySafe(work, pt, size);
        else
            view->Display(work, pt, size);
    };
    const CLocation& now = m_locDraw;
    const CLocation& before = m_locErase;
    // When old and new areas touch, one display of their bounding box covers both, so the erased
    // and the redrawn part appear together. Areas apart are shown separately, which avoids copying
    // the space between them.
    if (now.IsValid() && before.IsValid()) {
        const tagRECT& a = now.m_rc;
        const tagRECT& b = before.m_rc;
        bool meet = a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
        if (meet) {
            int l = a.left < b.left ? a.left : b.left, t = a.top < b.top ? a.top : b.top;
            int r = a.right > b.right ? a.right : b.right, bt = a.bottom > b.bottom ? a.bottom : b.bottom;
            // Both edges are inclusive, hence the added 1: columns 10 to 19 and 15 to 24 join to
            // 10 to 24, a width of 15.
            show(CPoint(l, t), CSize(r - l + 1, bt - t + 1));
        } else {
            show(now.m_pt, now.m_size);
            show(before.m_pt, before.m_size);
        }
    } else if (now.IsValid()) {
        show(now.m_pt, now.m_size);
    } else if (before.IsValid()) {
        show(before.m_pt, before.m_size);
    }
}

void CSprite::Swap(CViewPage* view, CVirtPage* work, CVirtPage*)
{
    ShowSwapAreas(view, work, false);
}

void CSprite::SwapSafe(CViewPage* view, CVirtPage* work, CVirtPage*)
{
    ShowSwapAreas(view, work, true);
}

// The saved record: a reserved word, the frame number, whether a picture was shown, and the set
// and sound names in fields of 128 bytes.
static const int kSpriteNameBytes = 128;

static int WriteSpriteName(CArchiver* a, const char* name)
{
    char field[kSpriteNameBytes] = {};
    size_t n = name ? strlen(name) : 0;
    // The longest name that fits has 127 characters, leaving one byte for the terminator. A longer
    // one fails the save instead of being cut, as a cut name could not be found on loading.
    if (n >= (size_t)kSpriteNameBytes) {
        fprintf(stderr, "CSprite::Archive: name \"%.40s...\" is longer than %d characters\n", name,
            kSpriteNameBytes - 1);
        return 0;
    }
    if (n)
        memcpy(field, name, n);
    // The whole zero-filled field is written whatever the name's length, which keeps the record a
    // fixed size.
    return a->Write(field, kSpriteNameBytes);
}

static int ReadSpriteName(CArchiver* a, char* field)
{
    if (!a->Read(field, kSpriteNameBytes))
        return 0;
    // Ends the text inside the field even if the stored bytes hold no terminator.
    field[kSpriteNameBytes - 1] = 0;
    return 1;
}

int CSprite::SaveSprite(CArchiver* a)
{
    CSoundMgr* sounds = m_pKez ? m_pKez->GetSoundMgr() : nullptr;
    CString sound = (m_pSound && sounds) ? sounds->GetSoundName(m_pSound) : CString();
    // The order and widths must match LoadSprite. The chain stops at the first failed write.
    return a->WriteDword(0xFFFFFFFF) && a->WriteLong(m_nImage) && a->WriteDword(m_pImage ? 1 : 0)
        && WriteSpriteName(a, m_pImageSet ? m_pImageSet->GetName() : "") && WriteSpriteName(a, sound);
}

int CSprite::LoadSprite(CArchiver* a)
{
    DWORD reserved = 0, hasImage = 0;
    LONG frame = -1;
    char setName[kSpriteNameBytes], soundName[kSpriteNameBytes];
    // The whole record is read into locals first, so a short read returns before the sprite's
    // frame, set and sound are changed.
    if (!a->ReadDword(&reserved) || !a->ReadLong(&frame) || !a->ReadDword(&hasImage)
        || !ReadSpriteName(a, setName) || !ReadSpriteName(a, soundName))
        return 0;
    m_nImage = frame;
    m_pImageSet = nullptr;
    m_pImage = nullptr;
    CImageMgr* images = m_pKez ? m_pKez->GetImageMgr() : nullptr;
    if (setName[0] && images) {
        m_pImageSet = images->GetImageSet(setName);
        // The picture is looked up only if one was showing when saved. A sprite saved with a set
        // but no picture gets its set and frame number back and stays blank.
        if (m_pImageSet && hasImage == 1)
            m_pImage = m_pImageSet->GetImage(frame);
    }
    m_pSound = nullptr;
    CSoundMgr* sounds = m_pKez ? m_pKez->GetSoundMgr() : nullptr;
    // A name the sound manager does not know is no load error; the sprite just has no sound.
    if (soundName[0] && sounds)
        m_pSound = sounds->GetSound(soundName);
    return 1;
}

int CSprite::Archive(CArchiver* archiver, int phase, DWORD a, LONG b)
{
    if (!archiver)
        return 0;
    // The animation program's record comes first, then the sprite's own.
    if (!m_AniProg.Archive(archiver, phase, a, b))
        return 0;
    // Only phases 4 and 7 touch the sprite's own record; other phases still pass through the
    // animation program and the dynamic part.
    if (phase == 4 && !SaveSprite(archiver))
        return 0;
    if (phase == 7 && !LoadSprite(archiver))
        return 0;
    return CDynamic::Archive(archiver, phase, a, b);
}
