// hollowave-render on ten minutes of stereo material with a stereo sidechain (32-bit float WAV
// in and out, 48 kHz, blocks of 512): wall-clock time, and that time as a share of the
// material's duration. The material is generated once into a temporary folder.
#include "AudioFiles.hpp"
#include "Renderer.hpp"
#include "TestMaterial.hpp"

#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kRate = 48000;
constexpr size_t kMinutes = 10;
// 48000 * 60 * 10 = 28,800,000 frames per channel; the cast makes the whole product size_t.
constexpr size_t kFrames = size_t(kRate) * 60 * kMinutes;

// The length comes from left alone, so right must hold at least as many samples.
void writeStereo(const fs::path& path, const std::vector<float>& left, const std::vector<float>& right)
{
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    std::vector<float> interleaved(2 * 65536);
    for (size_t start = 0; start < left.size(); start += 65536) {
        // The last chunk may be short: 28,800,000 frames make 439 full chunks and one of 29,696.
        const size_t n = std::min<size_t>(65536, left.size() - start);
        for (size_t i = 0; i < n; ++i) {
            interleaved[2 * i] = left[start + i];
            interleaved[2 * i + 1] = right[start + i];
        }
        // The count is in frames, not samples: n frames take 2 * n floats from the buffer.
        sf_writef_float(file, interleaved.data(), sf_count_t(n));
    }
    // Closing completes the WAV header and flushes the data, which must happen before a render
    // opens the file.
    sf_close(file);
}

struct Material {
    fs::path folder;
    Material()
    {
        // The process id keeps benchmarks running side by side out of each other's folder, which
        // the destructor deletes whole.
        folder = fs::temp_directory_path() / ("hollowave-render-bench-" + std::to_string(getpid()));
        fs::create_directories(folder);
        using namespace hollowave::signals;
        DuckingMaterial material = kickOverBass(kRate, kFrames, 126.0);
        material.main.scaleRight(0.8f);
        material.key.right = noise(0.05, kFrames);
        writeStereo(folder / "main.wav", material.main.left, material.main.right);
        writeStereo(folder / "key.wav", material.key.left, material.key.right);
    }
    ~Material() { fs::remove_all(folder); }
};

void tenMinuteRender(benchmark::State& state)
{
    // Static, so repeated calls of this function reuse the two input files, and the folder goes at
    // program exit.
    static Material material;
    hollowave::render::RenderOptions options;
    options.mainPath = (material.folder / "main.wav").string();
    options.sidechainPath = (material.folder / "key.wav").string();
    options.outputPath = (material.folder / "out.wav").string();
    options.program = 0;
    for (auto _ : state) {
        hollowave::render::RenderSummary summary;
        std::string error;
        if (hollowave::render::renderFiles(options, summary, error, nullptr) != hollowave::render::kRenderOk)
            state.SkipWithError(error.c_str());
    }
    // The inverted rate gives seconds per render divided by duration / 100. Over 600 s of material
    // the divisor is 6, so a 3 s render shows 0.5.
    const double duration = double(kFrames) / kRate;
    // Seconds per render over the duration, in percent.
    state.counters["percent_of_duration"] = benchmark::Counter(
        duration / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

// UseRealTime also makes the percentage counter divide by wall-clock time instead of CPU time.
BENCHMARK(tenMinuteRender)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(2);
BENCHMARK_MAIN();
