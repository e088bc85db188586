// The online dialogs on a running engine and application frame: working boxes on the fake clock (a
// failed start, Escape, the time-out, the animation), the tell-a-friend exchange with its escaping
// checked on the wire, the entry dialogs' limits and paste, the net-check box against a closed port
// and the phrase download dialog against the game's own server.
#include "ShellTestEnv.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ServerApp.h"
#include "game/kit/GameMgrOptions.h"
#include "game/kit/ShellGlobals.h"
#include "game/kit/Sounds.h"
#include "game/kit/UtilsSprites.h"
#include "game/kit/User.h"
#include "core/web/QorEncrypt.h"
#include "game/online/QorServerPost.h"
#include "game/online/PhraseServer.h"
#include "game/puzzle/PhraseMgr.h"
#include "game/shell/Dialogs.h"
#include "game/shell/DownloadState.h"
#include "game/shell/EntryDialogs.h"
#include "game/shell/NetCheckStates.h"
#include "game/shell/StateMgr.h"
#include "game/shell/TellFriendState.h"
#include "game/shell/TitleState.h"
#include "game/shell/WorkingNetCommBaseState.h"
#include "game/shell/WorkingPartyStates.h"
#include "game/online/PartyComm.h"
#include "lib/framework/QorGameApp.h"
#include "lib/framework/QorGameMgr.h"
#include "lib/framework/QorGameWnd.h"
#include "peers/HttpTestPeer.h"
#include "platform/host/EventHost.h"
#include "platform/host/HostEvent.h"
#include "platform/host/Clipboard.h"
#include "platform/host/HttpStream.h"
#include "platform/host/fake/FakeWindow.h"
#include "platform/host/fake/ScriptedEvents.h"
#include "std/HostClock.h"
#include "platform/host/fake/FakeClock.h"
#include "support/TestEnv.h"

using lextest::HttpPeerReply;
using lextest::HttpPeerRequest;

