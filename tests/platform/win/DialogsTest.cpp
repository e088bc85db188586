// Message boxes and modal dialogs through the scripted alert and dialog responders: the flag words'
// buttons and answers, the order a dialog procedure is called in, what ends a dialog, and the
// dialog-item calls.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/host/AlertHost.h"
#include "platform/host/fake/ScriptedAlerts.h"
#include "platform/host/DialogHost.h"
#include "platform/host/fake/ScriptedDialogs.h"
#include "platform/win/Dialogs.h"

using host::ScriptedAlerts;
using host::ScriptedDialogs;

TEST(MessageBox, FlagsChooseKindAndButtonsAndTheAnswerIsTheButtonPlusFiveForShapesTwoToFive)
{
    struct {
        int nFlags;
        int nPress; // the button the responder presses, as the alert host answers
        host::AlertKind nKind;
        host::AlertButtons nButtons;
        int nResult;
    } kCases[] = {
        { 0x24, host::kAlertIdYes, host::kAlertCaution, host::kAlertYesNo, IDYES },
        { 0x24, host::kAlertIdNo, host::kAlertCaution, host::kAlertYesNo, IDNO },
        { 0x30, host::kAlertIdOk, host::kAlertNote, host::kAlertOk, IDOK },
        { 0x11, host::kAlertIdOk, host::kAlertStop, host::kAlertOkCancel, IDOK },
        { 0x11, host::kAlertIdCancel, host::kAlertStop, host::kAlertOkCancel, IDCANCEL },
        { 0x00, host::kAlertIdOk, host::kAlertNote, host::kAlertOk, IDOK },
        { 0x40, host::kAlertIdOk, host::kAlertPlain, host::kAlertOk, IDOK },
        { 0x70, host::kAlertIdOk, host::kAlertPlain, host::kAlertOk, IDOK }, // 0x40 wins
        { 0x22, host::kAlertIdOk, host::kAlertCaution, host::kAlertOkCancel, IDYES },
        { 0x03, host::kAlertIdCancel, host::kAlertNote, host::kAlertOkCancel, IDNO },
        { 0x15, host::kAlertIdOk, host::kAlertStop, host::kAlertOkCancel, IDYES },
        { 0x05, host::kAlertIdCancel, host::kAlertNote, host::kAlertOkCancel, IDNO },
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.nFlags);
        ScriptedAlerts alerts;
        alerts.Push(c.nPress);
        EXPECT_EQ(MessageBox(nullptr, "The explanation", "The message", c.nFlags), c.nResult);
        ASSERT_EQ(alerts.Asked().size(), 1u);
        EXPECT_EQ(alerts.Asked()[0].m_nKind, c.nKind);
        EXPECT_EQ(alerts.Asked()[0].m_nButtons, c.nButtons);
        EXPECT_EQ(alerts.Asked()[0].m_sCaption, "The message");
        EXPECT_EQ(alerts.Asked()[0].m_sText, "The explanation");
    }
    // Over-long texts are cut, and a closed box answers as its cancel button.
    ScriptedAlerts alerts;
    std::string sLong(300, 'x');
    EXPECT_EQ(MessageBox(nullptr, sLong.c_str(), sLong.c_str(), 0x04), IDNO);
    EXPECT_EQ(alerts.Asked()[0].m_sText.size(), 255u);
    EXPECT_EQ(alerts.Asked()[0].m_sCaption.size(), 255u);
}

