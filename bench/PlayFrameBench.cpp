// What one frame of the play screen costs on the CPU in the middle of a Classic level: the rules
// object's update of the grid, chain, meter and tracker, the pop-up tips scheduler, the controls,
// every sprite logic and the engine's drawing and page swap, with a full 7 x 7 grid, a phrase on all
// three lines of the board with half its letters shown, and sixty gold stars flying. The goal is under
// 2 ms of the main thread's time; process_cpu_ms adds the software GL renderer's threads.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>

#include "engine/Kez.h"
#include "game/kit/PlayInput.h"
#include "game/kit/Sounds.h"
#include "game/kit/UtilsSprites.h"
#include "game/kit/ShellGlobals.h"
#include "game/puzzle/LevelEndSigns.h"
#include "game/puzzle/PhraseDisplay.h"
#include "game/puzzle/PhraseMgr.h"
#include "game/shell/Logics.h"
#include "game/shell/PlayState.h"
#include "game/shell/StateMgr.h"
#include "lib/word/QorWordMgr.h"
#include "platform/host/EventHost.h"
#include "platform/host/SdlWindow.h"
#include "std/HostClock.h"

namespace {

// Posted commands are served after each frame, as the game window does.
class CServe : public host::CEventHandler {
public:
    bool OnHostEvent(const host::HostEvent& ev) override
    {
        if (ev.nKind == host::kEventCommand && g_StateMgr.GetCurState())
            g_StateMgr.GetCurState()->OnCommand(0, ev.dwCommand, ev.lParam);
        return true;
    }
    void OnHostTimer() override { }
};

double CpuSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

void Frame(DWORD ms)
{
    g_dwGameTime += ms;
    g_dwDeltaTime = ms;
    g_StateMgr.GetCurState()->OnUpdate();
    host::MainEventHost().RunFor(0);
}

void BM_PlayFrame(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    host::CSdlWindow window;
    host::WindowDesc desc = { "play frame benchmark", 1024, 768, false, true, false };
    if (!window.Open(desc) || !g_Kez.Init(&window, 1024, 768, 32, 0x1680 | KEZFLAG_NOSOUND)) {
        state.SkipWithError("no offscreen engine");
        return;
    }
    CServe serve;
    host::MainEventHost().Init(&serve, nullptr);
    AddLogics(&g_Kez);
    g_WordMgr.Init(nullptr, nullptr, false, false, false);
    g_BadWords.Init(nullptr, nullptr, false, false, false);
    g_PhraseMgr.Init();
    g_PhraseMgr.AddPhrase(1, "things", "a bird in the hand is worth two in the bush any day", "", 0);
    g_StateMgr.Init(nullptr);
    g_nPlayMode = PLAYMODE_CLASSIC;
    if (!g_StateMgr.SetState(STATE_PLAY, 0, nullptr, 0)) {
        state.SkipWithError("the play screen did not start");
        return;
    }
    CPlayState* play = nullptr;
    for (int i = 0; i < 400; i++) {
        play = dynamic_cast<CPlayState*>(g_StateMgr.GetCurState());
        if (play && play->GetSubState() == PLAYSUB_PLAY)
            break;
        if (!play) // the how-to-play pages of level 1
            g_StateMgr.GetCurState()->OnKeyDown(13, 0);
        Frame(25);
        // The engine's animations (the tiles and letters flying in) run on the host's clock, not on
        // the game time the frames above advance, so the wait takes real time too.
        host::ClockSleep(10);
    }
    if (!play || play->GetSubState() != PLAYSUB_PLAY) {
        state.SkipWithError("the level did not reach play");
        return;
    }
    for (int code : { 1, 5, 9, 15, 20, 8, 14 })
        g_PhraseDisplay.RevealLetter(code, g_dwGameTime, 10);
    LevelAddStars(60, 0);
    for (int i = 0; i < 40; i++) {
        Frame(16);
        host::ClockSleep(16);
    }
    double cpu = 0;
    int frames = 0;
    for (auto _ : state) {
        double start = CpuSeconds();
        Frame(16);
        cpu += CpuSeconds() - start;
        // Untimed: the flights run on the host's clock, so each frame waits out its 16 ms as the game
        // does, and a new flight of sixty stars leaves every second, so stars are always in the air.
        state.PauseTiming();
        if (++frames % 60 == 0)
            LevelAddStars(60, 0);
        host::ClockSleep(16);
        state.ResumeTiming();
    }
    state.counters["process_cpu_ms"] = benchmark::Counter(cpu * 1000.0, benchmark::Counter::kAvgIterations);
    g_StateMgr.Term();
    g_PhraseMgr.Term();
    g_WordMgr.Term();
    g_BadWords.Term();
    host::MainEventHost().Term();
    g_Kez.Term();
    window.Close();
}
// A fixed count: each frame also waits out its 16 ms, untimed, so five seconds in all.
BENCHMARK(BM_PlayFrame)->Unit(benchmark::kMillisecond)->Iterations(300);

} // namespace

BENCHMARK_MAIN();
