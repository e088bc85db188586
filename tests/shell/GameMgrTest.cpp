// The game manager's parts that need no full start: the command routing (the current screen first,
// then the manager's table), the saved-game file and its damage cases, the typed codes, and the
// start-up options dialog driven through the scripted dialogs.
#include "ShellTestEnv.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "game/kit/CommandIds.h"
#include "game/puzzle/PlayRound.h"
#include "core/web/QorEncrypt.h"
#include "game/kit/ShellGlobals.h"
#include "game/kit/User.h"
#include "game/kit/UserMgr.h"
#include "game/shell/CheatMgr.h"
#include "game/shell/GameMgr.h"
#include "game/shell/MessageBoxState.h"
#include "game/shell/PlayState.h"
#include "game/shell/StartupDialog.h"
#include "lib/info/QorInfo.h"
#include "game/shell/StateMgr.h"
#include "core/host/AtomicFile.h"
#include "platform/host/DialogHost.h"
#include "platform/host/fake/ScriptedDialogs.h"
#include "platform/host/EventHost.h"
#include "platform/host/HostEvent.h"
#include "platform/host/HostPaths.h"
#include "platform/win/Profile.h"
#include "std/HostClock.h"
#include "platform/host/fake/FakeClock.h"
#include "support/TestEnv.h"

namespace {

// Checks the shell's global managers by driving them directly and comparing what comes out with
// tables of expected results. A recording screen notes the commands it is offered, while a
// recorder behind the main event host notes what the manager posts; posted items become visible
// only after the host is pumped. The save tests fill the global save buffer, let the manager write
// or read the current user's file, then look at the bytes on disk. Because modes, flags and
// handles are globals, tests set the values they depend on before acting, and rows that share a
// save folder depend on their order.
const UINT kScreenA = 100, kScreenB = 101;
// Kept outside the screens because the state manager creates them through the factory, so a test
// holds no pointer to the current one.
std::vector<DWORD> s_seen;
DWORD s_dwTaken = 0; // the one id the test screen takes

class CRecordingScreen : public CBaseState {
public:
    bool OnCommand(WORD, DWORD id, LPARAM) override
    {
        s_seen.push_back(id);
        // Returning true keeps the command from the manager's table. With s_dwTaken at 0 the
        // screen lets the tested commands through, though it still records them.
        return id == s_dwTaken;
    }
};

// Returning null for other ids is what makes a switch refusable: the STATE_SELECT row of the
// routing test relies on it. STATE_PLAY gets a recording screen too, so a new game can be followed
// to its switch without starting a real play screen.
CQorGameState* MakeScreens(UINT id, int, void*, UINT)
{
    return id == kScreenA || id == kScreenB || id == STATE_PLAY ? new CRecordingScreen : nullptr;
}

// What the event loop received, for the commands and window messages the manager posts.
class CPostRecorder : public host::CEventHandler {
public:
    bool OnHostEvent(const host::HostEvent& ev) override
    {
        // Two kinds of event share one list: a command keeps its positive id, while anything else
        // is stored as its kind negated. A window message therefore shows as -kEventMessage,
        // without its details.
        m_events.push_back(ev.nKind == host::kEventCommand ? (int)ev.dwCommand : -(int)ev.nKind);
        return true;
    }
    void OnHostTimer() override { }
    std::vector<int> m_events;
};

class GameMgrParts : public shelltest::ShellKezTest {
protected:
    void SetUp() override
    {
        shelltest::ShellKezTest::SetUp();
        host::MainEventHost().Init(&m_posts, nullptr);
        s_seen.clear();
        s_dwTaken = 0;
        // A fatal failure here ends SetUp and skips the test body, so no save test runs without
        // its key.
        ASSERT_TRUE(QorEncryptLoadKeyFile(LEX_SOURCE_DIR "/data/online/scrambler.key"));
        snprintf(g_sUserDataPath, sizeof(g_sUserDataPath), "%s", host::UserDir().c_str());
        g_UserMgr.Init();
        g_UserMgr.UpdateDefaultUser();
        ASSERT_TRUE(g_StateMgr.Init(MakeScreens));
        ASSERT_TRUE(g_StateMgr.SetState(kScreenA, 0, nullptr, BASESTATE_NOLOAD));
        Play_SetMode(0);
    }
    // The play-state pointer and the event host both refer to members of this fixture, so they
    // must be let go before the fixture is destroyed.
    void TearDown() override
    {
        g_pPlayState = nullptr;
        g_StateMgr.Term();
        g_UserMgr.Term();
        host::MainEventHost().Term();
        shelltest::ShellKezTest::TearDown();
    }
    // Delivers what is queued, then swaps the recorder's list out, so a call returns only what
    // arrived since the last one. A bare call serves to throw away leftovers before the step under
    // test.
    std::vector<int> Posted()
    {
        host::MainEventHost().RunFor(0);
        std::vector<int> out;
        out.swap(m_posts.m_events);
        return out;
    }
    std::string SaveFile()
    {
        char name[CUser::SAVEFILENAME_SIZE];
        EXPECT_TRUE(g_User.GetSaveFileName(name));
        return name;
    }
    // The read's result is not checked: a missing file comes back as an empty string, which the
    // new-game test uses to show that nothing was set aside. Building from the byte range keeps
    // embedded zeros.
    static std::string Read(const std::string& path)
    {
        std::vector<uint8_t> bytes;
        lextest::ReadFile(path, &bytes);
        return std::string(bytes.begin(), bytes.end());
    }
    // A running play screen whose serialised game is the given bytes: the file half of a save.
    void PlayScreenSaved(const std::string& blocks)
    {
        g_pPlayState = &m_play;
        // There is no bounds check, so the caller must keep the blocks within g_SaveData; the
        // largest used here is 49952 bytes. The size is set separately because the blocks may
        // contain zero bytes.
        memcpy(g_SaveData, blocks.data(), blocks.size());
        g_dwSaveDataSize = (DWORD)blocks.size();
    }

