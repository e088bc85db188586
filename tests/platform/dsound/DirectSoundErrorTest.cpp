// Sound error reports: silent unless a switch is on, then a beep, a console line or an alert with
// the call's place, the error's name and its number.
#include <gtest/gtest.h>

#include <string>

#include "DSoundTestSupport.h"
#include "platform/dsound/DirectSoundMgr.h"
#include "platform/host/AlertHost.h"
#include "platform/host/fake/ScriptedAlerts.h"

namespace {

// The reporting switches are static and outlive a test, so TearDown turns them all off again;
// otherwise later tests would print or raise alerts.
class DirectSoundErrorTest : public ::testing::Test {
protected:
    void TearDown() override { CDirectSoundMgr::SetErrorReporting(0, 0, 0, 0); }

    // What one report writes to stderr, and its result.
    std::string Report(const char* file, int line, HRESULT code, int* pnResult)
    {
        testing::internal::CaptureStderr();
        *pnResult = CDirectSoundMgr::ReportError(file, line, code);
        return testing::internal::GetCapturedStderr();
    }

    host::ScriptedAlerts m_alerts;
};

TEST_F(DirectSoundErrorTest, SilentWithEverySwitchOff)
{
    // Starts at -1 so that the 0 below is known to come from ReportError.
    int n = -1;
    EXPECT_EQ(Report("F", 12, DSERR_OUTOFMEMORY, &n), "");
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(m_alerts.Asked().empty());
}

TEST_F(DirectSoundErrorTest, TraceLines)
{
    CDirectSoundMgr::SetErrorReporting(1, 0, 0, 0);
    int n = -1;
    EXPECT_EQ(Report("F", 12, DSERR_OUTOFMEMORY, &n), "F, line 12: DSERR_OUTOFMEMORY (65428) - No message\n");
    EXPECT_EQ(n, 0);
    EXPECT_EQ(Report(nullptr, 12, DSERR_INVALIDPARAM, &n), "DSERR_INVALIDPARAM (65486) - No message\n");
    EXPECT_EQ(Report("F", 0, DS_OK, &n), "DS_OK (0) - No error\n");
    // The number is the low 16 bits of the code, so -7 shows as 65536 - 7 = 65529.
    EXPECT_EQ(Report("F", 3, -7, &n), "F, line 3: Unknown Error Code (65529) - Unknown Error Message\n");
    // A place too long for the report is cut, never overrun.
    std::string sLong(2000, 'x');
    std::string sOut = Report(sLong.c_str(), 1, DSERR_GENERIC, &n);
    EXPECT_EQ(sOut.size(), 511u);
    EXPECT_TRUE(m_alerts.Asked().empty());
}

TEST_F(DirectSoundErrorTest, AlertBoxes)
{
    CDirectSoundMgr::SetErrorReporting(0, 1, 0, 0);
    // ReportError returns the button the alert answered with. One answer is scripted, for the
    // first report; the result of the second is not checked.
    m_alerts.Push(host::kAlertIdOk);
    int n = -1;
    EXPECT_EQ(Report(nullptr, 0, 7, &n), "");
    EXPECT_EQ(n, host::kAlertIdOk);
    EXPECT_EQ(Report("DirectSoundMgr.cpp", 40, DSERR_BUFFERLOST, &n), "");
    ASSERT_EQ(m_alerts.Asked().size(), 2u);
    // The parts of an alert are parted by blank lines. This request had no file name, so its text
    // starts at the error instead of the place.
    const host::AlertRequest& a = m_alerts.Asked()[0];
    EXPECT_EQ(a.m_sCaption, "DirectSoundMgr");
    EXPECT_EQ(a.m_sText, "Unknown Error Code (7)\n\nUnknown Error Message");
    EXPECT_EQ(a.m_nKind, host::kAlertCaution);
    EXPECT_EQ(a.m_nButtons, host::kAlertOk);
    EXPECT_EQ(
        m_alerts.Asked()[1].m_sText, "DirectSoundMgr.cpp, line 40\n\nDSERR_BUFFERLOST (65386)\n\nNo message");
}

TEST_F(DirectSoundErrorTest, TheBeepComesEvenWithoutText)
{
    CDirectSoundMgr::SetErrorReporting(0, 0, 1, 0);
    int n = -1;
    // The beep is a bell character on stderr. With tracing on as well it stands directly before
    // the line, with no newline between.
    EXPECT_EQ(Report("F", 1, DSERR_GENERIC, &n), "\a");
    EXPECT_EQ(n, 0);
    CDirectSoundMgr::SetErrorReporting(1, 0, 1, 1);
    EXPECT_EQ(Report("F", 1, DSERR_GENERIC, &n), "\aF, line 1: DSERR_GENERIC (65535) - No message\n");
}

TEST_F(DirectSoundErrorTest, TheManagerReportsAFailedCallWithItsPlace)
{
    dstest::ScopedMixer mixer;
    CDirectSoundMgr mgr;
    ASSERT_EQ(mgr.Init(nullptr, DSSCL_NORMAL, 0), 1);
    CDirectSoundMgr::SetErrorReporting(1, 0, 0, 0);
    WAVEFORMATEX f = dstest::PcmFormat(1, 24, 44100);
    testing::internal::CaptureStderr();
    EXPECT_EQ(mgr.CreateBuffer(&f, 300, 0x100EA), nullptr);
    std::string sErr = testing::internal::GetCapturedStderr();
    // The line number itself is left out of the match, since it moves with each edit of the
    // manager's source.
    EXPECT_NE(sErr.find("DirectSoundMgr.cpp, line "), std::string::npos) << sErr;
    EXPECT_NE(sErr.find(": DSERR_BADFORMAT (65436) - No message\n"), std::string::npos) << sErr;
    // A buffer that could not be created must not stay behind in the manager's list.
    EXPECT_EQ(mgr.GetFirstBuffer(), nullptr);
}

} // namespace
