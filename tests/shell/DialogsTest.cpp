// The dialog shortcuts: what each opens (title, body, buttons, sizes, id), the one-dialog rule, the
// connection check before a web address opens, the about text and the newsletter post rules.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/shell/BaseState.h"
#include "game/shell/Dialogs.h"
#include "game/kit/GameMgrOptions.h"
#include "game/shell/MessageBoxState.h"
#include "game/kit/ShellGlobals.h"
#include "game/shell/StateMgr.h"
#include "lib/info/QorInfo.h"
#include "platform/host/LinkOpener.h"
#include "platform/host/fake/ScriptedLinks.h"

namespace {

// Adds nothing to CBaseState. It gives the state manager an ordinary screen beneath the dialogs,
// so BoxOpen() is false until a box opens, and popping a box has something to return to.
class CPlainScreen : public CBaseState { };

// Passed to g_StateMgr.Init() as the screen maker. It builds the title alone and answers nullptr
// for every other id, yet the message, net-check and no-net states still open in these tests, so
// nullptr leaves the choice to the manager rather than failing.
CQorGameState* MakePlain(UINT id, int, void*, UINT)
{
    return id == STATE_TITLE ? new CPlainScreen : nullptr;
}

class Dialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The texts are loaded from memory, so the tests need no data files. DLGTEST_NOSUCHKEY is
        // left out on purpose for the missing-key row. MSG_ABOUT holds %s, %% and a stray %d to
        // pin what the about box fills in.
        const char* info = "[string]\nID=DLGTEST_TITLE\nval=Question time\n"
                           "[string]\nID=DLGTEST_BODY\nval=Really go?\n"
                           "[string]\nID=MSG_ABOUT\nval=Lexitrope %s, 100%% ours %d\n"
                           "[string]\nID=QIS_ERROR_CANTLAUNCHWEBLINK\nval=No browser.\n";
        ASSERT_TRUE(g_QorInfo.LoadFromBuf(info, (long)strlen(info)));
        ASSERT_TRUE(g_StateMgr.Init(MakePlain));
        ASSERT_TRUE(g_StateMgr.SetState(STATE_TITLE, 0, nullptr, BASESTATE_NOLOAD));
        // These are process-wide globals, so a pass or an address left by one test would change
        // what the next one sees. TearDown() clears them again for the tests that follow.
        g_bAlwaysNetConnected = g_bAlreadyCheckedAndPassed = false;
        g_sNetCheckUrl[0] = '\0';
    }
    void TearDown() override
    {
        g_StateMgr.Term();
        g_bAlwaysNetConnected = g_bAlreadyCheckedAndPassed = false;
        g_sNetCheckUrl[0] = '\0';
        g_bDoEmailCapture = g_bDidEmailDlg = g_bEmailPosted = false;
        g_sEmail[0] = '\0';
    }
    bool BoxOpen() { return g_StateMgr.GetCurStateID() == STATE_MESSAGEBOX; }
    // A fatal assert in a helper returns from the helper only; the calling test runs on after a
    // failed pop.
    void Close() { ASSERT_TRUE(g_StateMgr.PopState()); }
};

} // namespace