    CPlayState m_play; // never started: only its presence counts
    CPostRecorder m_posts;
};

} // namespace

TEST_F(GameMgrParts, ACommandGoesToTheScreenFirstThenToTheTable)
{
    // Only the address matters, as a non-null window handle for the posted messages. The global
    // outlives the fixture, so it is cleared again at the end.
    g_hWnd = reinterpret_cast<HWND>(&m_window);
    // The first two rows differ only in taken: with 0 the switch reaches the table and ends on
    // kScreenB, with CMD_SET_STATE the screen keeps it and kScreenA stays. A refused switch still
    // returns true, since the command was recognised; only the unknown id gives false.
    struct {
        const char* name;
        DWORD id;
        LPARAM param;
        DWORD taken;
        bool result;
        UINT screenAfter;
        std::vector<int> posted;
    } cases[] = {
        { "switch", CMD_SET_STATE, kScreenB, 0, true, kScreenB, {} },
        { "the screen keeps its switch", CMD_SET_STATE, kScreenB, CMD_SET_STATE, true, kScreenA, {} },
        { "the screen keeps the quit", CMD_QUIT, 0, CMD_QUIT, true, kScreenA, {} },
        { "quit off the play screen closes", CMD_QUIT, 0, 0, true, kScreenA, { -host::kEventMessage } },
        { "quit confirmed", kMessageBoxResultCommand, BOX_QUIT_CONFIRM, 0, true, kScreenA, {} },
        { "another box", kMessageBoxResultCommand, BOX_INFO, 0, true, kScreenA, {} },
        { "a screen without a class is refused", CMD_SET_STATE, STATE_SELECT, 0, true, kScreenA, {} },
        { "an id of nobody", 12345, 0, 0, false, kScreenA, {} },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(g_StateMgr.SetState(kScreenA, 0, nullptr, BASESTATE_NOLOAD));
        // The switch back to kScreenA may have posted something, which must not count towards this
        // row.
        Posted();
        s_seen.clear();
        s_dwTaken = c.taken;
        // With No as the standing answer, the BOX_QUIT_CONFIRM row must post nothing. Yes is tried
        // after the loop.
        CMessageBoxState::m_nButtonPressed = MB_NO;
        EXPECT_EQ(g_GameMgr.OnCommand(0, c.id, c.param), c.result);
        // Must stop the test when it fails, because front() on an empty vector is undefined.
        ASSERT_FALSE(s_seen.empty());
        EXPECT_EQ(s_seen.front(), c.id) << "the screen did not see the command first";
        EXPECT_EQ(g_StateMgr.GetCurStateID(), c.screenAfter);
        EXPECT_EQ(Posted(), c.posted);
    }
    // Yes to the quit question closes the window.
    CMessageBoxState::m_nButtonPressed = MB_YES;
    s_dwTaken = 0;
    EXPECT_TRUE(g_GameMgr.OnCommand(0, kMessageBoxResultCommand, BOX_QUIT_CONFIRM));
    EXPECT_EQ(Posted(), std::vector<int>({ -host::kEventMessage }));
    g_hWnd = nullptr;
}

