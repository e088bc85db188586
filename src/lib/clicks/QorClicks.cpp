// Click spots: their rectangles and addresses, filled from dialog controls when the dialog opens,
// the cursor over them and the opening of an address through the desktop's link opener.
#include "lib/clicks/QorClicks.h"

#include <cstring>

#include "platform/host/LinkOpener.h"
#include "platform/win/Dialogs.h"
#include "platform/win/StringResources.h"

namespace {

// Links areas of a dialog to addresses. Init stores the cursors, AddSpot fills the fixed table,
// and OnInitDialog completes the spots that were added by control ID before the window was known;
// until then they carry this placeholder rectangle. Mouse messages then go through OnMessage to
// SetCursor, which finds the spot under the pointer and sets the cursor, and a button release on a
// spot opens its address.
const tagRECT kNoSpotRect = { CQorClickSpot::kNoRect, 0, 0, 0 };

// A string resource; id 0 names none and loads nothing.
void LoadResourceText(char** instance, unsigned long id, char* buf, int size)
{
    // Set first, so the buffer is a valid empty string when id is 0.
    buf[0] = 0;
    if (id != 0)
        LoadString(instance, id, buf, size);
}

} // namespace

CQorClickSpot::CQorClickSpot()
{
    Clear();
}

CQorClickSpot::~CQorClickSpot()
{
    Term();
}

void CQorClickSpot::Clear()
{
    m_rcSpot = kNoSpotRect;
    m_sURL[0] = 0;
    m_nControlID = 0;
}

void CQorClickSpot::Term()
{
    Clear();
}

int CQorClickSpot::Init(const tagRECT& rect, const char* url, int controlId)
{
    m_rcSpot = rect;
    SetURL(url);
    m_nControlID = controlId;
    return 1;
}

bool CQorClickSpot::IsPointInSpot(int x, int y) const
{
    // All four edges belong to the spot, unlike the usual Windows rectangle that leaves out right
    // and bottom: left 10 and right 20 cover 11 columns.
    return IsValid() && m_rcSpot.left <= x && x <= m_rcSpot.right && m_rcSpot.top <= y
        && y <= m_rcSpot.bottom;
}

void CQorClickSpot::SetURL(const char* url)
{
    qor_strncpy(m_sURL, url ? url : "", sizeof(m_sURL));
}

CQorClicks::CQorClicks()
{
    Clear();
}

CQorClicks::~CQorClicks()
{
    Term();
}

void CQorClicks::Clear()
{
    m_hInst = nullptr;
    m_hWnd = nullptr;
    m_hNormalCur = nullptr;
    m_hHoverCur = nullptr;
    m_hClickCur = nullptr;
    for (CQorClickSpot& spot : m_aSpots)
        spot.Clear();
    m_nNumSpots = 0;
}

void CQorClicks::Term()
{
    Clear();
}

int CQorClicks::Init(char** instance, HCURSOR normalCursor, HCURSOR hoverCursor, HCURSOR clickCursor)
{
    // Also drops all spots and the window, so Init has to come before AddSpot and OnInitDialog.
    Clear();
    m_hInst = instance;
    // A null handle is the standard arrow.
    m_hNormalCur = normalCursor;
    m_hHoverCur = hoverCursor;
    m_hClickCur = clickCursor;
    return 1;
}

CQorClickSpot* CQorClicks::NextSpot()
{
    // Hands out the next free slot without taking it. The caller raises m_nNumSpots only once the
    // spot is complete, so a failed add leaves the slot free for the next one.
    return m_nNumSpots < kMaxSpots ? &m_aSpots[m_nNumSpots] : nullptr;
}

bool CQorClicks::FillFromControl(CQorClickSpot* spot, bool wantText)
{
    tagRECT rect;
    if (!GetDlgItemRect(m_hWnd, spot->GetControlID(), &rect))
        return false;
    spot->SetRect(rect);
    if (wantText) {
        char text[CQorClickSpot::kMaxURL + 1];
        // Failing to read the text does not fail the spot: it keeps the address it had, and only a
        // missing rectangle returns false.
        if (GetDlgItemText(m_hWnd, (short)spot->GetControlID(), text, sizeof(text)) >= 0)
            spot->SetURL(text);
    }
    return true;
}

int CQorClicks::AddSpot(const tagRECT& rect, const char* url, int controlId)
{
    CQorClickSpot* spot = NextSpot();
    if (!spot)
        return 0;
    spot->Init(rect, url, controlId);
    m_nNumSpots++;
    return 1;
}

int CQorClicks::AddSpot(const tagRECT& rect, unsigned long urlStringId, int controlId)
{
    char url[CQorClickSpot::kMaxURL + 1];
    LoadResourceText(m_hInst, urlStringId, url, sizeof(url));
    return AddSpot(rect, url, controlId);
}

