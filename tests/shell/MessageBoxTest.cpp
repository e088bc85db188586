// The message box on a running engine and a running application frame: the box drawn over the
// frozen screen into the pages and read back, its buttons answering clicks and its keys answering
// key presses as the event translation delivers them, the result posted after the pop, and the
// game clock put back.
#include "ShellTestEnv.h"
#include "RoutingApp.h"

#include <string>
#include <vector>

#include "game/shell/MessageBoxState.h"
#include "game/shell/StateMgr.h"
#include "lib/framework/QorGameApp.h"
#include "lib/framework/QorGameMgr.h"
#include "lib/framework/QorGameWnd.h"
#include "platform/host/EventHost.h"
#include "platform/host/fake/FakeWindow.h"
#include "platform/host/HostEvent.h"
#include "platform/host/fake/ScriptedEvents.h"

using shelltest::Rgb;

namespace {

const DWORD kScreenColour = Rgb(0, 0, 160);
const DWORD kBoxColour = Rgb(200, 200, 200);
const DWORD kYes[5] = { 0, Rgb(0, 255, 0), Rgb(0, 128, 0), Rgb(60, 60, 60), Rgb(128, 255, 128) };
const DWORD kNo[5] = { 0, Rgb(255, 0, 0), Rgb(128, 0, 0), Rgb(70, 70, 70), Rgb(255, 128, 128) };
const UINT kTestScreen = 100;

std::vector<std::string> s_log;

// The covered screen: fills its picture and writes down the results it hears.
class CTestScreen : public CBaseState {
public:
    bool OnRePaint(bool fromDialog) override
    {
        s_log.push_back(fromDialog ? "RePaint dialog" : "RePaint");
        g_Kez.GetPageMgr()->GetWorkPage()->Fill(kScreenColour);
        return true;
    }
    bool OnCommand(WORD, DWORD id, LPARAM param) override
    {
        s_log.push_back("Cmd " + std::to_string(id) + " " + std::to_string((long)param) + " pressed "
            + std::to_string(CMessageBoxState::m_nButtonPressed));
        return true;
    }
    bool OnPop(UINT id) override
    {
        s_log.push_back("Pop " + std::to_string(id));
        return true;
    }
};

CQorGameState* MakeTestScreen(UINT id, int, void*, UINT)
{
    return id == kTestScreen ? new CTestScreen : nullptr;
}

// The game manager's routing, as far as the box needs it: input and commands to the current screen.
using CTestApp = shelltest::CRoutingApp<shelltest::CRoutingMgr>;

class MessageBox : public shelltest::ShellKezTest {
protected:
    void SetUp() override
    {
        shelltest::ShellKezTest::SetUp();
        s_log.clear();
        m_screen.SetScreenSize(1920, 1080);
        CQorGameWnd::SetHostWindow(&m_screen);
        CQorGameWnd::SetEventSource(&m_input);
        ASSERT_TRUE(
            m_app.Init(nullptr, "Test", "TESTAPP", nullptr, kQorAppWindowed | kQorAppCentred, 1024, 768));
        host::HostEvent focus = host::MakeEvent(host::kEventFocus);
        focus.bActive = true;
        QorEventLoop().Send(focus);
        g_hWnd = CQorGameWnd::GetGameWnd()->GetHandle();

        // The box, a 400 x 200 picture, and the YES and NO buttons, 100 x 40 each look.
        ASSERT_NE(Solid("GAME_MESSAGEBOXES", 1, 400, 200, kBoxColour), nullptr);
        for (int f = 1; f <= 4; f++) {
            ASSERT_NE(Solid("GAME_BUTTONS_YES", f, 100, 40, kYes[f]), nullptr);
            ASSERT_NE(Solid("GAME_BUTTONS_NO", f, 100, 40, kNo[f]), nullptr);
        }
        ASSERT_TRUE(g_StateMgr.Init(MakeTestScreen));
        ASSERT_TRUE(g_StateMgr.SetState(kTestScreen, 0, nullptr, 0));
    }
    void TearDown() override
    {
        g_StateMgr.Term();
        m_app.Term();
        g_hWnd = nullptr;
        CQorGameWnd::SetHostWindow(nullptr);
        CQorGameWnd::SetEventSource(nullptr);
        shelltest::ShellKezTest::TearDown();
    }
    bool Send(const host::HostEvent& ev) { return QorEventLoop().Send(ev); }
    // Delivers what was posted, and what that posted in turn.
    void Deliver()
    {
        for (int i = 0; i < 4; i++)
            QorEventLoop().RunFor(0);
    }
    void Key(BYTE mac, BYTE ch) { Send(host::MakeKey(host::kEventKeyDown, mac, ch, 0)); }
    void Click(int x, int y)
    {
        host::HostEvent down = host::MakeMouse(host::kEventMouseDown, host::kButtonLeft, x, y, 0);
        down.nClicks = 1;
        Send(down);
        Send(host::MakeMouse(host::kEventMouseUp, host::kButtonLeft, x, y, 0));
    }
    void OpenYesNo(int id)
    {
        CMessageBoxState::Do(id, "Question", "Sure?", MB_YES, MB_NO, 0, 0, false, 21, false);
    }
    // The box is centred: (312, 284)-(712, 484); the buttons' centre line is 484 - 38 = 446.
    // Two buttons: x1 = 512 - (100 + 20) / 2 = 452, x2 = 452 + 120 = 572.
    static const int kButtonY = 446, kYesX = 452, kNoX = 572;