TEST_F(GameMgrParts, ANewGameDeletesTheSavedGameExceptInParty)
{
    std::string whole(100000, 'a'), damaged(100000, 'a');
    // Offset 99905 holds the file's version and 99910 its play mode, so this file passes as
    // version 3, mode 0. The damaged one has the letter 'a' in both places.
    whole[99905] = 3;
    whole[99910] = 0;
    struct {
        int nMode;
        const std::string& sFile;
        bool bKept, bSetAside;
    } cases[] = { { 2, whole, true, false }, { 0, whole, false, false }, { 0, damaged, false, true } };
    // The damaged row has to come last: it leaves a .damaged file behind, and the rows before it
    // expect none. The save itself is written afresh in each round because a new game may have
    // removed it.
    for (auto& c : cases) {
        SCOPED_TRACE(c.nMode);
        ASSERT_TRUE(lextest::WriteFile(SaveFile(), c.sFile));
        Play_SetMode(c.nMode);
        EXPECT_TRUE(g_GameMgr.OnCommand(0, CMD_NEW_GAME, 0));
        EXPECT_EQ(access(SaveFile().c_str(), F_OK) == 0, c.bKept);
        // A file that could never be continued is not deleted unseen.
        EXPECT_EQ(Read(SaveFile() + ".damaged"), c.bSetAside ? c.sFile : "");
        EXPECT_EQ(g_StateMgr.GetCurStateID(), (UINT)STATE_PLAY);
        // Leaves the play screen, so that the next row's check for STATE_PLAY proves a new switch.
        g_StateMgr.SetState(kScreenA, 0, nullptr, BASESTATE_NOLOAD);
    }
}

TEST_F(GameMgrParts, ASavedGameComesBackWholeAndADamagedOneIsRefused)
{
    std::string game = "CLASSIC GAME BLOCKS";
    // The zero is pushed on its own because appending it from a literal would stop at it. The game
    // is then 19 + 1 + 3 = 23 bytes, and a save that treated it as a C string would lose the last
    // four.
    game.push_back('\0');
    game += "\x01\x02\xff";
    PlayScreenSaved(game);
    Play_SetMode(1);
    ASSERT_TRUE(g_GameMgr.SaveGameDataToFile());
    std::string good = Read(SaveFile());
    ASSERT_EQ(good.size(), 100000u);
    EXPECT_EQ(good[99905], 3);
    EXPECT_EQ(good[99910], 1);

    // The file was saved in mode 1, so mode 0, a cleared buffer and a lowered flag ensure that the
    // values checked below come from loading. The 64 cleared bytes cover the whole 23-byte game.
    Play_SetMode(0);
    memset(g_SaveData, 0, 64);
    g_bUseSaveGameData = false;
    ASSERT_TRUE(g_GameMgr.LoadGame());
    EXPECT_EQ(g_nPlayMode, 1);
    EXPECT_TRUE(g_bUseSaveGameData);
    EXPECT_EQ(std::string((const char*)g_SaveData, g_dwSaveDataSize), game);
    g_StateMgr.SetState(kScreenA, 0, nullptr, BASESTATE_NOLOAD);

    EXPECT_TRUE(g_GameMgr.ExistValidSaveFile());
    std::string damagedText = good;
    // Picks a letter that is sure to differ from the one there, so the text is really changed
    // whatever it held.
    damagedText[10] = damagedText[10] == 'q' ? 'r' : 'q';
    std::string wrongVersion = good, partyMode = good;
    wrongVersion[99905] = 2;
    partyMode[99910] = 2;
    // Each row breaks one thing: "short" lacks a single byte of the 100000, and "no text" is 99905
    // zeros, the version byte 3 and 94 zeros, so its length, version and mode 0 all pass. Rows
    // with a good length, version and mode are offered, yet loading must still refuse them.
    struct {
        const char* name;
        std::string file;
        bool offered; // the mode box offers to continue it (only reading it finds the damage)
    } damaged[] = {
        { "empty", "", false },
        { "short", good.substr(0, 99999), false },
        { "version 2", wrongVersion, false },
        { "party mode", partyMode, false },
        { "broken text", damagedText, true },
        { "no text", std::string(99905, '\0') + '\x03' + std::string(94, '\0'), true },
    };
    for (auto& d : damaged) {
        SCOPED_TRACE(d.name);
        ASSERT_TRUE(lextest::WriteFile(SaveFile(), d.file));
        Play_SetMode(0);
        g_bUseSaveGameData = false;
        EXPECT_FALSE(g_GameMgr.LoadGame());
        EXPECT_FALSE(g_bUseSaveGameData);
        EXPECT_EQ(g_nPlayMode, 0) << "a refused file changed the play mode";
        EXPECT_EQ(g_StateMgr.GetCurStateID(), kScreenA);
        EXPECT_EQ(Read(SaveFile()), d.file) << "the refused file was touched";
        EXPECT_EQ(g_GameMgr.ExistValidSaveFile(), d.offered);
        EXPECT_EQ(g_GameMgr.GetNumSaveFiles(), d.offered ? 1 : 0);
    }
}

