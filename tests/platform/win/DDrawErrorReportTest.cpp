// The display layer's error reports: silent by default, the exact texts of the trace line and the
// message box, the table's names and messages, and the callback.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/AlertHost.h"
#include "platform/host/fake/ScriptedAlerts.h"
#include "platform/win/DDrawErrorReport.h"

namespace {

// One call of the callback. The file name is copied into a string, so the record stays valid
// whatever happens to the caller's pointer.
struct Seen {
    void* pInfo;
    std::string sFile;
    int nLine;
    long nCode;
};
// The callback is a plain function and cannot capture anything, so it records here. TearDown
// empties the list between tests.
std::vector<Seen> s_seen;

// A std::string must not be built from a null pointer, so a report without a file is stored as
// "(null)".
void Callback(void* info, const char* file, int line, long code)
{
    s_seen.push_back({ info, file ? file : "(null)", line, code });
}

class DDrawErrorReport : public ::testing::Test {
protected:
    // The switches and callback pointers are static and outlive a test. Without this reset the
    // check of the silent defaults would depend on test order, and s_pCallbackInfo would keep
    // pointing at a finished test's local variable.
    void TearDown() override
    {
        CDirectDrawErrorReport::SetErrorReporting(0, 0, 0, 0);
        CDirectDrawErrorReport::s_pErrCallback = nullptr;
        CDirectDrawErrorReport::s_pCallbackInfo = nullptr;
        s_seen.clear();
    }
};

// bBox chooses the layout: true gives the message box text with blank lines between its parts,
// false the single trace line ending in a newline. The buffer holds 511 characters and the
// terminator.
std::string Format(const char* file, int line, long code, bool bBox)
{
    char buf[512];
    CDirectDrawErrorReport::FormatReport(buf, sizeof(buf), file, line, code, bBox);
    return buf;
}

} // namespace

TEST_F(DDrawErrorReport, SilentUnlessSwitchedOn)
{
    host::ScriptedAlerts alerts;
    // These reads come before the test sets any switch, so they see the defaults, or the same
    // values put back by TearDown.
    EXPECT_EQ(CDirectDrawErrorReport::s_bTraceErrors, 0);
    EXPECT_EQ(CDirectDrawErrorReport::s_bMessageErrors, 0);
    EXPECT_EQ(CDirectDrawErrorReport::s_bBeepErrors, 0);
    EXPECT_EQ(CDirectDrawErrorReport::s_bAssertErrors, 0);
    EXPECT_EQ(CDirectDrawErrorReport::s_pErrCallback, nullptr);
    EXPECT_EQ(CDirectDrawErrorReport::ReportError("a.cpp", 12, -450), 0);
    CDirectDrawErrorReport::SetErrorReporting(0, 0, 0, 1); // asserting only builds the text
    EXPECT_EQ(CDirectDrawErrorReport::ReportError(-450), 0);
    EXPECT_TRUE(alerts.Asked().empty());
}

TEST_F(DDrawErrorReport, TheMessageBoxShowsThePlaceNameShownCodeAndMessage)
{
    host::ScriptedAlerts alerts;
    // Only the first box has a scripted answer. The two later reports run without one, and their
    // results are not checked.
    alerts.Push(host::kAlertIdOk);
    CDirectDrawErrorReport::SetErrorReporting(0, 1, 0, 0);
    // The result is 1 when the box is answered with OK; reports that show no box return 0.
    EXPECT_EQ(CDirectDrawErrorReport::ReportError("a.cpp", 12, -450), 1);
    ASSERT_EQ(alerts.Asked().size(), 1u);
    EXPECT_EQ(alerts.Asked()[0].m_sCaption, "DirectDrawMgr");
    // The code is shown as its low 16 bits, unsigned: -450 + 65536 = 65086.
    EXPECT_EQ(alerts.Asked()[0].m_sText, "a.cpp, line 12\n\nDDERR_SURFACELOST (65086)\n\nNo message");
    EXPECT_EQ(alerts.Asked()[0].m_nButtons, host::kAlertOk);
    EXPECT_EQ(alerts.Asked()[0].m_nKind, host::kAlertNote);
    // Without a place (no file, or a line of 0 or less).
    CDirectDrawErrorReport::ReportError(nullptr, 12, -1);
    CDirectDrawErrorReport::ReportError("b.cpp", 0, -3);
    ASSERT_EQ(alerts.Asked().size(), 3u);
    EXPECT_EQ(alerts.Asked()[1].m_sText, "DDERR_GENERIC (65535)\n\nGeneric failure");
    EXPECT_EQ(alerts.Asked()[2].m_sText, "DDERR_UNSUPPORTED (65533)\n\nAction not supported");
}

