// The display palette and its fades; see DirectPal.h.
#include "platform/ddraw/DirectPal.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <strings.h>

#include "platform/ddraw/DirectDraw.h"
#include "platform/ddraw/DirectDrawMgr.h"
#include "platform/win/Clock.h"
#include "platform/win/File.h"

// Keeps a 256-entry colour table in memory and passes changed ranges of it to a DirectDraw palette
// object. The loaders turn their input into 256 entries and meet in MakePalette, which drops the
// old state, fills the table and then asks for the palette object. Colour changes are written to
// the table first and sent on by PassRange, so the table holds the new colours even when the
// sending fails. Fades interpolate from a snapshot of the table, either in one spinning call or
// step by step: TimedFade stores the goal in members, UpdateFade draws from them and EndFade sets
// the goal.
CDirectDrawMgr* CDirectPal::s_pDirectDrawMgr = nullptr;

namespace {

const char kSource[] = "platform/ddraw/DirectPal";
// UpdateFade compares this only with elapsed times below the duration, and no DWORD below another
// can be 0xFFFFFFFF, so it never matches a real step. A start value of 0 would match the step at 0
// ms and skip it.
const DWORD kNoStep = (DWORD)-1;
const int kEntries = 256;
const unsigned long kTripletBytes = 3 * kEntries;
// A BMP's file header, then the information header and the 256 colour quads that follow it.
const unsigned long kBmpFileHeader = 14;
const unsigned long kBmpInfoHeader = 40;
// 40 + 4 * 256 = 1064 bytes, read in one go by InitBmp.
const unsigned long kBmpColourBlock = kBmpInfoHeader + 4 * kEntries;

// Reads 3 * count bytes and writes count entries, so callers check count against the size of out
// first. The flags byte of each entry becomes 0.
void TripletsToEntries(const BYTE* rgb, int count, PALETTEENTRY* out)
{
    for (int i = 0; i < count; i++)
        out[i] = PALETTEENTRY { rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2], 0 };
}

// One channel at elapsed of duration milliseconds from start to goal, truncated toward zero.
BYTE Step(BYTE start, BYTE goal, DWORD elapsed, DWORD duration)
{
    // Signed, because a channel may fall, and 64 bits wide, because elapsed times the difference
    // can pass 32 bits. From 200 to 100 at 250 of 1000 ms: d = -100, 250 * -100 / 1000 = -25,
    // giving 175. The duration must not be 0; callers draw only while elapsed is below it.
    int64_t d = (int64_t)goal - start;
    return (BYTE)(start + (int64_t)elapsed * d / (int64_t)duration);
}

// One channel percent per cent of the way to goal, truncated toward zero.
BYTE Scale(BYTE c, BYTE goal, int percent)
{
    // From 10 to 21 at 50 per cent: 50 * 11 / 100 = 5, giving 15. 0 leaves the channel alone and
    // 100 gives the goal exactly.
    return (BYTE)(c + (int64_t)percent * ((int)goal - c) / 100);
}

} // namespace

CDirectPal::CDirectPal()
    : m_pColors(nullptr)
    , m_pSavedColors(nullptr)
    , m_pFadeStart(nullptr)
{
    // Clear does not touch the three arrays, so the initialiser list has to null them; Term
    // deletes whatever they hold.
    Clear();
}

CDirectPal::~CDirectPal()
{
    Term();
}

void CDirectPal::Clear()
{
    m_pID = nullptr;
    m_pPalette = nullptr;
    m_pReserved = nullptr;
    m_pFadeTarget = nullptr;
    m_FadeRed = m_FadeGreen = m_FadeBlue = 0;
    m_dwFadeDuration = 0;
    m_dwFadeStartTime = 0;
    m_dwLastStep = kNoStep;
    m_nFirst = 0;
    m_nCount = 0;
    m_bFading = 0;
}

// Can be called repeatedly, since delete[] accepts null and the pointers are nulled after it. A
// running fade is dropped without its goal being set. The list position goes too, so an ID set
// before an Init is lost and has to be set after it.
void CDirectPal::Term()
{
    delete[] m_pColors;
    delete[] m_pSavedColors;
    delete[] m_pFadeStart;
    m_pColors = m_pSavedColors = m_pFadeStart = nullptr;
    Clear();
}

