// What one engine frame costs on the CPU: every object's logic, then the objects drawn into the
// 1024 x 768 work page, then the page shown and restarted from the back page, as the game does it
// once a frame. 500 dynamic objects move about: dots, each laying its one pixel on the page, and
// programs, which only run their logic. The goal is 16 ms a frame. The CPU column is the main thread's time; process_cpu_ms adds
// the time of the software GL renderer's threads.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>

#include "engine/Dot.h"
#include "engine/DynamicMgr.h"
#include "engine/Kez.h"
#include "engine/LogicMgr.h"
#include "engine/PageMgr.h"
#include "engine/VirtPage.h"
#include "platform/host/SdlWindow.h"

namespace {

const int kWidth = 1024, kHeight = 768;
const int kObjects = 500;

// Walks its object along a diagonal that wraps at the page's edges.
int Wander(CDynamic* object)
{
    object->SetX((object->GetX() + 3) % kWidth);
    object->SetY((object->GetY() + 2) % kHeight);
    return 1;
}

double CpuSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

// kind 0: dots, 1: programs.
void BM_EngineFrame(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("LP_NUM_THREADS", "0", 0); // the software renderer's threads as the game sets them
    host::CSdlWindow window;
    host::WindowDesc desc = { "engine frame benchmark", kWidth, kHeight, false, true, false };
    if (!window.Open(desc)) {
        state.SkipWithError("no offscreen window");
        return;
    }
    {
        CKez kez;
        if (!kez.Init(&window, kWidth, kHeight, 32, 0x1680 | KEZFLAG_NOSOUND)) {
            state.SkipWithError("the engine did not start");
            return;
        }
        kez.GetLogicMgr()->AddLogic(Wander, "Wander", 0);
        CDynamicMgr* objects = kez.GetDynamicMgr();
        for (int i = 0; i < kObjects; i++) {
            int x = (i * 37) % kWidth, y = (i * 53) % kHeight, z = i % 10;
            if (state.range(0) == 0)
                objects->AddDot(i, x, y, z, "Wander", (BYTE)i, 0);
            else
                objects->AddProg(i, z, "Wander", 0);
        }
        kez.GetPageMgr()->GetBackPage()->Fill(0x00402010);
        double cpu = 0;
        for (auto _ : state) {
            double start = CpuSeconds();
            kez.UpdateObjects(1);
            kez.DrawFixedObjects();
            kez.DrawDynamicObjects();
            kez.FullSwap();
            cpu += CpuSeconds() - start;
        }
        // The benchmark's own CPU column is this thread's; the software renderer's threads count here.
        state.counters["process_cpu_ms"]
            = benchmark::Counter(cpu * 1000.0, benchmark::Counter::kAvgIterations);
        state.SetLabel(state.range(0) == 0 ? "500 dots" : "500 programs");
    }
    window.Close();
}
BENCHMARK(BM_EngineFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
