// Web links in a dialog window: rectangles (or dialog controls) that show a hover cursor, a click
// cursor while the button is held, and open their address in the user's browser when the button is
// released over them. The shell's web-link dialog feeds it the dialog's mouse messages.
#pragma once
#include "platform/win/Messages.h"
#include "platform/win/Rect.h"
#include "platform/win/WinUtils.h"

class CQorClickSpot {
public:
    enum { kNoRect = -9999, kMaxURL = 127 };

    CQorClickSpot();
    ~CQorClickSpot();
    void Clear();
    void Term();

    // The address is cut to 127 bytes. Returns 1.
    int Init(const tagRECT& rect, const char* url, int controlId);
    // The spot has a rectangle.
    bool IsValid() const { return m_rcSpot.left != kNoRect; }
    // Edges included.
    bool IsPointInSpot(int x, int y) const;

    const char* GetURL() const { return m_sURL; }
    void SetURL(const char* url);
    int GetControlID() const { return m_nControlID; }
    void SetRect(const tagRECT& rect) { m_rcSpot = rect; }
    const tagRECT& GetRect() const { return m_rcSpot; }

private:
    tagRECT m_rcSpot; // dialog coordinates, edges inclusive; left kNoRect until it has one
    char m_sURL[kMaxURL + 1];
    int m_nControlID; // the dialog control that gives the rectangle, 0 for none
};

class CQorClicks {
public:
    enum { kMaxSpots = 32 };

    CQorClicks();
    ~CQorClicks();
    CQorClicks(const CQorClicks&) = delete;
    CQorClicks& operator=(const CQorClicks&) = delete;
    void Clear();
    void Term();

    // A null normal cursor is the standard arrow. Empties the spots; returns 1.
    int Init(char** instance, HCURSOR normalCursor, HCURSOR hoverCursor, HCURSOR clickCursor);

    // Each returns 0 when 32 spots are in use, else 1.
    int AddSpot(const tagRECT& rect, const char* url, int controlId);
    int AddSpot(const tagRECT& rect, unsigned long urlStringId, int controlId);
    // The control's bounds are the rectangle: at once when the dialog is known (0 when it lacks the
    // control), else when it opens.
    int AddSpot(int controlId, const char* url);
    // The address is the control's text.
    int AddSpot(int controlId);
    int AddSpot(int controlId, unsigned long urlStringId);

    // The dialog has opened: spots named by control take its bounds, and its text when they have no
    // address. 0 when a spot names a control the dialog lacks.
    int OnInitDialog(HWND window);
    int OnMouseMove(int x, int y, unsigned long keyFlags);
    int OnLButtonDown(int x, int y, unsigned long keyFlags);
    // Opens the address of the spot under the point, if any.
    int OnLButtonUp(int x, int y, unsigned long keyFlags);
    // Mouse moves (512), left presses (513) and releases (514): x in the low 16 bits of the second
    // parameter, y in the high 16, the key flags in the first. 1 for those, 0 for other messages.
    int OnMessage(unsigned int message, WPARAM firstParam, LPARAM secondParam);

    // Shows the cursor for the point; the index of the spot under it, or -1.
    int SetCursor(int x, int y, unsigned long keyFlags);
    // 1 when the opener started; 0 for an index outside the spots or when it could not start, after
    // an alert with that caption and text.
    int LaunchSpotURL(int index, const char* errorCaption, const char* errorText);
    int LaunchSpotURL(int index, unsigned long captionStringId, unsigned long textStringId);
    void DisplayError(const char* caption, const char* text, int style);

    int GetNumSpots() const { return m_nNumSpots; }
    const CQorClickSpot* GetSpot(int i) const { return i >= 0 && i < m_nNumSpots ? &m_aSpots[i] : nullptr; }
    HWND GetWnd() const { return m_hWnd; }

private:
    // The next free spot, null when all are in use.
    CQorClickSpot* NextSpot();
    // The control's bounds and, with wantText, its text as the address; false without the control.
    bool FillFromControl(CQorClickSpot* spot, bool wantText);

    char** m_hInst;
    HWND m_hWnd;
    HCURSOR m_hNormalCur;
    HCURSOR m_hHoverCur;
    HCURSOR m_hClickCur;
    CQorClickSpot m_aSpots[kMaxSpots];
    int m_nNumSpots;
};