namespace {

struct Call {
    int nMsg;
    WPARAM wParam;
    LPARAM lParam;
};
std::vector<Call> s_calls;
// What the procedure answers a control hit on each id with, and the result it sets.
int s_nEndOnId = 1;
int s_nEndResult = 5;

int RecordingProc(OpaqueWindowPtr* window, int msg, WPARAM wParam, LPARAM lParam)
{
    s_calls.push_back({ msg, wParam, lParam });
    if (msg == WM_INITDIALOG) {
        SetDlgItemText(window, 1001, "How many?");
        SetDlgItemText(window, 1002, "42");
        return 1;
    }
    if (msg == WM_COMMAND && (int)wParam == 9000) {
        EndDialog(window, 77); // a command: the dialog stays open
        return 1;
    }
    if (msg == WM_COMMAND && (int)wParam == s_nEndOnId) {
        EndDialog(window, s_nEndResult);
        return 1;
    }
    return 0;
}

class Dialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        s_calls.clear();
        s_nEndOnId = 1;
        s_nEndResult = 5;
    }
    std::vector<int> Messages() const
    {
        std::vector<int> out;
        for (const Call& c : s_calls)
            out.push_back(c.nMsg);
        return out;
    }
    ScriptedDialogs m_dialogs;
};

} // namespace

TEST_F(Dialogs, TheProcedureSeesInitFirstAndDestroyLastAndAHitThatReturnsNonZeroEnds)
{
    m_dialogs.Hit(2); // not ended: the procedure returns 0 for Cancel
    m_dialogs.Hit(1);
    EXPECT_EQ(DialogBox(nullptr, "GET_NUMBER", nullptr, RecordingProc), 5);
    EXPECT_EQ(Messages(), (std::vector<int> { WM_INITDIALOG, WM_COMMAND, WM_COMMAND, WM_DESTROY }));
    EXPECT_EQ(s_calls[0].wParam, 0u);
    EXPECT_EQ(s_calls[0].lParam, 0);
    EXPECT_EQ(s_calls[1].wParam, 2u);
    EXPECT_EQ(s_calls[1].lParam, host::kPartButton);
    EXPECT_EQ(s_calls[2].wParam, 1u);
    EXPECT_EQ(s_calls[3].wParam, 0u);
    // What the player saw: the texts the procedure set while opening.
    ASSERT_EQ(m_dialogs.GetShown().size(), 1u);
    EXPECT_EQ(m_dialogs.GetShown()[0].sName, "GET_NUMBER");
    EXPECT_EQ(m_dialogs.GetShown()[0].TextOf(1001), "How many?");
    EXPECT_EQ(m_dialogs.GetShown()[0].TextOf(1002), "42");
    EXPECT_EQ(m_dialogs.GetUnfinished(), 0);
}

TEST_F(Dialogs, EndDialogFromACommandLeavesTheDialogOpenUntilAHit)
{
    m_dialogs.Command(9000);
    m_dialogs.Hit(1002); // a field takes no clicks: no hit
    m_dialogs.Hit(2); // answered 0: still open
    s_nEndOnId = 1;
    s_nEndResult = 12;
    m_dialogs.Hit(1);
    EXPECT_EQ(DialogBox(nullptr, "GET_NUMBER", nullptr, RecordingProc), 12);
    EXPECT_EQ(
        Messages(), (std::vector<int> { WM_INITDIALOG, WM_COMMAND, WM_COMMAND, WM_COMMAND, WM_DESTROY }));
    EXPECT_EQ(s_calls[1].wParam, 9000u);
    EXPECT_EQ(s_calls[1].lParam, 0);
    EXPECT_EQ(m_dialogs.GetPendingSteps(), 0u);

    // A result set only by a command, with the dialog then closed without a hit, is what comes back.
    s_calls.clear();
    m_dialogs.Command(9000);
    EXPECT_EQ(DialogBox(nullptr, "GET_NUMBER", nullptr, RecordingProc), 77);
    EXPECT_EQ(m_dialogs.GetUnfinished(), 1);
    // Nothing set at all.
    EXPECT_EQ(DialogBox(nullptr, "GET_NUMBER", nullptr, RecordingProc), kModalNoResult);
}