// A game that cannot be continued, refused by the file check or by the play screen: the box says a
// new game starts instead, and its OK starts one; the file is kept aside, never offered again.
TEST_F(GameMgrParts, ADamagedSavedGameIsSetAsideAndANewGameStarts)
{
    g_hWnd = reinterpret_cast<HWND>(&m_window);
    // The version byte is 'z' like the rest, so the file check refuses it without reading the
    // text.
    const std::string damaged(100000, 'z');
    // Both rows use the same folder, so their order matters: the first takes the name .damaged,
    // and the second has to find the next free one, .damaged.2, without overwriting it.
    struct {
        const char* name;
        DWORD command;
        const char* aside;
    } cases[] = {
        { "continue, refused by the file check", CMD_LOAD_GAME, ".damaged" },
        { "refused by the play screen", CMD_LOADGAME_ERROR, ".damaged.2" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(g_StateMgr.SetState(kScreenA, 0, nullptr, BASESTATE_NOLOAD));
        ASSERT_TRUE(lextest::WriteFile(SaveFile(), damaged));
        // Raised beforehand so that the later check shows the command lowered it.
        g_bUseSaveGameData = true;
        Posted();
        EXPECT_TRUE(g_GameMgr.OnCommand(0, c.command, 0));
        EXPECT_EQ(g_StateMgr.GetCurStateID(), (UINT)STATE_MESSAGEBOX);
        EXPECT_FALSE(g_bUseSaveGameData);
        EXPECT_EQ(access(SaveFile().c_str(), F_OK), -1);
        EXPECT_EQ(Read(SaveFile() + c.aside), damaged);
        EXPECT_FALSE(g_GameMgr.ExistValidSaveFile());
        // The box is closed first and its result then sent by hand. The Posted call between them
        // drops whatever closing it posted.
        g_StateMgr.PopState();
        Posted();
        EXPECT_TRUE(g_GameMgr.OnCommand(0, kMessageBoxResultCommand, BOX_LOADGAME_FAILED));
        // CMD_NEW_GAME is only posted: the recorder receives it, so no new game runs here and the
        // next row starts from its own setup.
        EXPECT_EQ(Posted(), std::vector<int>({ CMD_NEW_GAME }));
    }
    g_hWnd = nullptr;
}

TEST_F(GameMgrParts, SavesThatCannotBeKeptAreRefusedAndLeaveTheOldFile)
{
    PlayScreenSaved("a small game");
    Play_SetMode(0);
    ASSERT_TRUE(g_GameMgr.SaveGameDataToFile());
    std::string kept = Read(SaveFile());

    // Party games are never saved.
    Play_SetMode(2);
    // Party mode is refused at three levels: filling the buffer, saving through the manager and
    // writing the file with an explicit mode of 2.
    EXPECT_FALSE(m_play.SaveToMemory());
    EXPECT_FALSE(g_GameMgr.SaveGameDataToFile());
    EXPECT_FALSE(g_GameMgr.WriteSaveFile(g_SaveData, g_dwSaveDataSize, 2));
    // A game whose text would run into the version byte is refused, not written in part.
    Play_SetMode(0);
    // 49952 and 49951 bytes lie on either side of the limit, so a size check that is off by one
    // fails one of the two saves.
    PlayScreenSaved(std::string(49952, 'x'));
    EXPECT_FALSE(g_GameMgr.SaveGameDataToFile());
    EXPECT_EQ(Read(SaveFile()), kept);
    // The largest game that fits is written.
    PlayScreenSaved(std::string(49951, 'y'));
    EXPECT_TRUE(g_GameMgr.SaveGameDataToFile());
    std::string folder = SaveFile().substr(0, SaveFile().rfind('/')), name = SaveFile().substr(folder.size() + 1);
    // Searching backwards from position 0 can match only at the start of a name, so this asks
    // whether any file begins with the save's name plus the temporary infix.
    for (const auto& e : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(e.path().filename().string().rfind(name + host::kAtomicTempInfix, 0), std::string::npos)
            << "the temporary file stayed";
    EXPECT_EQ(g_GameMgr.GetNumSaveFiles(), 1);
    g_GameMgr.DeleteSaveFile();
    EXPECT_EQ(g_GameMgr.GetNumSaveFiles(), 0);
}

// The text for a cause of no kind of its own comes from the language file with a place for the
// system's words: they go in there, and whatever else the text holds is shown as it stands.
TEST_F(GameMgrParts, TheSystemsWordsForAFailedSaveGoInAsText)
{
    // Only %s may be replaced. If the text were used as a printf format, %d and %n would reach for
    // arguments that do not exist, so they must come out unchanged.
    const char* info = "[string]\nID=ERROR_SAVEGAME_LEAVING\nval=Not kept.\n"
                       "[string]\nID=ERROR_SAVEGAME_OTHER\nval=%d %s %n 100%\n";
    ASSERT_TRUE(g_QorInfo.LoadFromBuf(info, (long)strlen(info)));
    PlayScreenSaved(std::string(49952, 'x')); // too big for the file: a cause of no kind of its own
    // The failed save has to come first, since it supplies the cause that ShowSaveError reports,
    // here EFBIG.
    ASSERT_FALSE(g_GameMgr.SaveGameDataToFile());
    g_GameMgr.ShowSaveError();
    EXPECT_EQ(std::string(CMessageBoxState::m_sBodyText), std::string("Not kept. %d ") + strerror(EFBIG) + " %n 100%");
}

TEST(TypedCodes, CodesMatchFromTheStartOfQuickTyping)
{
    host::FakeClock clock(5000);
    struct {
        const char* name;
        // Pauses count between keys, not over the whole code: the first row takes 1900 ms in all
        // and matches because its longest gap is 1400, while one gap of 1501 spoils the third. A
        // stray X stays in front and blocks the match, whereas a lower-case k empties the buffer
        // and lets the code start afresh. 47 and 91 lie just below '0' and just above 'Z'.
        std::vector<std::pair<uint32_t, int>> keys; // (pause before, key)
        int posted; // 0: none
        bool cheater;
    } cases[] = {
        { "a harmless code", { { 0, 'K' }, { 100, 'A' }, { 100, 'V' }, { 100, 'D' }, { 100, 'R' }, { 100, 'U' },
                                   { 1400, 'M' } },
            CMD_CODE_TITLE, false },
        { "a cheat", { { 0, 'N' }, { 10, 'A' }, { 10, 'L' }, { 10, 'D' }, { 10, 'I' }, { 10, 'M' }, { 10, 'U' },
                         { 10, 'S' } },
            CMD_MORE_POWERUPS, true },
        { "a pause over 1.5 s starts over", { { 0, 'K' }, { 100, 'A' }, { 100, 'V' }, { 1501, 'D' }, { 100, 'R' },
                                                { 100, 'U' }, { 100, 'M' } },
            0, false },
        { "a stray letter first", { { 0, 'X' }, { 10, 'K' }, { 10, 'A' }, { 10, 'V' }, { 10, 'D' }, { 10, 'R' },
                                      { 10, 'U' }, { 10, 'M' } },
            0, false },
        { "lower case empties", { { 0, 'k' }, { 10, 'K' }, { 10, 'A' }, { 10, 'V' }, { 10, 'D' }, { 10, 'R' },
                                    { 10, 'U' }, { 10, 'M' } },
            CMD_CODE_TITLE, false },
        { "47 and 91 empty too", { { 0, 'K' }, { 10, 'A' }, { 10, 47 }, { 10, 'V' }, { 10, 91 } }, 0, false },
    };
    CPostRecorder posts;
    host::MainEventHost().Init(&posts, nullptr);
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new manager for each row, so neither typed letters nor the cheater flag carry over.
        // The recorder is shared and is therefore emptied by hand.
        CCheatMgr codes;
        HWND target = reinterpret_cast<HWND>(&codes);
        codes.Init(target);
        EXPECT_EQ(codes.GetNumCheats(), 17);
        for (auto& k : c.keys) {
            clock.Advance(k.first);
            codes.OnKeyDown(k.second);
        }
        host::MainEventHost().RunFor(0);
        EXPECT_EQ(posts.m_events, c.posted ? std::vector<int>({ c.posted }) : std::vector<int>());
        posts.m_events.clear();
        EXPECT_EQ(codes.IsCheater(), c.cheater);
        // The flag survives the saved game.
        unsigned char block[4];
        // Save and Load return the position after their data, so the flag takes exactly four bytes
        // of the block. Saving to null gives null back.
        EXPECT_EQ(codes.Save(block), block + 4);
        CCheatMgr loaded;
        EXPECT_EQ(loaded.Load(block), block + 4);
        EXPECT_EQ(loaded.IsCheater(), c.cheater);
        EXPECT_EQ(codes.Save(nullptr), nullptr);
    }
    // Four letters never match, even a code of four letters.
    CCheatMgr codes;
    codes.Init(nullptr);
    codes.SetNonCheat("ABCD", CMD_CODE_TITLE);
    for (int k : { 'A', 'B', 'C', 'D' })
        codes.OnKeyDown(k);
    host::MainEventHost().RunFor(0);
    EXPECT_TRUE(posts.m_events.empty());
    // A 33rd code is ignored.
    for (int i = codes.GetNumCheats(); i < 40; i++)
        codes.SetCheat("ZZZZZ", 1, 0);
    EXPECT_EQ(codes.GetNumCheats(), 32);
    host::MainEventHost().Term();
}

TEST(StartupDialog, OkWritesTheOptionsAndCancelWritesNothing)
{
    {
        // No stored options: full screen, 32-bit colour, everything else off; Cancel keeps the store.
        host::ScriptedDialogs dialogs;
        // Answers are queued before the dialog opens. 2 is Cancel and 1 is OK, as the return
        // values below show.
        dialogs.Hit(2);
        EXPECT_EQ(DoStartupDialog(), 2);
        ASSERT_EQ(dialogs.GetShown().size(), 1u);
        const auto& shown = dialogs.GetShown()[0];
        EXPECT_EQ(shown.sName, "STARTUP_OPTIONS");
        EXPECT_EQ(shown.ValueOf(STARTUP_FULLSCREEN), 1);
        EXPECT_EQ(shown.ValueOf(STARTUP_WINDOWED), 0);
        EXPECT_EQ(shown.ValueOf(STARTUP_16BIT), 0);
        EXPECT_EQ(shown.ValueOf(STARTUP_LOGGING), 0);
        // The default of -1 comes back only when nothing is stored, which a stored 0 could not
        // show.
        EXPECT_EQ(GetPrivateProfileInt("Display", "FullScreen", -1, nullptr), -1);
    }
    {
        // OK with the window, 16-bit colour and logging chosen.
        host::ScriptedDialogs dialogs;
        // The hits are played in this order, so OK has to be the last. The choices it stores are
        // what the next block expects to see on opening.
        dialogs.Hit(STARTUP_WINDOWED);
        dialogs.Hit(STARTUP_16BIT);
        dialogs.Hit(STARTUP_LOGGING);
        dialogs.Hit(1);
        EXPECT_EQ(DoStartupDialog(), 1);
        EXPECT_EQ(GetPrivateProfileInt("Display", "FullScreen", -1, nullptr), 0);
        // 16-bit colour is stored as FullScreen32Bit set to 0. The audio option, which was not
        // touched, is written as 0 too, so OK stores more than the changed choices.
        EXPECT_EQ(GetPrivateProfileInt("Display", "FullScreen32Bit", -1, nullptr), 0);
        EXPECT_EQ(GetPrivateProfileInt("Internal", "EnableLogging", -1, nullptr), 1);
        EXPECT_EQ(GetPrivateProfileInt("Audio", "DisableAllAudio", -1, nullptr), 0);
    }
    {
        // The next opening shows what was stored; a dialog that cannot open answers -1.
        host::ScriptedDialogs dialogs;
        dialogs.Hit(1);
        EXPECT_EQ(DoStartupDialog(), 1);
        EXPECT_EQ(dialogs.GetShown()[0].ValueOf(STARTUP_WINDOWED), 1);
        EXPECT_EQ(dialogs.GetShown()[0].ValueOf(STARTUP_16BIT), 1);
        host::ScriptedDialogs failing;
        failing.FailNextOpen();
        EXPECT_EQ(DoStartupDialog(), -1);
    }
}