TEST_F(Dialogs, EachShortcutOpensItsBox)
{
    // One row for each shortcut. The lambdas capture nothing, so they convert to plain function
    // pointers, and the arguments must be written inside each one.
    struct {
        const char* name;
        void (*open)();
        int id;
        const char* title;
        // True where the shortcut takes no title and the default header picture's name is used;
        // false where a title is given, as a key or as raw text.
        bool titleIsImage;
        const char* body;
        // Button types, not the indexes the box stores. A b2 of 0 means the box has no second
        // button.
        int b1, b2, size;
        bool darken;
    } rows[] = {
        { "qnf message", [] { Dlg_DoQnfMessage("DLGTEST_BODY", true, 7); }, 7,
            "GAME_MESSAGEBOXHEADERS_DEFAULT", true, "Really go?", MB_OK, 0, 21, true },
        { "missing key", [] { Dlg_DoQnfMessage("DLGTEST_NOSUCHKEY", false, 8); }, 8,
            "GAME_MESSAGEBOXHEADERS_DEFAULT", true, "", MB_OK, 0, 21, false },
        { "qnf titled", [] { Dlg_DoQnfMessageWithTitle("DLGTEST_TITLE", "DLGTEST_BODY", false, 9); }, 9,
            "Question time", false, "Really go?", MB_OK, 0, 21, false },
        { "qnf titled sized",
            [] { Dlg_DoQnfMessageWithTitleAndSize("DLGTEST_TITLE", "DLGTEST_BODY", 15, false, 10); }, 10,
            "Question time", false, "Really go?", MB_OK, 0, 15, false },
        { "qnf yes/no", [] { Dlg_DoQnfYesNo("DLGTEST_BODY", true, 11); }, 11,
            "GAME_MESSAGEBOXHEADERS_DEFAULT", true, "Really go?", MB_YES, MB_NO, 21, true },
        { "custom buttons",
            [] {
                // The last argument is the body's font size, 18 here; the shortcuts without a size
                // argument come out at 21, and the about box at 17.
                Dlg_DoQnfYesNoWithCustomButtons("DLGTEST_BODY", false, 12, MB_CONTINUEGAME, MB_NEWGAME, 18);
            },
            12, "GAME_MESSAGEBOXHEADERS_DEFAULT", true, "Really go?", MB_CONTINUEGAME, MB_NEWGAME, 18,
            false },
        { "qnf yes/no titled", [] { Dlg_DoQnfYesNoWithTitle("DLGTEST_TITLE", "DLGTEST_BODY", false, 13); },
            13, "Question time", false, "Really go?", MB_YES, MB_NO, 21, false },
        { "raw", [] { Dlg_DoRawMessage("As it is", false, 14); }, 14, "GAME_MESSAGEBOXHEADERS_DEFAULT", true,
            "As it is", MB_OK, 0, 21, false },
        { "raw yes/no", [] { Dlg_DoRawYesNo("Sure?", true, 15); }, 15, "GAME_MESSAGEBOXHEADERS_DEFAULT", true,
            "Sure?", MB_YES, MB_NO, 21, true },
        { "raw yes/no titled", [] { Dlg_DoRawYesNoWithTitle("Mine", "Sure?", false, 16); }, 16, "Mine", false,
            "Sure?", MB_YES, MB_NO, 21, false },
        { "about", [] { Dlg_DoAbout(); }, 42064, "GAME_MESSAGEBOXHEADERS_DEFAULT", true,
            "Lexitrope v2.0.0, 100% ours %d", MB_OK, 0, 17, true },
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        r.open();
        // Must stop the test on failure: the fields read below are static, so with no box open
        // they could still hold the previous row's values and mislead.
        ASSERT_TRUE(BoxOpen());
        EXPECT_EQ(CMessageBoxState::m_nID, r.id);
        EXPECT_STREQ(CMessageBoxState::m_sTitleText, r.title);
        EXPECT_EQ(CMessageBoxState::m_bTitleTextIsImageName, r.titleIsImage);
        EXPECT_STREQ(CMessageBoxState::m_sBodyText, r.body);
        // m_nButton1 holds an index, so it is turned into a button type before it is compared with
        // the row.
        EXPECT_EQ(CMessageBoxState::ButtonIndexToButtonType(CMessageBoxState::m_nButton1), r.b1);
        EXPECT_EQ(CMessageBoxState::ButtonIndexToButtonType(CMessageBoxState::m_nButton2), r.b2);
        EXPECT_EQ(CMessageBoxState::m_nBodyFontSize, r.size);
        EXPECT_EQ(CMessageBoxState::m_bDoDarken, r.darken);
        // While it is open, no other opens.
        Dlg_DoRawMessage("other", false, 99);
        // No row uses id 99, so finding the row's own id shows that the second call left the open
        // box's data alone.
        EXPECT_EQ(CMessageBoxState::m_nID, r.id);
        Close();
    }
    // A null body opens nothing, unlike the missing key above, which opens a box with an empty
    // body.
    Dlg_DoRawMessage(nullptr, false, 1);
    EXPECT_FALSE(BoxOpen());
}