    host::CFakeWindow m_screen;
    host::CScriptedEvents m_input;
    CTestApp m_app;
};

} // namespace

TEST_F(MessageBox, DrawsOverTheFrozenScreenAndAnswersTheYKey)
{
    g_dwGameTime = 5000;
    OpenYesNo(777);
    ASSERT_NE(g_StateMgr.GetSaveState(), nullptr);
    EXPECT_EQ(g_StateMgr.GetCurStateID(), (UINT)STATE_MESSAGEBOX);
    EXPECT_EQ(s_log, (std::vector<std::string> { "RePaint dialog" }));

    // What the box presented: the screen around it, the box, YES left and NO right.
    EXPECT_EQ(At(100, 100), kScreenColour);
    EXPECT_EQ(At(311, 300), kScreenColour);
    EXPECT_EQ(At(312, 300), kBoxColour);
    EXPECT_EQ(At(711, 483), kBoxColour);
    EXPECT_EQ(At(712, 483), kScreenColour);
    EXPECT_EQ(At(kYesX, kButtonY), kYes[1]);
    EXPECT_EQ(At(kNoX, kButtonY), kNo[1]);
    EXPECT_EQ(At(kYesX - 50, kButtonY), kYes[1]); // 100 wide, centred
    EXPECT_EQ(At(kYesX + 50, kButtonY), kBoxColour);
    // The frame is in the back page too, which the box presents from.
    PresentBack();
    EXPECT_EQ(At(kNoX, kButtonY), kNo[1]);

    // The pointer over NO highlights it on the next frame.
    Send(host::MakeMouse(host::kEventMouseMove, 0, kNoX, kButtonY, 0));
    g_StateMgr.GetCurState()->OnUpdate();
    EXPECT_EQ(At(kNoX, kButtonY), kNo[4]);

    // Time in the box does not count.
    g_dwGameTime = 9000;
    Key(0x10, 'Y');
    Deliver();
    EXPECT_EQ(g_StateMgr.GetCurStateID(), kTestScreen);
    EXPECT_EQ(g_StateMgr.GetSaveState(), nullptr);
    EXPECT_EQ(g_dwGameTime, 5000u);
    EXPECT_EQ(CMessageBoxState::m_nButtonPressed, MB_YES);
    EXPECT_EQ(CMessageBoxState::m_nID, 0); // reset by the close, yet the result carried it
    EXPECT_EQ(s_log,
        (std::vector<std::string> {
            "RePaint dialog", "RePaint dialog", "Pop 5", "Cmd 42045 777 pressed 42036" }));
}

TEST_F(MessageBox, KeysOfAYesNoBox)
{
    struct {
        BYTE mac, ch;
        int pressed; // 0: the key is swallowed, the box stays
    } keys[] = {
        { 0x24, 13, MB_YES }, // Return
        { 0x31, 32, MB_YES }, // space
        { 0x35, 27, MB_NO }, // Escape
        { 0x2D, 'N', MB_NO },
        { 0x10, 'y', 0 }, // lower case is no shortcut
        { 0x2D, 'n', 0 },
        { 0x00, 'a', 0 },
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(k.ch);
        CMessageBoxState::m_nButtonPressed = 0;
        s_log.clear();
        OpenYesNo(42064);
        ASSERT_EQ(g_StateMgr.GetCurStateID(), (UINT)STATE_MESSAGEBOX);
        Key(k.mac, k.ch);
        Deliver();
        EXPECT_EQ(CMessageBoxState::m_nButtonPressed, k.pressed);
        if (!k.pressed) {
            EXPECT_EQ(g_StateMgr.GetCurStateID(), (UINT)STATE_MESSAGEBOX);
            Key(0x35, 27);
            Deliver();
        } else
            EXPECT_EQ(s_log.back(), "Cmd 42045 42064 pressed " + std::to_string(k.pressed));
        EXPECT_EQ(g_StateMgr.GetCurStateID(), kTestScreen);
    }
}

