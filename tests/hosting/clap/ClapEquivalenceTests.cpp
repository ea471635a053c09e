// The module adds nothing to the sound: for the same input, settings and block size, its output
// equals, sample for sample, what hollowave-render writes. The renderer's own job renders the demo
// material to a 32-bit float file; the module, behind dlopen, gets the same files block by block,
// its settings through the params flush before activation, as a host restores them.
#include "AudioFiles.hpp"
#include "ClapTestHost.hpp"
#include "MorvaneParameters.hpp"
#include "Renderer.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace hollowave::testhost;
namespace render = hollowave::render;

namespace {

// One comparison: the block size and settings go unchanged to the renderer and to the module, and
// the text labels any failure through SCOPED_TRACE.
struct Case {
    const char* what;
    uint32_t blockSize;
    std::vector<render::ParameterSetting> settings;
};

struct StereoSignal {
    std::vector<float> left, right;
};

// Reads a whole file as two channels. A file that cannot be opened records a failure and yields an
// empty signal: ASSERT macros need a void function, so the caller has to check for emptiness
// itself.
StereoSignal readAll(const std::string& path)
{
    std::string error;
    std::unique_ptr<render::InputFile> file = render::InputFile::open(path, error);
    EXPECT_TRUE(file) << error;
    StereoSignal signal;
    if (!file)
        return signal;
    signal.left.resize(size_t(file->frames()));
    signal.right.resize(size_t(file->frames()));
    EXPECT_TRUE(file->readStereo(signal.left.data(), signal.right.data(), uint32_t(file->frames())));
    return signal;
}

// Runs one case on a new plug-in instance, so nothing carries over from the case before. The main
// signal's length drives the loop and indexes both inputs, so the sidechain must be at least as
// long.
StereoSignal renderThroughModule(const clap_plugin_factory_t* factory, const Case& c, const StereoSignal& main,
                                 const StereoSignal& sidechain)
{
    RecordingHost host;
    PluginHandle p(factory, host);
    InputEvents settings;
    for (const render::ParameterSetting& s : c.settings)
        settings.addParamValue(0, s.index, s.value);
    p.params()->flush(p.plugin(), settings.list(), nullptr);
    // The smallest block is 1 frame, not the block size, because the last block takes whatever is
    // left.
    p.activate(48000.0, 1, c.blockSize);

    StereoSignal out{std::vector<float>(main.left.size()), std::vector<float>(main.left.size())};
    for (size_t start = 0; start < main.left.size(); start += c.blockSize) {
        // With 1000 samples in blocks of 333, the starts are 0, 333, 666 and 999, and the last
        // block has min(333, 1) = 1 frame.
        const uint32_t frames = uint32_t(std::min<size_t>(c.blockSize, main.left.size() - start));
        // The CLAP buffer type has only non-const sample pointers, hence the casts. The same
        // signals feed the later cases, so the module must leave its inputs unwritten.
        float* inputs[4] = {const_cast<float*>(&main.left[start]), const_cast<float*>(&main.right[start]),
                            const_cast<float*>(&sidechain.left[start]), const_cast<float*>(&sidechain.right[start])};
        float* outputs[2] = {&out.left[start], &out.right[start]};
        // Port 0 is the main input and port 1 the sidechain. Each takes two neighbouring pointers
        // of the array above, so the order left, right, left, right matters.
        clap_audio_buffer_t inPorts[2] = {{&inputs[0], nullptr, 2, 0, 0}, {&inputs[2], nullptr, 2, 0, 0}};
        clap_audio_buffer_t outPorts[1] = {{outputs, nullptr, 2, 0, 0}};
        clap_process_t process{};
        process.steady_time = int64_t(start);
        process.frames_count = frames;
        process.audio_inputs = inPorts;
        process.audio_inputs_count = 2;
        process.audio_outputs = outPorts;
        process.audio_outputs_count = 1;
        // 1 is CLAP_PROCESS_CONTINUE. EXPECT lets the remaining blocks run, so the output keeps
        // its full length.
        EXPECT_EQ(p.process(process), 1);
    }
    return out;
}

// Counts exact differences, with no tolerance. Unequal lengths add one, so a truncated signal
// never passes as equal: {1, 2, 3} against {1, 5} gives 1 for the length and 1 for the second
// sample, 2 in all. A NaN differs even from itself and so counts too.
size_t mismatches(const std::vector<float>& a, const std::vector<float>& b)
{
    size_t count = a.size() == b.size() ? 0 : 1;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        count += a[i] != b[i];
    return count;
}

TEST(ClapEquivalence, ModuleOutputEqualsHollowaveRender)
{
    ClapModule module(HOLLOWAVE_CLAP_MODULE);
    ASSERT_NE(module.entry(), nullptr) << module.error();
    ASSERT_TRUE(module.entry()->init(HOLLOWAVE_CLAP_MODULE));
    const auto* factory =
        static_cast<const clap_plugin_factory_t*>(module.entry()->get_factory("clap.plugin-factory"));
    ASSERT_NE(factory, nullptr);

    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char folderTemplate[] = "/tmp/hollowave-clap-equivalence-XXXXXX";
    ASSERT_NE(mkdtemp(folderTemplate), nullptr);
    const std::filesystem::path folder = folderTemplate;
    std::string error;
    ASSERT_TRUE(render::writeDemoMaterial(folder.string(), error)) << error;
    const StereoSignal main = readAll((folder / "bass.wav").string());
    const StereoSignal sidechain = readAll((folder / "kick.wav").string());
    // Two empty signals would have no mismatches, and every case would pass without comparing
    // anything.
    ASSERT_FALSE(main.left.empty());

    using namespace DISTRHO;
    const Case cases[] = {
        {"defaults, 64-frame blocks", 64, {}},
        {"voice settings, 512-frame blocks", 512,
         {{kFrequency, 2400.f}, {kThreshold, -34.f}, {kRatio, 3.f}, {kDepth, 9.f}, {kAttack, 12.f}, {kHold, 45.f},
          {kRelease, 230.f}}},
        {"full band, difference monitor, blocks of 333 with a short last one", 333,
         {{kMode, 1.f}, {kKeyFilter, 0.f}, {kMonitor, 2.f}, {kMix, 70.f}, {kOutput, -3.f}, {kKeyGain, 6.f}}},
        {"own detector band, 4096-frame blocks", 4096,
         {{kLink, 0.f}, {kKeyFrequency, 300.f}, {kKeyWidth, 1.f}, {kSource, 1.f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        render::RenderOptions options;
        options.mainPath = (folder / "bass.wav").string();
        options.sidechainPath = (folder / "kick.wav").string();
        options.outputPath = (folder / "rendered.wav").string();
        options.settings = c.settings;
        options.blockSize = c.blockSize;
        render::RenderSummary summary;
        // Each case writes the same rendered.wav, so it has to be read back before the next turn
        // overwrites it.
        ASSERT_EQ(render::renderFiles(options, summary, error, {}), render::kRenderOk) << error;
        const StereoSignal rendered = readAll(options.outputPath);
        const StereoSignal throughModule = renderThroughModule(factory, c, main, sidechain);
        ASSERT_EQ(rendered.left.size(), main.left.size());
        EXPECT_EQ(mismatches(rendered.left, throughModule.left), 0u);
        EXPECT_EQ(mismatches(rendered.right, throughModule.right), 0u);
    }
    // The material ducks: the comparison is not between two silences.
    EXPECT_GT(mismatches(main.left, readAll((folder / "rendered.wav").string()).left), main.left.size() / 2);

    // The plug-in handles lived inside renderThroughModule, so none is left when the entry is
    // deinitialised.
    std::filesystem::remove_all(folder);
    module.entry()->deinit();
}

} // namespace
