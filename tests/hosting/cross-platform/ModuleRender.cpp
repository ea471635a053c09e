// Renders fixed material through a built module and writes the raw output, so that the same
// program built for Linux and for Windows can show that both platforms' modules give the same
// bits (compare-platforms.sh runs it on both and compares).
//
//   module_render material <input.raw>              the demo material (generated here, on Linux)
//   module_render clap <module.clap> <input.raw> <output.raw>
//   module_render vst3 <bundle.vst3> <input.raw> <output.raw>
//   module_render compare <a.raw> <b.raw>           exit 0 when equal, else what differs
//
// The material is generated once and read by both platforms: the generator uses sin and exp
// from the C runtime, which differ between Linux and Windows, so it must not be generated twice.
// Raw files are 32-bit floats in little-endian order: the input interleaves main left, main
// right, sidechain left, sidechain right; the output interleaves left and right, case after case.
#include "ClapTestHost.hpp"
#include "MorvaneParameters.hpp"
#include "TestMaterial.hpp"
#include "Utf8Arguments.hpp"
#include "Vst3TestHost.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr double kRate = 48000.0;
constexpr size_t kSeconds = 6;

struct Setting {
    uint32_t index;
    const char* value;
};

// Block sizes and settings that take every path where the platforms' C runtimes could differ:
// the zone bell and the detector band (tan in the filter designs), the decibel conversions
// (log10), full-band mode and the listening modes.
struct Case {
    const char* what;
    uint32_t blockSize;
    std::vector<Setting> settings;
};

const std::vector<Case>& cases()
{
    static const std::vector<Case> kCases = {
        {"defaults, 64-frame blocks", 64, {}},
        {"voice settings, 512-frame blocks", 512,
         {{0, "2400"}, {2, "-34"}, {3, "3"}, {4, "9"}, {5, "12"}, {6, "45"}, {7, "230"}}},
        {"full band, difference monitor, blocks of 333", 333,
         {{12, "1"}, {11, "0"}, {13, "2"}, {14, "70"}, {15, "-3"}, {17, "6"}}},
        {"own detector band, 4096-frame blocks", 4096, {{18, "0"}, {8, "300"}, {9, "1"}, {10, "1"}}},
        {"wide high zone, detector monitor", 1024, {{0, "9000"}, {1, "4"}, {13, "1"}, {17, "-12"}}},
    };
    return kCases;
}

std::vector<std::string> stateStrings(const Case& c)
{
    std::vector<std::string> strings = {"__dpf_program__", "0", "__dpf_parameters_begin__"};
    for (const Setting& s : c.settings) {
        strings.push_back(DISTRHO::kParameterTable[s.index].symbol);
        strings.push_back(s.value);
    }
    strings.push_back("__dpf_parameters_end__");
    return strings;
}

bool readFloats(const std::string& path, std::vector<float>& out)
{
    std::ifstream file(hollowave::testsupport::pathFromUtf8(path), std::ios::binary);
    if (!file)
        return false;
    file.seekg(0, std::ios::end);
    out.resize(size_t(file.tellg()) / sizeof(float));
    file.seekg(0);
    file.read(reinterpret_cast<char*>(out.data()), std::streamsize(out.size() * sizeof(float)));
    return bool(file);
}

bool writeFloats(const std::string& path, const std::vector<float>& data)
{
    std::ofstream file(hollowave::testsupport::pathFromUtf8(path), std::ios::binary);
    file.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size() * sizeof(float)));
    return bool(file);
}

int fail(const std::string& why)
{
    std::fprintf(stderr, "module_render: %s\n", why.c_str());
    return 1;
}

int writeMaterial(const std::string& path)
{
    const size_t frames = size_t(kRate) * kSeconds;
    hollowave::signals::DuckingMaterial material = hollowave::signals::kickOverBass(kRate, frames);
    material.main.spread(hollowave::signals::noise(0.05, frames));
    material.key.scaleRight(0.5f);
    std::vector<float> interleaved(frames * 4);
    for (size_t i = 0; i < frames; ++i)
        for (size_t c = 0; c < 4; ++c)
            interleaved[4 * i + c] = material.channel(c)[i];
    return writeFloats(path, interleaved) ? 0 : fail("cannot write " + path);
}

// One case's block through a process call: copies in, calls, copies out.
template <class Process>
void runBlocks(const std::vector<float>& input, uint32_t blockSize, std::vector<float* const*> ins,
               float* const* outs, std::vector<float>& output, Process process)
{
    const size_t frames = input.size() / 4;
    for (size_t start = 0; start < frames; start += blockSize) {
        const uint32_t n = uint32_t(std::min<size_t>(blockSize, frames - start));
        for (uint32_t i = 0; i < n; ++i) {
            ins[0][0][i] = input[4 * (start + i) + 0];
            ins[0][1][i] = input[4 * (start + i) + 1];
            ins[1][0][i] = input[4 * (start + i) + 2];
            ins[1][1][i] = input[4 * (start + i) + 3];
        }
        process(n);
        for (uint32_t i = 0; i < n; ++i) {
            output.push_back(outs[0][i]);
            output.push_back(outs[1][i]);
        }
    }
}