TEST_F(MessageBox, AClickOnNoAnswersNoAndAnOkBoxAnswersEscapeWithOk)
{
    OpenYesNo(5);
    Click(kNoX, kButtonY);
    Deliver();
    EXPECT_EQ(CMessageBoxState::m_nButtonPressed, MB_NO);
    EXPECT_EQ(s_log.back(), "Cmd 42045 5 pressed 42037");

    // One OK button, centred; Escape answers it too. Without its picture the button is 108 wide.
    CMessageBoxState::Do(6, "Note", "Done.", MB_OK, 0, 0, 0, false, 21, false);
    auto* box = static_cast<CMessageBoxState*>(g_StateMgr.GetCurState());
    ASSERT_EQ(box->GetID(), (UINT)STATE_MESSAGEBOX);
    EXPECT_TRUE(box->IsClickToExit());
    EXPECT_EQ(box->GetGuiMgr()->GetNumControls(), 0); // no GAME_BUTTONS_OK pictures here
    Key(0x35, 27);
    Deliver();
    EXPECT_EQ(s_log.back(), "Cmd 42045 6 pressed 42032");
}

TEST_F(MessageBox, OpeningRulesAndStoredTexts)
{
    std::string longBody(2000, 'b');
    CMessageBoxState::Do(9, "Mixed Title", longBody.c_str(), MB_YES, MB_NO, 0, 0, false, 21, false);
    EXPECT_STREQ(CMessageBoxState::m_sTitleText, "Mixed Title");
    EXPECT_EQ(strlen(CMessageBoxState::m_sBodyText), 1023u);
    // A second box while one is open is refused: nothing changes.
    CMessageBoxState::Do(10, "Other", "x", MB_OK, 0, 0, 0, false, 21, false);
    EXPECT_EQ(CMessageBoxState::m_nID, 9);
    EXPECT_STREQ(CMessageBoxState::m_sTitleText, "Mixed Title");
    Key(0x35, 27);
    Deliver();
    EXPECT_EQ(CMessageBoxState::m_sTitleText[0], '\0');
    EXPECT_EQ(CMessageBoxState::m_nButton1, CMessageBoxState::ButtonTypeToButtonIndex(MB_OK));

    // A title naming an image set keeps its case and is drawn as that set's frame.
    Solid("GAME_MESSAGEBOXHEADERS_DEFAULT", 1, 60, 20, Rgb(250, 250, 0));
    CMessageBoxState::Do(11, "GAME_MESSAGEBOXHEADERS_Missing", "Body", MB_OK, 0, 0, 0, true, 21, false);
    EXPECT_STREQ(CMessageBoxState::m_sTitleText, "GAME_MESSAGEBOXHEADERS_Missing");
    // The missing set falls back to the default header: x = 512 - 30 - 2 = 480, y = 384 - 100 - 10 + 48.
    EXPECT_EQ(At(480, 322), Rgb(250, 250, 0));
    EXPECT_EQ(At(539, 341), Rgb(250, 250, 0));
    EXPECT_EQ(At(479, 322), kBoxColour);
    Key(0x24, 13);
    Deliver();

    // Unknown commands go on; table commands close.
    CMessageBoxState::Do(12, "T", "B", MB_YES, MB_NO, 0, 0, false, 21, false);
    CQorGameState* box = g_StateMgr.GetCurState();
    EXPECT_FALSE(box->OnCommand(0, 40002, 0));
    EXPECT_TRUE(box->OnKeyDown('q', 12));
    EXPECT_EQ(g_StateMgr.GetCurStateID(), (UINT)STATE_MESSAGEBOX);
    EXPECT_TRUE(box->OnCommand(0, MB_NEXT, 0)); // any table command, even without its button
    Deliver();
    EXPECT_EQ(s_log.back(), "Cmd 42045 12 pressed 42034");
}

TEST(MessageBoxTable, ButtonRowsAndLayout)
{
    EXPECT_EQ(CMessageBoxState::ButtonTypeToButtonIndex(0), 0);
    EXPECT_EQ(CMessageBoxState::ButtonTypeToButtonIndex(MB_OK), 1);
    EXPECT_EQ(CMessageBoxState::ButtonTypeToButtonIndex(MB_NEWGAME), 13);
    EXPECT_EQ(CMessageBoxState::ButtonTypeToButtonIndex(12345), 0);
    EXPECT_EQ(CMessageBoxState::ButtonIndexToButtonType(3), MB_YES);
    EXPECT_EQ(CMessageBoxState::ButtonIndexToButtonType(14), 0);
    EXPECT_EQ(CMessageBoxState::ButtonIndexToButtonType(-1), 0);
}
