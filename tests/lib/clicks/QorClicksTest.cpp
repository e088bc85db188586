// Click spots in a dialog: rectangles from controls when the dialog opens, the cursor over spots,
// the 32-spot limit, the opening of an address and the alert when it cannot be opened.
#include <gtest/gtest.h>

#include <string>

#include "lib/clicks/QorClicks.h"
#include "platform/host/AlertHost.h"
#include "platform/host/fake/ScriptedAlerts.h"
#include "platform/host/DialogHost.h"
#include "platform/host/fake/ScriptedDialogs.h"
#include "platform/host/LinkOpener.h"
#include "platform/host/fake/ScriptedLinks.h"
#include "platform/win/Dialogs.h"

namespace {

// Follows a CQorClicks from taking its spots to opening an address, with dialogs, links and alerts
// played by scripted hosts. Cursor makes distinct handles from the addresses of a static array,
// good for comparing only, with n from 0 to 2. WebClickProc is a plain function, so a test stores
// its object in s_pClicks before DialogBox runs and reads the result from s_nInitResult
// afterwards. Point packs a position into one message parameter for OnMessage.
HCURSOR Cursor(int n)
{
    static char s_cursors[3];
    return reinterpret_cast<HCURSOR>(&s_cursors[n]);
}

// Not owned: it points at a local object of the running test and must be set before each DialogBox
// call.
CQorClicks* s_pClicks = nullptr;
// Starts at a value that no check expects, so a dialog that never sent its opening message would
// fail the first check.
int s_nInitResult = -1;

int WebClickProc(OpaqueWindowPtr* window, int msg, WPARAM, LPARAM)
{
    // The spots are resolved at this message because the controls exist by then and their bounds
    // and text can be read.
    if (msg == WM_INITDIALOG)
        s_nInitResult = s_pClicks->OnInitDialog(window);
    return 1;
}

LPARAM Point(int x, int y)
{
    // Packs y into the high half and x into the low half: (20, 20) becomes 0x00140014. The mask
    // keeps the sign bits of a negative x out of y's half.
    return (LPARAM)((y << 16) | (x & 0xFFFF));
}

} // namespace

TEST(QorClicks, SpotsNamedByControlTakeTheirBoundsAndTextWhenTheDialogOpens)
{
    host::ScriptedDialogs dialogs;
    CQorClicks clicks;
    clicks.Init(nullptr, nullptr, Cursor(1), Cursor(2));
    ASSERT_EQ(clicks.AddSpot(1001), 1); // the prompt's text becomes the address
    // An address given here is kept; the control supplies only the rectangle.
    ASSERT_EQ(clicks.AddSpot(1021, "https://example.org/field"), 1);
    s_pClicks = &clicks;
    DialogBox(nullptr, "GET_STRING", nullptr, WebClickProc);
    EXPECT_EQ(s_nInitResult, 1);
    const CQorClickSpot* prompt = clicks.GetSpot(0);
    EXPECT_STREQ(prompt->GetURL(), "Enter a text:");
    EXPECT_EQ(prompt->GetRect().left, 20);
    EXPECT_EQ(prompt->GetRect().top, 14);
    EXPECT_EQ(prompt->GetRect().right, 339);
    EXPECT_EQ(prompt->GetRect().bottom, 53);
    EXPECT_STREQ(clicks.GetSpot(1)->GetURL(), "https://example.org/field");
    EXPECT_EQ(clicks.GetSpot(1)->GetRect().top, 60);

    CQorClicks missing;
    missing.Init(nullptr, nullptr, nullptr, nullptr);
    // The dialog has no control 4242, so this spot cannot get a rectangle and OnInitDialog reports
    // 0.
    missing.AddSpot(4242, "https://example.org/");
    s_pClicks = &missing;
    DialogBox(nullptr, "GET_STRING", nullptr, WebClickProc);
    EXPECT_EQ(s_nInitResult, 0);
}

