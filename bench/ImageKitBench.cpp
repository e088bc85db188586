// How much the image kit adds to decoding a screen-sized PNG (the game's backgrounds are 1024 x 768):
// the kit's decode against libpng's simplified API alone, reading the same bytes into the same
// blue-green-red layout. Prints the kit's overhead over libpng at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <png.h>
#include <random>
#include <string>
#include <vector>

#include "platform/host/ImageKit.h"

namespace {

const int kWidth = 1024, kHeight = 768;

// A picture with smooth areas and some grain, so the decoder does real inflating and filtering.
const std::vector<unsigned char>& ScreenPng()
{
    static std::vector<unsigned char> file;
    if (file.empty()) {
        std::vector<unsigned char> px((size_t)kWidth * kHeight * 3);
        std::mt19937 rng(11);
        for (int y = 0; y < kHeight; y++)
            for (int x = 0; x < kWidth; x++) {
                unsigned char* p = &px[((size_t)y * kWidth + x) * 3];
                int grain = (int)(rng() % 9) - 4;
                p[0] = (unsigned char)((x / 4 + grain) & 255);
                p[1] = (unsigned char)((y / 3 + grain) & 255);
                p[2] = (unsigned char)(((x ^ y) / 8) & 255);
            }
        png_image img;
        memset(&img, 0, sizeof(img));
        img.version = PNG_IMAGE_VERSION;
        img.width = kWidth;
        img.height = kHeight;
        img.format = PNG_FORMAT_RGB;
        png_alloc_size_t size = 0;
        png_image_write_get_memory_size(img, size, 0, px.data(), 0, nullptr);
        file.resize(size);
        png_image_write_to_memory(&img, file.data(), &size, 0, px.data(), 0, nullptr);
        file.resize(size);
    }
    return file;
}

void BM_PngThroughKit(benchmark::State& state)
{
    const std::vector<unsigned char>& f = ScreenPng();
    for (auto _ : state) {
        CxImage img(f.data(), f.size(), CXIMAGE_FORMAT_PNG);
        if (!img.IsValid())
            state.SkipWithError(img.GetLastError());
        benchmark::DoNotOptimize(img.GetBits(0));
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)f.size());
}
BENCHMARK(BM_PngThroughKit)->Unit(benchmark::kMillisecond);

void BM_PngThroughLibpngSimplified(benchmark::State& state)
{
    const std::vector<unsigned char>& f = ScreenPng();
    std::vector<unsigned char> out((size_t)kWidth * kHeight * 3);
    for (auto _ : state) {
        png_image img;
        memset(&img, 0, sizeof(img));
        img.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&img, f.data(), f.size()))
            state.SkipWithError("png_image_begin_read_from_memory failed");
        img.format = PNG_FORMAT_BGR;
        if (!png_image_finish_read(&img, nullptr, out.data(), 0, nullptr))
            state.SkipWithError("png_image_finish_read failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)f.size());
}
BENCHMARK(BM_PngThroughLibpngSimplified)->Unit(benchmark::kMillisecond);

// The console report, keeping each benchmark's time per iteration for the comparison at the end.
class TimingReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> m_times;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.iterations > 0 && r.run_type == Run::RT_Iteration)
                m_times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TimingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double kit = reporter.m_times["BM_PngThroughKit"];
    double plain = reporter.m_times["BM_PngThroughLibpngSimplified"];
    if (kit > 0 && plain > 0)
        printf("image kit PNG decode: %.2f ms, libpng simplified: %.2f ms, kit overhead %+.1f %% (goal < 20 "
               "%%)\n",
            kit, plain, (kit / plain - 1.0) * 100.0);
    benchmark::Shutdown();
    return 0;
}
