// What the logic tests share: the game's engine object started windowed on SDL's offscreen driver at
// the game's 1024 x 768 with every logic registered, a fake clock that drives both the engine's
// frame clock and the game clock, and the commands the logics post, read back from the event host.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "engine/DynamicMgr.h"
#include "engine/ImageMgr.h"
#include "engine/Kez.h"
#include "engine/Sprite.h"
#include "game/shell/Logics.h"
#include "game/kit/PlayInput.h"
#include "game/puzzle/PlayRound.h"
#include "game/kit/Sounds.h"
#include "game/kit/UtilsSprites.h"
#include "game/kit/ShellGlobals.h"
#include "std/HostClock.h"
#include "platform/host/fake/FakeClock.h"
#include "platform/host/EventHost.h"
#include "platform/host/SdlWindow.h"

namespace logictest {

// One window for the run, drawn by softpipe as the engine's own tests do (the leak checker that ends
// a sanitized run now and then crashes behind llvmpipe).
inline host::CSdlWindow& SharedWindow()
{
    static host::CSdlWindow* s_pWindow = nullptr;
    if (!s_pWindow) {
        setenv("GALLIUM_DRIVER", "softpipe", 0);
        s_pWindow = new host::CSdlWindow;
        host::WindowDesc desc = { "logic test", 1024, 768, false, true, false };
        s_pWindow->Open(desc);
    }
    return *s_pWindow;
}

class CCommandRecorder : public host::CEventHandler {
public:
    bool OnHostEvent(const host::HostEvent& ev) override
    {
        if (ev.nKind == host::kEventCommand)
            m_commands.emplace_back((int)ev.dwCommand, (int)ev.lParam);
        return true;
    }
    void OnHostTimer() override { }
    std::vector<std::pair<int, int>> m_commands;
};

class LogicTest : public ::testing::Test {
protected:
    LogicTest()
        : m_clock(1000)
    {
    }

    void SetUp() override
    {
        ASSERT_TRUE(SharedWindow().IsOpen());
        ASSERT_EQ(1, g_Kez.Init(&SharedWindow(), 1024, 768, 32, 0x1680));
        g_Kez.GetImageMgr()->SetSourceColorKeyForBitDepth(255, 0, 255);
        AddLogics(&g_Kez);
        host::MainEventHost().Init(&m_recorder, nullptr);
        g_dwGameTime = 1000;
        g_dwDeltaTime = 0;
        g_bLeftClick = g_bRightClick = g_bKeyDown = g_bGuiButtonClick = false;
        Play_MirrorSubState(PLAYSUB_PLAY);
        g_xCursor = g_yCursor = 0;
        // The engine's frame clock starts from here.
        g_Kez.UpdateObjects(1);
    }
    void TearDown() override
    {
        g_Kez.Term();
        host::MainEventHost().Term();
    }

    // One frame of ms: the game clock and the engine's clock move on, then every logic runs.
    void Frame(DWORD ms = 25)
    {
        m_clock.Advance(ms);
        g_dwGameTime += ms;
        g_dwDeltaTime = ms;
        g_Kez.UpdateObjects(1);
    }
    // Frames of 25 ms until the game clock reaches at least t.
    void RunUntil(DWORD t)
    {
        while (g_dwGameTime < t)
            Frame(t - g_dwGameTime < 25 ? t - g_dwGameTime : 25);
    }
    // The commands posted so far, delivered and taken.
    std::vector<std::pair<int, int>> Commands()
    {
        host::MainEventHost().RunFor(0);
        std::vector<std::pair<int, int>> out;
        out.swap(m_recorder.m_commands);
        return out;
    }

    CDynamicMgr* Objects() { return g_Kez.GetDynamicMgr(); }
    CSprite* Add(DWORD id, int x, int y, int z, const char* logic)
    {
        return Objects()->AddSprite(id, x, y, z, logic, 0);
    }
    // A blank picture as a frame of a set.
    void AddPicture(const char* set, int frame, int w, int h)
    {
        ASSERT_NE(nullptr, g_Kez.GetImageMgr()->AddImage(w, h, set, frame, 0));
    }
    bool Exists(DWORD brand) { return Objects()->GetSpriteFromBrand(brand) != nullptr; }

    host::FakeClock m_clock;
    CCommandRecorder m_recorder;
};

} // namespace logictest
