// The profile dialogs over a covered screen: names typed into the name dialog add, re-select or are
// refused; the list's buttons stand where the layout puts them, a click selects at once, a second
// click within the double-click time accepts, and every profile keeps its data across switches.
#include "FrontEndTestEnv.h"

#include <string>

#include "game/shell/UserListState.h"
#include "game/kit/UserMgr.h"
#include "game/shell/BasicEditCtrl.h"
#include "lib/font/QorFont.h"
#include "lib/font/QorText.h"
#include "std/HostClock.h"
#include "platform/host/fake/FakeClock.h"

using frontendtest::Log;

namespace {

class Profiles : public frontendtest::FrontEndTest {
protected:
    Profiles()
        : m_clock(100000)
    {
    }
    void SetUp() override
    {
        frontendtest::FrontEndTest::SetUp();
        g_UserMgr.Init();
        g_User.Clear();
        ASSERT_TRUE(g_UserMgr.AddUser("Ann", true));
    }
    void TearDown() override
    {
        g_UserMgr.Init();
        g_User.Clear();
        frontendtest::FrontEndTest::TearDown();
    }
    void Type(const std::string& text)
    {
        for (char c : text)
            Send(host::MakeKey(host::kEventKeyDown, 0, (BYTE)c, 0));
        Deliver();
    }
    void EnterName(const std::string& name)
    {
        CUserNameState::Do(false);
        ASSERT_EQ((UINT)STATE_USERNAME, Cur());
        Type(name);
        Key(0x24, 13);
        EXPECT_EQ(frontendtest::kCoveredScreen, Cur());
        EXPECT_EQ("Cmd 44069 44070", Log().back());
    }
    std::string Names()
    {
        std::string s;
        for (int i = 0; i < g_UserMgr.GetNumUsers(); i++)
            s += std::string(g_UserMgr.GetUserAt(i)->GetName()) + " ";
        return s;
    }
    host::FakeClock m_clock;
};

TEST_F(Profiles, NamesAddReselectAndStopAtFive)
{
    EnterName("Bob");
    EnterName("Cy");
    EXPECT_STREQ("Cy", g_User.GetName());
    EnterName("bOB"); // an existing name in any case selects it
    EXPECT_STREQ("Bob", g_User.GetName());
    EXPECT_EQ("Ann Bob Cy ", Names());
    // A name with no visible character is refused: the box stays open and nothing is added.
    for (const char* blank : { "", "   " }) {
        CUserNameState::Do(false);
        Type(blank);
        Key(0x24, 13);
        EXPECT_EQ((UINT)STATE_USERNAME, Cur()) << '"' << blank << '"';
        EXPECT_EQ(0, CurAs<CUserNameState>()->GetEdit()->GetLength());
        Key(0x35, 27);
        EXPECT_EQ("Cmd 44069 42033", Log().back());
    }
    EXPECT_EQ("Ann Bob Cy ", Names());
    EXPECT_STREQ("Bob", g_User.GetName());

    // The title deletes; deleting the middle of three closes the gap.
    ASSERT_TRUE(g_UserMgr.DeleteUser(g_UserMgr.GetUserAt(1)->GetGuid()));
    EXPECT_EQ("Ann Cy ", Names());
    EnterName("  Dee "); // the blanks around a name are dropped
    EnterName("Eve");
    EnterName("Fay");
    EnterName("Gus"); // a sixth profile is refused
    EXPECT_EQ("Ann Cy Dee Eve Fay ", Names());
    EXPECT_STREQ("Fay", g_User.GetName());

    // Characters outside 32..126 are ignored; the 26th is refused.
    CUserNameState::Do(false);
    Type(std::string(30, 'x') + "\x02");
    EXPECT_EQ(25, CurAs<CUserNameState>()->GetEdit()->GetLength());
    // Ctrl+A (the A key giving character 1) selects the name, which the next letters replace.
    Type("\x01" "Bo");
    EXPECT_STREQ("Bo", CurAs<CUserNameState>()->GetEdit()->GetText());
    Key(0x35, 27);
    EXPECT_EQ("Cmd 44069 42033", Log().back());
}

TEST_F(Profiles, ANameStopsAtTheEdgeOfItsBox)
{
    // With the name's font loaded the box measures what it shows: wide letters stop before the
    // 25-character limit, with the field-full notice, and what stays (and its cursor) fits the box.
    ASSERT_TRUE(CQorFont::InitFreeTypeLibrary());
    ASSERT_TRUE(g_QorText.Init(nullptr, nullptr, nullptr, false));
    ASSERT_NE(g_QorText.LoadFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "Comic", false, 0, true, false,
                  3000),
        nullptr);
    CUserNameState::Do(false);
    ASSERT_EQ((UINT)STATE_USERNAME, Cur());
    Type(std::string(40, 'W'));
    CBasicEditCtrl* edit = CurAs<CUserNameState>()->GetEdit();
    std::string kept = edit->GetText();
    EXPECT_GT(kept.size(), 5u);
    EXPECT_LT(kept.size(), (size_t)CUserNameState::MAX_NAME);
    EXPECT_EQ(std::string(kept.size(), 'W'), kept);
    EXPECT_TRUE(CBasicEditCtrl::Fits((kept + "_").c_str(), "Comic", CUserNameState::kNameSize,
        2 * CUserNameState::kNameHalfWidth + 1, CUserNameState::kNameAdvance));
    EXPECT_STREQ("No more fits here", edit->GetTextWithCursor());
    // Narrow letters still go up to the length limit.
    Key(0x35, 27);
    CUserNameState::Do(false);
    Type(std::string(30, 'i'));
    EXPECT_EQ(25, CurAs<CUserNameState>()->GetEdit()->GetLength());
    Key(0x35, 27);
    g_QorText.Term();
}

