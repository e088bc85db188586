// What one frame of the play screen costs in the middle of a Classic level, a full 7 x 7 grid and a
// phrase on all three lines of the board with half its letters shown: the rules object's update of
// the grid, chain, meter and tracker, the pop-up tips scheduler, the controls, every sprite logic and
// the engine's drawing and page swap. Three cases:
//   spin    - all 49 tiles spinning, as at a level's start or a Party shuffle;
//   flights - a word's score thrown to the meter and a burst of sixty stars leaving every second, so
//             letters, digits and stars are always in the air;
//   rest    - the screen with nothing moving but its own small animations.
// The software renderer runs with the threads the game gives it (none: LP_NUM_THREADS=0, unless the
// environment says otherwise). Reported per frame: main_cpu_ms, this thread's processor time;
// process_cpu_ms, the whole process's; wall_ms, the frame's wall time (the time column). The goal for
// a spinning grid is under 8 ms of the whole process, a third of the 25 ms between two of the game's
// 40 frames a second.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "engine/DynamicMgr.h"
#include "engine/Kez.h"
#include "game/puzzle/PlayRound.h"
#include "game/kit/Sounds.h"
#include "game/kit/UtilsSprites.h"
#include "game/kit/ShellGlobals.h"
#include "game/puzzle/GridMgr.h"
#include "game/puzzle/Particles.h"
#include "game/puzzle/PhraseDisplay.h"
#include "game/puzzle/PhraseMgr.h"
#include "game/puzzle/ScoreDisplays.h"
#include "game/shell/Logics.h"
#include "game/shell/GameApp.h"
#include "game/shell/GameMgr.h"
#include "game/shell/PlayState.h"
#include "game/shell/StateMgr.h"
#include "core/word/QorWordMgr.h"
#include "platform/host/EventHost.h"
#include "platform/host/HostPaths.h"
#include "platform/host/fake/FakeClock.h"
#include "lib/framework/QorGameWnd.h"
#include "platform/host/SdlWindow.h"
#include "std/HostClock.h"