int CDirectPal::MakePalette(DIRECTDRAW2* dd, PALETTEENTRY* entries, DWORD flags)
{
    // The old table is freed before entries is read, so entries must not point into this object's
    // own table, as GetColors() would. A null entries still costs the old palette, whereas the
    // loaders that return before reaching here leave it as it was.
    Term();
    if (!entries)
        return 0;
    m_pColors = new (std::nothrow) PALETTEENTRY[kEntries];
    m_pSavedColors = new (std::nothrow) PALETTEENTRY[kEntries];
    if (!m_pColors || !m_pSavedColors) {
        CDirectDrawMgr::ReportError(kSource, __LINE__, DDERR_OUTOFMEMORY);
        return 0;
    }
    memcpy(m_pColors, entries, kEntries * sizeof(PALETTEENTRY));
    // With the saved copy zeroed, a RestoreColors before any SaveColors sets every entry to black
    // rather than to random memory.
    memset(m_pSavedColors, 0, kEntries * sizeof(PALETTEENTRY));
    if (!dd) {
        CDirectDrawMgr::ReportError(kSource, __LINE__, DDERR_INVALIDPARAMS);
        return 0;
    }
    DIRECTDRAWPALETTE* palette = nullptr;
    HRESULT hr = dd->CreatePalette(flags, m_pColors, &palette, nullptr);
    if (hr != DD_OK || !palette) {
        // Success without an object counts as a failure as well; hr is then DD_OK, so a general
        // error is reported in its place.
        CDirectDrawMgr::ReportError(kSource, __LINE__, hr != DD_OK ? hr : DDERR_GENERIC);
        return 0;
    }
    m_pPalette = palette;
    return 1;
}

int CDirectPal::Init(DIRECTDRAW2* dd, PALETTEENTRY* entries, DWORD flags)
{
    return MakePalette(dd, entries, flags);
}

int CDirectPal::Init(DIRECTDRAW2* dd, BYTE* rgb, DWORD flags)
{
    if (!rgb)
        return 0;
    PALETTEENTRY entries[kEntries];
    TripletsToEntries(rgb, kEntries, entries);
    return MakePalette(dd, entries, flags);
}

int CDirectPal::Init(DIRECTDRAW2* dd, const char* path, DWORD flags)
{
    if (!path)
        return 0;
    // Only the text after the last dot of the whole path decides. A path such as "a.b/pal" yields
    // ".b/pal", matches no extension and goes to InitRes.
    const char* dot = strrchr(path, '.');
    if (dot && strcasecmp(dot, ".BMP") == 0)
        return InitBmp(dd, path, flags);
    if (dot && strcasecmp(dot, ".PCX") == 0)
        return InitPcx(dd, path, flags);
    if (dot && strcasecmp(dot, ".PAL") == 0)
        return InitRaw(dd, path, flags);
    return InitRes(dd, path, flags);
}

int CDirectPal::InitRaw(DIRECTDRAW2* dd, const char* path, DWORD flags)
{
    CFile file;
    if (!path || !file.Open(path, CFile::modeRead))
        return 0;
    BYTE rgb[kTripletBytes];
    // A file shorter than 768 bytes fails here, before Init, so the palette in use survives. Bytes
    // beyond 768 are ignored.
    if (file.Read(rgb, sizeof(rgb)) != sizeof(rgb))
        return 0;
    return Init(dd, rgb, flags);
}

int CDirectPal::InitBmp(DIRECTDRAW2* dd, const char* path, DWORD flags)
{
    CFile file;
    if (!path || !file.Open(path, CFile::modeRead))
        return 0;
    // Read only to move past it. The colours are then taken at a fixed place, bytes 14 + 40 = 54
    // to 1077 of the file.
    BYTE header[kBmpFileHeader];
    BYTE block[kBmpColourBlock];
    if (file.Read(header, sizeof(header)) != sizeof(header)
        || file.Read(block, sizeof(block)) != sizeof(block))
        return 0;
    PALETTEENTRY entries[kEntries];
    // A BMP quad holds blue, green, red and a spare byte, so red is at index 2; the spare byte is
    // not carried into the flags.
    const BYTE* quad = block + kBmpInfoHeader;
    for (int i = 0; i < kEntries; i++, quad += 4)
        entries[i] = PALETTEENTRY { quad[2], quad[1], quad[0], 0 };
    return MakePalette(dd, entries, flags);
}

int CDirectPal::InitPcx(DIRECTDRAW2* dd, const char* path, DWORD flags)
{
    CFile file;
    if (!path || !file.Open(path, CFile::modeRead))
        return 0;
    BYTE rgb[kTripletBytes];
    // The length is tested first so that seeking back 768 bytes cannot pass the start of the file.
    // The cast to long comes before the minus because negating an unsigned size would wrap.
    if (file.GetLength() < sizeof(rgb) || file.Seek(-(long)sizeof(rgb), CFile::end) < 0
        || file.Read(rgb, sizeof(rgb)) != sizeof(rgb))
        return 0;
    return Init(dd, rgb, flags);
}

