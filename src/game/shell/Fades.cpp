// Screen transitions; see Fades.h.
#include "game/shell/Fades.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/Kez.h"
#include "engine/PageMgr.h"
#include "engine/SoundMgr.h"
#include "engine/ViewPage.h"
#include "engine/VirtPage.h"
#include "engine/rez/RezMgr.h"
#include "game/kit/ShellGlobals.h"
#include "core/kit/UtilsNumbers.h"
#include "std/HostClock.h"
#include "std/QorRandom.h"
#include "std/QorSystem.h"
#include "platform/host/HostMemory.h"
#include "platform/win/Clock.h"

namespace {

const int kWidth = 1024;
const int kHeight = 768;
const DWORD kLongestGap = 60;
const DWORD kCheckerLead = 100;

const DWORD kFrameMs = 16;

DWORD s_dwLastStep = 0;

// How many of the checker's cells stand copied at now: two at once up to start, then in proportion
// up to the last one at end. The stepped checker and the one run as frames both go by it.
int CheckerCellsDue(DWORD start, DWORD end, int cells, DWORD now)
{
    int64_t target = Utils_ScaleToRange((int64_t)start, (int64_t)end, (int64_t)0, (int64_t)cells - 1, (int64_t)now);
    return (int)std::min<int64_t>((int64_t)cells, target + 2);
}
void (*s_pfnObserver)(const tagRECT& rect) = nullptr;

void UpdateSoundEffects()
{
    if (CSoundMgr* sounds = g_Kez.GetSoundMgr())
        sounds->UpdateEffects();
}

CViewPage* View()
{
    CPageMgr* pages = g_Kez.GetPageMgr();
    return pages ? pages->GetViewPage() : nullptr;
}

// The screen while a transition runs. Each copied strip would otherwise draw the whole window
// again, which on a slow display stretched a 650 ms transition to many seconds; the copies are held
// and the window is shown at most once a display frame, and once more at the end.
class CTransitionScreen {
public:
    CTransitionScreen()
        : m_pView(View())
        , m_dwShown(GetTickCount())
    {
        if (m_pView)
            m_pView->HoldPresents();
        s_pActive = this;
    }
    ~CTransitionScreen()
    {
        s_pActive = nullptr;
        if (m_pView)
            m_pView->ReleasePresents();
    }
    CTransitionScreen(const CTransitionScreen&) = delete;
    CTransitionScreen& operator=(const CTransitionScreen&) = delete;

    static void ShowIfDue()
    {
        CTransitionScreen* screen = s_pActive;
        if (!screen || !screen->m_pView || GetTickCount() - screen->m_dwShown < kFrameMs)
            return;
        screen->m_pView->ReleasePresents();
        screen->m_pView->HoldPresents();
        screen->m_dwShown = GetTickCount();
    }

private:
    static CTransitionScreen* s_pActive;
    CViewPage* m_pView;
    DWORD m_dwShown;
};

CTransitionScreen* CTransitionScreen::s_pActive = nullptr;

} // namespace

void Fades_SetCopyTap(void (*observer)(const tagRECT& rect))
{
    s_pfnObserver = observer;
}

void Fades_DrawWorkToView(int x, int y, int width, int height)
{
    CPageMgr* pages = g_Kez.GetPageMgr();
    CViewPage* view = View();
    CVirtPage* work = pages ? pages->GetWorkPage() : nullptr;
    if (!view || !work)
        return;
    // The last steps of the growing transitions reach one pixel past the screen.
    tagRECT rect
        = { std::max(x, 0), std::max(y, 0), std::min(x + width, kWidth), std::min(y + height, kHeight) };
    if (rect.left >= rect.right || rect.top >= rect.bottom)
        return;
    if (s_pfnObserver)
        s_pfnObserver(rect);
    else
        view->Display(work, &rect);
}

void Fades_DrawWorkToView2(int left, int top, int right, int bottom)
{
    if (left > right || top > bottom)
        return;
    Fades_DrawWorkToView(left, top, right - left + 1, bottom - top + 1);
}

void Fades_DrawBackToWork(int x, int y, int width, int height)
{
    CPageMgr* pages = g_Kez.GetPageMgr();
    CVirtPage* work = pages ? pages->GetWorkPage() : nullptr;
    CVirtPage* back = pages ? pages->GetBackPage() : nullptr;
    if (!work || !back)
        return;
    tagRECT rect = { x, y, x + width, y + height };
    work->CopyRect(back, &rect);
}