int renderClap(const std::string& modulePath, const std::vector<float>& input, std::vector<float>& output)
{
    using namespace hollowave::testhost;
    ClapModule module(modulePath);
    if (module.entry() == nullptr || !module.entry()->init(modulePath.c_str()))
        return fail("cannot load " + modulePath + ": " + module.error());
    const auto* factory =
        static_cast<const clap_plugin_factory_t*>(module.entry()->get_factory("clap.plugin-factory"));
    int result = 0;
    for (const Case& c : cases()) {
        RecordingHost host;
        PluginHandle plugin(factory, host);
        std::vector<unsigned char> state;
        for (const std::string& s : stateStrings(c)) {
            state.insert(state.end(), s.begin(), s.end());
            state.push_back(0);
        }
        state.push_back(0xFE);
        state.push_back(0);
        if (plugin.plugin() == nullptr || !loadState(plugin, state) || !plugin.activate(kRate, 1, c.blockSize)) {
            result = fail(std::string("cannot set up the CLAP plug-in for ") + c.what);
            break;
        }
        StereoBuffers buffers(c.blockSize);
        float* main[2] = {buffers.main(0).data(), buffers.main(1).data()};
        float* side[2] = {buffers.sidechain(0).data(), buffers.sidechain(1).data()};
        float* outs[2] = {buffers.output(0).data(), buffers.output(1).data()};
        runBlocks(input, c.blockSize, {main, side}, outs, output, [&](uint32_t n) {
            clap_process_t process = buffers.process(nullptr, nullptr);
            process.frames_count = n;
            plugin.process(process);
        });
    }
    module.entry()->deinit();
    return result;
}

int renderVst3(const std::string& bundle, const std::vector<float>& input, std::vector<float>& output)
{
    using namespace vst3host;
    Module module(bundle);
    if (module.factory() == nullptr)
        return fail("cannot load the VST3 bundle " + bundle + ": " + module.file().error());
    for (const Case& c : cases()) {
        PluginPair pair(module);
        MemoryStream state(stateStream(stateStrings(c)));
        if (!pair.initialized || pair.component->setState(&state) != kResultOk)
            return fail(std::string("cannot set up the VST3 plug-in for ") + c.what);
        pair.start(int32_t(c.blockSize), kRate);
        AudioBlock block(int32_t(c.blockSize));
        runBlocks(input, c.blockSize, {&block.pointers[0], &block.pointers[2]}, &block.pointers[4], output,
                  [&](uint32_t n) {
                      block.data.numSamples = int32_t(n);
                      block.outChanges.clear();
                      pair.processor->process(&block.data);
                  });
    }
    return 0;
}

// Where two renders differ, in the terms a reader needs: how many samples, the first one, and
// the largest difference in value and in units in the last place.
int compare(const std::string& a, const std::string& b)
{
    std::vector<float> x, y;
    if (!readFloats(a, x) || !readFloats(b, y))
        return fail("cannot read " + a + " or " + b);
    if (x.size() != y.size() || x.empty())
        return fail("lengths differ: " + std::to_string(x.size()) + " and " + std::to_string(y.size()) + " samples");
    size_t differing = 0, first = 0;
    double largest = 0.0;
    int64_t largestUlps = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        if (std::memcmp(&x[i], &y[i], sizeof(float)) == 0)
            continue;
        if (differing++ == 0)
            first = i;
        largest = std::max(largest, std::fabs(double(x[i]) - double(y[i])));
        int32_t ix, iy;
        std::memcpy(&ix, &x[i], 4);
        std::memcpy(&iy, &y[i], 4);
        largestUlps = std::max<int64_t>(largestUlps, std::llabs(int64_t(ix) - int64_t(iy)));
    }
    if (differing == 0) {
        double energy = 0.0;
        for (float sample : x)
            energy += double(sample) * double(sample);
        const double rms = std::sqrt(energy / double(x.size()));
        // Two silences would be equal without proving anything.
        if (!(rms > 1e-3))
            return fail("equal, but the render is silent (RMS " + std::to_string(rms) + ")");
        std::printf("equal: %zu samples, RMS %.4f\n", x.size(), rms);
        return 0;
    }
    std::printf("differ: %zu of %zu samples, first at sample %zu (%.9g against %.9g), largest difference %.3g "
                "(%.1f dB below full scale), %lld units in the last place\n",
                differing, x.size(), first, double(x[first]), double(y[first]), largest,
                -20.0 * std::log10(largest), static_cast<long long>(largestUlps));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    // Paths arrive as UTF-8 on both platforms, so a folder of any name works.
    const std::vector<std::string> args = hollowave::testsupport::utf8Arguments(argc, argv);
    const std::string mode = args.size() > 1 ? args[1] : "";
    if (mode == "material" && args.size() == 3)
        return writeMaterial(args[2]);
    if (mode == "compare" && args.size() == 4)
        return compare(args[2], args[3]);
    if ((mode == "clap" || mode == "vst3") && args.size() == 5) {
        std::vector<float> input, output;
        if (!readFloats(args[3], input) || input.size() < 4)
            return fail("cannot read the material " + args[3]);
        const int result = mode == "clap" ? renderClap(args[2], input, output) : renderVst3(args[2], input, output);
        if (result != 0)
            return result;
        return writeFloats(args[4], output) ? 0 : fail("cannot write " + args[4]);
    }
    std::fprintf(stderr, "usage: module_render material <input.raw> | clap <module> <input.raw> <output.raw> | "
                         "vst3 <bundle> <input.raw> <output.raw> | compare <a.raw> <b.raw>\n");
    return 2;
}