namespace {

double ClockSeconds(clockid_t clock)
{
    timespec ts;
    clock_gettime(clock, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

enum { kSpin, kFlights, kRest };

// One burst of what flies in play: a six-letter word's points thrown from the grid's middle to the
// meter, and sixty stars from the grid out past its edges.
void Throw()
{
    Score_AddFlyingGuessMeterScore("STARRY", g_dwGameTime, g_dwGameTime + 750, 514, 380, 1100, 1250, 2, true);
    tagRECT inner = { 400, 250, 620, 500 }, outer = { 250, 120, 780, 640 };
    Particles_AddRandomInToOut(60, 250, 1010, inner, outer, g_dwGameTime, 200, "GAME_STAR", 1, false, true);
}

// Starts every tile spinning, to stop long after the benchmark ends.
void Spin()
{
    g_GridMgr.DoLetterSpinningSequence(g_dwGameTime + 50, g_dwGameTime + 3600000);
}

void Frame(DWORD ms)
{
    g_dwGameTime += ms;
    g_dwDeltaTime = ms;
    g_StateMgr.GetCurState()->OnUpdate();
    // Posted commands are served after each frame, as the game window does.
    host::MainEventHost().RunFor(0);
}

// LEX_PLAYFRAME_PHOTO=FILE: instead of timing, the spinning grid photographed at a fixed moment, on
// a fixed seed and a clock driven by hand, and written as a PPM picture, so that two builds can be
// compared pixel for pixel.
const char* PhotoPath()
{
    const char* path = getenv("LEX_PLAYFRAME_PHOTO");
    return path && *path ? path : nullptr;
}

bool WritePhoto(host::CSdlWindow& window, const char* path)
{
    const int w = 1024, h = 768;
    std::vector<BYTE> rgba((size_t)w * h * 4);
    if (!window.ReadPixels(0, 0, w, h, rgba.data()))
        return false;
    FILE* f = fopen(path, "wb");
    if (!f)
        return false;
    fprintf(f, "P6\n%d %d\n255\n", w, h);
    for (size_t i = 0; i < (size_t)w * h; i++)
        fwrite(&rgba[i * 4], 1, 3, f);
    return fclose(f) == 0;
}

void BM_PlayFrame(benchmark::State& state)
{
    std::unique_ptr<host::FakeClock> clock;
    if (PhotoPath()) {
        clock.reset(new host::FakeClock(1000));
        CGameMgr::SetFixedSeed(1);
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("LP_NUM_THREADS", "0", 0); // as the game sets it
    int kind = (int)state.range(0);
    // The whole game on its own data, with a user folder of its own.
    std::string home = std::string(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") + "/lexitrope2-bench";
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    host::SetResourcesDir(LEX_BENCH_DATA_DIR);
    CGameMgr::SetForceWindowed(true);
    host::CSdlWindow window;
    CQorGameWnd::SetHostWindow(&window);
    if (!g_GameApp.Init(nullptr, "Lexitrope 2", "LEXITROPE2", nullptr, 0x115, 1024, 768)) {
        state.SkipWithError("the game did not start");
        return;
    }
    Play_SetMode(PLAYMODE_CLASSIC);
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
    if (kind == kSpin)
        Spin();
    if (kind == kFlights)
        Throw();
    for (int i = 0; i < 40; i++) {
        Frame(16);
        host::ClockSleep(16);
    }
    if (kind == kSpin && !g_GridMgr.IsDoingLetterSpinningSequence()) {
        state.SkipWithError("the tiles are not spinning");
        return;
    }
    if (PhotoPath()) {
        if (!WritePhoto(window, PhotoPath()))
            state.SkipWithError("the photograph was not written");
        for (auto _ : state) {
        }
        g_GameApp.Term();
        CQorGameWnd::SetHostWindow(nullptr);
        return;
    }
    double mainCpu = 0, processCpu = 0;
    int frames = 0;
    for (auto _ : state) {
        double wall = ClockSeconds(CLOCK_MONOTONIC);
        double thread = ClockSeconds(CLOCK_THREAD_CPUTIME_ID);
        double process = ClockSeconds(CLOCK_PROCESS_CPUTIME_ID);
        Frame(16);
        mainCpu += ClockSeconds(CLOCK_THREAD_CPUTIME_ID) - thread;
        processCpu += ClockSeconds(CLOCK_PROCESS_CPUTIME_ID) - process;
        state.SetIterationTime(ClockSeconds(CLOCK_MONOTONIC) - wall);
        // Untimed: the animations run on the host's clock, so each frame waits out its 16 ms as the
        // game does; a new burst leaves every second, so something is always in the air.
        if (++frames % 60 == 0 && kind == kFlights)
            Throw();
        host::ClockSleep(16);
    }
    if (kind == kSpin && !g_GridMgr.IsDoingLetterSpinningSequence())
        state.SkipWithError("the tiles stopped spinning");
    if (kind == kFlights && g_Kez.GetDynamicMgr()->GetNumDynamics() < 60)
        state.SkipWithError("the flights did not stay in the air");
    state.counters["main_cpu_ms"] = benchmark::Counter(mainCpu * 1000.0, benchmark::Counter::kAvgIterations);
    state.counters["process_cpu_ms"]
        = benchmark::Counter(processCpu * 1000.0, benchmark::Counter::kAvgIterations);
    state.SetLabel(kind == kSpin ? "spin" : kind == kFlights ? "flights" : "rest");
    g_GameApp.Term();
    CQorGameWnd::SetHostWindow(nullptr);
}
// A fixed count: each frame also waits out its 16 ms, so five seconds a case.
BENCHMARK(BM_PlayFrame)->Arg(kSpin)->Arg(kFlights)->Arg(kRest)->Unit(benchmark::kMillisecond)->Iterations(300)->UseManualTime();

} // namespace

BENCHMARK_MAIN();
