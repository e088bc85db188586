// What the play-screen tests share: the logic tests' engine and clock, a one-phrase library, a small
// dictionary, the play screen as the current screen of g_StateMgr, and a router that hands every
// posted or sent command to the current screen the way the game window does, logging it.
#pragma once
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <unistd.h>
#include <vector>

#include "game/kit/CommandIds.h"
#include "core/web/QorEncrypt.h"
#include "game/kit/ShellGlobals.h"
#include "game/shell/GameMgr.h"
#include "game/kit/UtilsSprites.h"
#include "game/puzzle/GridLetter.h"
#include "game/puzzle/GridMgr.h"
#include "game/puzzle/LetterChain.h"
#include "game/puzzle/LetterUtils.h"
#include "game/puzzle/PhraseDisplay.h"
#include "game/puzzle/PhraseMgr.h"
#include "game/kit/PlayInput.h"
#include "game/puzzle/PlayRound.h"
#include "game/puzzle/TokenMgr.h"
#include "game/shell/PlayState.h"
#include "game/shell/StateMgr.h"
#include "game/kit/User.h"
#include "std/QorRandom.h"
#include "core/word/QorWordMgr.h"
#include "platform/win/MessageReceiver.h"
#include "shell/LogicTestSupport.h"
#include "support/TestEnv.h"

namespace playtest {

class PlayTest : public logictest::LogicTest, public CCommandReceiver {
protected:
    void SetUp() override
    {
        // A played level draws hundreds of frames; llvmpipe draws them in a fraction of softpipe's
        // time. Each test runs in a process of its own, so the choice stays with these tests.
        setenv("GALLIUM_DRIVER", "llvmpipe", 0);
        logictest::LogicTest::SetUp();
        SetCommandReceiver(kCommandManager, this);
        ASSERT_TRUE(g_WordMgr.Init(nullptr, nullptr, false, false, false));
        ASSERT_TRUE(g_BadWords.Init(nullptr, nullptr, false, false, false));
        for (const char* word : { "cat", "nap", "tap", "pat", "act" })
            ASSERT_TRUE(g_WordMgr.AddWord(word));
        ASSERT_TRUE(g_PhraseMgr.Init());
        ASSERT_NE(nullptr, g_PhraseMgr.AddPhrase(1, "things", "cat nap", "", 0));
        g_User.Init("Tester");
        // The how-to-play pages of level 1 have been seen, unless a test says otherwise.
        for (int tip = 30; tip <= 32; tip++)
            g_User.SetTipDisplayed(tip);
        // The game manager keeps the saved game: its buffer, and its file in a user folder of the
        // test's own.
        ASSERT_TRUE(QorEncryptLoadKeyFile(LEX_SOURCE_DIR "/data/online/scrambler.key"));
        snprintf(g_sUserDataPath, sizeof g_sUserDataPath, "%s/", lextest::MakeTempDir("lexplay").c_str());
        g_dwSaveDataSize = 0;
        g_bUseSaveGameData = false;
        ASSERT_TRUE(g_StateMgr.Init(nullptr));
        m_log.clear();
        Qor_Randomize(1234);
    }
    void TearDown() override
    {
        g_StateMgr.Term();
        g_bUseSaveGameData = false;
        g_sUserDataPath[0] = 0;
        g_PhraseMgr.Term();
        g_WordMgr.Term();
        g_BadWords.Term();
        SetCommandReceiver(kCommandManager, nullptr);
        logictest::LogicTest::TearDown();
    }

    // The game image the game manager holds in memory.
    static std::vector<unsigned char> Memory() { return std::vector<unsigned char>(g_SaveData, g_SaveData + g_dwSaveDataSize); }
    // The profile's saved-game file.
    static std::string SaveFile()
    {
        char name[CUser::SAVEFILENAME_SIZE] = "";
        g_User.GetSaveFileName(name);
        return name;
    }
    static bool ExistSaveFile() { return !SaveFile().empty() && access(SaveFile().c_str(), F_OK) == 0; }

