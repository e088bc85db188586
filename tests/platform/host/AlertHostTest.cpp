// The alert host: the scripted responder the layers above are tested with, and what an alert
// answers when no box can be shown.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/host/AlertHost.h"
#include "platform/host/fake/ScriptedAlerts.h"

TEST(AlertHost, ScriptedResponderAnswersInOrderAndRecordsWhatWasAsked)
{
    host::ScriptedAlerts alerts;
    alerts.Push(host::kAlertIdYes);
    alerts.Push(host::kAlertIdCancel);
    EXPECT_EQ(alerts.Pending(), 2u);
    EXPECT_EQ(
        host::AlertHost::Show({ host::kAlertCaution, host::kAlertYesNo, "Quit?", "Your game is saved." }),
        host::kAlertIdYes);
    EXPECT_EQ(host::AlertHost::Show({ host::kAlertStop, host::kAlertOkCancel, "No display", "" }),
        host::kAlertIdCancel);
    // An empty queue answers as the cancel button would.
    EXPECT_EQ(host::AlertHost::Show({ host::kAlertNote, host::kAlertYesNo, "Again?", "" }), host::kAlertIdNo);
    EXPECT_EQ(host::AlertHost::Show({ host::kAlertPlain, host::kAlertOk, "Done", "" }), host::kAlertIdOk);
    EXPECT_EQ(alerts.Pending(), 0u);

    const auto& asked = alerts.Asked();
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked[0].m_nKind, host::kAlertCaution);
    EXPECT_EQ(asked[0].m_nButtons, host::kAlertYesNo);
    EXPECT_EQ(asked[0].m_sCaption, "Quit?");
    EXPECT_EQ(asked[0].m_sText, "Your game is saved.");
    EXPECT_EQ(asked[1].m_nKind, host::kAlertStop);
    EXPECT_EQ(asked[1].m_nButtons, host::kAlertOkCancel);
    EXPECT_EQ(asked[3].m_nKind, host::kAlertPlain);
}

TEST(AlertHost, WithoutADisplayAnAlertAnswersAsItsCancelButton)
{
    // A responder installed and removed again must not linger.
    {
        host::ScriptedAlerts alerts;
        alerts.Push(host::kAlertIdYes);
    }
    std::string sDisplay = getenv("DISPLAY") ? getenv("DISPLAY") : "";
    std::string sWayland = getenv("WAYLAND_DISPLAY") ? getenv("WAYLAND_DISPLAY") : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    EXPECT_EQ(host::AlertHost::Show({ host::kAlertStop, host::kAlertOk, "Start-up failed", "No archive." }),
        host::kAlertIdOk);
    EXPECT_EQ(
        host::AlertHost::Show({ host::kAlertNote, host::kAlertOkCancel, "Save?", "" }), host::kAlertIdCancel);
    EXPECT_EQ(
        host::AlertHost::Show({ host::kAlertCaution, host::kAlertYesNo, "Quit?", "" }), host::kAlertIdNo);
    if (!sDisplay.empty())
        setenv("DISPLAY", sDisplay.c_str(), 1);
    if (!sWayland.empty())
        setenv("WAYLAND_DISPLAY", sWayland.c_str(), 1);
}