TEST_F(DDrawErrorReport, TraceLinesAndTableRows)
{
    EXPECT_EQ(Format(nullptr, 0, 0, false), "DD_OK (0) - No error\n");
    EXPECT_EQ(Format("s.cpp", 7, -460, false),
        "s.cpp, line 7: DDERR_SURFACENOTATTACHED (65076) - The requested surface is not attached\n");
    // -410 has no row in the table, so both the name and the message fall back to the unknown
    // texts, while the number, 65536 - 410 = 65126, still identifies it.
    EXPECT_EQ(Format(nullptr, 0, -410, true), "Unknown Error Code (65126)\n\nUnknown Error Message");
    EXPECT_EQ(Format(nullptr, 0, -20, false), "Unknown Error Code (65516) - Unknown Error Message\n");
    // A code can have a name and yet no text of its own. Such rows answer "No message", which
    // differs from the "Unknown Error Message" of a code that is not in the table.
    struct {
        long nCode;
        const char* pszName;
        const char* pszMessage;
    } kRows[] = {
        { -100, "DDERR_INVALIDCAPS", "One or more of the caps bits passed to the callback are incorrect" },
        { -108, "DDERR_OUTOFMEMORY", "No message" },
        { -145, "DDERR_INVALIDPIXELFORMAT", "Pixel format was invalid as specified." },
        { -212, "DDERR_NOCOOPERATIVELEVELSET",
            "Create function called without DirectDraw object method SetCooperativeLevel being called" },
        { -240, "DDERR_NOGDI", "There is no GDI present" },
        { -250, "DDERR_NOMIRRORHW",
            "Operation could not be carried out because there is no hardware present or available." },
        { -255, "DDERR_NOTFOUND", "Request item was not found" },
        { -540, "DDERR_WASTILLDRAWING",
            "The previous Blt that is transferring information to or from this Surface is incomplete" },
        { -560, "DDERR_XALIGN", "Rectangle provided was not horizontally aligned on a DWORD boundary" },
        { -564, "DDERR_PRIMARYSURFACEALREADYEXISTS", "This process already has created a primary surface" },
        { -573, "DDERR_NOPALETTEHW", "No hardware support for 16 or 256 color palettes" },
        { -582, "DDERR_NOTFLIPPABLE", "An attempt has been made to flip a surface that is not flippable." },
        { -584, "DDERR_NOTLOCKED", "No message" },
        { -587, "DDERR_WRONGMODE",
            "This surface can not be restored because it was created in a different mode." },
        { -2, "DDERR_INVALIDPARAMS", "No message" },
        { -537, "DDERR_VERTICALBLANKINPROGRESS", "No message" },
    };
    for (const auto& r : kRows) {
        EXPECT_STREQ(CDirectDrawErrorReport::ErrorName(r.nCode), r.pszName) << r.nCode;
        EXPECT_STREQ(CDirectDrawErrorReport::ErrorMessage(r.nCode), r.pszMessage) << r.nCode;
    }
    // A text past 511 characters is cut.
    std::string sLongFile(600, 'f');
    // The file name alone is 600 characters, so the cut falls inside it and the line, name and
    // message are lost. The length of 511 also shows that the text is still terminated within the
    // 512 bytes.
    EXPECT_EQ(Format(sLongFile.c_str(), 1, -1, true).size(), 511u);
}

TEST_F(DDrawErrorReport, TheCallbackSeesEveryReportWithItsValue)
{
    // Only the address of info matters: it must come back unchanged as the callback's first
    // argument.
    int info = 0;
    CDirectDrawErrorReport::s_pErrCallback = &Callback;
    CDirectDrawErrorReport::s_pCallbackInfo = &info;
    // All switches are off here, so the callback does not depend on them, and the result stays 0
    // because no box is shown.
    EXPECT_EQ(CDirectDrawErrorReport::ReportError("c.cpp", 3, -108), 0);
    EXPECT_EQ(CDirectDrawErrorReport::ReportError(-410), 0);
    ASSERT_EQ(s_seen.size(), 2u);
    EXPECT_EQ(s_seen[0].pInfo, &info);
    EXPECT_EQ(s_seen[0].sFile, "c.cpp");
    EXPECT_EQ(s_seen[0].nLine, 3);
    // The callback receives the signed code as reported, not the 16-bit number the texts show.
    EXPECT_EQ(s_seen[0].nCode, -108);
    // The overload that takes only a code passes a null file on to the callback.
    EXPECT_EQ(s_seen[1].sFile, "(null)");
    EXPECT_EQ(s_seen[1].nCode, -410);
}

TEST_F(DDrawErrorReport, TracingWritesTheLineToTheDebuggingConsole)
{
    CDirectDrawErrorReport::SetErrorReporting(1, 0, 0, 0);
    ::testing::internal::CaptureStderr();
    // Code 0 means no error, yet it is reported like the others. The capture has to be running
    // before this call to catch the line.
    EXPECT_EQ(CDirectDrawErrorReport::ReportError(0), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "DD_OK (0) - No error\n");
}
