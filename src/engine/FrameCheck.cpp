// Whether a frame would show anything new: the state of every object the frame draws, folded into
// one number, and the count of drawings into any surface, both compared with what they were when
// the screen last showed a frame.
#include "engine/Kez.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/Dot.h"
#include "engine/Dynamic.h"
#include "engine/DynamicMgr.h"
#include "engine/FixedMgr.h"
#include "engine/Image.h"
#include "engine/MultiSprite.h"
#include "engine/PageMgr.h"
#include "engine/Sprite.h"
#include "engine/ViewPage.h"
#include "engine/VirtPage.h"
#include "engine/world/WorldMgr.h"
#include "platform/ddraw/DirectDraw.h"
#include "platform/ddraw/DirectDrawSurface.h"
#include "platform/ddraw/DirectSurf.h"

namespace {

// A 64-bit hash taken eight bytes at a time: each word is multiplied in, rotated and multiplied
// again, so that any change of any field changes the result. Every object is hashed a few times a
// frame, so a byte at a time would cost more than everything else the frame does at rest.
struct SceneHash {
    uint64_t h = 0x9E3779B97F4A7C15ull;
    void Word(uint64_t w)
    {
        h ^= w * 0xC2B2AE3D27D4EB4Full;
        h = (h << 31 | h >> 33) * 0x9E3779B185EBCA87ull;
    }
    void Bytes(const void* p, size_t n)
    {
        const unsigned char* b = static_cast<const unsigned char*>(p);
        uint64_t w;
        for (; n >= 8; n -= 8, b += 8) {
            memcpy(&w, b, 8);
            Word(w);
        }
        if (n) {
            w = 0;
            memcpy(&w, b, n);
            Word(w ^ (uint64_t)n << 59);
        }
    }
    template <typename T> void Add(const T& v) { Bytes(&v, sizeof(v)); }
};

void AddVisual(SceneHash& s, CVisual* v)
{
    s.Add(v->GetX());
    s.Add(v->GetY());
    s.Add(v->GetAdjX());
    s.Add(v->GetAdjY());
    s.Add(v->GetDrawFlags());
    s.Add(v->GetFlags());
    s.Add(v->GetFlashTimer());
    s.Add(v->GetFlashPeriod());
    s.Add(v->GetAlphaValue());
    s.Add(v->GetClipRect());
    s.Add(v->GetRleClut());
    s.Add(v->GetRleBlitType());
    s.Add(v->GetRleSfxValue());
    s.Add(v->ExistRleInfo());
    s.Add(v->GetCustomBlitFlags());
    s.Add(*v->GetCustomBlitFx());
}

void AddSprite(SceneHash& s, CSprite* sprite)
{
    AddVisual(s, sprite);
    s.Add(sprite->GetImage());
}

// False for an object whose picture cannot be told from its state.
bool AddDynamic(SceneHash& s, CDynamic* object)
{
    int type = object->GetType();
    s.Add(object);
    s.Add(type);
    switch (type) {
    case KEZTYPE_SPRITE:
    case KEZTYPE_CUSTOMSPRITE:
        AddSprite(s, static_cast<CSprite*>(object));
        return true;
    case KEZTYPE_MULTISPRITE: {
        CMultiSprite* multi = static_cast<CMultiSprite*>(object);
        AddSprite(s, multi);
        const CObList& parts = multi->GetSprites();
        s.Add(parts.GetCount());
        for (POSITION pos = parts.GetHeadPosition(); pos;) {
            CSprite* part = static_cast<CSprite*>(parts.GetNext(pos));
            s.Add(part);
            AddSprite(s, part);
        }
        return true;
    }
    case KEZTYPE_DOT:
        AddVisual(s, object);
        s.Add(static_cast<CDot*>(object)->GetPixel());
        return true;
    default:
        return false;
    }
}

// One object's state as a number; false for an object whose picture cannot be told from it.
bool ObjectHash(CDynamic* object, uint64_t* out)
{
    SceneHash s;
    bool known = AddDynamic(s, object);
    *out = s.h;
    return known;
}

// The state of a whole scene from its objects' states, in drawing order.
struct SceneSum {
    SceneHash s;
    explicit SceneSum(size_t count) { s.Add((uint64_t)count); }
    void Object(uint64_t state) { s.Word(state); }
};

// Where an object's pictures were last drawn, right and bottom exclusive, cut to the page.
void AddDrawnArea(std::vector<tagRECT>& out, CVisual* v, int width, int height)
{
    CLocation& loc = v->GetDrawLocation();
    if (!loc.IsValid())
        return;
    tagRECT r = { loc.m_rc.left, loc.m_rc.top, loc.m_rc.right + 1, loc.m_rc.bottom + 1 };
    r.left = r.left < 0 ? 0 : r.left;
    r.top = r.top < 0 ? 0 : r.top;
    r.right = r.right > width ? width : r.right;
    r.bottom = r.bottom > height ? height : r.bottom;
    if (r.left < r.right && r.top < r.bottom)
        out.push_back(r);
}

// LEX_TRACE_FRAMES=1 in the environment writes to stderr why each frame that draws anything had
// to: what was drawn on, or which objects changed. It finds what keeps a screen from resting.
bool TraceFrames()
{
    static int s_nTrace = -1;
    if (s_nTrace < 0) {
        const char* v = getenv("LEX_TRACE_FRAMES");
        s_nTrace = v && *v && *v != '0';
    }
    return s_nTrace != 0;
}

long long TraceMs()
{
    return (long long)std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct ObjectState {
    const void* pObject;
    unsigned long nID;
    uint64_t nHash;
    const void* pImage;
    long nFlash;
};
std::vector<ObjectState> s_shownObjects;

void TraceObjects(CDynamicMgr* mgr, bool shown)
{
    std::vector<ObjectState> now;
    if (mgr) {
        CObList* list = mgr->GetDynamics();
        for (POSITION pos = list->GetHeadPosition(); pos;) {
            CDynamic* object = static_cast<CDynamic*>(list->GetNext(pos));
            uint64_t state = 0;
            ObjectHash(object, &state);
            int type = object->GetType();
            const void* image = type == KEZTYPE_SPRITE || type == KEZTYPE_CUSTOMSPRITE || type == KEZTYPE_MULTISPRITE
                ? static_cast<CSprite*>(object)->GetImage()
                : nullptr;
            now.push_back({ object, (unsigned long)object->GetID(), state, image, (long)object->GetFlashTimer() });
        }
    }
    if (!shown) {
        for (const ObjectState& o : now) {
            bool same = false;
            for (const ObjectState& was : s_shownObjects)
                same = same || (was.pObject == o.pObject && was.nHash == o.nHash);
            if (!same)
                fprintf(stderr, "%lld frame: object %lu (%p) changed or came, picture %p, flash %ld\n", TraceMs(), o.nID,
                    o.pObject, o.pImage, o.nFlash);
        }
        for (const ObjectState& was : s_shownObjects) {
            bool kept = false;
            for (const ObjectState& o : now)
                kept = kept || was.pObject == o.pObject;
            if (!kept)
                fprintf(stderr, "%lld frame: object %lu (%p) went\n", TraceMs(), was.nID, was.pObject);
        }
        return;
    }
    s_shownObjects.swap(now);
}

} // namespace

namespace {

bool Meet(const tagRECT& a, const tagRECT& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool Holds(const tagRECT& outer, const tagRECT& inner)
{
    return outer.left <= inner.left && outer.top <= inner.top && inner.right <= outer.right
        && inner.bottom <= outer.bottom;
}

// Whether any of the areas of one object meets any of the rectangles.
bool MeetAny(const CKez::ShownFrame& frame, const CKez::ShownObject& o, const std::vector<tagRECT>& rects)
{
    for (size_t i = 0; i < o.nAreas; i++)
        for (const tagRECT& r : rects)
            if (Meet(frame.areas[o.nFirstArea + i], r))
                return true;
    return false;
}

bool MeetAny(const CKez::ShownFrame& frame, const CKez::ShownObject& a, const CKez::ShownObject& b)
{
    for (size_t i = 0; i < a.nAreas; i++)
        for (size_t j = 0; j < b.nAreas; j++)
            if (Meet(frame.areas[a.nFirstArea + i], frame.areas[b.nFirstArea + j]))
                return true;
    return false;
}

void AppendAreas(std::vector<tagRECT>& out, const CKez::ShownFrame& frame, const CKez::ShownObject& o)
{
    out.insert(out.end(), frame.areas.begin() + (ptrdiff_t)o.nFirstArea,
        frame.areas.begin() + (ptrdiff_t)(o.nFirstArea + o.nAreas));
}

// The object in the frame, looked for first at the place it has in the other frame: the list is
// kept in drawing order, so from one frame to the next almost every object stays where it was.
const CKez::ShownObject* FindShown(const CKez::ShownFrame& frame, size_t at, const void* object)
{
    if (at < frame.objects.size() && frame.objects[at].pObject == object)
        return &frame.objects[at];
    for (const CKez::ShownObject& o : frame.objects)
        if (o.pObject == object)
            return &o;
    return nullptr;
}

// Adds an area to show. One inside an area already there adds nothing (an object animating in
// place was drawn and is drawn again in the same area, which is shown once), and one holding
// areas already there takes their place.
void AddShowArea(std::vector<tagRECT>& out, const tagRECT& r)
{
    for (const tagRECT& o : out)
        if (Holds(o, r))
            return;
    out.erase(std::remove_if(out.begin(), out.end(), [&](const tagRECT& o) { return Holds(r, o); }), out.end());
    out.push_back(r);
}

// The objects of the frame shown that are gone from now: their areas show the background again.
void AddGoneAreas(std::vector<tagRECT>& out, const CKez::ShownFrame& shown, const CKez::ShownFrame& now)
{
    for (size_t j = 0; j < shown.objects.size(); j++)
        if (!FindShown(now, j, shown.objects[j].pObject))
            AppendAreas(out, shown, shown.objects[j]);
}

// Puts these areas of the work page in the window as one present; 1 when every one was shown.
int ShowAreas(CViewPage* view, CVirtPage* work, const std::vector<tagRECT>& shows)
{
    view->HoldPresents();
    int ok = 1;
    for (const tagRECT& r : shows) {
        tagRECT area = r;
        ok &= view->Display(work, &area);
    }
    view->ReleasePresents();
    return ok;
}

} // namespace

void CKez::CollectShownObjects(ShownFrame& out)
{
    out.objects.clear();
    out.areas.clear();
    if (!m_pDynamicMgr)
        return;
    CVirtPage* work = m_pPageMgr ? m_pPageMgr->GetWorkPage() : nullptr;
    int width = work ? work->GetWidth() : 0, height = work ? work->GetHeight() : 0;
    CObList* list = m_pDynamicMgr->GetDynamics();
    for (POSITION pos = list->GetHeadPosition(); pos;) {
        CDynamic* object = static_cast<CDynamic*>(list->GetNext(pos));
        ShownObject shown;
        shown.pObject = object;
        shown.bKnown = ObjectHash(object, &shown.nState);
        shown.nFirstArea = out.areas.size();
        if (work) {
            if (object->GetType() == KEZTYPE_MULTISPRITE) {
                const CObList& parts = static_cast<CMultiSprite*>(object)->GetSprites();
                for (POSITION at = parts.GetHeadPosition(); at;)
                    AddDrawnArea(out.areas, static_cast<CSprite*>(parts.GetNext(at)), width, height);
            }
            AddDrawnArea(out.areas, object, width, height);
        }
        shown.nAreas = out.areas.size() - shown.nFirstArea;
        out.objects.push_back(shown);
    }
}

// What the frame just shown holds, for the next frame to tell what changed. The scene's state is
// summed from the objects' states just collected, as SceneSignature sums them.
void CKez::KeepShown(ShownFrame& now)
{
    std::swap(m_shown, now);
    m_bShownClean = m_bComposedClean;
    m_bComposedClean = false;
    SceneSum sum(m_shown.objects.size());
    m_bShownKnown = true;
    for (const ShownObject& o : m_shown.objects) {
        m_bShownKnown = m_bShownKnown && o.bKnown;
        sum.Object(o.nState);
    }
    if (m_pWorldMgr)
        sum.s.Add(m_pWorldMgr->GetViewRect());
    m_nShownScene = sum.s.h;
    m_dwShownWrites = DDraw_GetWriteCount();
    if (TraceFrames())
        TraceObjects(m_pDynamicMgr, true);
}

bool CKez::CanShowParts() const
{
    // Full screen the work page is the back buffer of the screen's chain, which stands from one
    // frame to the next as a window's work page does; only a chain of two would hand back an older
    // picture after each flip.
    return m_pPageMgr && m_pPageMgr->GetViewPage() && m_pPageMgr->GetWorkPage() && m_pPageMgr->GetBackPage()
        && (IsWindowed() || !IsFlagSet(KEZFLAG_TWOBACKBUFFERS));
}

int CKez::ObjectSwap()
{
    if (!CanShowParts())
        return FullSwap();
    CViewPage* view = m_pPageMgr->GetViewPage();
    CVirtPage* work = m_pPageMgr->GetWorkPage();
    CVirtPage* back = m_pPageMgr->GetBackPage();
    ShownFrame& now = m_now;
    CollectShownObjects(now);
    // Only where an object changed, came or went does the screen change: at the areas it was
    // drawn in the frame shown and now. Everywhere else the work page holds what the screen shows
    // (the background as it stands, or an object drawn as it was).
    std::vector<tagRECT>& shows = m_showAreas;
    shows.clear();
    for (size_t i = 0; i < now.objects.size(); i++) {
        const ShownObject& o = now.objects[i];
        const ShownObject* was = FindShown(m_shown, i, o.pObject);
        if (was && was->bKnown && o.bKnown && was->nState == o.nState)
            continue;
        for (size_t k = 0; k < o.nAreas; k++)
            AddShowArea(shows, now.areas[o.nFirstArea + k]);
        if (was)
            for (size_t k = 0; k < was->nAreas; k++)
                AddShowArea(shows, m_shown.areas[was->nFirstArea + k]);
    }
    std::vector<tagRECT> gone;
    AddGoneAreas(gone, m_shown, now);
    for (const tagRECT& r : gone)
        AddShowArea(shows, r);
    int ok = ShowAreas(view, work, shows);
    // The next frame draws every object again, on the background.
    for (tagRECT& r : now.areas)
        work->CopyRect(back, &r);
    KeepShown(now);
    return ok;
}

namespace {

// Where a sprite will draw, told from its state; false when it cannot be told.
bool PlanSprite(CSprite* sprite, CVirtPage* page, std::vector<tagRECT>& out)
{
    CImage* image = sprite->GetImage();
    tagRECT area;
    bool none = false;
    if (!image || !image->PlannedArea(sprite, page, &area, &none))
        return false;
    if (!none)
        out.push_back(area);
    return true;
}

// Where an object will draw this frame, told before it draws: its pictures' areas, and for a kind
// whose drawing leaves its own location as it is, that location's area too.
bool PlanObject(CDynamic* object, CVirtPage* page, std::vector<tagRECT>& out)
{
    switch (object->GetType()) {
    case KEZTYPE_SPRITE:
        return PlanSprite(static_cast<CSprite*>(object), page, out);
    case KEZTYPE_MULTISPRITE: {
        const CObList& parts = static_cast<CMultiSprite*>(object)->GetSprites();
        for (POSITION at = parts.GetHeadPosition(); at;)
            if (!PlanSprite(static_cast<CSprite*>(parts.GetNext(at)), page, out))
                return false;
        AddDrawnArea(out, object, page->GetWidth(), page->GetHeight());
        return true;
    }
    case KEZTYPE_PROG:
        AddDrawnArea(out, object, page->GetWidth(), page->GetHeight());
        return true;
    case KEZTYPE_DOT: {
        CDot* dot = static_cast<CDot*>(object);
        int x = dot->GetX(), y = dot->GetY();
        if (dot->DrawsOn(page) && x >= 0 && y >= 0 && x < page->GetWidth() && y < page->GetHeight())
            out.push_back(tagRECT { x, y, x + 1, y + 1 });
        return true;
    }
    default:
        return false;
    }
}

tagRECT Cut(const tagRECT& a, const tagRECT& b)
{
    return tagRECT { std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
        std::min(a.bottom, b.bottom) };
}

void Grow(tagRECT& box, const tagRECT& r)
{
    if (box.left >= box.right || box.top >= box.bottom) {
        box = r;
        return;
    }
    box.left = std::min(box.left, r.left);
    box.top = std::min(box.top, r.top);
    box.right = std::max(box.right, r.right);
    box.bottom = std::max(box.bottom, r.bottom);
}

} // namespace

bool CKez::ClippedFrame(int* result)
{
    CViewPage* view = m_pPageMgr->GetViewPage();
    CVirtPage* work = m_pPageMgr->GetWorkPage();
    CVirtPage* back = m_pPageMgr->GetBackPage();
    CDirectSurf* surface = work->GetSurface();
    DIRECTDRAWSURFACE3* target = surface ? surface->GetSurface() : nullptr;
    if (!target || !target->HasRenderTarget())
        return false;
    ShownFrame& before = m_before;
    CollectShownObjects(before);
    size_t n = before.objects.size();
    // What changes: where the changed objects and the ones gone were drawn, and where the changed
    // ones will draw now.
    std::vector<char> changed(n, 0);
    std::vector<tagRECT>& shows = m_showAreas;
    shows.clear();
    m_planned.clear();
    m_plannedFirst.assign(n + 1, 0);
    CObList* list = m_pDynamicMgr->GetDynamics();
    POSITION pos = list->GetHeadPosition();
    for (size_t i = 0; i < n && pos; i++) {
        CDynamic* object = static_cast<CDynamic*>(list->GetNext(pos));
        m_plannedFirst[i] = m_planned.size();
        const ShownObject& o = before.objects[i];
        const ShownObject* was = FindShown(m_shown, i, o.pObject);
        if (was && was->bKnown && o.bKnown && was->nState == o.nState)
            continue;
        if (!PlanObject(object, work, m_planned))
            return false;
        changed[i] = 1;
        if (was)
            for (size_t k = 0; k < was->nAreas; k++)
                AddShowArea(shows, m_shown.areas[was->nFirstArea + k]);
    }
    m_plannedFirst[n] = m_planned.size();
    std::vector<tagRECT> gone;
    AddGoneAreas(gone, m_shown, before);
    for (const tagRECT& r : gone)
        AddShowArea(shows, r);
    for (const tagRECT& r : m_planned)
        AddShowArea(shows, r);
    // Every object in order: a changed one whole, an unchanged one only where it meets what
    // changes, clipped to the box around those parts (what it draws past them is not shown and is
    // taken away below).
    std::vector<tagRECT> clips(n, tagRECT { 0, 0, 0, 0 });
    pos = list->GetHeadPosition();
    for (size_t i = 0; i < n && pos; i++) {
        CDynamic* object = static_cast<CDynamic*>(list->GetNext(pos));
        if (changed[i]) {
            object->Draw(work);
            continue;
        }
        const ShownObject& o = before.objects[i];
        tagRECT& clip = clips[i];
        for (size_t k = 0; k < o.nAreas; k++)
            for (const tagRECT& r : shows)
                if (Meet(before.areas[o.nFirstArea + k], r))
                    Grow(clip, Cut(before.areas[o.nFirstArea + k], r));
        if (clip.left >= clip.right || clip.top >= clip.bottom)
            continue;
        target->SetDrawClip(&clip);
        object->Draw(work);
        target->SetDrawClip(nullptr);
    }
    ShownFrame& now = m_now;
    CollectShownObjects(now);
    // Each changed object must have drawn inside where it said it would, and each other one where
    // it was; else the frame is drawn again whole, as a plain object frame does.
    bool kept = now.objects.size() == n;
    for (size_t i = 0; i < n && kept; i++) {
        const ShownObject& o = now.objects[i];
        for (size_t k = 0; k < o.nAreas && kept; k++) {
            const tagRECT& a = now.areas[o.nFirstArea + k];
            bool inside = false;
            if (changed[i]) {
                for (size_t j = m_plannedFirst[i]; j < m_plannedFirst[i + 1] && !inside; j++)
                    inside = Holds(m_planned[j], a);
            } else {
                const ShownObject& b = before.objects[i];
                for (size_t j = 0; j < b.nAreas && !inside; j++)
                    inside = Holds(before.areas[b.nFirstArea + j], a);
            }
            kept = inside;
        }
    }
    // What was drawn is taken away again after the frame is shown: the changed objects' areas and
    // the clipped boxes, each copy of the background once (one inside another is not copied).
    auto erase = [&] {
        std::vector<tagRECT>& drawn = m_erased;
        drawn.clear();
        for (size_t i = 0; i < n && i < now.objects.size(); i++) {
            if (changed[i])
                for (size_t k = 0; k < now.objects[i].nAreas; k++)
                    AddShowArea(drawn, now.areas[now.objects[i].nFirstArea + k]);
            else if (clips[i].left < clips[i].right && clips[i].top < clips[i].bottom)
                AddShowArea(drawn, clips[i]);
        }
        for (tagRECT& r : drawn)
            work->CopyRect(back, &r);
    };
    if (!kept) {
        erase();
        DrawDynamicObjects();
        *result = ObjectSwap();
        return true;
    }
    int ok = ShowAreas(view, work, shows);
    erase();
    KeepShown(now);
    *result = ok;
    return true;
}

int CKez::ObjectFrame()
{
    if (!CanShowParts() || !m_pDynamicMgr) {
        DrawDynamicObjects();
        return CanShowParts() ? ObjectSwap() : FullSwap();
    }
    CViewPage* view = m_pPageMgr->GetViewPage();
    CVirtPage* work = m_pPageMgr->GetWorkPage();
    CVirtPage* back = m_pPageMgr->GetBackPage();
    int clipped = 0;
    if (ClippedFrame(&clipped))
        return clipped;
    // The objects as they stand, each with where it was drawn in the frame shown.
    ShownFrame& before = m_before;
    CollectShownObjects(before);
    size_t n = before.objects.size();
    std::vector<char> redraw(n, 0), changed(n, 0);
    std::vector<tagRECT> cleared; // where the background shows again
    for (size_t i = 0; i < n; i++) {
        const ShownObject& o = before.objects[i];
        const ShownObject* was = FindShown(m_shown, i, o.pObject);
        if (was && was->bKnown && o.bKnown && was->nState == o.nState)
            continue;
        changed[i] = redraw[i] = 1;
        if (was)
            AppendAreas(cleared, m_shown, *was);
    }
    AddGoneAreas(cleared, m_shown, before);
    // Every object that meets an area drawn again is drawn again, and so on outward.
    for (bool grew = true; grew;) {
        grew = false;
        for (size_t i = 0; i < n; i++)
            if (!redraw[i] && MeetAny(before, before.objects[i], cleared)) {
                redraw[i] = 1;
                AppendAreas(cleared, before, before.objects[i]);
                grew = true;
            }
    }
    CObList* list = m_pDynamicMgr->GetDynamics();
    size_t i = 0;
    for (POSITION pos = list->GetHeadPosition(); pos && i < n; i++) {
        CDynamic* object = static_cast<CDynamic*>(list->GetNext(pos));
        if (redraw[i])
            object->Draw(work);
    }
    ShownFrame& now = m_now;
    CollectShownObjects(now);
    // A drawn object that now meets one left as it was would be drawn in the wrong order over or
    // under it: then everything is drawn again, as a plain object frame does.
    bool all = now.objects.size() != n;
    for (size_t a = 0; a < n && !all; a++)
        for (size_t b = 0; b < n && !all && redraw[a]; b++)
            all = !redraw[b] && MeetAny(now, now.objects[a], now.objects[b]);
    if (all) {
        for (size_t a = 0; a < n && a < now.objects.size(); a++)
            if (redraw[a])
                for (size_t k = 0; k < now.objects[a].nAreas; k++)
                    work->CopyRect(back, &now.areas[now.objects[a].nFirstArea + k]);
        DrawDynamicObjects();
        return ObjectSwap();
    }
    std::vector<tagRECT>& shows = m_showAreas;
    shows.clear();
    for (const tagRECT& r : cleared)
        AddShowArea(shows, r);
    for (size_t a = 0; a < n; a++)
        if (changed[a])
            for (size_t k = 0; k < now.objects[a].nAreas; k++)
                AddShowArea(shows, now.areas[now.objects[a].nFirstArea + k]);
    int ok = ShowAreas(view, work, shows);
    for (size_t a = 0; a < n; a++)
        if (redraw[a])
            for (size_t k = 0; k < now.objects[a].nAreas; k++)
                work->CopyRect(back, &now.areas[now.objects[a].nFirstArea + k]);
    KeepShown(now);
    return ok;
}

bool CKez::SceneSignature(uint64_t* out)
{
    SceneSum sum(0);
    if (m_pDynamicMgr) {
        CObList* list = m_pDynamicMgr->GetDynamics();
        sum = SceneSum((size_t)list->GetCount());
        for (POSITION pos = list->GetHeadPosition(); pos;) {
            uint64_t state = 0;
            if (!ObjectHash(static_cast<CDynamic*>(list->GetNext(pos)), &state))
                return false;
            sum.Object(state);
        }
    }
    if (m_pWorldMgr)
        sum.s.Add(m_pWorldMgr->GetViewRect());
    *out = sum.s.h;
    return true;
}

void CKez::NoteFrameShown()
{
    // The frame shows the work page as it was composed: the background copied at the end of the
    // frame before, plus the objects. Only when nothing was drawn in between does the screen now
    // show the background as it stands, which a skipped or partial frame relies on.
    CollectShownObjects(m_now);
    KeepShown(m_now);
}

void CKez::ForgetFrameShown()
{
    m_bShownKnown = false;
}

int CKez::GetFrameChange()
{
    // Anything drawn anywhere since the last frame shown, or tiles still to be painted.
    bool drawn = DDraw_GetWriteCount() != m_dwShownWrites || (m_pFixedMgr && m_pFixedMgr->GetCount() > 0);
    m_bComposedClean = m_bShownKnown && !drawn;
    if (!m_bShownKnown || !m_bShownClean || drawn || !m_pPageMgr || m_pPageMgr->HasFrameShow()) {
        if (TraceFrames())
            fprintf(stderr, "%lld frame: whole (%s%s%s%s)\n", TraceMs(), m_bShownKnown ? "" : "shown frame unknown ",
                m_bShownKnown && !m_bShownClean ? "shown frame not clean " : "",
                drawn ? "drawn on since " : "", m_pPageMgr && m_pPageMgr->HasFrameShow() ? "transition" : "");
        m_dwWholeFrames++;
        return KEZFRAME_ALL;
    }
    uint64_t scene = 0;
    if (!SceneSignature(&scene)) {
        m_dwWholeFrames++;
        return KEZFRAME_ALL;
    }
    if (scene != m_nShownScene && TraceFrames())
        TraceObjects(m_pDynamicMgr, false);
    return scene == m_nShownScene ? KEZFRAME_SAME : KEZFRAME_OBJECTS;
}

void CKez::SetRestlessID(DWORD id)
{
    if (!id) {
        for (DWORD& kept : m_aRestlessIDs)
            kept = 0;
        return;
    }
    for (DWORD& kept : m_aRestlessIDs)
        if (kept == id || !kept) {
            kept = id;
            return;
        }
}

bool CKez::IsRestless(DWORD id) const
{
    for (DWORD kept : m_aRestlessIDs)
        if (kept && kept == id)
            return true;
    return false;
}

uint64_t CKez::GetLayoutSignature() const
{
    SceneHash s;
    if (m_pDynamicMgr) {
        CObList* list = m_pDynamicMgr->GetDynamics();
        s.Add((uint64_t)list->GetCount());
        for (POSITION pos = list->GetHeadPosition(); pos;) {
            CDynamic* object = static_cast<CDynamic*>(list->GetNext(pos));
            s.Add(object);
            if (!IsRestless(object->GetID())) {
                s.Add(object->GetX());
                s.Add(object->GetY());
            }
            s.Add(object->GetAdjX());
            s.Add(object->GetAdjY());
            s.Add(object->GetClipRect());
        }
    }
    if (m_pWorldMgr)
        s.Add(m_pWorldMgr->GetViewRect());
    return s.h;
}

bool CKez::IsFrameUnchanged()
{
    return GetFrameChange() == KEZFRAME_SAME;
}