int CQorClicks::AddSpot(int controlId, const char* url)
{
    CQorClickSpot* spot = NextSpot();
    if (!spot)
        return 0;
    spot->Init(kNoSpotRect, url, controlId);
    // Without a window the spot is accepted as it is and OnInitDialog looks the control up later.
    // With one, a control that cannot be found rejects the spot at once.
    if (m_hWnd && !FillFromControl(spot, false)) {
        spot->Clear();
        return 0;
    }
    m_nNumSpots++;
    return 1;
}

int CQorClicks::AddSpot(int controlId)
{
    CQorClickSpot* spot = NextSpot();
    if (!spot)
        return 0;
    // The empty address is also a signal: OnInitDialog takes the control's text for spots that
    // have none.
    spot->Init(kNoSpotRect, "", controlId);
    if (m_hWnd && !FillFromControl(spot, true)) {
        spot->Clear();
        return 0;
    }
    m_nNumSpots++;
    return 1;
}

int CQorClicks::AddSpot(int controlId, unsigned long urlStringId)
{
    char url[CQorClickSpot::kMaxURL + 1];
    LoadResourceText(m_hInst, urlStringId, url, sizeof(url));
    return AddSpot(controlId, url);
}

int CQorClicks::OnInitDialog(HWND window)
{
    m_hWnd = window;
    for (int i = 0; i < m_nNumSpots; i++) {
        CQorClickSpot* spot = &m_aSpots[i];
        // Spots that already have a rectangle keep it, and those without a control ID have nothing
        // to look up.
        if (spot->IsValid() || spot->GetControlID() == 0)
            continue;
        // The first control that cannot be found ends the loop, leaving the spots after it
        // unfilled.
        if (!FillFromControl(spot, spot->GetURL()[0] == 0))
            return 0;
    }
    return 1;
}

int CQorClicks::OnMouseMove(int x, int y, unsigned long keyFlags)
{
    SetCursor(x, y, keyFlags);
    return 1;
}

int CQorClicks::OnLButtonDown(int x, int y, unsigned long keyFlags)
{
    SetCursor(x, y, keyFlags);
    return 1;
}

int CQorClicks::OnLButtonUp(int x, int y, unsigned long keyFlags)
{
    int index = SetCursor(x, y, keyFlags);
    // The ul suffix selects the overload that takes string IDs; a plain 0 could equally be a null
    // pointer. ID 0 gives an empty caption and text.
    if (index >= 0)
        LaunchSpotURL(index, 0ul, 0ul);
    return 1;
}

int CQorClicks::OnMessage(unsigned int message, WPARAM firstParam, LPARAM secondParam)
{
    // The position is packed into one value, x in the low 16 bits and y in the next 16: 0x0032000A
    // gives x 10 and y 50.
    int x = (int)(secondParam & 0xFFFF);
    int y = (int)((secondParam >> 16) & 0xFFFF);
    unsigned long keys = (unsigned long)firstParam;
    switch (message) {
    case 512:
        return OnMouseMove(x, y, keys);
    case 513:
        return OnLButtonDown(x, y, keys);
    case 514:
        return OnLButtonUp(x, y, keys);
    default:
        return 0;
    }
}

int CQorClicks::SetCursor(int x, int y, unsigned long keyFlags)
{
    // Where spots overlap, the one added first wins, because the search stops at the first hit.
    // The returned index is what OnLButtonUp launches, and -1 means no spot.
    for (int i = 0; i < m_nNumSpots; i++) {
        if (m_aSpots[i].IsPointInSpot(x, y)) {
            ::SetCursor((keyFlags & 1) ? m_hClickCur : m_hHoverCur);
            return i;
        }
    }
    ::SetCursor(m_hNormalCur);
    return -1;
}

int CQorClicks::LaunchSpotURL(int index, const char* errorCaption, const char* errorText)
{
    // A bad index returns 0 silently; only an address that fails to open shows the message box.
    if (index < 0 || index >= m_nNumSpots)
        return 0;
    if (!host::LinkOpener::Open(m_aSpots[index].GetURL())) {
        DisplayError(errorCaption, errorText, MB_ICONEXCLAMATION | MB_OK);
        return 0;
    }
    return 1;
}

int CQorClicks::LaunchSpotURL(int index, unsigned long captionStringId, unsigned long textStringId)
{
    char caption[256], text[256];
    LoadResourceText(m_hInst, captionStringId, caption, sizeof(caption));
    LoadResourceText(m_hInst, textStringId, text, sizeof(text));
    return LaunchSpotURL(index, caption, text);
}

void CQorClicks::DisplayError(const char* caption, const char* text, int style)
{
    MessageBox(m_hWnd, text, caption, style);
}
