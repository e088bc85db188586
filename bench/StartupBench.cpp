// How long the game takes from the start of its game manager to the first title frame, headless:
// the user folder, archives, information files, fonts, dictionary and word lists, phrase database,
// options, profiles, the engine, decoders, logics and the loading screen, then the title screen set
// and drawn once. The logo's timed intro is not part of it (the title is set at once, as a click
// does). The window is SDL's offscreen one, the sound SDL's dummy driver.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "game/shell/GameApp.h"
#include "game/shell/GameMgr.h"
#include "game/shell/StateMgr.h"
#include "platform/host/HostPaths.h"
#include "platform/host/SdlWindow.h"

namespace {

void Prepare()
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::string home = std::string(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") + "/lexitrope2-bench";
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    host::SetResourcesDir(LEX_BENCH_DATA_DIR);
    CGameMgr::SetForceWindowed(true);
}

// The whole way to the first title frame; the title's opening transition (0.75 s of wall clock by
// design) is in it.
void BM_StartToTitleFrame(benchmark::State& state)
{
    Prepare();
    host::CSdlWindow window;
    CQorGameWnd::SetHostWindow(&window);
    for (auto _ : state) {
        if (!g_GameApp.Init(nullptr, "Lexitrope 2", "LEXITROPE2", nullptr, 0x115, 1024, 768)) {
            state.SkipWithError("the game did not start");
            break;
        }
        g_StateMgr.SetState(STATE_TITLE, 0, nullptr, 0);
        g_GameMgr.OnUpdate();
        state.PauseTiming();
        g_GameApp.Term();
        state.ResumeTiming();
    }
    CQorGameWnd::SetHostWindow(nullptr);
}
BENCHMARK(BM_StartToTitleFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

// Start-up alone, up to the first screen after loading.
void BM_StartUp(benchmark::State& state)
{
    Prepare();
    host::CSdlWindow window;
    CQorGameWnd::SetHostWindow(&window);
    for (auto _ : state) {
        if (!g_GameApp.Init(nullptr, "Lexitrope 2", "LEXITROPE2", nullptr, 0x115, 1024, 768)) {
            state.SkipWithError("the game did not start");
            break;
        }
        state.PauseTiming();
        g_GameApp.Term();
        state.ResumeTiming();
    }
    CQorGameWnd::SetHostWindow(nullptr);
}
BENCHMARK(BM_StartUp)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