int CDirectPal::InitPcx(DIRECTDRAW2* dd, BYTE* data, DWORD size, DWORD flags)
{
    if (!data || size < kTripletBytes)
        return 0;
    // The size test above keeps this offset from wrapping below zero; for 1000 bytes of data the
    // triplets start at 1000 - 768 = 232.
    return Init(dd, data + size - kTripletBytes, flags);
}

int CDirectPal::InitRes(DIRECTDRAW2*, const char*, DWORD)
{
    return 0;
}

DWORD CDirectPal::GetColor(int i) const
{
    if (!m_pColors || i < 0 || i >= kEntries)
        return 0;
    const PALETTEENTRY& e = m_pColors[i];
    // Red 1, green 2, blue 3 and flags 0 give 0x00030201. The casts make the shifts unsigned, so a
    // high flags byte cannot run into a sign bit.
    return (DWORD)e.peRed | (DWORD)e.peGreen << 8 | (DWORD)e.peBlue << 16 | (DWORD)e.peFlags << 24;
}

HRESULT CDirectPal::WaitForVerticalBlank()
{
    return s_pDirectDrawMgr ? s_pDirectDrawMgr->WaitForVerticalBlank(1, nullptr) : DDERR_INVALIDPARAMS;
}

// The caller must have checked the table and the range, as neither is tested here. Without a
// palette object this reports and returns DDERR_GENERIC, and the table keeps its new colours.
HRESULT CDirectPal::PassRange(int first, int count)
{
    HRESULT hr = m_pPalette ? m_pPalette->SetEntries(0, (DWORD)first, (DWORD)count, m_pColors + first)
                            : DDERR_GENERIC;
    if (hr != DD_OK)
        CDirectDrawMgr::ReportError(kSource, __LINE__, hr);
    return hr;
}

// Called before a fade so that it starts from the colours the palette object really holds;
// m_pColors must exist.
void CDirectPal::ReadPalette()
{
    HRESULT hr = m_pPalette ? m_pPalette->GetEntries(0, 0, kEntries, m_pColors) : DDERR_GENERIC;
    if (hr != DD_OK)
        CDirectDrawMgr::ReportError(kSource, __LINE__, hr);
}

HRESULT CDirectPal::SetEntries(DWORD flags, DWORD first, DWORD count, PALETTEENTRY* entries)
{
    (void)flags; // the palette object takes every range with flags 0
    // first is tested before the subtraction, which therefore cannot wrap. From entry 250, a count
    // of 6 passes and 7 is refused; first 256 passes only with count 0.
    if (!m_pColors || !entries || first > (DWORD)kEntries || count > (DWORD)kEntries - first)
        return DDERR_INVALIDPARAMS;
    memcpy(m_pColors + first, entries, count * sizeof(PALETTEENTRY));
    // The table is already filled, so the pass follows the wait directly. The result is ignored:
    // without a manager there is no wait, but the colours are still passed.
    WaitForVerticalBlank();
    return PassRange((int)first, (int)count);
}

HRESULT CDirectPal::SetColorRange(int first, int count, PALETTEENTRY* entries, DWORD flags)
{
    if (!IsRange(first, count))
        return DDERR_INVALIDPARAMS;
    return SetEntries(flags, (DWORD)first, (DWORD)count, entries);
}

HRESULT CDirectPal::SetColorRange(int first, int count, BYTE* rgb, DWORD flags)
{
    // Must come before the conversion, because count decides how much of the 256-entry stack array
    // is written.
    if (!IsRange(first, count) || !rgb)
        return DDERR_INVALIDPARAMS;
    PALETTEENTRY entries[kEntries];
    TripletsToEntries(rgb, count, entries);
    return SetEntries(flags, (DWORD)first, (DWORD)count, entries);
}

HRESULT CDirectPal::SetColorRange(int first, int count, tagRGBQUAD* quads, DWORD flags)
{
    if (!IsRange(first, count) || !quads)
        return DDERR_INVALIDPARAMS;
    PALETTEENTRY entries[kEntries];
    for (int i = 0; i < count; i++)
        entries[i] = PALETTEENTRY { quads[i].rgbRed, quads[i].rgbGreen, quads[i].rgbBlue, 0 };
    return SetEntries(flags, (DWORD)first, (DWORD)count, entries);
}