namespace {

// The id of the state at the bottom of the stack. Dialogs are pushed on top of it, so finding this
// id on the current state again means that the dialog has closed.
const UINT kTestScreen = 100;
const std::string kKeyFile = std::string(LEX_SOURCE_DIR) + "/data/online/scrambler.key";
// What the test screen was told, in order of arrival. SetUp empties it once per test, so within a
// test a line from an earlier dialog is still there when a later one is checked.
std::vector<std::string> s_log;

// Lies under the dialogs and records what reaches it: the result command a dialog posts and the id
// handed over when one is popped. It claims to have handled both.
class CTestScreen : public CBaseState {
public:
    bool OnRePaint(bool) override { return true; }
    // The first argument is not recorded; a line holds the command id and the parameter in
    // decimal. A dialog's answer is often in the parameter, so "Cmd <result id> <button id>" shows
    // both which dialog answered and how.
    bool OnCommand(WORD, DWORD id, LPARAM param) override
    {
        s_log.push_back("Cmd " + std::to_string(id) + " " + std::to_string((long)param));
        return true;
    }
    bool OnPop(UINT id) override
    {
        s_log.push_back("Pop " + std::to_string(id));
        return true;
    }
};

// Makes the bottom screen and gives null for other ids. The dialogs in these tests open even so,
// so they do not come from this function.
CQorGameState* MakeTestScreen(UINT id, int, void*, UINT)
{
    return id == kTestScreen ? new CTestScreen : nullptr;
}

// Hands frames, commands and keys from the application frame to whichever state is current at that
// moment. With no current state it answers false instead of calling through null.
class CRoutingMgr : public CQorGameMgr {
public:
    CQorGameState* Cur() { return g_StateMgr.GetCurState(); }
    bool OnUpdate() override { return Cur() && Cur()->OnUpdate(); }
    bool OnCommand(WORD n, DWORD id, LPARAM p) override { return Cur() && Cur()->OnCommand(n, id, p); }
    bool OnKeyDown(int ch, LONG key) override { return Cur() && Cur()->OnKeyDown(ch, key); }
};

class CTestApp : public CQorGameApp {
public:
    CQorGameMgr* OnCreateGameManager() override { return new CRoutingMgr; }
};

// Brings up the application on a fake window with the test screen as the current state. Tests then
// push a dialog, drive it by keys or direct commands, and read the outcome from globals, static
// members and the log, because the dialog object is no longer current once it has closed.
class OnlineDialogs : public shelltest::ShellKezTest {
protected:
    void SetUp() override
    {
        shelltest::ShellKezTest::SetUp();
        s_log.clear();
        m_screen.SetScreenSize(1920, 1080);
        // The fake window and the scripted events are set before Init, so that the application
        // starts on them.
        CQorGameWnd::SetHostWindow(&m_screen);
        CQorGameWnd::SetEventSource(&m_input);
        ASSERT_TRUE(m_app.Init(nullptr, "Test", "TESTAPP", nullptr, kQorAppWindowed | kQorAppCentred, 1024, 768));
        // The focus event goes through the event loop as a host event would, so the application
        // counts as active before the first state is set.
        host::HostEvent focus = host::MakeEvent(host::kEventFocus);
        focus.bActive = true;
        QorEventLoop().Send(focus);
        g_hWnd = CQorGameWnd::GetGameWnd()->GetHandle();
        // One-colour pictures for the box and its animation: name, frame number, width, height and
        // colour. The animation has frames 1 to 5, the range that the animation check below steps
        // through.
        Solid("GAME_MESSAGEBOXES", 1, 400, 200, shelltest::Rgb(200, 200, 200));
        Solid("GAME_WORKING", 1, 300, 150, shelltest::Rgb(100, 100, 200));
        for (int f = 1; f <= 5; ++f)
            Solid("GAME_WORKING_ANIMATION", f, 20, 20, shelltest::Rgb(40 * f, 0, 0));
        // The tests that start a game server give it this same key file, so both ends work with
        // one key.
        ASSERT_TRUE(QorEncryptLoadKeyFile(kKeyFile.c_str()));
        ASSERT_TRUE(g_StateMgr.Init(MakeTestScreen));
        // The bottom screen must be current before a dialog is pushed: it receives the results,
        // and FramesUntilClosed waits for it to come back.
        ASSERT_TRUE(g_StateMgr.SetState(kTestScreen, 0, nullptr, 0));
    }
    // Runs after a failed ASSERT in a test body too, so the shared settings are put back here. The
    // states end first, while the application they run in still exists.
    void TearDown() override
    {
        g_StateMgr.Term();
        m_app.Term();
        g_hWnd = nullptr;
        // The window class holds pointers to members of this fixture, which are destroyed after
        // TearDown. They are cleared once the application has ended and no longer needs them.
        CQorGameWnd::SetHostWindow(nullptr);
        CQorGameWnd::SetEventSource(nullptr);
        // The connect override and the host names are process-wide and would otherwise carry over
        // into the next test.
        host::CHttpStream::SetConnectOverride("");
        snprintf(g_sPartyServerHost, sizeof(g_sPartyServerHost), "localhost");
        g_sTellFriendServerHost[0] = 0;
        shelltest::ShellKezTest::TearDown();
    }
    // Lets posted messages arrive without waiting for time to pass. Several passes are made so
    // that a message posted while another is being handled can arrive as well.
    void Deliver()
    {
        for (int i = 0; i < 4; i++)
            QorEventLoop().RunFor(0);
    }
    // Takes a Mac key code and the character it gives: 53 and 27 for Escape, 36 and 13 for Enter,
    // 48 and 9 for Tab. The event travels through the loop and the routing manager, whereas Char
    // calls the current state directly.
    void Key(BYTE mac, BYTE ch) { QorEventLoop().Send(host::MakeKey(host::kEventKeyDown, mac, ch, 0)); }
    void Char(char c) { g_StateMgr.GetCurState()->OnChar(c, 0); }
    CQorGameState* Cur() { return g_StateMgr.GetCurState(); }
    // Runs frames until the dialog is gone; false when it stays past the limit.
    bool FramesUntilClosed(int maxMs = 20000)
    {
        // Rounds are counted, not time: the default of 20000 gives 4000 rounds with a real sleep
        // of 5 ms in each, plus the time the updates take. The sleep gives network answers real
        // time to arrive. A fake clock set by the caller is not advanced here.
        for (int i = 0; i < maxMs / 5; ++i) {
            if (Cur() && Cur()->GetID() == kTestScreen)
                return true;
            Cur()->OnUpdate();
            Deliver();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Looks once more, since the dialog may have closed in the last round.
        return Cur() && Cur()->GetID() == kTestScreen;
    }
    // Compares whole lines anywhere in the log, without regard to order or number.
    bool Logged(const std::string& line)
    {
        for (auto& l : s_log)
            if (l == line)
                return true;
        return false;
    }

    host::CFakeWindow m_screen;
    host::CScriptedEvents m_input;
    // Declared after the window and the events it uses, so it is destroyed before them.
    CTestApp m_app;
};

TEST_F(OnlineDialogs, WorkingBoxesStartFailEscapeTimeOutAndAnimate)
{
    {
        // No host set: the start fails, the box closes on the next frame with the error result.
        host::FakeClock clock(1000);
        g_sPartyServerHost[0] = 0;
        ASSERT_TRUE(g_StateMgr.PushState(STATE_WORKINGGENERATEQORID, 0, nullptr, 0));
        auto* box = dynamic_cast<CWorkingNetCommBaseState*>(Cur());
        ASSERT_NE(box, nullptr);
        // The failed start shows at once as the exiting state, but the box stays on the stack
        // until frames run. That leaves it open for the animation check, which calls the display
        // update directly.
        EXPECT_EQ(box->GetSubState(), CWorkingNetCommBaseState::SUBSTATE_EXITING);
        // The animation: the first frame shown is 1, then one step every 150 ms, 5 wraps to 1.
        std::vector<int> frames;
        // The clock stands at 1000 for the first round, which shows frame 1; the second call at
        // the same time changes nothing. At 1150 the frame is 2, at 1600 it is 5, at 1750 it wraps
        // to 1 and at 1900 it is 2.
        for (int i = 0; i < 7; ++i) {
            box->UpdateWorkingDisplay();
            frames.push_back(box->GetAnimationFrame());
            box->UpdateWorkingDisplay(); // too soon: no step
            clock.Advance(150);
        }
        EXPECT_EQ(frames, (std::vector<int> { 1, 2, 3, 4, 5, 1, 2 }));
        ASSERT_TRUE(FramesUntilClosed());
    }
    EXPECT_TRUE(Logged("Pop " + std::to_string(STATE_WORKINGGENERATEQORID)));
    // The result is a static member, so it can still be read after the box has been popped. A
    // failed start leaves no ID and does not count as cancelled.
    EXPECT_STREQ(CWorkingGenerateQorIDState::m_sQorID, "");
    EXPECT_FALSE(CWorkingGenerateQorIDState::GetCanceled());
    g_sAddEmail[0] = 0;
    ASSERT_TRUE(g_StateMgr.PushState(STATE_WORKINGADDEMAIL, 0, nullptr, 0));
    ASSERT_TRUE(FramesUntilClosed());
    EXPECT_TRUE(CWorkingAddEMailState::GetError());
    EXPECT_FALSE(CWorkingAddEMailState::GetCanceled());

    // A server that never answers.
    lextest::HttpTestPeer peer;
    // The peer takes the request and sends nothing back, so the box stays in its working state
    // until Escape or the time-out ends it.
    ASSERT_TRUE(peer.Start([](const HttpPeerRequest&) {
        HttpPeerReply r;
        r.kind = HttpPeerReply::SILENT;
        return r;
    }));
    // Connections go to the peer whatever host is named, so the name set next does not have to
    // resolve. It only has to be present for the start to succeed.
    host::CHttpStream::SetConnectOverride(peer.Address().c_str());
    snprintf(g_sPartyServerHost, sizeof(g_sPartyServerHost), "localhost.test");
    // Escape cancels: the reader sees cancelled.
    ASSERT_TRUE(g_StateMgr.PushState(STATE_WORKINGGENERATEQORID, 0, nullptr, 0));
    ASSERT_EQ(dynamic_cast<CWorkingNetCommBaseState*>(Cur())->GetSubState(), CWorkingNetCommBaseState::SUBSTATE_WORKING);
    Key(53, 27);
    Deliver();
    ASSERT_TRUE(FramesUntilClosed());
    EXPECT_TRUE(CWorkingGenerateQorIDState::GetCanceled());
    {
        // The time-out: cancelled by the box, but reported as an error.
        host::FakeClock clock(1000);
        ASSERT_TRUE(g_StateMgr.PushState(STATE_WORKINGGENERATEQORID, 0, nullptr, 0));
        // A frame at the starting time must leave the box open. The clock then moves to one
        // millisecond past thirty seconds, so the close that follows comes from the time-out.
        Cur()->OnUpdate();
        EXPECT_NE(Cur()->GetID(), kTestScreen);
        clock.Advance(30001);
        ASSERT_TRUE(FramesUntilClosed());
        EXPECT_FALSE(CWorkingGenerateQorIDState::GetCanceled());
        EXPECT_STREQ(CWorkingGenerateQorIDState::m_sQorID, "");
    }
}

// The three boxes build on each other: the first obtains an ID, the second ties an address to it,
// and the third asks for a recovery mail to that same address.
TEST_F(OnlineDialogs, IdentityBoxesAgainstTheGameServer)
{
    std::string dir = lextest::MakeTempDir("dialogserver");
    ServerSettings settings;
    // Port 0 lets the system choose a free one, so the address can be asked for only after Start.
    settings.m_nPort = 0;
    settings.m_sDataFile = dir + "/server.db";
    settings.m_sKeyFile = kKeyFile;
    CServerApp app;
    ASSERT_TRUE(app.Init(settings));
    ASSERT_TRUE(app.Start());
    host::CHttpStream::SetConnectOverride(app.Address().c_str());
    snprintf(g_sPartyServerHost, sizeof(g_sPartyServerHost), "localhost.test");
    // The game always has its install's guid by now; the server re-addresses only an ID issued to one.
    char savedGuid[sizeof(g_sAppGuid)];
    // TearDown does not restore the guid, so the old value is kept here and put back at the end of
    // the test.
    snprintf(savedGuid, sizeof(savedGuid), "%s", g_sAppGuid);
    snprintf(g_sAppGuid, sizeof(g_sAppGuid), "{6F1C2A8E-4B7D-4E21-9A3C-5D8E7F102B44}");

    ASSERT_TRUE(g_StateMgr.PushState(STATE_WORKINGGENERATEQORID, 0, nullptr, 0));
    ASSERT_TRUE(FramesUntilClosed());
    std::string id = CWorkingGenerateQorIDState::m_sQorID;
    EXPECT_EQ(id.size(), 16u);
    g_User.Init("Ann");
    // The later requests speak for the current user, so the new ID has to be stored there before
    // the address box opens.
    g_User.SetQorID(id.c_str());
    snprintf(g_sAddEmail, sizeof(g_sAddEmail), "ann@example.org");
    ASSERT_TRUE(g_StateMgr.PushState(STATE_WORKINGADDEMAIL, 0, nullptr, 0));
    ASSERT_TRUE(FramesUntilClosed());
    EXPECT_FALSE(CWorkingAddEMailState::GetError());
    snprintf(g_sGetStats, sizeof(g_sGetStats), "ann@example.org");
    ASSERT_TRUE(g_StateMgr.PushState(STATE_WORKINGSENDRECOVERYEMAIL, 0, nullptr, 0));
    ASSERT_TRUE(FramesUntilClosed());
    EXPECT_FALSE(CWorkingSendRecoveryEMailState::GetError());
    snprintf(g_sAppGuid, sizeof(g_sAppGuid), "%s", savedGuid);
    // The server's data file lies in this folder, so the server ends before the folder is removed.
    app.Term();
    lextest::RemoveTree(dir);
}

// Fills in the form, then runs the working box twice. Its first request asks the game's host for
// the mail server, and its second goes to the server named in that answer.
TEST_F(OnlineDialogs, TellAFriendTwoStepsWithTheValuesEscapedOnTheWire)
{
    lextest::HttpTestPeer peer;
    std::string checkReply;
    // The handler holds checkReply by reference, so the test can change the answer between
    // exchanges. Requests that do not begin with action=decrypt are taken as the mail request and
    // report two mails sent.
    ASSERT_TRUE(peer.Start([&](const HttpPeerRequest& r) {
        HttpPeerReply rep;
        rep.body = r.body.rfind("action=decrypt", 0) == 0 ? checkReply : "retval=ok&sentmail=2";
        return rep;
    }));
    // Filled in after Start, because the peer's address is part of the answer. The mail request
    // therefore comes back to this same peer.
    checkReply = "retval=ok&check=ok&mailsrv=" + peer.Address();
    host::CHttpStream::SetConnectOverride(peer.Address().c_str());
    snprintf(g_sTellFriendServerHost, sizeof(g_sTellFriendServerHost), "localhost.test");
    snprintf(g_sAppGuid, sizeof(g_sAppGuid), "G1");

    ASSERT_TRUE(CTellFriendState::Do(false));
    auto* form = dynamic_cast<CTellFriendState*>(Cur());
    ASSERT_NE(form, nullptr);
    for (char c : std::string("A&B=C"))
        Char(c);
    Key(48, 9); // Tab
    for (char c : std::string("ann@example.org"))
        Char(c);
    // Two Tabs go from the sender's address in field 1 past field 2 to field 3. The first friend
    // stays empty, which is why the request below has toemail2 and toemail3 but no toemail1.
    Key(48, 9);
    Key(48, 9);
    EXPECT_EQ(form->GetFocus(), 3);
    for (char c : std::string("bo@example.org"))
        Char(c);
    Key(48, 9);
    for (char c : std::string("no at sign"))
        Char(c);
    // Sending the form makes no request by itself: it checks the fields, sets the ready flag and
    // posts the result. The working box pushed below does the talking.
    form->OnCommand(0, MB_SEND, 0);
    Deliver();
    EXPECT_TRUE(g_bTellFriendReadyToSend);
    EXPECT_FALSE(g_bTellFriendBadParams);
    EXPECT_TRUE(Logged("Cmd " + std::to_string(CMD_TELLFRIEND_RESULT) + " 0"));

    ASSERT_TRUE(g_StateMgr.PushState(STATE_WORKINGTELLAFRIEND, 0, nullptr, 0));
    ASSERT_TRUE(FramesUntilClosed());
    EXPECT_EQ(CWorkingTellAFriendState::m_nNumEMailsSent, 2);
    auto reqs = peer.Requests();
    ASSERT_EQ(reqs.size(), 2u);
    // Compares only the beginning, up to the version number, which is left open. In the name, &
    // and = become a backslash and their octal codes, 046 and 075, so they cannot be read as field
    // separators; @ and spaces pass unchanged.
    EXPECT_EQ(reqs[1].body.rfind("action=tellfriend&game=lx2&name=A\\046B\\075C&fromemail=ann@example.org"
                                 "&toemail2=bo@example.org&toemail3=no at sign&version=",
                  0),
        0u)
        << reqs[1].body;

    // A check reply that names a whole address instead of a host is refused.
    checkReply = "retval=ok&check=ok&mailsrv=http://elsewhere.test/steal";
    ASSERT_TRUE(g_StateMgr.PushState(STATE_WORKINGTELLAFRIEND, 0, nullptr, 0));
    ASSERT_TRUE(FramesUntilClosed());
    // The count falls back to 0, so the 2 from the first exchange is not left standing. Three
    // requests in total mean that this exchange stopped after its check.
    EXPECT_EQ(CWorkingTellAFriendState::m_nNumEMailsSent, 0);
    EXPECT_EQ(peer.Requests().size(), 3u);

    // Reopened: the sender stays, the friends are empty; a form without a friend's address is refused.
    ASSERT_TRUE(CTellFriendState::Do(false));
    form = dynamic_cast<CTellFriendState*>(Cur());
    // Field 0 is the sender's name and field 2 the first friend's address. The text comes back as
    // typed, not in its escaped form.
    EXPECT_STREQ(form->GetFieldText(0), "A&B=C");
    EXPECT_STREQ(form->GetFieldText(2), "");
    form->OnCommand(0, MB_SEND, 0);
    EXPECT_TRUE(g_bTellFriendBadParams);
}

TEST_F(OnlineDialogs, EntryDialogsLimitsCaseAndPaste)
{
    ASSERT_TRUE(CAddEmailState::Do(false));
    auto* add = dynamic_cast<COneFieldEntryState*>(Cur());
    ASSERT_NE(add, nullptr);
    for (int i = 0; i < 60; ++i)
        Char('a');
    // Of 60 typed characters the last 12 are dropped.
    EXPECT_EQ(strlen(add->GetText()), 48u);
    // Paste is not held to the typing limit: 255 characters of the clipboard are appended.
    ASSERT_TRUE(host::SetClipboardText(std::string(300, 'b').c_str()));
    add->OnCommand(0, CMD_PASTE, 0);
    // The clipboard holds 300 characters, of which 255 are taken, so the field now has 303.
    EXPECT_EQ(strlen(add->GetText()), 48u + 255u);
    Key(36, 13);
    Deliver();
    // Enter copies the text into a smaller global, which keeps 127 of the 303 characters.
    EXPECT_EQ(strlen(g_sAddEmail), 127u);
    EXPECT_TRUE(Logged("Cmd " + std::to_string(CMD_ADDEMAIL_RESULT) + " " + std::to_string(CMD_USERNAME_DONE)));

    ASSERT_TRUE(CGameCodeState::Do(false));
    for (char c : std::string("ab1x"))
        Char(c);
    EXPECT_STREQ(dynamic_cast<COneFieldEntryState*>(Cur())->GetText(), "AB1X");
    // Ctrl+A selects the code, and what is typed next replaces it.
    Key(0x00, 1);
    Deliver();
    for (char c : std::string("ab1x"))
        Char(c);
    EXPECT_STREQ(dynamic_cast<COneFieldEntryState*>(Cur())->GetText(), "AB1X");
    Key(36, 13);
    Deliver();
    EXPECT_STREQ(g_sGameCode, "AB1X");
    EXPECT_TRUE(g_bUseGameCode);
    ASSERT_TRUE(CGameCodeState::Do(false));
    // Enter had stored the code and switched it on. Leaving the reopened dialog by Escape takes
    // both back, so a cancelled dialog does not keep the earlier code in force.
    Key(53, 27);
    Deliver();
    EXPECT_STREQ(g_sGameCode, "");
    EXPECT_FALSE(g_bUseGameCode);
    EXPECT_TRUE(Logged("Cmd " + std::to_string(CMD_GAMECODE_RESULT) + " " + std::to_string(MB_CANCEL)));

    // The newsletter: a bad address is emptied and the dialog stays; a good one closes it.
    ASSERT_TRUE(CEmailCaptureState::Do(false));
    auto* capture = dynamic_cast<CEmailCaptureState*>(Cur());
    for (char c : std::string("a b@c.de"))
        Char(c);
    capture->OnCommand(0, MB_DLGSUBMIT, 0);
    // The space makes the address bad. The emptied field lets the next address be typed without
    // deleting anything, and no result has been posted yet.
    EXPECT_STREQ(capture->GetText(), "");
    EXPECT_EQ(Cur(), capture);
    for (char c : std::string("ab@c.de"))
        Char(c);
    capture->OnCommand(0, MB_DLGSUBMIT, 0);
    Deliver();
    EXPECT_STREQ(g_sEmail, "ab@c.de");
    EXPECT_TRUE(Logged("Cmd " + std::to_string(CMD_EMAILCAPTURE_RESULT) + " " + std::to_string(MB_DLGSUBMIT)));
}

TEST_F(OnlineDialogs, NetCheckAgainstAClosedPortAndTheNoNetCheckBox)
{
    lextest::HttpTestPeer gone;
    ASSERT_TRUE(gone.Start([](const HttpPeerRequest&) { return HttpPeerReply(); }));
    // The address is read while the peer still runs; stopping it then leaves a port on which
    // nothing listens, so the connection fails quickly.
    snprintf(g_sNetCheckUrl, sizeof(g_sNetCheckUrl), "http://%s/", gone.Address().c_str());
    gone.Stop();
    // Real time is measured, because no fake clock is in place in this test.
    auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(CNetCheckState::Do(false));
    ASSERT_TRUE(FramesUntilClosed());
    // At least 750 ms on screen, even though the answer came at once.
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(750));
    EXPECT_TRUE(Logged("Cmd " + std::to_string(CMD_NETCHECK_RESULT) + " " + std::to_string(MB_CANCEL)));