TEST_F(Dialogs, AWebAddressOpensOnceTheMachineIsKnownOnline)
{
    // Takes the browser's place while it is in scope: it records each address in order and reports
    // m_bResult as the outcome of opening it.
    host::ScriptedLinks links;
    links.m_bResult = true;
    Dlg_DoNetCheck("");
    Dlg_DoNetCheck(nullptr);
    EXPECT_TRUE(links.Opened().empty());
    EXPECT_STREQ(g_sNetCheckUrl, "");

    // Not yet checked: the check's box opens (the test answers for it), nothing opens in the browser.
    Dlg_DoNetCheck("https://example.org/a");
    // The address waits in this global because the exit handlers receive only the button pressed.
    // That is how MB_YES further down still opens address "a".
    EXPECT_STREQ(g_sNetCheckUrl, "https://example.org/a");
    EXPECT_TRUE(links.Opened().empty());
    EXPECT_EQ(g_StateMgr.GetCurState()->GetID(), (UINT)STATE_NETCHECK);
    // The test pops the box and then calls the exit handler itself, playing the part of the
    // dialog's own closing.
    g_StateMgr.PopState();
    // The check failed: the no-connection box opens; the player declined it: still nothing.
    Dlg_OnNetCheckExit(MB_CANCEL);
    EXPECT_EQ(g_StateMgr.GetCurState()->GetID(), (UINT)STATE_NONET);
    g_StateMgr.PopState();
    Dlg_OnNoNetExit(MB_NO);
    EXPECT_TRUE(links.Opened().empty());
    // Opening anyway counts as a pass for the rest of the run.
    Dlg_OnNoNetExit(MB_YES);
    Dlg_DoNetCheck("https://example.org/b");
    // The whole list is compared, so the refusals above added nothing: "a" comes from the MB_YES
    // answer, and "b" went straight through on the pass that answer recorded.
    EXPECT_EQ(
        links.Opened(), (std::vector<std::string> { "https://example.org/a", "https://example.org/b" }));
    EXPECT_TRUE(g_bAlreadyCheckedAndPassed);

    // Always connected: at once, and the no-connection dialog never opens.
    g_bAlreadyCheckedAndPassed = false;
    g_bAlwaysNetConnected = true;
    Dlg_DoNetCheck("https://example.org/c");
    EXPECT_EQ(links.Opened().back(), "https://example.org/c");
    Dlg_DoNoNet();
    EXPECT_FALSE(BoxOpen());

    // A browser that cannot start says so in box 42064.
    links.m_bResult = false;
    Dlg_DoNetCheck("https://example.org/d");
    ASSERT_TRUE(BoxOpen());
    // The about box uses the same id, so the body text is what tells this box apart.
    EXPECT_EQ(CMessageBoxState::m_nID, 42064);
    EXPECT_STREQ(CMessageBoxState::m_sBodyText, "No browser.");
    Close();
}

TEST_F(Dialogs, TheNewsletterAddressIsPostedOnlyOnSubmit)
{
    Dlg_DoEmailCapture();
    // With g_bDoEmailCapture off the call returns without marking the question as asked, so the
    // same call can still ask once the flag is on.
    EXPECT_FALSE(g_bDidEmailDlg) << "the edition does not ask";
    g_bDoEmailCapture = true;
    Dlg_DoEmailCapture();
    EXPECT_TRUE(g_bDidEmailDlg);

    snprintf(g_sEmail, sizeof(g_sEmail), "%s", "player@example.org");
    // Copied through "%s", so the %s and %n inside the template stay in it as plain text.
    snprintf(g_sEmailPostString, sizeof(g_sEmailPostString), "%s", "email=%s&x=%n");
    Dlg_OnEmailCaptureExit(MB_DLGNOTHANKS);
    EXPECT_FALSE(g_bEmailPosted);
    // The post queue is not running, so the submit cannot be queued: a later submit tries again.
    Dlg_OnEmailCaptureExit(MB_DLGSUBMIT);
    EXPECT_FALSE(g_bEmailPosted);
}