TEST_F(Profiles, ButtonsStandInTheirRowsAndClicksSwitchKeepingEveryProfilesData)
{
    for (const char* name : { "Bob", "Cy", "Dee", "Eve" })
        ASSERT_TRUE(g_UserMgr.AddUser(name, false));
    // Ann, the current profile, plays, sets up and turns the music off.
    g_User.SetQorID("ANN-ID");
    g_User.SetSkinName("Space");
    g_User.SetDisableTips(true);
    g_User.SetMusicMuted(true);
    g_User.IncNumPlays();
    g_User.SetDidSaveGameWarning();

    CUserListState::Do(false);
    ASSERT_EQ((UINT)STATE_USERLIST, Cur());
    int x, y[5];
    for (int i = 0; i < 5; i++)
        ASSERT_TRUE(ControlCentre(CUserListState::CMD_FIRST_USER + i, &x, &y[i]));
    // Rows of the 34-pixel bars: the second one pixel further down, the fifth raised by 7.
    int T = CurAs<CUserListState>()->GetBoxRect().top;
    EXPECT_NEAR(T + 190, y[0], 1);
    EXPECT_EQ(35, y[1] - y[0]);
    EXPECT_EQ(34, y[2] - y[1]);
    EXPECT_EQ(34, y[3] - y[2]);
    EXPECT_EQ(34 - 7, y[4] - y[3]);

    for (int round = 0; round < 2; round++) {
        m_clock.Advance(1000);
        ClickControl(CUserListState::CMD_FIRST_USER + 2);
        EXPECT_STREQ("Cy", g_User.GetName());
        EXPECT_FALSE(g_User.ExistQorID());
        m_clock.Advance(1000);
        ClickControl(CUserListState::CMD_FIRST_USER);
        ASSERT_STREQ("Ann", g_User.GetName());
        EXPECT_STREQ("ANN-ID", g_User.GetQorID());
        EXPECT_STREQ("Space", g_User.GetSkinName());
        EXPECT_TRUE(g_User.IsDisableTips());
        EXPECT_TRUE(g_User.IsMusicMuted());
        EXPECT_EQ(1, g_User.GetNumPlays());
        EXPECT_TRUE(g_User.DidSaveGameWarning());
    }
    EXPECT_EQ((UINT)STATE_USERLIST, Cur());

    // Two clicks within the double-click time: the first selects, the second accepts it.
    m_clock.Advance(1000);
    ClickControl(CUserListState::CMD_FIRST_USER + 3);
    m_clock.Advance(300);
    ClickControl(CUserListState::CMD_FIRST_USER + 4);
    EXPECT_EQ(frontendtest::kCoveredScreen, Cur());
    EXPECT_STREQ("Dee", g_User.GetName());
    EXPECT_EQ("Cmd 44074 42032", Log().back());
}

TEST_F(Profiles, ListButtonsAndKeysHandBackToTheTitle)
{
    struct {
        int command;
        BYTE mac, key;
        const char* result;
    } cases[] = {
        { CMD_USERLIST_NEW, 0, 0, "Cmd 44074 44073" },
        { CMD_USERLIST_DELETE, 0, 0, "Cmd 44074 44072" },
        { CMD_USERLIST_ACCEPT, 0, 0, "Cmd 44074 44071" },
        { 0, 0x24, 13, "Cmd 44074 42032" },
        { 0, 0x35, 27, "Cmd 44074 42033" },
    };
    for (auto& c : cases) {
        CUserListState::Do(false);
        if (c.command)
            ClickControl(c.command);
        else
            Key(c.mac, c.key);
        EXPECT_EQ(frontendtest::kCoveredScreen, Cur());
        EXPECT_EQ(c.result, Log().back());
    }
}

} // namespace