    // Commands reach the current screen first; what it leaves is logged as the game manager's.
    bool OnCommand(unsigned short notify, unsigned long id, long param) override
    {
        m_log.emplace_back((int)id, (int)param);
        CQorGameState* cur = g_StateMgr.GetCurState();
        return cur && cur->OnCommand(notify, id, param);
    }
    // Delivers what was posted, and what that posted in turn.
    void Pump()
    {
        for (int round = 0; round < 8; round++) {
            auto commands = Commands();
            if (commands.empty())
                return;
            for (auto& c : commands)
                OnCommand(0, (unsigned long)c.first, c.second);
        }
    }
    bool Logged(int id) const
    {
        for (auto& c : m_log)
            if (c.first == id)
                return true;
        return false;
    }

    bool StartGame(int mode)
    {
        Play_SetMode(mode);
        if (!g_StateMgr.SetState(STATE_PLAY, 0, nullptr, 0))
            return false;
        Pump();
        return Play() != nullptr;
    }
    CPlayState* Play() { return dynamic_cast<CPlayState*>(g_StateMgr.GetCurState()); }
    UINT Cur() { return g_StateMgr.GetCurStateID(); }

    // One frame of the current screen, then its posted commands.
    void PlayFrame(DWORD ms = 25)
    {
        m_clock.Advance(ms);
        g_dwGameTime += ms;
        g_dwDeltaTime = ms;
        if (CQorGameState* cur = g_StateMgr.GetCurState())
            cur->OnUpdate();
        Pump();
    }
    // Frames of 100 ms, the longest step the game clock takes, so that drawing stays cheap.
    void PlayFor(DWORD ms)
    {
        for (DWORD t = 0; t < ms; t += 100)
            PlayFrame(100);
    }
    // Frames until the play screen is in play, at most 20 s of game time.
    bool RunUntilPlay()
    {
        for (int i = 0; i < 200; i++) {
            if (Play() && Play()->GetSubState() == PLAYSUB_PLAY)
                return true;
            // The how-to-play pages of level 1, the first time: closed with Enter.
            if (Cur() == (UINT)STATE_GAMEPLAY)
                Key(13);
            PlayFrame(100);
        }
        return false;
    }

    // A Classic game run out of turns with its timed guess in front; null when it does not open.
    CQorGameState* OpenClassicTimedGuess()
    {
        if (!StartGame(PLAYMODE_CLASSIC) || !RunUntilPlay())
            return nullptr;
        Play_SetTurns(0);
        PlayFor(1500);
        return Cur() == (UINT)STATE_GUESS ? g_StateMgr.GetCurState() : nullptr;
    }

    // Letters row by row ('.' blank), every tile at rest, no power-ups.
    void SetGrid(const std::vector<std::string>& rows)
    {
        for (int row = 0; row < (int)rows.size(); row++)
            for (int col = 0; col < (int)rows[row].size(); col++) {
                char ch = rows[row][col];
                g_GridMgr.SetLetterAtCow(col, row, ch == '.' ? 0 : LU_CharToLetter(ch));
            }
        g_GridMgr.SetAllSpriteLogicStates(GRIDTILE_AT_REST);
        for (int id = POWERUP_VOWEL_A; id <= POWERUP_TOKEN; id++)
            g_GridMgr.RemovePowerup(id);
    }
    // Presses the first cell and drags over the others, as the mouse would, then lets go.
    void Drag(const std::vector<std::pair<int, int>>& cells)
    {
        CQorGameState* cur = g_StateMgr.GetCurState();
        auto x = [](int col) { return g_GridMgr.GetItemDrawX(col); };
        auto y = [](int row) { return g_GridMgr.GetItemDrawY(row); };
        cur->OnLButtonDown(1, x(cells[0].first), y(cells[0].second));
        PlayFrame();
        for (size_t i = 1; i < cells.size(); i++) {
            cur->OnMouseMove(1, x(cells[i].first), y(cells[i].second));
            PlayFrame();
        }
        cur->OnLButtonUp(0, x(cells.back().first), y(cells.back().second));
        PlayFrame();
    }
    void Key(int key)
    {
        g_StateMgr.GetCurState()->OnKeyDown(key, 0);
        Pump();
    }

    std::vector<std::pair<int, int>> m_log;
};

} // namespace playtest
