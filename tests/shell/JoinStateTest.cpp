// The party lobby with the game's own pictures: the face arrows wrap, the name field takes 32
// characters while the seat keeps 31, a typed player ID is fetched in upper case and an address is
// never touched, the boxes' results lead where they should (a join switches Party mode on, a
// cancelled box shows nothing), the lower row loses its e-mail button when party e-mail is off, and
// the lifetime score shrinks as it grows.
#include "FrontEndTestEnv.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/ImageMgr.h"
#include "engine/rez/RezMgr.h"
#include "game/kit/CommandIds.h"
#include "game/kit/GameMgrOptions.h"
#include "game/puzzle/PlayRound.h"
#include "game/kit/User.h"
#include "game/online/NetPlayerMgr.h"
#include "game/shell/EntryDialogs.h"
#include "game/shell/JoinState.h"
#include "game/shell/TitleState.h"
#include "game/shell/WorkingNetCommBaseState.h"
#include "game/shell/WorkingPartyStates.h"
#include "lib/gui/QorGuiCtrl.h"
#include "lib/gui/QorGuiMgr.h"
#include "platform/host/MacKeyCodes.h"

namespace {

class Lobby : public frontendtest::BuiltDataTest {
protected:
    void SetUp() override
    {
        frontendtest::BuiltDataTest::SetUp();
        g_User.Clear();
        g_User.Init("Ann");
        g_User.SetQorID("ANNID");
        memset(&g_LifeStats, 0, sizeof(g_LifeStats));
        snprintf(g_LifeStats.sName, sizeof(g_LifeStats.sName), "Ann");
        g_LifeStats.nAvatarIndex = 0;
        g_LifeStats.nRoundsPlayed = 12;
        g_LifeStats.nScore = 123456;
        g_bDisablePartyEmail = false;
        Play_SetMode(1);
    }
    void TearDown() override
    {
        g_bDisablePartyEmail = false;
        frontendtest::BuiltDataTest::TearDown();
    }
    CJoinState* Open()
    {
        EXPECT_TRUE(g_StateMgr.SetState(STATE_JOIN, 0, nullptr, 0));
        return CurAs<CJoinState>();
    }
    void Type(const std::string& text)
    {
        for (char c : text)
            Send(host::MakeKey(host::kEventKeyDown, 0, (BYTE)c, 0));
        Deliver();
    }
};

TEST_F(Lobby, TheFaceArrowsWrapAndTheSeatKeepsThirtyOneCharacters)
{
    CJoinState* lobby = Open();
    ASSERT_NE(nullptr, lobby);
    EXPECT_STREQ("Ann", g_JoinLocalPlayer.GetName());
    EXPECT_EQ(12, g_JoinLocalPlayer.GetLifeStats().GetRoundsPlayed());
    EXPECT_EQ(0, g_JoinLocalPlayer.GetAvatarIndex());
    lobby->OnCommand(0, CMD_JOIN_AVATAR_PREVIOUS, 0);
    EXPECT_EQ(39, g_JoinLocalPlayer.GetAvatarIndex());
    lobby->OnCommand(0, CMD_JOIN_AVATAR_NEXT, 0);
    EXPECT_EQ(0, g_JoinLocalPlayer.GetAvatarIndex());

    Type("\b\b\b");
    EXPECT_STREQ("", lobby->GetNameField()->GetText());
    EXPECT_TRUE(lobby->GetNameField()->IsFocus()); // typing gives the field the focus
    Type(std::string(33, 'n'));
    EXPECT_EQ(32, lobby->GetNameField()->GetLength());
    EXPECT_EQ(std::string(31, 'n'), g_JoinLocalPlayer.GetName());
}

// The name field takes the editing keys a one-line box has, as the keyboard sends them: Ctrl+A
// selects the name, which what is typed next replaces and Delete or Backspace takes away; Home and
// End leave the cursor where it always stands, after the name, and end the selection.
TEST_F(Lobby, TheNameFieldTakesSelectAllHomeEndAndDelete)
{
    const struct {
        const char* what;
        std::vector<std::pair<BYTE, BYTE>> keys; // the key's code and its character, Ctrl held for A
        const char* typed;
        const char* name;
    } cases[] = {
        { "Ctrl+A, then typing", { { host::kMacKeyA, 1 } }, "Zed", "Zed" },
        { "Ctrl+A, Delete", { { host::kMacKeyA, 1 }, { 0x75, 127 } }, "", "" },
        { "Ctrl+A, Backspace", { { host::kMacKeyA, 1 }, { 0x33, 8 } }, "", "" },
        { "Ctrl+A, End, then typing", { { host::kMacKeyA, 1 }, { 0x77, 4 } }, "s", "Anns" },
        { "Ctrl+A, Home, then typing", { { host::kMacKeyA, 1 }, { 0x73, 1 } }, "s", "Anns" },
        { "Home, Delete, then typing", { { 0x73, 1 }, { 0x75, 127 } }, "s", "Anns" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CJoinState* lobby = Open();
        ASSERT_NE(nullptr, lobby);
        lobby->OnLButtonDown(0, 300, 150); // into the name field
        for (const auto& k : c.keys)
            Send(host::MakeKey(host::kEventKeyDown, k.first, k.second, k.first == host::kMacKeyA ? host::kModControl : 0));
        Deliver();
        Type(c.typed);
        EXPECT_STREQ(c.name, lobby->GetNameField()->GetText());
        EXPECT_STREQ(c.name, g_JoinLocalPlayer.GetName());
        EXPECT_FALSE(lobby->GetNameField()->HasNotice()) << "an editing key answered as a character the field cannot use";
    }
}

TEST_F(Lobby, ATypedIDIsFetchedInUpperCaseAndAnAddressIsLeftAlone)
{
    CJoinState* lobby = Open();
    ASSERT_NE(nullptr, lobby);
    snprintf(g_sGetStats, sizeof(g_sGetStats), "abc123");
    lobby->OnCommand(0, CMD_GETSTATS_RESULT, CMD_USERNAME_DONE);
    EXPECT_STREQ("ABC123", g_sGetStats);
    EXPECT_STREQ("ABC123", CWorkingGetStatsState::m_sQorID);
    EXPECT_EQ(0, g_LifeStats.nRoundsPlayed); // zeroed for the fetch
    EXPECT_STREQ("Ann", g_JoinLocalPlayer.GetName()); // the lobby still shows the local player

    snprintf(g_sGetStats, sizeof(g_sGetStats), "ann@example.org");
    lobby->OnCommand(0, CMD_GETSTATS_RESULT, CMD_USERNAME_DONE);
    EXPECT_STREQ("ann@example.org", g_sGetStats);

    // A fetch that worked: a record without a name takes the profile's name and a face 1..39, and
    // the profile takes the fetched ID.
    CWorkingGetStatsState::SetQorID("XYZ");
    memset(&g_LifeStats, 0, sizeof(g_LifeStats));
    g_LifeStats.nBestWords = 4;
    CWorkingGetStatsState::m_bError = false;
    CWorkingGetStatsState::m_bCanceled = false;
    lobby->OnPop(STATE_WORKINGGETSTATS);
    EXPECT_STREQ("XYZ", g_User.GetQorID());
    EXPECT_STREQ("Ann", g_JoinLocalPlayer.GetName());
    EXPECT_GE(g_JoinLocalPlayer.GetAvatarIndex(), 1);
    EXPECT_LE(g_JoinLocalPlayer.GetAvatarIndex(), 39);
    EXPECT_EQ(4, g_JoinLocalPlayer.GetLifeStats().GetBestWords());
}

// Sent back from a table by a lost link, the lobby reads the player's record again, so it shows what
// the store holds after the table's rounds; opened from the title, which has just read it, it does not.
// Until the record comes, and when it cannot be had, the lobby shows the record with the table's
// rounds added as this game counted them.
TEST_F(Lobby, BackFromATableTheLobbyReadsTheRecordAgain)
{
    ASSERT_NE(nullptr, Open());
    EXPECT_EQ(12, g_LifeStats.nRoundsPlayed);
    CWorkingGetStatsState::SetQorID("");
    CNetPlayerStats played;
    played.SetRoundsPlayed(5);
    played.SetScore(1925);
    played.SetMostWords(2);
    CWorkingGetStatsState::MarkRecordStale(played);
    ASSERT_NE(nullptr, Open());
    EXPECT_STREQ("ANNID", CWorkingGetStatsState::m_sQorID);
    EXPECT_EQ(0, g_LifeStats.nRoundsPlayed); // zeroed for the fetch
    CNetPlayerStats& shown = g_JoinLocalPlayer.GetLifeStats();
    EXPECT_EQ(17, shown.GetRoundsPlayed()); // shown until the record comes
    EXPECT_EQ(123456 + 1925, shown.GetScore());
    EXPECT_EQ(2, shown.GetMostWords());
    EXPECT_FALSE(CWorkingGetStatsState::TakeRecordStale());
    // The server that lost the link is gone: the read fails, the lobby keeps the figures it
    // showed, and a box says they could not be refreshed.
    CWorkingGetStatsState::m_bError = true;
    CWorkingGetStatsState::m_bCanceled = false;
    CurAs<CJoinState>()->OnPop(STATE_WORKINGGETSTATS);
    Deliver();
    EXPECT_EQ(STATE_MESSAGEBOX, Cur());
    EXPECT_EQ(17, g_LifeStats.nRoundsPlayed);
    EXPECT_EQ(17, shown.GetRoundsPlayed());
    EXPECT_STREQ("ANNID", g_User.GetQorID());
}

// A guest has no record on the server, which counts nothing for one: back from a table by a lost
// link, the lobby shows the guest's figures as they were, and reads nothing.
TEST_F(Lobby, BackFromATableAGuestsFiguresAreAsTheyWere)
{
    g_User.SetQorID("");
    ASSERT_NE(nullptr, Open());
    CWorkingGetStatsState::SetQorID("");
    CNetPlayerStats played;
    played.SetRoundsPlayed(5);
    played.SetScore(1925);
    played.SetBestWords(1);
    CWorkingGetStatsState::MarkRecordStale(played);
    ASSERT_NE(nullptr, Open());
    Deliver();
    EXPECT_EQ(STATE_JOIN, Cur());
    EXPECT_STREQ("", CWorkingGetStatsState::m_sQorID);
    CNetPlayerStats& shown = g_JoinLocalPlayer.GetLifeStats();
    EXPECT_EQ(12, shown.GetRoundsPlayed());
    EXPECT_EQ(123456, shown.GetScore());
    EXPECT_EQ(0, shown.GetBestWords());
    EXPECT_EQ(12, g_LifeStats.nRoundsPlayed);
    EXPECT_STREQ("Ann", g_JoinLocalPlayer.GetName());
}

TEST_F(Lobby, AJoinSwitchesPartyModeOnAndACancelledOneShowsNothing)
{
    CJoinState* lobby = Open();
    ASSERT_NE(nullptr, lobby);
    CWorkingJoinGameState::m_bError = true;
    CWorkingJoinGameState::m_bCanceled = true;
    lobby->OnPop(STATE_WORKINGJOINGAME);
    Deliver();
    EXPECT_EQ(STATE_JOIN, Cur()); // no box
    EXPECT_EQ(1, g_nPlayMode);

    CWorkingJoinGameState::m_bCanceled = false;
    lobby->OnPop(STATE_WORKINGJOINGAME);
    Deliver();
    EXPECT_EQ(STATE_MESSAGEBOX, Cur()); // the generic error, as the session holds no text
    g_StateMgr.PopState();

    CWorkingJoinGameState::m_bError = false;
    lobby->OnPop(STATE_WORKINGJOINGAME);
    EXPECT_EQ(2, g_nPlayMode);
}

TEST_F(Lobby, WithoutPartyEmailTheLowerRowHasTwoButtonsFurtherRight)
{
    struct Case {
        bool bDisabled;
        int nGameCodeX, nStatsX;
        bool bAddEmail;
    } cases[] = { { false, 259, 512, true }, { true, 368, 655, false } };
    for (const Case& c : cases) {
        g_bDisablePartyEmail = c.bDisabled;
        ASSERT_NE(nullptr, Open());
        CQorGuiMgr* gui = CJoinState::GetGui();
        ASSERT_NE(nullptr, gui->GetControlFromID(CMD_JOIN_GAMECODE));
        EXPECT_NEAR(c.nGameCodeX, gui->GetControlFromID(CMD_JOIN_GAMECODE)->GetCenterX(), 1);
        ASSERT_NE(nullptr, gui->GetControlFromID(CMD_JOIN_RETRIEVESTATS));
        EXPECT_NEAR(c.nStatsX, gui->GetControlFromID(CMD_JOIN_RETRIEVESTATS)->GetCenterX(), 1);
        EXPECT_EQ(c.bAddEmail, gui->GetControlFromID(CMD_JOIN_ADDEMAIL) != nullptr);
        EXPECT_NE(nullptr, gui->GetControlFromID(CMD_JOIN_JOIN));
        g_StateMgr.Term();
        ASSERT_TRUE(g_StateMgr.Init(frontendtest::MakeCovered));
    }
}

TEST_F(Lobby, TheLifetimeScoreShrinksAsItGrows)
{
    const int sizes[][2] = { { 11, 2000 }, { 12, 1600 }, { 13, 1600 }, { 14, 1000 }, { 15, 1000 }, { 16, 800 } };
    for (const auto& s : sizes)
        EXPECT_EQ(s[1], CJoinState::GetScoreTextSize(s[0])) << s[0];
}

} // namespace