TEST_F(Dialogs, DialogsThatCannotRunAnswerMinusOneWithoutCallingTheProcedure)
{
    EXPECT_EQ(DialogBox(nullptr, "GET_NUMBER", nullptr, nullptr), -1);
    EXPECT_EQ(DialogBox(nullptr, "NO_SUCH_DIALOG", nullptr, RecordingProc), -1);
    EXPECT_EQ(DialogBox(nullptr, nullptr, nullptr, RecordingProc), -1);
    m_dialogs.FailNextOpen();
    EXPECT_EQ(DialogBox(nullptr, "GET_STRING", nullptr, RecordingProc), -1);
    EXPECT_TRUE(s_calls.empty());
    EXPECT_TRUE(m_dialogs.GetShown().empty());
}

namespace {

OpaqueWindowPtr* s_pWindow = nullptr;

int ItemsProc(OpaqueWindowPtr* window, int msg, WPARAM wParam, LPARAM)
{
    if (msg == WM_INITDIALOG) {
        s_pWindow = window;
        SetWindowText(window, "Name, please");
        SetDlgItemText(window, 1021, "0123456789");
        SetCheckBoxValue(window, 1001, 7); // a static text has a value too; it is only shown
        return 1;
    }
    if (msg == WM_COMMAND && wParam == 1) {
        EndDialog(window, 1);
        return 1;
    }
    return 0;
}

} // namespace

TEST_F(Dialogs, ItemCallsReadAndWriteTheRunningDialogsControls)
{
    // The procedure's window outlives nothing: the checks run inside a step of the script, so they
    // are made from the procedure itself through a command.
    struct Checks {
        static int Proc(OpaqueWindowPtr* window, int msg, WPARAM wParam, LPARAM lParam)
        {
            if (msg == WM_COMMAND && wParam == 8000) {
                char buf[4];
                EXPECT_EQ(GetDlgItemText(window, 1021, buf, 4), 3);
                EXPECT_STREQ(buf, "012");
                char big[32];
                EXPECT_EQ(GetDlgItemText(window, 1021, big, sizeof(big)), 10);
                EXPECT_EQ(GetDlgItemText(window, 4242, big, sizeof(big)), -1);
                EXPECT_EQ(GetDlgItemText(window, 1021, nullptr, 4), -1);
                EXPECT_NE(GetDlgItem(window, 1021), nullptr);
                EXPECT_EQ(GetDlgItem(window, 4242), nullptr);
                EXPECT_EQ(GetDialogControlValue(window, 1001), 2); // mixed
                SetCheckBoxValue(window, 1001, 1);
                EXPECT_EQ(GetDialogControlValue(window, 1001), 1);
                SetCheckBoxValue(window, 1001, 0);
                EXPECT_EQ(GetDialogControlValue(window, 1001), 0);
                ToggleDialogItem(window, 1001);
                EXPECT_EQ(GetDialogControlValue(window, 1001), 1);
                SetOtherValue(window, 1001, -3);
                EXPECT_EQ(GetDialogControlValue(window, 1001), -3);

                int translated = 0;
                SetDlgItemInt(window, 1021, -250);
                EXPECT_EQ(GetDlgItemInt(window, 1021, &translated, 1), -250);
                EXPECT_EQ(translated, 1);
                translated = 9;
                SetDlgItemText(window, 1021, "");
                EXPECT_EQ(GetDlgItemInt(window, 1021, &translated, 1), 0);
                EXPECT_EQ(translated, 9); // untouched when there is no text
                SetDlgItemText(window, 1021, "x7");
                EXPECT_EQ(GetDlgItemInt(window, 1021, &translated, 0), 0);
                EXPECT_EQ(translated, 1);
                EXPECT_EQ(GetDlgItemInt(window, 1021, nullptr, 0), 0);

                ControlRef ref = nullptr;
                EXPECT_EQ(GetDialogControlWithSig(window, 0, 1021, &ref), 0);
                EXPECT_EQ(GetDialogControlWithSig(window, 0x31313131, 1021, &ref), errUnknownControl);
                EXPECT_EQ(GetDialogControl(window, 1021, &ref), 0);
                EXPECT_EQ(ref, GetDlgItem(window, 1021));

                // A disabled button takes no hit from the player.
                EnableDialogControl(window, 1, false);
                return 1;
            }
            if (msg == WM_COMMAND && wParam == 8001) {
                EnableDialogControl(window, 1, true);
                return 1;
            }
            return ItemsProc(window, msg, wParam, lParam);
        }
    };
    m_dialogs.Command(8000);
    m_dialogs.Hit(1); // disabled: nothing happens
    m_dialogs.Command(8001);
    m_dialogs.Type(1021, "typed");
    m_dialogs.Hit(1);
    EXPECT_EQ(DialogBox(nullptr, "GET_STRING", nullptr, Checks::Proc), 1);
    ASSERT_EQ(m_dialogs.GetShown().size(), 1u);
    EXPECT_EQ(m_dialogs.GetShown()[0].sTitle, "Name, please");
    EXPECT_EQ(m_dialogs.GetShown()[0].TextOf(1021), "0123456789");
    EXPECT_EQ(m_dialogs.GetPendingSteps(), 0u);

    // Once the dialog has ended, its handle is no dialog any more; neither is the game window's.
    char buf[8];
    EXPECT_EQ(GetDlgItemText(s_pWindow, 1021, buf, sizeof(buf)), -1);
    EXPECT_EQ(GetDlgItem(reinterpret_cast<OpaqueWindowPtr*>(0x1000), 1), nullptr);
    SetDlgItemText(s_pWindow, 1021, "ignored");
}

