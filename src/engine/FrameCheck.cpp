// Whether a frame would show anything new: the state of every object the frame draws, folded into
// one number, and the count of drawings into any surface, both compared with what they were when
// the screen last showed a frame.
#include "engine/Kez.h"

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
#include "engine/MultiSprite.h"
#include "engine/PageMgr.h"
#include "engine/Sprite.h"
#include "engine/ViewPage.h"
#include "engine/VirtPage.h"
#include "engine/world/WorldMgr.h"
#include "platform/ddraw/DirectDraw.h"

namespace {

// FNV-1a over 64 bits.
struct SceneHash {
    uint64_t h = 1469598103934665603ull;
    void Bytes(const void* p, size_t n)
    {
        const unsigned char* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) {
            h ^= b[i];
            h *= 1099511628211ull;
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
            SceneHash s;
            AddDynamic(s, object);
            int type = object->GetType();
            const void* image = type == KEZTYPE_SPRITE || type == KEZTYPE_CUSTOMSPRITE || type == KEZTYPE_MULTISPRITE
                ? static_cast<CSprite*>(object)->GetImage()
                : nullptr;
            now.push_back({ object, (unsigned long)object->GetID(), s.h, image, (long)object->GetFlashTimer() });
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

void CKez::CollectShownObjects(std::vector<ShownObject>& out)
{
    out.clear();
    CVirtPage* work = m_pPageMgr ? m_pPageMgr->GetWorkPage() : nullptr;
    if (!m_pDynamicMgr || !work)
        return;
    int width = work->GetWidth(), height = work->GetHeight();
    CObList* list = m_pDynamicMgr->GetDynamics();
    for (POSITION pos = list->GetHeadPosition(); pos;) {
        CDynamic* object = static_cast<CDynamic*>(list->GetNext(pos));
        ShownObject shown;
        shown.pObject = object;
        SceneHash s;
        shown.bKnown = AddDynamic(s, object);
        shown.nState = s.h;
        if (object->GetType() == KEZTYPE_MULTISPRITE) {
            const CObList& parts = static_cast<CMultiSprite*>(object)->GetSprites();
            for (POSITION at = parts.GetHeadPosition(); at;)
                AddDrawnArea(shown.areas, static_cast<CSprite*>(parts.GetNext(at)), width, height);
        }
        AddDrawnArea(shown.areas, object, width, height);
        out.push_back(std::move(shown));
    }
}

// What the frame just shown holds, for the next frame to tell what changed.
void CKez::KeepShown(std::vector<ShownObject>& now)
{
    m_shownObjects.swap(now);
    m_bShownClean = m_bComposedClean;
    m_bComposedClean = false;
    m_bShownKnown = SceneSignature(&m_nShownScene);
    m_dwShownWrites = DDraw_GetWriteCount();
    if (TraceFrames())
        TraceObjects(m_pDynamicMgr, true);
}

int CKez::ObjectSwap()
{
    CViewPage* view = m_pPageMgr ? m_pPageMgr->GetViewPage() : nullptr;
    CVirtPage* work = m_pPageMgr ? m_pPageMgr->GetWorkPage() : nullptr;
    CVirtPage* back = m_pPageMgr ? m_pPageMgr->GetBackPage() : nullptr;
    if (!view || !work || !back || !IsWindowed())
        return FullSwap();
    std::vector<ShownObject> now;
    CollectShownObjects(now);
    // Only where an object changed, came or went does the screen change: at the areas it was
    // drawn in the frame shown and now. Everywhere else the work page holds what the screen shows
    // (the background as it stands, or an object drawn as it was).
    std::vector<const ShownObject*> changed;
    for (const ShownObject& o : now) {
        const ShownObject* was = nullptr;
        for (const ShownObject& w : m_shownObjects)
            if (w.pObject == o.pObject) {
                was = &w;
                break;
            }
        if (was && was->bKnown && o.bKnown && was->nState == o.nState)
            continue;
        changed.push_back(&o);
        if (was)
            changed.push_back(was);
    }
    for (const ShownObject& w : m_shownObjects) {
        bool kept = false;
        for (const ShownObject& o : now)
            kept = kept || o.pObject == w.pObject;
        if (!kept)
            changed.push_back(&w);
    }
    view->HoldPresents();
    int ok = 1;
    for (const ShownObject* o : changed)
        for (const tagRECT& r : o->areas) {
            tagRECT area = r;
            ok &= view->Display(work, &area);
        }
    view->ReleasePresents();
    // The next frame draws every object again, on the background.
    for (ShownObject& o : now)
        for (tagRECT& r : o.areas)
            work->CopyRect(back, &r);
    KeepShown(now);
    return ok;
}

namespace {

bool Meet(const tagRECT& a, const tagRECT& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool MeetAny(const std::vector<tagRECT>& a, const std::vector<tagRECT>& b)
{
    for (const tagRECT& x : a)
        for (const tagRECT& y : b)
            if (Meet(x, y))
                return true;
    return false;
}

} // namespace

int CKez::ObjectFrame()
{
    CViewPage* view = m_pPageMgr ? m_pPageMgr->GetViewPage() : nullptr;
    CVirtPage* work = m_pPageMgr ? m_pPageMgr->GetWorkPage() : nullptr;
    CVirtPage* back = m_pPageMgr ? m_pPageMgr->GetBackPage() : nullptr;
    if (!view || !work || !back || !IsWindowed() || !m_pDynamicMgr) {
        DrawDynamicObjects();
        return view && work && back && IsWindowed() ? ObjectSwap() : FullSwap();
    }
    // The objects as they stand, each with where it was drawn in the frame shown.
    std::vector<ShownObject> before;
    CollectShownObjects(before);
    size_t n = before.size();
    std::vector<char> redraw(n, 0), changed(n, 0);
    std::vector<tagRECT> cleared; // where the background shows again
    for (size_t i = 0; i < n; i++) {
        const ShownObject* was = nullptr;
        for (const ShownObject& w : m_shownObjects)
            if (w.pObject == before[i].pObject) {
                was = &w;
                break;
            }
        if (was && was->bKnown && before[i].bKnown && was->nState == before[i].nState)
            continue;
        changed[i] = redraw[i] = 1;
        if (was)
            cleared.insert(cleared.end(), was->areas.begin(), was->areas.end());
    }
    for (const ShownObject& w : m_shownObjects) {
        bool kept = false;
        for (const ShownObject& o : before)
            kept = kept || o.pObject == w.pObject;
        if (!kept)
            cleared.insert(cleared.end(), w.areas.begin(), w.areas.end());
    }
    // Every object that meets an area drawn again is drawn again, and so on outward.
    for (bool grew = true; grew;) {
        grew = false;
        for (size_t i = 0; i < n; i++)
            if (!redraw[i] && MeetAny(before[i].areas, cleared)) {
                redraw[i] = 1;
                cleared.insert(cleared.end(), before[i].areas.begin(), before[i].areas.end());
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
    std::vector<ShownObject> now;
    CollectShownObjects(now);
    // A drawn object that now meets one left as it was would be drawn in the wrong order over or
    // under it: then everything is drawn again, as a plain object frame does.
    bool all = now.size() != n;
    for (size_t a = 0; a < n && !all; a++)
        for (size_t b = 0; b < n && !all; b++)
            all = redraw[a] && !redraw[b] && MeetAny(now[a].areas, now[b].areas);
    if (all) {
        for (size_t a = 0; a < n && a < now.size(); a++)
            if (redraw[a])
                for (tagRECT& r : now[a].areas)
                    work->CopyRect(back, &r);
        DrawDynamicObjects();
        return ObjectSwap();
    }
    view->HoldPresents();
    int ok = 1;
    for (tagRECT& r : cleared)
        ok &= view->Display(work, &r);
    for (size_t a = 0; a < n; a++)
        if (changed[a])
            for (tagRECT& r : now[a].areas)
                ok &= view->Display(work, &r);
    view->ReleasePresents();
    for (size_t a = 0; a < n; a++)
        if (redraw[a])
            for (tagRECT& r : now[a].areas)
                work->CopyRect(back, &r);
    KeepShown(now);
    return ok;
}

bool CKez::SceneSignature(uint64_t* out)
{
    SceneHash s;
    if (m_pDynamicMgr) {
        CObList* list = m_pDynamicMgr->GetDynamics();
        s.Add(list->GetCount());
        for (POSITION pos = list->GetHeadPosition(); pos;)
            if (!AddDynamic(s, static_cast<CDynamic*>(list->GetNext(pos))))
                return false;
    }
    if (m_pWorldMgr)
        s.Add(m_pWorldMgr->GetViewRect());
    *out = s.h;
    return true;
}

void CKez::NoteFrameShown()
{
    // The frame shows the work page as it was composed: the background copied at the end of the
    // frame before, plus the objects. Only when nothing was drawn in between does the screen now
    // show the background as it stands, which a skipped or partial frame relies on.
    std::vector<ShownObject> now;
    CollectShownObjects(now);
    KeepShown(now);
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
        return KEZFRAME_ALL;
    }
    uint64_t scene = 0;
    if (!SceneSignature(&scene))
        return KEZFRAME_ALL;
    if (scene != m_nShownScene && TraceFrames())
        TraceObjects(m_pDynamicMgr, false);
    return scene == m_nShownScene ? KEZFRAME_SAME : KEZFRAME_OBJECTS;
}

bool CKez::IsFrameUnchanged()
{
    return GetFrameChange() == KEZFRAME_SAME;
}
