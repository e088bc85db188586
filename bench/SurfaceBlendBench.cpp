// The surfaces' 32-bit blends against SDL's own blended blit, on the same 1024 x 768 pictures in one
// run: the constant-level blend as BltAlpha runs it on two surfaces, the masked blit's loop with
// and without a constant level, and SDL_BlitSurface of a per-pixel-alpha picture. Each reports
// megapixels per second; the end prints how many times SDL's rate each of ours reaches.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/ddraw/DirectSurfLowFuncs.h"
#include "platform/ddraw/PixelRows.h"

namespace {

const int kWidth = 1024;
const int kHeight = 768;
const double kPixels = (double)kWidth * kHeight;

// The same picture for every contender: a colour ramp with a varying alpha (SDL) or mask (ours),
// a quarter fully transparent, a quarter opaque and the rest in between, as pictures with soft
// edges are.
struct Pictures {
    std::vector<BYTE> src, dst, mask;
    Pictures()
        : src((size_t)kWidth * kHeight * 4)
        , dst((size_t)kWidth * kHeight * 4)
        , mask((size_t)kWidth * kHeight)
    {
        for (int y = 0; y < kHeight; y++)
            for (int x = 0; x < kWidth; x++) {
                size_t i = (size_t)y * kWidth + x;
                int band = (x / 64 + y / 48) % 4;
                BYTE m = band == 0 ? 0 : band == 1 ? 255 : (BYTE)((x * 7 + y * 3) & 255);
                mask[i] = m;
                BYTE* s = &src[i * 4];
                s[0] = (BYTE)x;
                s[1] = (BYTE)y;
                s[2] = (BYTE)(x + y);
                s[3] = m;
                BYTE* d = &dst[i * 4];
                d[0] = (BYTE)(255 - x);
                d[1] = (BYTE)(y * 3);
                d[2] = 90;
                d[3] = 255;
            }
    }
};

Pictures& Data()
{
    static Pictures p;
    return p;
}

void Record(benchmark::State& state)
{
    state.SetItemsProcessed((int64_t)state.iterations() * (int64_t)kPixels);
    state.counters["Mpix/s"]
        = benchmark::Counter(kPixels / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_SdlBlendedBlit(benchmark::State& state)
{
    Pictures& p = Data();
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(
        p.src.data(), kWidth, kHeight, 32, kWidth * 4, SDL_PIXELFORMAT_ABGR8888);
    std::vector<BYTE> dstPixels = p.dst;
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormatFrom(
        dstPixels.data(), kWidth, kHeight, 32, kWidth * 4, SDL_PIXELFORMAT_ABGR8888);
    if (!src || !dst) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_BLEND);
    for (auto _ : state) {
        SDL_BlitSurface(src, nullptr, dst, nullptr);
        benchmark::ClobberMemory();
    }
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
    Record(state);
}
BENCHMARK(BM_SdlBlendedBlit)->Unit(benchmark::kMillisecond);

// What BltAlpha does on a 32-bit surface once it has locked both (two surfaces are blended in place).
void BM_BltAlphaLoop(benchmark::State& state)
{
    Pictures& p = Data();
    std::vector<BYTE> dst = p.dst;
    BYTE level = 100;
    for (auto _ : state) {
        for (int y = 0; y < kHeight; y++) {
            BYTE* d = dst.data() + (size_t)y * kWidth * 4;
            pixrows::BlendRow32(d, d, p.src.data() + (size_t)y * kWidth * 4, kWidth, level + 1u, 255u - level,
                true, 0xFF00FF00);
        }
        benchmark::ClobberMemory();
    }
    Record(state);
}
BENCHMARK(BM_BltAlphaLoop)->Unit(benchmark::kMillisecond);

void BM_AlphaMaskLoop(benchmark::State& state)
{
    Pictures& p = Data();
    std::vector<BYTE> dst = p.dst;
    std::vector<BYTE> dstLine(kWidth * 4), srcLine(kWidth * 4);
    CDirectSurfLowFuncs loops;
    bool withLevel = state.range(0) != 0;
    for (auto _ : state) {
        if (withLevel)
            loops.BltAlphaMask_DoBlit_32_With_Alpha(0, 0, 0, 0, 0, kWidth, kHeight, dst.data(), p.src.data(),
                dstLine.data(), srcLine.data(), 200, kWidth * 4, p.mask.data(), 0, kWidth * 4, kWidth * 4);
        else
            loops.BltAlphaMask_DoBlit_32_No_Alpha(0, 0, 0, 0, 0, kWidth, kHeight, dst.data(), p.src.data(),
                dstLine.data(), srcLine.data(), kWidth * 4, p.mask.data(), 0, kWidth * 4, kWidth * 4);
        benchmark::ClobberMemory();
    }
    Record(state);
}
BENCHMARK(BM_AlphaMaskLoop)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Keeps each run's rate so that the ratios can be printed at the end.
class RateReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            auto it = run.counters.find("Mpix/s");
            if (it != run.counters.end())
                m_rates[run.benchmark_name()] = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> m_rates;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double sdl = 0;
    for (const auto& r : reporter.m_rates)
        if (r.first.find("Sdl") != std::string::npos)
            sdl = r.second;
    if (sdl > 0) {
        printf("\nSDL_BlitSurface (blended, per-pixel alpha): %.0f Mpix/s\n", sdl);
        for (const auto& r : reporter.m_rates)
            if (r.first.find("Sdl") == std::string::npos)
                printf("%-28s %8.0f Mpix/s  %.2f x SDL\n", r.first.c_str(), r.second, r.second / sdl);
    }
    benchmark::Shutdown();
    return 0;
}
