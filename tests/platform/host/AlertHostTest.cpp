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

// SDL's box draws every line as given, so a long message is broken into lines that fit: at spaces,
// a word longer than a line where the line ends (never inside a UTF-8 character), the message's own
// line breaks kept; put together again, the lines are the message.
TEST(AlertHost, ALongMessageIsBrokenIntoLinesThatFit)
{
    const struct {
        const char* text;
        size_t columns;
        const char* wrapped;
    } cases[] = {
        { "short", 10, "short" },
        { "one two three four", 9, "one two\nthree\nfour" },
        { "caption\n\nthe text below it", 8, "caption\n\nthe text\nbelow it" },
        { "/a/very/long/path/x.dat is missing", 10, "/a/very/lo\nng/path/x.\ndat is\nmissing" },
        { "\xc3\xa9\xc3\xa9\xc3\xa9", 3, "\xc3\xa9\n\xc3\xa9\n\xc3\xa9" },
        { "", 5, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(host::WrapAlertText(c.text, c.columns), c.wrapped) << c.text;

    std::string message = "Lexitrope 2 cannot read its phrases: /nonexistent/x.dat is missing. Start it with "
                          "--phrases naming a phrase database, or without --phrases for the phrases of your own "
                          "folder.";
    std::string wrapped = host::WrapAlertText(message, host::kAlertColumns);
    size_t at = 0, lines = 0;
    while (at <= wrapped.size()) {
        size_t end = wrapped.find('\n', at);
        size_t length = (end == std::string::npos ? wrapped.size() : end) - at;
        EXPECT_LE(length, host::kAlertColumns);
        lines++;
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    EXPECT_GE(lines, 3u);
}