    g_bAlwaysNetConnected = false;
    ASSERT_TRUE(CNoNetState::Do(false));
    // Ticking the box takes effect at once, so closing with Escape afterwards answers No but keeps
    // the setting.
    Cur()->OnCommand(0, CMD_RECORDS_ONLINE_ON, 0);
    Key(53, 27);
    Deliver();
    EXPECT_TRUE(g_bAlwaysNetConnected);
    EXPECT_TRUE(Logged("Cmd " + std::to_string(CMD_NONET_RESULT) + " " + std::to_string(MB_NO)));
    g_bAlwaysNetConnected = false;
}

// Goes through the dialog three times: a download that fails, a second opening in the same run,
// and one that asks first. The flags set before each push decide in which substate the dialog
// starts.
TEST_F(OnlineDialogs, DownloadDialogTellsFailureFromNoNewPhrases)
{
    ASSERT_TRUE(g_QorServerPost.Init());
    ASSERT_TRUE(g_PhraseMgr.Init());
    // A server that refuses the request: the result says the download failed.
    g_bDidDownload = false;
    // With this set, the dialog skips its question and is already downloading when PushState
    // returns.
    g_bAlwaysDownload = true;
    g_bNeverDownload = false;
    CDownloadState::ResetFirstPollCountdown();
    snprintf(g_sPhraseServerHost, sizeof(g_sPhraseServerHost), "localhost.test");
    snprintf(g_sPhraseGetPassword, sizeof(g_sPhraseGetPassword), "pw");
    lextest::HttpTestPeer refusing;
    ASSERT_TRUE(refusing.Start([](const HttpPeerRequest&) {
        HttpPeerReply r;
        r.body = "ok";
        return r;
    }));
    host::CHttpStream::SetConnectOverride(refusing.Address().c_str());
    ASSERT_TRUE(g_StateMgr.PushState(STATE_DOWNLOAD, 0, nullptr, 0));
    auto* dlg = dynamic_cast<CDownloadState*>(Cur());
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->GetSubState(), CDownloadState::SUBSTATE_DOWNLOADING);
    // Stops as soon as the dialog leaves the downloading state, or after 4000 rounds, about 20
    // seconds of sleep. The frame time is set anew in each round, so every update counts as one
    // second while the real sleep lets the answer arrive.
    for (int i = 0; i < 4000 && dlg->GetSubState() == CDownloadState::SUBSTATE_DOWNLOADING; ++i) {
        g_dwDeltaTime = 1000; // frames are slow on the software renderer: big steps
        dlg->OnUpdate();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(dlg->GetSubState(), CDownloadState::SUBSTATE_RESULT);
    // A reply did come back, yet "ok" is not accepted as a phrase answer, so the text speaks of a
    // failure and not of there being nothing new.
    EXPECT_NE(std::string(dlg->GetResultText()).find("could not be reached"), std::string::npos) << dlg->GetResultText();
    Key(53, 27);
    Deliver();
    ASSERT_TRUE(FramesUntilClosed());
    // Once a run: a second opening closes at once.
    ASSERT_TRUE(g_StateMgr.PushState(STATE_DOWNLOAD, 0, nullptr, 0));
    // g_bDidDownload is not reset between the two openings, so the dialog goes straight to closing
    // even though the first download failed.
    EXPECT_EQ(dynamic_cast<CDownloadState*>(Cur())->GetSubState(), CDownloadState::SUBSTATE_CLOSING);
    ASSERT_TRUE(FramesUntilClosed());

    // Asked first; "never" ticked, then Yes: the dialog closes without a request.
    g_bDidDownload = false;
    g_bAlwaysDownload = false;
    ASSERT_TRUE(g_StateMgr.PushState(STATE_DOWNLOAD, 0, nullptr, 0));
    dlg = dynamic_cast<CDownloadState*>(Cur());
    EXPECT_EQ(dlg->GetSubState(), CDownloadState::SUBSTATE_ASKING);
    // The two choices exclude each other: ticking "never" after "always" clears "always". The
    // later tick also outweighs the Yes that follows.
    dlg->OnCommand(0, CMD_OPTIONS_ALWAYSDOWNLOAD_ON, 0);
    dlg->OnCommand(0, CMD_OPTIONS_NEVERDOWNLOAD_ON, 0);
    EXPECT_TRUE(g_bNeverDownload);
    EXPECT_FALSE(g_bAlwaysDownload);
    dlg->OnCommand(0, MB_YES, 0);
    EXPECT_EQ(dlg->GetSubState(), CDownloadState::SUBSTATE_CLOSING);
    ASSERT_TRUE(FramesUntilClosed());
    // Nothing was queued, so the close was not merely hiding a download still under way.
    EXPECT_FALSE(g_PhraseDownload.IsPending());
    g_bNeverDownload = false;
    // Ended in the reverse order of their Init calls.
    g_PhraseMgr.Term();
    g_QorServerPost.Term();
    g_sPhraseServerHost[0] = g_sPhraseGetPassword[0] = 0;
}

// Calls the dialog's exit handler directly, with g_sEmail filled in as the dialog would leave it,
// so that only the posting is tested.
TEST_F(OnlineDialogs, TheNewsletterAddressIsEscapedOnTheWire)
{
    lextest::HttpTestPeer peer;
    ASSERT_TRUE(peer.Start([](const HttpPeerRequest&) {
        HttpPeerReply r;
        r.body = "ok";
        return r;
    }));
    host::CHttpStream::SetConnectOverride(peer.Address().c_str());
    ASSERT_TRUE(g_QorServerPost.Init());
    g_bEmailPosted = false;
    g_bRedundantEmailPost = false;
    snprintf(g_sEmailServer, sizeof(g_sEmailServer), "localhost.test");
    snprintf(g_sEmailFile, sizeof(g_sEmailFile), "/QorEmailCaptureServer/QorEmailCaptureServer");
    // The doubled percent sign passes through snprintf as one, so the stored string ends in %s,
    // the place where the address is put.
    snprintf(g_sEmailPostString, sizeof(g_sEmailPostString), "action=addemail&game=lx2&email=%%s");
    snprintf(g_sEmail, sizeof(g_sEmail), "a&b=c@x.org");
    Dlg_OnEmailCaptureExit(MB_DLGSUBMIT);
    EXPECT_TRUE(g_bEmailPosted);
    // The posted flag is set as soon as the request is handed over, before the server has seen it.
    // The loop gives it up to about ten seconds to arrive.
    for (int i = 0; i < 2000 && peer.Requests().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    auto reqs = peer.Requests();
    ASSERT_EQ(reqs.size(), 1u);
    // The text has 48 characters; the length of 49 takes in the literal's closing zero, which is
    // part of the body sent. Comparing with the plain literal would fail on that last byte.
    EXPECT_EQ(reqs[0].body, std::string("action=addemail&game=lx2&email=a\\046b\\075c@x.org", 49));
    g_QorServerPost.Term();
    g_bEmailPosted = false;
}

} // namespace

// Takes one player from a new ID through the statistics to a joined game, then tries to join with
// an ID that was not issued. The boxes are pushed without arguments, so the user, the player and
// the host reach them through globals and statics.
TEST_F(OnlineDialogs, PartyBoxesFetchTheStatisticsAndJoinAGame)
{
    std::string dir = lextest::MakeTempDir("partyboxes");
    ServerSettings settings;
    settings.m_nPort = 0;
    settings.m_sDataFile = dir + "/server.db";
    settings.m_sKeyFile = kKeyFile;
    CServerApp app;
    ASSERT_TRUE(app.Init(settings));
    ASSERT_TRUE(app.Start());
    // No connect override: the check sends the join on to the game server's own port.
    snprintf(g_sPartyServerHost, sizeof(g_sPartyServerHost), "localhost:%d", app.Port());
    ASSERT_TRUE(g_StateMgr.PushState(STATE_WORKINGGENERATEQORID, 0, nullptr, 0));
    ASSERT_TRUE(FramesUntilClosed());
    std::string id = CWorkingGenerateQorIDState::m_sQorID;
    // The steps below depend on this ID, so the test stops here without one.
    ASSERT_EQ(id.size(), 16u);
    g_User.Init("Ann");
    g_User.SetQorID(id.c_str());

    CWorkingGetStatsState::SetQorID(id.c_str());
    // The box copies the server's record over whatever the lobby held.
    g_LifeStats.nRoundsPlayed = 99;
    ASSERT_TRUE(g_StateMgr.PushState(STATE_WORKINGGETSTATS, 0, nullptr, 0));
    ASSERT_TRUE(FramesUntilClosed());
    EXPECT_FALSE(CWorkingGetStatsState::GetError());
    EXPECT_EQ(g_LifeStats.nRoundsPlayed, 0);

    g_JoinLocalPlayer.Init("Ann", 7, 0, 0, -1, nullptr);
    ASSERT_TRUE(g_StateMgr.PushState(STATE_WORKINGJOINGAME, 0, nullptr, 0));
    ASSERT_TRUE(FramesUntilClosed());
    EXPECT_FALSE(CWorkingJoinGameState::GetError());
    EXPECT_TRUE(g_PartyComm.IsJoined());
    // The first connection is ended before the next attempt, so the second join starts afresh.
    g_PartyComm.Term();

    // An ID the service never issued: the join fails with the server's own text for the lobby.
    g_User.SetQorID("NOTANID");
    ASSERT_TRUE(g_StateMgr.PushState(STATE_WORKINGJOINGAME, 0, nullptr, 0));
    ASSERT_TRUE(FramesUntilClosed());
    EXPECT_TRUE(CWorkingJoinGameState::GetError());
    // A refusal by the server counts as an error and not as a cancel, which lets the lobby show
    // the reason.
    EXPECT_FALSE(CWorkingJoinGameState::GetCanceled());
    EXPECT_STREQ(g_PartyComm.GetLastErrorMessage(), "This player ID is not known here.");
    g_PartyComm.Term();
    snprintf(g_sPartyServerHost, sizeof(g_sPartyServerHost), "localhost");
    app.Term();
    lextest::RemoveTree(dir);
}