// Unlike SetEntries, this does not wait for the vertical blank before passing the range.
HRESULT CDirectPal::SetRangeToRgb(int first, int count, BYTE r, BYTE g, BYTE b, DWORD)
{
    if (!m_pColors || !IsRange(first, count))
        return DDERR_INVALIDPARAMS;
    for (int i = first; i < first + count; i++) {
        m_pColors[i].peRed = r;
        m_pColors[i].peGreen = g;
        m_pColors[i].peBlue = b;
    }
    return PassRange(first, count);
}

HRESULT CDirectPal::SetRangeToRgb(int first, int count, PALETTEENTRY colour)
{
    return SetRangeToRgb(first, count, colour.peRed, colour.peGreen, colour.peBlue, 0);
}

// Works from the table's current colours, so calls add up: 50 per cent toward 100, from 0, gives
// 50 and then 75.
HRESULT CDirectPal::ScaleRangeToRgb(int percent, int first, int count, BYTE r, BYTE g, BYTE b)
{
    if (!m_pColors || !IsRange(first, count))
        return DDERR_INVALIDPARAMS;
    for (int i = first; i < first + count; i++) {
        PALETTEENTRY& e = m_pColors[i];
        e.peRed = Scale(e.peRed, r, percent);
        e.peGreen = Scale(e.peGreen, g, percent);
        e.peBlue = Scale(e.peBlue, b, percent);
    }
    return PassRange(first, count);
}

void CDirectPal::SaveColors()
{
    if (!m_pSavedColors) {
        m_pSavedColors = new (std::nothrow) PALETTEENTRY[kEntries];
        if (!m_pSavedColors) {
            CDirectDrawMgr::ReportError(kSource, __LINE__, DDERR_OUTOFMEMORY);
            return;
        }
        memset(m_pSavedColors, 0, kEntries * sizeof(PALETTEENTRY));
    }
    // The copy is taken from the palette object, not from the table. Without an object the buffer
    // keeps what it held.
    HRESULT hr = m_pPalette ? m_pPalette->GetEntries(0, 0, kEntries, m_pSavedColors) : DDERR_GENERIC;
    if (hr != DD_OK)
        CDirectDrawMgr::ReportError(kSource, __LINE__, hr);
}

HRESULT CDirectPal::RestoreColors(DWORD flags)
{
    if (!m_pSavedColors)
        return DD_OK;
    return SetEntries(flags, 0, kEntries, m_pSavedColors);
}

void CDirectPal::TraceColors()
{
    PALETTEENTRY entries[kEntries];
    HRESULT hr = m_pPalette ? m_pPalette->GetEntries(0, 0, kEntries, entries) : DDERR_GENERIC;
    if (hr != DD_OK) {
        CDirectDrawMgr::ReportError(kSource, __LINE__, hr);
        return;
    }
    for (int i = 0; i < kEntries; i++)
        DDbgTrace(
            "I:%03i R:%03i G:%03i B:%03i\n", i, entries[i].peRed, entries[i].peGreen, entries[i].peBlue);
}

// Every step is computed from the start colours, not from the last step, so truncation errors do
// not pile up. The goal is indexed from 0 but the table and start by entry number: with nFirst 10,
// k = 2 moves entry 12 from start[12] toward the goal's third colour.
void CDirectPal::DrawStep(const FadeGoal& goal, const PALETTEENTRY* start, DWORD elapsed, DWORD duration)
{
    for (int k = 0; k < goal.nCount; k++) {
        int i = goal.nFirst + k;
        PALETTEENTRY to = goal.At(k);
        m_pColors[i].peRed = Step(start[i].peRed, to.peRed, elapsed, duration);
        m_pColors[i].peGreen = Step(start[i].peGreen, to.peGreen, elapsed, duration);
        m_pColors[i].peBlue = Step(start[i].peBlue, to.peBlue, elapsed, duration);
    }
    PassRange(goal.nFirst, goal.nCount);
}

// Steps are drawn only below the full duration, so this is what brings the range to its exact
// goal. An array goal also replaces the flags bytes and waits for the vertical blank; a single
// colour does neither. The const_cast holds because SetEntries only reads the array.
void CDirectPal::SetGoal(const FadeGoal& goal)
{
    if (goal.pTarget)
        SetColorRange(goal.nFirst, goal.nCount, const_cast<PALETTEENTRY*>(goal.pTarget), 0);
    else
        SetRangeToRgb(goal.nFirst, goal.nCount, PALETTEENTRY { goal.r, goal.g, goal.b, 0 });
}