namespace {

int s_nOuterResultSeen = 0;

int InnerProc(OpaqueWindowPtr* window, int msg, WPARAM wParam, LPARAM)
{
    if (msg == WM_COMMAND && wParam == 1) {
        EndDialog(window, 3);
        return 1;
    }
    return 0;
}

int OuterProc(OpaqueWindowPtr* window, int msg, WPARAM wParam, LPARAM)
{
    if (msg == WM_COMMAND && wParam == 1014) {
        EndDialog(window, 9);
        s_nOuterResultSeen = DialogBox(nullptr, "GET_NUMBER", nullptr, InnerProc);
        return 0;
    }
    if (msg == WM_COMMAND && wParam == 2)
        return 1; // ends with the result set before the inner dialog
    return 0;
}

} // namespace

TEST_F(Dialogs, ADialogOpenedFromAProcedureKeepsTheOuterDialogsResultAndProcedure)
{
    m_dialogs.Hit(1014);
    m_dialogs.Hit(1); // the inner dialog's OK
    m_dialogs.Hit(2); // the outer dialog's Quit
    EXPECT_EQ(DialogBox(nullptr, "STARTUP_OPTIONS", nullptr, OuterProc), 9);
    EXPECT_EQ(s_nOuterResultSeen, 3);
    EXPECT_EQ(theDProc, nullptr);
}

namespace {

int RadioProc(OpaqueWindowPtr* window, int msg, WPARAM wParam, LPARAM)
{
    if (msg == WM_INITDIALOG) {
        SetCheckBoxValue(window, 1002, 1);
        return 1;
    }
    if (msg == WM_COMMAND && wParam == 1) {
        EndDialog(window,
            GetDialogControlValue(window, 1002) * 100 + GetDialogControlValue(window, 1004) * 10
                + GetDialogControlValue(window, 1010));
        return 1;
    }
    return 0;
}

} // namespace

TEST_F(Dialogs, ClicksFlipCheckBoxesAndChooseOneRadioOfAGroup)
{
    m_dialogs.Hit(1004);
    m_dialogs.Hit(1010);
    m_dialogs.Hit(1010);
    m_dialogs.Hit(1010);
    m_dialogs.Hit(1);
    EXPECT_EQ(DialogBox(nullptr, "STARTUP_OPTIONS", nullptr, RadioProc), 11); // windowed, 16-bit on
    EXPECT_EQ(m_dialogs.GetShown()[0].ValueOf(1002), 1);
    EXPECT_EQ(m_dialogs.GetShown()[0].ValueOf(1004), 0);
}