void Fades_UpdateSyncTime(DWORD stepMs)
{
    DWORD elapsed = std::min(GetTickCount() - s_dwLastStep, kLongestGap);
    if (elapsed < stepMs)
        Qor_Snooze(stepMs - elapsed);
    s_dwLastStep = GetTickCount();
    CTransitionScreen::ShowIfDue();
    UpdateSoundEffects();
}

void Fades_DoMiddleOutTransition(DWORD duration)
{
    if (!duration)
        return;
    CTransitionScreen screen;
    DWORD step = duration / 384;
    Fades_DrawWorkToView2(0, 384, kWidth - 1, 384);
    for (int i = 0; i < 192; i++) {
        Fades_DrawWorkToView2(0, std::max(383 - 2 * i, 0), kWidth - 1, std::min(385 + 2 * i, kHeight));
        Fades_UpdateSyncTime(step);
    }
}

void Fades_DoIntoMiddleTransition(DWORD duration)
{
    if (!duration)
        return;
    CTransitionScreen screen;
    DWORD step = duration / 384;
    int a = 0, b = kHeight - 1;
    for (int i = 0; i < 192; i++) {
        Fades_DrawWorkToView2(0, a, kWidth - 1, a + 1);
        Fades_DrawWorkToView2(0, b - 1, kWidth - 1, b);
        a = std::min(a + 2, kHeight - 1);
        b = std::max(b - 2, 1);
        Fades_UpdateSyncTime(step);
    }
}

void Fades_DoSideOutTransition(DWORD duration)
{
    if (!duration)
        return;
    CTransitionScreen screen;
    DWORD step = duration / 512;
    Fades_DrawWorkToView2(512, 0, 512, kHeight - 1);
    for (int i = 0; i < 256; i++) {
        Fades_DrawWorkToView2(std::max(511 - 2 * i, 0), 0, std::min(513 + 2 * i, kWidth), kHeight - 1);
        Fades_UpdateSyncTime(step);
    }
}

void Fades_DoSideInTransition(DWORD duration)
{
    if (!duration)
        return;
    CTransitionScreen screen;
    DWORD step = duration / 512;
    int a = 0, b = kWidth - 1;
    for (int i = 0; i < 256; i++) {
        Fades_DrawWorkToView2(a, 0, a + 1, kHeight - 1);
        Fades_DrawWorkToView2(b - 1, 0, b, kHeight - 1);
        a = std::min(a + 2, kWidth - 1);
        b = std::max(b - 2, 1);
        Fades_UpdateSyncTime(step);
    }
}

void Fades_DoAllInTransition(DWORD duration)
{
    if (!duration)
        return;
    CTransitionScreen screen;
    DWORD step = duration / 512;
    int l = 0, r = kWidth - 1, t = 0, b = kHeight - 1;
    for (int i = 0; i <= 512; i++) {
        if (l < 512)
            Fades_DrawWorkToView2(l, t, l + 1, b);
        if (r >= 512)
            Fades_DrawWorkToView2(r - 1, t, r, b);
        if (t < 384)
            Fades_DrawWorkToView2(l, t, r, t + 1);
        if (b >= 384)
            Fades_DrawWorkToView2(l, b - 1, r, b);
        l = std::min(l + 2, kWidth - 1);
        t = std::min(t + 2, kHeight - 1);
        r = std::max(r - 2, 1);
        b = std::max(b - 2, 1);
        Fades_UpdateSyncTime(step);
    }
}

void Fades_DoAllOutTransition(DWORD duration)
{
    if (!duration)
        return;
    CTransitionScreen screen;
    DWORD step = duration / 512;
    int l = 512, t = 384, r = 512, b = 384;
    for (;;) {
        Fades_DrawWorkToView2(l, t, r, b);
        if (l == 0 && t == 0 && r == kWidth && b == kHeight)
            break;
        l = std::max(l - 2, 0);
        t = std::max(t - 2, 0);
        r = std::min(r + 2, kWidth);
        b = std::min(b + 2, kHeight);
        Fades_UpdateSyncTime(step);
    }
}

