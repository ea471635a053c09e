// The module adds nothing to the sound: for the same input, settings and block size, its output
// equals, sample for sample, the plug-in run directly through PluginInstance the way
// hollowave-render runs it (settings first, then activation, then one run() per block).
#include "ClapTestHost.hpp"
#include "DemoSignals.hpp"
#include "PluginInstance.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

using namespace hollowave::testhost;

namespace {

struct Setting {
    uint32_t index;
    float value;
};

struct Case {
    const char* what;
    double sampleRate;
    uint32_t blockSize;
    std::vector<Setting> settings;
};

struct Material {
    std::vector<float> main, sidechain;
};

Material material(double sampleRate, size_t frames)
{
    return {hollowave::signals::bassLine(sampleRate, frames), hollowave::signals::kickPattern(sampleRate, frames)};
}

std::vector<float> renderDirect(const Case& c, const Material& m)
{
    DISTRHO::PluginInstance plugin;
    plugin.setSampleRate(c.sampleRate);
    plugin.setBufferSize(c.blockSize);
    for (const Setting& s : c.settings)
        plugin.setParameterValue(s.index, s.value);
    plugin.activate();
    std::vector<float> left(c.blockSize), right(c.blockSize), result;
    for (size_t start = 0; start + c.blockSize <= m.main.size(); start += c.blockSize) {
        const float* inputs[4] = {&m.main[start], &m.main[start], &m.sidechain[start], &m.sidechain[start]};
        float* outputs[2] = {left.data(), right.data()};
        plugin.run(inputs, outputs, c.blockSize);
        result.insert(result.end(), left.begin(), left.end());
        result.insert(result.end(), right.begin(), right.end());
    }
    return result;
}

// Settings go in through the params flush while inactive, as a host restores them.
std::vector<float> renderThroughModule(const clap_plugin_factory_t* factory, const Case& c, const Material& m)
{
    RecordingHost host;
    PluginHandle p(factory, host);
    InputEvents settings;
    for (const Setting& s : c.settings)
        settings.addParamValue(0, s.index, s.value);
    p.params()->flush(p.plugin(), settings.list(), nullptr);
    p.activate(c.sampleRate, 1, c.blockSize);
    StereoBuffers buffers(c.blockSize);
    clap_process_t process = buffers.process(nullptr, nullptr);
    std::vector<float> result;
    for (size_t start = 0; start + c.blockSize <= m.main.size(); start += c.blockSize) {
        for (uint32_t ch = 0; ch < 2; ++ch) {
            std::copy_n(&m.main[start], c.blockSize, buffers.main(ch).begin());
            std::copy_n(&m.sidechain[start], c.blockSize, buffers.sidechain(ch).begin());
        }
        EXPECT_EQ(p.process(process), 1);
        result.insert(result.end(), buffers.output(0).begin(), buffers.output(0).end());
        result.insert(result.end(), buffers.output(1).begin(), buffers.output(1).end());
    }
    return result;
}

TEST(ClapEquivalence, ModuleOutputEqualsTheDirectRun)
{
    ClapModule module(HOLLOWAVE_CLAP_MODULE);
    ASSERT_NE(module.entry(), nullptr) << module.error();
    ASSERT_TRUE(module.entry()->init(HOLLOWAVE_CLAP_MODULE));
    const auto* factory =
        static_cast<const clap_plugin_factory_t*>(module.entry()->get_factory("clap.plugin-factory"));
    ASSERT_NE(factory, nullptr);

    const Case cases[] = {
        {"defaults, 64-frame blocks", 48000.0, 64, {}},
        {"voice settings, 512-frame blocks", 44100.0, 512,
         {{0, 2400.f}, {1, 2.5f}, {2, -28.f}, {3, 3.f}, {4, 4.f}, {5, 12.f}, {6, 45.f}, {7, 230.f}}},
        {"full band, difference monitor, odd blocks", 96000.0, 333,
         {{12, 1.f}, {11, 0.f}, {13, 2.f}, {14, 70.f}, {15, -3.f}, {17, 6.f}}},
        {"own detector band, bypass", 48000.0, 1024, {{18, 0.f}, {8, 300.f}, {9, 1.f}, {16, 1.f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Material m = material(c.sampleRate, size_t(c.sampleRate / 2));
        const std::vector<float> direct = renderDirect(c, m);
        const std::vector<float> throughModule = renderThroughModule(factory, c, m);
        ASSERT_EQ(direct.size(), throughModule.size());
        ASSERT_FALSE(direct.empty());
        size_t mismatches = 0;
        for (size_t i = 0; i < direct.size(); ++i)
            mismatches += direct[i] != throughModule[i];
        EXPECT_EQ(mismatches, 0u);
    }
    module.entry()->deinit();
}

} // namespace