TEST(QorClicks, CursorsFollowTheFirstSpotAndTheLimitIsThirtyTwo)
{
    CQorClicks clicks;
    clicks.Init(nullptr, Cursor(0), Cursor(1), Cursor(2));
    ASSERT_EQ(clicks.AddSpot(tagRECT { 10, 10, 59, 29 }, "https://a.example/", 0), 1);
    ASSERT_EQ(clicks.AddSpot(tagRECT { 40, 10, 99, 29 }, "https://b.example/", 0), 1);
    EXPECT_EQ(clicks.SetCursor(59, 29, 0), 0); // corner inside; overlap: the first added wins
    EXPECT_EQ(GetCursor(), Cursor(1));
    EXPECT_EQ(clicks.SetCursor(45, 20, 1), 0);
    EXPECT_EQ(GetCursor(), Cursor(2)); // button held
    // x = 60 is one past the first spot's right edge of 59, which leaves the second spot, index 1.
    // The return value is the spot's index, or -1 when none is hit.
    EXPECT_EQ(clicks.SetCursor(60, 20, 0), 1);
    EXPECT_EQ(clicks.SetCursor(100, 20, 0), -1);
    EXPECT_EQ(GetCursor(), Cursor(0));

    // Fills slots 2 to 31 with strips one row high, where slot i lies at y = 100 + i. That is why
    // (1, 131) below hits slot 31.
    for (int i = 2; i < 32; i++)
        ASSERT_EQ(clicks.AddSpot(tagRECT { 0, 100 + i, 5, 100 + i }, "x:", 0), 1);
    // The 33rd spot is refused with 0 and the count stays at 32.
    EXPECT_EQ(clicks.AddSpot(tagRECT { 0, 0, 500, 500 }, "x:", 0), 0);
    EXPECT_EQ(clicks.GetNumSpots(), 32);
    EXPECT_EQ(clicks.SetCursor(1, 131, 0), 31);

    std::string longUrl(300, 'u');
    // A second Init empties the list, so the next spot added is at index 0 again.
    clicks.Init(nullptr, nullptr, nullptr, nullptr);
    clicks.AddSpot(tagRECT { 0, 0, 1, 1 }, longUrl.c_str(), 0);
    // The stored address is cut from 300 characters to 127.
    EXPECT_EQ(strlen(clicks.GetSpot(0)->GetURL()), 127u);
    clicks.SetCursor(50, 50, 0);
    EXPECT_EQ(GetCursor(), nullptr); // the standard arrow
}

TEST(QorClicks, AReleaseOverASpotOpensItsAddressAndAFailureShowsAnAlert)
{
    host::ScriptedLinks links;
    host::ScriptedAlerts alerts;
    CQorClicks clicks;
    clicks.Init(nullptr, nullptr, nullptr, nullptr);
    clicks.AddSpot(tagRECT { 10, 10, 59, 29 }, "https://a.example/?q=1&r=2", 0);

    EXPECT_EQ(clicks.OnMessage(512, 0, Point(20, 20)), 1);
    // Messages 512 and 513 over the spot are reported as handled but open nothing; the address is
    // opened at 514, and only with the point inside.
    EXPECT_EQ(clicks.OnMessage(513, 1, Point(20, 20)), 1);
    EXPECT_TRUE(links.Opened().empty());
    EXPECT_EQ(clicks.OnMessage(514, 0, Point(200, 20)), 1); // released off the spot
    EXPECT_TRUE(links.Opened().empty());
    EXPECT_EQ(clicks.OnMessage(514, 0, Point(59, 29)), 1);
    EXPECT_EQ(links.Opened(), (std::vector<std::string> { "https://a.example/?q=1&r=2" }));
    EXPECT_EQ(clicks.OnMessage(273, 0, 0), 0);

    // There is one spot, so 1 lies just past the end and -1 before the start. Both give 0 without
    // an alert, which appears only once the opener itself has failed.
    EXPECT_EQ(clicks.LaunchSpotURL(1, "Caption", "Text"), 0);
    EXPECT_EQ(clicks.LaunchSpotURL(-1, "Caption", "Text"), 0);
    EXPECT_TRUE(alerts.Asked().empty());
    links.m_bResult = false;
    EXPECT_EQ(clicks.LaunchSpotURL(0, "No browser", "The link could not be opened."), 0);
    ASSERT_EQ(alerts.Asked().size(), 1u);
    EXPECT_EQ(alerts.Asked()[0].m_sCaption, "No browser");
    EXPECT_EQ(alerts.Asked()[0].m_sText, "The link could not be opened.");
    EXPECT_EQ(alerts.Asked()[0].m_nButtons, host::kAlertOk);
    links.m_bResult = true;
    EXPECT_EQ(clicks.LaunchSpotURL(0, "c", "t"), 1);
}