void Fades_DoCheckerTransition(int cellWidth, int cellHeight, DWORD duration)
{
    if (!duration || cellWidth <= 0 || cellHeight <= 0)
        return;
    int columns = kWidth / cellWidth, rows = kHeight / cellHeight, cells = columns * rows;
    if (!cells)
        return;
    CQorRandom order;
    if (!order.Init(0, cells - 1))
        return;
    CTransitionScreen screen;
    DWORD start = GetTickCount() + kCheckerLead, end = start + duration;
    int copied = 0;
    while (copied < cells) {
        int due = CheckerCellsDue(start, end, cells, GetTickCount());
        while (copied < due) {
            int cell = order.GetUniqueValue(-1, false);
            if (cell < 0)
                return;
            Fades_DrawWorkToView(
                cell % columns * cellWidth, cell / columns * cellHeight, cellWidth, cellHeight);
            UpdateSoundEffects();
            copied++;
        }
        CTransitionScreen::ShowIfDue();
        // A millisecond's sleep rather than a spin: the bursts still start on the same tick.
        if (copied < cells)
            host::ClockSleep(1);
    }
}

namespace {

// The transition that runs as frames: the kind drawn from the seven, its clock and, for the checker,
// its cells in the order they appear.
struct FrameTransition {
    int kind = 0; // 0: none runs
    DWORD start = 0;
    DWORD duration = 0;
    std::vector<int> cells;
};
FrameTransition s_frames;

const int kCheckerWidth = 40;
const int kCheckerHeight = 30;

void AddBand(std::vector<tagRECT>& out, int left, int top, int right, int bottom)
{
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, kWidth);
    bottom = std::min(bottom, kHeight);
    if (left < right && top < bottom)
        out.push_back({ left, top, right, bottom });
}

// What a transition of the kind has revealed after `step` of its steps: the same bands, edges and
// cells as the stepped transitions copy, all at once (each frame shows its whole picture).
void Revealed(int kind, int step, const std::vector<int>& cells, std::vector<tagRECT>& out)
{
    int d = 2 * step;
    switch (kind) {
    case 1: // all out
        AddBand(out, 512 - d, 384 - d, 512 + d + 1, 384 + d + 1);
        break;
    case 2: // all in
        AddBand(out, 0, 0, kWidth, d + 2);
        AddBand(out, 0, kHeight - d - 2, kWidth, kHeight);
        AddBand(out, 0, 0, d + 2, kHeight);
        AddBand(out, kWidth - d - 2, 0, kWidth, kHeight);
        break;
    case 3: // side out
        AddBand(out, 511 - d, 0, 514 + d, kHeight);
        break;
    case 4: // side in
        AddBand(out, 0, 0, d + 2, kHeight);
        AddBand(out, kWidth - d - 2, 0, kWidth, kHeight);
        break;
    case 5: // into the middle
        AddBand(out, 0, 0, kWidth, d + 2);
        AddBand(out, 0, kHeight - d - 2, kWidth, kHeight);
        break;
    case 6: // middle out
        AddBand(out, 0, 383 - d, kWidth, 386 + d);
        break;
    default: {
        int columns = kWidth / kCheckerWidth;
        for (int i = 0; i < step && i < (int)cells.size(); i++) {
            int x = cells[i] % columns * kCheckerWidth, y = cells[i] / columns * kCheckerHeight;
            AddBand(out, x, y, x + kCheckerWidth, y + kCheckerHeight);
        }
        break;
    }
    }
}

// The steps a band or edge transition of the kind reveals in, and what the duration is divided by
// for its step time (half the screen's height for the bands across, half its width for the others).
int StepsOf(int kind)
{
    static const int kSteps[] = { 0, 256, 512, 256, 256, 192, 192 };
    return kind >= 1 && kind <= 6 ? kSteps[kind] : 0;
}

DWORD StepTimeOf(int kind, DWORD duration)
{
    return duration / (kind == 5 || kind == 6 ? 384 : 512);
}