// Holds the caller for the whole duration. A duration of 10 ms or less draws no steps and goes
// straight to the goal.
int CDirectPal::BlockingFade(const FadeGoal& goal, DWORD duration)
{
    if (!m_pColors || !IsRange(goal.nFirst, goal.nCount))
        return 0;
    ReadPalette();
    PALETTEENTRY* start = new (std::nothrow) PALETTEENTRY[kEntries];
    if (!start) {
        CDirectDrawMgr::ReportError(kSource, __LINE__, DDERR_OUTOFMEMORY);
        return 0;
    }
    memcpy(start, m_pColors, kEntries * sizeof(PALETTEENTRY));
    // The first step is drawn as if 10 ms had passed; the loop spins without sleeping.
    DWORD t0 = timeGetTime();
    DWORD elapsed = 10, previous = 9;
    while (elapsed < duration) {
        if (elapsed != previous)
            DrawStep(goal, start, elapsed, duration);
        previous = elapsed;
        elapsed = timeGetTime() - t0;
    }
    SetGoal(goal);
    delete[] start;
    return 1;
}

int CDirectPal::FadeRangeToColors(int first, int count, PALETTEENTRY* target, DWORD duration)
{
    // A null target is refused here because inside FadeGoal null means one colour, which would
    // turn the call into a fade to black.
    return target && BlockingFade(FadeGoal { first, count, target, 0, 0, 0 }, duration);
}

int CDirectPal::FadeRangeToRgb(int first, int count, BYTE r, BYTE g, BYTE b, DWORD duration)
{
    return BlockingFade(FadeGoal { first, count, nullptr, r, g, b }, duration);
}

int CDirectPal::TimedFade(const FadeGoal& goal, DWORD duration)
{
    // Puts a running fade at its goal before its members are overwritten, and before ReadPalette
    // takes the new start colours. This happens even if the new range is then refused.
    EndFade();
    if (!m_pColors || !IsRange(goal.nFirst, goal.nCount))
        return 0;
    if (!m_pFadeStart) {
        m_pFadeStart = new (std::nothrow) PALETTEENTRY[kEntries];
        if (!m_pFadeStart) {
            CDirectDrawMgr::ReportError(kSource, __LINE__, DDERR_OUTOFMEMORY);
            return 0;
        }
    }
    ReadPalette();
    m_nFirst = goal.nFirst;
    m_nCount = goal.nCount;
    m_dwFadeDuration = duration;
    m_dwFadeStartTime = timeGetTime();
    m_dwLastStep = kNoStep;
    m_pFadeTarget = const_cast<PALETTEENTRY*>(goal.pTarget);
    m_FadeRed = goal.r;
    m_FadeGreen = goal.g;
    m_FadeBlue = goal.b;
    memcpy(m_pFadeStart, m_pColors, kEntries * sizeof(PALETTEENTRY));
    // Set before UpdateFade, which does nothing without it. With duration 0 that first update sets
    // the goal at once and returns 0, the same value as for a bad range.
    m_bFading = 1;
    return UpdateFade();
}

int CDirectPal::StartRangeFade(int first, int count, PALETTEENTRY* target, DWORD duration)
{
    // A null target returns before TimedFade, so a fade already running carries on.
    return target ? TimedFade(FadeGoal { first, count, target, 0, 0, 0 }, duration) : 0;
}

int CDirectPal::StartRangeFade(int first, int count, BYTE r, BYTE g, BYTE b, DWORD duration)
{
    return TimedFade(FadeGoal { first, count, nullptr, r, g, b }, duration);
}

int CDirectPal::UpdateFade()
{
    if (!m_bFading)
        return 0;
    // Unsigned subtraction keeps the elapsed time right when the millisecond clock wraps past 32
    // bits.
    DWORD elapsed = timeGetTime() - m_dwFadeStartTime;
    // Tested before drawing, which also keeps a duration of 0 away from the division in Step.
    if (elapsed >= m_dwFadeDuration) {
        EndFade();
        return 0;
    }
    // A second call within the same millisecond would draw the same colours, so it only reports
    // that the fade still runs.
    if (elapsed == m_dwLastStep)
        return 1;
    DrawStep(RunningGoal(), m_pFadeStart, elapsed, m_dwFadeDuration);
    m_dwLastStep = elapsed;
    return 1;
}

void CDirectPal::EndFade()
{
    if (!m_bFading)
        return;
    m_bFading = 0;
    SetGoal(RunningGoal());
    // Cleared only after SetGoal, since RunningGoal reads it. From here on the caller's array is
    // no longer used.
    m_pFadeTarget = nullptr;
}

CDirectPal::FadeGoal CDirectPal::RunningGoal() const
{
    return FadeGoal { m_nFirst, m_nCount, m_pFadeTarget, m_FadeRed, m_FadeGreen, m_FadeBlue };
}