// How far the transition has come `elapsed` ms after it started: the steps the stepped transition
// has paced by then, or for the checker the cells it has copied (two at once in its lead, then in
// proportion up to the last one at its end).
int StepAt(int kind, DWORD duration, size_t cells, DWORD elapsed)
{
    if (kind == 7)
        return CheckerCellsDue(kCheckerLead, kCheckerLead + duration, (int)cells, elapsed);
    DWORD step = StepTimeOf(kind, duration);
    if (!step) // too short a duration for a step a millisecond: it is spread over the duration
        return (int)((int64_t)StepsOf(kind) * elapsed / duration);
    return (int)std::min<DWORD>(elapsed / step, (DWORD)StepsOf(kind));
}

bool ShowTransitionFrame(CPageMgr* pages)
{
    DWORD elapsed = GetTickCount() - s_frames.start;
    if (!s_frames.kind || elapsed >= Fades_TransitionLength(s_frames.kind, s_frames.duration)) {
        // The last frame is the whole picture, shown as usual. The screen has made all it opens
        // with: the archive's pages it read and the memory it freed go back now rather than at the
        // next once-a-second return, so the screen stands at its settled size from its first
        // whole frame.
        Fades_StopTransition();
        g_RezMgr.ReleaseMappedPages();
        host::TrimHeap();
        return false;
    }
    int step = StepAt(s_frames.kind, s_frames.duration, s_frames.cells.size(), elapsed);
    std::vector<tagRECT> rects;
    Revealed(s_frames.kind, step, s_frames.cells, rects);
    CViewPage* view = pages->GetViewPage();
    if (view)
        view->HoldPresents();
    for (const tagRECT& r : rects)
        Fades_DrawWorkToView(r.left, r.top, r.right - r.left, r.bottom - r.top);
    if (view)
        view->ReleasePresents();
    return true;
}

} // namespace

DWORD Fades_TransitionLength(int kind, DWORD duration)
{
    if (!duration || kind < 1 || kind > 7)
        return 0;
    if (kind == 7)
        return kCheckerLead + duration;
    DWORD step = StepTimeOf(kind, duration);
    if (!step)
        return duration;
    // All in paces one step more than it has: its last steps only wait on the whole picture.
    return (DWORD)(StepsOf(kind) + (kind == 2 ? 1 : 0)) * step;
}

void Fades_StartTransition(int kind, DWORD duration)
{
    Fades_StopTransition();
    CPageMgr* pages = g_Kez.GetPageMgr();
    if (!duration || !pages || kind < 1 || kind > 7)
        return;
    s_frames.kind = kind;
    s_frames.start = GetTickCount();
    s_frames.duration = duration;
    s_frames.cells.clear();
    if (kind == 7) {
        int cells = (kWidth / kCheckerWidth) * (kHeight / kCheckerHeight);
        CQorRandom order;
        if (!order.Init(0, cells - 1)) {
            s_frames.kind = 0;
            return;
        }
        for (int i = 0; i < cells; i++) {
            int cell = order.GetUniqueValue(-1, false);
            if (cell < 0)
                break;
            s_frames.cells.push_back(cell);
        }
    }
    pages->SetFrameShow(ShowTransitionFrame);
}

void Fades_StartRandomTransition(DWORD duration)
{
    Fades_StartTransition(Qor_GetRandom(1, 7), duration);
}

void Fades_StopTransition()
{
    s_frames.kind = 0;
    s_frames.cells.clear();
    if (CPageMgr* pages = g_Kez.GetPageMgr())
        if (pages->HasFrameShow())
            pages->SetFrameShow(nullptr);
}

bool Fades_IsTransitionRunning()
{
    return s_frames.kind != 0;
}

void Fades_DoRandomTransition(DWORD duration)
{
    // A transition that runs as frames gives way to one that holds the loop.
    Fades_StopTransition();
    // Lets pending events run first.
    Sleep(10);
    Sleep(0);
    switch (Qor_GetRandom(1, 7)) {
    case 1:
        Fades_DoAllOutTransition(duration);
        break;
    case 2:
        Fades_DoAllInTransition(duration);
        break;
    case 3:
        Fades_DoSideOutTransition(duration);
        break;
    case 4:
        Fades_DoSideInTransition(duration);
        break;
    case 5:
        Fades_DoIntoMiddleTransition(duration);
        break;
    case 6:
        Fades_DoMiddleOutTransition(duration);
        break;
    default:
        Fades_DoCheckerTransition(40, 30, duration);
        break;
    }
}
